#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBLayout.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"

#include <cmath>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

namespace {

int Scaled(float inScale, int inLength)
{
    return static_cast<int>(std::floor(inScale * static_cast<float>(inLength)));
}

} // namespace

MCBBrowserListContainer::MCBBrowserListContainer(const std::string& inName, DeclarativeUI::SShared& ioShared)
    : ZoomableComponent(inName, inName + "_viewport", false, false, false, false), mShared(ioShared)
{
    auto content = std::make_unique<DeclarativeUI::SmartComponent>(inName + "_viewport");
    content->setBounds(0, 0, getWidth(), 100);
    mContent = content.get();
    AddSmartChild(std::move(content));
    addAndMakeVisible(mContent);
    ZoomableComponent::InitAfterBuild();
}

MCBBrowserListContainer::~MCBBrowserListContainer()
{
    // The rows point into the content: forget them before the content goes.
    mItems.clear();
}

std::unique_ptr<MCBBrowserListContainer> MCBBrowserListContainer::Create(const XmlNode& inNode,
                                                                         const std::string& inName,
                                                                         DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<MCBBrowserListContainer>(inName, ioShared);
    list->mColumnCount =
        static_cast<size_t>(std::max(WidgetAttributeReader(inNode, ioShared).Integer("number-of-column", 1), 0));
    return list;
}

std::unique_ptr<MCBBrowserListContainer> MCBBrowserListContainer::Clone(const std::string& inName) const
{
    auto list = std::make_unique<MCBBrowserListContainer>(inName, mShared);
    list->CopyAttributesFrom(*this);
    list->setBounds(getBounds());
    list->GetViewport().setBounds(list->getLocalBounds());
    return list;
}

MCBBrowserListContainer::Geometry MCBBrowserListContainer::Measure() const
{
    const float s = GetScale();
    Geometry geometry;
    if (mItemTemplate != nullptr)
    {
        geometry.mItemWidth = Scaled(s, mItemTemplate->getWidth());
        geometry.mItemHeight = Scaled(s, mItemTemplate->getHeight());
    }
    if (mRowSeparatorTemplate != nullptr)
        geometry.mSeparatorHeight = Scaled(s, mRowSeparatorTemplate->getHeight());
    return geometry;
}

void MCBBrowserListContainer::ClearRows()
{
    mItems.clear();
    mContent->ClearChildEntries();
    mContent->removeAllChildren();
    mSelectedIndex = kNone;
    mPreSelectedIndex = kNone;
}

void MCBBrowserListContainer::SetItemCount(size_t inCount)
{
    if (inCount != 0)
        Show();
    if (inCount == kOneFewer)
        inCount = mItems.empty() ? 0 : mItems.size() - 1;
    ClearRows();
    const Geometry geometry = Measure();
    const size_t columns = Columns();
    const double n = static_cast<double>(inCount);
    const double height = geometry.mItemHeight * n + geometry.mSeparatorHeight * (n - 1);
    double width = geometry.mItemWidth;
    if (mColumnSeparatorTemplate != nullptr && columns > 1)
        width += Scaled(GetScale(), mColumnSeparatorTemplate->getWidth()) * static_cast<double>(columns - 1);
    mContent->setBounds(0, 0, static_cast<int>(width * static_cast<double>(columns)),
                        static_cast<int>(height / static_cast<double>(columns)));
    mItems.assign(inCount, nullptr);
    CreateVisibleItems(0);
    repaint();
}

void MCBBrowserListContainer::CreateVisibleItems(size_t inFirstIndex)
{
    const Geometry geometry = Measure();
    if (geometry.RowHeight() <= 0 || mItemTemplate == nullptr)
        return;
    const auto window = MCBLayout::VisibleItemWindow(inFirstIndex, getHeight(), geometry.RowHeight(), Columns());
    for (size_t index = window.mStart; index < window.mEnd && index < mItems.size(); ++index)
        if (mItems[index] == nullptr)
        {
            AddSeparatorBefore(index, geometry);
            AddRow(index, geometry);
        }
}

void MCBBrowserListContainer::AddSeparatorBefore(size_t inIndex, const Geometry& inGeometry)
{
    if (inIndex == 0)
        return;
    const size_t columns = Columns();
    const bool withinRow = columns >= 2 && (inIndex - 1) % columns != columns - 1;
    const MCBSeparator* model = withinRow ? mColumnSeparatorTemplate.get() : mRowSeparatorTemplate.get();
    if (model == nullptr)
        return;
    auto separator = std::make_unique<MCBSeparator>("tmp", model->GetShared());
    separator->CopyAttributesFrom(*model);
    separator->SetIndex(inIndex - 1);
    separator->ConfigureSeparator(*model, inIndex - 1, columns, inGeometry.mItemHeight, inGeometry.mItemWidth);
    auto* raw = mContent->AddSmartChild(std::move(separator));
    mContent->addAndMakeVisible(raw);
}

void MCBBrowserListContainer::AddRow(size_t inIndex, const Geometry& /*inGeometry*/)
{
    const MCBItemInfo info = mBrowser != nullptr ? mBrowser->GetItemInfo(mColumnIndex, inIndex) : MCBItemInfo{};
    std::unique_ptr<IMCBBrowserItem> row = mItemTemplate->Clone(info.mName);
    row->SetOwner(this, Columns());
    row->SetIndex(inIndex);
    row->SetFactory(info.mIsFactory);
    const float s = GetScale();
    const IMCBBrowserItem::Gap gap = mRowSeparatorTemplate != nullptr
                                         ? IMCBBrowserItem::Gap{Scaled(s, mRowSeparatorTemplate->getWidth()),
                                                                Scaled(s, mRowSeparatorTemplate->getHeight())}
                                         : IMCBBrowserItem::Gap{0, 0};
    row->InitFromTemplate(*mItemTemplate, inIndex, gap);
    row->SetItemText(info.mName);
    row->CreateIcons(*mItemTemplate, info.mIsLeaf, info.mIsDeletable);
    IMCBBrowserItem* raw = mContent->AddSmartChild(std::move(row));
    mItems[inIndex] = raw;
    mContent->addAndMakeVisible(raw);
    raw->LayoutInList(*mItemTemplate, gap);
    if (mBrowser != nullptr)
    {
        const std::string& off = info.mIsLeaf ? mBrowser->mLeafIconText : mBrowser->mNodeIconText;
        const std::string& on = info.mIsLeaf ? mBrowser->mLeafIconTextActive : mBrowser->mNodeIconTextActive;
        if (!off.empty())
            raw->SetIconTexts(off, on);
        else if (!on.empty())
            raw->SetIconTexts(raw->GetIconText(), on);
    }
}

IMCBBrowserItem* MCBBrowserListContainer::EnsureItem(size_t inIndex)
{
    if (inIndex >= mItems.size())
        return nullptr;
    if (mItems[inIndex] == nullptr)
        CreateVisibleItems(inIndex);
    return mItems[inIndex];
}

void MCBBrowserListContainer::ShowState(size_t inIndex)
{
    IMCBBrowserItem* item = EnsureItem(inIndex);
    if (item == nullptr || mItemTemplate == nullptr)
        return;
    const bool selected = inIndex == mSelectedIndex;
    const bool preSelected = inIndex == mPreSelectedIndex;
    item->SetState(*mItemTemplate, selected && preSelected ? IMCBBrowserItem::SelectedAndPreSelected
                                   : selected              ? IMCBBrowserItem::Selected
                                   : preSelected           ? IMCBBrowserItem::PreSelected
                                                           : IMCBBrowserItem::Normal);
}

void MCBBrowserListContainer::Emit(std::unique_ptr<boost::signals2::signal<void(const std::string&)>>& ioSignal,
                                   size_t inIndex)
{
    if (ioSignal != nullptr && inIndex < mItems.size() && mItems[inIndex] != nullptr)
        (*ioSignal)(mItems[inIndex]->GetText());
}

void MCBBrowserListContainer::SelectItemAt(size_t inIndex, bool inAlsoPreSelect)
{
    const size_t previous = mSelectedIndex;
    const size_t previousPre = mPreSelectedIndex;
    mSelectedIndex = inIndex;
    if (inAlsoPreSelect)
        mPreSelectedIndex = inIndex;
    if (previous < mItems.size() && mItems[previous] != nullptr && mItemTemplate != nullptr)
        mItems[previous]->SetState(*mItemTemplate, IMCBBrowserItem::Normal);
    if (inAlsoPreSelect && previousPre < mItems.size() && mItems[previousPre] != nullptr && mItemTemplate != nullptr)
        mItems[previousPre]->SetState(*mItemTemplate, IMCBBrowserItem::Normal);
    if (inIndex >= mItems.size())
        return;
    ShowState(inIndex);
    Emit(mSelectedItemTextSignal, inIndex);
}

void MCBBrowserListContainer::PreSelectItemAt(size_t inIndex)
{
    const size_t previous = mPreSelectedIndex;
    mPreSelectedIndex = inIndex;
    if (previous < mItems.size() && mItems[previous] != nullptr && mItemTemplate != nullptr)
        mItems[previous]->SetState(*mItemTemplate, IMCBBrowserItem::Normal);
    if (inIndex < mItems.size())
    {
        ShowState(inIndex);
        Emit(mPreSelectedItemTextSignal, inIndex);
    }
    // Clearing the old pre-selection must not leave the selected row looking unselected.
    if (mSelectedIndex < mItems.size() && mSelectedIndex != inIndex)
        ShowState(mSelectedIndex);
}

void MCBBrowserListContainer::ScrollToPreSelectedItem(bool inCentre, bool inUpwards)
{
    IMCBBrowserItem* item = EnsureItem(mPreSelectedIndex);
    if (item == nullptr)
        return;
    const int rowHeight = Measure().RowHeight();
    if (rowHeight <= 0)
        return;
    const int rows = std::max(getHeight() / rowHeight, 1);
    const int k = inCentre ? rows / 2 + 1 : inUpwards ? -(rows / 4) : rows / 4 + 1;
    AutoScrollAt(0, item->getY() + rowHeight * k, 0, mContent->getHeight());
}

void MCBBrowserListContainer::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mBrowser != nullptr)
        mBrowser->OnListMouseEnter(inEvent);
    SmartComponent::mouseEnter(inEvent);
}

bool MCBBrowserListContainer::keyPressed(const juce::KeyPress& inKey)
{
    SmartComponent::keyPressed(inKey);
    return mBrowser != nullptr && mBrowser->OnListKeyPressed(inKey);
}

void MCBBrowserListContainer::InitAfterBuild()
{
    // The content was attached when the list was made.
    mItems.clear();
    mSelectedIndex = kNone;
    mPreSelectedIndex = kNone;
    GetViewport().setBounds(getLocalBounds());
}

void MCBBrowserListContainer::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    ZoomableComponent::InitAfterAllGUILoaded(ioShared);
    if (mColumnCount >= 2 && mBrowser != nullptr)
        mBrowser->SetKeyboardNavigation(false);
}

void MCBBrowserListContainer::Hide()
{
    ClearRows();
    setVisible(false);
}

void MCBBrowserListContainer::VisibleAreaChanged(const juce::Rectangle<int>& inArea)
{
    ZoomableComponent::VisibleAreaChanged(inArea);
    const int rowHeight = Measure().RowHeight();
    if (rowHeight > 0)
        CreateVisibleItems(static_cast<size_t>(std::max(inArea.getY(), 0) / rowHeight));
}

void MCBBrowserListContainer::AutoScrollAt(int inX, int inY, int inBorderThickness, int inMaximumSpeed)
{
    const int rowHeight = (mItemTemplate != nullptr ? mItemTemplate->getHeight() : 0) +
                          (mRowSeparatorTemplate != nullptr ? mRowSeparatorTemplate->getHeight() : 0);
    if (rowHeight > 0)
        CreateVisibleItems(static_cast<size_t>(GetViewport().getViewPositionY() / rowHeight) / Columns());
    ZoomableComponent::AutoScrollAt(inX, inY, inBorderThickness, inMaximumSpeed);
}

std::vector<MCBSeparator*> MCBBrowserListContainer::GetSeparators() const
{
    std::vector<MCBSeparator*> separators;
    for (const auto& entry : mContent->GetChildEntries())
        if (auto* separator = dynamic_cast<MCBSeparator*>(entry.mChild.get()))
            separators.push_back(separator);
    return separators;
}

bool MCBBrowserListContainer::RegisterSignalImpl(const std::string& inName)
{
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>>* signal = nullptr;
    if (inName == "SelectedItemText")
        signal = &mSelectedItemTextSignal;
    else if (inName == "PreSelectedItemText")
        signal = &mPreSelectedItemTextSignal;
    if (signal == nullptr)
        return SmartComponent::RegisterSignalImpl(inName);
    // The registry keeps the object it was given: a signal asked for again stays the same.
    if (*signal == nullptr)
        *signal = std::make_unique<boost::signals2::signal<void(const std::string&)>>();
    RegisterSignal(inName, DeclarativeUI::e_void_string, signal->get());
    return true;
}

bool MCBBrowserListContainer::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "SetItemsBGActiveColor")
        return SmartComponent::RegisterSlotImpl(inName);
    RegisterSlot(inName, DeclarativeUI::e_void_string,
                 std::function<void(const std::string&)>([this](const std::string& inText)
                                                         { SetItemsActiveBackground(inText); }));
    return true;
}

void MCBBrowserListContainer::SetItemsActiveBackground(const std::string& inText)
{
    // Read as the browser reads the same slot for its item template.
    const juce::Colour colour = DeclarativeUI::ColourFromSlotText(inText);
    if (mItemTemplate != nullptr)
        mItemTemplate->SetActiveBackground(colour);
    for (IMCBBrowserItem* item : mItems)
        if (item != nullptr)
        {
            item->SetActiveBackground(colour);
            item->repaint();
        }
}

} // namespace Velmora::JuceVelmoraLib
