#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

// The common slider settings of a GUI element, read before the slider is built.
struct ISliderAttribute
{
    enum class DragDirection : int32_t
    {
        kVertical = 0,
        kHorizontal = 1,
    };
    // Where the pointer reappears after an unbounded drag.
    enum class DragReleasePos : int32_t
    {
        kClick = 0,
        kMiddle = 1,
        kValue = 2,
        kClipToBounds = 3,
    };
    // Which parameters a write snaps to the display precision.
    enum class SnapToPrecision : int32_t
    {
        kAll = 0,
        kNone = 1,
        kMain = 2,
        kFeatures = 3,
    };

    DragDirection mDragDirection = DragDirection::kVertical;
    MappingTools::PotardMappingVariant mMapping;
    int32_t mMappingPrecision = -1;
    int32_t mMappingPrecisionFinetune = -1;
    int32_t mAutomaticResetMs = -1;
    int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mHasOwnMapping = false;
    bool mHasOwnPrecision = false;
    bool mFineTune = true;
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mDiscreteAutoSensitivity = true;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    int32_t mWheelNbItemsOffset = 1;
    bool mDiscreteWheel = false;
    float mDiscreteWheelStepMapped = 0.1f;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    float mCustomResetValue = 0.0f;
    bool mHasCustomResetValue = false;
    std::string mStandardTooltipText;
    DragReleasePos mDragReleasePos = DragReleasePos::kClick;
    SnapToPrecision mSnapToPrecision = SnapToPrecision::kAll;

    // Reads the element's slider attributes (each also from its "predefined-style" style node).
    // Unknown "snap-to-precision" or "drag-release-pos" texts and an own mapping without its range
    // throw.
    static void SetAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared, ISliderAttribute& ioRecord);
    // One of "click", "middle", "value", "clip-to-bounds"; else throws, naming the element.
    static DragReleasePos ParseDragReleasePos(std::string_view inText, std::string_view inElement);

    bool IsHorizontal() const noexcept { return mDragDirection == DragDirection::kHorizontal; }
};

class ISlider;

// Glides the main parameter back to its default after a release.
class ISliderTimerReset : public juce::Timer
{
public:
    explicit ISliderTimerReset(ISlider& inOwner) : mOwner(inOwner) {}
    void timerCallback() override;
    // One step per started 10 ms.
    int32_t StepCount() const noexcept { return mDurationMs > 0 ? (mDurationMs + 9) / 10 : 0; }

    ISlider& mOwner;
    int32_t mDurationMs = 0;
    int32_t mStepsLeft = 0;
    float mStartValue = 0.0f;
};

// Fades the hover amount in or out.
class ISliderTimerHover : public juce::Timer
{
public:
    explicit ISliderTimerHover(ISlider& inOwner) : mOwner(inOwner) {}
    void timerCallback() override;

    ISlider& mOwner;
    bool mEntering = false;
};

// The low, high, average and recency of a value's recent history.
struct FeedbackRange
{
    float mMin = 0.0f;
    float mMax = 0.0f;
    float mAverage = 0.0f;
    float mMinRecency = 0.0f;
    float mMaxRecency = 0.0f;
};

// The answer of ComputeNewValue: the new normalised value (-1 from a feature hook: no answer) and
// whether the drag re-anchors there.
struct NewValue
{
    float value = 0.0f;
    bool reanchor = false;

    friend bool operator==(const NewValue&, const NewValue&) = default;
};

// The value logic every declarative slider view shares: which parameter is painted, the value in
// the slider's own orientation (1 - value when reversed), display mapping and precision, drag,
// wheel, resets, value texts and tooltips. Views paint; the features of a tag take part through
// the hooks. Parameter ids are the views' 32-bit ids, all ones (kNoParamId) standing for "none".
// Message thread only.
class ISlider : public SmartComponent, public IViewControlled, public ISliderAttribute
{
public:
    // The kinds of mouse event handed to HandleMouseEvent, plain integers every hook compares with
    // (a struct around them: Drag is also an operation of the slider).
    struct MouseEventKind
    {
        enum : int
        {
            Down = 0,
            Up = 1,
            Drag = 2,
            DoubleClick = 3,
            // A wheel move replayed as a drag.
            WheelDrag = 4,
            EnterExit = 5,
            Move = 6,
        };
    };
    static constexpr std::string_view kViewName = "slider";
    static constexpr float kNoOverride = 1000.0f;
    static constexpr int kFineModifiers = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier;

    // The flag "cmd" parses to. JUCE has no key of its own for it here (Command is ctrl), so stored
    // masks keep 8, as GUI files and maps read them back, and compare through HeldModifierMask.
    static constexpr int kCommandFlag = 8;

    // Modifier words joined by "+": "shift", "ctrl", "alt", "cmd" (kCommandFlag), "left", "right",
    // "middle" and "any", which clears what the words before it gave; an empty text is no modifier
    // (a map setter clears the condition with it). Any other word, an empty one between two "+"
    // included, throws "unknown mouse modifier '<word>'".
    static int ParseMouseModifiers(std::string_view inText);
    // A parsed mask as held modifiers show it: the command flag is ctrl.
    static constexpr int HeldModifierMask(int inParsed) noexcept
    {
        return (inParsed & kCommandFlag) != 0 ? (inParsed & ~kCommandFlag) | juce::ModifierKeys::commandModifier
                                              : inParsed;
    }

    ISlider(const std::string& inName, const ISliderAttribute& inAttribute, IParameterControllerGenerator* inGenerator,
            const std::vector<uint32_t>& inParamIds);
    ~ISlider() override;
    ISlider(const ISlider&) = delete;
    ISlider& operator=(const ISlider&) = delete;

    // Registers the slots; the factory calls it once the composition is built.
    void Init();

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    // Set while the developer tools take Shift-drags (they move the slider instead).

    // The builder's hook once the node and its children are built.
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    // The guard's log lines name "Slider <name>".
    std::string GuardOwnerName() const override;
    // The view's layers replace the background step of the component's painting.
    void PaintBackground(juce::Graphics& ioGraphics) override;
    virtual void Paint(juce::Graphics& /*ioGraphics*/) {}
    const AttributesMap& GetAttributesMap() const override;

    // Parameter notifications and slot rebindings arrive from toolkit callbacks: a view or feature
    // that cannot follow is logged, and the slider keeps its state.
    void OnParamChanged(uint32_t inParamId) override;
    void OnParamIdChanged(int32_t inIndex, uint32_t inParamId) override;

    virtual void UpdateFromParam(uint32_t inParamId);
    virtual void SetGhostValue(float inValue) { mGhostValue = inValue; }
    // The ghost as a parameter controller sends it (a raw hardware controller value, or -1 to clear
    // it after a MIDI assignment changed), whichever bound parameter it comes from.
    void UpdateSecondaryValue(uint32_t /*inParamId*/, float inValue) override { SetGhostValue(inValue); }
    virtual std::string GetValueText(uint32_t inParamId);
    virtual void OnParamControllerRecreated(size_t inIndex, uint32_t inParamId);
    void GetParameterInfos(std::vector<ParameterInfo>& outInfos) override;
    virtual void SetParamIdxToPaint(size_t inIndex);
    virtual bool IsBipolar() const { return false; }
    virtual juce::Rectangle<float> GetHandleBounds(float inValue, float inThickness) const;
    virtual void PaintValueSpan(juce::Graphics&, juce::Colour, juce::Colour, bool, float, float) {}
    virtual void PaintRegion(juce::Graphics&, juce::Colour, juce::Colour, bool, bool, float, float) {}
    virtual void PaintValueMarker(juce::Graphics&, juce::Colour, juce::Colour, uint32_t, float) {}
    virtual void RepaintValueChange(float /*inOld*/, float /*inNew*/) { RepaintWhole(); }
    virtual void RepaintRangeChange(const FeedbackRange&, const FeedbackRange&) { RepaintWhole(); }
    virtual void PaintRange(juce::Graphics& ioGraphics, const FeedbackRange& inRange, juce::Colour inColour,
                            juce::Colour inOverlay, uint32_t inParamId)
    {
        PaintValueMarker(ioGraphics, inColour, inOverlay, inParamId, inRange.mAverage);
    }
    virtual void SetSpecificAttributes(const rapidxml::xml_node<>& /*inNode*/, SShared& /*ioShared*/) {}
    // Hooks of the features: true when handled; the id may be replaced by the one to edit.
    virtual bool HandleMouseEvent(int /*inKind*/, const juce::MouseEvent&, uint32_t& /*ioParamId*/) { return false; }
    virtual bool HandleMouseWheel(const juce::MouseEvent&, const juce::MouseWheelDetails&, uint32_t& /*ioParamId*/)
    {
        return false;
    }
    virtual bool CanFeaturesHandleMouse() const { return true; }
    // kNoOverride (or its negative, which inverts the direction) leaves the sensitivity alone.
    virtual float AdjustDrag(const juce::MouseEvent&, uint32_t /*inParamId*/, float /*inValue*/) const
    {
        return kNoOverride;
    }
    virtual NewValue ComputeNewValue(uint32_t /*inParamId*/, float inStart, float inDelta) const
    {
        return {inStart + inDelta, false};
    }
    virtual float ApplyValue(uint32_t inParamId, const MappingTools::PotardMappingVariant& inMapping,
                             bool inFinePrecision, float inSliderValue);
    virtual bool IsMouseOverView() const { return isMouseOver(false); }
    virtual std::string_view GetViewName() const { return "slider"; }
    virtual std::string_view GetTypeName() const { return ""; }

    // Drag services.
    void BeginDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue);
    // Anchors the coming drag steps at this pointer and slider value (a press's own anchoring).
    void AnchorDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue);
    float GetDragSensitivity(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue);
    float Drag(const juce::MouseEvent& inEvent, uint32_t inParamId, bool inApply, bool inRestart, float inSliderValue,
               float inSensitivity);
    float GetDragOffset(const juce::MouseEvent& inEvent) const;
    float ApplyValueWithMapping(uint32_t inParamId, bool inUseOwnMapping, bool inFinePrecision, float inSliderValue);
    void ApplyMainValue(float inSliderValue);

    // Values and texts.
    // The parameter's value in the slider's orientation.
    float GetSliderValue(uint32_t inParamId);
    float ToSliderValue(float inRaw) const noexcept { return mReverse ? 1.0f - inRaw : inRaw; }
    // The own mapping when there is one, else the parameter's.
    MappingTools::PotardMappingVariant GetMappingFor(uint32_t inParamId);
    float GetMappedValue(uint32_t inParamId);
    std::string GetDisplayText(uint32_t inParamId, bool inFromParameter, bool inWithUnit, int inDecimals);
    static std::string FormatMappedValue(const MappingTools::PotardMappingVariant& inPrecisionSource, int inKind,
                                         float inMappedValue);
    static float MapValue(const MappingTools::PotardMappingVariant& inMapping, float inValue);
    bool IsBlocked() const;
    bool IsLearning(uint32_t inParamId);
    float GetFineRemainder() const noexcept { return mFineRemainder; }
    // Ends the host gestures begun at the press, each once (also when the release is handled by a
    // feature, or the slider was disabled or deleted meanwhile).
    void EndOpenGestures();
    // Begins a host gesture that the release (or the destructor) ends.
    void BeginGesture(uint32_t inParamId);

    float mGuiOldValueNormalized = 0.0f;
    uint32_t mDragParamId = kNoParamId;
    float mDragSensitivity = 0.0f;
    float mDragAnchorGlobal = 0.0f;
    float mDragAnchorLocal = 0.0f;
    bool mIncrementalDrag = false;
    float mWheelPosition = 0.0f;
    bool mDragOutOfRange = false;
    float mSmoothWheelAccumulator = 0.0f;
    int32_t mDragEventKind = MouseEventKind::Drag;
    float mGhostValue = -1.0f;
    float mFineRemainder = 0.0f;
    ISliderTimerReset mResetTimer{*this};
    ISliderTimerHover mHoverTimer{*this};
    float mHoverAmount = 0.0f;
    bool mDragInhibited = false;
    bool mDragging = false;
    int32_t mBuildHeight = 0;
    size_t mParamIdxToPaint = 0;
    float mPaintedValue = -1.0f;
    int32_t mDisplayState = 0;
    uint32_t mMouseParamId = kNoParamId;
    int32_t mReleaseTolerance = 4;
    boost::signals2::signal<void(double, double)> mValueScaledChanged;
    boost::signals2::signal<void(int)> mMouseWheelMove;
    juce::Time mLastWheelEventTime;
    // Whether the parameter has a controller in one of the slots.
    bool HasBoundController(uint32_t inParamId) const;
    // The painted parameter's MIDI-learn record; null while the view is disabled and deaf to the mouse.
    MidiAssignable* LearnRecord();
    // A parameter's MIDI-learn overlay colour (the painted one's by default), transparent white while
    // the view shows none.
    juce::Colour LearnOverlayColour();
    juce::Colour LearnOverlayColour(uint32_t inParamId);

protected:
    void RepaintWhole() { repaint(); }
    // The painted index's id; all ones, after the log line, when the index is out of range.
    uint32_t PaintedParamId() const;
    // The height the view's geometry scales with: the built one, or the current one when the node
    // was never built (a zero would divide).
    int32_t EffectiveBuildHeight() const noexcept { return mBuildHeight != 0 ? mBuildHeight : getHeight(); }

private:
    // Slots.
    void SetParamIdxToPaintSlot(int inIndex);
    void DisableWheel(int inValue);
    void SetSliderTooltip(const std::string& inText);
    void Reverse(int inValue);

    static const SlotRow<ISlider> kSlots[];

    friend class ISliderTimerReset;
    friend class ISliderTimerHover;

    float PointerAlongAxis(const juce::MouseEvent& inEvent, bool inScreen) const;
    void MoveInParent(float inSliderValue);
    void RestartHoverTimer(bool inEntering);

    std::vector<uint32_t> mOpenGestures;
};

// True for the view tags the builder treats as sliders besides "slider" and "softbar".
bool IsSliderViewTag(std::string_view inName) noexcept;

} // namespace Velmora::DeclarativeUI
