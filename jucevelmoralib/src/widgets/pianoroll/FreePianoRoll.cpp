// The free piano roll: creation, parameters, drawing and the whole-pattern operations. Mouse and
// key editing live in FreePianoRollEditing.cpp.

#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRoll.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/text/JuceText.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SafeInput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/pianoroll/FreePianoRoll.cpp"

namespace Velmora::DeclarativeUI {

using FreeRoll = FreePianoRoll<kFreePianoRollNotes>;

FreePianoRollListener<kFreePianoRollNotes>::~FreePianoRollListener()
{
    if (mPianoRoll != nullptr)
        mPianoRoll->RemoveListener(this);
}

namespace FreePianoRollDetail {

const std::vector<std::string>& RoleNames()
{
    static const std::vector<std::string> sNames = {"IsRunning",   "CurentPosition", "Data",
                                                    "TrackLength", "Scale",          "ScaleMode"};
    return sNames;
}

// A MIDI file above this size is not read: patterns are small and the reader holds it whole.
constexpr int64_t kLargestMidiFile = 4 * 1024 * 1024;

} // namespace FreePianoRollDetail

using namespace FreePianoRollDetail;

FreeRoll::FreePianoRoll(const std::string& inName, IParameterControllerGenerator* inGenerator,
                        const ParamAttributesWithExpectedNames& inAttributes, int inRows, int inMinNote,
                        int inMaxLength)
    : SmartComponent(inName),
      IViewControlledWithParamList(inGenerator, inAttributes, this),
      mRows(inRows),
      mMinNote(inMinNote),
      mMaxLength(inMaxLength)
{
}

FreeRoll::~FreePianoRoll()
{
    stopTimer();
    for (Listener* listener : mListeners)
        listener->mPianoRoll = nullptr;
    mListeners.clear();
}

std::unique_ptr<FreeRoll> FreeRoll::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                           SShared& ioShared)
{
    SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const int rows = reader.Integer("rows-count", 128);
    if (rows < 1 || rows > 128)
        VELMORA_THROW_FILE("Number of rows should be between 1 and 128 to be a valid piano roll");
    const int minNote = reader.Integer("min-midi-note", 0);
    if (static_cast<int64_t>(rows) + minNote > 128)
        VELMORA_THROW_FILE("Minimum midi note should be smaller than 128 - " + std::to_string(rows));
    if (minNote < 0)
        VELMORA_THROW_FILE("Minimum midi note should positive or null");
    const int maxLength = reader.Integer("track-max-length", 32);
    if (maxLength < 0)
        VELMORA_THROW_FILE("Track length note should positive or null");
    auto roll = std::make_unique<FreeRoll>(inName, ioShared.GetParameterControllerGenerator(),
                                           ParamAttributesWithExpectedNames(std::move(params), RoleNames()), rows,
                                           minNote, maxLength);
    roll->CheckRequiredParam(inName, Data);
    IParameterController* data = roll->RoleController(Data);
    if (data == nullptr)
        VELMORA_THROW_FILE(inName + ": Missing required parameter .");
    if (data->GetDataSize() != PianoRollData::kSize)
        VELMORA_THROW_FILE("data param must be size of " + std::to_string(PianoRollData::kSize) +
                           " because you have specified " + std::to_string(kFreePianoRollNotes) +
                           " notes, you can change it with the attribute 'nb-notes'.");
    Colours& c = roll->mColours;
    const std::pair<const char*, juce::Colour*> colours[] = {{"bg-dark", &c.mBgDark},
                                                             {"bg-light", &c.mBgLight},
                                                             {"col-inactive-color", &c.mInactive},
                                                             {"lines-color", &c.mLines},
                                                             {"notes-color", &c.mNotes},
                                                             {"edited-note-color", &c.mEditedNote},
                                                             {"track-length-color", &c.mTrackLength},
                                                             {"playback-line-color", &c.mPlayback},
                                                             {"cursor-color", &c.mCursor}};
    for (const auto& [name, colour] : colours)
        *colour = reader.Colour(name, *colour);
    roll->setWantsKeyboardFocus(true);
    return roll;
}

IParameterController* FreeRoll::RoleController(Role inRole) const
{
    const auto& slots = GetParamSlots();
    return inRole < slots.size() ? slots[inRole].mController.get() : nullptr;
}

bool FreeRoll::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "HoveredNote")
        return SmartComponent::RegisterSignalImpl(inName);
    // The registry keeps the first entry of a name: replacing the signal would leave it dangling.
    if (mHoveredSignal == nullptr)
    {
        mHoveredSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, e_void_int, mHoveredSignal.get());
    }
    return true;
}

const SlotRow<FreeRoll> FreeRoll::kSlots[] = {
    {"clear", &FreeRoll::ClearNotes},      {"legato", &FreeRoll::Legato},         {"duplicate", &FreeRoll::Duplicate},
    {"applyscale", &FreeRoll::ApplyScale}, {"loadfile", &FreeRoll::LoadFileSlot}, {"transpose", &FreeRoll::Transpose},
};

bool FreeRoll::RegisterSlotImpl(const std::string& inName)
{
    return RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

void FreeRoll::LoadFileSlot(const std::string& inPath)
{
    LoadFile(inPath);
}

void FreeRoll::UpdateAfterChildrenLoading()
{
    startTimer(40);
}

void FreeRoll::InitAfterAllGUILoaded(SShared& ioShared)
{
    mRoot = ioShared.GetRootView();
}

void FreeRoll::AddListener(Listener* inListener)
{
    if (inListener == nullptr)
        return;
    if (inListener->mPianoRoll != nullptr && inListener->mPianoRoll != this)
        inListener->mPianoRoll->RemoveListener(inListener);
    if (std::find(mListeners.begin(), mListeners.end(), inListener) == mListeners.end())
        mListeners.push_back(inListener);
    inListener->mPianoRoll = this;
}

void FreeRoll::RemoveListener(Listener* inListener) noexcept
{
    std::erase(mListeners, inListener);
    if (inListener != nullptr && inListener->mPianoRoll == this)
        inListener->mPianoRoll = nullptr;
}

void FreeRoll::NotifyNotes(const PianoRollNotes& inNotes, const Listener* inExcept)
{
    for (Listener* listener : mListeners)
        if (listener != inExcept)
            listener->OnNotesChanged(inNotes);
}

void FreeRoll::NotifyRange(const float* inRange, const Listener* inExcept)
{
    for (Listener* listener : mListeners)
        if (listener != inExcept)
            listener->OnRangeChanged(inRange);
}

void FreeRoll::WriteBlock()
{
    if (RoleController(Data) != nullptr)
        SetDataOf(GetParamSlots()[Data].mParamId, mBlock.mBytes.data(), mBlock.mBytes.size(), 0);
}

void FreeRoll::SnapPitches(PianoRollNotes& ioNotes) const
{
    // Each raw pitch is snapped once: a full pattern holds a thousand notes on at most 256 raw pitches.
    std::array<int16_t, 256> snapped;
    snapped.fill(-1);
    for (PianoRollNote& note : ioNotes)
    {
        int16_t& pitch = snapped[note.mRawPitch];
        if (pitch < 0)
            pitch = SnapPitch(note.mRawPitch);
        note.mPitch = static_cast<uint8_t>(pitch);
    }
}

void FreeRoll::CommitNotes()
{
    PianoRollNotes& notes = Displayed();
    SnapPitches(notes);
    mBlock.Pack(notes);
    WriteBlock();
    NotifyNotes(notes);
    repaint();
}

void FreeRoll::WriteMainNotes()
{
    mBlock.Pack(mNotes);
    WriteBlock();
    NotifyNotes(mNotes);
}

float FreeRoll::StepOfX(float inX) const noexcept
{
    return getWidth() > 0 ? inX * static_cast<float>(mMaxLength) / static_cast<float>(getWidth()) : 0.0f;
}

float FreeRoll::RowOfY(float inY) const noexcept
{
    const auto h = static_cast<float>(getHeight());
    return h > 0.0f ? static_cast<float>(mRows) * (h - inY) / h : 0.0f;
}

float FreeRoll::StepWidth() const noexcept
{
    // An empty track has no steps to spread over the width: everything sits at its left edge.
    return mMaxLength > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mMaxLength) : 0.0f;
}

void FreeRoll::RepaintStrip(float inStep, float inExtraSteps)
{
    const float stepWidth = StepWidth();
    const float scale = GetScale();
    const float x = inStep * stepWidth - 2.0f * scale;
    repaint(juce::Rectangle<float>(x, 0.0f, 10.0f * scale + inExtraSteps * stepWidth, static_cast<float>(getHeight()))
                .getSmallestIntegerContainer());
}

void FreeRoll::UpdateFromParam(uint32_t inParamId)
{
    const int32_t index = GetParamIdxFromId(inParamId);
    if (index < 0)
        return;
    IParameterController* controller = RoleController(static_cast<Role>(index));
    if (controller == nullptr)
        return;
    switch (static_cast<Role>(index))
    {
    case IsRunning:
    {
        const bool running = controller->GetValue() >= 0.5f;
        if (running != mRunning)
        {
            mRunning = running;
            RepaintStrip(mPosition);
        }
        break;
    }
    case CurentPosition:
    {
        const float position = static_cast<float>(mMaxLength) * controller->GetValue();
        if (position != mPosition)
        {
            RepaintStrip(mPosition);
            mPosition = position;
            RepaintStrip(mPosition);
        }
        break;
    }
    case Data:
    {
        // A preset's block: anything but the exact size is not a pattern of this roll.
        const auto view = controller->GetDataValue();
        if (view.mData == nullptr || view.mSize != PianoRollData::kSize)
        {
            VLOG_AT("gui", CLog::kError, getName().toStdString(), ": ignoring a pattern of ", view.mSize,
                    " bytes, expected ", PianoRollData::kSize);
            return;
        }
        std::memcpy(mBlock.mBytes.data(), view.mData, PianoRollData::kSize);
        mBlock.Unpack(mNotes);
        mRange = {0.0f, 0.0f};
        mLiveRange = {0.0f, 0.0f};
        mWorkingMode = false;
        ClearPointer();
        NotifyRange(mRange.data());
        NotifyNotes(mNotes);
        NotifyRange(mRange.data());
        repaint();
        break;
    }
    case TrackLength:
    {
        const int length = controller->GetIndex() + 1;
        if (length != mTrackLength)
        {
            const int low = std::min(length, mTrackLength);
            RepaintStrip(static_cast<float>(low), static_cast<float>(std::abs(length - mTrackLength)));
            mTrackLength = length;
        }
        break;
    }
    case Scale:
        mScale = std::clamp(controller->GetIndex(), 0, PianoRollScales::kCount - 1);
        CommitNotes();
        break;
    case ScaleMode:
        mScaleMode = std::clamp(controller->GetIndex(), 0, 3);
        CommitNotes();
        break;
    }
}

void FreeRoll::timerCallback()
{
    if (isShowing())
        RepaintStrip(mShowLive ? mLiveRange[0] : mRange[0]);
}

juce::Colour FreeRoll::GetNoteColour(float inVelocity) const
{
    const juce::Colour base = mColours.mNotes;
    const float saturation = std::min(1.0f, base.getSaturation() * (0.2f + 0.8f * inVelocity));
    const float brightness = std::min(1.0f, base.getBrightness() * (0.6f + 0.4f * inVelocity));
    return juce::Colour::fromHSV(base.getHue(), saturation, brightness, base.getFloatAlpha());
}

void FreeRoll::PaintBackground(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float stepWidth = StepWidth();
    const float rowHeight = height / static_cast<float>(mRows);
    const float scale = GetScale();
    const int mask = PianoRollScales::Mask(mScale);
    if (mMaxLength >= 4)
    {
        const int bands = mMaxLength / 4;
        const float bandWidth = width / static_cast<float>(bands);
        for (int b = 0; b < bands; ++b)
            for (int r = 0; r < mRows; ++r)
            {
                const int pitch = mMinNote + r;
                juce::Colour colour = (b % 2 == 0) ? mColours.mBgDark : mColours.mBgLight;
                if (mScale != 0 && PianoRollScales::Contains(mask, pitch))
                    colour = colour.interpolatedWith(mColours.mNotes, 0.25f);
                if (IsBlackKey(pitch))
                    colour = DarkenForBlackKey(colour);
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(b) * bandWidth,
                                                  static_cast<float>(mRows - 1 - r) * rowHeight, bandWidth, rowHeight));
            }
    }
    g.setColour(mColours.mLines);
    for (int i = 0; i < mMaxLength; ++i)
        g.fillRect(juce::roundToInt(static_cast<float>(i) * stepWidth), 0, 1, getHeight());
    for (int r = 0; r < mRows; ++r)
        g.fillRect(0, juce::roundToInt(static_cast<float>(r) * rowHeight), getWidth(), 1);

    const std::array<float, 2>& range = mShowLive ? mLiveRange : mRange;
    if (range[0] == range[1])
    {
        g.setColour(mColours.mCursor);
        g.fillRect(juce::Rectangle<float>(range[0] * stepWidth - 1.5f * scale, 0.0f, 3.0f * scale, height));
    }
    const PianoRollNotes& notes = mWorkingMode ? mWorking : mNotes;
    if (mWorkingMode && mHovered >= 0 && static_cast<uint32_t>(mHovered) < notes.mCount)
    {
        const PianoRollNote& note = notes.mNotes[static_cast<size_t>(mHovered)];
        const float x = (mMode == EditMode::ResizeEnd ? note.End() : note.mStart) * stepWidth;
        g.setColour(juce::Colours::black);
        g.fillRect(juce::Rectangle<float>(x, 0.0f, (mDragStarted && !mNoSnap ? 4.0f : 2.0f) * scale, height));
    }
    for (const PianoRollNote& note : notes)
    {
        const juce::Rectangle<float> whole(note.mStart * stepWidth,
                                           static_cast<float>(mMinNote + mRows - 1 - note.mPitch) * rowHeight,
                                           std::max(note.mLength, 0.1f) * stepWidth, rowHeight);
        // Rows outside the widget (a block's pitches are not confined to its rows) are not painted. A
        // stored note may reach far past the widget, beyond what the renderer's fixed-point edges hold:
        // it is cut to the widget with a margin wider than the frame, so that no cut edge shows.
        if (!whole.intersects(juce::Rectangle<float>(0.0f, 0.0f, width, height)))
            continue;
        const juce::Rectangle<float> box =
            whole.getIntersection(juce::Rectangle<float>(-2.0f, -2.0f, width + 4.0f, height + 4.0f));
        juce::Colour fill = GetNoteColour(static_cast<float>(note.mVelocity) / 127.0f);
        if ((note.mFlags & PianoRollNote::kHighlighted) != 0)
            fill = fill.withRotatedHue(0.5f);
        g.setColour(fill);
        g.fillRect(box);
        g.setColour(note.IsSelected() ? mColours.mEditedNote : juce::Colours::black);
        g.drawRect(box, 1.0f);
    }
    float end = static_cast<float>(mTrackLength) * stepWidth;
    if (end == width)
        end -= 2.0f * scale;
    g.setColour(mColours.mTrackLength);
    g.fillRect(juce::Rectangle<float>(end, 0.0f, 1.0f, height));
    g.setColour(mColours.mInactive);
    g.fillRect(juce::Rectangle<float>(end + 1.0f, 0.0f, std::max(0.0f, width - end - 1.0f), height));
    if (mRunning)
    {
        g.setColour(mColours.mPlayback);
        g.fillRect(juce::Rectangle<float>(mPosition * stepWidth, 0.0f, 1.0f, height));
    }
    if (mMode == EditMode::RubberBand)
    {
        g.setColour(juce::Colours::white);
        g.drawRect(juce::Rectangle<float>(mRubberBand.getX() * stepWidth, height - mRubberBand.getBottom() * rowHeight,
                                          mRubberBand.getWidth() * stepWidth, mRubberBand.getHeight() * rowHeight),
                   2.0f);
    }
}

// ---- Whole-pattern operations ----

void FreeRoll::TakeOverWorking() noexcept
{
    if (!mWorkingMode)
        return;
    mNotes = mWorking;
    mRange = mLiveRange;
    mWorkingMode = false;
    mKey.mSteps = 0.0f;
    mKey.mSemitones = 0;
    mKey.mLength = 0.0f;
}

void FreeRoll::Prologue() noexcept
{
    TakeOverWorking();
}

void FreeRoll::Epilogue() noexcept
{
    mWorkingMode = false;
    ResetKeyCursor();
    PlaceKeyCursor();
}

void FreeRoll::PlaceKeyCursor() noexcept
{
    for (uint32_t i = 0; i < mNotes.mCount; ++i)
        if (mNotes.mNotes[i].IsSelected())
        {
            const float start = mNotes.mNotes[i].mStart;
            mKey.mIndex = static_cast<int>(i);
            mKey.mFraction = start - std::floor(start);
            mKey.mOnGrid = mKey.mFraction == 0.0f;
            return;
        }
}

void FreeRoll::SetRangeToHullOfSelection() noexcept
{
    float start = std::max(mRange[0], 0.0f);
    float end = mRange[1];
    for (const PianoRollNote& note : mNotes)
        if (note.IsSelected())
        {
            start = std::min(start, note.mStart);
            end = std::max(end, note.End());
        }
    mRange = start > end ? std::array<float, 2>{0.0f, 0.0f} : std::array<float, 2>{start, end};
}

void FreeRoll::WriteTrackLength()
{
    if (RoleController(TrackLength) == nullptr)
        return;
    const float value =
        mMaxLength <= 1 ? 0.0f : static_cast<float>(mTrackLength - 1) / static_cast<float>(mMaxLength - 1);
    SetValueOf(GetParamSlots()[TrackLength].mParamId, value, true);
}

void FreeRoll::ClearNotes()
{
    Prologue();
    mNotes.mCount = 0;
    ResetKeyCursor();
    WriteMainNotes();
    repaint();
}

void FreeRoll::Transpose(int inSemitones)
{
    Prologue();
    if (mNotes.mCount == 0)
        CommitNotes();
    else
    {
        const bool fits = std::all_of(mNotes.begin(), mNotes.end(),
                                      [&](const PianoRollNote& inNote)
                                      {
                                          const int pitch = inNote.mRawPitch + inSemitones;
                                          return pitch >= mMinNote && pitch < mMinNote + mRows;
                                      });
        if (fits)
        {
            for (PianoRollNote& note : mNotes)
            {
                note.mPitch = static_cast<uint8_t>(note.mPitch + inSemitones);
                note.mRawPitch = static_cast<uint8_t>(note.mRawPitch + inSemitones);
            }
            CommitNotes();
        }
    }
    repaint();
    WriteMainNotes();
}

void FreeRoll::ApplyScale()
{
    Prologue();
    for (PianoRollNote& note : mNotes)
        note.mRawPitch = note.mPitch;
    WriteMainNotes();
    repaint();
    Epilogue();
}

void FreeRoll::Legato()
{
    Prologue();
    const bool anySelected =
        std::any_of(mNotes.begin(), mNotes.end(), [](const auto& inNote) { return inNote.IsSelected(); });
    if (!anySelected)
    {
        for (PianoRollNote& note : mNotes)
            note.mFlags |= PianoRollNote::kSelected;
        WriteTrackLength();
    }
    // Overlaps are resolved on the displayed rows, in start order; the notes are reordered only when a
    // note's own start moved, those pushed past the end are dropped once at the end, and the block is
    // written once.
    SnapPitches(Displayed());
    SortAndTrim(mNotes, static_cast<float>(mMaxLength));
    // The pitches stay as they are from here on: each note's overlaps are looked for in its row alone.
    // The records stay where they are until the end; the rows' sequence says where each stands.
    mRowIndex.Build(mNotes);
    const PianoRollNote* const notes = mNotes.mNotes.data();
    const uint16_t* const sequence = mRowIndex.mSequence.data();
    const uint32_t count = mNotes.mCount;
    const auto maxLength = static_cast<float>(mMaxLength);
    bool changed = false;
    // The notes after the current place stand in start order until a note is pushed past the end: a
    // moved note goes in where its start puts it.
    bool restInOrder = true;
    for (uint32_t place = 0; place < count; ++place)
    {
        const uint16_t index = sequence[place];
        if ((notes[index].mFlags & PianoRollNote::kSelected) == 0)
            continue;
        const float start = notes[index].mStart;
        // The first later start of a selected note, else of any note (a later start less this one is
        // positive: found, the length is set).
        const auto laterStart = [&](uint8_t inFlags)
        {
            for (uint32_t j = place + 1; j < count; ++j)
            {
                const PianoRollNote& next = notes[sequence[j]];
                if (next.mStart > start && next.mStart < maxLength && (next.mFlags & inFlags) == inFlags)
                    return next.mStart - start;
            }
            return -1.0f;
        };
        float length = laterStart(PianoRollNote::kSelected);
        if (length < 0.0f)
            length = laterStart(0);
        if (length < 0.0f && start < static_cast<float>(mTrackLength))
            length = static_cast<float>(mTrackLength) - start;
        if (length >= 0.0f)
            mNotes.mNotes[index].mLength = length;
        bool pushed = false;
        const bool started = ResolveOverlaps(index, &mRowIndex, &pushed);
        restInOrder = restInOrder && !pushed;
        if (started)
            MoveLaterInOrder(mNotes, place, mRowIndex, restInOrder);
        changed = true;
    }
    mRowIndex.Reorder(mNotes);
    if (changed)
    {
        SortAndTrim(mNotes, static_cast<float>(mMaxLength));
        ClearPointer();
        CommitNotes();
    }
    WriteMainNotes();
    SetRangeToHullOfSelection();
    NotifyRange(mRange.data());
    repaint();
    Epilogue();
}

void FreeRoll::CopySelection()
{
    const PianoRollNotes& notes = Displayed();
    const std::array<float, 2>& range = mShowLive ? mLiveRange : mRange;
    mClipboard.mCount = 0;
    for (const PianoRollNote& note : notes)
        if (note.IsSelected())
        {
            PianoRollNote copy = note;
            copy.mStart -= range[0];
            mClipboard.mNotes[mClipboard.mCount++] = copy;
        }
    mClipboardLength = range[1] - range[0];
}

void FreeRoll::PasteClipboard(bool inDeselect)
{
    float position = mRange[0];
    if (mWorkingMode)
    {
        mNotes = mWorking;
        position = mLiveRange[0];
        mRange[0] = position;
        mWorkingMode = false;
    }
    for (PianoRollNote& note : mNotes)
        note.mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
    mRange[1] = position;
    mLiveRange = {position, position};
    NotifyRange(mRange.data());
    for (const PianoRollNote& clip : mClipboard)
    {
        if (!clip.IsSelected())
            continue;
        if (mNotes.mCount >= kFreePianoRollNotes)
            break;
        PianoRollNote copy = clip;
        copy.mStart += position;
        if (copy.mStart >= static_cast<float>(mMaxLength))
            break;
        copy.mPitch = SnapPitch(copy.mRawPitch);
        mNotes.mNotes[mNotes.mCount++] = copy;
        ResolveOverlaps(mNotes.mCount - 1);
    }
    SortAndTrim(mNotes, static_cast<float>(mMaxLength));
    ClearPointer();
    CommitNotes();
    const float pastedAt = mRange[1];
    if (inDeselect)
    {
        for (PianoRollNote& note : mNotes)
            note.mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
        mRange[0] = pastedAt;
        mLiveRange = {pastedAt, pastedAt};
        NotifyRange(mRange.data());
    }
    WriteMainNotes();
    mRange[1] = mRange[0] + mClipboardLength;
}

void FreeRoll::RemoveSelectedFrom(PianoRollNotes& ioNotes) noexcept
{
    for (PianoRollNote& note : ioNotes)
        if (note.IsSelected())
            note.mStart = static_cast<float>(mMaxLength) + 1.0f;
    SortAndTrim(ioNotes, static_cast<float>(mMaxLength));
}

void FreeRoll::DeleteSelectedNotes()
{
    // A pending arrow-key edit is dropped, not taken over.
    mWorkingMode = false;
    RemoveSelectedFrom(mNotes);
    ClearPointer();
    CommitNotes();
    mRange[1] = mRange[0];
    mLiveRange = {mRange[0], mRange[0]};
    NotifyRange(mRange.data());
    WriteMainNotes();
}

void FreeRoll::DuplicateSelection()
{
    const bool anySelected =
        std::any_of(mNotes.begin(), mNotes.end(), [](const auto& inNote) { return inNote.IsSelected(); });
    int newLength = mTrackLength;
    if (anySelected)
    {
        SetRangeToHullOfSelection();
        NotifyRange(mRange.data());
    }
    else
    {
        for (PianoRollNote& note : mNotes)
            note.mFlags |= PianoRollNote::kSelected;
        mRange = {0.0f, static_cast<float>(mTrackLength)};
        newLength = std::min(mMaxLength, 2 * mTrackLength);
    }
    CopySelection();
    mRange[0] = mRange[1];
    PasteClipboard(!anySelected);
    if (newLength - 1 < mMaxLength)
    {
        mTrackLength = newLength;
        WriteTrackLength();
        repaint();
    }
}

void FreeRoll::Duplicate()
{
    Prologue();
    DuplicateSelection();
    Epilogue();
}

void FreeRoll::ShowError(const std::string& inText)
{
    auto* popup = dynamic_cast<JuceVelmoraLib::MessagePopup*>(mPopup.getComponent());
    if (popup == nullptr && mRoot != nullptr)
    {
        popup = dynamic_cast<JuceVelmoraLib::MessagePopup*>(mRoot->GetChild("MessagePopup", true));
        mPopup = popup;
    }
    if (popup == nullptr)
        return;
    popup->SetPopupType(JuceVelmoraLib::IMessagePopup::kErrorKind);
    popup->SetMessage(inText);
    popup->Show();
}

std::string FreeRoll::LoadFile(const std::string& inPath)
{
    const std::string prefix = "An error occured when trying to open the file " + inPath;
    const auto fail = [&](const char* inWhy)
    {
        std::string text = prefix + inWhy;
        ShowError(text);
        return text;
    };
    if (!IsValidUtf8(inPath))
        return fail(". Its name is not valid UTF-8.");
    const juce::String path = ToJuceText(inPath);
    if (inPath.empty() || !juce::File::isAbsolutePath(path) || !juce::File(path).existsAsFile())
        return fail(". The file may be missing.");
    const juce::File file(path);
    auto stream = file.createInputStream();
    if (stream == nullptr || !stream->openedOk())
        return fail(". The file may be corrupted.");
    juce::MidiFile midi;
    bool read = false;
    if (file.getSize() <= kLargestMidiFile)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(file.getSize(), 0)));
        bytes.resize(static_cast<size_t>(std::max(stream->read(bytes.data(), static_cast<int>(bytes.size())), 0)));
        ReplaceMidiEscapeEvents(bytes);
        juce::MemoryInputStream memory(bytes.data(), bytes.size(), false);
        read = midi.readFrom(memory, true);
    }
    if (!read || midi.getTimeFormat() <= 0)
        return fail(". The file is not a valid MIDI file.");
    const double ticks = midi.getTimeFormat();

    mNotes.mCount = 0;
    mShowLive = false;
    mWorkingMode = false;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const juce::MidiMessageSequence* track = midi.getTrack(t);
        for (int e = 0; e < track->getNumEvents(); ++e)
        {
            const juce::MidiMessageSequence::MidiEventHolder* event = track->getEventPointer(e);
            const juce::MidiMessage& message = event->message;
            if (!message.isNoteOn(false) || event->noteOffObject == nullptr || mNotes.mCount >= kFreePianoRollNotes)
                continue;
            const double end = event->noteOffObject->message.getTimeStamp() / ticks;
            if (!(end < static_cast<double>(mMaxLength)))
                continue;
            PianoRollNote note;
            note.mStart = static_cast<float>(message.getTimeStamp() / ticks);
            note.mLength = static_cast<float>(end) - note.mStart;
            note.mPitch = static_cast<uint8_t>(std::clamp(message.getNoteNumber(), 0, 127));
            note.mRawPitch = note.mPitch;
            note.mVelocity = message.getVelocity();
            note.mChannel = static_cast<uint8_t>(message.getChannel());
            mNotes.mNotes[mNotes.mCount++] = note;
        }
    }
    SortAndTrim(mNotes, static_cast<float>(mMaxLength));
    ClearPointer();
    CommitNotes();

    const int top = mMinNote + mRows;
    const auto inRows = [&](int inOffset)
    {
        return std::all_of(mNotes.begin(), mNotes.end(),
                           [&](const PianoRollNote& inNote)
                           { return inNote.mRawPitch + inOffset >= mMinNote && inNote.mRawPitch + inOffset < top; });
    };
    if (mNotes.mCount > 0)
    {
        int low = 127;
        int high = 0;
        for (const PianoRollNote& note : mNotes)
        {
            low = std::min<int>(low, note.mRawPitch);
            high = std::max<int>(high, note.mRawPitch);
        }
        int shift = 0;
        if (low < mMinNote)
        {
            if (high <= top && high + 12 < top)
                do
                    shift += 12;
                while (low + shift < mMinNote && high + shift + 12 < top);
        }
        else if (high >= top)
            while (high + shift >= top && low + shift - 12 >= mMinNote)
                shift -= 12;
        if (shift != 0 && inRows(shift))
        {
            for (PianoRollNote& note : mNotes)
            {
                note.mPitch = static_cast<uint8_t>(note.mPitch + shift);
                note.mRawPitch = static_cast<uint8_t>(note.mRawPitch + shift);
            }
            CommitNotes();
        }
        repaint();
    }
    for (PianoRollNote& note : mNotes)
        if (note.mRawPitch < mMinNote || note.mRawPitch >= top)
            note.mStart = static_cast<float>(mMaxLength) + 1.0f;
    SortAndTrim(mNotes, static_cast<float>(mMaxLength));
    ClearPointer();
    CommitNotes();
    WriteMainNotes();
    return {};
}

} // namespace Velmora::DeclarativeUI
