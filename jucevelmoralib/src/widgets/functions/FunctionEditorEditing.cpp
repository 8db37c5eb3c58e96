// What the user does in a function editor: points added, dragged, selected and removed, segments
// bent, columns drawn, the two menus and the transforms behind them.

#include "jucevelmoralib/src/widgets/functions/FunctionEditor.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/widgets/CopyBlockComponent.h"
#include "jucevelmoralib/src/widgets/MiniFileBrowser.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::IParameterController;

namespace {

constexpr float kSameX = 1e-6f;

bool AltHeld(const juce::ModifierKeys& inMods) noexcept
{
    // Ctrl opens the menus on Linux and vetoes the drags, so Alt plays the command key's part.
    return inMods.isAltDown();
}

template <class T> bool Contains(const std::vector<T*>& inList, const T* inItem)
{
    return std::find(inList.begin(), inList.end(), inItem) != inList.end();
}

template <class T> void Erase(std::vector<T*>& ioList, const T* inItem)
{
    ioList.erase(std::remove(ioList.begin(), ioList.end(), inItem), ioList.end());
}

} // namespace

// ---- Points ----

void FunctionEditor::AddPointAt(int inX, int inY)
{
    if (mPoints.size() >= mPointsLimit)
    {
        mActivePoint = nullptr;
        return;
    }
    float sx = std::clamp(static_cast<float>(inX), margin, std::max(margin, width - margin));
    float sy = std::clamp(static_cast<float>(inY), margin, std::max(margin, height - margin));
    if (!mApplyingParam && mPoints.mSnapActive)
    {
        const juce::Point<float> snapped = mPoints.Snapped(sx, sy);
        sx = snapped.x;
        sy = snapped.y;
    }
    const size_t index = mPoints.InsertPoint(this, this, false, mPoints.XOfScreen(sx), mPoints.YOfScreen(sy), 0.0f);
    AttachHandles(index);
    mActivePoint = mPoints[index].mPoint.get();
    mCurveDirty = true;
    if (mApplyingParam)
        return;
    const auto k = static_cast<int32_t>(index);
    if (mSustainIndex >= k)
        SetSustainPoint(mSustainIndex + 1);
    if (mLoopStartIndex >= k)
        SetLoopStartPoint(mLoopStartIndex + 1);
    if (!mBatchEdit)
        OnFunctionChanged();
}

void FunctionEditor::RemovePoint(int inIndex)
{
    const size_t n = mPoints.size();
    if (inIndex < 0 || static_cast<size_t>(inIndex) >= n)
        return;
    const auto k = static_cast<size_t>(inIndex);
    if (!mEdgeContinuity && (k == 0 || k + 1 == n))
        return;
    FunctionPoint& point = mPoints[k];
    RemoveHandles(point);
    Erase(mSelectedPoints, point.mPoint.get());
    Erase(mSelectedSegments, point.mSegment.get());
    if (n == 1)
    {
        ResetPoints(true);
        return;
    }
    if (mActivePoint == point.mPoint.get())
        mActivePoint = nullptr;
    mPoints.ErasePoint(k);
    const int32_t remaining = static_cast<int32_t>(n) - 1;
    const int32_t s = mSustainIndex;
    const int32_t l = mLoopStartIndex;
    const bool keepsLoopEnd = mMode == kLoopableMode && inIndex == s && s == l + 1 && inIndex < remaining;
    if (s > 0 && s >= inIndex && !keepsLoopEnd)
    {
        SetSustainPoint(s - 1);
        if (mSustainIndex > 0 && l >= inIndex)
            SetLoopStartPoint(l - 1);
    }
    else if (s > 0 && l >= inIndex)
        SetLoopStartPoint(l - 1);
    if (!mBatchEdit)
    {
        OnFunctionChanged();
        mCurveDirty = true;
    }
    PlacePins();
    repaint();
}

void FunctionEditor::RemoveSelectedPoints()
{
    while (!mSelectedPoints.empty())
    {
        const size_t before = mSelectedPoints.size();
        const int index = mSelectedPoints.front()->GetIndex();
        RemovePoint(index);
        // A point that cannot go (an end without edge continuity) leaves the selection all the same.
        if (mSelectedPoints.size() == before)
            mSelectedPoints.erase(mSelectedPoints.begin());
    }
    ClearSelection();
}

void FunctionEditor::ClearSelection()
{
    for (BendableSegment* segment : mSelectedSegments)
    {
        segment->SetColour(mCurveColour);
        segment->SetDisplayOnHover(true);
    }
    for (DraggablePoint* point : mSelectedPoints)
    {
        point->SetCircled(false);
        point->SetPointSelected(false);
    }
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    Recolour();
}

void FunctionEditor::ResetPoints(bool inAddDefaults)
{
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    mPointsContainer->removeAllChildren();
    mPoints.Clear();
    mActivePoint = nullptr;
    if (inAddDefaults)
    {
        float y0 = mResetValue;
        if (y0 == 0.0f)
            if (IParameterController* bipolar = RoleController(kBipolar);
                bipolar != nullptr && bipolar->GetValue() > 0.5f)
                y0 = 0.5f;
        const float drawable = height - 2.0f * margin;
        const float f = mMidiCurve ? 1.0f : 1.0f - y0;
        AddPointAt(static_cast<int>(width * (mEdgeContinuity ? 0.5f : 0.0f)), static_cast<int>(drawable * f + margin));
        if (!mEdgeContinuity)
            AddPointAt(static_cast<int>(width), static_cast<int>(drawable * (mMidiCurve ? 0.0f : 1.0f - y0) + margin));
    }
    if (!mApplyingParam)
    {
        SetSustainPoint(0);
        SetLoopStartPoint(0);
    }
    Recolour();
    OnFunctionChanged();
    mPoints.ApplyEdgeVisibility();
    mCurveDirty = true;
    PublishSnapshot();
}

void FunctionEditor::DoubleCurve()
{
    const size_t n = mPoints.size();
    if (n == 0 || n > mPointsLimit / 2)
        return;
    for (size_t k = 0; k < n; ++k)
    {
        mPoints[k].mX *= 0.5f;
        mPoints.Reposition(k);
    }
    const float lastX = mPoints[n - 1].mX;
    for (size_t i = 0; i < n; ++i)
    {
        mPoints.PlaceSegmentHandle(i);
        const FunctionPoint& original = mPoints[i];
        const float bend = original.mSegment != nullptr ? original.mSegment->GetBend() : 0.0f;
        const size_t copy =
            mPoints.InsertPoint(this, this, false, std::max(original.mX + 0.5f, lastX), original.mY, bend);
        AttachHandles(copy);
        mPoints[copy].mPoint->SetColour(mPointColour);
    }
    mPoints.PlaceSegmentHandle(mPoints.size() - 1);
    mPoints.ApplyEdgeVisibility();
    // The indices stay, their points moved: the pins go with them.
    PlacePins();
    OnFunctionChanged();
    mCurveDirty = true;
    PublishSnapshot();
}

void FunctionEditor::ShiftPoints(int inDirection)
{
    const size_t n = mPoints.size();
    if (n == 0 || !mEdgeContinuity)
        return;
    const uint32_t columns = mPoints.mGridColumns;
    const float steps = columns > 3 ? static_cast<float>(columns) : columns == 3 ? 6.0f : 4.0f;
    const float delta = inDirection == -1 ? -1.0f / steps : 1.0f / steps;
    std::vector<FunctionPoint>& points = mPoints.Points();
    std::vector<std::pair<bool, size_t>> order;
    order.reserve(n);
    int wraps = 0;
    for (size_t k = 0; k < n; ++k)
    {
        FunctionPoint& point = points[k];
        order.emplace_back(point.mX >= 1.0f, k);
        point.mX += delta;
        if (point.mX > 1.0f)
        {
            point.mX -= 1.0f;
            ++wraps;
        }
        else if (point.mX < 0.0f)
        {
            point.mX += 1.0f;
            --wraps;
        }
    }
    // At equal x a point that started at the right edge comes first; the cyclic order is kept.
    std::stable_sort(order.begin(), order.end(),
                     [&points](const auto& inA, const auto& inB)
                     {
                         const float a = points[inA.second].mX;
                         const float b = points[inB.second].mX;
                         return a < b || (a == b && inA.first && !inB.first);
                     });
    std::vector<FunctionPoint> sorted;
    sorted.reserve(n);
    for (const auto& entry : order)
        sorted.push_back(std::move(points[entry.second]));
    points = std::move(sorted);
    mPoints.Relink();
    mPoints.Reindex(0);
    for (size_t k = 0; k < n; ++k)
        mPoints.Reposition(k);
    PlaceAllSegmentHandles();
    mPoints.ApplyEdgeVisibility();
    const auto count = static_cast<int>(n);
    const auto wrapped = [count, wraps](int32_t inIndex) { return ((inIndex + wraps) % count + count) % count; };
    const bool wasApplying = mApplyingParam;
    mApplyingParam = true;
    const int32_t sustain = wrapped(mSustainIndex);
    const int32_t loopStart = wrapped(mLoopStartIndex);
    SetSustainPoint(sustain);
    SetLoopStartPoint(loopStart);
    mApplyingParam = wasApplying;
    Recolour();
    OnFunctionChanged();
    mCurveDirty = true;
    PlacePins();
    PublishSnapshot();
    repaint();
}

void FunctionEditor::MirrorVertical()
{
    for (size_t k = 0; k < mPoints.size(); ++k)
    {
        mPoints[k].mY = 1.0f - mPoints[k].mY;
        mPoints.Reposition(k);
    }
    PlaceAllSegmentHandles();
    OnFunctionChanged();
    mCurveDirty = true;
    PublishSnapshot();
    repaint();
}

void FunctionEditor::MirrorHorizontal()
{
    mPoints.MirrorHorizontal();
    PlacePins();
    OnFunctionChanged();
    mCurveDirty = true;
    PublishSnapshot();
    repaint();
}

// ---- Drawing columns ----

float FunctionEditor::LinearValueAt(float inX) const
{
    const size_t n = mPoints.size();
    if (n == 0)
        return 0.0f;
    size_t j = 0;
    while (j < n && mPoints[j].mX < inX)
        ++j;
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    if (j == 0)
    {
        x0 = mPoints[n - 1].mX - 1.0f;
        y0 = mPoints[n - 1].mY;
        x1 = mPoints[0].mX;
        y1 = mPoints[0].mY;
    }
    else if (j == n)
    {
        x0 = mPoints[n - 1].mX;
        y0 = mPoints[n - 1].mY;
        x1 = mPoints[0].mX + 1.0f;
        y1 = mPoints[0].mY;
    }
    else
    {
        x0 = mPoints[j - 1].mX;
        y0 = mPoints[j - 1].mY;
        x1 = mPoints[j].mX;
        y1 = mPoints[j].mY;
    }
    return x1 == x0 ? y1 : y0 + (y1 - y0) * (inX - x0) / (x1 - x0);
}

void FunctionEditor::InsertDrawCorner(float inX, float inY, bool inStart, int& ioAdded, int& ioLowest)
{
    const size_t n = mPoints.size();
    const auto relevel = [this](size_t inIndex, float inLevel)
    {
        mPoints[inIndex].mY = inLevel;
        mPoints.Reposition(inIndex);
        mPoints.PlaceSegmentHandle(inIndex);
        mPoints.PlaceSegmentHandle((inIndex + mPoints.size() - 1) % mPoints.size());
    };
    if (inStart)
    {
        size_t a = 0; // the points with x <= the corner
        while (a < n && mPoints[a].mX <= inX)
            ++a;
        if (a >= 2 && std::abs(mPoints[a - 1].mX - mPoints[a - 2].mX) <= kSameX &&
            std::abs(mPoints[a - 2].mX - inX) <= kSameX)
        {
            relevel(a - 1, inY);
            return;
        }
        if (a == 1 && std::abs(mPoints[0].mX - inX) <= kSameX && std::abs(mPoints[0].mY - inY) <= kSameX)
            return;
    }
    else
    {
        size_t b = 0; // the first point with x >= the corner
        while (b < n && mPoints[b].mX < inX)
            ++b;
        const size_t count = n - b;
        if (count >= 2 && std::abs(mPoints[b].mX - mPoints[b + 1].mX) <= kSameX &&
            std::abs(mPoints[b + 1].mX - inX) <= kSameX)
        {
            relevel(b, inY);
            return;
        }
        if (count == 1 && std::abs(mPoints[b].mX - inX) <= kSameX && std::abs(mPoints[b].mY - inY) <= kSameX)
            return;
    }
    const size_t index = mPoints.InsertPoint(this, this, !inStart, inX, inY, 0.0f);
    AttachHandles(index);
    mActivePoint = mPoints[index].mPoint.get();
    ++ioAdded;
    ioLowest = std::min(ioLowest, static_cast<int>(index));
}

void FunctionEditor::OneColumnStep(int inColumn, float inLevel)
{
    const auto columns = static_cast<float>(mGridColumnsShown);
    const float w = static_cast<float>(inColumn) / columns;
    const float g = static_cast<float>(inColumn + 1) / columns;
    struct Corner
    {
        float mX;
        float mY;
        bool mStart;
    };
    std::array<Corner, 2> modeCorners{};
    if (mDrawMode == 2)
        modeCorners = {Corner{w, 0.0f, true}, Corner{g, inLevel, false}};
    else if (mDrawMode == 3)
        modeCorners = {Corner{w, inLevel, true}, Corner{g, 0.0f, false}};
    else
        modeCorners = {Corner{w, inLevel, true}, Corner{g, inLevel, false}};
    int added = 0;
    int lowest = static_cast<int>(mPointsLimit);
    if (mPoints.size() >= 2)
    {
        std::vector<Corner> corners;
        const float p = LinearValueAt(w);
        const float o = LinearValueAt(g);
        corners.push_back({w, p, true});
        if (!(w == g && p == o))
            corners.push_back({g, o, false});
        for (const Corner& corner : modeCorners)
            if (std::none_of(corners.begin(), corners.end(),
                             [&](const Corner& inOther) { return inOther.mX == corner.mX && inOther.mY == corner.mY; }))
                corners.push_back(corner);
        for (const Corner& corner : corners)
            InsertDrawCorner(corner.mX, corner.mY, corner.mStart, added, lowest);
    }
    else
    {
        const float old = mPoints.empty() ? 0.0f : mPoints[0].mY;
        mSelectedPoints.clear();
        mSelectedSegments.clear();
        mPointsContainer->removeAllChildren();
        mPoints.Clear();
        mActivePoint = nullptr;
        for (const Corner& corner : {Corner{w, old, true}, modeCorners[0], modeCorners[1], Corner{g, old, false}})
        {
            const size_t index = mPoints.InsertPoint(this, this, false, corner.mX, corner.mY, 0.0f);
            AttachHandles(index);
            mActivePoint = mPoints[index].mPoint.get();
        }
        added = 4;
        lowest = 0;
    }
    if (added > 0)
    {
        if (lowest <= mSustainIndex)
        {
            mSustainIndex += added;
            WritePointIndex(kSustainPoint, mSustainIndex);
        }
        if (lowest <= mLoopStartIndex)
        {
            mLoopStartIndex += added;
            WritePointIndex(kLoopStartPoint, mLoopStartIndex);
        }
    }
    for (size_t k = mPoints.size(); k-- > 0;)
    {
        if (k < mPoints.size() && mPoints[k].mX > w && mPoints[k].mX < g)
            RemovePoint(static_cast<int>(k));
    }
    for (size_t k = 0; k < mPoints.size(); ++k)
        OnSegmentChanged(static_cast<int>(k));
}

void FunctionEditor::RelevelColumn(int inColumn, float inLevel)
{
    const auto columns = static_cast<float>(mGridColumnsShown);
    const float w = static_cast<float>(inColumn) / columns;
    const float g = static_cast<float>(inColumn + 1) / columns;
    const size_t n = mPoints.size();
    const auto relevel = [this, n, inLevel](size_t inIndex)
    {
        mPoints[inIndex].mY = inLevel;
        mPoints.Reposition(inIndex);
        mPoints.PlaceSegmentHandle(inIndex);
        if (inIndex > 0)
            mPoints.PlaceSegmentHandle(inIndex - 1);
        (void)n;
    };
    if (mDrawMode != 2 && std::any_of(mPoints.Points().begin(), mPoints.Points().end(),
                                      [w](const FunctionPoint& inPoint) { return inPoint.mX > w; }))
    {
        for (size_t k = n; k-- > 0;)
            if (mPoints[k].mX <= w)
            {
                relevel(k);
                break;
            }
    }
    if (mDrawMode != 3)
    {
        for (size_t k = 0; k < n; ++k)
            if (mPoints[k].mX >= g)
            {
                relevel(k);
                break;
            }
    }
    OnFunctionChanged();
    mCurveDirty = true;
}

void FunctionEditor::DrawStep(const juce::MouseEvent& inEvent)
{
    if (mClickConsumed || mGridColumnsShown == 0)
        return;
    const float drawableWidth = width - 2.0f * margin;
    const float drawableHeight = height - 2.0f * margin;
    if (drawableWidth <= 0.0f || drawableHeight <= 0.0f)
        return;
    const int columns = mGridColumnsShown;
    const float u = std::clamp((inEvent.position.x - margin) / drawableWidth, 0.0f, 1.0f);
    const int c = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(columns))), 0, columns - 1);
    const float v = std::clamp((margin - inEvent.position.y) / drawableHeight + 1.0f, 0.0f, 1.0f);
    if ((!mDrawing || c != mLastDrawColumn) && mPointsLimit >= mPoints.size() + 4)
    {
        mBatchEdit = true;
        const int first = mDrawing ? mLastDrawColumn + (c > mLastDrawColumn ? 1 : -1) : c;
        const int step = c >= first ? 1 : -1;
        for (int column = first;; column += step)
        {
            // Each column may add four points: a fast stroke stops where the limit would be passed.
            if (mPointsLimit < mPoints.size() + 4)
                break;
            OneColumnStep(column, v);
            if (column == c)
                break;
        }
        mBatchEdit = false;
        Recolour();
        OnFunctionChanged();
        mCurveDirty = true;
        mLastDrawColumn = c;
        mDrawing = true;
    }
    else
        RelevelColumn(c, v);
    PublishSnapshot();
}

// ---- Mouse and keys ----

bool FunctionEditor::IgnoresMouse() const
{
    return !isEnabled() && !IsReactingToMouseWhenDisabled();
}

void FunctionEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (IgnoresMouse())
        return;
    SmartComponent::mouseDown(inEvent);
    if (mMenuOpen || inEvent.mods.isCtrlDown() || AltHeld(inEvent.mods))
        return;
    if (inEvent.mods.isRightButtonDown())
    {
        ShowEditorMenu();
        return;
    }
    if (!mSelectedPoints.empty() || !mSelectedSegments.empty())
    {
        ClearSelection();
        mActivePoint = nullptr;
        mClickConsumed = true;
        return;
    }
    if (mDrawMode != 0)
    {
        DrawStep(inEvent);
        return;
    }
    AddPointAt(inEvent.x, inEvent.y);
    if (mActivePoint == nullptr)
        return;
    DraggablePoint* point = mActivePoint;
    point->mouseDown(inEvent.getEventRelativeTo(point));
    point->SetFilled(true);
    point->SetFillColour(RoleColour(point->GetIndex()));
    if (mSelectedPointCircleAround)
        point->SetCircled(true);
    mPoints.MovePoint(static_cast<size_t>(point->GetIndex()), inEvent.x, inEvent.y, false);
    PublishSnapshot();
}

void FunctionEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (IgnoresMouse())
        return;
    SmartComponent::mouseDrag(inEvent);
    if (IsPopupMenuClick(inEvent.mods))
        return;
    if (!AltHeld(inEvent.mods))
    {
        if (mDrawMode != 0)
            DrawStep(inEvent);
        else if (mActivePoint != nullptr)
            mActivePoint->mouseDrag(inEvent.getEventRelativeTo(mActivePoint));
        return;
    }
    const juce::Point<int> down = inEvent.mouseDownPosition.roundToInt();
    const juce::Point<int> now(static_cast<int>(inEvent.position.x), static_cast<int>(inEvent.position.y));
    mSelectionRect = {std::min(down.x, now.x), std::min(down.y, now.y), std::abs(now.x - down.x),
                      std::abs(now.y - down.y)};
    SelectInRectangle();
    PublishSnapshot();
}

void FunctionEditor::SelectInRectangle()
{
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    const juce::Rectangle<int> area = mSelectionRect;
    for (FunctionPoint& entry : mPoints.Points())
    {
        DraggablePoint* point = entry.mPoint.get();
        const juce::Point<int> centre(point->getX() + point->getWidth() / 2, point->getY() + point->getWidth() / 2);
        const bool inside = area.contains(centre);
        if (inside)
            mSelectedPoints.push_back(point);
        point->SetPointSelected(inside);
        point->SetCircled(inside && mSelectedPointCircleAround);
        BendableSegment* segment = entry.mSegment.get();
        const bool segmentInside = area.contains(segment->getBounds().getCentre());
        if (segmentInside)
            mSelectedSegments.push_back(segment);
        segment->SetDisplayOnHover(!segmentInside);
        segment->repaint();
    }
}

void FunctionEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (IgnoresMouse())
        return;
    SmartComponent::mouseUp(inEvent);
    mClickConsumed = false;
    if (mActivePoint != nullptr)
    {
        DraggablePoint* point = mActivePoint;
        point->mouseUp(inEvent.getEventRelativeTo(point));
        if (!point->isMouseOver())
        {
            point->SetCircled(Contains(mSelectedPoints, point));
            point->SetFillColour(mUnselectedFillColour);
        }
    }
    mSelectionRect = {};
    mDrawing = false;
    PublishSnapshot();
}

bool FunctionEditor::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if ((code != juce::KeyPress::deleteKey && code != juce::KeyPress::backspaceKey) || mSelectedPoints.empty())
        return false;
    RemoveSelectedPoints();
    PublishSnapshot();
    return true;
}

// ---- Menus ----

void FunctionEditor::ShowEditorMenu()
{
    juce::PopupMenu menu;
    if (mSelectedPoints.empty())
    {
        menu.addItem(kReset, "Reset");
        menu.addItem(kDuplicate, "Duplicate");
        menu.addItem(kHorizontalFlip, "Horizontal Flip");
        menu.addItem(kVerticalFlip, "Vertical Flip");
        if (mPresetBrowser != nullptr)
            menu.addItem(kSaveAsId, "Save as...");
        if (mCopyBlock != nullptr)
        {
            juce::PopupMenu copies;
            mCopyBlock->FillCopyMenu(copies, kFirstCopyId, "");
            menu.addSubMenu("Copy to", copies);
        }
    }
    else
        menu.addItem(kDeleteSelected, "Delete selected points");
    mMenuOpen = true;
    juce::Component::SafePointer<FunctionEditor> self(this);
    PickFromMenu(menu, juce::PopupMenu::Options(),
                 [self](int inId)
                 {
                     if (self == nullptr)
                         return;
                     self->mMenuOpen = false;
                     self->OnEditorMenuResult(inId);
                 });
}

void FunctionEditor::OnEditorMenuResult(int inId)
{
    switch (inId)
    {
    case kReset:
        ResetPoints(true);
        if (mResetSignal != nullptr)
            (*mResetSignal)();
        break;
    case kDuplicate:
        DoubleCurve();
        break;
    case kHorizontalFlip:
        MirrorHorizontal();
        break;
    case kVerticalFlip:
        MirrorVertical();
        break;
    case kDeleteSelected:
        RemoveSelectedPoints();
        break;
    case kSaveAsId:
        if (mPresetBrowser != nullptr)
            mPresetBrowser->onSaveAsSelected(".xml");
        break;
    default:
        if (mCopyBlock != nullptr && inId >= kFirstCopyId)
            mCopyBlock->OnCopyMenuResult(inId, kFirstCopyId);
        break;
    }
    PublishSnapshot();
}

void FunctionEditor::ShowPointMenu(int inIndex)
{
    juce::PopupMenu menu;
    const DraggablePoint* handle = inIndex >= 0 && static_cast<size_t>(inIndex) < mPoints.size()
                                       ? mPoints[static_cast<size_t>(inIndex)].mPoint.get()
                                       : nullptr;
    if (handle == nullptr)
        return;
    if (Contains(mSelectedPoints, handle))
        menu.addItem(kDeleteSelectedPoints, "Delete selected points");
    else
    {
        const bool end = inIndex == 0 || static_cast<size_t>(inIndex) + 1 == mPoints.size();
        if (mEdgeContinuity || !end)
            menu.addItem(kDeletePoint, "Delete point");
        if (mMode == kLoopableMode)
        {
            if (inIndex <= mSustainIndex)
                menu.addItem(kSetLoopStart, "Set loop start");
            if (inIndex >= mLoopStartIndex)
                menu.addItem(kSetSustain, "Set loop end");
        }
        else if (mMode == kEnvelopeMode)
            menu.addItem(kSetSustain, "Set sustain");
    }
    mMenuOpen = true;
    juce::Component::SafePointer<FunctionEditor> self(this);
    PickFromMenu(menu, juce::PopupMenu::Options(),
                 [self, inIndex](int inId)
                 {
                     if (self == nullptr)
                         return;
                     self->mMenuOpen = false;
                     if (inId == kDeletePoint)
                         self->RemovePoint(inIndex);
                     else if (inId == kDeleteSelectedPoints)
                         self->RemoveSelectedPoints();
                     else if (inId == kSetLoopStart)
                         self->SetLoopStartPoint(inIndex);
                     else if (inId == kSetSustain)
                         self->SetSustainPoint(inIndex);
                     self->PublishSnapshot();
                 });
}

// ---- Point and segment callbacks ----

void FunctionEditor::PointPressed(DraggablePoint& ioPoint, int inIndex, juce::Point<int>,
                                  const juce::MouseEvent& inEvent)
{
    if (IsPopupMenuClick(inEvent.mods))
    {
        if (!mMenuOpen)
            ShowPointMenu(inIndex);
        return;
    }
    ioPoint.SetColour(RoleColour(ioPoint.GetIndex()));
    ioPoint.SetFilled(true);
    ioPoint.SetFillColour(mSelectedFillColour);
    const bool selected = Contains(mSelectedPoints, &ioPoint);
    if (AltHeld(inEvent.mods))
    {
        if (!selected)
        {
            mSelectedPoints.push_back(&ioPoint);
            ioPoint.SetPointSelected(true);
            ioPoint.SetCircled(mSelectedPointCircleAround);
        }
        else
        {
            Erase(mSelectedPoints, &ioPoint);
            ioPoint.SetPointSelected(false);
            ioPoint.SetFillColour(mUnselectedFillColour);
            ioPoint.SetCircled(false);
        }
    }
    else if (!selected)
    {
        ClearSelection();
        ioPoint.SetFillColour(mSelectedFillColour);
    }
    for (DraggablePoint* point : mSelectedPoints)
    {
        point->RememberDragOrigin();
        point->SetFilled(true);
        point->SetFillColour(mSelectedFillColour);
    }
}

void FunctionEditor::PointDragged(DraggablePoint& ioPoint, int, juce::Point<int> inCentre,
                                  const juce::MouseEvent& inEvent)
{
    if (IsPopupMenuClick(inEvent.mods) || mMenuOpen)
        return;
    const IParameterController* snap = RoleController(kSnapToGrid);
    mPoints.mSnapActive = snap != nullptr && ((snap->GetValue() >= 0.5f) != inEvent.mods.isShiftDown());
    const int index = ioPoint.GetIndex();
    mPoints.MovePoint(static_cast<size_t>(index), inCentre.x, inCentre.y, false);
    if (!mPropagatingDrag)
    {
        mPropagatingDrag = true;
        for (DraggablePoint* point : std::vector<DraggablePoint*>(mSelectedPoints))
            if (point != &ioPoint)
                point->mouseDrag(inEvent);
        mPropagatingDrag = false;
    }
    if (index == mLoopStartIndex)
        PlaceStartPin();
    if (index == mSustainIndex)
        PlaceEndPin();
    repaint();
    OnFunctionChanged();
    mCurveDirty = true;
    PublishSnapshot();
}

void FunctionEditor::PointReleased(DraggablePoint& ioPoint, int, juce::Point<int>, const juce::MouseEvent&)
{
    for (DraggablePoint* point : mSelectedPoints)
    {
        point->SetFilled(true);
        point->SetFillColour(mUnselectedFillColour);
    }
    ioPoint.SetFilled(true);
    ioPoint.SetFillColour(mUnselectedFillColour);
    const IParameterController* snap = RoleController(kSnapToGrid);
    mPoints.mSnapActive = snap != nullptr && snap->GetValue() >= 0.5f;
}

void FunctionEditor::PointEntered(DraggablePoint& ioPoint, int, const juce::MouseEvent&)
{
    if (mSelectedPointCircleAround)
        ioPoint.SetCircled(true);
}

void FunctionEditor::PointExited(DraggablePoint& ioPoint, int, const juce::MouseEvent&)
{
    if (!Contains(mSelectedPoints, &ioPoint))
        ioPoint.SetCircled(false);
}

void FunctionEditor::PointDoubleClicked(DraggablePoint& ioPoint, int, const juce::MouseEvent& inEvent)
{
    if (IsPopupMenuClick(inEvent.mods))
        return;
    const bool selected = Contains(mSelectedPoints, &ioPoint);
    RemovePoint(ioPoint.GetIndex());
    if (!selected)
        ClearSelection();
    PublishSnapshot();
}

int FunctionEditor::GetPointScreenY(int inPointIndex)
{
    const size_t n = mPoints.size();
    if (n == 0)
        return 0;
    const auto index =
        static_cast<size_t>(((inPointIndex % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
    return static_cast<int>(mPoints[index].mScreenY);
}

void FunctionEditor::OnBendChanged(int inSegmentIndex)
{
    if (inSegmentIndex < 0 || static_cast<size_t>(inSegmentIndex) >= mPoints.size())
        return;
    FunctionPoint& point = mPoints[static_cast<size_t>(inSegmentIndex)];
    point.mSegment->SetBend(point.mSegment->GetBend());
    point.mTensionNorm =
        (FunctionPoint::kTensionRange + point.mSegment->GetBend()) / (2.0f * FunctionPoint::kTensionRange);
}

void FunctionEditor::OnSegmentChanged(int inSegmentIndex)
{
    if (inSegmentIndex < 0 || static_cast<size_t>(inSegmentIndex) >= mPoints.size())
        return;
    mPoints.PlaceSegmentHandle(static_cast<size_t>(inSegmentIndex));
    if (mBatchEdit)
        return;
    OnFunctionChanged();
    mCurveDirty = true;
    PublishSnapshot();
}

void FunctionEditor::OnSegmentPressed(BendableSegment& ioSegment, int, juce::Point<int>,
                                      const juce::MouseEvent& inEvent)
{
    const bool selected = Contains(mSelectedSegments, &ioSegment);
    if (inEvent.mods.isCtrlDown() || AltHeld(inEvent.mods))
    {
        if (selected)
            Erase(mSelectedSegments, &ioSegment);
        else
            mSelectedSegments.push_back(&ioSegment);
        ioSegment.SetDisplayOnHover(selected);
        ioSegment.repaint();
    }
    else if (!selected)
        ClearSelection();
    const float offset = BendableSegment::DragOffsetOf(inEvent);
    for (BendableSegment* segment : mSelectedSegments)
        segment->SetLastDragOffset(offset);
}

void FunctionEditor::OnSegmentDragged(BendableSegment& ioSegment, int inIndex, juce::Point<int>,
                                      const juce::MouseEvent& inEvent)
{
    ioSegment.DragBend(IsPopupMenuClick(inEvent.mods), BendableSegment::DragOffsetOf(inEvent));
    if (!mPropagatingDrag)
    {
        mPropagatingDrag = true;
        for (BendableSegment* segment : std::vector<BendableSegment*>(mSelectedSegments))
            if (segment != &ioSegment)
                segment->mouseDrag(inEvent);
        mPropagatingDrag = false;
    }
    OnBendChanged(inIndex);
    OnSegmentChanged(inIndex);
}

} // namespace Velmora::JuceVelmoraLib
