// The step piano roll: creation, parameters, slots and signals, and its drawing. Editing is in
// PianoRollEditing.cpp.

#include "jucevelmoralib/src/widgets/pianoroll/PianoRoll.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollData.h"
#include "jucevelmoralib/src/widgets/pianoroll/PianoRollFloat.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "PianoRoll"

namespace Velmora::DeclarativeUI {

const std::vector<std::string>& PianoRoll::ExpectedNames()
{
    static const std::vector<std::string> sNames = {
        "IsRunning",      "PositionPointerCurrentStep", "PositionPointerInStep",
        "SequencerState", "SequencerParam1State",       "SequencerParam2State",
        "TrackLength",    "SequencerPolyrhythm",        "OnOff"};
    return sNames;
}

PianoRoll::PianoRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
                     const ParamAttributesWithExpectedNames& inAttributes, uint32_t inRows, uint32_t inSteps,
                     const SOptions& inOptions, bool inGridSlots)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      mRows(inRows),
      mSteps(inSteps),
      mEdit(inOptions.mEdit),
      mMaxStepsPerColumn(inRows)
{
    Initialize(inGridSlots);
}

IParameterController* PianoRoll::Controller(size_t inIndex) const
{
    const auto& slots = GetParamSlots();
    return inIndex < slots.size() ? slots[inIndex].mController.get() : nullptr;
}

std::unique_ptr<PianoRoll> PianoRoll::CreatePianoRoll(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    if (reader.Text("param-type", "data") == "float")
        return PianoRollWithFloatParams::Create(inNode, style, inName, ioShared, std::move(params));
    // The grid's size as atoi reads its decimal text (no constants, no expression).
    const int32_t rows = reader.AtoNumber<int32_t>("rows-count", 4);
    const int32_t steps = reader.AtoNumber<int32_t>("steps-count", 32);
    if (rows < 0 || steps < 0)
        VELMORA_THROW_FILE("Piano Roll : rows-count and steps-count must not be negative");
    SOptions options;
    options.mEdit = reader.StrictFlag("edit", false);
    auto roll = std::make_unique<PianoRoll>(inName, ioShared.GetParameterControllerGenerator(),
                                            ParamAttributesWithExpectedNames(std::move(params), ExpectedNames()),
                                            static_cast<uint32_t>(rows), static_cast<uint32_t>(steps), options);
    if (!roll->Bound(IsRunning) || !roll->Bound(PositionPointerCurrentStep) || !roll->Bound(PositionPointerInStep) ||
        !roll->Bound(SequencerState))
        VELMORA_THROW_FILE(
            "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
            "PositionPointerInStep, SequencerState");
    roll->CheckGridParamSize(SequencerState, roll->mLengths);
    roll->CheckGridParamSize(SequencerParam1State, roll->mParam1);
    roll->CheckGridParamSize(SequencerParam2State, roll->mParam2);
    if (roll->GetParamSlots().size() > 7 && roll->Bound(SequencerPolyrhythm))
    {
        if (!roll->Bound(TrackLength))
            VELMORA_THROW_FILE("Piano Roll Polyrhythm : Parameter TrackLength mandatory");
        const size_t expected = static_cast<size_t>(rows) * 4;
        const std::pair<size_t, const char*> checks[] = {{TrackLength, "TrackLength"},
                                                         {PositionPointerCurrentStep, "PositionPointerCurrentStep"},
                                                         {PositionPointerInStep, "PositionPointerInStep"}};
        for (const auto& [index, name] : checks)
            if (roll->Controller(index)->GetDataSize() != expected)
                VELMORA_THROW_FILE(std::string("Piano Roll : Parameter ") + name + " expected size is " +
                                   std::to_string(expected));
    }
    roll->ReadAttributes(inNode, style, ioShared);
    return roll;
}

void PianoRoll::CheckGridParamSize(size_t inIndex, Grid& ioGrid)
{
    IParameterController* controller = Controller(inIndex);
    if (controller == nullptr)
        return;
    const size_t expected = static_cast<size_t>(mSteps) * mRows * 4;
    if (controller->GetDataSize() != expected)
        VELMORA_THROW_FILE("Piano Roll : Parameter " + ExpectedNames()[inIndex] + " expected size is " +
                           std::to_string(expected));
    ioGrid.mRows = mRows;
    ioGrid.mSteps = mSteps;
    ioGrid.mCells.assign(static_cast<size_t>(mRows) * mSteps, 0.0f);
}

namespace {

using JuceVelmoraLib::AttributeParse;
using JuceVelmoraLib::AttributeRowFlags;

// The roll's plain attributes; an absent one keeps the member's initial value (the row's default).
const JuceVelmoraLib::AttributeTable<PianoRoll>& PianoRollAttributeRows()
{
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    constexpr AttributeParse kFlag = AttributeParse::Flag;
    constexpr AttributeParse kColour = AttributeParse::Colour;
    constexpr AttributeParse kNumber = AttributeParse::Number;
    static const JuceVelmoraLib::AttributeTable<PianoRoll> table{
        {"bg-dark", &PianoRoll::mBgDark, kColour, juce::Colour(0xFF4C4C4Cu), kKeep},
        {"bg-light", &PianoRoll::mBgLight, kColour, juce::Colour(0xFF545454u), kKeep},
        {"col-inactive-color", &PianoRoll::mInactive, kColour, juce::Colour(0xFF404040u), kKeep},
        {"lines-color", &PianoRoll::mLines, kColour, juce::Colour(0xFF404040u), kKeep},
        {"steps-color", &PianoRoll::mStepsColour, kColour, juce::Colour(0xFF202020u), kKeep},
        {"edited-note-color", &PianoRoll::mEditedNoteColour, kColour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"track-length-color", &PianoRoll::mTrackLengthColour, kColour, juce::Colour(0xFFFFFFFFu), kKeep},
        {"playback-line-color", &PianoRoll::mPlaybackColour, kColour, juce::Colour(0xFFFF4040u), kKeep},
        {"enable-step-edit", &PianoRoll::mEnableStepEdit, kFlag, true, kKeep},
        {"show-param-in-step", &PianoRoll::mShowParamInStep, kFlag, false, kKeep},
        {"show-selected-step", &PianoRoll::mShowSelectedStep, kFlag, true, kKeep},
        {"show-param1-as-note", &PianoRoll::mShowParam1AsNote, kFlag, false, kKeep},
        {"show-param2-as-velocity", &PianoRoll::mShowParam2AsVelocity, kFlag, false, kKeep},
        {"reset-param2", &PianoRoll::mResetParam2, kFlag, true, kKeep},
        {"param1-default-val", &PianoRoll::mParam1Default, kNumber, 0.0f, kKeep},
        {"param2-default-val", &PianoRoll::mParam2Default, kNumber, 0.0f, kKeep},
        {"param1-sensitivity", &PianoRoll::mParam1Sensitivity, kNumber, 0.004f, kKeep},
        {"param2-sensitivity", &PianoRoll::mParam2Sensitivity, kNumber, 0.004f, kKeep},
        {"color-key-rows", &PianoRoll::mColourKeyRows, kFlag, false, kKeep},
        {"color-key-rows-offset", &PianoRoll::mColourKeyRowsOffset, kNumber, 0, kKeep},
        {"multi-select", &PianoRoll::mMultiSelect, kFlag, false, kKeep},
        {"free-draw", &PianoRoll::mFreeDraw, kFlag, false, kKeep},
        {"enable-drag-top-step", &PianoRoll::mEnableDragTopStep, kFlag, true, kKeep},
        {"length-in-half-steps", &PianoRoll::mLengthInHalfSteps, kFlag, false, kKeep},
        {"enable-del-key", &PianoRoll::mEnableDelKey, kFlag, false, kKeep},
        {"enable-notes-resizing", &PianoRoll::mEnableNotesResizing, kFlag, true, kKeep},
    };
    return table;
}

} // namespace

void PianoRoll::ReadAttributes(const rapidxml::xml_node<>& inNode, const rapidxml::xml_node<>* inStyle,
                               SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, inStyle, ioShared);
    PianoRollAttributeRows().Read(reader, *this);
    // A count below zero reads as none.
    mMaxStepsPerColumn = static_cast<uint32_t>(
        std::max(0, reader.Integer("max-steps-per-column", static_cast<int32_t>(mMaxStepsPerColumn))));
    if (mFreeDraw && mMultiSelect)
        VELMORA_THROW_FILE(getName().toStdString() + " : can't have both free-draw mode and multiselect");
    if (mFreeDraw && mMaxStepsPerColumn >= 2)
        VELMORA_THROW_FILE(getName().toStdString() + " : can't be both polyphonic and free-draw mode");
    mEnableSelectAll = mMultiSelect && reader.Flag("enable-select-all", false);
    if (mEnableDelKey || mEnableSelectAll)
        setWantsKeyboardFocus(true);
}

void PianoRoll::Initialize(bool inGridSlots)
{
    mTrackLengths.assign(mRows, static_cast<float>(mSteps));
    mCurrentSteps.assign(mRows, -1.0f);
    mPositionsInStep.assign(mRows, 0.0f);
    RegisterSignal("CurrentEditedNoteOn", e_void_int, &mNoteOnSignal);
    RegisterSignal("CurrentEditedLength", e_void_double, &mLengthSignal);
    RegisterSignal("CurrentEditedParam1", e_void_double, &mParam1Signal);
    RegisterSignal("CurrentEditedParam2", e_void_double, &mParam2Signal);
    RegisterSignal("CurrentEditedStepInfo", e_void_string, &mStepInfoSignal);
    RegisterSignal("CurrentStepChanged", e_void_int, &mStepChangedSignal);
    if (!inGridSlots)
        return;
    using IntFloat = std::function<void(int, float)>;
    const auto target = [this]() -> Cell { return (mEdited.first != -1 || mEdited.second != -1) ? mEdited : mHovered; };
    RegisterSlot("CurrentEditedLengthChanged", e_void_int_float,
                 IntFloat(
                     [this, target](int, float inValue)
                     {
                         const Cell cell = target();
                         if (!Inside(cell.first, cell.second) || mLengths.Empty())
                             return;
                         const float length = static_cast<float>(mSteps) * inValue;
                         mPressLength = mCurrentLength = length;
                         mLengths.At(cell.first, cell.second) = length;
                         WriteGrid(SequencerState, mLengths);
                         repaint();
                     }));
    const auto valueSlot = [this, target](size_t inIndex, Grid& ioGrid)
    {
        return IntFloat(
            [this, target, inIndex, &ioGrid](int, float inValue)
            {
                const Cell cell = target();
                if (!Bound(inIndex) || ioGrid.Empty() || !Inside(cell.first, cell.second))
                    return;
                ioGrid.At(cell.first, cell.second) = inValue;
                WriteGrid(inIndex, ioGrid);
                repaint();
            });
    };
    RegisterSlot("CurrentEditedParam1Changed", e_void_int_float, valueSlot(SequencerParam1State, mParam1));
    RegisterSlot("CurrentEditedParam2Changed", e_void_int_float, valueSlot(SequencerParam2State, mParam2));
    RegisterSlot("Param1TrackChanged", e_void_double_int,
                 std::function<void(double, int)>(
                     [this](double inValue, int inRow)
                     {
                         // The row comes from a connected signal: one outside the grid writes nothing.
                         if (!Bound(SequencerParam1State) || mParam1.Empty() || inRow < 0 ||
                             static_cast<uint32_t>(inRow) >= mRows)
                             return;
                         for (uint32_t s = 0; s < mSteps; ++s)
                             mParam1.At(inRow, static_cast<int>(s)) = static_cast<float>(inValue);
                         WriteGrid(SequencerParam1State, mParam1);
                     }));
}

void PianoRoll::WriteGrid(size_t inIndex, const Grid& inGrid)
{
    if (IParameterController* controller = Controller(inIndex); controller != nullptr && !inGrid.Empty())
        controller->SetDataValue(inGrid.mCells.data(), inGrid.mCells.size() * sizeof(float), true);
}

void PianoRoll::WriteTrackLengths(bool /*inOnlyWhenChanged*/)
{
    IParameterController* controller = Controller(TrackLength);
    if (controller == nullptr || mTrackLengths.empty())
        return;
    if (controller->IsDataParam())
        controller->SetDataValue(mTrackLengths.data(), mTrackLengths.size() * sizeof(float), true);
    else
        SetValueOf(GetParamSlots()[TrackLength].mParamId,
                   mSteps <= 1 ? 0.0f : (mTrackLengths.front() - 1.0f) / static_cast<float>(mSteps - 1), true);
}

void PianoRoll::WriteModelToParams()
{
    if (static_cast<size_t>(mRows) * mSteps == 0)
        return;
    WriteGrid(SequencerState, mLengths);
    WriteGrid(SequencerParam1State, mParam1);
    WriteGrid(SequencerParam2State, mParam2);
    WriteTrackLengths(false);
}

void PianoRoll::ClearEditState() noexcept
{
    mEditRow = mEditStep = -1;
    mStepDelta = mEndDelta = mRowDelta = 0;
    mPressLength = mCurrentLength = 0.0f;
}

PianoRoll::Cell PianoRoll::EditedCell() const noexcept
{
    if (mEditRow == -1 || mEditStep == -1 || mRows == 0 || mSteps == 0)
        return {-1, -1};
    return {std::clamp(mEditRow + mRowDelta, 0, static_cast<int32_t>(mRows) - 1),
            std::clamp(mEditStep + mStepDelta, 0, static_cast<int32_t>(mSteps) - 1)};
}

void PianoRoll::NotifyEditedNote()
{
    const Cell cell = EditedCell();
    if (cell.first < 0)
    {
        mNoteOnSignal(0);
        return;
    }
    mStepInfoSignal("[" + std::to_string(cell.first) + "," + std::to_string(cell.second) + "]");
    const float length = Length(cell.first, cell.second);
    if (length <= 0.0f)
    {
        mNoteOnSignal(0);
        return;
    }
    mNoteOnSignal(1);
    mLengthSignal(static_cast<double>(length) / static_cast<double>(mSteps));
    if (Bound(SequencerParam1State) && !mParam1.Empty())
        mParam1Signal(mParam1.At(cell.first, cell.second));
    if (Bound(SequencerParam2State) && !mParam2.Empty())
        mParam2Signal(mParam2.At(cell.first, cell.second));
}

bool PianoRoll::DragNoteValue(Grid& ioGrid, float& ioDragStart, int32_t inRow, int32_t inStep, float inDelta)
{
    if (!Inside(inRow, inStep) || ioGrid.Empty())
        return false;
    if (ioDragStart == -1.0f)
        ioDragStart = ioGrid.At(inRow, inStep);
    const float length = Length(inRow, inStep);
    if (length > 0.0f)
    {
        const float value = std::clamp(ioDragStart + inDelta, 0.0f, 1.0f);
        const int count = std::min(static_cast<int>(length), static_cast<int>(mSteps) - inStep);
        for (int i = 0; i < count; ++i)
            ioGrid.At(inRow, inStep + i) = value;
    }
    repaint();
    return true;
}

bool PianoRoll::AdjustNoteParam1(int32_t inRow, int32_t inStep, float inDelta)
{
    return DragNoteValue(mParam1, mParam1DragStart, inRow, inStep, inDelta);
}

juce::Colour PianoRoll::GetNoteColour(float inValue) const
{
    const uint8_t alpha = inValue <= 0.0f   ? 0
                          : inValue >= 1.0f ? 255
                                            : static_cast<uint8_t>(juce::roundToInt(inValue * 255.0f));
    return mStepsColour.withAlpha(alpha);
}

void PianoRoll::UpdateFromParam(uint32_t inParamId)
{
    const auto& ids = GetParamIdList();
    const auto found = std::find(ids.begin(), ids.end(), inParamId);
    if (found == ids.end() || inParamId == kNoParamId)
        return;
    const auto index = static_cast<size_t>(found - ids.begin());
    IParameterController* controller = Controller(index);
    if (index > OnOff || controller == nullptr)
        return;
    const auto copyBlock = [&](std::vector<float>& ioTarget) -> bool
    {
        const auto view = controller->GetDataValue();
        const size_t bytes = ioTarget.size() * sizeof(float);
        // A block of another size is not this roll's: the cells it lacks stay as they were.
        const size_t used = std::min(bytes, view.mData == nullptr ? size_t{0} : view.mSize);
        if (used == bytes && std::memcmp(ioTarget.data(), view.mData, bytes) == 0)
            return false;
        if (used > 0)
            std::memcpy(ioTarget.data(), view.mData, used);
        return true;
    };
    const auto setAll = [&](std::vector<float>& ioTarget, float inValue) -> bool
    {
        if (std::all_of(ioTarget.begin(), ioTarget.end(), [&](float inOld) { return inOld == inValue; }))
            return false;
        std::fill(ioTarget.begin(), ioTarget.end(), inValue);
        return true;
    };
    switch (static_cast<Index>(index))
    {
    case IsRunning:
        mRunning = controller->GetValue() >= 0.5f;
        break;
    case PositionPointerCurrentStep:
        if (controller->IsDataParam())
        {
            if (!copyBlock(mCurrentSteps))
                return;
            mStepChangedSignal(mCurrentSteps.empty() ? -1 : static_cast<int>(mCurrentSteps.front()));
        }
        else
        {
            const float position = static_cast<float>(static_cast<int>(mSteps) - 1) * controller->GetValue();
            if (!setAll(mCurrentSteps, position))
                return;
            mStepChangedSignal(static_cast<int>(position));
        }
        break;
    case PositionPointerInStep:
        if (controller->IsDataParam() ? !copyBlock(mPositionsInStep)
                                      : !setAll(mPositionsInStep, controller->GetValue()))
            return;
        break;
    case SequencerState:
        copyBlock(mLengths.mCells);
        // A stored length that is not a usable step count would reach the drawing unbounded.
        for (float& length : mLengths.mCells)
            if (!(length >= 0.0f))
                length = 0.0f;
            else if (length > static_cast<float>(mSteps))
                length = static_cast<float>(mSteps);
        ClearEditState();
        break;
    case SequencerParam1State:
    case SequencerParam2State:
        copyBlock(index == SequencerParam1State ? mParam1.mCells : mParam2.mCells);
        for (float& value : (index == SequencerParam1State ? mParam1 : mParam2).mCells)
            if (!std::isfinite(value))
                value = 0.0f;
        break;
    case TrackLength:
        if (controller->IsDataParam())
            copyBlock(mTrackLengths);
        else if (!setAll(mTrackLengths, static_cast<float>(controller->GetIndex() + 1)))
            return;
        break;
    case SequencerPolyrhythm:
        mPolyrhythm = controller->GetValue() >= 0.5f;
        if (!mPolyrhythm && !mTrackLengths.empty())
            std::fill(mTrackLengths.begin(), mTrackLengths.end(),
                      *std::max_element(mTrackLengths.begin(), mTrackLengths.end()));
        WriteModelToParams();
        break;
    case OnOff:
        mOn = controller->GetValue() >= 0.5f;
        break;
    }
    repaint();
}

std::string PianoRoll::NoteName(int inNote)
{
    return NoteLabel(inNote);
}

void PianoRoll::DrawNote(juce::Graphics& g, const std::string& inText, juce::Justification inJustification, float inX,
                         float inY, float inLength, float inColumnWidth, float inRowHeight, float inParam2)
{
    const juce::Rectangle<float> box(inX, inY + 0.025f * inRowHeight, (inLength - 0.05f) * inColumnWidth,
                                     0.95f * inRowHeight);
    if (mShowParam2AsVelocity)
        g.setColour(GetNoteColour(inParam2));
    g.fillRect(box);
    if (mShowParamInStep && Bound(SequencerParam1State))
    {
        g.setColour(GetTextColour());
        g.setFont(GetTextPart().GetScaledFont());
        g.drawText(ToJuceText(inText),
                   juce::Rectangle<float>(inX + 0.1f * inColumnWidth, inY + 0.025f * inRowHeight, 0.8f * box.getWidth(),
                                          0.95f * inRowHeight)
                       .toNearestInt(),
                   inJustification, true);
    }
    g.setColour(mStepsColour);
}

void PianoRoll::PaintBackground(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float columnWidth = mSteps > 0 ? width / static_cast<float>(mSteps) : 0.0f;
    const float rowHeight = mRows > 0 ? height / static_cast<float>(mRows) : 0.0f;
    const auto rows = static_cast<int>(mRows);
    const auto steps = static_cast<int>(mSteps);
    if (steps >= 4 && rows >= 1)
    {
        const int blocks = steps / 4;
        const float blockWidth = width / static_cast<float>(blocks);
        for (int b = 0; b < blocks; ++b)
            for (int r = 0; r < rows; ++r)
            {
                juce::Colour colour = b % 2 == 0 ? mBgDark : mBgLight;
                if (mColourKeyRows && IsBlackKey(11 - (((r + mColourKeyRowsOffset) % 12) + 12) % 12))
                    colour = DarkenForBlackKey(colour);
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(b) * blockWidth, static_cast<float>(r) * rowHeight,
                                                  blockWidth, rowHeight));
            }
    }
    g.setColour(mLines);
    if (steps > 0 && height > 0.0f)
        for (int i = 0; i < steps; ++i)
            g.fillRect(static_cast<int>(static_cast<float>(i) * columnWidth + 0.5f), 0, 1, getHeight());
    if (rows > 0 && width > 0.0f)
        for (int i = 0; i < rows; ++i)
            g.fillRect(0, static_cast<int>(static_cast<float>(i) * rowHeight + 0.5f), getWidth(), 1);

    g.setColour(mStepsColour);
    const bool withText = mShowParamInStep && Bound(SequencerParam1State) && !mParam1.Empty();
    for (int r = 0; r < rows && !mLengths.Empty(); ++r)
        for (int s = 0; s < steps; ++s)
        {
            const float length = mLengths.At(r, s);
            if (length <= 0.0f)
                continue;
            const float x = static_cast<float>(s) * width / static_cast<float>(steps);
            const float y = static_cast<float>(r) * height / static_cast<float>(rows);
            if (!withText)
            {
                DrawNote(g, {}, juce::Justification::centred, x, y, length, columnWidth, rowHeight, 1.0f);
                continue;
            }
            const float param2 = Bound(SequencerParam2State) && !mParam2.Empty() ? mParam2.At(r, s) : 1.0f;
            const float param1 = mParam1.At(r, s);
            if (mShowParam1AsNote)
            {
                const auto note = static_cast<int>(
                    std::round(std::clamp(param1, 0.0f, 1.0f) * static_cast<float>(GetParam1NoteRange())));
                DrawNote(g, NoteName(note), juce::Justification::topLeft, x, y, length, columnWidth, rowHeight, param2);
                continue;
            }
            const auto mapping = Controller(SequencerParam1State)->GetPotardMapping();
            float value = std::clamp(mapping.IsFlipped() ? 1.0f - param1 : param1, 0.0f, 1.0f);
            value = mapping.GetMapping().Map(value);
            if (!mapping.HasOwnRange())
                value = mapping.GetMin() + value * (mapping.GetMax() - mapping.GetMin());
            const int shown = juce::roundToInt(value);
            if (shown == 0)
                continue;
            DrawNote(g, std::to_string(shown), juce::Justification::centred, x, y, length, columnWidth, rowHeight,
                     param2);
        }

    if (mEnableStepEdit && mCurrentLength > 0.0f)
    {
        g.setColour(mEditedNoteColour);
        if (mMultiSelect && !mSelection.empty())
            for (const auto& [r, s] : mSelection)
                g.drawRect(
                    juce::Rectangle<float>(
                        width * static_cast<float>(s + mStepDelta) / static_cast<float>(steps),
                        height * static_cast<float>(r + mRowDelta) / static_cast<float>(rows) + 0.025f * rowHeight,
                        (mCurrentLength - 0.05f - mPressLength + Length(r, s)) * columnWidth, 0.95f * rowHeight),
                    1.0f);
        else if (steps > 0 && rows > 0)
            g.drawRect(
                juce::Rectangle<float>(width * static_cast<float>(std::clamp(mEditStep + mStepDelta, 0, steps - 1)) /
                                           static_cast<float>(steps),
                                       height * static_cast<float>(std::clamp(mEditRow + mRowDelta, 0, rows - 1)) /
                                               static_cast<float>(rows) +
                                           0.025f * rowHeight,
                                       (mCurrentLength - 0.05f) * columnWidth, 0.95f * rowHeight),
                1.0f);
    }
    for (int i = 0; i < rows && static_cast<size_t>(i) < mTrackLengths.size(); ++i)
    {
        const float top = static_cast<float>(i) * rowHeight;
        const float bottom = static_cast<float>(i + 1) * rowHeight;
        int end = static_cast<int>(mTrackLengths[static_cast<size_t>(i)] * columnWidth);
        if (end == getWidth())
            --end;
        if (bottom > top)
        {
            g.setColour(mTrackLengthColour);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(end), top, 1.0f, bottom - top));
        }
        g.setColour(mInactive);
        g.fillRect(juce::Rectangle<float>(static_cast<float>(end + 1), top,
                                          std::max(0.0f, width - 1.0f - static_cast<float>(end)), bottom - top));
        if (mRunning && bottom > top)
        {
            g.setColour(mPlaybackColour);
            const auto x =
                static_cast<float>(static_cast<int>(mCurrentSteps[static_cast<size_t>(i)] * columnWidth + 0.5f) +
                                   static_cast<int>(mPositionsInStep[static_cast<size_t>(i)] * columnWidth));
            g.fillRect(juce::Rectangle<float>(x, top, 1.0f, bottom - top));
        }
    }
    if (!mOn)
    {
        g.setColour(mInactive);
        g.fillRect(getLocalBounds());
    }
    if (mDragMode == DragRubberBand && steps > 0 && rows > 0)
    {
        g.setColour(juce::Colours::white);
        g.drawRect(juce::Rectangle<float>(width * static_cast<float>(mSelectionRect.getX()) / static_cast<float>(steps),
                                          height * static_cast<float>(mSelectionRect.getY()) / static_cast<float>(rows),
                                          static_cast<float>(mSelectionRect.getWidth()) * columnWidth,
                                          static_cast<float>(mSelectionRect.getHeight()) * rowHeight),
                   2.0f);
    }
    if (mMultiSelect)
    {
        g.setColour(mEditedNoteColour);
        for (const auto& [r, s] : mSelection)
            g.drawRect(
                juce::Rectangle<float>(width * static_cast<float>(s) / static_cast<float>(steps),
                                       height * static_cast<float>(r) / static_cast<float>(rows) + 0.025f * rowHeight,
                                       (Length(r, s) - 0.05f) * columnWidth, 0.95f * rowHeight),
                1.0f);
    }
}

} // namespace Velmora::DeclarativeUI
