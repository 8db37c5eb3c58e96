#include "jucevelmoralib/src/widgets/curves/StepSequencer.h"

#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/graphics/GridLines.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/curves/DirectEditors.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"

#include <algorithm>
#include <cmath>
#include <string>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/curves/StepSequencer.cpp"

namespace Velmora::JuceVelmoraLib {

namespace StepSequencerDetail {

using DeclarativeUI::ISlider;
using DeclarativeUI::SmartComponent;

uint64_t UnsignedOf(const WidgetAttributeReader& inRead, std::string_view inName, uint64_t inDefault)
{
    if (!inRead.Has(inName))
        return inDefault;
    return static_cast<uint64_t>(std::max<int32_t>(0, inRead.Integer(inName, 0)));
}

// Grid counts live in bytes and divide the width: 0 and 255 or more cannot be drawn.
uint64_t CheckedGridCount(uint64_t inCount, std::string_view inAttribute)
{
    if (inCount < 1 || inCount > 254)
        VELMORA_THROW_FILE("[StepSequencer] " + std::string(inAttribute) + " must lie between 1 and 254");
    return inCount;
}

// The controller whose gesture a step slider's edit opens: its main parameter's.
DeclarativeUI::IParameterController* StepController(SmartComponent& ioStep)
{
    if (auto* slider = dynamic_cast<ISlider*>(&ioStep))
        return &slider->GetParamController(slider->GetMainParamId());
    if (auto* legacy = dynamic_cast<Slider*>(&ioStep))
        return &legacy->GetParamController(legacy->GetMainParamId());
    return nullptr;
}

// The sequencer's plain looks and switches; the axis colour, the gradient's alpha, the step counts and
// the grids depend on other attributes or are checked, and are read after.
const AttributeTable<StepSequencer::SStepSequencerAttribute>& StepSequencerRows()
{
    using Record = StepSequencer::SStepSequencerAttribute;
    constexpr AttributeParse kFlag = AttributeParse::Flag;
    constexpr AttributeParse kColour = AttributeParse::Colour;
    constexpr AttributeParse kNumber = AttributeParse::Number;
    const juce::Colour none(0x00000000u);
    static const AttributeTable<Record> table{
        {"accent-color", &Record::mAccentColour, kColour, none},
        {"current-color", &Record::mCurrentColour, kColour, none},
        {"draw-gradient", &Record::mDrawGradient, kFlag, true},
        {"reset-value", &Record::mResetValue, kNumber, 0.5f},
        {"step-margin", &Record::mStepMargin, kNumber, 4.0f},
        {"glow-on-axis", &Record::mGlowOnAxis, kFlag, false},
        {"link", &Record::mLink, kFlag, true},
        {"accent", &Record::mAccent, kFlag, true},
        {"auto-layout", &Record::mAutoLayout, kFlag, false},
        {"uniform-steps-color", &Record::mUniformStepsColour, kFlag, false},
        {"grid-color", &Record::mGridColour, kColour, none},
    };
    return table;
}

} // namespace StepSequencerDetail
using namespace StepSequencerDetail;

std::unique_ptr<StepSequencer> StepSequencer::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     IMidiAssignmentManager* inMidiManager,
                                                     DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const WidgetAttributeReader read(inNode, ioShared);
    SStepSequencerAttribute attributes;
    StepSequencerRows().Read(read, attributes);
    attributes.mAxisColour = read.Colour("axis-color").value_or(attributes.mCurrentColour);
    if (attributes.mDrawGradient)
        attributes.mGradientAlpha = read.Number("gradient-alpha", 0.3f);
    // A missing step count counts as 0, which the step-count check refuses.
    attributes.mMaxStep = UnsignedOf(read, "max-step", 0);
    attributes.mMinStep = UnsignedOf(read, "min-step", 0);
    attributes.mHorizontalGrid = CheckedGridCount(UnsignedOf(read, "horizontal-grid", 1), "horizontal-grid");
    attributes.mVerticalGrid = CheckedGridCount(UnsignedOf(read, "vertical-grid", 1), "vertical-grid");
    auto sequencer = std::make_unique<StepSequencer>(inName, attributes, ioShared.GetParameterControllerGenerator(),
                                                     params.mParamIds);
    for (const auto& slot : sequencer->GetParamSlots())
        if (slot.mController != nullptr)
            sequencer->GetMidiAssignable(slot.mParamId).Init(inMidiManager, sequencer.get(), slot.mController.get());
    DeclarativeUI::RegisterParamTooltip(sequencer.get(), sequencer.get(), ioShared.mParamTooltipListener, params);
    return sequencer;
}

const DeclarativeUI::SlotRow<StepSequencer> StepSequencer::kSlots[] = {
    {"SelectCurrentTool", &StepSequencer::SelectCurrentTool},
    {"EraseAll", &StepSequencer::EraseAll},
    {"Randomize", &StepSequencer::Randomize},
    {"ShiftLeft", &StepSequencer::ShiftLeft},
    {"ShiftRight", &StepSequencer::ShiftRight},
};

StepSequencer::StepSequencer(const std::string& inName, const SStepSequencerAttribute& inAttributes,
                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inParamIds)
    : SmartComponent(inName),
      IViewControlled(inGenerator, inParamIds, this),
      ISmartComponentListener(inName + "_Listener"),
      mAttributes(inAttributes),
      mStepCount(inAttributes.mMaxStep),
      mMinStep(inAttributes.mMinStep),
      mParamIds(inParamIds),
      mHorizontalGrid(inAttributes.mHorizontalGrid),
      mVerticalGrid(inAttributes.mVerticalGrid),
      mHorizontalChoices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32}
{
    SetPaintsOwnDisabledLook();
    for (uint8_t i = 1; i <= 24; ++i)
        mVerticalChoices.push_back(i);
    const uint64_t n = mStepCount;
    if (n < 2)
        VELMORA_THROW_FILE("Invalid number of steps, must be at least 2");
    mLinkBase = mAttributes.mLink ? 2 : 1;
    mAccentBase = mAttributes.mAccent ? mLinkBase + n : mLinkBase;
    mHorizontalGridIndex = mAttributes.mAccent ? mAccentBase + n : mAccentBase + 1;
    mVerticalGridIndex = mHorizontalGridIndex + 1;
    if (mAttributes.mLink && mParamIds.size() < n + 2)
        VELMORA_THROW_FILE("[StepSequencer] Not enough link parameters given");
    if (mAttributes.mAccent && mParamIds.size() < mAccentBase + n)
        VELMORA_THROW_FILE("[StepSequencer] Not enough accent parameters given");
    if (mParamIds.size() < 2)
        VELMORA_THROW_FILE("[StepSequencer] Needs a length and a current step parameter");
    for (uint64_t i = 0; i < n; ++i)
    {
        if (mAttributes.mLink)
            mLinkValues.push_back(ParamValue(mLinkBase + i));
        if (mAttributes.mAccent)
            mAccentValues.push_back(ParamValue(mAccentBase + i));
    }
    if (auto* current = DirectEditing::ControllerAt(*this, mCurrentIndex))
        mCurrentStep = static_cast<uint64_t>(std::max(current->GetIndex(), 0));
    if (auto* length = DirectEditing::ControllerAt(*this, mLengthIndex))
        mActiveLength = static_cast<uint64_t>(std::max(length->GetIndex(), 0));
    LoadGridChoices(mHorizontalGridIndex, mHorizontalChoices);
    LoadGridChoices(mVerticalGridIndex, mVerticalChoices);

    DeclarativeUI::RegisterSlots(*this, kSlots);
}

// ---- Slots ----

void StepSequencer::SelectCurrentTool(int inTool)
{
    if (inTool >= Draw && inTool <= Erase)
        mEditMode = mSavedTool = inTool;
}

void StepSequencer::EraseAll()
{
    SlotEdit(
        [this]
        {
            for (size_t i = 0; i < mStepCount; ++i)
                SetStepValue(i, mAttributes.mResetValue);
        });
}

void StepSequencer::Randomize()
{
    SlotEdit(
        [this]
        {
            for (size_t i = 0; i < mStepCount; ++i)
                SetStepValue(i, juce::Random::getSystemRandom().nextFloat());
        });
}

void StepSequencer::ShiftLeft()
{
    SlotEdit([this] { ShiftSteps(false); });
}

void StepSequencer::ShiftRight()
{
    SlotEdit([this] { ShiftSteps(true); });
}

StepSequencer::~StepSequencer()
{
    EndGestures(nullptr);
}

template <class F> void StepSequencer::SlotEdit(F&& inEdit)
{
    try
    {
        inEdit();
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, "StepSequencer ", getName().toStdString(), ": ", inError.what());
    }
    // The host must see every gesture end: a slot's edit is one gesture of its own.
    if (!mInMouseGesture)
        EndGestures(nullptr);
}

float StepSequencer::ParamValue(size_t inRoleIndex)
{
    return DirectEditing::ValueAt(*this, inRoleIndex);
}

void StepSequencer::LoadGridChoices(size_t inRoleIndex, std::vector<uint8_t>& ioList)
{
    auto* controller = DirectEditing::ControllerAt(*this, inRoleIndex);
    if (controller == nullptr)
        return;
    ReadGridChoices(controller->GetItems(), "StepSequencer", ioList);
}

SmartComponent* StepSequencer::StepChild(size_t inIndex) const
{
    const auto& entries = GetChildEntries();
    return inIndex < entries.size() ? entries[inIndex].mChild.get() : nullptr;
}

void StepSequencer::SetStepsOwnDrag(bool inOn)
{
    for (const auto& entry : GetChildEntries())
    {
        if (auto* slider = dynamic_cast<ISlider*>(entry.mChild.get()))
        {
            slider->mDragInhibited = !inOn;
            slider->mUnboundedDrag = inOn;
        }
        else if (auto* legacy = dynamic_cast<Slider*>(entry.mChild.get()))
        {
            legacy->mSkipOwnDrag = !inOn;
            legacy->SetUnboundedDrag(inOn);
        }
    }
}

void StepSequencer::InitAfterBuild()
{
    const auto& entries = GetChildEntries();
    if (entries.size() != mStepCount)
        VELMORA_THROW_FILE("Incompatible number of steps and sliders in sequencer");
    const SmartComponent& first = *entries.front().mChild;
    mStepBackgroundColour = first.GetNormalDrawable().GetBackground().GetColour();
    mDefaultStepColour = first.GetNormalDrawable().GetForeground().GetColour();
    mInactiveColour = first.GetDisableColour();
    mUnlinkedWidths.clear();
    for (const auto& entry : entries)
    {
        entry.mChild->AddListener(this);
        if (mAttributes.mLink)
            mUnlinkedWidths.push_back(entry.mChild->getWidth());
    }
    SetStepsOwnDrag(false);
    // Opening the editor changes no parameter: the current, accented and linked steps show from here.
    UpdateStepLooks();
}

size_t StepSequencer::StepAt(int inX) const
{
    const auto& entries = GetChildEntries();
    size_t index = 0;
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].mChild->getX() <= inX)
            index = i;
    return std::min<size_t>(index, static_cast<size_t>(mStepCount - 1));
}

void StepSequencer::OnStepMouseDown(SmartComponent* inStep, const juce::MouseEvent& inEvent)
{
    const int x = juce::roundToInt(inEvent.mouseDownPosition.x) + inStep->getX();
    const int y = inEvent.y + inStep->getY();
    if (x < 0 || y < 0)
        return;
    mInMouseGesture = true;
    mPressedStep = inStep;
    if (IsPopupMenuClick(inEvent.mods) && mEditMode == Draw)
    {
        mEditMode = PassThrough;
        SetStepsOwnDrag(true);
    }
    const auto h = static_cast<float>(getHeight());
    mPressIndex = mDragIndex = StepAt(x);
    mPressValue = (h - static_cast<float>(y)) / h;
    ApplyEdit(x, y);
    SyncFromParameters();
    UpdateStepLooks();
    repaint();
}

void StepSequencer::OnStepMouseDrag(SmartComponent* inStep, const juce::MouseEvent& inEvent)
{
    if (mEditMode == PassThrough)
        return;
    const int x = juce::roundToInt(inEvent.mouseDownPosition.x) + inStep->getX() +
                  juce::roundToInt(inEvent.position.x - inEvent.mouseDownPosition.x);
    const int y = inEvent.y + inStep->getY();
    mDragIndex = StepAt(x);
    if (mDragIndex != mPressIndex)
        if (auto* view = dynamic_cast<IViewControlled*>(inStep))
        {
            inStep->mouseExit(inEvent);
            view->SetViewUpdate(false);
        }
    ApplyEdit(x, y);
    SyncFromParameters();
    UpdateStepLooks();
    repaint();
}

void StepSequencer::OnStepMouseUp(SmartComponent* inStep, const juce::MouseEvent& inEvent)
{
    if (mEditMode == PassThrough)
    {
        mEditMode = mSavedTool;
        SetStepsOwnDrag(false);
    }
    if (IsPopupMenuClick(inEvent.mods))
        mEditMode = mSavedTool;
    if (auto* view = dynamic_cast<IViewControlled*>(inStep))
    {
        view->SetViewUpdate(true);
        // The released step's slider ends the gesture it began at the press.
        EndGestures(inStep);
    }
    mPressedStep = nullptr;
    mInMouseGesture = false;
}

void StepSequencer::EndGestures(const SmartComponent* inExcept)
{
    for (SmartComponent* step : mGestures)
        if (step != inExcept)
            if (auto* controller = StepController(*step))
                controller->EndEdit();
    mGestures.clear();
}

void StepSequencer::ApplyEdit(int inX, int inY)
{
    if (inX < 0)
        return;
    const auto h = static_cast<float>(getHeight());
    mDragValue = DirectEditing::Clamp01((h - static_cast<float>(inY)) / h);
    switch (mEditMode)
    {
    case Draw:
        SetStepValue(mDragIndex, mDragValue);
        break;
    case Erase:
        SetStepValue(mDragIndex, mAttributes.mResetValue);
        break;
    case Line:
    {
        if (mPressIndex == mDragIndex)
        {
            SetStepValue(mDragIndex, mDragValue);
            break;
        }
        const bool pressIsLow = mPressIndex < mDragIndex;
        const size_t lo = pressIsLow ? mPressIndex : mDragIndex;
        const size_t hi = pressIsLow ? mDragIndex : mPressIndex;
        const float vLo = pressIsLow ? mPressValue : mDragValue;
        const float vHi = pressIsLow ? mDragValue : mPressValue;
        const size_t c = hi - lo;
        for (size_t i = 0; i <= c; ++i)
            SetStepValue(lo + i, static_cast<float>(i) * (vHi - vLo) * (1.0f / static_cast<float>(c)) + vLo);
        break;
    }
    default:
        break;
    }
}

void StepSequencer::SetStepValue(size_t inIndex, float inValue)
{
    SmartComponent* step = inIndex < mStepCount ? StepChild(inIndex) : nullptr;
    if (step == nullptr)
        return;
    const float value = DirectEditing::Clamp01(inValue);
    if (std::find(mGestures.begin(), mGestures.end(), step) == mGestures.end())
    {
        // The pressed step's slider has its own gesture open: a second one would never end.
        if (step != mPressedStep)
        {
            mGestures.push_back(step);
            if (auto* controller = StepController(*step))
                controller->BeginEdit();
        }
    }
    if (auto* slider = dynamic_cast<ISlider*>(step))
        slider->ApplyValueWithMapping(slider->GetMainParamId(), true, false, value);
    else if (auto* legacy = dynamic_cast<Slider*>(step))
        legacy->SetNormalizedValue(value);
}

float StepSequencer::StepValue(size_t inIndex)
{
    SmartComponent* step = StepChild(inIndex);
    if (auto* slider = dynamic_cast<ISlider*>(step))
        return slider->GetSliderValue(slider->GetMainParamId());
    if (auto* legacy = dynamic_cast<Slider*>(step))
        return legacy->GetDisplayedValue();
    return 0.0f;
}

void StepSequencer::ShiftSteps(bool inRight)
{
    if (mStepCount < 2)
        return;
    std::vector<float> values;
    for (size_t i = 0; i < mStepCount; ++i)
        values.push_back(StepValue(i));
    if (inRight)
        std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
    else
        std::rotate(values.begin(), values.begin() + 1, values.end());
    for (size_t i = 0; i < mStepCount; ++i)
        SetStepValue(i, values[i]);
}

void StepSequencer::SyncFromParameters()
{
    for (size_t i = 0; i < mStepCount; ++i)
    {
        if (mAttributes.mLink)
            mLinkValues[i] = ParamValue(mLinkBase + i);
        if (mAttributes.mAccent)
            mAccentValues[i] = ParamValue(mAccentBase + i);
    }
    const auto n = static_cast<float>(mStepCount);
    const float current = ParamValue(mCurrentIndex) * n;
    mCurrentStep = static_cast<uint64_t>(std::clamp(std::isnan(current) ? 0.0f : std::trunc(current), 0.0f, n - 1.0f));
    const auto minStep = static_cast<float>(mMinStep);
    const float length = std::round(ParamValue(mLengthIndex) * (n - minStep) + minStep);
    const auto active = static_cast<uint64_t>(std::clamp(std::isnan(length) ? 0.0f : length, 0.0f, n));
    if (active != mActiveLength)
    {
        mActiveLength = active;
        repaint();
    }
}

void StepSequencer::UpdateStepLooks()
{
    const auto& entries = GetChildEntries();
    for (size_t i = 0; i < entries.size() && i < mStepCount; ++i)
    {
        SmartComponent& step = *entries[i].mChild;
        juce::Colour colour = mDefaultStepColour;
        if (i == mCurrentStep)
            colour = mAttributes.mCurrentColour;
        else if (mAttributes.mAccent && mAccentValues[i] > 0.0f)
            colour = mAttributes.mAccentColour;
        auto& foreground = step.GetNormalDrawable().GetForeground();
        if (!foreground.HasOwnColour() || foreground.GetColour() != colour)
        {
            foreground.SetColour(colour);
            step.repaint();
        }
        if (mAttributes.mLink && i + 1 < mStepCount && i + 1 < entries.size() && i < mUnlinkedWidths.size())
        {
            const int width = mLinkValues[i] > 0.0f ? entries[i + 1].mChild->getX() - step.getX() : mUnlinkedWidths[i];
            if (width != step.getWidth())
                step.SetWidth(width);
        }
    }
}

void StepSequencer::UpdateFromParam(uint32_t inParamId)
{
    const auto pick = [](const std::vector<uint8_t>& inList, float inValue) -> uint64_t
    {
        const auto n = static_cast<float>(inList.size());
        const float position = std::clamp(std::trunc(DirectEditing::Clamp01(inValue) * n), 0.0f, n - 1.0f);
        return inList[static_cast<size_t>(position)];
    };
    if (mHorizontalGridIndex < mParamIds.size() && inParamId == mParamIds[mHorizontalGridIndex])
    {
        mHorizontalGrid = pick(mHorizontalChoices, ParamValue(mHorizontalGridIndex));
        repaint();
    }
    else if (mVerticalGridIndex < mParamIds.size() && inParamId == mParamIds[mVerticalGridIndex])
    {
        mVerticalGrid = pick(mVerticalChoices, ParamValue(mVerticalGridIndex));
        repaint();
    }
    else
    {
        SyncFromParameters();
        UpdateStepLooks();
    }
}

void StepSequencer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mAttributes.mAutoLayout)
        return;
    const auto& border = GetNormalDrawable().GetBorderPart();
    float a = 0.0f;
    if (GetNormalDrawable().HasBorder())
    {
        const float thickness = border.GetStrokeThickness();
        a = thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f;
    }
    const int m = static_cast<int>(mAttributes.mStepMargin * GetScale());
    const auto& entries = GetChildEntries();
    const auto n = static_cast<int>(entries.size());
    const float w = static_cast<float>(getWidth()) - 2.0f * a;
    if (n > 0 && w - 2.0f * a > static_cast<float>((n - 1) * m + n))
    {
        int x = static_cast<int>(a);
        for (int k = 0; k < n; ++k)
        {
            SmartComponent& child = *entries[static_cast<size_t>(k)].mChild;
            const int wk = juce::roundToInt((w - static_cast<float>(x) + static_cast<float>((k - (n - 1)) * m)) /
                                            static_cast<float>(n - k));
            child.setBounds(x, child.getY(), wk, child.getHeight());
            x += m + wk;
        }
    }
    if (mAttributes.mLink)
    {
        mUnlinkedWidths.clear();
        for (const auto& entry : entries)
            mUnlinkedWidths.push_back(entry.mChild->getWidth());
        UpdateStepLooks();
    }
}

void StepSequencer::PaintBackground(juce::Graphics& ioGraphics)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const uint64_t n = mHorizontalGrid;
    juce::Colour last = mAttributes.mGridColour;
    for (uint64_t i = 0; n > 0 && i <= n; ++i)
    {
        last = ScaleAlpha(mAttributes.mGridColour, GridColumnWeight(n, i));
        ioGraphics.setColour(last);
        const float x = static_cast<float>(i) * (w - 2.0f) / static_cast<float>(n) + 1.0f;
        ioGraphics.drawRect(juce::Rectangle<float>(x, 1.0f, 2.0f, h - 2.0f), 1.0f);
    }
    ioGraphics.setColour(last);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, h - 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.setColour(ScaleAlpha(mAttributes.mGridColour, 0.35f));
    for (uint64_t j = 1; j < mVerticalGrid; ++j)
    {
        const float y = static_cast<float>(j) * (h - 2.0f) / static_cast<float>(mVerticalGrid) + 1.0f;
        ioGraphics.drawRect(juce::Rectangle<float>(1.0f, y, w - 2.0f, 2.0f), 1.0f);
    }
    juce::Colour group(0x00000000u);
    juce::Colour colour = mStepBackgroundColour;
    for (size_t i = 0; i < mStepCount; ++i)
    {
        SmartComponent* step = StepChild(i);
        if (step == nullptr)
            break;
        if (i % 4 == 0)
        {
            if (group != mStepBackgroundColour || mAttributes.mUniformStepsColour)
                colour = mStepBackgroundColour;
            else
                colour = ScaleAlpha(mStepBackgroundColour, 0.6f);
            group = colour;
        }
        ioGraphics.setColour(colour);
        ioGraphics.fillRect(step->getBounds());
    }
}

void StepSequencer::PaintSelectionOverlay(juce::Graphics& ioGraphics)
{
    SmartComponent* first = StepChild(0);
    SmartComponent* lastStep = StepChild(static_cast<size_t>(mStepCount - 1));
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (first != nullptr && lastStep != nullptr)
        ioGraphics.reduceClipRegion(first->getX(), 0, lastStep->getRight() - first->getX(), getHeight());
    const juce::Colour axis = mAttributes.mAxisColour;
    if (mAttributes.mGlowOnAxis)
    {
        juce::Path path;
        path.startNewSubPath(0.0f, h / 2.0f);
        path.lineTo(w, h / 2.0f);
        CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, path, axis, 2.0f, 16.0f);
    }
    else
    {
        ioGraphics.setColour(axis);
        ioGraphics.drawLine(0.0f, h / 2.0f, w, h / 2.0f, 2.0f);
    }
    if (SmartComponent* current = StepChild(static_cast<size_t>(mCurrentStep));
        mAttributes.mDrawGradient && current != nullptr)
    {
        const float alpha = mAttributes.mGradientAlpha;
        const uint8_t end = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(alpha * 255.0f));
        const auto r = static_cast<float>(current->getRight());
        const auto sw = static_cast<float>(current->getWidth());
        const float x0 = mCurrentStep < 5 ? 0.0f : r - 5.0f * sw;
        ioGraphics.setGradientFill(
            juce::ColourGradient(juce::Colour(0x00FFFFFFu), r - 5.0f * sw, 0.0f, axis.withAlpha(end), r, 0.0f, false));
        ioGraphics.fillRect(juce::Rectangle<float>(x0, 0.0f, r - x0, h));
    }
    if (mActiveLength < mStepCount && lastStep != nullptr)
        if (SmartComponent* inactive = StepChild(static_cast<size_t>(mActiveLength)))
        {
            ioGraphics.setColour(mInactiveColour);
            ioGraphics.fillRect(juce::Rectangle<int>(inactive->getPosition(), lastStep->getBounds().getBottomRight()));
        }
    SmartComponent::PaintSelectionOverlay(ioGraphics);
    if (!isEnabled())
    {
        ioGraphics.setColour(GetDisableColour());
        ioGraphics.fillRect(getLocalBounds());
    }
}

} // namespace Velmora::JuceVelmoraLib
