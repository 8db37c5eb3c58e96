#include "jucevelmoralib/src/widgets/status/SCList.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

SCList::SCList(const std::string& inName, bool inWantsKeyboardFocus)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener")
{
    setWantsKeyboardFocus(inWantsKeyboardFocus);
    RegisterSignal("SCList_LastActive", DeclarativeUI::e_void_string_int, &mLastActive);
    RegisterSignal("SCList_CleanItem", DeclarativeUI::e_void_string_int, &mCleanItem);
    RegisterSlot("SCList_UpdateLastActive", DeclarativeUI::e_void_int,
                 std::function<void(int)>(
                     [this](int inIndex)
                     {
                         ClearSelection();
                         SelectItem(inIndex, true);
                     }));
}

SCList::~SCList()
{
    for (SmartComponent* row : mRows)
    {
        row->RemoveListener(this);
        removeChildComponent(row);
    }
    for (SmartComponent* clean : mCleanButtons)
        clean->RemoveListener(this);
    mRows.clear();
    mCleanButtons.clear();
}

std::unique_ptr<SCList> SCList::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                       DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<SCList>(inName, true);
    // The node's own attributes: a style does not supply them.
    const AttributeReader own(&inNode, ioShared, false);
    static const AttributeTable<SCList> table{
        {"fit-on-child-resize", &SCList::mFitOnChildResize, AttributeParse::Flag, false},
        {"allow-empty-selection", &SCList::mAllowEmptySelection, AttributeParse::Flag, true},
        {"allow-multiple-selection", &SCList::mAllowMultipleSelection, AttributeParse::Flag, true},
    };
    table.Read(own, *list);
    list->mToggleMode = own.Flag("multi-select-order", false) ? 0 : 1;
    if (own.Has("active-color"))
        list->SetActiveColour(ioShared.ParseColour(own.Raw("active-color")));
    return list;
}

void SCList::CollectItems()
{
    if (!mRows.empty())
        return;
    const std::string prefix = getName().toStdString() + "_Item_";
    for (int n = 1;; ++n)
    {
        SmartComponent* row = GetChild(prefix + std::to_string(n), false);
        if (row == nullptr)
            break;
        mRows.push_back(row);
        ++mVisibleRowCount;
        row->AddListener(this);
        if (SmartComponent* clean = row->GetChild(row->getName().toStdString() + "_Clean", false))
        {
            clean->AddListener(this);
            mCleanButtons.push_back(clean);
        }
    }
}

int SCList::RowIndexOf(const SmartComponent* inComponent) const
{
    const auto found = std::find(mRows.begin(), mRows.end(), inComponent);
    return found == mRows.end() ? -1 : static_cast<int>(found - mRows.begin());
}

bool SCList::IsSelected(int inIndex) const
{
    return std::find(mSelectedIndices.begin(), mSelectedIndices.end(), inIndex) != mSelectedIndices.end();
}

void SCList::Recolour(int inIndex, uint32_t inArgb)
{
    if (!mColourSelection || inIndex < 0 || static_cast<size_t>(inIndex) >= mRows.size())
        return;
    SmartComponent& row = *mRows[static_cast<size_t>(inIndex)];
    row.SetBackgroundColour(juce::Colour(inArgb));
    row.repaint();
}

void SCList::SelectItem(int inIndex, bool inNotify)
{
    // An index beyond the rows would later recolour a row that does not exist; a negative one
    // stands for "no row" and is recorded and told as -1.
    if (inIndex >= 0 && static_cast<size_t>(inIndex) >= mRows.size())
        return;
    if (inIndex < 0)
    {
        mLastActiveIndex = -1;
        mSelectedIndices.push_back(-1);
        if (inNotify)
            EmitLastActive();
        return;
    }
    if (mColourSelection)
    {
        if (mRestoreColour == 0)
            mRestoreColour = mRows[static_cast<size_t>(inIndex)]->GetBackground().GetColour().getARGB();
        Recolour(inIndex, mActiveColour);
    }
    mLastActiveIndex = inIndex;
    mSelectedIndices.push_back(inIndex);
    if (inNotify)
        EmitLastActive();
}

void SCList::ClearSelection()
{
    for (int index : mSelectedIndices)
        Recolour(index, mRestoreColour);
    mSelectedIndices.clear();
    mLastActiveIndex = -1;
}

void SCList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    Click(inComponent, inEvent.mods);
}

void SCList::Click(SmartComponent* inComponent, juce::ModifierKeys inModifiers)
{
    const auto clean = std::find(mCleanButtons.begin(), mCleanButtons.end(), inComponent);
    if (clean != mCleanButtons.end())
    {
        const int row = RowIndexOf(dynamic_cast<SmartComponent*>((*clean)->getParentComponent()));
        if (row >= 0)
            mCleanItem(getName().toStdString(), row);
        return;
    }
    const int i = RowIndexOf(inComponent);
    if (i < 0)
        return;
    if (inModifiers.isCommandDown() && mAllowMultipleSelection)
    {
        if (!IsSelected(i))
        {
            if (mToggleMode == 1)
                SelectItem(i, true);
            else
            {
                mSelectedIndices.push_back(i);
                EmitLastActive();
            }
            return;
        }
        if (mSelectedIndices.size() == 1 && !mAllowEmptySelection)
            return;
        Recolour(i, mRestoreColour);
        mSelectedIndices.erase(std::remove(mSelectedIndices.begin(), mSelectedIndices.end(), i),
                               mSelectedIndices.end());
        if (mSelectedIndices.empty())
        {
            ClearSelection();
            return;
        }
        if (i == mLastActiveIndex || mToggleMode == 1)
            mLastActiveIndex = mSelectedIndices.back();
        EmitLastActive();
        return;
    }
    if (inModifiers.isShiftDown() && mAllowMultipleSelection && mLastActiveIndex >= 0)
    {
        const int anchor = mLastActiveIndex;
        ClearSelection();
        for (int k = std::min(i, anchor); k <= std::max(i, anchor); ++k)
            if (k != anchor)
                SelectItem(k, false);
        SelectItem(anchor, true);
        return;
    }
    ClearSelection();
    SelectItem(i, true);
}

bool SCList::keyStateChanged(bool /*inIsKeyDown*/)
{
    for (int key :
         {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown(key))
            return HandleNavigationKey(key);
    return false;
}

bool SCList::HandleNavigationKey(int inKeyCode)
{
    const int idx = mLastActiveIndex;
    const int count = static_cast<int>(std::min(mRows.size(), mVisibleRowCount));
    const int step = static_cast<int>(std::ceil(0.1f * static_cast<float>(count)));
    int target = 0;
    const char* word = nullptr;
    if (inKeyCode == juce::KeyPress::upKey)
    {
        target = idx < 2 ? 0 : idx - 1;
        word = "Upkey";
    }
    else if (inKeyCode == juce::KeyPress::downKey)
    {
        target = std::min(idx + 1, count - 1);
        word = "Downkey";
    }
    else if (inKeyCode == juce::KeyPress::pageUpKey)
    {
        target = std::max(idx - step, 0);
        word = "pageUpKey";
    }
    else if (inKeyCode == juce::KeyPress::pageDownKey)
    {
        target = std::min(idx + step, count - 1);
        word = "pageDownKey";
    }
    else
        return false;
    ClearSelection();
    SelectItem(target, true);
    CLog::GetInstance().LogConcat("gui", CLog::kNotice, word, " pressed on SCList ", getName().toStdString(),
                                  ", current idx = ", mLastActiveIndex);
    return true;
}

void SCList::LayoutChildren()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::LayoutChildren();
        return;
    }
    for (SmartComponent* row : mRows)
        row->setBounds(row->getX(), row->getY(), getWidth(), row->getHeight());
    UpdateDrawableBounds();
    Emit(DeclarativeUI::StandardSignal::HeightChanged, getHeight());
    Emit(DeclarativeUI::StandardSignal::WidthChanged, getWidth());
}

void SCList::onSmartComponentResized(SmartComponent* inComponent)
{
    if (!mFitOnChildResize || mRestacking)
        return;
    if (const int i = RowIndexOf(inComponent); i >= 0)
        ReorganizeToFit(i);
}

void SCList::ReorganizeToFit(int inFirst)
{
    if (inFirst < 0 || mRestacking)
        return;
    if (static_cast<size_t>(inFirst) > mRows.size())
    {
        VLOG_AT("gui", CLog::kError, "SCList: ReorganizeToFit called with invalid index ", inFirst,
                " (size = ", mRows.size(), ")");
        return;
    }
    mRestacking = true;
    int y = inFirst == 0 ? 0 : mRows[static_cast<size_t>(inFirst - 1)]->getBottom();
    for (size_t i = static_cast<size_t>(inFirst); i < mRows.size(); ++i)
    {
        SmartComponent& row = *mRows[i];
        if (!row.isVisible())
            continue;
        if (row.getY() != y)
            row.setTopLeftPosition(row.getX(), y);
        y += row.getHeight();
    }
    setSize(getWidth(), y);
    mVisibleRowCount =
        static_cast<size_t>(std::count_if(mRows.begin(), mRows.end(), [](auto* inRow) { return inRow->isVisible(); }));
    mRestacking = false;
}

bool SCList::onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inWanted)
{
    if (RowIndexOf(inComponent) >= 0 && inComponent->isVisible() != inWanted)
    {
        if (inWanted)
            ++mVisibleRowCount;
        else if (mVisibleRowCount > 0)
            --mVisibleRowCount;
    }
    return true;
}

void SCList::onSmartComponentDeleted(SmartComponent* inComponent)
{
    // The component being deleted lets go of its listeners itself.
    for (SmartComponent* clean : mCleanButtons)
        if (clean != inComponent)
            clean->RemoveListener(this);
    for (SmartComponent* row : mRows)
        if (row != inComponent)
            row->RemoveListener(this);
    mRows.clear();
    mCleanButtons.clear();
    mSelectedIndices.clear();
}

} // namespace Velmora::JuceVelmoraLib
