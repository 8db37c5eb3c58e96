#include "jucevelmoralib/src/widgets/samples/SampleBrowserList.h"

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <filesystem>

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

SampleBrowserItem::SampleBrowserItem(const std::string& inName, bool inFactory, bool inShowLogo,
                                     const ListStyle& inStyle, int inKind)
    : SampleItemBase(inName, inFactory, inStyle, true), mKind(inKind)
{
    if (inFactory && inShowLogo)
        mLogo = MakeGlyph("_Logo", SampleGlyphs::Text(SampleGlyphs::kFactoryLogo), false);
}

void SampleBrowserItem::RequestRemoval()
{
    if (mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

// ---- list base ----

SampleBrowserList::SampleBrowserList(const std::string& inName) : SampleListCore(inName)
{
    RegisterSignalImpl("IsAdditionalElementClick");
}

bool SampleBrowserList::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "IsAdditionalElementClick")
        return SampleListCore::RegisterSignalImpl(inName);
    if (mAdditionalElementClick == nullptr)
    {
        mAdditionalElementClick = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(inName, DeclarativeUI::e_void_int, mAdditionalElementClick.get());
    }
    return true;
}

void SampleBrowserList::ReadSelectedColours(SampleBrowserList& ioList, const rapidxml::xml_node<>& inNode,
                                            DeclarativeUI::SShared& ioShared)
{
    constexpr AttributeRowFlags kKeep = AttributeRowFlags::KeepWhenAbsent;
    static const AttributeTable<ListStyle> table{
        {"text-color-selected", &ListStyle::mSelectedTextColour, AttributeParse::Colour, juce::Colour(0xFFFFFFFFu),
         kKeep},
        {"border-color-selected", &ListStyle::mSelectedBorderColour, AttributeParse::Colour, juce::Colour(0x00FFFFFFu),
         kKeep},
    };
    table.Read(WidgetAttributeReader(inNode, ioShared), ioList.mStyle);
}

void SampleBrowserList::OnChildrenBuilt()
{
    SampleListCore::InitAfterBuild();
    ReadStyle(mStyle, true);
}

void SampleBrowserList::LayoutChildren()
{
    SampleListCore::LayoutChildren();
    if (mLayoutInProgress)
        return;
    ReadStyle(mStyle, false);
    LayoutItems();
}

void SampleBrowserList::SetFolder(const std::string& inFolder, bool inForce, bool inFactory, bool inExtraEntry)
{
    if (!SampleFolders::Exists(inFolder))
        return;
    if (inFolder == mCurrentFolder && !inForce)
        return;
    mCurrentFolder = inFolder;
    RemoveAllItems();
    FillItems(inFactory, inExtraEntry);
    ResizeToRows();
}

SampleBrowserItem& SampleBrowserList::AddItem(const std::string& inName, bool inFactory, bool inShowLogo, int inKind,
                                              bool inContainer, size_t inPosition)
{
    auto item = std::make_unique<SampleBrowserItem>(inName, inFactory, inShowLogo, mStyle, inKind);
    SampleBrowserItem& added = *item;
    if (inContainer)
        added.SetContainer(this);
    InsertItem(std::move(item), inPosition);
    return added;
}

void SampleBrowserList::SetItemColours(SampleBrowserItem& ioItem, juce::Colour inText, juce::Colour inBorder)
{
    ioItem.SetTextColours(inText);
    ioItem.SetBorderColour(inBorder);
}

void SampleBrowserList::ApplyStyleToItem(SampleBrowserItem& ioItem, const ListStyle& inStyle)
{
    if (ioItem.GetTextColour() != inStyle.mTextColour)
        ioItem.SetTextColour(inStyle.mTextColour);
    ioItem.GetTextPart().SetFont(inStyle.mFont);
    if (ioItem.GetTextPart().GetJustification() != inStyle.mJustification)
        ioItem.GetTextPart().SetJustification(inStyle.mJustification);
    ioItem.ApplyFrameStyle(inStyle);
    ioItem.ApplyRemoveButtonColour(inStyle.mTextColour);
    const int removeWidth = ioItem.RemoveButtonWidth();
    int logoWidth = 0;
    if (auto* logo = ioItem.GetLogo())
    {
        logo->SetTextColour(inStyle.mTextColour);
        logoWidth = static_cast<int>(static_cast<float>(ioItem.getHeight()) * 0.9f);
    }
    ioItem.SetTextX(static_cast<float>(logoWidth + inStyle.mTextInset));
    ioItem.SetTextWidth(
        static_cast<float>(std::max(0, ioItem.getWidth() - logoWidth - removeWidth - inStyle.mTextInset)));
}

void SampleBrowserList::SetSelectedItem(const std::string& inName)
{
    if (inName.empty())
    {
        if (auto* item = GetItem(static_cast<size_t>(mSelectedIndex)); item != nullptr && mSelectedIndex >= 0)
            SetItemColours(*item, mStyle.mTextColour, mStyle.mBorderColour);
        mSelectedIndex = -1;
        mSelectedName.clear();
        repaint();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (std::filesystem::path(SampleItemBase::ShownName(GetItem(i)->getName().toStdString(),
                                                            mStyle.mShowExtension)) == std::filesystem::path(inName))
        {
            mSelectedName = inName;
            mSelectedIndex = static_cast<int64_t>(i);
        }
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const bool selected = static_cast<int64_t>(i) == mSelectedIndex;
        SetItemColours(*GetItem(i), selected ? mStyle.mSelectedTextColour : mStyle.mTextColour,
                       selected ? mStyle.mSelectedBorderColour : mStyle.mBorderColour);
        GetItem(i)->repaint();
    }
}

void SampleBrowserList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<SampleBrowserItem*>(inComponent);
    if (item == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    if (name == mSelectedName)
        return;
    if (mAdditionalElementClick != nullptr && !name.empty())
        (*mAdditionalElementClick)(name == mAdditionalElementName ? 1 : 0);
    SelectItem(item);
}

void SampleBrowserList::onItemRemoved(SampleBrowserItem* inItem)
{
    if (inItem != nullptr)
        ConfirmRemoval(inItem->getName().toStdString());
}

void SampleBrowserList::StepSelection(bool inDown)
{
    const auto count = static_cast<int64_t>(mItems.size());
    if (count == 0)
        return;
    int64_t target = 0;
    if (mSelectedIndex >= 0)
    {
        if (!inDown && mSelectedIndex == 0)
            return;
        target = inDown ? (mSelectedIndex + 1) % count : mSelectedIndex - 1;
    }
    SelectItem(GetItem(static_cast<size_t>(target)));
    mSelectedIndex = target;
}

// ---- sample list ----

std::unique_ptr<SampleList> SampleList::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                               DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    auto list = std::make_unique<SampleList>(inName);
    list->mItemHeight = reader.Number("item-height", 30.0f);
    list->mExtensions = SampleFolders::ExtensionsFromWildcard(reader.Text("wildcard", "*.wav"));
    list->SetSampleType(reader.Text("sample-type", "sample"));
    ReadSelectedColours(*list, inNode, ioShared);
    return list;
}

int SampleList::LayoutItems()
{
    mStyle.mShowExtension = false;
    const int rowHeight = static_cast<int>(GetScale() * mItemHeight);
    const int rowWidth = static_cast<int>(static_cast<float>(getWidth()) * 0.969f);
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        GetItem(i)->setBounds(0, static_cast<int>(i) * rowHeight, rowWidth, rowHeight);
        ApplyStyleToItem(*GetItem(i), mStyle);
    }
    return rowHeight * (static_cast<int>(mItems.size()) + 1);
}

void SampleList::FillItems(bool inFactory, bool inExtraEntry)
{
    const auto files = ListCurrentFolder(mExtensions);
    if (inExtraEntry)
        AddItem(mAdditionalItemText, true, false, 1, false);
    for (const auto& file : files)
        AddItem(file, inFactory, false, 0, true);
}

void SampleList::DeleteItem(const std::string& inPath)
{
    if (mOwner != nullptr)
        mOwner->DeleteSample(inPath);
}

void SampleList::SelectItem(SampleBrowserItem* inItem)
{
    if (inItem == nullptr)
        return;
    if (mOwner != nullptr)
        mOwner->OnSampleSelected(inItem->getName().toStdString(), inItem->GetKind());
    ScrollTo(*inItem);
    TakeFocus();
}

std::string SampleList::GetDeleteMessage(const std::string& inPath) const
{
    return SampleDeleteQuestion(GetSampleType(), inPath, " ");
}

void SampleList::onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (mOwner != nullptr && inComponent != nullptr)
        mOwner->OnSampleValidated(inComponent->getName().toStdString());
}

bool SampleList::keyPressed(const juce::KeyPress& inKey)
{
    return HandleSampleListKey(
        inKey,
        [this]
        {
            if (mSelectedIndex >= 0 && mOwner != nullptr)
                mOwner->OnSampleValidated(mSelectedName);
        },
        [this](bool inDown) { StepSelection(inDown); },
        [this]
        {
            if (mOwner != nullptr)
                mOwner->FocusBankList();
        });
}

void SampleList::PaintBackground(juce::Graphics& ioGraphics)
{
    const juce::Colour normal = mStyle.mTextColour.withAlpha(static_cast<uint8_t>(0x1A));
    const auto count = static_cast<int64_t>(mItems.size());
    PaintSeparators(ioGraphics, mStyle.mStrokeThickness,
                    [&](size_t inIndex)
                    {
                        const auto index = static_cast<int64_t>(inIndex);
                        const bool marked = mSelectedIndex >= 0 && index < count
                                                ? index == mSelectedIndex || index == mSelectedIndex + 1
                                                : mSelectedIndex == count - 1;
                        return marked ? mStyle.mSelectedTextColour : normal;
                    });
}

} // namespace Velmora::JuceVelmoraLib
