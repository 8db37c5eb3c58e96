#include "jucevelmoralib/src/widgets/samples/NewSampleBrowserList.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"
#include "jucevelmoralib/src/widgets/samples/SampleImport.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

// ---- row ----

NewSampleBrowserItem::NewSampleBrowserItem(const std::string& inName, bool inFactory, bool inFolderGlyph,
                                           const NewListStyle& inStyle, bool inExtraEntry, bool inFolder,
                                           bool inExplorer)
    : SampleItemBase(inName, inFactory, inStyle, !inExplorer), mExtraEntry(inExtraEntry), mFolder(inFolder)
{
    if (!inStyle.mDisplayIcon)
        return;
    if (inExplorer)
    {
        mExplorerIcon = MakeGlyph("_ExplorerIcon", inFolder ? inStyle.mFolderIcon : inStyle.mSampleIcon, true);
        mFolderIcon =
            MakeGlyph("_FolderIcon", inFolder ? SampleGlyphs::Text(SampleGlyphs::kCollapsed) : std::string(), true);
        return;
    }
    std::string logo = inStyle.mSampleIcon;
    if (inFolder && inFolderGlyph)
        logo = SampleGlyphs::Text(inFactory ? SampleGlyphs::kFactoryLogo : SampleGlyphs::kUserFolderLogo);
    else if (inFolder)
        logo = inStyle.mFolderIcon;
    mLogo = MakeGlyph("_Logo", logo, false);
}

NewSampleBrowserItem::~NewSampleBrowserItem()
{
    for (auto* part : {mFolderIcon.get(), mExplorerIcon.get()})
        if (part != nullptr)
            removeChildComponent(part);
}

void NewSampleBrowserItem::ShowExpanded(bool inExpanded)
{
    if (mFolderIcon != nullptr)
    {
        mFolderIcon->SetText(SampleGlyphs::Text(inExpanded ? SampleGlyphs::kExpanded : SampleGlyphs::kCollapsed));
        mFolderIcon->repaint();
    }
}

void NewSampleBrowserItem::SetTextColours(juce::Colour inColour)
{
    SampleItemBase::SetTextColours(inColour);
    if (mExplorerIcon != nullptr)
        mExplorerIcon->SetTextColour(inColour);
}

void NewSampleBrowserItem::LayoutChildren()
{
    SampleItemBase::LayoutChildren();
    const int h = getHeight();
    PlaceGlyph(mExplorerIcon.get(), {mFolder ? h / 2 : 0, 0, h, h}, 0.6f);
    PlaceGlyph(mFolderIcon.get(), {0, 0, h, h}, 0.4f);
}

void NewSampleBrowserItem::RequestRemoval()
{
    if (mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

// ---- list base ----

NewSampleBrowserList::NewSampleBrowserList(const std::string& inName, DeclarativeUI::SShared& ioShared)
    : SampleListCore(inName)
{
    DeclarativeUI::SShared* shared = &ioShared;
    const auto colourSlot = [this, shared](juce::Colour NewListStyle::*inMember)
    {
        return std::function<void(const std::string&)>([this, shared, inMember](const std::string& inText)
                                                       { mStyle.*inMember = AColour::ParseColour(*shared, inText); });
    };
    RegisterSlot("SetTextColorSelected", DeclarativeUI::e_void_string,
                 colourSlot(static_cast<juce::Colour NewListStyle::*>(&ListStyle::mSelectedTextColour)));
    RegisterSlot("SetBorderColorSelected", DeclarativeUI::e_void_string,
                 colourSlot(static_cast<juce::Colour NewListStyle::*>(&ListStyle::mSelectedBorderColour)));
    RegisterSlot("SetBgColorSelected", DeclarativeUI::e_void_string,
                 colourSlot(&NewListStyle::mSelectedBackgroundColour));
}

void NewSampleBrowserList::ReadListAttributes(NewListStyle& ioStyle, const rapidxml::xml_node<>& inNode,
                                              DeclarativeUI::SShared& ioShared)
{
    using S = NewListStyle;
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    // The sizes are read up to the largest float, which the reader already refuses to pass.
    static const AttributeTable<S> table = []
    {
        const S initial;
        return AttributeTable<S>{
            {"text-color-selected", static_cast<juce::Colour S::*>(&S::mSelectedTextColour), AttributeParse::Colour,
             initial.mSelectedTextColour, kKeep},
            {"border-color-selected", static_cast<juce::Colour S::*>(&S::mSelectedBorderColour), AttributeParse::Colour,
             initial.mSelectedBorderColour, kKeep},
            {"bg-color-selected", &S::mSelectedBackgroundColour, AttributeParse::Colour,
             initial.mSelectedBackgroundColour, kKeep},
            {"item-height", &S::mItemHeight, AttributeParse::Number, initial.mItemHeight, kKeep},
            {"item-padding-x", &S::mItemPaddingX, AttributeParse::Number, initial.mItemPaddingX, kKeep},
            {"item-padding-y", &S::mItemPaddingY, AttributeParse::Number, initial.mItemPaddingY, kKeep},
            {"display-icon", &S::mDisplayIcon, AttributeParse::Flag, initial.mDisplayIcon, kKeep},
            {"fontsize", &S::mFontSize, AttributeParse::Number, 14.0f},
            {"sample-icon", &S::mSampleIcon, AttributeParse::Text, initial.mSampleIcon, kKeep},
            {"folder-icon", &S::mFolderIcon, AttributeParse::Text, initial.mFolderIcon, kKeep},
        };
    }();
    table.Read(WidgetAttributeReader(inNode, ioShared), ioStyle);
}

IMessagePopup& NewSampleBrowserList::FindMessagePopup(DeclarativeUI::SShared& ioShared)
{
    return *FindSharedMessagePopup(ioShared);
}

void NewSampleBrowserList::OnChildrenBuilt()
{
    SampleListCore::InitAfterBuild();
    ReadStyle(mStyle, true);
    mStyle.mBackgroundColour = GetBackground().GetColour();
}

void NewSampleBrowserList::LayoutChildren()
{
    SampleListCore::LayoutChildren();
    if (mLayoutInProgress)
        return;
    ReadStyle(mStyle, false);
    mStyle.mListScale = GetScale();
    LayoutItems();
}

void NewSampleBrowserList::SetFolder(const std::string& inFolder, bool inForce, bool inFactory, bool inExtraEntry)
{
    if (inFolder == mCurrentFolder && !inForce)
        return;
    mCurrentFolder = inFolder;
    RemoveAllItems();
    OnItemsCleared();
    if (!SampleFolders::Exists(inFolder))
        return;
    FillItems(inFactory, inExtraEntry);
    ResizeToRows();
}

NewSampleBrowserItem& NewSampleBrowserList::AddItem(const std::string& inName, bool inFactory, bool inFolderGlyph,
                                                    bool inExtraEntry, bool inFolder, bool inExplorer, bool inContainer,
                                                    size_t inPosition)
{
    auto item = std::make_unique<NewSampleBrowserItem>(inName, inFactory, inFolderGlyph, mStyle, inExtraEntry, inFolder,
                                                       inExplorer);
    NewSampleBrowserItem& added = *item;
    if (inContainer)
        added.SetContainer(this);
    InsertItem(std::move(item), inPosition);
    return added;
}

void NewSampleBrowserList::ClearSelection()
{
    if (mLoadedIndex == -1)
        return;
    if (auto* item = GetItem(static_cast<size_t>(mLoadedIndex)); item != nullptr && mLoadedIndex >= 0)
    {
        item->SetTextColours(mStyle.mTextColour);
        item->SetBorderColour(mStyle.mBorderColour);
        item->SetBackgroundColour(mStyle.mBackgroundColour);
        item->repaint();
    }
    mLoadedIndex = -1;
    mLoadedName.clear();
    repaint();
}

void NewSampleBrowserList::MarkLoaded(NewSampleBrowserItem& ioItem, bool inLoaded, bool inKeepBorder)
{
    ioItem.SetTextColours(inLoaded ? mStyle.mSelectedTextColour : mStyle.mTextColour);
    if (!inKeepBorder)
        ioItem.SetBorderColour(inLoaded ? mStyle.mSelectedBorderColour : mStyle.mBorderColour);
    ioItem.SetBackgroundColour(inLoaded ? mStyle.mSelectedBackgroundColour : mStyle.mBackgroundColour);
    auto& hover = ioItem.GetHoverDrawable().GetBackground();
    if (inLoaded)
        hover.SetColour(mStyle.mSelectedBackgroundColour);
    else if (mStyle.mHoverFillColour)
        hover.SetColour(*mStyle.mHoverFillColour);
    else
        hover.ClearColour();
    ioItem.repaint();
}

void NewSampleBrowserList::SelectByName(const std::string& inName, bool)
{
    if (inName.empty())
    {
        ClearSelection();
        return;
    }
    mLoadedIndex = FindLastItem(inName);
    mLoadedName = mLoadedIndex >= 0 ? inName : std::string();
    for (size_t i = 0; i < mItems.size(); ++i)
        MarkLoaded(*GetItem(i), static_cast<int64_t>(i) == mLoadedIndex, false);
}

void NewSampleBrowserList::ApplyStyleToItem(NewSampleBrowserItem& ioItem, const NewListStyle& inStyle)
{
    if (ioItem.GetBackground().GetColour() != inStyle.mBackgroundColour)
        ioItem.SetBackgroundColour(inStyle.mBackgroundColour);
    if (ioItem.GetTextColour() != inStyle.mTextColour)
        ioItem.SetTextColour(inStyle.mTextColour);
    ioItem.GetTextPart().SetFont(inStyle.mFont);
    if (ioItem.GetTextPart().GetJustification() != inStyle.mJustification)
        ioItem.GetTextPart().SetJustification(inStyle.mJustification);
    const float textHeight = inStyle.mFontSize * inStyle.mListScale;
    if (ioItem.GetFontSize() != textHeight)
        ioItem.SetFontSize(textHeight);
    ioItem.ApplyFrameStyle(inStyle);
    ioItem.ApplyRemoveButtonColour(inStyle.mTextColour);
    const int removeWidth = ioItem.RemoveButtonWidth();
    const auto height = static_cast<float>(ioItem.getHeight());
    int iconWidth = 0;
    if (auto* logo = ioItem.GetLogo())
    {
        logo->SetTextColour(inStyle.mTextColour);
        iconWidth = static_cast<int>(height * (ioItem.IsFolder() ? 0.9f : 0.4f));
    }
    if (auto* explorer = ioItem.GetExplorerIcon())
        explorer->SetTextColour(inStyle.mTextColour);
    if (auto* folder = ioItem.GetFolderIcon())
    {
        folder->SetTextColour(inStyle.mTextColour);
        iconWidth = static_cast<int>(height * (ioItem.IsFolder() ? 0.8f : 0.4f));
    }
    ioItem.SetTextX(static_cast<float>(inStyle.mTextInset + iconWidth));
    ioItem.SetTextWidth(
        static_cast<float>(std::max(0, ioItem.getWidth() - removeWidth - iconWidth - inStyle.mTextInset)));
}

void NewSampleBrowserList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(inComponent);
    if (item != nullptr && item->getName().toStdString() != mLoadedName)
        ActivateItem(item, false);
}

void NewSampleBrowserList::onItemRemoved(NewSampleBrowserItem* inItem)
{
    if (inItem != nullptr)
        ConfirmRemoval(inItem->getName().toStdString());
}

int64_t NewSampleBrowserList::StepTarget(int64_t inIndex, bool inDown) const
{
    const auto count = static_cast<int64_t>(mItems.size());
    if (count == 0)
        return -1;
    if (inIndex < 0)
        return 0;
    if (!inDown)
        return inIndex == 0 ? -1 : inIndex - 1;
    return (inIndex + 1) % count;
}

// ---- sample list ----

std::unique_ptr<NewSampleList> NewSampleList::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<NewSampleList>(inName, ioShared);
    ReadAttributes(*list, inNode, ioShared);
    return list;
}

void NewSampleList::ReadAttributes(NewSampleList& ioList, const rapidxml::xml_node<>& inNode,
                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const std::string wildcard = reader.Text("wildcard", "*.wav");
    using L = NewSampleList;
    static const AttributeTable<L> table{
        {"use-cue-item", &L::mUseCueItem, AttributeParse::Flag, false},
        {"highlight-last-line", &L::mHighlightLastLine, AttributeParse::Flag, true},
        {"close-on-item-double-click", &L::mCloseOnItemDoubleClick, AttributeParse::Flag, false},
    };
    table.Read(reader, ioList);
    ReadListAttributes(ioList.mStyle, inNode, ioShared);
    if (ioList.mStyle.mItemHeight == 0.0f)
        ioList.mStyle.mItemHeight = 30.0f;
    ioList.mExtensions = SampleFolders::ExtensionsFromWildcard(wildcard);
    ioList.SetSampleType(reader.Text("sample-type", "sample"));
}

void NewSampleList::SelectByName(const std::string& inName, bool inCue)
{
    if (inName.empty())
    {
        ClearSelection();
        return;
    }
    if (!inCue)
    {
        NewSampleBrowserList::SelectByName(inName, false);
        if (!mUseCueItem)
        {
            // Without cueing the loaded row is the keyboard's row too: the arrows step from the row
            // the user clicked or that a preset loaded, not from the first one.
            mCuedIndex = mLoadedIndex;
            mCuedName = mLoadedName;
            return;
        }
        for (size_t i = 0; i < mItems.size(); ++i)
            GetItem(i)->SetBorderColour(static_cast<int64_t>(i) == mCuedIndex ? mStyle.mSelectedBorderColour
                                                                              : mStyle.mBorderColour);
        return;
    }
    mCuedIndex = FindLastItem(inName);
    mCuedName = mCuedIndex >= 0 ? inName : std::string();
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        GetItem(i)->SetBorderColour(static_cast<int64_t>(i) == mCuedIndex ? mStyle.mSelectedBorderColour
                                                                          : mStyle.mBorderColour);
        GetItem(i)->repaint();
    }
}

int NewSampleList::LayoutRows(const std::function<int(const NewSampleBrowserItem&)>& inIndent)
{
    mStyle.mShowExtension = false;
    const float scale = GetScale();
    const auto width = static_cast<float>(getWidth());
    const int rowHeight = static_cast<int>(scale * mStyle.mItemHeight);
    const float padding = mStyle.mItemPaddingX < 0.0f ? width * 0.031f : scale * mStyle.mItemPaddingX;
    const float gap = mStyle.mItemPaddingY < 0.0f ? 0.0f : scale * mStyle.mItemPaddingY;
    float y = 0.0f;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        auto& item = *GetItem(i);
        const int x = inIndent(item);
        item.setBounds(x, static_cast<int>(y), static_cast<int>(width - padding) - x, rowHeight);
        ApplyStyleToItem(item, mStyle);
        y += static_cast<float>(rowHeight) + gap;
    }
    return rowHeight * (static_cast<int>(mItems.size()) + 1);
}

int NewSampleList::LayoutItems()
{
    return LayoutRows([](const NewSampleBrowserItem&) { return 0; });
}

void NewSampleList::FillItems(bool inFactory, bool inExtraEntry)
{
    const auto files = ListCurrentFolder(mExtensions);
    if (inExtraEntry)
        AddItem(mExtraItemText, true, false, true, false, false, false);
    for (const auto& file : files)
        AddItem(file, inFactory, false, false, false, false, true);
}

void NewSampleList::DeleteItem(const std::string& inPath)
{
    if (mOwner != nullptr)
        mOwner->DeleteSample(inPath);
}

void NewSampleList::ActivateItem(NewSampleBrowserItem* inItem, bool inLoad)
{
    if (inItem == nullptr || inItem->IsFolder())
        return;
    if (mOwner != nullptr)
    {
        const std::string path = inItem->getName().toStdString();
        if (mUseCueItem && !inLoad)
            mOwner->OnSampleCued(path, inItem->GetDepth());
        else
            mOwner->OnSampleSelected(path, inItem->IsExtraEntry(), inItem->GetDepth());
    }
    ScrollTo(*inItem);
    TakeFocus();
}

std::string NewSampleList::GetDeleteMessage(const std::string& inPath) const
{
    return SampleDeleteQuestion(GetSampleType(), inPath, "");
}

void NewSampleList::onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(inComponent);
    if (mUseCueItem && mOwner != nullptr)
    {
        if (item == nullptr || item->IsFolder())
            return;
        const std::string path = item->getName().toStdString();
        mOwner->OnSampleSelected(path, item->IsExtraEntry(), item->GetDepth());
        mOwner->OnSampleValidated(path);
        return;
    }
    if (mCloseOnItemDoubleClick && mOwner != nullptr && inComponent != nullptr)
        mOwner->OnSampleValidated(inComponent->getName().toStdString());
}

bool NewSampleList::keyPressed(const juce::KeyPress& inKey)
{
    return HandleSampleListKey(
        inKey,
        [this]
        {
            if (mLoadedIndex != -1 && mOwner != nullptr)
                mOwner->OnSampleSelected(mLoadedName, false, 0);
        },
        [this](bool inDown)
        {
            const int64_t target = StepTarget(mCuedIndex, inDown);
            if (target >= 0)
            {
                ActivateItem(GetItem(static_cast<size_t>(target)), false);
                SetSelectedIndex(target, false);
            }
        },
        [this]
        {
            if (mOwner != nullptr)
                mOwner->FocusBankList();
        });
}

void NewSampleList::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Colour normal = mStyle.mTextColour.withAlpha(static_cast<uint8_t>(0x1A));
    const size_t count = mItems.size();
    PaintSeparators(ioGraphics, mStyle.mStrokeThickness,
                    [&](size_t inIndex)
                    {
                        const bool lastLoaded = mHighlightLastLine && mLoadedIndex == static_cast<int64_t>(count) - 1;
                        return inIndex == count && lastLoaded ? mStyle.mSelectedTextColour : normal;
                    });
}

void NewSampleList::NotifyVisibilityChanged(bool inShowing)
{
    if (GetZoomableParent() != nullptr && mLoadedIndex >= 0 && mLoadedIndex < static_cast<int64_t>(mItems.size()))
    {
        const int rowHeight = GetItem(0)->getHeight();
        GetZoomableParent()->AutoScrollAt(0, static_cast<int>(mLoadedIndex) * rowHeight, 3 * rowHeight,
                                          std::numeric_limits<int>::max());
    }
    NewSampleBrowserList::NotifyVisibilityChanged(inShowing);
}

} // namespace Velmora::JuceVelmoraLib
