#include "jucevelmoralib/src/widgets/samples/SampleBankLists.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"

#include "basictools/stlutils/utils.h"

#include <filesystem>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

std::string JoinSub(const std::string& inRoot, const char* inSide, const std::string& inSub)
{
    fs::path path = fs::path(inRoot) / inSide;
    if (!inSub.empty())
        path /= inSub;
    return path.string();
}

} // namespace

void BankListSettings::Read(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared,
                            SampleListCore& ioList)
{
    const WidgetAttributeReader reader(inNode, ioShared);
    // The node's own attributes; a style does not supply them.
    const WidgetAttributeReader own(&inNode, ioShared, false);
    const std::string ignored = own.Text("ignore-banks");
    if (!ignored.empty())
        mIgnoredBanks = SplitString(ignored, ",", SplitMode::WholeSeparator);
    ioList.SetSampleType(own.Text("sample-type", "sample"));
}

std::vector<BankEntry> BankListSettings::ListBanks(const std::string& inRoot, bool inFactory, bool inUser,
                                                   const std::string& inAdditionalElement) const
{
    std::vector<BankEntry> banks;
    if (inFactory)
    {
        const std::string factoryRoot = JoinSub(inRoot, "Factory", mBankSubfolder);
        if (SampleFolders::Exists(factoryRoot))
        {
            std::error_code error;
            for (auto& name : SampleFolders::ListBankNames(factoryRoot, mIgnoredBanks, error))
                banks.push_back({std::move(name), true, false});
            if (error)
                VLOG("sample", CLog::kError, "Cannot list ", QuotedPath(factoryRoot), ": ", error.message());
        }
        if (!inAdditionalElement.empty())
            banks.insert(banks.begin(), {inAdditionalElement, true, false});
    }
    if (!inUser)
        return banks;
    const size_t defaultPosition = banks.size();
    const std::string userRoot = JoinSub(inRoot, "User", mBankSubfolder);
    const auto logError = [](const std::error_code& inError)
    { VLOG("sample", CLog::kError, "Failed to create sample default user bank directory: ", inError.message()); };
    std::error_code error;
    fs::create_directories(userRoot, error);
    if (error)
    {
        logError(error);
        return banks;
    }
    // A user folder that is only readable (a shared library) has no room for the default bank: the
    // banks already there are still shown.
    if (!mDefaultUserBank.empty())
    {
        fs::create_directories(fs::path(userRoot) / mDefaultUserBank, error);
        if (error)
            logError(error);
    }
    std::vector<std::string> names = SampleFolders::ListBankNames(userRoot, mIgnoredBanks, error);
    if (error)
        logError(error);
    for (auto& name : names)
    {
        const bool isDefault = name == mDefaultUserBank;
        BankEntry entry{std::move(name), false, isDefault};
        if (isDefault)
            banks.insert(banks.begin() + static_cast<std::ptrdiff_t>(defaultPosition), std::move(entry));
        else
            banks.push_back(std::move(entry));
    }
    return banks;
}

std::string BankListSettings::DeleteMessage(const std::string& inBank, const std::string& inType,
                                            const char* inBeforeQuestion) const
{
    return "Are you sure you want to delete bank " + inBank + inBeforeQuestion + "? All presets using " + inType +
           "s coming from this bank will be affected.\nIf any " + inType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

bool BankListSettings::HandleKey(const juce::KeyPress& inKey, SampleBankListOwner* inOwner,
                                 const std::function<void(bool)>& inStep)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::rightKey)
    {
        if (inOwner != nullptr)
            inOwner->EnterSampleList();
        return true;
    }
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
        return false;
    inStep(code == juce::KeyPress::downKey);
    return true;
}

// ---- first generation ----

std::unique_ptr<SampleBankList> SampleBankList::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<SampleBankList>(inName);
    ReadSelectedColours(*list, inNode, ioShared);
    list->Read(inNode, ioShared, *list);
    list->SetAdditionalElementName(WidgetAttributeReader(&inNode, ioShared, false).Text("additional-element-name"));
    return list;
}

int SampleBankList::LayoutItems()
{
    const int width = getWidth();
    const int height = static_cast<int>(0.17 * width);
    const int step = height + static_cast<int>(height * 0.2);
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        GetItem(i)->setBounds(0, static_cast<int>(i) * step, static_cast<int>(width * 0.916), height);
        ApplyStyleToItem(*GetItem(i), mStyle);
    }
    return step * (static_cast<int>(mItems.size()) + 1);
}

void SampleBankList::FillItems(bool, bool)
{
    for (const auto& bank : ListBanks(mCurrentFolder, mShowFactoryBanks, mShowUserBanks, GetAdditionalElementName()))
    {
        if (bank.mFactory)
            AddItem(bank.mName, true, true, 0, false);
        else
            AddItem(bank.mName, bank.mDefaultUserBank, false, 0, true);
    }
}

void SampleBankList::DeleteItem(const std::string& inBank)
{
    if (mOwner != nullptr)
        mOwner->RemoveBank(inBank);
}

void SampleBankList::SelectItem(SampleBrowserItem* inItem)
{
    if (inItem == nullptr)
        return;
    if (mOwner != nullptr)
    {
        const std::string name = inItem->getName().toStdString();
        mOwner->OnBankSelected(name, inItem->IsFactory() && name != mDefaultUserBank);
        SetSelectedItem(name);
    }
    ScrollTo(*inItem);
    TakeFocus();
}

std::string SampleBankList::GetDeleteMessage(const std::string& inBank) const
{
    return DeleteMessage(inBank, GetSampleType(), " ");
}

bool SampleBankList::keyPressed(const juce::KeyPress& inKey)
{
    return HandleKey(inKey, mOwner, [this](bool inDown) { StepSelection(inDown); });
}

// ---- second generation ----

std::unique_ptr<NewSampleBankList> NewSampleBankList::Create(const rapidxml::xml_node<>& inNode,
                                                             const std::string& inName,
                                                             DeclarativeUI::SShared& ioShared)
{
    auto list = std::make_unique<NewSampleBankList>(inName, ioShared);
    ReadListAttributes(list->mStyle, inNode, ioShared);
    list->Read(inNode, ioShared, *list);
    return list;
}

void NewSampleBankList::SelectByName(const std::string& inName, bool)
{
    NewSampleBrowserList::SelectByName(inName, false);
    if (mLoadedIndex >= 0 && static_cast<size_t>(mLoadedIndex) < mItems.size())
        mCurrentItem = GetItem(static_cast<size_t>(mLoadedIndex));
}

int NewSampleBankList::LayoutItems()
{
    const float width = static_cast<float>(getWidth());
    const float scale = GetScale();
    const float rowHeight = mStyle.mItemHeight != 0.0f ? mStyle.mItemHeight * scale : 0.17f * width;
    const float spacing = mStyle.mItemPaddingY >= 0.0f ? mStyle.mItemPaddingY * scale
                                                       : 0.2f * static_cast<float>(static_cast<int>(rowHeight));
    const float margin = mStyle.mItemPaddingX >= 0.0f ? mStyle.mItemPaddingX * scale : 0.084f * width;
    const int height = static_cast<int>(rowHeight);
    const int step = height + static_cast<int>(spacing);
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        GetItem(i)->setBounds(0, static_cast<int>(i) * step, getWidth() - static_cast<int>(margin), height);
        ApplyStyleToItem(*GetItem(i), mStyle);
    }
    return step * (static_cast<int>(mItems.size()) + 1);
}

void NewSampleBankList::FillItems(bool, bool)
{
    if (!mShowBanks)
    {
        const SampleFolders::UserFolderList list(mCurrentFolder);
        for (const auto& folder : list.GetFolders())
            AddItem(folder, false, false, false, true, false, true);
        return;
    }
    for (const auto& bank : ListBanks(mCurrentFolder, true, true, {}))
    {
        if (bank.mFactory)
            AddItem(bank.mName, true, true, false, true, false, false);
        else
            AddItem(bank.mName, false, true, bank.mDefaultUserBank, true, false, true);
    }
}

void NewSampleBankList::DeleteItem(const std::string& inBank)
{
    if (mOwner != nullptr)
        mOwner->RemoveBank(inBank);
}

void NewSampleBankList::ActivateItem(NewSampleBrowserItem* inItem, bool)
{
    if (inItem == nullptr)
        return;
    mCurrentItem = inItem;
    if (mOwner != nullptr)
    {
        const std::string name = inItem->getName().toStdString();
        mOwner->OnBankSelected(name, inItem->IsFactory() && name != mDefaultUserBank);
    }
    ScrollTo(*inItem);
    TakeFocus();
}

std::string NewSampleBankList::GetDeleteMessage(const std::string& inBank) const
{
    return DeleteMessage(inBank, GetSampleType(), "");
}

void NewSampleBankList::OnItemRemoving(SampleItemBase* inItem)
{
    if (inItem == mCurrentItem)
        mCurrentItem = nullptr;
}

bool NewSampleBankList::keyPressed(const juce::KeyPress& inKey)
{
    return HandleKey(inKey, mOwner,
                     [this](bool inDown)
                     {
                         const int64_t target = StepTarget(GetSelectedIndex(false), inDown);
                         if (target >= 0)
                         {
                             ActivateItem(GetItem(static_cast<size_t>(target)), true);
                             SetSelectedIndex(target, true);
                         }
                     });
}

void ReselectCurrent(NewSampleBrowserList& ioList, bool inLoad)
{
    const auto count = static_cast<int64_t>(ioList.GetItemCount());
    if (count == 0)
        return;
    const int64_t cued = ioList.GetSelectedIndex(false);
    const int64_t target = cued == -1 || cued == 0 ? 0 : ((cued % count) + count) % count;
    ioList.ActivateItem(ioList.GetItem(static_cast<size_t>(target)), inLoad);
    ioList.SetSelectedIndex(target, inLoad);
}

} // namespace Velmora::JuceVelmoraLib
