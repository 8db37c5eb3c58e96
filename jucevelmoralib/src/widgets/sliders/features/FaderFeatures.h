#pragma once

// The fader handle family: a handle (image or shape) drawn at the painted value that takes the
// mouse, its random variants, and the variant whose padding folds while the pointer is away.

#include "jucevelmoralib/src/widgets/CallbackTimerAndListener.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeatureSupport.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class WithFader : public SliderFeature
{
public:
    enum class SShape : int32_t
    {
        kRectangle = 0,
        kCircle = 1,
        kMoustacheBox = 2,
    };

    static SShape ParseShape(const std::string& inValue, const std::string& inName);
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);

    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    bool HitTest(int inX, int inY) const;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);
    // A vertical drag of a discrete parameter sweeps the range over twice the height; the fine
    // modifiers and every other case leave the slider's own sensitivity.
    float AdjustDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inValue) const;
    juce::Point<int> GetTooltipAnchor() const override;

    // Registers the path as the slider's "fader-image"; throws when it cannot be found.
    void CheckFaderImage(const std::string& inName, const std::string& inPath);
    void CheckSecondaryImage(const std::string& inName, const std::string& inPath, std::string_view inAttribute,
                             const std::string& inMainPath);
    void CheckImageSize(const std::string& inPath, std::string_view inAttribute, int inWidth, int inHeight) const;
    void PaintImage(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand, const juce::Image& inImage,
                    bool inOverlayWhenDisabled) const;
    void PaintShape(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand, juce::Colour inFill) const;

    // The geometry the operations share.
    float PaintedValue() const;
    float MainValue() const;
    // Current height over the built one (1 before a build).
    float HeightRatio() const;
    bool Hovered() const;
    bool HoverLook() const;
    // The fill colour the handle shows now.
    juce::Colour CurrentFill() const;
    juce::Rectangle<float> PaddedHandle(const juce::Rectangle<float>& inBand) const;
    // The band the mouse hits: size plus expansion, at the height ratio.
    juce::Rectangle<float> HitBand(float inValue) const;

    SShape mShape = SShape::kRectangle;
    float mSize = 0.0f;
    float mHoverSizeRatio = 1.0f;
    float mMoustacheSize = 0.0f;
    juce::Colour mColour{0x00000000u};
    juce::Colour mHoverColour{0x00000000u};
    juce::Colour mBorderColour{0x00000000u};
    juce::Colour mHoverBorderColour{0x00000000u};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mCornerSize = 0.0f;
    int32_t mPaddingWidth = 0;
    int32_t mPaddingHeight = 0;
    juce::Colour mShadowColour{0xFF000000u};
    float mShadowSize = 0.0f;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    float mBorderThickness = 0.0f;
    float mHoverBorderThickness = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
    bool mWithStaticText = false;
    bool mHitTest = false;
    float mHitBoxExpand = 0.0f;
    std::optional<ISliderAttribute::DragReleasePos> mSavedDragReleasePos;
    bool mForceDragReleasePos = false;
    bool mDisplayArrows = false;
    bool mArrowsHoverOnly = false;
    juce::Font mArrowsFont;
    float mArrowsSize = 15.0f;
    juce::Colour mArrowsColour{0xFFFFFFFFu};
    std::string mNextIcon;
    std::string mPrevIcon;
    float mArrowsSpacing = 0.0f;
    bool mTooltipTracking = false;

    // The font of the handle's text: the slider's text font at its drawable size.
    juce::Font HandleTextFont() const;

protected:
    WithFader() = default;
    ~WithFader() = default;

    ISlider& Slider() const { return const_cast<WithFader*>(this)->GetSlider(); }

private:
    void PaintArrows(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inBand) const;
    void PaintText(juce::Graphics& ioGraphics, const juce::Rectangle<float>& inArea) const;
};

// The generated value of a randomisation drawn under the handle: the band the amount allows and
// a thin marker at the generated value.
class WithFaderRandom : public WithFader
{
public:
    // Publishes no attribute (a base's block is not inherited).
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void UpdateFromParam(uint32_t inParamId);
    void Paint(juce::Graphics& ioGraphics) const;

    // The generated value at value v, before any snap (always scaled by the amount when asked).
    float Generated(float inValue, bool inAlwaysScaled) const;
    // The snap of the paint operations: to a discrete parameter's steps.
    float SnapToSteps(float inGenerated) const;

    int32_t mAmountIndex = -1;
    int32_t mDeviationIndex = -1;
    int32_t mLockIndex = -1;
    float mAmount = 0.0f;
    float mDeviation = 0.0f;
    bool mLocked = false;
    bool mTriangle = false;
    bool mShowRangeBand = true;
    bool mScaledDeviation = true;
    juce::Colour mRangeColour{0x00000000u};
    juce::Colour mMarkerColour{0x00000000u};
};

// The handle itself drawn at the generated value, and a tooltip naming both values.
class WithFaderRandomAndTooltip : public WithFaderRandom
{
public:
    // Publishes no attribute (a base's block is not inherited).
    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap&) {}
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);
    void Paint(juce::Graphics& ioGraphics) const;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId);

    float SnapPainted(float inGenerated) const;
    // The tooltip template for the current values ("" when both name the same value).
    std::string GeneratedText() const;
    void ResetDeviation();

    bool mOctave = false;
    bool mOff = false;
    std::vector<juce::Colour> mStepColours;
    juce::Colour mOffColour{0x00FFFFFFu};

private:
    juce::Colour HandleColour(float inPosition, juce::Colour inDefault) const;
};

// A fader whose padding folds (the handle shrinks) while the pointer is away, animated.
class WithAutoFoldFader : public WithFader
{
public:
    WithAutoFoldFader() = default;
    WithAutoFoldFader(const WithAutoFoldFader&) = delete;
    WithAutoFoldFader& operator=(const WithAutoFoldFader&) = delete;

    static void AddAttributesToMap(JuceVelmoraLib::AttributesMap& ioMap);
    void SetAttributes(const rapidxml::xml_node<>* inNode, const std::string& inName, SShared& ioShared,
                       const SParameterAttribute& inParams);

    // Pointer in (unfold) or out (fold): animates from the current padding.
    void StartFold(bool inUnfold);
    // One animation tick (every 10 ms while animating).
    void FoldStep();
    bool IsFoldAnimating() const { return mFoldTimer.isTimerRunning(); }

    SteadyClock mNow = SystemSteadyClock();
    JuceVelmoraLib::MouseListener mListener;
    // The slider the listener was added to (the destructor runs after the composition's part).
    juce::Component* mListened = nullptr;
    JuceVelmoraLib::Timer mFoldTimer;
    std::chrono::steady_clock::time_point mFoldStart{};
    float mFoldedHeight = 0.0f;
    float mFoldedWidth = 0.0f;
    float mUnfoldedHeight = 0.0f;
    float mUnfoldedWidth = 0.0f;
    float mTargetHeight = 0.0f;
    float mTargetWidth = 0.0f;
    float mStartHeight = 0.0f;
    float mStartWidth = 0.0f;
    uint64_t mFoldDurationMs = 500;

protected:
    // Destroyed only as part of its composition.
    ~WithAutoFoldFader();
};

} // namespace Velmora::DeclarativeUI
