#pragma once

// The level meters the engine's meter parameters drive: the parameter-driven base (VU scale,
// release, peak hold) with its drawn and image forms, the older stand-alone meter, the clip light
// and the dB readout. Message thread only: values arrive through the parameter controllers and the
// animation runs on 40 ms JUCE timers.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <juce_events/juce_events.h>

#include <rapidxml/rapidxml.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

template <class Record> class AttributeTable;

// A normalised parameter value in the units its mapping shows (flip, curve, then the range unless
// the curve gives plain units); NaN reads as 0.
float DisplayValueOf(const MappingTools::PotardMappingVariant& inMapping, float inValue) noexcept;
// The normalised position of a value in those units, clamped to 0..1 (the range clamped first, an
// empty range giving 0).
float NormalisedPositionOf(const MappingTools::PotardMappingVariant& inMapping, float inValue) noexcept;

class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;
    enum class MappingKind : int
    {
        Ppm = 0,
        Param = 1
    };
    static constexpr int kTickMs = 40;

    IVuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);

    static uint32_t ReadParamId(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);

    virtual void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    virtual bool NeedsRepaint(bool inPeak, float inOld, float inNew) = 0;
    virtual void OnDisplayedValueChanged() {}
    virtual void OnPeakValueChanged() {}

    void InitAfterBuild() override;
    void OnParamChanged(uint32_t inParamId) override;
    void timerCallback() override { Tick(); }

    void Tick();
    // A release or a peak marker: the meter moves on a timer.
    bool IsAnimated() const noexcept;
    bool IsAtRest() const noexcept;
    static float LevelToPosition(float inLevel) noexcept;
    float ThresholdToPosition(float inThreshold);

    float GetDisplayed() const noexcept { return mDisplayed; }
    float GetPeak() const noexcept { return mPeak; }
    float GetTarget() const noexcept { return mTarget; }
    int GetReleaseTicks() const noexcept { return mReleaseTicks; }
    int GetPeakReleaseTicks() const noexcept { return mPeakReleaseTicks; }
    int GetPeakHoldTicks() const noexcept { return mPeakHoldTicks; }
    bool ShowsPeak() const noexcept { return mShowPeak; }
    MappingKind GetMappingKind() const noexcept { return mMappingKind; }

protected:
    // Lengths along the meter and across it.
    int MeterLength() const { return mVertical ? getHeight() : getWidth(); }
    void RepaintIfShowing(bool inPeak, float inOld, float inNew);

    MappingKind mMappingKind = MappingKind::Ppm;
    bool mVertical = true;
    int mReleaseTicks = 0;
    int mPeakHoldTicks = 0;
    int mPeakReleaseTicks = 0;
    int mPeakCursorSize = 0;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mDisplayed = 0.0f;
    float mPeak = 0.0f;
    int mPeakHoldCountdown = 0;
    bool mShowPeak = false;
    float mPeakCursorRelativeSize = 0.1f;
    bool mInfinitePeak = false;
    std::optional<juce::Colour> mPeakColour;
};

class SoftVuMeter : public IVuMeter
{
public:
    struct ColourThreshold
    {
        float mThreshold = 0.0f;
        juce::Colour mColour;
        std::optional<juce::Colour> mGradientColour;
    };

    using IVuMeter::IVuMeter;

    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    bool NeedsRepaint(bool inPeak, float inOld, float inNew) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    const AttributesMap& GetAttributesMap() const override;

    const std::vector<ColourThreshold>& GetColourThresholds() const noexcept { return mColourThresholds; }
    // The segments drawn at the displayed level: (start, end) positions and the band index (-1 the
    // base band).
    struct Segment
    {
        float mStart = 0.0f;
        float mEnd = 0.0f;
        int mBand = -1;
    };
    std::vector<Segment> ComputeSegments() const;

private:
    // The looks read from the element and declared for the map.
    static const AttributeTable<SoftVuMeter>& LookRows();
    void PaintSegment(juce::Graphics& ioGraphics, const ColourThreshold& inBand, bool inFirst, float inStart,
                      float inEnd);
    juce::Colour LightColour(juce::Colour inColour) const;

    std::vector<ColourThreshold> mColourThresholds;
    std::optional<ColourThreshold> mClippingColour;
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mGlowAlpha = 0.2f;
    float mSeparationThickness = 1.0f;
    juce::Rectangle<float> mLastSegment;
};

class ImageVuMeter : public IVuMeter
{
public:
    struct PeakFrame
    {
        juce::Image mImage;
        float mOffset = 0.0f;
        float mSize = 1.0f;
    };

    using IVuMeter::IVuMeter;

    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void OnDisplayedValueChanged() override;
    void OnPeakValueChanged() override;
    bool NeedsRepaint(bool inPeak, float inOld, float inNew) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    int GetFgFrame() const noexcept { return mFgFrame; }
    int GetPeakFrame() const noexcept { return mPeakFrame; }
    const std::vector<PeakFrame>& GetPeakFrames() const noexcept { return mPeakFrames; }

    // Frame of a strip of n for a position (from 1), and the peak's slot (from -1).
    static int FrameFor(int inCount, float inPosition) noexcept;
    // The derived peak image name of a foreground image shown over n frames.
    static std::string DerivePeakName(const std::string& inForeground, int inCount);
    // Offsets and sizes of a peak stack from its frames' lengths (frame 1 first) and the overlap.
    static std::vector<PeakFrame> LayOutPeakStack(const std::vector<juce::Image>& inFrames, bool inVertical,
                                                  int inOverlap);
    // The part a single image shows at the level (the whole area for a strip's frame).
    static juce::Rectangle<int> LevelArea(int inWidth, int inHeight, float inLevel, bool inVertical, bool inInvert);
    // The image's matching part drawn into the area of a component of that size; a thin area may
    // still take at least one source pixel each way.
    static void DrawProportionally(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea,
                                   int inWidth, int inHeight, bool inAtLeastOnePixel = false);
    // Where a stack frame goes along a component of that size.
    static juce::Rectangle<int> StackFrameArea(const PeakFrame& inFrame, int inWidth, int inHeight, bool inVertical);
    // Where the single peak image goes: the peak's slot of a foreground strip of n frames (empty
    // below the level or without a slot), else a cursor at the peak. Never inverted.
    static juce::Rectangle<int> PeakImageArea(int inWidth, int inHeight, int inImageCount, int inPeakFrame,
                                              int inFgFrame, float inPeak, float inCursorSize, bool inVertical);
    // The peak part of an image meter (p clamped to 0..1): the stack's frame of the peak, else the
    // single peak image at its area; without a peak image the area takes the fallback colour when
    // there is one.
    struct PeakLook
    {
        const std::vector<PeakFrame>& mStack;
        juce::Image mImage;
        int mImageCount = 0;
        int mPeakFrame = -1;
        int mFgFrame = 1;
        float mCursorSize = 0.1f;
        bool mVertical = true;
        std::optional<juce::Colour> mFallback;
    };
    static void PaintPeak(juce::Graphics& ioGraphics, const PeakLook& inLook, int inWidth, int inHeight, float inPeak);

private:
    int mImageCount = 0;
    int mFgFrame = 1;
    std::vector<PeakFrame> mPeakFrames;
    int mPeakFrame = -1;
};

// The older meter: its own ballistics (falls to zero after each new maximum), an optional peak
// marker, images or a bar with an edge line.
class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;

    VuMeter(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    static std::unique_ptr<VuMeter> Create(const XmlNode& inNode, const std::string& inName,
                                           DeclarativeUI::SShared& ioShared);

    void OnParamChanged(uint32_t inParamId) override;
    void timerCallback() override { Step(true); }
    void InitAfterBuild() override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    void Step(bool inFromTimer);
    float GetDisplayed() const noexcept { return mDisplayed; }
    float GetPeak() const noexcept { return mPeak; }
    int GetTimeToZeroTicks() const noexcept { return mTimeToZeroTicks; }

private:
    float MappedLevel();
    void RepaintIfShowing();

    bool mVertical = true;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mDisplayed = 0.0f;
    float mPeak = 0.0f;
    float mFallStep = 0.0f;
    bool mGoBackToZero = true;
    int mTimeToZeroTicks = 10;
    int mCountdown = 0;
    int mPeakCountdown = 0;
    bool mShowPeak = false;
    int mPeakCursorSize = 3;
    int mTimeShowPeakTicks = 10;
    int mImageCount = 0;
    int mFgFrame = 1;
    float mPeakCursorRelativeSize = 0.1f;
    std::vector<ImageVuMeter::PeakFrame> mPeakFrames;
    int mPeakFrame = -1;
    bool mUseParamMapping = false;
    int mEdgeSize = 4;
    int mEdgePixels = 0;
    juce::Colour mEdgeColour{0x00FFFFFFu};
};

// The clip light: a toggle button lit when its level reaches 0.999.
class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;
    static constexpr float kClipLevel = 0.999f;

    VuMeterClip(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                const std::vector<uint32_t>& inParamIds);
    static std::unique_ptr<VuMeterClip> Create(const XmlNode& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent&) override {}
    bool RegisterSlotImpl(const std::string& inName) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void OnParamChanged(uint32_t inParamId) override;
    void timerCallback() override;

    bool IsClipped() const noexcept { return mClipped; }
    int GetResetTimeMs() const noexcept { return mResetTimeMs; }
    bool IsAutoReset() const noexcept { return mAutoReset; }

private:
    void SwitchOff();

    int32_t mPeakParamId = -1;
    int32_t mResetModeParamId = -1;
    int32_t mResetMode = 0;
    int32_t mResetTimeMs = 0;
    bool mClipped = false;
    bool mAutoReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

// The dB readout of the largest of its levels.
class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlled,
                           public juce::Timer
{
public:
    using XmlNode = rapidxml::xml_node<>;

    VuMeterPeakDisplay(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const std::vector<uint32_t>& inParamIds, bool inWithResetMode);
    static std::unique_ptr<VuMeterPeakDisplay> Create(const XmlNode& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared);

    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void OnParamChanged(uint32_t inParamId) override;
    void timerCallback() override;

    void RefreshText();
    static std::string TextForLevel(float inLevel, bool inWithDb);
    const std::string& GetShownText() const noexcept { return mShownText; }
    int GetResetTimeMs() const noexcept { return mResetTimeMs; }
    bool IsAutoReset() const noexcept { return mAutoReset; }

private:
    float LargestLevel();

    std::vector<uint32_t> mLevelParamIds;
    int32_t mResetModeParamId = -1;
    bool mAutoReset = false;
    int32_t mResetTimeMs = 1500;
    float mValue = 0.0f;
    bool mDisplayDb = true;
    std::string mShownText;
};

} // namespace Velmora::JuceVelmoraLib
