#pragma once

// The older one-class slider of the GUI description ("knob", "fader"): an image-strip knob, faders,
// bars, a draggable number or a draggable icon, as its "style" says. It lives apart from the slider
// framework (DeclarativeUI::ISlider): both answer to "ValueScaledChanged", "Reverse" and
// "SetNbDiscretizationSteps", each with its own meaning. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
struct SParameterAttribute;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class IMidiAssignmentManager;
class Slider;

enum class SliderStyle : int32_t
{
    kRotaryKnob,
    kVerticalFader,
    kVerticalBar,
    kVerticalFaderAndBar,
    kHorizontalFader,
    kHorizontalBar,
    kHorizontalFaderAndBar,
    kDraggableText,
    kDraggableIcon,
};

// Glides the value back to the parameter's default after a release, in steps of 10 ms, without a
// host gesture.
class TimerReset : public juce::Timer
{
public:
    ~TimerReset() override { stopTimer(); }
    void timerCallback() override;
    // One step per started 10 ms.
    int32_t StepCount() const noexcept { return mDurationMs < 1 ? 0 : (mDurationMs + 9) / 10; }

    Slider* mSlider = nullptr;
    int32_t mDurationMs = 0;
    int32_t mStepsLeft = 0;
    float mTarget = 0.0f;
    // The parameter the release left: the glide returns that one, whichever shows meanwhile.
    int32_t mParamIndex = 0;
};

class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    using XmlNode = rapidxml::xml_node<>;
    using ParamMapping = MappingTools::PotardMappingVariant;

    struct SSliderAttribute
    {
        std::string image;
        int32_t imageNb = 0;
        SliderStyle style = SliderStyle::kRotaryKnob;
        ParamMapping mapping;
        int32_t precision = -1;
        int32_t finePrecision = -1;
        int32_t resetMs = -1;
        int32_t faderCursorSize = 0;
        bool reverse = false;
        bool mappingGiven = false;
        int32_t discreteValueOffset = 0;
        float origin = 0.0f;
        bool fineTune = true;
        bool followMouse = false;
        bool unboundedDrag = true;
        bool circular = false;
        bool showGhost = false;
        float innerWidth = 1.0f;
        int32_t shiftPx = 0;
        int32_t croppingMin = 0;
        int32_t croppingMax = 0;
    };

    // The widget factory's entry for "knob" and "fader".
    static std::unique_ptr<Slider> Create(const XmlNode& inNode, const std::string& inName,
                                          IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared);
    // A knob that draws itself needs no image strip (inImageRequired false).
    static SSliderAttribute ReadSliderAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                 bool inImageRequired = true);
    // The style of a "style" text; an unknown one logs a warning and gives the rotary knob.
    static SliderStyle StyleFromText(std::string_view inText);

    Slider(const std::string& inName, const SSliderAttribute& inAttribute,
           DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds);
    ~Slider() override;

    void Init(const SSliderAttribute& inAttribute);

    // Mouse and keyboard.
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void inputAttemptWhenModal() override;

    bool RegisterSignalImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    virtual void FitSizeToImage(std::string_view inName);

    // The parameter side.
    void OnParamChanged(uint32_t inParamId) override { UpdateFromParam(inParamId); }
    // A negative value (as sent after a MIDI assignment changed) clears the ghost.
    void UpdateSecondaryValue(uint32_t inParamId, float inValue) override { SetGhostValue(inParamId, inValue); }
    virtual void UpdateFromParam(uint32_t inParamId);
    virtual void SetGhostValue(uint32_t inParamId, float inValue);
    // -1 (all ones) names the main parameter.
    virtual std::string GetValueText(uint32_t inParamId);
    virtual void CommitTextEntry();
    virtual void CancelTextEntry();
    virtual void EndTextEntry();
    // Value in display orientation (mirrored when reversed).
    virtual void SetNormalizedValue(const float& inValue);
    virtual float GetDragSensitivity(const juce::MouseEvent& inEvent);
    // One step of the automatic reset, in display orientation, on the parameter of that index.
    void SetGlideValue(int32_t inParamIndex, float inValue);
    float GlidedDefaultValue(int32_t inParamIndex);

    void textEditorReturnKeyPressed(juce::TextEditor&) override { CommitTextEntry(); }
    void textEditorEscapeKeyPressed(juce::TextEditor&) override { CancelTextEntry(); }
    void textEditorFocusLost(juce::TextEditor&) override { EndTextEntry(); }

    // Drawing pieces, public for the variants and the checks of their geometry.
    void DrawStripFrame(juce::Graphics& ioGraphics, std::string_view inName);
    void DrawFader(juce::Graphics& ioGraphics, float inValue);
    juce::Rectangle<int> GetCursorBounds(const juce::Image& inImage, float inValue) const;
    // The translucent shade of the foreground colour the bars draw their ghost with.
    static juce::Colour BarGhostColour(juce::Colour inForeground);

    // The parameter's value as shown: snapped to its values when discrete, mirrored when reversed.
    float GetDisplayedValue();
    uint32_t GetMainParamId() const;

    SliderStyle GetStyle() const noexcept { return mStyle; }
    int32_t GetImageNb() const noexcept { return mImageNb; }
    int32_t GetCurrentFrame() const noexcept { return mCurrentFrame; }
    int32_t GetGhostFrame() const noexcept { return mGhostFrame; }
    int32_t GetBuiltHeight() const noexcept { return mBuiltHeight; }
    float GetFineOffset() const noexcept { return mFineOffset; }
    void SetFineOffset(float inOffset) noexcept { mFineOffset = inOffset; }
    bool IsFineMode() const noexcept { return mFineMode; }
    bool IsReversed() const noexcept { return mReverse; }
    int32_t GetNbDiscretizationSteps() const noexcept { return mNbDiscretizationSteps; }
    const ParamMapping& GetMapping() const noexcept { return mMapping; }
    float GetInnerWidth() const noexcept { return mInnerWidth; }
    juce::TextEditor* GetTextEditor() const noexcept { return mTextEditor.get(); }
    TimerReset& GetTimerReset() noexcept { return mTimerReset; }
    void SetUnboundedDrag(bool inOn) noexcept { mUnboundedDrag = inOn; }
    // Set by the developer tools while they own Shift: a Shift-drag then only reaches the base.
    bool IsUnboundedDrag() const noexcept { return mUnboundedDrag; }

    // A sweep over several sliders (the click-and-drag selection) hands the gesture from one to the
    // next: the one left keeps its value while the pointer drags on, and a press that is a hand-over
    // (press flag cleared) takes the value under the pointer.
    bool mSkipOwnDrag = false;
    bool mPressFlag = true;

private:
    // Slots.
    void Reverse(int inOn);
    void SetNbDiscretizationSteps(int inSteps);
    void SetImage(const std::string& inPath);

    static const DeclarativeUI::SlotRow<Slider> kSlots[];

protected:
    // Makes the parameter of that index the one the slider reads and writes.
    virtual void SelectMainParam(int32_t inIndex) { SetMainParamIndex(inIndex); }
    // A parameter other than the shown one that has a controller.
    bool IsOtherGlidedParam(int32_t inParamIndex) const;
    bool IsDisabled() const;
    bool IsBlocked() const { return IsDisabled() && !IsReactingToMouseWhenDisabled(); }
    bool IsInAssignMode();
    bool IsVerticalGroup() const;
    bool IsHorizontalGroup() const;
    // The parameter's normalised value, snapped when discrete, not mirrored.
    float SnappedParamValue();
    void BeginGesture(uint32_t inParamId);
    void EndOpenGestures();
    int32_t FrameFor(float inValue) const;
    // The drawing changes only with the strip frame (a knob, a fader of a strip).
    bool IsDrawnFromFrameAlone() const;
    // The built height, or the current one for a widget never built with one.
    int32_t ReferenceHeight() const;
    juce::Point<float> TopLevelPosition(const juce::MouseEvent& inEvent) const;
    void DrawSilhouette(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea) const;
    bool PaintOverlay(juce::Graphics& ioGraphics);

    void PaintVerticalBar(juce::Graphics& ioGraphics, float inValue);
    void PaintHorizontalBar(juce::Graphics& ioGraphics, float inValue);
    void PaintDraggableText(juce::Graphics& ioGraphics);
    void PaintDraggableIcon(juce::Graphics& ioGraphics, float inValue);
    void PaintValueBar(juce::Graphics& ioGraphics, float inValue);
    void PaintHover(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<int> inArea);

    SliderStyle mStyle = SliderStyle::kRotaryKnob;
    int32_t mImageNb = 0;
    int32_t mNbSteps = -1;
    int32_t mNbDiscretizationSteps = -1;
    float mGuiOldValueNormalized = 0.0f;
    float mMouseDownX = 0.0f;
    float mMouseDownY = 0.0f;
    bool mReverse = false;
    bool mCircular = false;
    int32_t mFaderCursorSize = 0;
    ParamMapping mMapping;
    float mFineOffset = 0.0f;
    bool mFineMode = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    TimerReset mTimerReset;
    int32_t mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    int32_t mCurrentFrame = 1;
    int32_t mCroppingMin = 0;
    int32_t mCroppingMax = 0;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    std::optional<juce::Colour> mFocusedBgColour;
    std::optional<juce::Colour> mFocusedBorderColour;
    bool mTypeValue = false;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    int32_t mGhostFrame = 1;
    float mInnerWidth = 1.0f;
    int32_t mShiftPx = 0;
    int32_t mBuiltHeight = 0;
    bool mUnboundedDrag = true;
    bool mDragMoved = false;
    // The press went to a MIDI learn or mapping mode; its release leaves the value alone too.
    bool mPressTakenByAssignment = false;
    // A press began an edit gesture that is not ended yet; the release (or the destructor) ends it on
    // the parameter it began on, also when the main parameter changed meanwhile.
    bool mEditGestureOpen = false;
    uint32_t mEditGestureParamId = kNoParamId;

    friend class DoubleSlider;
    friend class HoverableSlider;
    friend class SliderCreation;
};

} // namespace Velmora::JuceVelmoraLib
