#include "jucevelmoralib/src/widgets/samples/SampleFolderExplorer.h"

#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/samples/SampleBankLists.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

std::unique_ptr<SampleFolderExplorer> SampleFolderExplorer::Create(const rapidxml::xml_node<>& inNode,
                                                                   const std::string& inName,
                                                                   DeclarativeUI::SShared& ioShared)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    const double indent =
        std::min<double>(reader.Number("folder-item-offsetx", 20.0f), std::numeric_limits<double>::max());
    auto explorer = std::make_unique<SampleFolderExplorer>(inName, ioShared);
    explorer->mIndentPerLevel = indent;
    ReadAttributes(*explorer, inNode, ioShared);
    return explorer;
}

NewSampleBrowserItem& SampleFolderExplorer::AddItem(const std::string& inPath, size_t inPosition, bool inFolder,
                                                    int64_t inDepth, bool inFactory)
{
    NewSampleBrowserItem& item = NewSampleBrowserList::AddItem(inPath, inFactory, !mExplorerItems, false, inFolder,
                                                               mExplorerItems, true, inPosition);
    item.SetDepth(inDepth);
    return item;
}

bool SampleFolderExplorer::InsertFolderContents(const std::string& inFolder, size_t inPosition, int64_t inDepth,
                                                bool inFactory)
{
    std::error_code error;
    const auto folders = SampleFolders::ListSubFolders(inFolder, error);
    std::vector<std::string> files;
    if (!error)
        files = SampleFolders::ListSampleFiles(inFolder, mExtensions, error);
    if (error)
    {
        VLOG("sample", CLog::kError, "Cannot list ", QuotedPath(inFolder), ": ", error.message());
        return false;
    }
    size_t position = inPosition;
    for (const auto& folder : folders)
        AddItem(folder, position++, true, inDepth, inFactory);
    for (const auto& file : files)
        AddItem(file, position++, false, inDepth, inFactory);
    return true;
}

void SampleFolderExplorer::Expand(size_t inIndex)
{
    auto& item = *GetItem(inIndex);
    item.mExpandRequest = false;
    item.mExpanded = true;
    item.ShowExpanded(true);
    InsertFolderContents(item.getName().toStdString(), inIndex + 1, item.GetDepth() + 1, false);
}

void SampleFolderExplorer::Collapse(size_t inIndex)
{
    auto& item = *GetItem(inIndex);
    const int64_t depth = item.GetDepth();
    while (inIndex + 1 < mItems.size() && GetItem(inIndex + 1)->GetDepth() > depth)
        EraseItem(inIndex + 1);
    item.mCollapseRequest = false;
    item.mExpanded = false;
    item.ShowExpanded(false);
}

void SampleFolderExplorer::FillItems(bool inFactory, bool)
{
    InsertFolderContents(mCurrentFolder, 0, 0, inFactory);
    size_t used = 0;
    for (size_t i = 0; i < mItems.size() && used < mOpenPath.size(); ++i)
    {
        auto& item = *GetItem(i);
        if (item.IsFolder() && fs::path(item.getName().toStdString()).filename() == fs::path(mOpenPath[used]))
        {
            Expand(i);
            ++used;
        }
    }
}

int SampleFolderExplorer::LayoutItems()
{
    return LayoutRows([this](const NewSampleBrowserItem& inItem)
                      { return static_cast<int>(static_cast<double>(inItem.GetDepth()) * mIndentPerLevel); });
}

void SampleFolderExplorer::ActivateItem(NewSampleBrowserItem* inItem, bool inLoad)
{
    if (inItem == nullptr)
        return;
    if (const int found = FindItem(inItem->getName().toStdString()); found >= 0)
        mCursor = found;
    if (!inItem->IsFolder())
    {
        NewSampleList::ActivateItem(inItem, inLoad);
        return;
    }
    mOpenPath.clear();
    for (const auto& part : fs::path(inItem->getName().toStdString()).lexically_relative(mCurrentFolder))
        if (const std::string name = part.string(); !name.empty() && name != "." && name != "/")
            mOpenPath.push_back(name);
    if (inItem->mExpanded)
    {
        inItem->mCollapseRequest = true;
        if (!mOpenPath.empty())
            mOpenPath.pop_back();
    }
    else
        inItem->mExpandRequest = true;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (GetItem(i)->mExpandRequest)
            Expand(i);
        else if (GetItem(i)->mCollapseRequest)
            Collapse(i);
    }
    ResizeToRows();
    TakeFocus();
}

bool SampleFolderExplorer::keyPressed(const juce::KeyPress& inKey)
{
    if (mCursor < 0 || mCursor >= static_cast<int64_t>(mItems.size()))
        return false;
    const int code = inKey.getKeyCode();
    const int64_t before = mCursor;
    auto* entry = GetItem(static_cast<size_t>(mCursor));
    const auto cue = [this]
    {
        auto* item = GetItem(static_cast<size_t>(mCursor));
        if (!item->IsFolder() && mOwner != nullptr)
            mOwner->OnSampleCued(item->getName().toStdString(), item->GetDepth());
    };
    if (code == juce::KeyPress::upKey)
    {
        if (mCursor > 0)
        {
            --mCursor;
            cue();
        }
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (mCursor + 1 < static_cast<int64_t>(mItems.size()))
        {
            ++mCursor;
            cue();
        }
    }
    else if (code == juce::KeyPress::returnKey)
    {
        if (entry->IsFolder())
            ActivateItem(entry, true);
        else
            ReselectCurrent(*this, true);
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (!entry->IsFolder())
            ReselectCurrent(*this, false);
        else if (!entry->mExpanded)
            ActivateItem(entry, true);
    }
    else if (code == juce::KeyPress::leftKey)
    {
        if (entry->GetDepth() == 0)
        {
            if (mOwner != nullptr)
                mOwner->FocusBankList();
        }
        else if (entry->IsFolder() && entry->mExpanded)
            ActivateItem(entry, true);
    }
    else
        return false;
    if (mCursor < 0 || mCursor >= static_cast<int64_t>(mItems.size()))
        return true;
    auto* current = GetItem(static_cast<size_t>(mCursor));
    if (mCursor != before && before < static_cast<int64_t>(mItems.size()))
        GetItem(static_cast<size_t>(before))->SetBorderColour(mStyle.mBorderColour);
    if (mCursor != before)
        current->SetBorderColour(mStyle.mSelectedBorderColour);
    ScrollTo(*current);
    current->repaint();
    return true;
}

} // namespace Velmora::JuceVelmoraLib
