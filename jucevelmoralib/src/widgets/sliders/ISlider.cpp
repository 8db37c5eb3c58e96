#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/EditGestures.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/sliders/ISlider.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using MappingTools::PotardMappingVariant;
using XmlNode = rapidxml::xml_node<>;

// The item a value in 0..1 falls on among n >= 1 items.
int32_t ItemIndex(float inValue, int32_t inCount)
{
    return std::clamp(static_cast<int32_t>(inValue * static_cast<float>(inCount)), 0, inCount - 1);
}

} // namespace

ISliderAttribute::DragReleasePos ISliderAttribute::ParseDragReleasePos(std::string_view inText,
                                                                       std::string_view inElement)
{
    static constexpr std::array<std::string_view, 4> kNames = {"click", "middle", "value", "clip-to-bounds"};
    const auto found = std::find(kNames.begin(), kNames.end(), inText);
    if (found == kNames.end())
        VELMORA_THROW_FILE(std::string(inElement) + ": unknown drag-release-pos : '" + std::string(inText) + "'");
    return static_cast<DragReleasePos>(found - kNames.begin());
}

namespace {

// The slider attributes in reading order, read as they stand and declared for the map; the map-only
// rows and the others are read in SetAttributes at their places.
const JuceVelmoraLib::AttributeTable<ISliderAttribute>& ISliderRows()
{
    using A = ISliderAttribute;
    using DragDirection = A::DragDirection;
    using DragReleasePos = A::DragReleasePos;
    using JuceVelmoraLib::AttributeParse;
    using Rows = JuceVelmoraLib::AttributeRowFlags;
    constexpr Rows kKeep = Rows::KeepWhenAbsent;
    const JuceVelmoraLib::AttributeTextParser<DragDirection> horizontal{
        [](const std::string& inText, const std::string& inContext, std::string_view inName)
        {
            return xml_tools::AttributeValueToBool(inText, inContext, inName) ? DragDirection::kHorizontal
                                                                              : DragDirection::kVertical;
        }};
    const JuceVelmoraLib::AttributeTextParser<DragReleasePos> releasePos{
        [](const std::string& inText, const std::string& inContext, std::string_view)
        { return A::ParseDragReleasePos(inText, inContext); },
        true};
    static const JuceVelmoraLib::AttributeTable<A> table{
        // Read as a flag over the constants; the map takes the strict words.
        {"horizontal", &A::mDragDirection, horizontal, DragDirection::kVertical, Rows::MapOnly},
        {"reverse", &A::mReverse, AttributeParse::Flag, false, kKeep},
        {"fine-tune", &A::mFineTune, AttributeParse::Flag, true, kKeep},
        {"follow-mouse", &A::mFollowMouse, AttributeParse::Flag, false, kKeep},
        {"sensitivity", &A::mSensitivity, AttributeParse::Number, 0.004f, Rows::XmlOnly},
        {"discrete-auto-sensitivity", &A::mDiscreteAutoSensitivity, AttributeParse::Flag, true, kKeep | Rows::XmlOnly},
        {"value-wrap", &A::mValueWrap, AttributeParse::Flag, false, kKeep},
        {"wheel-nb-items-offset", &A::mWheelNbItemsOffset, AttributeParse::Number, 1, kKeep},
        {"use-wheel", &A::mUseWheel, AttributeParse::Flag, false, kKeep},
        {"discrete-wheel", &A::mDiscreteWheel, AttributeParse::Flag, false, kKeep},
        // Read with the base constants only.
        {"show-standard-tooltip", &A::mStandardTooltipText, AttributeParse::Text, "", Rows::MapOnly},
        {"unbounded-drag", &A::mUnboundedDrag, AttributeParse::Flag, true, kKeep},
        {"drag-release-pos", &A::mDragReleasePos, releasePos, DragReleasePos::kClick},
        {"move-in-parent", &A::mMoveInParent, AttributeParse::Flag, false, kKeep | Rows::XmlOnly},
        // Read as a double expression.
        {"discrete-wheel-step-mapped", &A::mDiscreteWheelStepMapped, AttributeParse::Number, 0.1f, Rows::MapOnly},
        // Read with the mapping, as written, the snapping after it.
        {"mapping-precision-finetune", &A::mMappingPrecisionFinetune, AttributeParse::AtoNumber, -1, Rows::MapOnly},
        {"automatic-reset-ms", &A::mAutomaticResetMs, AttributeParse::Number, -1, kKeep | Rows::XmlOnly},
        {"discrete-value-offset", &A::mDiscreteValueOffset, AttributeParse::Number, 0, kKeep},
        {"slider-tooltip", &A::mSliderTooltip, AttributeParse::Flag, true, kKeep},
    };
    return table;
}

} // namespace

void ISliderAttribute::SetAttributes(const XmlNode& inNode, SShared& ioShared, ISliderAttribute& ioRecord)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto text = [&](std::string_view inName) { return reader.Find(inName); };

    const auto readMapping = [&]
    {
        const auto* mapping = text("mapping");
        const auto* mappingMin = text("mapping-min");
        const auto* mappingMax = text("mapping-max");
        if (mapping != nullptr || mappingMin != nullptr || mappingMax != nullptr)
        {
            xml_tools::CheckRequiredAttribute(mappingMin, VELMORA_FILE, __LINE__, "mapping-min", "");
            xml_tools::CheckRequiredAttribute(mappingMax, VELMORA_FILE, __LINE__, "mapping-max", "");
            const std::string_view tag = mapping != nullptr ? xml_tools::ValueOf(*mapping) : "linear";
            ioRecord.mHasOwnMapping = true;
            ioRecord.mMapping =
                // Plain decimals as atof reads them: a text that is no number gives 0.
                MappingTools::CreatePotardMappingFromTag(tag, -1, AtoAs<float>(xml_tools::ValueOf(*mappingMin)),
                                                         AtoAs<float>(xml_tools::ValueOf(*mappingMax)));
        }
        const auto* precision = text("mapping-precision");
        const auto* finePrecision = text("mapping-precision-finetune");
        ioRecord.mMappingPrecision = precision != nullptr ? AtoAs<int32_t>(xml_tools::ValueOf(*precision)) : -1;
        ioRecord.mMappingPrecisionFinetune =
            finePrecision != nullptr ? AtoAs<int32_t>(xml_tools::ValueOf(*finePrecision)) : -1;
        ioRecord.mHasOwnPrecision = precision != nullptr || finePrecision != nullptr;

        const auto* snap = text("snap-to-precision");
        const std::string_view value = snap != nullptr ? xml_tools::ValueOf(*snap) : "1";
        if (value == "1" || value == "all")
            ioRecord.mSnapToPrecision = SnapToPrecision::kAll;
        else if (value == "0" || value == "none")
            ioRecord.mSnapToPrecision = SnapToPrecision::kNone;
        else if (value == "main")
            ioRecord.mSnapToPrecision = SnapToPrecision::kMain;
        else if (value == "features")
            ioRecord.mSnapToPrecision = SnapToPrecision::kFeatures;
        else
            VELMORA_THROW_FILE("Unknown value for snap-to-precision: " + std::string(value));
    };

    // The rows in the element's reading order; the settings that are not read as they stand are
    // read at their places among them, so a skin with several faults is told of the first.
    const std::string context = reader.Label();
    for (const auto& row : ISliderRows().GetRows())
    {
        const std::string& name = row.GetName();
        if (!HasFlag(row.GetFlags(), JuceVelmoraLib::AttributeRowFlags::MapOnly))
            row.GetReader()(reader, ioRecord, context);
        else if (name == "horizontal")
            ioRecord.mDragDirection =
                reader.Flag("horizontal", false) ? DragDirection::kHorizontal : DragDirection::kVertical;
        else if (name == "show-standard-tooltip")
        {
            if (const auto* tooltip = text("show-standard-tooltip"))
                ioRecord.mStandardTooltipText = ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*tooltip));
        }
        else if (name == "discrete-wheel-step-mapped")
            ioRecord.mDiscreteWheelStepMapped =
                static_cast<float>(reader.Double("discrete-wheel-step-mapped", ioRecord.mDiscreteWheelStepMapped));
        else if (name == "mapping-precision-finetune")
            readMapping();

        if (name == "sensitivity")
            ioRecord.mFineSensitivity = reader.Number("fine-sensitivity", ioRecord.mSensitivity * 0.0625f);
        else if (name == "automatic-reset-ms")
        {
            if (const auto* hover = text("hover-animation"))
                ioRecord.mHoverAnimation = XMLUtils::EvaluateExpression(ioShared, xml_tools::ValueOf(*hover)) != 0.0;
        }
    }
    if (text("custom-reset-value") != nullptr)
    {
        ioRecord.mCustomResetValue = reader.Number("custom-reset-value", ioRecord.mCustomResetValue);
        ioRecord.mHasCustomResetValue = true;
    }
}

ISlider::ISlider(const std::string& inName, const ISliderAttribute& inAttribute,
                 IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), ISliderAttribute(inAttribute)
{
    SetPaintsOwnDisabledLook();
    SetTooltipPopup(true);
    // Without a mapping of its own the slider takes its parameter's: a slider with neither fails here,
    // at its build. One with its own mapping and no parameter starts at 0.
    if (!mHasOwnMapping)
        mMapping = GetParamController().GetPotardMapping();
    if (HasBoundController(GetMainParamId()))
        mGuiOldValueNormalized = GetSliderValue(kNoParamId);
    mFineRemainder = MappingTools::FineRemainder(mMapping, MapValue(mMapping, mGuiOldValueNormalized));
    RegisterSignal("ValueScaledChanged", e_void_double_double, &mValueScaledChanged);
    RegisterSignal("MouseWheelMove", e_void_int, &mMouseWheelMove);
    if (mMappingPrecision != -1)
        mMapping.SetPrecision(mMappingPrecision,
                              mMappingPrecisionFinetune != -1 ? mMappingPrecisionFinetune : mMappingPrecision);
    if (mAutomaticResetMs != -1)
        mResetTimer.mDurationMs = mAutomaticResetMs;
}

ISlider::~ISlider()
{
    // A slider deleted while pressed still closes the host gesture it opened.
    EndOpenGestures();
    mResetTimer.stopTimer();
    mHoverTimer.stopTimer();
}

std::string ISlider::GuardOwnerName() const
{
    return "Slider " + getName().toStdString();
}

// Inside the component's paint guard: a view or feature that cannot paint is logged, not thrown out.
void ISlider::PaintBackground(juce::Graphics& ioGraphics)
{
    Paint(ioGraphics);
}

const SlotRow<ISlider> ISlider::kSlots[] = {
    {"SetParamIdxToPaint", &ISlider::SetParamIdxToPaintSlot},
    {"DisableWheel", &ISlider::DisableWheel},
    {"SetSliderTooltip", &ISlider::SetSliderTooltip},
    {"Reverse", &ISlider::Reverse},
};

void ISlider::Init()
{
    RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void ISlider::SetParamIdxToPaintSlot(int inIndex)
{
    SetParamIdxToPaint(static_cast<size_t>(static_cast<int64_t>(inIndex)));
}

void ISlider::DisableWheel(int inValue)
{
    mUseWheel = inValue <= 0;
    mWheelPosition = 0.0f;
    if (inValue <= 0)
        mDragParamId = kNoParamId;
}

void ISlider::SetSliderTooltip(const std::string& inText)
{
    mStandardTooltipText = inText;
}

void ISlider::Reverse(int inValue)
{
    mReverse = inValue > 0;
}

// ---- parameter side ----

float ISlider::GetSliderValue(uint32_t inParamId)
{
    return ToSliderValue(GetParamController(inParamId).GetValue());
}

MappingTools::PotardMappingVariant ISlider::GetMappingFor(uint32_t inParamId)
{
    return mHasOwnMapping ? mMapping : GetParamController(inParamId).GetPotardMapping();
}

uint32_t ISlider::PaintedParamId() const
{
    return GetParamIdFromIdx(static_cast<int32_t>(mParamIdxToPaint));
}

bool ISlider::HasBoundController(uint32_t inParamId) const
{
    const auto& slots = GetParamSlots();
    return std::any_of(slots.begin(), slots.end(),
                       [&](const ParamSlot& inSlot)
                       { return inSlot.mParamId == inParamId && inSlot.mController != nullptr; });
}

MidiAssignable* ISlider::LearnRecord()
{
    return GetLearnRecord(PaintedParamId());
}

juce::Colour ISlider::LearnOverlayColour()
{
    return LearnOverlayColour(PaintedParamId());
}

juce::Colour ISlider::LearnOverlayColour(uint32_t inParamId)
{
    const MidiAssignable* record = GetLearnRecord(inParamId);
    return record != nullptr ? record->GetOverlayColour() : juce::Colour(0x00FFFFFFu);
}

void ISlider::UpdateAfterChildrenLoading()
{
    UpdateFromParam(GetMainParamId());
    mBuildHeight = getHeight();
}

void ISlider::UpdateFromParam(uint32_t inParamId)
{
    const auto& slots = GetParamSlots();
    if (mParamIdxToPaint >= slots.size())
    {
        (void)PaintedParamId();
        // A call for no particular parameter reaches the missing controller, and says so to its caller.
        if (inParamId == kNoParamId)
            (void)GetParamControllerAt(mParamIdxToPaint);
        return;
    }
    // A slot without a controller (a slider built without a parameter) has no value to show.
    if (inParamId != slots[mParamIdxToPaint].mParamId || slots[mParamIdxToPaint].mController == nullptr)
        return;
    const float value = ToSliderValue(GetParamControllerAt(mParamIdxToPaint).GetValue());
    if (value == mPaintedValue)
        return;
    if (mMoveInParent)
        MoveInParent(value);
    mPaintedValue = value;
    RepaintWhole();
    if (auto* signal = GetValueSignal())
        (*signal)(static_cast<double>(value));
}

void ISlider::MoveInParent(float inSliderValue)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const float raw = mReverse ? 1.0f - inSliderValue : inSliderValue;
    auto bounds = getBounds();
    if (IsHorizontal())
    {
        const int x = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * raw);
        if (x == getX())
            return;
        bounds.setX(x);
    }
    else
    {
        const int y = static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) * (1.0f - raw));
        if (y == getY())
            return;
        bounds.setY(y);
    }
    setBounds(bounds);
    // The parent's next layout keeps the new place, whichever record its placement mode reads.
    auto* smartParent = dynamic_cast<SmartComponent*>(parent);
    if (smartParent == nullptr)
        return;
    const double scale = smartParent->GetScale();
    for (auto& entry : smartParent->GetChildEntries())
        if (entry.mChild.get() == this)
        {
            if (parent->getWidth() > 0 && parent->getHeight() > 0)
            {
                entry.mRelative.x = static_cast<double>(bounds.getX()) / parent->getWidth();
                entry.mRelative.y = static_cast<double>(bounds.getY()) / parent->getHeight();
            }
            if (scale > 0.0)
            {
                entry.mUnscaled.x = static_cast<double>(bounds.getX()) / scale;
                entry.mUnscaled.y = static_cast<double>(bounds.getY()) / scale;
            }
        }
}

void ISlider::SetParamIdxToPaint(size_t inIndex)
{
    mParamIdxToPaint = inIndex;
    UpdateFromParam(PaintedParamId());
}

void ISlider::OnParamChanged(uint32_t inParamId)
{
    Guarded("OnParamChanged", [&] { UpdateFromParam(inParamId); });
}

void ISlider::OnParamIdChanged(int32_t inIndex, uint32_t inParamId)
{
    Guarded("SetParamIdForIndex",
            [&]
            {
                if (inIndex >= 0)
                    OnParamControllerRecreated(static_cast<size_t>(inIndex), inParamId);
            });
}

// The painted position takes the new parameter's mapping, also over a mapping of the slider's own.
void ISlider::OnParamControllerRecreated(size_t inIndex, uint32_t inParamId)
{
    if (inIndex == mParamIdxToPaint)
        mMapping = GetParamController(inParamId).GetPotardMapping();
}

juce::Rectangle<float> ISlider::GetHandleBounds(float inValue, float inThickness) const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    switch (mDragDirection)
    {
    case DragDirection::kVertical:
        return {0.0f, (h - inThickness) * (1.0f - inValue), w, inThickness};
    case DragDirection::kHorizontal:
        return {(w - inThickness) * inValue, 0.0f, inThickness, h};
    }
    return {};
}

bool ISlider::IsBlocked() const
{
    return !isEnabled() && !IsReactingToMouseWhenDisabled();
}

// Any kind of assignment the parameter accepts (MIDI learn, a macro's mapping, parameter transfer)
// takes the slider's presses while its mode is on, not MIDI learn alone.
bool ISlider::IsLearning(uint32_t inParamId)
{
    return !GetParamSlots().empty() && GetMidiAssignable(inParamId).IsInAssignMode();
}

void ISlider::EndOpenGestures()
{
    JuceVelmoraLib::EndEditGestures(*this, mOpenGestures, "Slider " + getName().toStdString());
}

// ---- mouse ----

float ISlider::PointerAlongAxis(const juce::MouseEvent& inEvent, bool inScreen) const
{
    juce::Point<float> point = inEvent.getEventRelativeTo(const_cast<ISlider*>(this)).position;
    if (inScreen)
        point = localPointToGlobal(point);
    return IsHorizontal() ? point.x : point.y;
}

void ISlider::mouseDown(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDown",
            [&]
            {
                if (IsBlocked())
                    return;
                // The hand takes the value over from a glide back to the default still under way.
                mResetTimer.stopTimer();
                if (mUnboundedDrag && inEvent.source.isMouse())
                {
                    auto source = inEvent.source;
                    source.enableUnboundedMouseMovement(true, false);
                }
                uint32_t id = GetMainParamId();
                if (!HandleMouseEvent(MouseEventKind::Down, inEvent, id))
                {
                    mMouseParamId = id;
                    BeginDrag(inEvent, id, GetSliderValue(id));
                }
                SmartComponent::mouseDown(inEvent);
            });
}

void ISlider::BeginGesture(uint32_t inParamId)
{
    GetParamController(inParamId).BeginEdit();
    mOpenGestures.push_back(inParamId);
}

void ISlider::BeginDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue)
{
    auto& controller = GetParamController(inParamId);
    BeginGesture(inParamId);
    {
        const auto mapping = GetMappingFor(inParamId);
        mFineRemainder = MappingTools::FineRemainder(mapping, MapValue(mapping, inSliderValue));
    }
    controller.SelectForMidiLearn((inEvent.mods.getRawFlags() & kFineModifiers) != 0, false);
    if (IsLearning(inParamId))
        return;
    AnchorDrag(inEvent, inParamId, inSliderValue);
}

void ISlider::AnchorDrag(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue)
{
    mGuiOldValueNormalized = inSliderValue;
    mDragParamId = inParamId;
    mDragSensitivity = GetDragSensitivity(inEvent, inParamId, inSliderValue);
    mDragAnchorGlobal = PointerAlongAxis(inEvent, true);
    mDragAnchorLocal = PointerAlongAxis(inEvent, false);
    mIncrementalDrag = false;
}

float ISlider::GetDragSensitivity(const juce::MouseEvent& inEvent, uint32_t inParamId, float inSliderValue)
{
    const float adjusted = AdjustDrag(inEvent, inParamId, inSliderValue);
    if (std::abs(adjusted) != kNoOverride)
        return adjusted;
    const float sign = adjusted < 0.0f ? -1.0f : 1.0f;
    if (mFollowMouse)
    {
        const int length = IsHorizontal() ? getWidth() : getHeight();
        return length > 0 ? sign / static_cast<float>(length) : 0.0f;
    }
    auto& controller = GetParamController(inParamId);
    const int32_t n = controller.GetItemCount();
    const bool autoSteps = controller.IsDiscrete() && mDiscreteAutoSensitivity && n >= 2;
    float result = 0.0f;
    if (mFineTune && (inEvent.mods.getRawFlags() & kFineModifiers) != 0)
    {
        result = mFineSensitivity;
        if (autoSteps)
            result = std::max(result, 0.005f / static_cast<float>(n - 1));
    }
    else
    {
        result = mSensitivity;
        if (autoSteps)
            result =
                n > 26 ? 0.0666667f / static_cast<float>(n - 1) : std::max(result, 0.02f / static_cast<float>(n - 1));
    }
    return sign * result;
}

float ISlider::GetDragOffset(const juce::MouseEvent& inEvent) const
{
    if (mIncrementalDrag)
    {
        const float current = PointerAlongAxis(inEvent, true);
        return IsHorizontal() ? current - mDragAnchorGlobal : mDragAnchorGlobal - current;
    }
    const float current = PointerAlongAxis(inEvent, false);
    return IsHorizontal() ? current - mDragAnchorLocal : mDragAnchorLocal - current;
}

float ISlider::Drag(const juce::MouseEvent& inEvent, uint32_t inParamId, bool inApply, bool inRestart,
                    float inSliderValue, float inSensitivity)
{
    if (inParamId != mDragParamId || inRestart)
    {
        mDragParamId = inParamId;
        mGuiOldValueNormalized = inSliderValue;
        mDragAnchorGlobal = PointerAlongAxis(inEvent, true);
        mDragAnchorLocal = PointerAlongAxis(inEvent, false);
        mDragSensitivity = inSensitivity;
    }
    else if (inSensitivity != mDragSensitivity)
    {
        mIncrementalDrag = true;
    }
    const float offset = GetDragOffset(inEvent);
    const float base = mIncrementalDrag ? inSliderValue : mGuiOldValueNormalized;
    auto [value, reanchor] = ComputeNewValue(inParamId, base, offset * inSensitivity);
    if (mValueWrap && inParamId == PaintedParamId())
    {
        value = std::fmod(value, 1.0f);
        if (value < 0.0f)
            value += 1.0f;
    }
    mDragOutOfRange = value < 0.0f || value > 1.0f;
    value = std::clamp(value, 0.0f, 1.0f);
    if (mUnboundedDrag && ((offset < 0.0f && value == 0.0f) || (offset > 0.0f && value == 1.0f)))
        reanchor = true;
    float result = value;
    if (inApply && value != inSliderValue)
        result = ApplyValue(inParamId, GetMappingFor(inParamId), mFineSensitivity <= inSensitivity, value);
    if (reanchor && (result != base || value == base))
    {
        mGuiOldValueNormalized = result;
        mDragAnchorLocal = PointerAlongAxis(inEvent, false);
    }
    VLOG("gui_event", CLog::kNotice, "ISlider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
         " - mParamFloatValue=", result, "\n[LOG] ## inSensitivity = ", inSensitivity,
         "\n[LOG] ## mouseDiff = ", offset * inSensitivity, "\n[LOG] ## offset = ", offset);
    if (reanchor || result != base)
        mDragAnchorGlobal = PointerAlongAxis(inEvent, true);
    return result;
}

void ISlider::mouseDrag(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDrag",
            [&]
            {
                if (IsBlocked())
                    return;
                mDragging = true;
                const uint32_t main = GetMainParamId();
                const bool captured = GetPassShiftClicks() && inEvent.mods.isShiftDown();
                if (!mDragInhibited && !captured && !IsLearning(main))
                {
                    uint32_t id = main;
                    if (!HandleMouseEvent(mDragEventKind, inEvent, id))
                    {
                        mMouseParamId = id;
                        const float value = GetSliderValue(id);
                        Drag(inEvent, id, true, false, value, GetDragSensitivity(inEvent, id, value));
                    }
                }
                SmartComponent::mouseDrag(inEvent);
            });
}

void ISlider::mouseUp(const juce::MouseEvent& inEvent)
{
    Guarded("mouseUp",
            [&]
            {
                const bool blocked = IsBlocked();
                if (mUnboundedDrag && inEvent.source.isMouse())
                {
                    bool usePosition = !blocked && mDragging && mDragReleasePos != DragReleasePos::kClipToBounds;
                    juce::Point<int> position = inEvent.getMouseDownScreenPosition();
                    if (usePosition && mDragReleasePos == DragReleasePos::kMiddle)
                    {
                        position = localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2));
                    }
                    else if (usePosition && mDragReleasePos == DragReleasePos::kValue)
                    {
                        const auto moved = inEvent.mouseDownPosition.getDistanceFrom(inEvent.position);
                        if (juce::roundToInt(moved) >= mReleaseTolerance)
                        {
                            const float thickness = static_cast<float>(getHeight()) * 8.0f /
                                                    static_cast<float>(std::max(EffectiveBuildHeight(), 1));
                            const uint32_t painted = PaintedParamId();
                            const float value =
                                mParamIdxToPaint < GetParamSlots().size() ? GetSliderValue(painted) : mPaintedValue;
                            position = localPointToGlobal(GetHandleBounds(value, thickness).getCentre()).roundToInt();
                        }
                    }
                    SmartComponent::WarpMouseCursor(inEvent, position, usePosition);
                }
                // The pointer itself, not a view's zone: a knob over which a drag ends stays hovered.
                if (mHoverAnimation && !isMouseOver(false) && mDragging)
                    RestartHoverTimer(false);
                mDragging = false;
                if (blocked)
                {
                    // Disabled mid-drag: the host still gets the end of the gesture it saw begin.
                    EndOpenGestures();
                    return;
                }
                uint32_t id = GetMainParamId();
                const bool handled = HandleMouseEvent(MouseEventKind::Up, inEvent, id);
                EndOpenGestures();
                if (!handled)
                {
                    mResetTimer.stopTimer();
                    mResetTimer.mStepsLeft = mResetTimer.StepCount();
                    mResetTimer.mStartValue = GetSliderValue(GetMainParamId());
                    if (mResetTimer.mDurationMs > 0)
                        mResetTimer.startTimer(std::min(mResetTimer.mDurationMs, 10));
                }
                mWheelPosition = 0.0f;
                if (mUseWheel)
                    mDragParamId = kNoParamId;
                SmartComponent::mouseUp(inEvent);
            });
}

void ISliderTimerReset::timerCallback()
{
    stopTimer();
    const uint32_t main = mOwner.GetMainParamId();
    const float target = mOwner.ToSliderValue(mOwner.GetParamDefaultValue());
    const int32_t steps = StepCount();
    const float value =
        steps > 0 ? target + static_cast<float>(mStepsLeft - 1) * (mStartValue - target) / static_cast<float>(steps)
                  : target;
    mOwner.ApplyValue(main, mOwner.GetMappingFor(main), false, value);
    if (mStepsLeft >= 2)
    {
        const int interval = std::min(10, mDurationMs - 10 * mStepsLeft);
        --mStepsLeft;
        startTimer(std::max(interval, 1));
    }
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    Guarded("mouseDoubleClick",
            [&]
            {
                if (IsBlocked())
                    return;
                const uint32_t main = GetMainParamId();
                if (IsLearning(main))
                    return;
                uint32_t id = main;
                if (!HandleMouseEvent(MouseEventKind::DoubleClick, inEvent, id) &&
                    GetParamController(id).IsResetable() != 0)
                {
                    mFineRemainder = 0.0f;
                    float value = 0.0f;
                    if (inEvent.mods.isCtrlDown())
                        value = GetSliderValue(id);
                    else if (mHasCustomResetValue)
                        value = mCustomResetValue;
                    else
                        value = ToSliderValue(GetParamController(id).GetDefaultValue());
                    mGuiOldValueNormalized = ApplyValue(id, GetMappingFor(id), false, value);
                }
                SmartComponent::mouseDoubleClick(inEvent);
            });
}

void ISlider::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    Guarded(
        "mouseWheelMove",
        [&]
        {
            if (IsBlocked() || inWheel.isInertial || inEvent.eventTime == mLastWheelEventTime)
                return;
            mLastWheelEventTime = inEvent.eventTime;
            if (!mUseWheel)
            {
                SmartComponent::mouseWheelMove(inEvent, inWheel);
                return;
            }
            float delta = inWheel.deltaY;
            if (inEvent.mods.getRawFlags() == juce::ModifierKeys::shiftModifier)
            {
                if (!IsHorizontal())
                {
                    SmartComponent::mouseWheelMove(inEvent, inWheel);
                    return;
                }
                delta = inWheel.deltaX;
            }
            if (inWheel.isReversed)
                delta = -delta;
            mMouseWheelMove(delta > 0.0f ? 1 : 0);
            if (mDiscreteWheel && inWheel.isSmooth)
            {
                mSmoothWheelAccumulator += delta;
                if (std::abs(mSmoothWheelAccumulator) < 0.1f)
                    return;
                mSmoothWheelAccumulator = 0.0f;
            }
            uint32_t id = GetMainParamId();
            if (HandleMouseWheel(inEvent, inWheel, id))
                return;
            const float sign = delta > 0.0f ? 1.0f : -1.0f;
            auto& controller = GetParamController(id);
            if (mDiscreteWheel && controller.IsDiscrete())
            {
                const int32_t n = controller.GetItemCount();
                const float step = n > 1 ? static_cast<float>(mWheelNbItemsOffset) / static_cast<float>(n - 1) : 0.0f;
                ApplyMainValue(GetSliderValue(id) + sign * step);
                return;
            }
            if (mDiscreteWheel)
            {
                const auto mapping = controller.GetPotardMapping();
                const float mapped = MapValue(mapping, GetSliderValue(id)) + sign * mDiscreteWheelStepMapped;
                ApplyMainValue(MappingTools::MappedToNormalized(mapping, mapped));
                return;
            }
            mIncrementalDrag = true;
            const float position = mWheelPosition - 20.0f * delta;
            const juce::Point<float> pointer =
                IsHorizontal() ? juce::Point<float>(-position, 0.0f) : juce::Point<float>(0.0f, position);
            const juce::MouseEvent drag(inEvent.source, pointer, inEvent.mods, inEvent.pressure, inEvent.orientation,
                                        inEvent.rotation, inEvent.tiltX, inEvent.tiltY, this, this, inEvent.eventTime,
                                        {}, inEvent.eventTime, inEvent.getNumberOfClicks(), true);
            mDragAnchorLocal = 0.0f;
            mDragEventKind = MouseEventKind::WheelDrag;
            mouseDrag(drag);
            mDragEventKind = MouseEventKind::Drag;
            if (!mDragOutOfRange)
                mWheelPosition = position;
        });
}

void ISlider::mouseEnter(const juce::MouseEvent& inEvent)
{
    Guarded("mouseEnter",
            [&]
            {
                if (IsBlocked())
                    return;
                mWheelPosition = 0.0f;
                mSmoothWheelAccumulator = 0.0f;
                if (mUseWheel)
                    mDragParamId = kNoParamId;
                if (mHoverAnimation)
                    RestartHoverTimer(true);
                SmartComponent::mouseEnter(inEvent);
                HandleMouseEvent(MouseEventKind::EnterExit, inEvent, mMouseParamId);
            });
}

void ISlider::mouseExit(const juce::MouseEvent& inEvent)
{
    Guarded("mouseExit",
            [&]
            {
                if (IsBlocked())
                    return;
                if (mHoverAnimation && !mDragging)
                    RestartHoverTimer(false);
                mDragging = false;
                SmartComponent::mouseExit(inEvent);
                HandleMouseEvent(MouseEventKind::EnterExit, inEvent, mMouseParamId);
            });
}

void ISlider::mouseMove(const juce::MouseEvent& inEvent)
{
    Guarded("mouseMove",
            [&]
            {
                SmartComponent::mouseMove(inEvent);
                HandleMouseEvent(MouseEventKind::Move, inEvent, mMouseParamId);
                if (mMouseParamId == kNoParamId)
                    mMouseParamId = GetParamIdFromIdx(0);
            });
}

void ISlider::RestartHoverTimer(bool inEntering)
{
    mHoverTimer.stopTimer();
    mHoverTimer.mEntering = inEntering;
    mHoverTimer.startTimer(20);
}

void ISliderTimerHover::timerCallback()
{
    const float amount = mOwner.mHoverAmount + (mEntering ? 0.16f : -0.16f);
    if (amount < 0.0f || amount > 1.0f)
        stopTimer();
    mOwner.mHoverAmount = std::clamp(amount, 0.0f, 1.0f);
    mOwner.RepaintWhole();
}

// ---- writing ----

float ISlider::ApplyValue(uint32_t inParamId, const MappingTools::PotardMappingVariant& inMapping, bool inFinePrecision,
                          float inSliderValue)
{
    float raw = mReverse ? 1.0f - inSliderValue : inSliderValue;
    auto& controller = GetParamController(inParamId);
    const int32_t n = controller.GetItemCount();
    if (n >= 1)
    {
        const int32_t index = ItemIndex(raw, n);
        raw = n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
        if (auto* signal = GetDiscreteSignal())
            (*signal)(index);
    }
    else
    {
        const uint32_t painted = PaintedParamId();
        const bool isPainted = inParamId == painted;
        const bool snap = inMapping.GetPrecision() != -1 && mSnapToPrecision != SnapToPrecision::kNone &&
                          !(mSnapToPrecision == SnapToPrecision::kMain && !isPainted) &&
                          !(mSnapToPrecision == SnapToPrecision::kFeatures && isPainted);
        if (snap)
        {
            const float mapped = MapValue(inMapping, raw);
            float snapped = 0.0f;
            if (inFinePrecision)
            {
                snapped = MappingTools::ReadWrittenValue(
                    MappingTools::FormatValueWithPrecision(mapped, inMapping.GetFinePrecision()));
            }
            else
            {
                snapped = MappingTools::ReadWrittenValue(
                    MappingTools::FormatValueWithPrecision(mapped, inMapping.GetPrecision()));
                if (mFineRemainder != 0.0f)
                    snapped += mFineRemainder;
            }
            raw = MappingTools::MappedToNormalized(inMapping, snapped);
        }
    }
    SetValueOf(inParamId, raw, true);
    mValueScaledChanged(static_cast<double>(inParamId), static_cast<double>(MapValue(inMapping, raw)));
    if (auto* signal = GetValueSignal())
        (*signal)(static_cast<double>(raw));
    if (auto* signal = GetValueWithIdSignal())
        (*signal)(static_cast<int>(inParamId), raw);
    return ToSliderValue(raw);
}

float ISlider::ApplyValueWithMapping(uint32_t inParamId, bool inUseOwnMapping, bool inFinePrecision,
                                     float inSliderValue)
{
    const auto mapping =
        inUseOwnMapping && mHasOwnMapping ? mMapping : GetParamController(inParamId).GetPotardMapping();
    return ApplyValue(inParamId, mapping, inFinePrecision, inSliderValue);
}

void ISlider::ApplyMainValue(float inSliderValue)
{
    const uint32_t main = GetMainParamId();
    ApplyValue(main, GetMappingFor(main), false, inSliderValue);
}

// ---- texts ----

float ISlider::MapValue(const MappingTools::PotardMappingVariant& inMapping, float inValue)
{
    return MappingTools::ToMapped(inMapping, inValue);
}

std::string ISlider::GetValueText(uint32_t inParamId)
{
    auto& controller = GetParamController(inParamId);
    const int32_t n = controller.GetItemCount();
    if (n >= 1)
    {
        const float value = ToSliderValue(controller.GetValue());
        const int32_t index = ItemIndex(value, n);
        return std::to_string(index + mDiscreteValueOffset);
    }
    const auto own = controller.GetPotardMapping();
    const float mapped = MapValue(mHasOwnMapping ? mMapping : own, controller.GetValue());
    return FormatMappedValue(mHasOwnPrecision ? mMapping : own, 2, mapped);
}

std::string ISlider::FormatMappedValue(const MappingTools::PotardMappingVariant& inPrecisionSource, int inKind,
                                       float inMappedValue)
{
    if (inKind == 0)
        return MappingTools::FormatValueWithPrecision(inMappedValue, inPrecisionSource.GetPrecision());
    if (inKind != 2)
        return MappingTools::FormatValueWithPrecision(inMappedValue, inPrecisionSource.GetFinePrecision());
    const int coarse = MappingTools::DecimalsFor(inMappedValue, inPrecisionSource.GetPrecision());
    const int fine = MappingTools::DecimalsFor(inMappedValue, inPrecisionSource.GetFinePrecision());
    if (fine <= coarse)
        return MappingTools::FormatValueWithPrecision(inMappedValue, coarse);
    std::string text = MappingTools::FormatValueWithPrecision(inMappedValue, fine);
    const auto extra = static_cast<size_t>(fine - coarse);
    if (text.size() > extra && text.find_first_not_of('0', text.size() - extra) == std::string::npos)
    {
        text.resize(text.size() - extra);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

float ISlider::GetMappedValue(uint32_t inParamId)
{
    auto& controller = GetParamController(inParamId);
    const int32_t n = controller.GetItemCount();
    if (n >= 1)
    {
        const float value = ToSliderValue(controller.GetValue());
        const int32_t index = ItemIndex(value, n);
        return static_cast<float>(index + mDiscreteValueOffset);
    }
    return MapValue(GetMappingFor(inParamId), controller.GetValue());
}

std::string ISlider::GetDisplayText(uint32_t inParamId, bool inFromParameter, bool inWithUnit, int inDecimals)
{
    if (inParamId != kNoParamId && inFromParameter)
    {
        auto& controller = GetParamController(inParamId);
        if (controller.IsDiscrete())
        {
            const auto names = controller.GetItems();
            const int32_t index = controller.GetIndex();
            return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)]
                                                                           : std::string();
        }
        std::string text = GetValueText(inParamId);
        if (inWithUnit && !controller.GetUnit().empty())
            text += " " + controller.GetUnit();
        return text;
    }
    const float value = GetSliderValue(inParamId);
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(std::max(inDecimals, 0)) << value;
    return stream.str();
}

void ISlider::GetParameterInfos(std::vector<ParameterInfo>& outInfos)
{
    if (!mSliderTooltip)
    {
        outInfos.clear();
        return;
    }
    IViewControlled::GetParameterInfos(outInfos);
    const auto at = mStandardTooltipText.find('@');
    if (at == std::string::npos || outInfos.empty())
        return;
    std::string text = mStandardTooltipText;
    text.replace(at, 1, outInfos.back().mText);
    outInfos.back().mText = std::move(text);
}

// ---- attributes ----

const ISlider::AttributesMap& ISlider::GetAttributesMap() const
{
    static const AttributesMap sMap = [this]
    {
        AttributesMap map("slider", SmartComponent::GetAttributesMap());
        ISliderRows().EnterInto<ISlider>(map);
        return map;
    }();
    return sMap;
}

int ISlider::ParseMouseModifiers(std::string_view inText)
{
    static constexpr std::array<std::pair<std::string_view, int>, 7> kWords = {{
        {"shift", juce::ModifierKeys::shiftModifier},
        {"ctrl", juce::ModifierKeys::ctrlModifier},
        {"alt", juce::ModifierKeys::altModifier},
        {"cmd", kCommandFlag},
        {"left", juce::ModifierKeys::leftButtonModifier},
        {"right", juce::ModifierKeys::rightButtonModifier},
        {"middle", juce::ModifierKeys::middleButtonModifier},
    }};
    int flags = 0;
    if (inText.empty())
        return flags;
    // The splitter drops the empty word before a leading "+"; it is a word all the same.
    if (inText.front() == '+')
        VELMORA_THROW_FILE("unknown mouse modifier ''");
    for (const std::string_view word : SplitStringView(inText, "+", SplitMode::WholeSeparator))
    {
        if (word == "any")
        {
            flags = 0;
            continue;
        }
        const auto found =
            std::find_if(kWords.begin(), kWords.end(), [&](const auto& inEntry) { return inEntry.first == word; });
        if (found == kWords.end())
            VELMORA_THROW_FILE("unknown mouse modifier '" + std::string(word) + "'");
        flags |= found->second;
    }
    return flags;
}

bool IsSliderViewTag(std::string_view inName) noexcept
{
    static constexpr std::array<std::string_view, 7> kTags = {
        "softknob", "softimageknob", "slidingknob", "textslider", "imageslider", "imagetextslider", "curveslopeslider"};
    return std::find(kTags.begin(), kTags.end(), inName) != kTags.end();
}

} // namespace Velmora::DeclarativeUI
