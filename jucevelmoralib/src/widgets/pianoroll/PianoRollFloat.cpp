// The step rolls over per-slot parameters: the float-parameter piano roll and its velocity lane.

#include "jucevelmoralib/src/widgets/pianoroll/PianoRollFloat.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/sliders/ISlider.h"

#include "basictools/CException.h"
#include "basictools/InputLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/pianoroll/PianoRollFloat.cpp"

namespace Velmora::DeclarativeUI {

FloatRollParamsIdx FloatRollParamsIdx::Make(int32_t inSteps, int32_t inNotesPerStep) noexcept
{
    FloatRollParamsIdx indices;
    const int32_t slots = inSteps * inNotesPerStep;
    indices.mFirstLength = indices.mFirstPitch + slots;
    indices.mFirstVelocity = indices.mFirstLength + slots;
    indices.mFirstStepState = indices.mFirstVelocity + slots;
    indices.mTrackLength = indices.mFirstStepState + inSteps;
    indices.mOnOff = indices.mTrackLength + 1;
    indices.mCount = indices.mOnOff + 1;
    return indices;
}

std::vector<std::string> FloatRollParamsIdx::Names(int32_t inSteps, int32_t inNotesPerStep)
{
    std::vector<std::string> names = {"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep"};
    for (const char* family : {"Pitch", "Length", "Velocity"})
        for (int32_t s = 0; s < inSteps; ++s)
            for (int32_t i = 0; i < inNotesPerStep; ++i)
                names.push_back(std::string(family) + "_S" + std::to_string(s) + "_I" + std::to_string(i));
    for (int32_t s = 0; s < inSteps; ++s)
        names.push_back("StepState_S" + std::to_string(s));
    names.emplace_back("TrackLength");
    names.emplace_back("OnOff");
    return names;
}

juce::Colour VelocityTintedColour(juce::Colour inBase, float inValue)
{
    return juce::Colour::fromHSV(inBase.getHue(), std::min(1.0f, inBase.getSaturation() * (0.6f * inValue + 0.4f)),
                                 inBase.getBrightness(), inBase.getFloatAlpha());
}

namespace PianoRollFloatDetail {

struct FloatRollCounts
{
    int32_t mRows = 0;
    int32_t mSteps = 0;
    int32_t mNotes = 0;
};

// The sizes of a float roll; anything below one would leave the list without its mandatory entries.
FloatRollCounts ReadCounts(const rapidxml::xml_node<>& inNode, const rapidxml::xml_node<>* inStyle, SShared& ioShared,
                           bool inWithRows, const char* inOwner)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, inStyle, ioShared);
    FloatRollCounts counts;
    counts.mRows = inWithRows ? reader.Integer("rows-count", 128) : 128;
    counts.mSteps = reader.Integer("steps-count", 64);
    counts.mNotes = reader.Integer("max-steps-per-column", 6);
    if (counts.mRows < 1 || counts.mSteps < 1 || counts.mNotes < 1)
        VELMORA_THROW_FILE(std::string(inOwner) +
                           " : rows-count, steps-count and max-steps-per-column must be at least 1");
    // The pitch parameters take R + 1 values, and every parameter of the list is found by an int index.
    constexpr int64_t kLargestInt = std::numeric_limits<int32_t>::max();
    if (counts.mRows >= kLargestInt)
        VELMORA_THROW_FILE(InputLimits::LimitRefusal(std::string(inOwner) + " : rows-count", counts.mRows,
                                                     static_cast<uint64_t>(kLargestInt - 1)));
    const int64_t slots = int64_t{counts.mSteps} * counts.mNotes;
    if (const int64_t parameters = 3 + 3 * slots + counts.mSteps + 2; parameters > kLargestInt)
        VELMORA_THROW_FILE(InputLimits::LimitRefusal(std::string(inOwner) + " : parameters of the list", parameters,
                                                     static_cast<uint64_t>(kLargestInt)));
    return counts;
}

// Empty lengths, the top pitch and a default velocity in every cell.
void InitFloatGrids(PianoRoll& ioRoll)
{
    const size_t cells = static_cast<size_t>(ioRoll.mRows) * ioRoll.mSteps;
    for (auto [grid, value] :
         {std::pair<PianoRoll::Grid*, float>{&ioRoll.mLengths, 0.0f}, {&ioRoll.mParam1, 1.0f}, {&ioRoll.mParam2, 0.8f}})
    {
        grid->mRows = ioRoll.mRows;
        grid->mSteps = ioRoll.mSteps;
        grid->mCells.assign(cells, value);
    }
}

} // namespace PianoRollFloatDetail

using namespace PianoRollFloatDetail;

// ---- PianoRollWithFloatParams ----

PianoRollWithFloatParams::PianoRollWithFloatParams(const std::string& inName,
                                                   IParameterControllerGenerator* inGenerator,
                                                   const ParamAttributesWithExpectedNames& inAttributes,
                                                   uint32_t inRows, uint32_t inSteps, uint32_t inNotesPerStep,
                                                   const SOptions& inOptions, const ParamsIdx& inIndices)
    : PianoRoll(inName, inGenerator, inAttributes, inRows, inSteps, inOptions, false),
      mIndices(inIndices),
      mNotesPerStep(inNotesPerStep),
      mPitchValueCount(static_cast<int32_t>(inRows) + 1),
      mHighestPitch(static_cast<int32_t>(inRows) - 1)
{
}

std::unique_ptr<PianoRoll> PianoRollWithFloatParams::Create(const rapidxml::xml_node<>& inNode,
                                                            const rapidxml::xml_node<>* inStyle,
                                                            const std::string& inName, SShared& ioShared,
                                                            SParameterAttribute inParams)
{
    const FloatRollCounts counts = ReadCounts(inNode, inStyle, ioShared, true, "Piano Roll");
    SOptions options;
    options.mEdit = JuceVelmoraLib::AttributeReader(inNode, inStyle, ioShared).Flag("edit", false);
    const auto indices = ParamsIdx::Make(counts.mSteps, counts.mNotes);
    auto roll = std::make_unique<PianoRollWithFloatParams>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(inParams), ParamsIdx::Names(counts.mSteps, counts.mNotes)),
        static_cast<uint32_t>(counts.mRows), static_cast<uint32_t>(counts.mSteps), static_cast<uint32_t>(counts.mNotes),
        options, indices);
    for (size_t i = 0; i < 9; ++i)
        if (!roll->Bound(i))
            VELMORA_THROW_FILE(
                "Piano Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                "PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and Velocity_S_x_Ix");
    InitFloatGrids(*roll);
    roll->RegisterSignal("CurentNoteChanged", e_void_int_int, &roll->mNoteChangedSignal);
    PianoRollWithFloatParams* raw = roll.get();
    roll->RegisterSlot(
        "SetEditedNote", e_void_int_int,
        std::function<void(int, int)>([raw](int inStep, int inSlot) { raw->SetEditedNote(inStep, inSlot); }));
    roll->mMaxStepsPerColumn = static_cast<uint32_t>(counts.mNotes);
    roll->ReadAttributes(inNode, inStyle, ioShared);
    // The parameter layout rests on the slot count.
    roll->mMaxStepsPerColumn = static_cast<uint32_t>(counts.mNotes);
    roll->mPitchReset = JuceVelmoraLib::AttributeReader(inNode, inStyle, ioShared).Flag("PitchReset", true);
    return roll;
}

void PianoRollWithFloatParams::WriteIfDifferent(int32_t inIndex, float inValue)
{
    IParameterController* controller = Controller(static_cast<size_t>(inIndex));
    if (controller != nullptr && controller->GetValue() != inValue)
        SetValueOf(GetParamSlots()[static_cast<size_t>(inIndex)].mParamId, inValue, true);
}

void PianoRollWithFloatParams::UpdateStepFromParams(uint32_t inStep, uint32_t /*inSlot*/)
{
    if (inStep >= mSteps)
        return;
    const auto s = static_cast<int32_t>(inStep);
    const auto n = static_cast<int32_t>(mNotesPerStep);
    const auto value = [&](int32_t inIndex, float inDefault)
    {
        const IParameterController* controller = Controller(static_cast<size_t>(inIndex));
        return controller != nullptr ? controller->GetValue() : inDefault;
    };
    const float firstVelocity = value(mIndices.mFirstVelocity + s * n, 0.0f);
    for (uint32_t r = 0; r < mRows; ++r)
    {
        const auto row = static_cast<int32_t>(r);
        mLengths.At(row, s) = 0.0f;
        if (mPitchReset)
            mParam1.At(row, s) = 1.0f;
        mParam2.At(row, s) = mResetParam2 ? 0.0f : firstVelocity;
    }
    if (!(value(mIndices.mFirstStepState + s, 0.0f) > 0.5f))
        return;
    for (int32_t i = 0; i < n; ++i)
    {
        const IParameterController* pitch = Controller(static_cast<size_t>(mIndices.mFirstPitch + s * n + i));
        const IParameterController* length = Controller(static_cast<size_t>(mIndices.mFirstLength + s * n + i));
        if (pitch == nullptr || length == nullptr)
            continue;
        const int32_t p = pitch->GetIndex();
        if (p > mHighestPitch || p < 0)
            continue;
        const int32_t row = static_cast<int32_t>(mRows) - 1 - p;
        // Lengths are always read in half steps, so that reading inverts writing.
        mLengths.At(row, s) = static_cast<float>(length->GetIndex() + 1) * 0.5f;
        mParam1.At(row, s) =
            mPitchValueCount == 1 ? 0.0f : static_cast<float>(p) / static_cast<float>(mPitchValueCount - 1);
        mParam2.At(row, s) = value(mIndices.mFirstVelocity + s * n + i, 0.8f);
    }
}

void PianoRollWithFloatParams::UpdateFromParam(uint32_t inParamId)
{
    const auto& ids = GetParamIdList();
    const auto found = std::find(ids.begin(), ids.end(), inParamId);
    if (found == ids.end() || inParamId == kNoParamId)
        return;
    const auto k = static_cast<int32_t>(found - ids.begin());
    if (k <= 2)
    {
        PianoRoll::UpdateFromParam(inParamId);
        return;
    }
    IParameterController* controller = Controller(static_cast<size_t>(k));
    const auto n = static_cast<int32_t>(mNotesPerStep);
    if (k == mIndices.mOnOff)
        mOn = controller->GetValue() >= 0.5f;
    else if (k == mIndices.mTrackLength)
    {
        const auto length = static_cast<float>(controller->GetIndex() + 1);
        if (std::any_of(mTrackLengths.begin(), mTrackLengths.end(), [&](float inOld) { return inOld != length; }))
            std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
    }
    else if (k < mIndices.mFirstStepState)
        UpdateStepFromParams(
            static_cast<uint32_t>(((k - mIndices.mFirstPitch) % (static_cast<int32_t>(mSteps) * n)) / n));
    else if (k < mIndices.mTrackLength)
        UpdateStepFromParams(static_cast<uint32_t>(k - mIndices.mFirstStepState));
    if ((mEditRow != -1 || mEditStep != -1) && Length(mEditRow, mEditStep) == 0.0f)
    {
        mEditedSlot = {-1, -1};
        mEdited = {-1, -1};
        ClearEditState();
        mSelection.clear();
        repaint();
    }
    if (std::any_of(mSelection.begin(), mSelection.end(),
                    [&](const Cell& inCell) { return Length(inCell.first, inCell.second) == 0.0f; }))
        mSelection.clear();
    repaint();
}

void PianoRollWithFloatParams::WriteModelToParams()
{
    const auto n = static_cast<int32_t>(mNotesPerStep);
    for (int32_t s = 0; s < static_cast<int32_t>(mSteps); ++s)
    {
        int32_t slot = 0;
        for (int32_t row = static_cast<int32_t>(mRows) - 1; row >= 0 && slot < n; --row)
        {
            const float length = mLengths.At(row, s);
            if (length <= 0.0f)
                continue;
            const int32_t pitch = static_cast<int32_t>(mRows) - 1 - row;
            mParam1.At(row, s) =
                mPitchValueCount == 1 ? 0.0f : static_cast<float>(pitch) / static_cast<float>(mPitchValueCount - 1);
            WriteIfDifferent(mIndices.mFirstLength + s * n + slot,
                             static_cast<float>(static_cast<int32_t>(2.0f * length - 1.0f)) / 127.0f);
            WriteIfDifferent(mIndices.mFirstPitch + s * n + slot, mParam1.At(row, s));
            WriteIfDifferent(mIndices.mFirstVelocity + s * n + slot, mParam2.At(row, s));
            ++slot;
        }
        const bool any = slot > 0;
        if (mPitchReset)
            for (; slot < n; ++slot)
                WriteIfDifferent(mIndices.mFirstPitch + s * n + slot, 1.0f);
        WriteIfDifferent(mIndices.mFirstStepState + s, any ? 1.0f : 0.0f);
    }
    if (IParameterController* track = Controller(static_cast<size_t>(mIndices.mTrackLength)))
    {
        if (track->IsDataParam())
            track->SetDataValue(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), true);
        else
            WriteIfDifferent(mIndices.mTrackLength,
                             mSteps <= 1 ? 0.0f : (mTrackLengths.front() - 1.0f) / static_cast<float>(mSteps - 1));
    }
}

int32_t PianoRollWithFloatParams::SlotOf(int32_t inRow, int32_t inStep) const
{
    int32_t slot = 0;
    for (int32_t row = static_cast<int32_t>(mRows) - 1; row >= 0; --row)
    {
        if (Length(row, inStep) <= 0.0f)
            continue;
        if (row == inRow)
            return slot;
        ++slot;
    }
    return -1;
}

void PianoRollWithFloatParams::NotifyEditedNote()
{
    PianoRoll::NotifyEditedNote();
    mNoteChangedSignal(-1, -1);
    if (mSelection.empty())
    {
        if (mEditRow == -1 && mEditStep == -1)
            return;
        if ((mEditRow >= 0 && mEditStep >= 0) || mEditedSlot == Cell{-1, -1})
        {
            if (const int32_t slot = SlotOf(mEditRow, mEditStep); slot >= 0)
                mNoteChangedSignal(mEditStep, slot);
        }
        else
        {
            mEditedSlot = {-1, -1};
            mNoteChangedSignal(-1, -1);
        }
        return;
    }
    mNoteChangedSignal(-1, -1);
    for (const auto& [row, step] : mSelection)
    {
        if ((row < 0 || step < 0) && mEditedSlot != Cell{-1, -1})
        {
            mEditedSlot = {-1, -1};
            mNoteChangedSignal(-1, -1);
        }
        else if (const int32_t slot = SlotOf(row, step); slot >= 0)
            mNoteChangedSignal(step, slot);
    }
}

void PianoRollWithFloatParams::SetEditedNote(int inStep, int inSlot)
{
    if (inStep == -1 && inSlot == -1)
    {
        mEditedSlot = {-1, -1};
        mEdited = {-1, -1};
        ClearEditState();
        mSelection.clear();
        repaint();
        return;
    }
    // The pair comes from a connected signal: one outside the pattern names no parameter.
    if (inStep < 0 || inSlot < 0 || static_cast<uint32_t>(inStep) >= mSteps ||
        static_cast<uint32_t>(inSlot) >= mNotesPerStep)
        return;
    const IParameterController* pitch =
        Controller(static_cast<size_t>(mIndices.mFirstPitch + inStep * static_cast<int32_t>(mNotesPerStep) + inSlot));
    if (pitch == nullptr)
        return;
    const int32_t p = pitch->GetIndex();
    if (p > mHighestPitch || p < 0)
        return;
    const int32_t row = mHighestPitch - p;
    mEditRow = row;
    mEditStep = inStep;
    mPressLength = mCurrentLength = Length(row, inStep);
    mEditedSlot = {inStep, inSlot};
    mEdited = {row, inStep};
    repaint();
}

bool PianoRollWithFloatParams::AdjustNoteParam1(int32_t inRow, int32_t inStep, float inDelta)
{
    // The vertical drag of this roll edits the velocity.
    return DragNoteValue(mParam2, mParam2DragStart, inRow, inStep, inDelta);
}

juce::Colour PianoRollWithFloatParams::GetNoteColour(float inValue) const
{
    return VelocityTintedColour(mStepsColour, inValue);
}

// ---- VelocityRollWithFloatParams ----

VelocityRollWithFloatParams::VelocityRollWithFloatParams(const std::string& inName,
                                                         IParameterControllerGenerator* inGenerator,
                                                         const ParamAttributesWithExpectedNames& inAttributes,
                                                         uint32_t inSteps, uint32_t inNotesPerStep,
                                                         const SOptions& inOptions, const ParamsIdx& inIndices)
    : PianoRoll(inName, inGenerator, inAttributes, 128, inSteps, inOptions, false),
      ISmartComponentListener(inName),
      mIndices(inIndices),
      mNotesPerStep(inNotesPerStep)
{
}

VelocityRollWithFloatParams::~VelocityRollWithFloatParams()
{
    for (auto& slider : mSliders)
        if (ISlider* found = slider.getComponent())
            found->RemoveListener(this);
}

std::unique_ptr<VelocityRollWithFloatParams> VelocityRollWithFloatParams::CreateVelocityRoll(
    const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const FloatRollCounts counts = ReadCounts(inNode, style, ioShared, false, "Velocity Roll");
    SOptions options;
    options.mEdit = reader.Flag("edit", false);
    const auto indices = ParamsIdx::Make(counts.mSteps, counts.mNotes);
    auto roll = std::make_unique<VelocityRollWithFloatParams>(
        inName, ioShared.GetParameterControllerGenerator(),
        ParamAttributesWithExpectedNames(std::move(params), ParamsIdx::Names(counts.mSteps, counts.mNotes)),
        static_cast<uint32_t>(counts.mSteps), static_cast<uint32_t>(counts.mNotes), options, indices);
    for (size_t i = 0; i < 9; ++i)
        if (!roll->Bound(i))
            VELMORA_THROW_FILE(
                "Velocity Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                "PositionPointerInStep, Pitch_Sx, Length_Sx, and Velocity_Sx");
    VelocityRollWithFloatParams* raw = roll.get();
    roll->RegisterSlot("SetEditedNote", e_void_int_int,
                       std::function<void(int, int)>(
                           [raw](int inStep, int inSlot)
                           {
                               if (inStep == -1 && inSlot == -1)
                                   raw->ClearSliderSelection();
                               else if (inStep >= 0 && inSlot >= 0)
                                   raw->SelectSlider(static_cast<uint32_t>(inStep), static_cast<uint32_t>(inSlot));
                           }));
    InitFloatGrids(*roll);
    roll->RegisterSignal("CurentNoteChanged", e_void_int_int, &roll->mNoteChangedSignal);
    roll->mMaxStepsPerColumn = static_cast<uint32_t>(counts.mNotes);
    roll->ReadAttributes(inNode, style, ioShared);
    roll->mMaxStepsPerColumn = static_cast<uint32_t>(counts.mNotes);
    return roll;
}

void VelocityRollWithFloatParams::UpdateAfterChildrenLoading()
{
    mSliders.assign(static_cast<size_t>(mSteps) * mNotesPerStep, nullptr);
    const std::string name = getName().toStdString();
    bool missing = false;
    for (uint32_t s = 0; s < mSteps; ++s)
        for (uint32_t i = 0; i < mNotesPerStep; ++i)
        {
            auto* slider = dynamic_cast<ISlider*>(
                GetChild(name + "_Slider_S" + std::to_string(s) + "_I" + std::to_string(i), true));
            mSliders[s * mNotesPerStep + i] = slider;
            missing |= slider == nullptr;
        }
    if (missing)
        VELMORA_THROW_FILE("Missing sliders");
    for (auto& slider : mSliders)
        slider->AddListener(this);
}

void VelocityRollWithFloatParams::LayoutChildren()
{
    PianoRoll::LayoutChildren();
    for (uint32_t k = 0; k < mSliders.size(); ++k)
        UpdateSlider(k);
}

juce::Colour VelocityRollWithFloatParams::GetNoteColour(float inValue) const
{
    return VelocityTintedColour(mStepsColour, inValue);
}

void VelocityRollWithFloatParams::UpdateSlider(uint32_t inIndex)
{
    if (inIndex >= mSliders.size())
        return;
    ISlider* slider = mSliders[inIndex].getComponent();
    if (slider == nullptr)
        return;
    const uint32_t step = inIndex / mNotesPerStep;
    const IParameterController* pitch = Controller(static_cast<size_t>(mIndices.mFirstPitch) + inIndex);
    const IParameterController* state = Controller(static_cast<size_t>(mIndices.mFirstStepState) + step);
    const IParameterController* length = Controller(static_cast<size_t>(mIndices.mFirstLength) + inIndex);
    const IParameterController* velocity = Controller(static_cast<size_t>(mIndices.mFirstVelocity) + inIndex);
    if (pitch != nullptr && pitch->GetIndex() <= 127 && state != nullptr && state->GetValue() != 0.0f)
    {
        slider->Show();
        const float value = velocity != nullptr ? velocity->GetValue() : 0.8f;
        slider->GetAttributesMap()
            .GetAttribute("fader-color")
            .mSetter(*slider, JuceVelmoraLib::AttributeValue(GetNoteColour(value)));
        const int32_t d = length != nullptr ? length->GetIndex() : 0;
        slider->SetWidth(static_cast<int>(static_cast<float>(getWidth()) * 0.5f * static_cast<float>(d + 1) /
                                          static_cast<float>(mSteps)));
    }
    else
        slider->Hide();
}

void VelocityRollWithFloatParams::UpdateFromParam(uint32_t inParamId)
{
    const auto& ids = GetParamIdList();
    const auto found = std::find(ids.begin(), ids.end(), inParamId);
    if (found == ids.end() || inParamId == kNoParamId)
        return;
    const auto k = static_cast<int32_t>(found - ids.begin());
    const auto slots = static_cast<int32_t>(mSteps * mNotesPerStep);
    if (k <= 2)
        PianoRoll::UpdateFromParam(inParamId);
    else if (k == mIndices.mOnOff)
        mOn = Controller(static_cast<size_t>(k))->GetValue() >= 0.5f;
    else if (k == mIndices.mTrackLength)
    {
        const auto length = static_cast<float>(Controller(static_cast<size_t>(k))->GetIndex() + 1);
        if (std::any_of(mTrackLengths.begin(), mTrackLengths.end(), [&](float inOld) { return inOld != length; }))
            std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
    }
    else if (k < mIndices.mFirstStepState)
        UpdateSlider(static_cast<uint32_t>((k - mIndices.mFirstPitch) % slots));
    else
    {
        const auto step = static_cast<uint32_t>(k - mIndices.mFirstStepState);
        for (uint32_t i = 0; i < mNotesPerStep; ++i)
            UpdateSlider(step * mNotesPerStep + i);
    }
    repaint();
}

void VelocityRollWithFloatParams::WriteModelToParams()
{
    IParameterController* track = Controller(static_cast<size_t>(mIndices.mTrackLength));
    if (track == nullptr)
        return;
    if (track->IsDataParam())
        track->SetDataValue(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), true);
    else
        SetValueOf(GetParamSlots()[static_cast<size_t>(mIndices.mTrackLength)].mParamId,
                   mSteps <= 1 ? 0.0f : (mTrackLengths.front() - 1.0f) / static_cast<float>(mSteps - 1), true);
}

int VelocityRollWithFloatParams::SliderIndexOf(const SmartComponent* inComponent) const
{
    for (size_t k = 0; k < mSliders.size(); ++k)
        if (mSliders[k].getComponent() == inComponent && inComponent != nullptr)
            return static_cast<int>(k);
    return -1;
}

void VelocityRollWithFloatParams::ClearSliderSelection()
{
    for (const auto& [step, slot] : mSelectedSliders)
        if (ISlider* slider =
                mSliders[static_cast<size_t>(step) * mNotesPerStep + static_cast<size_t>(slot)].getComponent())
        {
            slider->GetAttributesMap()
                .GetAttribute("fader-border-thickness")
                .mSetter(*slider, JuceVelmoraLib::AttributeValue(0.0f));
            slider->repaint();
        }
    mSelectedSliders.clear();
}

void VelocityRollWithFloatParams::SelectSlider(uint32_t inStep, uint32_t inSlot)
{
    // The pair may come from a connected signal: one outside the pattern addresses no slider.
    if (inStep >= mSteps || inSlot >= mNotesPerStep || mSliders.empty())
        return;
    ISlider* slider = mSliders[inStep * mNotesPerStep + inSlot].getComponent();
    if (slider == nullptr)
        return;
    slider->GetAttributesMap()
        .GetAttribute("fader-border-color")
        .mSetter(*slider, JuceVelmoraLib::AttributeValue(mEditedNoteColour));
    slider->GetAttributesMap()
        .GetAttribute("fader-border-thickness")
        .mSetter(*slider, JuceVelmoraLib::AttributeValue(2.0f));
    slider->toFront(false);
    mSelectedSliders.emplace_back(static_cast<int32_t>(inStep), static_cast<int32_t>(inSlot));
}

void VelocityRollWithFloatParams::onSmartComponentClicked(SmartComponent* inComponent,
                                                          const juce::MouseEvent& /*inEvent*/)
{
    const int k = SliderIndexOf(inComponent);
    if (k < 0)
        return;
    const Cell cell{k / static_cast<int>(mNotesPerStep), k % static_cast<int>(mNotesPerStep)};
    if (std::find(mSelectedSliders.begin(), mSelectedSliders.end(), cell) != mSelectedSliders.end())
        return;
    mNoteChangedSignal(-1, -1);
    mNoteChangedSignal(cell.first, cell.second);
    ClearSliderSelection();
    SelectSlider(static_cast<uint32_t>(cell.first), static_cast<uint32_t>(cell.second));
}

namespace PianoRollFloatDetail {

juce::MouseEvent Retarget(const juce::MouseEvent& inEvent, juce::Component& ioTarget, juce::Point<float> inPosition,
                          juce::Point<float> inDownPosition)
{
    return juce::MouseEvent(inEvent.source, inPosition, inEvent.mods, inEvent.pressure, inEvent.orientation,
                            inEvent.rotation, inEvent.tiltX, inEvent.tiltY, &ioTarget, &ioTarget, inEvent.eventTime,
                            inDownPosition, inEvent.mouseDownTime, inEvent.getNumberOfClicks(),
                            inEvent.mouseWasDraggedSinceMouseDown());
}

} // namespace PianoRollFloatDetail

void VelocityRollWithFloatParams::onSmartComponentMouseDown(SmartComponent* inComponent,
                                                            const juce::MouseEvent& inEvent)
{
    if (mForwarding || dynamic_cast<ISlider*>(inComponent) == nullptr)
        return;
    mForwarding = true;
    mStartPoints.clear();
    for (const auto& [step, slot] : mSelectedSliders)
    {
        ISlider* slider =
            mSliders[static_cast<size_t>(step) * mNotesPerStep + static_cast<size_t>(slot)].getComponent();
        if (slider == nullptr || slider == inComponent)
            continue;
        const float value = slider->ToSliderValue(slider->GetParamController().GetValue());
        const juce::Point<float> centre = slider->GetHandleBounds(value, 2.0f).getCentre();
        mStartPoints.push_back(centre);
        slider->mouseDown(Retarget(inEvent, *slider, centre, centre));
    }
    mForwarding = false;
}

template <class Forward>
void VelocityRollWithFloatParams::ForwardToSelected(SmartComponent* inComponent, const juce::MouseEvent& inEvent,
                                                    Forward inForward)
{
    if (mForwarding)
        return;
    mForwarding = true;
    const juce::Point<float> offset((inEvent.position - inEvent.mouseDownPosition).roundToInt().toFloat());
    size_t j = 0;
    for (const auto& [step, slot] : mSelectedSliders)
    {
        ISlider* slider =
            mSliders[static_cast<size_t>(step) * mNotesPerStep + static_cast<size_t>(slot)].getComponent();
        if (slider == nullptr || slider == inComponent)
            continue;
        if (j >= mStartPoints.size())
            break;
        inForward(*slider, Retarget(inEvent, *slider, mStartPoints[j] + offset, mStartPoints[j]));
        ++j;
    }
    mForwarding = false;
}

void VelocityRollWithFloatParams::onSmartComponentMouseDrag(SmartComponent* inComponent,
                                                            const juce::MouseEvent& inEvent)
{
    ForwardToSelected(inComponent, inEvent,
                      [](ISlider& ioSlider, const juce::MouseEvent& inCopy) { ioSlider.mouseDrag(inCopy); });
}

void VelocityRollWithFloatParams::onSmartComponentMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    ForwardToSelected(inComponent, inEvent,
                      [](ISlider& ioSlider, const juce::MouseEvent& inCopy) { ioSlider.mouseUp(inCopy); });
}

} // namespace Velmora::DeclarativeUI
