#include "jucevelmoralib/src/widgets/samples/NewSampleBrowser.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"
#include "jucevelmoralib/src/widgets/status/ParamTextDisplay.h"

#include "wrapperlib/src/Params/ISamplesManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/PathRules.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/samples/NewSampleBrowser.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

} // namespace

NewSampleBrowser::Roles NewSampleBrowser::Roles::FromTitles(const std::vector<uint32_t>& inIds,
                                                            const std::vector<std::string>& inTitles)
{
    Roles roles;
    for (size_t i = 0; i < inIds.size() && i < inTitles.size(); ++i)
    {
        const std::string& title = inTitles[i];
        if (title.size() >= 11 && title.compare(0, 11, "sample-path") == 0)
            roles.mSamplePaths.push_back(inIds[i]);
        else if (title == "cue-sample-path")
            roles.mCue = inIds[i];
        else if (title == "current-sample")
            roles.mSelector = inIds[i];
    }
    std::sort(roles.mSamplePaths.begin(), roles.mSamplePaths.end());
    return roles;
}

NewSampleBrowser::NewSampleBrowser(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                   const std::vector<uint32_t>& inParamIds, Roles inRoles, Settings inSettings)
    : SmartComponent(inName),
      ISmartComponentListener(inName),
      IViewControlled(inGenerator, inParamIds, this),
      mNoSelector(inRoles.mSelector == kNone),
      mNbSamples(static_cast<int>(inRoles.mSamplePaths.size())),
      mSettings(std::move(inSettings)),
      mSelectorParam(inRoles.mSelector),
      mSamplePathParams(std::move(inRoles.mSamplePaths)),
      mHasCue(inRoles.mCue != kNone),
      mCueParam(inRoles.mCue),
      mSignals({{"FileNameChanged", DeclarativeUI::e_void_string},
                {"SamplePathChanged", DeclarativeUI::e_void_string},
                {"OpenFolderNavigator", DeclarativeUI::e_void_void},
                {"OpenFileNavigator", DeclarativeUI::e_void_void},
                {"RemovedSample", DeclarativeUI::e_void_string},
                {"RemovedFolder", DeclarativeUI::e_void_string},
                {"SwitchedToFactoryBankList", DeclarativeUI::e_void_int},
                {"SampleDoubleClicked", DeclarativeUI::e_void_void}})
{
}

NewSampleBrowser::~NewSampleBrowser()
{
    mButtons.Unlisten(*this);
}

std::unique_ptr<NewSampleBrowser> NewSampleBrowser::Create(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    Roles roles;
    if (ids.empty())
        ids.push_back(params.mParamId);
    else
        roles = Roles::FromTitles(params.mParamIds, params.mParamNames);
    Settings settings = SampleBrowserSettings::Read(inNode, ioShared);
    auto browser = std::make_unique<NewSampleBrowser>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                                      std::move(roles), std::move(settings));
    if (!browser->mNoSelector &&
        browser->GetParamController(browser->mSelectorParam).GetItemCount() != browser->mNbSamples)
        VELMORA_THROW_FILE(
            "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    // Every selection writes the current sample-path parameter: without one nothing could be loaded.
    if (browser->mSamplePathParams.empty())
        VELMORA_THROW_FILE("SampleBrowser : Sample path param not defined.");
    for (const uint32_t id : browser->mSamplePathParams)
        if (!browser->GetParamController(id).IsDataParam())
            VELMORA_THROW_FILE("SampleBrowser : Sample path param must be a data.");
    if (browser->mSettings.mSampleRoot.empty())
        VELMORA_THROW_FILE("SampleBrowser : sample root folder not defined.");
    return browser;
}

std::string NewSampleBrowser::Suffix() const
{
    return mSettings.mBankSubfolder.empty() ? std::string() : "/" + mSettings.mBankSubfolder;
}

uint32_t NewSampleBrowser::CurrentSamplePathParam()
{
    if (mSamplePathParams.empty())
        return kNone;
    if (mNoSelector)
        return mSamplePathParams.front();
    const int32_t index = GetParamController(mSelectorParam).GetIndex();
    return index >= 0 && index < mNbSamples ? mSamplePathParams[static_cast<size_t>(index)] : mSamplePathParams.front();
}

bool NewSampleBrowser::RegisterSignalImpl(const std::string& inName)
{
    return mSignals.Register(*this, inName) || SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<NewSampleBrowser> NewSampleBrowser::kSlots[] = {
    {"AddFolder", &NewSampleBrowser::AddFolderSlot},
    {"AddSample", &NewSampleBrowser::AddSampleSlot},
    {"AddSamples", &NewSampleBrowser::AddSamples},
    {"AddMultipleSamples", &NewSampleBrowser::AddMultipleSamples},
    {"LoadPrevious", &NewSampleBrowser::LoadPrevious},
    {"LoadNext", &NewSampleBrowser::LoadNext},
    {"LoadingFailed", &NewSampleBrowser::LoadingFailed},
    {"LoadInSampleRoot", &NewSampleBrowser::LoadInSampleRoot},
    {"ViewFactoryBankList", &NewSampleBrowser::ViewFactoryBankList},
    {"CloseBrowser", &NewSampleBrowser::CloseBrowser},
    {"ClearSelection", &NewSampleBrowser::ClearSelection},
};

bool NewSampleBrowser::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void NewSampleBrowser::AddFolderSlot(const std::string& inText)
{
    AddFolder(inText, true);
}

void NewSampleBrowser::AddSampleSlot(const std::string& inText)
{
    AddSample(inText, true, true);
}

void NewSampleBrowser::LoadPrevious()
{
    Step(-1, true, true);
}

void NewSampleBrowser::LoadNext()
{
    Step(1, true, true);
}

void NewSampleBrowser::LoadingFailed()
{
    ShowLoadingFailed({});
}

void NewSampleBrowser::CloseBrowser()
{
    Hide();
}

void NewSampleBrowser::ClearSelection()
{
    mLoadedSamplePath.clear();
    Refresh(true, true, true, false);
}

void NewSampleBrowser::OnChildrenBuilt()
{
    SmartComponent::InitAfterBuild();
    const std::string name = getName().toStdString();
    mFactoryBankList = dynamic_cast<NewSampleBankList*>(GetChild(name + "_FactoryBankList", true));
    if (mFactoryBankList == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find sample factory bank list component.");
    mUserBankList = dynamic_cast<NewSampleBankList*>(GetChild(name + "_UserBankList", true));
    if (mUserBankList == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find sample user bank list component.");
    mSampleList = dynamic_cast<NewSampleList*>(GetChild(name + "_SampleList", true));
    if (mSampleList == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find sample list component.");
    mButtons.Find(*this, *this);
    if (mButtons.mCloseButton == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find close button.");
    if (mButtons.mImportFolderButton == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find import folder button.");
    if (mButtons.mImportSampleButton == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find import sample button.");
    for (auto* list : {mFactoryBankList, mUserBankList})
    {
        list->mOwner = this;
        list->mDefaultUserBank = mSettings.mDefaultUserBank;
        list->mBankSubfolder = mSettings.mBankSubfolder;
        list->mShowBanks = list == mFactoryBankList;
    }
    mSampleList->SetOwner(this);
    mSampleList->SetExtraItemText(mSettings.mDefaultSample);
    mCurrentBankList = mFactoryBankList;
}

void NewSampleBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    UpdateFromParam(CurrentSamplePathParam());
    mMessagePopup = FindSharedMessagePopup(ioShared);
}

void NewSampleBrowser::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == kNone)
        return;
    if (!mNoSelector && inParamId == mSelectorParam)
    {
        mUpdatingFromSelector = true;
        UpdateFromParam(CurrentSamplePathParam());
        mUpdatingFromSelector = false;
        return;
    }
    const bool isSample = inParamId == CurrentSamplePathParam();
    const bool isCue = mHasCue && inParamId == mCueParam;
    if (!isSample && !isCue)
        return;
    const std::string value = DataParamText(GetParamController(inParamId));
    const std::string suffix = Suffix();
    if (value.empty())
    {
        if (!mSettings.mDefaultSample.empty())
        {
            mLoadedFolder = Folder(true);
            mLoadedBank = mSettings.mDefaultBank;
        }
        if (isSample)
            mLoadedSamplePath = mSettings.mDefaultSample;
    }
    else
    {
        const std::string& root = mSettings.mSampleRoot;
        const bool underRoot = SampleImport::StartsAtRoot(value, root);
        (isSample ? mLoadedSamplePath : mCueSamplePath) = value;
        std::string parent = PathRules::ParentPath(value);
        if (mUserFolderMode)
        {
            for (uint64_t level = 0; level < mSampleDepth; ++level)
                parent = PathRules::ParentPath(parent);
            mLoadedBank = parent;
        }
        else
            mLoadedBank = PathRules::Filename(parent);
        const std::string grand = PathRules::ParentPath(parent);
        if (!mSettings.mBankSubfolder.empty())
            mLoadedFolder = mUserFolderMode ? grand : PathRules::Filename(PathRules::ParentPath(grand)) + suffix;
        else if (!mHasCue || (isSample && !mUserFolderMode))
            // The loaded sample's own folder, also when a cue parameter is declared: the bank of a
            // loaded file would otherwise fall back to the default bank.
            mLoadedFolder = PathRules::Filename(grand);
        if (underRoot && mLoadedFolder != Folder(true) && mLoadedFolder != Folder(false))
        {
            mLoadedBank = mSettings.mDefaultBank;
            mLoadedFolder = Folder(true);
        }
    }
    if (isCue && !isSample)
    {
        Refresh(false, false, false, true);
        return;
    }
    Refresh(false, false, false, false);
    const std::string stem = PathRules::Stem(mLoadedSamplePath);
    mSignals.Emit("FileNameChanged", mLoadedSamplePath.empty() ? std::string("Empty") : stem);
    if (!mLoadedSamplePath.empty())
        mSignals.Emit("SamplePathChanged", mLoadedSamplePath);
}

void NewSampleBrowser::Refresh(bool inForceBanks, bool inForceSamples, bool inReloadSamples, bool inSelectCue)
{
    const std::string bank = mShownBank.empty() ? mSettings.mDefaultBank : mShownBank;
    if (mCurrentBankList != nullptr)
    {
        mCurrentBankList->SetFolder(mSettings.mSampleRoot, inForceBanks, true, false);
        mCurrentBankList->SelectByName(bank, false);
        if (mCurrentBankList->mCurrentItem != nullptr)
            mShownBankIsFactory = mCurrentBankList->mCurrentItem->IsFactory();
    }
    if (mSampleList == nullptr)
        return;
    if (inReloadSamples)
    {
        if (mUserFolderMode)
            SampleFolders::ListOrLog(bank, [&] { mSampleList->SetFolder(bank, inForceSamples, false, false); });
        else
        {
            const std::string folder = mSettings.mSampleRoot + "/" + mShownFolder + "/" + bank;
            const bool extra =
                mShownBankIsFactory && bank == mSettings.mDefaultBank && !mSettings.mDefaultSample.empty();
            SampleFolders::ListOrLog(folder, [&]
                                     { mSampleList->SetFolder(folder, inForceSamples, mShownBankIsFactory, extra); });
        }
    }
    if ((!mUserFolderMode && mShownFolder != mLoadedFolder) || bank != mLoadedBank)
    {
        if (!inSelectCue)
            mSampleList->ClearSelection();
        return;
    }
    if (inSelectCue)
        mSampleList->SelectByName(mCueSamplePath, true);
    else
        mSampleList->SelectByName(mLoadedSamplePath, false);
}

void NewSampleBrowser::SelectBank(const std::string& inBank, bool inFactory)
{
    mShownBank = inBank;
    mShownFolder = Folder(inFactory);
    Refresh(false, false, true, false);
}

void NewSampleBrowser::EnterSampleList()
{
    if (mSampleList == nullptr)
        return;
    int64_t index = mSampleList->GetSelectedIndex(true);
    if (index == -1)
    {
        index = 0;
        mSampleList->SetSelectedIndex(0, true);
    }
    if (index < static_cast<int64_t>(mSampleList->GetItemCount()))
        mSampleList->ActivateItem(mSampleList->GetItem(static_cast<size_t>(index)), true);
}

void NewSampleBrowser::FocusBankList()
{
    if (mCurrentBankList != nullptr)
        mCurrentBankList->TakeFocus();
}

void NewSampleBrowser::OnSampleSelected(const std::string& inPath, bool inNoneItem, int64_t inDepth)
{
    mSampleDepth = static_cast<uint64_t>(std::max<int64_t>(inDepth, 0));
    const std::string value = inNoneItem ? std::string() : inPath;
    if (SampleImport::IsTooLong(value))
    {
        ShowLoadingFailed("Sample path is too long.");
        return;
    }
    const uint32_t param = CurrentSamplePathParam();
    if (param != kNone)
        GetParamController(param).SetDataValue(value.data(), value.size(), true);
}

void NewSampleBrowser::OnSampleCued(const std::string& inPath, int64_t inDepth)
{
    mSampleDepth = static_cast<uint64_t>(std::max<int64_t>(inDepth, 0));
    if (SampleImport::IsTooLong(inPath))
    {
        ShowLoadingFailed("Sample path is too long.");
        return;
    }
    // Without a cue parameter there is nothing to preview into.
    if (mHasCue)
        GetParamController(mCueParam).SetDataValue(inPath.data(), inPath.size(), true);
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void NewSampleBrowser::OnSampleValidated(const std::string&)
{
    Hide();
    mSignals.Emit("SampleDoubleClicked");
}

void NewSampleBrowser::SwitchBankList(bool inFactory, const std::string& inBank)
{
    mShownFolder = Folder(inFactory);
    mCurrentBankList = mUserFolderMode ? mUserBankList : mFactoryBankList;
    mShownBank = inBank;
    mSwitchingBankList = true;
    mSignals.Emit("SwitchedToFactoryBankList", inFactory ? 1 : 0);
    mSwitchingBankList = false;
}

void NewSampleBrowser::ViewFactoryBankList(int inView)
{
    mUserFolderMode = inView == 0;
    if (mSampleList != nullptr)
        mSampleList->mExplorerItems = mUserFolderMode;
    if (mSwitchingBankList)
        return;
    // A negative view shows the bank list with the "User" folder and the default user bank.
    const std::string folder = (inView > 0 ? "Factory" : "User") + Suffix();
    NewSampleBankList* list = mUserFolderMode ? mUserBankList : mFactoryBankList;
    // The other list's choice (a user folder, or a bank) names nothing in this one: a list shown
    // again comes back with the entry chosen in it last, when that is on the side asked for.
    std::string bank;
    if (list == mCurrentBankList)
        bank = list != nullptr ? list->GetLoadedName() : std::string();
    else if (list != nullptr && list->mCurrentItem != nullptr &&
             (mUserFolderMode || list->mCurrentItem->IsFactory() == (inView > 0)))
        bank = list->GetLoadedName();
    if (bank.empty())
        bank = inView > 0 ? mSettings.mDefaultBank : mSettings.mDefaultUserBank;
    if (folder == mShownFolder && list == mCurrentBankList && bank == mShownBank)
        return;
    mShownFolder = folder;
    mCurrentBankList = list;
    mShownBank = bank;
    Refresh(true, true, true, false);
}

bool NewSampleBrowser::Choose(NewSampleBrowserList& ioList, int64_t inIndex, bool inLoaded)
{
    if (inIndex < 0 || inIndex >= static_cast<int64_t>(ioList.GetItemCount()))
        return false;
    ioList.ActivateItem(ioList.GetItem(static_cast<size_t>(inIndex)), inLoaded);
    ioList.SetSelectedIndex(inIndex, inLoaded);
    return true;
}

void NewSampleBrowser::Step(int inDelta, bool inLoaded, bool inCursor)
{
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    int64_t index = mSampleList->GetSelectedIndex(inLoaded);
    if (index == -1)
    {
        mShownFolder = mLoadedFolder;
        mShownBank = mLoadedBank;
        Refresh(true, true, true, false);
        index = mSampleList->GetSelectedIndex(inLoaded);
    }
    const auto sum = static_cast<int32_t>(index + inDelta);
    const auto samples = static_cast<int64_t>(mSampleList->GetItemCount());
    if (sum < 0 || sum >= samples)
    {
        const bool back = sum < 0;
        const auto banks = static_cast<int64_t>(mCurrentBankList->GetItemCount());
        const auto nextBank = [&](bool inFirstMove) -> int64_t
        {
            const int64_t bank = mCurrentBankList->GetSelectedIndex(true);
            if (bank == -1)
                return 0;
            if (!back)
                return banks == 0 ? -1 : (bank + 1) % banks;
            if (bank == 0)
                return inFirstMove ? banks - 1 : -1;
            return bank - 1;
        };
        Choose(*mCurrentBankList, nextBank(true), inLoaded);
        for (int64_t attempt = 0; mSampleList->GetItemCount() == 0; ++attempt)
        {
            if (attempt > banks)
                return;
            const int64_t candidate = nextBank(false);
            if (candidate >= 0)
                Choose(*mCurrentBankList, candidate, inLoaded);
            if (attempt == banks)
                return;
        }
        const auto count = static_cast<int64_t>(mSampleList->GetItemCount());
        if (back)
        {
            const int64_t cued = mSampleList->GetSelectedIndex(false);
            Choose(*mSampleList, cued == -1 || cued == 0 ? count - 1 : cued, inLoaded);
        }
        else
        {
            const int64_t current = mSampleList->GetSelectedIndex(inCursor);
            Choose(*mSampleList, current == -1 ? 0 : (current + 1) % count, inLoaded);
        }
        return;
    }
    const int64_t current = mSampleList->GetSelectedIndex(inCursor);
    const int64_t target = current == -1 ? 0 : (((current + inDelta) % samples) + samples) % samples;
    Choose(*mSampleList, target, inLoaded);
}

bool NewSampleBrowser::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        Hide();
    if (mUserFolderMode && mSampleList != nullptr)
        return mSampleList->keyPressed(inKey);
    if (code == juce::KeyPress::returnKey)
    {
        if (mSampleList != nullptr && mCurrentBankList != nullptr)
        {
            const int64_t cued = mSampleList->GetSelectedIndex(false);
            Choose(*mSampleList, cued == -1 ? 0 : cued, true);
        }
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
    {
        Step(code == juce::KeyPress::upKey ? -1 : (code == juce::KeyPress::downKey ? 1 : 0), false, false);
        return true;
    }
    return false;
}

void NewSampleBrowser::Show()
{
    mShownFolder = mLoadedFolder;
    mShownBank = mLoadedBank;
    Refresh(true, true, true, false);
    FocusBankList();
    setVisible(true);
    if (!hasKeyboardFocus(true))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void NewSampleBrowser::Hide()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void NewSampleBrowser::OnChildClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    switch (mButtons.KindOf(inComponent))
    {
    case SampleBrowserButtons::kClose:
        Hide();
        break;
    case SampleBrowserButtons::kImportFolder:
        mSignals.Emit("OpenFolderNavigator");
        break;
    case SampleBrowserButtons::kImportSample:
        mSignals.Emit("OpenFileNavigator");
        break;
    case SampleBrowserButtons::kNone:
        break;
    }
}

void NewSampleBrowser::OnChildDeleted(SmartComponent* inComponent)
{
    mButtons.Forget(inComponent);
}

void NewSampleBrowser::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const NewSampleBrowserMessage*>(&inMessage);
    if (message == nullptr)
        return;
    if (message->mKind == 1)
        Refresh(false, true, true, false);
    else if (message->mKind == 0)
        Refresh(true, false, true, false);
}

void NewSampleBrowser::AddSample(const std::string& inPath, bool inRefresh, bool inLoad)
{
    if (!SampleFolders::IsSoundDesignMode() && mShownFolder == Folder(true))
        SwitchBankList(false, mSettings.mDefaultUserBank);
    const std::string folder = mSettings.mSampleRoot + "/" + mShownFolder + "/" + mShownBank;
    const auto copy = SampleImport::ImportFileInto(inPath, folder);
    if (copy && inLoad)
        OnSampleSelected(*copy, false, 0);
    if (inRefresh)
        Refresh(false, true, true, false);
}

void NewSampleBrowser::AddSamples(const std::string& inText)
{
    SampleImport::ForEachSample(inText, [this](const std::string& inPath, bool inSingle)
                                { AddSample(inPath, inSingle, inSingle); });
    Refresh(false, true, true, false);
}

void NewSampleBrowser::AddMultipleSamples(const std::string& inText)
{
    SampleImport::ForEachFolderOrSample(
        inText, mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"},
        [this](const std::string& inFolder) { AddFolder(inFolder, false); },
        [this](const std::string& inFile, bool inLast) { AddSample(inFile, false, inLast); });
    Refresh(true, true, true, false);
}

void NewSampleBrowser::AddFolder(const std::string& inPath, bool inRefresh)
{
    if (mUserFolderMode && mSampleList != nullptr)
    {
        if (!SampleFolders::IsAcceptableUserFolder(inPath))
        {
            VLOG("sample", CLog::kError, QuotedPath(inPath), " is not a valid folder path.");
            return;
        }
        SampleFolders::ListOrLog(inPath, [&] { mSampleList->SetFolder(inPath, inRefresh, false, false); });
        SampleFolders::UserFolderList list(mSettings.mSampleRoot);
        list.Add(inPath);
        mShownBank = inPath;
        Refresh(true, true, false, false);
        return;
    }
    const auto bank = SampleImport::ImportFolderInto(inPath, mSettings.mSampleRoot + "/" + Folder(false),
                                                     mSampleList != nullptr ? mSampleList->GetExtensions()
                                                                            : std::vector<std::string>{".wav"});
    if (!bank)
        return;
    SwitchBankList(false, *bank);
    if (inRefresh)
        Refresh(true, true, true, false);
}

void NewSampleBrowser::LoadInSampleRoot(const std::string& inText)
{
    const auto pieces = SampleImport::SplitBankAndSample(inText, mSettings.mDefaultSample);
    if (!pieces)
        return;
    SelectBank(pieces->first, true);
    OnSampleSelected(pieces->second, pieces->second == mSettings.mDefaultSample, 0);
}

void NewSampleBrowser::ShowLoadingFailed(const std::string& inReason)
{
    SampleImport::ShowLoadingFailed(mMessagePopup, inReason);
}

std::vector<std::string> NewSampleBrowser::DeletionRoots() const
{
    std::vector<std::string> roots{mSettings.mSampleRoot};
    const SampleFolders::UserFolderList list(mSettings.mSampleRoot);
    for (auto& folder : list.GetFolders())
        roots.push_back(std::move(folder));
    return roots;
}

void NewSampleBrowser::RemoveBank(const std::string& inBank)
{
    if (mUserFolderMode)
    {
        SampleFolders::UserFolderList list(mSettings.mSampleRoot);
        if (list.Remove(inBank))
            mSignals.Emit("RemovedFolder", inBank);
        if (inBank.empty() || mShownBank.find(inBank) != std::string::npos)
            mShownBank.clear();
        Refresh(true, true, true, false);
        if (mCurrentBankList != nullptr && (inBank == mLoadedBank || mCurrentBankList->GetItemCount() == 0))
            mLoadedBank.clear();
        return;
    }
    const std::string deleted = SampleFolders::DeleteBankFolder(mSettings.mSampleRoot + "/" + Folder(false), inBank);
    if (deleted.empty())
        return;
    if (inBank == mShownBank)
        SwitchBankList(true, mSettings.mDefaultBank);
    if (inBank == mLoadedBank)
    {
        mLoadedFolder = Folder(true);
        mLoadedBank = mSettings.mDefaultBank;
        mLoadedSamplePath.clear();
    }
    postMessage(new NewSampleBrowserMessage(0));
    mSignals.Emit("RemovedFolder", deleted);
}

void NewSampleBrowser::DeleteSample(const std::string& inPath)
{
    if (!SampleFolders::DeleteSampleFile(inPath, DeletionRoots()))
        return;
    postMessage(new NewSampleBrowserMessage(1));
    mSignals.Emit("RemovedSample", inPath);
}

} // namespace Velmora::JuceVelmoraLib
