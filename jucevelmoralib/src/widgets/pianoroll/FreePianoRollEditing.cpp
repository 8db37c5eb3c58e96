// Mouse and key editing of the free piano roll. Every drag event starts again from the main notes,
// so a drag always shows them transformed by the total offset; nothing here allocates.

#include "jucevelmoralib/src/widgets/pianoroll/FreePianoRoll.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

using FreeRoll = FreePianoRoll<kFreePianoRollNotes>;

namespace FreePianoRollEditingDetail {

constexpr uint8_t kHoverBits = PianoRollNote::kHighlighted | PianoRollNote::kHovered;

void Deselect(PianoRollNotes& ioNotes) noexcept
{
    for (PianoRollNote& note : ioNotes)
        note.mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
}

// The range widened to every selected note; (0, 0) when its start passes its end.
std::array<float, 2> WidenToSelection(float inStart, float inEnd, const PianoRollNotes& inNotes) noexcept
{
    for (const PianoRollNote& note : inNotes)
        if (note.IsSelected())
        {
            inStart = std::min(inStart, note.mStart);
            inEnd = std::max(inEnd, note.End());
        }
    return inStart > inEnd ? std::array<float, 2>{0.0f, 0.0f} : std::array<float, 2>{inStart, inEnd};
}

} // namespace FreePianoRollEditingDetail

using namespace FreePianoRollEditingDetail;

void FreeRoll::EmitHovered(int inNote)
{
    if (mHoveredSignal != nullptr)
        (*mHoveredSignal)(inNote);
}

float FreeRoll::SnapDelta(float inDelta, float inReference) const noexcept
{
    const float fraction = inReference - std::floor(inReference);
    const float whole = std::floor(inDelta);
    const float part = inDelta - whole;
    if (part < 0.5f * (1.0f - fraction))
        return whole;
    if (part >= 1.0f - 0.5f * fraction)
        return std::ceil(inDelta);
    return whole + 1.0f - fraction;
}

void FreeRoll::UpdateHoveredNote(const juce::MouseEvent& inEvent)
{
    const float row = RowOfY(static_cast<float>(inEvent.y));
    EmitHovered(mMinNote + static_cast<int>(row));
    const float step = StepOfX(static_cast<float>(inEvent.x));
    mHovered = -1;
    for (uint32_t i = 0; i < mNotes.mCount; ++i)
    {
        const PianoRollNote& note = mNotes.mNotes[i];
        if (static_cast<float>(note.mPitch - mMinNote) == std::floor(row) && note.mStart <= step && step < note.End())
        {
            mHovered = static_cast<int>(i);
            break;
        }
    }
    if (mHovered >= 0)
    {
        const PianoRollNote& note = mNotes.mNotes[static_cast<size_t>(mHovered)];
        if (note.mLength == 0.0f)
            return;
        if (inEvent.mods.isCommandDown())
            mMode = EditMode::Velocity;
        else if (inEvent.mods.isShiftDown())
            mMode = EditMode::ToggleSelection;
        else
        {
            const float stepWidth = StepWidth();
            const float offset = static_cast<float>(inEvent.x) - note.mStart * stepWidth;
            const float noteWidth = note.mLength * stepWidth;
            const float grab = std::min(15.0f * GetScale(), 0.3f * noteWidth);
            mMode = offset < grab ? EditMode::ResizeStart
                                  : (offset >= noteWidth - grab ? EditMode::ResizeEnd : EditMode::Move);
        }
    }
    else if (mMode != EditMode::RubberBand)
        mMode = EditMode::None;
}

void FreeRoll::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    const int previous = mHovered;
    UpdateHoveredNote(inEvent);
    switch (mMode)
    {
    case EditMode::ResizeStart:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case EditMode::ResizeEnd:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case EditMode::Move:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    case EditMode::Velocity:
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    }
    if (previous == mHovered)
        return;
    PianoRollNotes& notes = Displayed();
    if (previous >= 0 && static_cast<uint32_t>(previous) < notes.mCount)
        notes.mNotes[static_cast<size_t>(previous)].mFlags &= static_cast<uint8_t>(~PianoRollNote::kHovered);
    if (mHovered >= 0 && static_cast<uint32_t>(mHovered) < notes.mCount)
        notes.mNotes[static_cast<size_t>(mHovered)].mFlags |= PianoRollNote::kHovered;
    NotifyNotes(notes);
    repaint();
}

void FreeRoll::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    EmitHovered(-1);
}

void FreeRoll::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    TakeOverWorking();
    UpdateHoveredNote(inEvent);
    mDownPoint = {StepOfX(inEvent.position.x), RowOfY(inEvent.position.y)};
    for (PianoRollNote& note : mNotes)
        note.mFlags &= static_cast<uint8_t>(~kHoverBits);
    const bool shift = inEvent.mods.isShiftDown();
    if (mMode != EditMode::None && mHovered >= 0)
    {
        PianoRollNote& note = mNotes.mNotes[static_cast<size_t>(mHovered)];
        if (!note.IsSelected())
        {
            if (!shift)
            {
                Deselect(mNotes);
                mRange = {0.0f, 0.0f};
                NotifyRange(mRange.data());
                note.mFlags |= PianoRollNote::kSelected;
                mRange = {note.mStart, note.End()};
                NotifyRange(mRange.data());
            }
            else
            {
                note.mFlags |= PianoRollNote::kSelected;
                if (mRange[0] == mRange[1])
                {
                    mRange = {note.mStart, note.End()};
                    NotifyRange(mRange.data());
                }
            }
        }
        else if (mMode == EditMode::ToggleSelection)
        {
            note.mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
            mRange = WidenToSelection(std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), mNotes);
            NotifyRange(mRange.data());
            mHovered = -1;
            NotifyRange(mRange.data());
        }
    }
    else if (mMode == EditMode::None)
    {
        const auto step = static_cast<float>(juce::roundToInt(StepOfX(inEvent.position.x)));
        if (!shift)
        {
            Deselect(mNotes);
            mRange = {step, step};
            mLiveRange = mRange;
            NotifyRange(mRange.data());
        }
        else
        {
            std::array<float, 2> range = mRange;
            if (range[0] == range[1])
                range = {std::min(range[0], step), std::max(range[0], step)};
            else if (std::abs(range[1] - step) <= std::abs(range[0] - step))
                range[1] = step;
            else
                range[0] = step;
            mRange = WidenToSelection(std::max(range[0], 0.0f), range[1], mNotes);
            NotifyRange(mRange.data());
        }
    }
    mWorking = mNotes;
    mWorkingMode = true;
    if (mMode == EditMode::Move)
        mShowLive = true;
    NotifyNotes(mNotes);
    repaint();
}

void FreeRoll::ResizeSelectedNotes(float inDelta, bool inResolve)
{
    // Resizing keeps every pitch: the rows stay valid through the whole pass.
    if (inResolve)
        mRowIndex.Build(Displayed());
    for (uint32_t i = mWorking.mCount; i-- > 0;)
    {
        PianoRollNote& note = mWorking.mNotes[i];
        if (!note.IsSelected())
            continue;
        if (inDelta < 0.1f - note.mLength)
            note.mLength = 0.1f;
        else
            note.mLength += std::min(inDelta, static_cast<float>(mMaxLength) - note.mStart);
        if (inResolve)
            ResolveOverlaps(i, &mRowIndex);
    }
}

void FreeRoll::MoveSelectedNotes(int inSemitones, float inSteps)
{
    if (mHovered < 0)
    {
        const auto first =
            std::find_if(mWorking.begin(), mWorking.end(), [](const auto& inNote) { return inNote.IsSelected(); });
        if (first == mWorking.end())
            return;
        mHovered = static_cast<int>(first - mWorking.begin());
    }
    const PianoRollNotes& reference = static_cast<uint32_t>(mHovered) < mNotes.mCount ? mNotes : mWorking;
    const float referenceStart = reference.mNotes[static_cast<size_t>(mHovered)].mStart;
    float steps = inSteps;
    if (!mDragStarted)
    {
        const float size = std::abs(steps);
        if (size > 1.0f)
            mDragStarted = true;
        if ((size > 1.0f || size < 0.2f) && !mNoSnap)
            steps = SnapDelta(steps, referenceStart);
    }
    else if (!mNoSnap)
        steps = SnapDelta(steps, referenceStart);

    int lowSemis = std::numeric_limits<int>::lowest();
    int highSemis = std::numeric_limits<int>::max();
    float lowSteps = std::numeric_limits<float>::lowest();
    float highSteps = std::numeric_limits<float>::max();
    for (const PianoRollNote& note : mWorking)
        if (note.IsSelected())
        {
            lowSemis = std::max(lowSemis, mMinNote - note.mPitch);
            highSemis = std::min(highSemis, mMinNote + mRows - 1 - note.mPitch);
            lowSteps = std::max(lowSteps, -note.mStart);
            highSteps = std::min(highSteps, static_cast<float>(mMaxLength) - note.End());
        }
    const int semitones = std::min(std::max(inSemitones, lowSemis), highSemis);
    steps = lowSteps > highSteps ? lowSteps : std::clamp(steps, lowSteps, highSteps);
    for (PianoRollNote& note : mWorking)
        if (note.IsSelected())
        {
            note.mStart += steps;
            // Rows never reach 128, so the raw pitch stops at the last MIDI note.
            note.mRawPitch = static_cast<uint8_t>(std::clamp(note.mRawPitch + semitones, 0, 127));
            note.mPitch = SnapPitch(note.mRawPitch);
        }
    // The pitches are final from here on.
    mRowIndex.Build(Displayed());
    for (uint32_t i = 0; i < mWorking.mCount; ++i)
        if (mWorking.mNotes[i].IsSelected())
            ResolveOverlaps(i, &mRowIndex);
    mLiveRange = {mRange[0] + steps, mRange[1] + steps};
    NotifyRange(mLiveRange.data());
}

bool FreeRoll::ResolveOverlaps(size_t inIndex, const PianoRollRows* inRows, bool* outPushed)
{
    PianoRollNotes& notes = Displayed();
    if (inIndex >= notes.mCount)
        return false;
    bool started = false;
    PianoRollNote* const all = notes.mNotes.data();
    PianoRollNote& moved = all[inIndex];
    const auto maxLength = static_cast<float>(mMaxLength);
    // False once the note has no length left: it overlaps nothing any more.
    const auto resolve = [&](uint32_t inOther)
    {
        PianoRollNote& other = all[inOther];
        // Most notes lie clear of the note: tested first, as a crowded row is walked once for each of
        // its notes.
        if (!(other.mStart < moved.End() && moved.mStart < other.End()))
            return true;
        if (inOther == inIndex)
            return true;
        // A note already pushed past the end waits for the next trim.
        if (!(other.mStart < maxLength))
            return true;
        if (other.mPitch != moved.mPitch || !(other.mLength > 0.0f))
            return true;
        if (other.IsSelected())
        {
            if (moved.mStart < other.mStart)
                moved.mLength = other.mStart - moved.mStart;
            else
            {
                const float end = moved.End();
                moved.mStart = other.End();
                moved.mLength = end - other.End();
                started = true;
            }
        }
        else if (other.mStart + 0.1f > moved.mStart)
        {
            other.mStart = maxLength + 1.0f;
            if (outPushed != nullptr)
                *outPushed = true;
        }
        else
            other.mLength = moved.mStart - other.mStart;
        return moved.mLength > 0.0f;
    };
    if (!(moved.mLength > 0.0f))
        return false;
    if (inRows != nullptr)
    {
        const uint16_t* const end = inRows->RowEnd(moved.mPitch);
        for (const uint16_t* other = inRows->RowBegin(moved.mPitch); other != end; ++other)
            if (!resolve(*other))
                break;
    }
    else
        for (uint32_t j = 0; j < notes.mCount; ++j)
            if (!resolve(j))
                break;
    return started;
}

void FreeRoll::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<float> grid(StepOfX(inEvent.position.x), RowOfY(inEvent.position.y));
    mNoSnap = inEvent.mods.isCommandDown();
    mWorking = mNotes;
    const juce::Point<float> delta = grid - mDownPoint;
    const bool hovered = mHovered >= 0 && static_cast<uint32_t>(mHovered) < mNotes.mCount;
    const bool edit = !inEvent.mods.isPopupMenu();
    if (edit)
    {
        switch (mMode)
        {
        case EditMode::ResizeStart:
        case EditMode::ResizeEnd:
        {
            float steps = delta.x;
            if (!mDragStarted && std::abs(steps) > 1.0f)
                mDragStarted = true;
            if (mDragStarted && !mNoSnap && hovered)
            {
                const PianoRollNote& note = mNotes.mNotes[static_cast<size_t>(mHovered)];
                steps = SnapDelta(steps, mMode == EditMode::ResizeStart ? note.mStart : note.End());
            }
            if (mMode == EditMode::ResizeEnd)
            {
                ResizeSelectedNotes(steps, true);
                break;
            }
            mRowIndex.Build(Displayed());
            for (uint32_t i = 0; i < mWorking.mCount; ++i)
            {
                PianoRollNote& note = mWorking.mNotes[i];
                if (!note.IsSelected())
                    continue;
                float w = steps;
                if (note.mLength - w < 0.1f)
                    w = note.mLength - 0.1f;
                else if (note.mStart + w < 0.0f)
                    w = -note.mStart;
                note.mStart += w;
                note.mLength -= w;
                ResolveOverlaps(i, &mRowIndex);
            }
            break;
        }
        case EditMode::Move:
            if (inEvent.mods.isAltDown())
            {
                const uint32_t sources = mNotes.mCount;
                for (uint32_t i = 0; i < sources && mWorking.mCount < kFreePianoRollNotes; ++i)
                    if (mWorking.mNotes[i].IsSelected())
                    {
                        mWorking.mNotes[mWorking.mCount++] = mWorking.mNotes[i];
                        mWorking.mNotes[i].mFlags &= static_cast<uint8_t>(~PianoRollNote::kSelected);
                    }
            }
            MoveSelectedNotes(static_cast<int>(delta.y), delta.x);
            break;
        case EditMode::Velocity:
        {
            const int pixels = juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y);
            const auto change =
                static_cast<int>(-static_cast<float>(pixels) * 127.0f / (static_cast<float>(getHeight()) * 0.05f));
            for (PianoRollNote& note : mWorking)
                if (note.IsSelected())
                    note.mVelocity = static_cast<uint8_t>(note.mVelocity +
                                                          std::clamp(change, 1 - note.mVelocity, 127 - note.mVelocity));
            break;
        }
        default:
        {
            mMode = EditMode::RubberBand;
            mShowLive = true;
            const float x0 = std::min(grid.x, mDownPoint.x);
            const float y0 = std::min(grid.y, mDownPoint.y);
            mRubberBand = {x0, y0, std::abs(grid.x - mDownPoint.x), std::abs(grid.y - mDownPoint.y)};
            for (PianoRollNote& note : mWorking)
            {
                const auto row = static_cast<float>(note.mPitch - mMinNote);
                const bool inside = std::min(note.End(), mRubberBand.getRight()) - std::max(note.mStart, x0) > 0.0f &&
                                    std::min(row + 1.0f, mRubberBand.getBottom()) - std::max(row, y0) > 0.0f;
                if (inside)
                    note.mFlags ^= PianoRollNote::kSelected;
            }
            auto a = static_cast<float>(juce::roundToInt(x0));
            auto b = static_cast<float>(juce::roundToInt(mRubberBand.getRight()));
            if (mRange[0] != mRange[1])
            {
                a = std::min(a, mRange[0]);
                b = std::max(b, mRange[1]);
            }
            mLiveRange = WidenToSelection(std::max(a, 0.0f), b, mWorking);
            NotifyRange(mLiveRange.data());
            repaint();
            break;
        }
        }
    }
    NotifyNotes(mWorking);
    const bool stillHovered = mHovered >= 0 && static_cast<uint32_t>(mHovered) < mWorking.mCount;
    EmitHovered(stillHovered ? mWorking.mNotes[static_cast<size_t>(mHovered)].mPitch
                             : mMinNote + static_cast<int>(grid.y));
    if (edit && mMode != EditMode::None)
        repaint();
}

void FreeRoll::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mDragStarted = false;
    mWorkingMode = false;
    mShowLive = false;
    const float dx = StepOfX(inEvent.position.x) - mDownPoint.x;
    const float dy = RowOfY(inEvent.position.y) - mDownPoint.y;
    const auto takeOver = [&]
    {
        mNotes = mWorking;
        SortAndTrim(mNotes, static_cast<float>(mMaxLength));
        ClearPointer();
        CommitNotes();
        WriteMainNotes();
    };
    bool paint = true;
    switch (mMode)
    {
    case EditMode::ResizeStart:
    case EditMode::ResizeEnd:
        if (dx != 0.0f)
            takeOver();
        break;
    case EditMode::Move:
        if (dx != 0.0f || static_cast<int>(dy) != 0)
        {
            takeOver();
            mRange = {std::max(mLiveRange[0], 0.0f), std::min(mLiveRange[1], static_cast<float>(mMaxLength))};
            NotifyRange(mRange.data());
        }
        break;
    case EditMode::RubberBand:
        mRange = mLiveRange;
        mNotes = mWorking;
        WriteMainNotes();
        mMode = EditMode::None;
        break;
    case EditMode::Velocity:
        if (dy != 0.0f)
        {
            mNotes = mWorking;
            WriteMainNotes();
        }
        break;
    default:
        paint = false;
        break;
    }
    ResetKeyCursor();
    PlaceKeyCursor();
    if (paint)
        repaint();
}

void FreeRoll::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    UpdateHoveredNote(inEvent);
    const auto finish = [&]
    {
        SortAndTrim(mNotes, static_cast<float>(mMaxLength));
        ClearPointer();
        CommitNotes();
        mWorkingMode = false;
        ResetKeyCursor();
        PlaceKeyCursor();
        WriteMainNotes();
        repaint();
    };
    if (mHovered >= 0)
    {
        mNotes.mNotes[static_cast<size_t>(mHovered)].mStart = static_cast<float>(mMaxLength) + 1.0f;
        finish();
        return;
    }
    const int pitch = static_cast<int>(static_cast<float>(mMinNote) + RowOfY(static_cast<float>(inEvent.y)));
    if (pitch >= mMinNote && pitch < mMinNote + mRows &&
        PianoRollScales::Contains(PianoRollScales::Mask(mScale), pitch))
    {
        const float cell = std::floor(StepOfX(static_cast<float>(inEvent.x)));
        bool removed = false;
        for (PianoRollNote& note : mNotes)
            if (std::floor(note.mStart) == cell && note.mPitch == pitch)
            {
                note.mStart = static_cast<float>(mMaxLength) + 1.0f;
                removed = true;
            }
        if (removed)
        {
            SortAndTrim(mNotes, static_cast<float>(mMaxLength));
            ClearPointer();
            CommitNotes();
        }
        if (mNotes.mCount < kFreePianoRollNotes && cell >= 0.0f && cell < static_cast<float>(mMaxLength))
        {
            PianoRollNote note;
            note.mStart = cell;
            note.mLength = 1.0f;
            note.mPitch = static_cast<uint8_t>(pitch);
            note.mRawPitch = note.mPitch;
            note.mVelocity = 100;
            note.mFlags = PianoRollNote::kSelected;
            mNotes.mNotes[mNotes.mCount++] = note;
            mRange = {cell, cell + 1.0f};
            mLiveRange = mRange;
            NotifyRange(mRange.data());
        }
    }
    finish();
}

void FreeRoll::ArrowEdit(float inSteps, int inSemitones, float inLength, float inFraction, bool inOnGrid)
{
    mSaved = mWorking;
    mWorking = mNotes;
    mWorkingMode = true;
    mNoSnap = true;
    ResizeSelectedNotes(inLength, false);
    MoveSelectedNotes(inSemitones, inSteps);
    SortAndTrim(mWorking, static_cast<float>(mMaxLength));
    ClearPointer();
    CommitNotes();
    // Pressing on against a bound, or onto a pitch the scale snaps back, leaves the notes as they were:
    // the offsets do not pile up.
    if (!mWorking.SameStoredNotes(mSaved))
    {
        mKey.mSteps = inSteps;
        mKey.mSemitones = inSemitones;
        mKey.mLength = inLength;
        mKey.mFraction = inFraction;
        mKey.mOnGrid = inOnGrid;
    }
    mNoSnap = false;
    mDragStarted = false;
    mBlock.Pack(mWorking);
    WriteBlock();
    NotifyNotes(mWorking);
}

bool FreeRoll::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const bool command = mods.isCommandDown() || mods.isCtrlDown();
    const bool shift = mods.isShiftDown();
    const int code = inKey.getKeyCode();
    const int letter = (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
    const auto placeCursor = [this]
    {
        ResetKeyCursor();
        PlaceKeyCursor();
    };
    if (command && letter == 'A')
    {
        TakeOverWorking();
        float start = std::numeric_limits<float>::max();
        float end = std::numeric_limits<float>::lowest();
        for (PianoRollNote& note : mNotes)
        {
            note.mFlags |= PianoRollNote::kSelected;
            start = std::min(start, note.mStart);
            end = std::max(end, note.End());
        }
        mRange = mNotes.mCount == 0 ? std::array<float, 2>{0.0f, 0.0f} : std::array<float, 2>{start, end};
        NotifyRange(mRange.data());
        placeCursor();
        NotifyNotes(mNotes);
    }
    else if (command && letter == 'C')
        CopySelection();
    else if (command && letter == 'D')
    {
        TakeOverWorking();
        DuplicateSelection();
        placeCursor();
    }
    else if (command && letter == 'V')
    {
        PasteClipboard(false);
        placeCursor();
    }
    else if (command && letter == 'X')
    {
        CopySelection();
        DeleteSelectedNotes();
        placeCursor();
    }
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        DeleteSelectedNotes();
        placeCursor();
    }
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ||
             code == juce::KeyPress::rightKey)
    {
        if (mKey.mIndex < 0 || static_cast<uint32_t>(mKey.mIndex) >= mNotes.mCount)
            return false;
        float steps = mKey.mSteps;
        int semitones = mKey.mSemitones;
        float length = mKey.mLength;
        float fraction = mKey.mFraction;
        bool onGrid = mKey.mOnGrid;
        const bool right = code == juce::KeyPress::rightKey;
        if (code == juce::KeyPress::upKey)
            semitones += shift ? 12 : 1;
        else if (code == juce::KeyPress::downKey)
            semitones -= shift ? 12 : 1;
        else if (shift)
            length += (right ? 1.0f : -1.0f) * (command ? 0.025f : 1.0f);
        else if (command)
        {
            steps += right ? 0.025f : -0.025f;
            const float position = mNotes.mNotes[static_cast<size_t>(mKey.mIndex)].mStart + steps;
            fraction = position - std::floor(position);
            onGrid = fraction == 0.0f;
        }
        else if (fraction == 0.0f)
        {
            steps += right ? 1.0f : -1.0f;
            onGrid = true;
        }
        else
        {
            if (right)
                steps += onGrid ? fraction : 1.0f - fraction;
            else
                steps -= onGrid ? 1.0f - fraction : fraction;
            onGrid = !onGrid;
        }
        ArrowEdit(steps, semitones, length, fraction, onGrid);
    }
    else
        return false;
    repaint();
    return true;
}

} // namespace Velmora::DeclarativeUI
