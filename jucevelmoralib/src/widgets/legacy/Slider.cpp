#include "jucevelmoralib/src/widgets/legacy/Slider.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/EditGestures.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Buttons.h"
#include "jucevelmoralib/src/widgets/legacy/SliderCreation.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/legacy/Slider.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::SmartComponent;
using MappingTools::PotardMappingVariant;

constexpr std::string_view kStyleNames[] = {
    "kRotaryKnob",    "kVerticalFader",         "kVerticalBar",   "kVerticalFaderAndBar", "kHorizontalFader",
    "kHorizontalBar", "kHorizontalFaderAndBar", "kDraggableText", "kDraggableIcon",
};

// The value written with p decimals and read back, as the display shows it.
float Rounded(float inValue, int32_t inPrecision)
{
    return MappingTools::ReadWrittenValue(MappingTools::FormatValueWithPrecision(inValue, inPrecision));
}

// A step's index among n values (0 for none).
int32_t IndexAmong(float inValue, int32_t inCount)
{
    if (inCount < 1)
        return 0;
    return std::clamp(static_cast<int32_t>(inValue * static_cast<float>(inCount)), 0, inCount - 1);
}

float IndexToValue(int32_t inIndex, int32_t inCount)
{
    return inCount > 1 ? static_cast<float>(inIndex) / static_cast<float>(inCount - 1) : 0.0f;
}

bool IsPopupClick(const juce::ModifierKeys& inMods)
{
    return inMods.isCtrlDown() || inMods.isRightButtonDown();
}

// Typed text as std::stof or std::stoi reads it (the number it starts with), whatever C locale the
// host set; their exceptions are what the entry logs.
template <class T> T ParseTyped(const std::string& inText)
{
    return CNumber<T>::Sto(inText);
}

} // namespace

// ---- creation ----

SliderStyle Slider::StyleFromText(std::string_view inText)
{
    for (size_t i = 0; i < std::size(kStyleNames); ++i)
        if (inText == kStyleNames[i])
            return static_cast<SliderStyle>(i);
    VLOG("description", CLog::kWarning, "unknown style :", inText, ", set it to default value kRotaryKnob");
    return SliderStyle::kRotaryKnob;
}

Slider::SSliderAttribute Slider::ReadSliderAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                      bool inImageRequired)
{
    // The plain attributes between the mapping and the shift, in the order they are read.
    using R = SSliderAttribute;
    static const AttributeTable<R> kRows{
        {"automatic-reset-ms", &R::resetMs, AttributeParse::Number, -1},
        {"fader-cursor-size", &R::faderCursorSize, AttributeParse::Number, 0},
        {"style-reverse", &R::reverse, AttributeParse::StrictFlag, false},
        {"discrete-value-offset", &R::discreteValueOffset, AttributeParse::Number, 0},
        {"origin", &R::origin, AttributeParse::Number, 0.0f},
        {"fine-tune", &R::fineTune, AttributeParse::StrictFlag, true},
        {"follow-mouse", &R::followMouse, AttributeParse::StrictFlag, false},
        {"unbounded-drag", &R::unboundedDrag, AttributeParse::Flag, true},
        {"circular", &R::circular, AttributeParse::StrictFlag, false},
        {"show-ghost", &R::showGhost, AttributeParse::Flag, false},
        {"inner-width", &R::innerWidth, AttributeParse::AtoNumber, 1.0f},
    };
    const WidgetAttributeReader reader(inNode, ioShared);
    SSliderAttribute record;
    record.image = reader.Text("image");
    if (reader.Has("style"))
        record.style = StyleFromText(reader.Raw("style"));
    record.imageNb =
        SliderCreation::ImageCount(reader, "image-nb", record.image,
                                   inImageRequired && record.style == SliderStyle::kRotaryKnob, VELMORA_FILE, __LINE__);
    if (auto mapping = SliderCreation::ReadMapping(reader, VELMORA_FILE, __LINE__))
    {
        record.mapping = std::move(*mapping);
        record.mappingGiven = true;
    }
    record.precision = SliderCreation::PlainInteger(reader, "mapping-precision", -1);
    record.finePrecision = SliderCreation::PlainInteger(reader, "mapping-precision-finetune", -1);
    kRows.Read(reader, record);
    record.shiftPx = XMLUtils::TruncateToInt32(reader.AtoNumber<double>("shift-px", 0.0));
    record.croppingMin = SliderCreation::PlainInteger(reader, "cropping-min", 0);
    record.croppingMax = SliderCreation::PlainInteger(reader, "cropping-max", 0);
    if (ioShared.mRecordUsedTags && record.resetMs != -1)
        ioShared.mUsedTags.insert(reader.Tag() + "_automatic-reset-ms");
    return record;
}

std::unique_ptr<Slider> Slider::Create(const XmlNode& inNode, const std::string& inName,
                                       IMidiAssignmentManager* inMidiManager, DeclarativeUI::SShared& ioShared)
{
    const DeclarativeUI::SParameterAttribute params = SliderCreation::ReadParams(inNode, inName, ioShared);
    const SSliderAttribute record = ReadSliderAttributes(inNode, ioShared);
    auto slider =
        std::make_unique<Slider>(inName, record, ioShared.GetParameterControllerGenerator(), params.mParamIds);
    SliderCreation::LoadImage(*slider, record, inName, "slider");
    const WidgetAttributeReader reader(inNode, ioShared);
    const auto background = reader.Colour("focused-bg-color");
    const auto border = reader.Colour("focused-border-color");
    if (background && border)
    {
        slider->mFocusedBgColour = background;
        slider->mFocusedBorderColour = border;
    }
    slider->mTypeValue = reader.Has("type-value");
    slider->FitSizeToImage("image");
    SliderCreation::BindParameters(*slider, inNode, inName, inMidiManager, ioShared, params);
    return slider;
}

Slider::Slider(const std::string& inName, const SSliderAttribute& inAttribute,
               DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    SetPaintsOwnDisabledLook();
    mTimerReset.mSlider = this;
    Init(inAttribute);
}

Slider::~Slider()
{
    mTimerReset.stopTimer();
    if (mTextEditor != nullptr)
        mTextEditor->removeListener(this);
    EndOpenGestures();
}

const DeclarativeUI::SlotRow<Slider> Slider::kSlots[] = {
    {"Reverse", &Slider::Reverse},
    {"SetNbDiscretizationSteps", &Slider::SetNbDiscretizationSteps},
    {"SetImage", &Slider::SetImage},
};

void Slider::Init(const SSliderAttribute& inAttribute)
{
    mStyle = inAttribute.style;
    mImageNb = inAttribute.imageNb;
    mReverse = inAttribute.reverse;
    mCircular = inAttribute.circular;
    mFaderCursorSize = inAttribute.faderCursorSize;
    mFineTune = inAttribute.fineTune;
    mFollowMouse = inAttribute.followMouse;
    mDiscreteValueOffset = inAttribute.discreteValueOffset;
    mOrigin = inAttribute.origin;
    mCroppingMin = inAttribute.croppingMin;
    mCroppingMax = inAttribute.croppingMax;
    mShowGhost = inAttribute.showGhost;
    mInnerWidth = inAttribute.innerWidth >= 0.0f && inAttribute.innerWidth <= 1.0f ? inAttribute.innerWidth : 1.0f;
    mShiftPx = inAttribute.shiftPx;
    mUnboundedDrag = inAttribute.unboundedDrag;

    if (mStyle == SliderStyle::kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mTextEditor = std::make_unique<juce::TextEditor>();
        mTextEditor->setInputRestrictions(6, "-0.123456789");
        mTextEditor->setSelectAllWhenFocused(true);
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colours::red);
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FF9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        addChildComponent(*mTextEditor);
    }
    else
    {
        SetTooltipPopup(true);
    }

    auto& main = GetParamController();
    if (main.IsDiscrete())
        mNbSteps = main.GetItemCount();
    else if (mDiscreteValueOffset != 0)
        VELMORA_THROW_FILE("The slider attribute discrete-value-offset can be used only for discrete parameters.");

    DeclarativeUI::RegisterSlots(*this, kSlots);

    mMapping = main.GetPotardMapping();
    mGuiOldValueNormalized = GetDisplayedValue();
    mFineOffset = MappingTools::FineRemainder(mMapping, MappingTools::ToMapped(mMapping, SnappedParamValue()));
    UpdateFromParam(kNoParamId);
    if (inAttribute.mappingGiven)
        mMapping = inAttribute.mapping;
    if (inAttribute.precision != -1)
        mMapping.SetPrecision(inAttribute.precision,
                              inAttribute.finePrecision != -1 ? inAttribute.finePrecision : inAttribute.precision);
    if (inAttribute.resetMs != -1)
        mTimerReset.mDurationMs = inAttribute.resetMs;
}

// ---- Slots ----

void Slider::Reverse(int inOn)
{
    mReverse = inOn > 0;
}

void Slider::SetNbDiscretizationSteps(int inSteps)
{
    mNbDiscretizationSteps = inSteps;
}

void Slider::SetImage(const std::string& inPath)
{
    SetImageStripAttribute("image", inPath);
}

bool Slider::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "ValueScaledChanged")
        return SmartComponent::RegisterSignalImpl(inName);
    // Asked for again, the same object: the registry keeps its address.
    if (mValueScaledChanged == nullptr)
        mValueScaledChanged = std::make_unique<boost::signals2::signal<void(double, double)>>();
    RegisterSignal(inName, DeclarativeUI::e_void_double_double, mValueScaledChanged.get());
    return true;
}

// ---- values ----

uint32_t Slider::GetMainParamId() const
{
    const int32_t index = GetMainParamIndex();
    return GetParamIdFromIdx(index >= 0 ? index : 0);
}

float Slider::SnappedParamValue()
{
    auto& main = GetParamController();
    float value = main.GetValue();
    if (main.IsDiscrete())
    {
        const int32_t count = main.GetItemCount();
        if (count > 0)
            value = IndexToValue(IndexAmong(value, count), count);
    }
    return value;
}

float Slider::GetDisplayedValue()
{
    const float value = SnappedParamValue();
    return mReverse ? 1.0f - value : value;
}

void Slider::SetNormalizedValue(const float& inValue)
{
    const float m = mReverse ? 1.0f - inValue : inValue;
    float target = m;
    if (mNbSteps >= 1)
    {
        const int32_t index = IndexAmong(m, mNbSteps);
        target = IndexToValue(index, mNbSteps);
        if (auto* discrete = GetDiscreteSignal())
            (*discrete)(index);
    }
    else if (mMapping.GetPrecision() != -1)
    {
        const float scaled = MappingTools::ToMapped(mMapping, m);
        float snapped = Rounded(scaled, mMapping.GetPrecision());
        if (mFineMode)
            snapped = Rounded(scaled, mMapping.GetFinePrecision());
        else if (mFineOffset != 0.0f)
            snapped += mFineOffset;
        target = MappingTools::MappedToNormalized(mMapping, snapped);
    }
    IViewControlled::SetValue(target, true);
    const uint32_t id = GetMainParamId();
    if (mValueScaledChanged != nullptr)
        (*mValueScaledChanged)(static_cast<double>(id), static_cast<double>(MappingTools::ToMapped(mMapping, target)));
    if (auto* value = GetValueSignal())
        (*value)(target);
    if (auto* valueWithId = GetValueWithIdSignal())
        (*valueWithId)(static_cast<int>(id), target);
}

bool Slider::IsDrawnFromFrameAlone() const
{
    // Bars, the icon and the number draw the value itself, not only its frame.
    return mImageNb >= 1 && (mStyle == SliderStyle::kRotaryKnob || mStyle == SliderStyle::kVerticalFader ||
                             mStyle == SliderStyle::kHorizontalFader);
}

int32_t Slider::FrameFor(float inValue) const
{
    if (mImageNb < 1)
        return 1;
    return std::clamp(static_cast<int32_t>(static_cast<float>(mImageNb) * inValue), 0, mImageNb - 1) + 1;
}

void Slider::UpdateFromParam(uint32_t /*inParamId*/)
{
    if (GetParamSlots().empty())
        return;
    const float shown = GetDisplayedValue();
    if (mStyle == SliderStyle::kDraggableText && GetParamController().IsDiscrete())
    {
        const auto items = GetParamController().GetItems();
        const int32_t count = GetParamController().GetItemCount();
        const auto index = static_cast<size_t>(IndexAmong(shown, count));
        // An index beyond the texts shows nothing rather than reading past them.
        const std::string text = index < items.size() ? items[index] : std::string();
        if (text != GetText())
            SetText(text);
        repaint();
        return;
    }
    if (mImageNb != 0)
    {
        const int32_t frame = FrameFor(shown);
        if (frame == mCurrentFrame && IsDrawnFromFrameAlone())
            return;
        mCurrentFrame = frame;
    }
    else
    {
        mCurrentFrame = 1;
    }
    repaint();
}

void Slider::SetGhostValue(uint32_t /*inParamId*/, float inValue)
{
    if (!mShowGhost)
        return;
    mGhostValue = inValue;
    if (inValue < 0.0f || mStyle == SliderStyle::kDraggableText)
        return;
    if (mImageNb != 0)
    {
        const int32_t frame = FrameFor(inValue);
        if (frame == mGhostFrame && IsDrawnFromFrameAlone())
            return;
        mGhostFrame = frame;
    }
    else
    {
        mGhostFrame = 1;
    }
    repaint();
}

std::string Slider::GetValueText(uint32_t inParamId)
{
    if (mNbSteps < 1)
    {
        const uint32_t id = inParamId == kNoParamId ? GetMainParamId() : inParamId;
        const float scaled = MappingTools::ToMapped(mMapping, GetParamController(id).GetValue());
        const int32_t precision = MappingTools::FineRemainder(mMapping, scaled) != 0.0f ? mMapping.GetFinePrecision()
                                                                                        : mMapping.GetPrecision();
        return MappingTools::FormatValueWithPrecision(scaled, precision);
    }
    return std::to_string(IndexAmong(GetDisplayedValue(), mNbSteps) + mDiscreteValueOffset);
}

// ---- mouse ----

bool Slider::IsDisabled() const
{
    for (const juce::Component* component = this; component != nullptr; component = component->getParentComponent())
        if (!component->isEnabled())
            return true;
    return false;
}

bool Slider::IsInAssignMode()
{
    return !GetParamSlots().empty() && GetMidiAssignable(GetMainParamId()).IsInAssignMode();
}

bool Slider::IsVerticalGroup() const
{
    return mStyle == SliderStyle::kVerticalFader || mStyle == SliderStyle::kVerticalBar ||
           mStyle == SliderStyle::kVerticalFaderAndBar || mStyle == SliderStyle::kDraggableIcon;
}

bool Slider::IsHorizontalGroup() const
{
    return mStyle == SliderStyle::kHorizontalFader || mStyle == SliderStyle::kHorizontalBar ||
           mStyle == SliderStyle::kHorizontalFaderAndBar;
}

int32_t Slider::ReferenceHeight() const
{
    return mBuiltHeight > 0 ? mBuiltHeight : getHeight();
}

juce::Point<float> Slider::TopLevelPosition(const juce::MouseEvent& inEvent) const
{
    juce::Point<float> point = inEvent.getEventRelativeTo(const_cast<Slider*>(this)).position;
    for (const juce::Component* component = this; component != nullptr; component = component->getParentComponent())
    {
        point += component->getPosition().toFloat();
        if (component->isTransformed())
            point = point.transformedBy(component->getTransform());
    }
    return point;
}

void Slider::BeginGesture(uint32_t inParamId)
{
    GetParamController(inParamId).BeginEdit();
    mEditGestureOpen = true;
    mEditGestureParamId = inParamId;
}

void Slider::EndOpenGestures()
{
    if (!std::exchange(mEditGestureOpen, false))
        return;
    std::vector<uint32_t> open{mEditGestureParamId};
    EndEditGestures(*this, open, "Slider " + getName().toStdString());
}

float Slider::GetDragSensitivity(const juce::MouseEvent& inEvent)
{
    if (mFollowMouse && mStyle != SliderStyle::kDraggableText && mStyle != SliderStyle::kDraggableIcon)
    {
        mFineMode = false;
        return static_cast<float>(IsHorizontalGroup() ? getWidth() : getHeight());
    }
    if (mFineTune && IsPopupClick(inEvent.mods))
    {
        mFineMode = true;
        return 4000.0f;
    }
    mFineMode = false;
    if (GetParamController().IsDiscrete() && mStyle == SliderStyle::kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return 250.0f;
}

void Slider::mouseDown(const juce::MouseEvent& inEvent)
{
    mPressTakenByAssignment = false;
    if (IsBlocked())
        return;
    // The hand takes the value over from a glide back to the default still under way.
    mTimerReset.stopTimer();
    const uint32_t id = GetMainParamId();
    if (!mEditGestureOpen)
        BeginGesture(id);
    mFineOffset = MappingTools::FineRemainder(mMapping, MappingTools::ToMapped(mMapping, SnappedParamValue()));
    GetParamController().SelectForMidiLearn(IsPopupClick(inEvent.mods), false);
    if (IsInAssignMode())
    {
        mPressTakenByAssignment = true;
        return;
    }
    const juce::Point<float> top = TopLevelPosition(inEvent);
    mMouseDownX = top.x;
    mMouseDownY = top.y;
    if ((IsVerticalGroup() || IsHorizontalGroup()) && getWidth() > 0 && getHeight() > 0)
    {
        const float cursor = static_cast<float>(mFaderCursorSize) * static_cast<float>(getHeight()) /
                             static_cast<float>(std::max(ReferenceHeight(), 1));
        const juce::Point<float> local = inEvent.getEventRelativeTo(this).position;
        const bool vertical = IsVerticalGroup();
        const float length = static_cast<float>(vertical ? getHeight() : getWidth());
        const float target = vertical ? std::clamp(1.0f - local.y / length, 0.0f, 1.0f) : local.x / length;
        if (!mPressFlag || (cursor > 0.0f && cursor * 0.5f / length < std::abs(target - GetDisplayedValue())))
            SetNormalizedValue(target);
    }
    mGuiOldValueNormalized = GetDisplayedValue();
    if (mUnboundedDrag && inEvent.source.isMouse())
    {
        auto source = inEvent.source;
        source.enableUnboundedMouseMovement(true, false);
    }
    SmartComponent::mouseDown(inEvent);
}

void Slider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mSkipOwnDrag)
    {
        SmartComponent::mouseDrag(inEvent);
        return;
    }
    if (IsBlocked())
        return;
    // Shift-drags the developer tools captured go to the base alone, and so does the rest of a
    // gesture whose press an assignment took (the press stored no position to drag from).
    if (IsInAssignMode() || mPressTakenByAssignment || (GetPassShiftClicks() && inEvent.mods.isShiftDown()))
    {
        SmartComponent::mouseDrag(inEvent);
        return;
    }
    const float sensitivity = GetDragSensitivity(inEvent);
    const juce::Point<float> top = TopLevelPosition(inEvent);
    const float offset = IsHorizontalGroup() ? top.x - mMouseDownX : mMouseDownY - top.y;
    if (!mDragMoved)
        mDragMoved = offset != 0.0f;
    const float delta = sensitivity != 0.0f ? offset / sensitivity : 0.0f;
    float next = mGuiOldValueNormalized + delta;
    bool step = true;
    if (mNbDiscretizationSteps != -1)
    {
        const int32_t k = mNbDiscretizationSteps;
        if (std::abs(delta) < 0.1f)
        {
            step = false;
        }
        else
        {
            const int32_t index = k < 1 ? 0 : std::clamp(static_cast<int32_t>(mGuiOldValueNormalized * k), 0, k - 1);
            if (k <= 1)
                next = 0.0f;
            else
                next = static_cast<float>(delta > 0.0f ? index + 1 : index - 1) / static_cast<float>(k - 1);
            next = std::clamp(next, 0.0f, 1.0f);
        }
    }
    if (step)
    {
        if (mCircular)
        {
            if (next > 1.0f)
                next = std::fmod(next, 1.0f);
            if (next < 0.0f)
                next = 1.0f - std::fmod(-next, 1.0f);
        }
        mGuiOldValueNormalized = mUnboundedDrag ? std::clamp(next, 0.0f, 1.0f) : next;
        mMouseDownX = top.x;
        mMouseDownY = top.y;
        SetNormalizedValue(std::clamp(next, 0.0f, 1.0f));
    }
    if (CLog::GetInstance().IsEnabled("gui_event", CLog::kNotice))
    {
        std::ostringstream text;
        text << "Slider::MouseDrag mGuiOldValueNormalized=" << mGuiOldValueNormalized
             << " - mParamFloatValue=" << GetDisplayedValue() << "\n[LOG] ## sensitivity = " << sensitivity
             << "\n[LOG] ## mouseDiff = " << delta << "\n[LOG] ## offset = " << offset;
        CLog::GetInstance().Write("gui_event", CLog::kNotice, text);
    }
    SmartComponent::mouseDrag(inEvent);
}

void Slider::mouseUp(const juce::MouseEvent& inEvent)
{
    // The host gets the end of every gesture it saw begin, also when the widget was disabled meanwhile.
    EndOpenGestures();
    if (IsBlocked())
    {
        mDragMoved = false;
        return;
    }
    // The assignment took the press: its release changes no value either (no toggle, no glide).
    if (std::exchange(mPressTakenByAssignment, false))
    {
        mDragMoved = false;
        SmartComponent::mouseUp(inEvent);
        return;
    }
    const float shown = GetDisplayedValue();
    if (mNbDiscretizationSteps == 2 && !mDragMoved)
        SetNormalizedValue(shown > 0.0f ? 0.0f : 1.0f);
    if (mUnboundedDrag && inEvent.source.isMouse() && mDragMoved)
    {
        const int w = getWidth();
        const int h = getHeight();
        const float d = GetDisplayedValue();
        juce::Point<int> point(w / 2, h / 2);
        const juce::Image cursor = GetImage("image");
        switch (mStyle)
        {
        case SliderStyle::kVerticalFader:
        case SliderStyle::kVerticalFaderAndBar:
            if (mImageNb == 0 && cursor.isValid())
            {
                point = GetCursorBounds(cursor, d).getCentre();
            }
            else
            {
                const int m = static_cast<int>(std::max(0.05f * h, 0.5f * mFaderCursorSize));
                point = {w / 2, h - m - static_cast<int>(d * static_cast<float>(h - 2 * m))};
            }
            break;
        case SliderStyle::kHorizontalFader:
        case SliderStyle::kHorizontalFaderAndBar:
            if (mImageNb == 0 && cursor.isValid())
            {
                point = GetCursorBounds(cursor, d).getCentre();
            }
            else
            {
                const int m = static_cast<int>(std::max(0.05f * w, 0.5f * mFaderCursorSize));
                point = {m + static_cast<int>(d * static_cast<float>(w - 2 * m)), h / 2};
            }
            break;
        case SliderStyle::kVerticalBar:
        case SliderStyle::kDraggableIcon:
        {
            const int g = static_cast<int>(0.05f * static_cast<float>(h));
            point = {w / 2, h - g - static_cast<int>(d * static_cast<float>(h - 2 * g))};
            break;
        }
        case SliderStyle::kHorizontalBar:
        {
            const int g = static_cast<int>(0.05f * static_cast<float>(w));
            point = {g + static_cast<int>(d * static_cast<float>(w - 2 * g)), h / 2};
            break;
        }
        case SliderStyle::kRotaryKnob:
        case SliderStyle::kDraggableText:
            break;
        }
        SmartComponent::WarpMouseCursor(inEvent, localPointToGlobal(point), true);
    }
    mDragMoved = false;
    SmartComponent::mouseUp(inEvent);
    mTimerReset.stopTimer();
    mTimerReset.mStepsLeft = mTimerReset.StepCount();
    mTimerReset.mTarget = shown;
    mTimerReset.mParamIndex = std::max(GetMainParamIndex(), 0);
    if (mTimerReset.mDurationMs >= 1)
        mTimerReset.startTimer(std::min(mTimerReset.mDurationMs, 10));
}

void Slider::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    // A disabled slider resets no more than it drags.
    if (IsInAssignMode() || IsBlocked())
        return;
    auto& main = GetParamController();
    if (mStyle != SliderStyle::kDraggableText || (main.IsResetable() != 0 && !mTypeValue))
    {
        if (main.IsResetable() != 0)
        {
            float value = main.GetDefaultValue();
            if (inEvent.mods.isCtrlDown())
            {
                mFineMode = false;
                mFineOffset = 0.0f;
                value = main.GetValue();
            }
            if (main.IsDiscrete() && main.GetItemCount() > 0)
                value = IndexToValue(IndexAmong(value, main.GetItemCount()), main.GetItemCount());
            SetNormalizedValue(mReverse ? 1.0f - value : value);
        }
        SmartComponent::mouseDoubleClick(inEvent);
        return;
    }
    if (mTextEditor != nullptr)
    {
        if (mFocusedBgColour)
            mTextEditor->setColour(juce::TextEditor::backgroundColourId, *mFocusedBgColour);
        mTextEditor->setText(ToJuceText(GetValueText(kNoParamId)), true);
        mTextEditor->setVisible(true);
        mTextEditor->removeListener(this);
        mTextEditor->addListener(this);
        // A modal state without a loop of its own, as every dialog here: clicks elsewhere cancel.
        if (!isCurrentlyModal(false))
            EnterModalState(*this, false);
        mTextEditor->grabKeyboardFocus();
        mTextEditor->setCaretVisible(true);
    }
    SmartComponent::mouseDoubleClick(inEvent);
}

void Slider::inputAttemptWhenModal()
{
    if (mTextEditor != nullptr && mTextEditor->isVisible())
        CancelTextEntry();
}

// ---- inline editor ----

void Slider::CommitTextEntry()
{
    if (mTextEditor == nullptr)
        return;
    const std::string text = mTextEditor->getText().toStdString();
    try
    {
        if (mNbSteps < 1)
        {
            const float typed = ParseTyped<float>(text);
            float value = MappingTools::MappedToNormalized(mMapping, typed);
            if (mReverse)
                value = 1.0f - value;
            SetNormalizedValue(value);
        }
        else
        {
            const int32_t index = std::max(ParseTyped<int32_t>(text) - mDiscreteValueOffset, 0);
            SetNormalizedValue(IndexToValue(index, mNbSteps));
        }
    }
    catch (const std::out_of_range&)
    {
        VLOG("gui", CLog::kError, "std::out_of_range");
    }
    catch (const std::invalid_argument&)
    {
        VLOG("gui", CLog::kError, "std::invalid_argument");
    }
    CancelTextEntry();
}

void Slider::CancelTextEntry()
{
    if (mTextEditor == nullptr)
        return;
    if (mFocusedBgColour)
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, GetBackground().GetColour());
    if (isCurrentlyModal(false))
        exitModalState(0);
    mTextEditor->setVisible(false);
    mTextEditor->setCaretVisible(false);
}

void Slider::EndTextEntry()
{
    CancelTextEntry();
}

// ---- automatic reset ----

bool Slider::IsOtherGlidedParam(int32_t inParamIndex) const
{
    const auto& slots = GetParamSlots();
    return inParamIndex != std::max(GetMainParamIndex(), 0) && inParamIndex >= 0 &&
           static_cast<size_t>(inParamIndex) < slots.size() &&
           slots[static_cast<size_t>(inParamIndex)].mController != nullptr;
}

float Slider::GlidedDefaultValue(int32_t inParamIndex)
{
    return IsOtherGlidedParam(inParamIndex) ? GetParamControllerAt(static_cast<size_t>(inParamIndex)).GetDefaultValue()
                                            : GetParamController().GetDefaultValue();
}

void Slider::SetGlideValue(int32_t inParamIndex, float inValue)
{
    if (!IsOtherGlidedParam(inParamIndex))
    {
        SetNormalizedValue(inValue);
        return;
    }
    const int32_t shown = GetMainParamIndex();
    // Written as its own release would have, then the shown one selected again.
    SelectMainParam(inParamIndex);
    SetNormalizedValue(inValue);
    SelectMainParam(shown);
}

void TimerReset::timerCallback()
{
    if (mSlider == nullptr)
        return;
    stopTimer();
    const int32_t total = std::max(StepCount(), 1);
    float target = mSlider->GlidedDefaultValue(mParamIndex);
    if (mSlider->IsReversed())
        target = 1.0f - target;
    const float value = target + static_cast<float>(mStepsLeft - 1) * (mTarget - target) / static_cast<float>(total);
    mSlider->SetGlideValue(mParamIndex, value);
    if (mStepsLeft >= 2)
    {
        startTimer(std::max(1, std::min(mDurationMs - 10 * mStepsLeft, 10)));
        --mStepsLeft;
    }
}

} // namespace Velmora::JuceVelmoraLib
