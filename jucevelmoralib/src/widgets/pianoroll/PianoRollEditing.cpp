// Mouse and key editing of the step piano roll and the grid operations they call.

#include "jucevelmoralib/src/widgets/pianoroll/PianoRoll.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

namespace PianoRollEditingDetail {

// The popup-menu click: the right button, or any button with Ctrl held.
bool IsPopupClick(const juce::ModifierKeys& inMods) noexcept
{
    constexpr int kPopupFlags = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;
    return (inMods.getRawFlags() & kPopupFlags) != 0;
}

} // namespace PianoRollEditingDetail

using PianoRollEditingDetail::IsPopupClick;

juce::Point<int> PianoRoll::OriginInTopLevel() const
{
    const juce::Component* top = getTopLevelComponent();
    return top == this ? juce::Point<int>() : top->getLocalPoint(this, juce::Point<int>());
}

PianoRoll::Cell PianoRoll::CellAt(juce::Point<int> inPosition) const
{
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return {-1, -1};
    const int x = std::clamp(inPosition.x, 0, w);
    const int y = std::clamp(inPosition.y, 0, h);
    // The right and bottom edges belong to the last step and row.
    const int step = std::min(static_cast<int>(static_cast<int64_t>(x) * mSteps / w), static_cast<int>(mSteps) - 1);
    const int row = std::min(static_cast<int>(static_cast<int64_t>(y) * mRows / h), static_cast<int>(mRows) - 1);
    return {row, step};
}

float PianoRoll::HalfStepAt(int inX) const
{
    const int w = std::max(1, getWidth());
    const int x = std::clamp(inX, 0, w);
    const float half = static_cast<float>(static_cast<int>(2.0f * static_cast<float>(x) * static_cast<float>(mSteps) /
                                                           static_cast<float>(w))) *
                       0.5f;
    return std::min(half, static_cast<float>(mSteps) - 0.5f);
}

int32_t PianoRoll::HalfStepNoteStart(int32_t inRow, float inHalfStep) const
{
    for (int32_t s = std::min(static_cast<int32_t>(inHalfStep), static_cast<int32_t>(mSteps) - 1); s >= 0; --s)
        if (Length(inRow, s) > inHalfStep - static_cast<float>(s))
            return s;
    return -1;
}

int32_t PianoRoll::FindNoteStart(int32_t inRow, int32_t inStep) const
{
    if (!Inside(inRow, inStep) || mLengths.Empty())
        return -1;
    for (int32_t d = 0; d <= inStep; ++d)
        if (mLengths.At(inRow, inStep - d) > static_cast<float>(d))
            return inStep - d;
    return -1;
}

bool PianoRoll::ColumnFull(int32_t inStep, int32_t inExceptRow) const
{
    if (mMaxStepsPerColumn >= mRows || mLengths.Empty())
        return false;
    uint32_t count = 0;
    for (uint32_t r = 0; r < mRows; ++r)
        if (static_cast<int32_t>(r) != inExceptRow && mLengths.At(static_cast<int>(r), inStep) > 0.0f)
            ++count;
    return count >= mMaxStepsPerColumn;
}

void PianoRoll::ResetCell(int32_t inRow, int32_t inStep)
{
    mLengths.At(inRow, inStep) = 0.0f;
    if (Bound(SequencerParam1State) && !mParam1.Empty())
        mParam1.At(inRow, inStep) = mParam1Default;
    if (Bound(SequencerParam2State) && !mParam2.Empty())
        mParam2.At(inRow, inStep) = mParam2Default;
}

void PianoRoll::UpdateHover(int inX, int inY, bool inShift)
{
    if (mRows == 0 || mSteps == 0)
        return;
    const auto [row, step] = CellAt({inX, inY});
    const float columnWidth = static_cast<float>(getWidth()) / static_cast<float>(mSteps);
    const float rowHeight = static_cast<float>(getHeight()) / static_cast<float>(mRows);
    const float half = HalfStepAt(inX);
    const int32_t start = mLengthInHalfSteps ? HalfStepNoteStart(row, half) : FindNoteStart(row, step);
    mHovered = start >= 0 ? Cell{row, start} : Cell{row, step};
    const auto x = static_cast<float>(inX);
    if (Bound(TrackLength) && static_cast<size_t>(row) < mTrackLengths.size())
    {
        const float handle = mTrackLengths[static_cast<size_t>(row)] * columnWidth;
        if (std::abs(x - handle) < columnWidth / 3.0f)
        {
            mDragMode = DragTrackLength;
            return;
        }
    }
    if (start < 0)
    {
        if (mDragMode != DragRubberBand)
            mDragMode = DragNone;
        return;
    }
    const float length = Length(row, start);
    const bool param1 = Bound(SequencerParam1State);
    const bool param2 = Bound(SequencerParam2State);
    if (!mEnableStepEdit)
    {
        mDragMode = !mEnableDragTopStep ? DragNone : (param2 && inShift) ? DragParam2 : param1 ? DragParam1 : DragNone;
        return;
    }
    const float last = static_cast<float>(start) - 1.0f + length;
    const float zone = (mLengthInHalfSteps && length < 1.0f) ? columnWidth / 6.0f : columnWidth / 3.0f;
    const float left = static_cast<float>(start) * columnWidth;
    const float right = mLengthInHalfSteps ? last * columnWidth + columnWidth
                                           : static_cast<float>(static_cast<int>(last) + 1) * columnWidth;
    const bool onLast = mLengthInHalfSteps ? std::abs(half - last) <= 0.5f : step == static_cast<int>(last);
    const float rowTop = static_cast<float>(row) * rowHeight;
    const auto y = static_cast<float>(inY);
    if (step == start && mEnableNotesResizing && x > left && x < left + zone)
        mDragMode = DragResizeStart;
    else if (onLast && mEnableNotesResizing && x > right - zone && x < right)
        mDragMode = DragResizeEnd;
    else if (mEnableDragTopStep && y >= rowTop && y < rowTop + rowHeight / 4.0f &&
             GetParamSlots().size() > SequencerParam1State)
    {
        if (param1)
            mDragMode = (param2 && inShift) ? DragParam2 : DragParam1;
        else
            mDragMode = (param2 && inShift) ? DragParam2 : DragMove;
    }
    else
        mDragMode = DragMove;
}

void PianoRoll::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    const Cell before = mHovered;
    UpdateHover(inEvent.x, inEvent.y, inEvent.mods.isShiftDown());
    switch (mDragMode)
    {
    case DragResizeStart:
        setMouseCursor(mEnableNotesResizing ? juce::MouseCursor::LeftEdgeResizeCursor
                                            : juce::MouseCursor::NormalCursor);
        break;
    case DragResizeEnd:
        setMouseCursor(mEnableNotesResizing ? juce::MouseCursor::RightEdgeResizeCursor
                                            : juce::MouseCursor::NormalCursor);
        break;
    case DragMove:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    case DragTrackLength:
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        break;
    case DragParam1:
    case DragParam2:
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    }
    if (mDragMode != DragNone && before != mHovered)
        NotifyEditedNote();
}

void PianoRoll::mouseDown(const juce::MouseEvent& inEvent)
{
    ClearEditState();
    mPressOrigin = OriginInTopLevel();
    SmartComponent::mouseDown(inEvent);
    const Cell pressed = CellAt(inEvent.getPosition());
    const int32_t row = pressed.first;
    const int32_t step = pressed.second;
    if (!mSelection.empty())
    {
        const bool inSelected =
            std::any_of(mSelection.begin(), mSelection.end(),
                        [&](const Cell& inCell)
                        {
                            return inCell.first == row && step >= inCell.second &&
                                   static_cast<float>(step) <
                                       static_cast<float>(inCell.second) + Length(inCell.first, inCell.second);
                        });
        if (!inSelected)
        {
            mSelection.clear();
            repaint();
            return;
        }
    }
    if (row < 0)
        return;
    if (mLengthInHalfSteps)
    {
        const float half = HalfStepAt(inEvent.x);
        const int32_t start = HalfStepNoteStart(row, half);
        mEditRow = row;
        mEditStep = start >= 0 ? start : static_cast<int32_t>(half);
    }
    else
    {
        const int32_t start = FindNoteStart(row, step);
        mEditRow = row;
        mEditStep = start >= 0 ? start : step;
    }
    mPressLength = mCurrentLength = Length(mEditRow, mEditStep);
    repaint();
}

void PianoRoll::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<int> position = inEvent.getPosition() + (OriginInTopLevel() - mPressOrigin);
    const auto [row, step] = CellAt(position);
    if (row < 0)
        return;
    if (IsPopupClick(inEvent.mods))
    {
        if (RemoveNoteAt(row, step, true))
            repaint();
        return;
    }
    if (mEdited != mHovered)
        mEdited = {-1, -1};
    const float columnWidth = static_cast<float>(getWidth()) / static_cast<float>(std::max(1u, mSteps));
    const auto steps = static_cast<int32_t>(mSteps);
    const auto rows = static_cast<int32_t>(mRows);
    const int pixelsFromPress = juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y);
    bool paint = false;
    switch (mDragMode)
    {
    case DragResizeStart:
    {
        if (!mEnableNotesResizing)
            break;
        int32_t d = step - mEditStep;
        if (!mSelection.empty())
        {
            for (const auto& [r, s] : mSelection)
                d = std::min(std::max(d, -s), static_cast<int32_t>(std::ceil(Length(r, s))) - 1);
            mStepDelta = d;
            mCurrentLength = std::max(1.0f, mPressLength - static_cast<float>(d));
        }
        else if (mLengthInHalfSteps)
        {
            mStepDelta =
                mPressLength - static_cast<float>(d) >= 0.5f ? d : static_cast<int32_t>(std::ceil(mPressLength)) - 1;
            const bool whole = mPressLength == std::floor(mPressLength);
            mCurrentLength = std::max(whole ? 1.0f : 0.5f, mPressLength - static_cast<float>(d));
        }
        else
        {
            mStepDelta = mPressLength - static_cast<float>(d) >= 1.0f ? d : static_cast<int32_t>(mPressLength) - 1;
            mCurrentLength = std::max(1.0f, mPressLength - static_cast<float>(d));
        }
        paint = true;
        break;
    }
    case DragResizeEnd:
    {
        if (!mEnableNotesResizing)
            break;
        float low = 1.0f - mPressLength;
        float high = static_cast<float>(steps - 1 - mEditStep);
        for (const auto& [r, s] : mSelection)
        {
            low = std::max(low, 1.0f - Length(r, s));
            high = std::min(high, static_cast<float>(steps - 1 - s));
        }
        // An empty pressed cell can leave the bounds crossed: the upper one wins.
        float e = 0.0f;
        if (mLengthInHalfSteps)
            e = std::min(
                std::max(HalfStepAt(position.x) + 0.5f - (static_cast<float>(mEditStep) + mPressLength), low - 0.5f),
                high);
        else
            e = std::min(std::max(static_cast<float>(step - mEditStep - static_cast<int32_t>(mPressLength) + 1), low),
                         high);
        mEndDelta = static_cast<int32_t>(e);
        mCurrentLength = mPressLength + e;
        paint = true;
        break;
    }
    case DragMove:
    {
        const Cell press = CellAt(inEvent.mouseDownPosition.roundToInt());
        int32_t rowDelta = row - press.first;
        int32_t stepDelta =
            std::clamp(step - press.second, -mEditStep,
                       std::max(-mEditStep, steps - (mEditStep + static_cast<int32_t>(std::ceil(mPressLength)))));
        for (const auto& [r, s] : mSelection)
        {
            rowDelta = std::clamp(rowDelta, -r, rows - 1 - r);
            stepDelta =
                std::clamp(stepDelta, -s, std::max(-s, steps - (s + static_cast<int32_t>(std::ceil(Length(r, s))))));
        }
        mRowDelta = rowDelta;
        mStepDelta = stepDelta;
        paint = true;
        break;
    }
    case DragTrackLength:
    {
        if (!Inside(mEditRow, 0))
            break;
        const float x =
            std::clamp(static_cast<float>(position.x) + columnWidth / 2.0f, 0.0f, static_cast<float>(getWidth()));
        const auto length =
            static_cast<int32_t>(x * static_cast<float>(steps) / static_cast<float>(std::max(1, getWidth())));
        if (length <= steps)
        {
            if (mPolyrhythm)
                mTrackLengths[static_cast<size_t>(mEditRow)] = static_cast<float>(length);
            else
                std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(length));
            VLOG_AT("gui", CLog::kDebug, "[PianoRoll Row ", mEditRow, "]: Moving Track Length to ", length);
        }
        paint = true;
        break;
    }
    case DragParam1:
        AdjustNoteParam1(mEditRow, mEditStep, -static_cast<float>(pixelsFromPress) * mParam1Sensitivity);
        NotifyEditedNote();
        if (!mEnableStepEdit)
            repaint();
        return;
    case DragParam2:
        DragNoteValue(mParam2, mParam2DragStart, mEditRow, mEditStep,
                      -static_cast<float>(pixelsFromPress) * mParam2Sensitivity);
        break;
    default:
        if (mMultiSelect)
        {
            const Cell press = CellAt(inEvent.mouseDownPosition.roundToInt());
            if (Cell{row, step} != press)
            {
                mDragMode = DragRubberBand;
                const int32_t firstStep = std::min(press.second, step);
                const int32_t firstRow = std::min(press.first, row);
                mSelectionRect = {firstStep, firstRow, std::abs(step - press.second) + 1,
                                  std::abs(row - press.first) + 1};
                SelectNotesInRect(firstStep, firstRow, mSelectionRect.getWidth(), mSelectionRect.getHeight());
                paint = true;
            }
        }
        else if (mFreeDraw)
        {
            mDragMode = DragFreeDraw;
            AddNoteAt(row, step);
            mEditRow = row;
            mEditStep = step;
            mStepDelta = mEndDelta = mRowDelta = 0;
            WriteModelToParams();
            paint = true;
        }
        else
            mDragMode = DragNone;
        break;
    }
    NotifyEditedNote();
    if (paint)
        repaint();
}

void PianoRoll::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    std::vector<float> lengths;
    if (mMultiSelect)
        for (const auto& [r, s] : mSelection)
            lengths.push_back(Length(r, s));
    const bool useSelection = mMultiSelect && !mSelection.empty();
    bool changed = false;
    if (mDragMode == DragResizeStart && mEnableNotesResizing)
    {
        if (useSelection)
            for (auto& [r, s] : mSelection)
            {
                changed |= MoveNoteStart(r, s, s + mStepDelta);
                s += mStepDelta;
            }
        else
            changed |= MoveNoteStart(mEditRow, mEditStep, mEditStep + mStepDelta);
    }
    else if (mDragMode == DragResizeEnd && mEnableNotesResizing)
    {
        const float change = mCurrentLength - mPressLength;
        const auto setEnd = [&](int32_t inRow, int32_t inStart, float inLength)
        {
            return mLengthInHalfSteps
                       ? SetNoteEndInHalfSteps(inRow, inStart, static_cast<float>(inStart) + inLength + change - 1.0f)
                       : SetNoteEnd(inRow, inStart, inStart + static_cast<int32_t>(inLength + change) - 1);
        };
        if (useSelection)
            for (size_t i = 0; i < mSelection.size(); ++i)
                changed |= setEnd(mSelection[i].first, mSelection[i].second, lengths[i]);
        else
            changed |= setEnd(mEditRow, mEditStep, Length(mEditRow, mEditStep));
    }
    else if (mDragMode == DragMove)
    {
        const bool copy = inEvent.mods.isAltDown();
        const int32_t lastRow = static_cast<int32_t>(mRows) - 1;
        if (useSelection)
            for (size_t i = 0; i < mSelection.size(); ++i)
            {
                auto& [r, s] = mSelection[i];
                const int32_t newRow = std::min(lastRow, r + mRowDelta);
                const int32_t newStep = s + mStepDelta;
                if (MoveNote(r, s, newRow, newStep, copy, lengths[i]))
                {
                    changed = true;
                    r = newRow;
                    s = newStep;
                }
            }
        else
            changed |= MoveNote(mEditRow, mEditStep, std::min(lastRow, mEditRow + mRowDelta), mEditStep + mStepDelta,
                                copy, 0.0f);
    }
    else if (mDragMode == DragRubberBand)
        changed = true;
    if (IsPopupClick(inEvent.mods))
    {
        if (mEnableStepEdit)
            changed |= RemoveNoteAt(mEditRow, mEditStep, true);
    }
    else if (mEnableStepEdit && mDragMode == DragNone)
        changed |= AddNoteAt(mEditRow, mEditStep);
    if (mEdit)
    {
        const int32_t start = FindNoteStart(mEditRow, mEditStep);
        mEdited = start >= 0 ? Cell{mEditRow, start} : Cell{-1, -1};
        repaint();
    }
    if (!mShowSelectedStep)
        ClearEditState();
    std::erase(mSelection, Cell{-1, -1});
    if (!mSelection.empty())
    {
        mStepDelta = mEndDelta = mRowDelta = 0;
        mEditRow = mSelection.front().first;
        mEditStep = mSelection.front().second;
        mPressLength = mCurrentLength = Length(mEditRow, mEditStep);
    }
    mParam1DragStart = mParam2DragStart = -1.0f;
    mHovered = {-1, -1};
    if (mDragMode == DragRubberBand)
        mDragMode = DragNone;
    WriteModelToParams();
    NotifyEditedNote();
    if (changed || !mEnableStepEdit)
        repaint();
}

bool PianoRoll::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if ((code == 'A' || code == 'a') && inKey.getModifiers().isCtrlDown() && mEnableSelectAll)
    {
        SelectNotesInRect(0, 0, static_cast<int32_t>(mSteps), static_cast<int32_t>(mRows));
        return false;
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && mEnableDelKey)
    {
        if (mSelection.empty())
        {
            if (mEditRow == -1 && mEditStep == -1)
                return false;
            RemoveNoteAt(mEditRow, mEditStep, true);
        }
        else
        {
            for (const auto& [r, s] : mSelection)
                RemoveNoteAt(r, s, false);
            mSelection.clear();
            mEditRow = mEditStep = -1;
            mStepDelta = mEndDelta = mRowDelta = 0;
            mCurrentLength = 0.0f;
        }
        WriteModelToParams();
        repaint();
        return true;
    }
    return false;
}

bool PianoRoll::AddNoteAt(int32_t inRow, int32_t inStep)
{
    if (!Inside(inRow, inStep) || mLengths.Empty())
        return false;
    if (FindNoteStart(inRow, inStep) >= 0)
        return true;
    float param2 = mParam2Default;
    if (mFreeDraw)
    {
        for (uint32_t r = 0; r < mRows; ++r)
            if (mLengths.At(static_cast<int>(r), inStep) > 0.0f)
            {
                if (Bound(SequencerParam2State) && !mParam2.Empty())
                    param2 = mParam2.At(static_cast<int>(r), inStep);
                mLengths.At(static_cast<int>(r), inStep) = 0.0f;
            }
    }
    else if (ColumnFull(inStep))
        return false;
    mLengths.At(inRow, inStep) = 1.0f;
    if (Bound(SequencerParam1State) && !mParam1.Empty())
    {
        const int32_t range = GetParam1NoteRange();
        mParam1.At(inRow, inStep) =
            mFreeDraw ? (range != 0 ? static_cast<float>(inRow) / static_cast<float>(range) : 0.0f) : mParam1Default;
    }
    if (Bound(SequencerParam2State) && !mParam2.Empty() && mResetParam2)
        mParam2.At(inRow, inStep) = param2;
    mPressLength = mCurrentLength = 1.0f;
    return true;
}

bool PianoRoll::RemoveNoteAt(int32_t inRow, int32_t inStep, bool inDropFromSelection)
{
    if (!Inside(inRow, inStep) || mLengths.Empty())
        return false;
    const int32_t start = FindNoteStart(inRow, inStep);
    if (start >= 0 && mEnableStepEdit)
    {
        mLengths.At(inRow, start) = 0.0f;
        if (Bound(SequencerParam1State) && !mParam1.Empty())
            mParam1.At(inRow, start) = mParam1Default;
        if (Bound(SequencerParam2State) && !mParam2.Empty() && mResetParam2)
        {
            mParam2.At(inRow, start) = mParam2Default;
            if (mFreeDraw)
                for (uint32_t r = 0; r < mRows; ++r)
                    mParam2.At(static_cast<int>(r), start) = mParam2Default;
        }
    }
    if (inDropFromSelection)
    {
        if (mMultiSelect && !mSelection.empty())
            std::erase(mSelection, Cell{inRow, start});
        else
        {
            mEditRow = -1;
            mStepDelta = mRowDelta = 0;
            mCurrentLength = 0.0f;
        }
    }
    return true;
}

bool PianoRoll::MoveNoteStart(int32_t inRow, int32_t inOldStart, int32_t inNewStart)
{
    if (!Inside(inRow, inOldStart) || !Inside(inRow, inNewStart) || inOldStart == inNewStart ||
        FindNoteStart(inRow, inOldStart) < 0 || Length(inRow, inOldStart) <= 0.0f)
        return false;
    if (ColumnFull(inNewStart))
    {
        mCurrentLength = mPressLength;
        mStepDelta = 0;
        return true;
    }
    const float length = Length(inRow, inOldStart);
    const float param1 = mParam1.Empty() ? 0.0f : mParam1.At(inRow, inOldStart);
    const float param2 = mParam2.Empty() ? 0.0f : mParam2.At(inRow, inOldStart);
    const auto take = [&](float inLength)
    {
        mLengths.At(inRow, inNewStart) = inLength;
        if (!mParam1.Empty())
            mParam1.At(inRow, inNewStart) = param1;
        if (!mParam2.Empty())
            mParam2.At(inRow, inNewStart) = param2;
    };
    if (inNewStart > inOldStart)
    {
        const float newLength = length - static_cast<float>(inNewStart - inOldStart);
        if (newLength <= 0.0f)
            return true;
        for (int32_t s = inOldStart; s < inNewStart; ++s)
            ResetCell(inRow, s);
        take(newLength);
    }
    else
    {
        const int32_t covering = FindNoteStart(inRow, inNewStart);
        if (covering >= 0 && covering != inOldStart)
            mLengths.At(inRow, covering) = static_cast<float>(inNewStart - covering);
        const float newLength = length + static_cast<float>(inOldStart - inNewStart);
        if (newLength <= 0.0f)
            return true;
        for (int32_t s = inNewStart + 1; s <= inOldStart; ++s)
            ResetCell(inRow, s);
        take(newLength);
    }
    if (mEdited == mHovered)
        mEdited = {inRow, inNewStart};
    mHovered = {inRow, inNewStart};
    return true;
}

bool PianoRoll::SetNoteEnd(int32_t inRow, int32_t inStart, int32_t inLastStep)
{
    if (!Inside(inRow, inStart) || inLastStep < inStart || !Inside(inRow, inLastStep) ||
        FindNoteStart(inRow, inStart) < 0)
        return false;
    for (int32_t s = inStart + 1; s <= inLastStep; ++s)
        ResetCell(inRow, s);
    mLengths.At(inRow, inStart) = static_cast<float>(inLastStep - inStart + 1);
    return true;
}

bool PianoRoll::SetNoteEndInHalfSteps(int32_t inRow, int32_t inStart, float inEnd)
{
    if (!Inside(inRow, inStart) || !(inEnd < static_cast<float>(mSteps)) ||
        inEnd < static_cast<float>(inStart) - 0.5f || FindNoteStart(inRow, inStart) < 0)
        return false;
    const int32_t last = std::min(static_cast<int32_t>(std::ceil(inEnd)), static_cast<int32_t>(mSteps) - 1);
    for (int32_t s = inStart + 1; s <= last; ++s)
        ResetCell(inRow, s);
    mLengths.At(inRow, inStart) = inEnd - static_cast<float>(inStart) + 1.0f;
    return true;
}

bool PianoRoll::MoveNote(int32_t inRow, int32_t inStart, int32_t inNewRow, int32_t inNewStep, bool inCopy,
                         float inLength)
{
    if (!Inside(inRow, inStart) || !Inside(inNewRow, inNewStep) || (inRow == inNewRow && inStart == inNewStep))
        return false;
    const float own = Length(inRow, inStart);
    if (own <= 0.0f)
        return false;
    if (ColumnFull(inNewStep, inNewStep == inStart ? inRow : -1))
    {
        mStepDelta = 0;
        return true;
    }
    const float length = inLength > 0.0f ? inLength : own;
    const auto span = static_cast<int32_t>(std::ceil(length));
    if (inNewStep + span > static_cast<int32_t>(mSteps))
        return true;
    const float param1 = mParam1.Empty() ? 0.0f : mParam1.At(inRow, inStart);
    const float param2 = mParam2.Empty() ? 0.0f : mParam2.At(inRow, inStart);
    const int32_t covering = FindNoteStart(inNewRow, inNewStep);
    if (covering >= 0 && !(inNewRow == inRow && covering == inStart))
        mLengths.At(inNewRow, covering) = static_cast<float>(inNewStep - covering);
    if (!inCopy)
        mLengths.At(inRow, inStart) = 0.0f;
    for (int32_t k = 0; k < span; ++k)
    {
        if (k > 0)
            mLengths.At(inNewRow, inNewStep + k) = 0.0f;
        if (Bound(SequencerParam1State) && !mParam1.Empty())
            mParam1.At(inNewRow, inNewStep + k) = param1;
        if (Bound(SequencerParam2State) && !mParam2.Empty())
            mParam2.At(inNewRow, inNewStep + k) = param2;
    }
    mLengths.At(inNewRow, inNewStep) = length;
    if (mEdited == mHovered)
        mEdited = {inNewRow, inNewStep};
    mHovered = {inNewRow, inNewStep};
    return true;
}

void PianoRoll::SelectNotesInRect(int32_t inFirstStep, int32_t inFirstRow, int32_t inWidth, int32_t inHeight)
{
    mPressLength = mCurrentLength;
    mSelection.clear();
    for (int32_t r = inFirstRow; r < inFirstRow + inHeight; ++r)
        for (int32_t s = inFirstStep; s < inFirstStep + inWidth; ++s)
        {
            const int32_t start = FindNoteStart(r, s);
            if (start >= 0 && std::find(mSelection.begin(), mSelection.end(), Cell{r, start}) == mSelection.end())
                mSelection.emplace_back(r, start);
        }
    repaint();
}

} // namespace Velmora::DeclarativeUI
