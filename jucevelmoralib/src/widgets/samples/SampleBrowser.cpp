#include "jucevelmoralib/src/widgets/samples/SampleBrowser.h"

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

#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/samples/SampleBrowser.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

// "Empty" for no path; otherwise the stem, which is empty for a name such as ".wav".
std::string StemOrEmpty(const std::string& inPath)
{
    return inPath.empty() ? "Empty" : PathRules::Stem(inPath);
}

} // namespace

SampleBrowser::SampleBrowser(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                             const std::vector<uint32_t>& inParamIds, Settings inSettings)
    : ATopLevelComponent(inName, kCenterOnOpening),
      IViewControlled(inGenerator, inParamIds, this),
      mSettings(std::move(inSettings)),
      mSignals({{"FileNameChanged", DeclarativeUI::e_void_string},
                {"FileNameChangedOnIdx", DeclarativeUI::e_void_string_int},
                {"OpenFolderNavigator", DeclarativeUI::e_void_void},
                {"OpenFileNavigator", DeclarativeUI::e_void_void},
                {"RemovedSample", DeclarativeUI::e_void_string},
                {"RemovedFolder", DeclarativeUI::e_void_string},
                {"SwitchedToFactoryBankList", DeclarativeUI::e_void_int},
                {"AdditionalDisplaySelected", DeclarativeUI::e_void_int}})
{
    const auto count = static_cast<int32_t>(inParamIds.size());
    mSampleCount = count <= 1 ? 1 : (mSettings.mAdditionalParameters ? count / 2 : count - 1);
    mSingle = mSampleCount == 1;
}

SampleBrowser::~SampleBrowser()
{
    mButtons.Unlisten(*this);
}

std::unique_ptr<SampleBrowser> SampleBrowser::Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    if (ids.empty())
        ids.push_back(params.mParamId);
    const WidgetAttributeReader reader(inNode, ioShared);
    Settings settings;
    static_cast<SampleBrowserSettings&>(settings) = SampleBrowserSettings::Read(inNode, ioShared);
    // The subfolder may come from the predefined style too, as the three defaults do.
    settings.mBankSubfolder = reader.Text("bank-subfolder");
    settings.mAdditionalParameters = reader.Flag("additional-parameters", false);
    const bool noRoot = settings.mSampleRoot.empty();
    auto browser =
        std::make_unique<SampleBrowser>(inName, ioShared.GetParameterControllerGenerator(), ids, std::move(settings));
    if (!browser->mSingle && browser->GetParamControllerAt(0).GetItemCount() != browser->mSampleCount)
        VELMORA_THROW_FILE(
            "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    for (int32_t i = browser->mSingle ? 0 : 1; i <= (browser->mSingle ? 0 : browser->mSampleCount); ++i)
        if (!browser->GetParamControllerAt(static_cast<size_t>(i)).IsDataParam())
            VELMORA_THROW_FILE("SampleBrowser : Sample path param must be a data.");
    if (noRoot)
        VELMORA_THROW_FILE("SampleBrowser : sample root folder not defined.");
    return browser;
}

std::string SampleBrowser::Sub() const
{
    return mSettings.mBankSubfolder.empty() ? std::string() : "/" + mSettings.mBankSubfolder;
}

int32_t SampleBrowser::CurrentSlot()
{
    return mSingle ? 0 : GetParamControllerAt(0).GetIndex();
}

uint32_t SampleBrowser::CurrentSamplePathParam()
{
    return GetParamIdFromIdx(mSingle ? 0 : CurrentSlot() + 1);
}

uint32_t SampleBrowser::CurrentAdditionalParam()
{
    return GetParamIdFromIdx(mSingle ? 1 : CurrentSlot() + mSampleCount + 1);
}

bool SampleBrowser::RegisterSignalImpl(const std::string& inName)
{
    // The browser replaces the top-level component's handling: names it does not know go straight to
    // the component's standard ones.
    return mSignals.Register(*this, inName) || SmartComponent::RegisterSignalImpl(inName);
}

const DeclarativeUI::SlotRow<SampleBrowser> SampleBrowser::kSlots[] = {
    {"AddFolder", &SampleBrowser::AddFolder},
    {"AddSample", &SampleBrowser::AddSample},
    {"AddSamples", &SampleBrowser::AddSamples},
    {"AddMultipleSamples", &SampleBrowser::AddMultipleSamples},
    {"LoadPrevious", &SampleBrowser::LoadPrevious},
    {"LoadNext", &SampleBrowser::LoadNext},
    {"LoadingFailed", &SampleBrowser::LoadingFailed},
    {"LoadInSampleRoot", &SampleBrowser::LoadInSampleRoot},
    {"ViewFactoryBankList", &SampleBrowser::ViewFactoryBankList},
    {"AdditionalParamTrigger", &SampleBrowser::AdditionalParamTrigger},
    {"FactoryButtonClicked", &SampleBrowser::FactoryButtonClicked},
};

bool SampleBrowser::RegisterSlotImpl(const std::string& inName)
{
    return DeclarativeUI::RegisterSlotNamed(*this, kSlots, inName) || SmartComponent::RegisterSlotImpl(inName);
}

// ---- Slots ----

void SampleBrowser::AddFolder(const std::string& inText)
{
    ImportFolder(inText, true);
}

void SampleBrowser::AddSample(const std::string& inText)
{
    ImportSample(inText, true, true);
}

void SampleBrowser::LoadPrevious()
{
    StepSample(-1);
}

void SampleBrowser::LoadNext()
{
    StepSample(1);
}

void SampleBrowser::LoadingFailed()
{
    ShowLoadFailure({});
}

void SampleBrowser::ViewFactoryBankList(int inValue)
{
    SwitchList(inValue > 0);
}

void SampleBrowser::AdditionalParamTrigger(int inValue)
{
    if (mSettings.mAdditionalParameters)
        GetParamController(CurrentAdditionalParam()).SetValue(false, inValue != 0 && mFactoryShown ? 0.0f : 1.0f);
}

void SampleBrowser::FactoryButtonClicked()
{
    if (mSettings.mAdditionalParameters && mFactoryBankList != nullptr)
        GetParamController(CurrentAdditionalParam())
            .SetValue(false, mFactoryBankList->GetSelectedName() == mSettings.mDefaultBank ? 0.0f : 1.0f);
}

void SampleBrowser::OnChildrenBuilt()
{
    const std::string name = getName().toStdString();
    mFactoryBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_FactoryBankList", true));
    if (mFactoryBankList == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find sample factory bank list component.");
    const auto configure = [&](SampleBankList& ioList, bool inFactory)
    {
        ioList.mOwner = this;
        ioList.mDefaultUserBank = mSettings.mDefaultUserBank;
        ioList.mBankSubfolder = mSettings.mBankSubfolder;
        ioList.mShowFactoryBanks = inFactory;
        ioList.mShowUserBanks = !inFactory;
    };
    configure(*mFactoryBankList, true);
    mUserBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_UserBankList", true));
    if (mUserBankList != nullptr)
        configure(*mUserBankList, false);
    mSampleList = dynamic_cast<SampleList*>(GetChild(name + "_SampleList", true));
    if (mSampleList == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find sample list component.");
    mSampleList->SetOwner(this);
    mSampleList->SetAdditionalItemText(mSettings.mDefaultSample);
    mButtons.Find(*this, *this);
    if (mButtons.mCloseButton == nullptr)
        VELMORA_THROW_FILE("SampleBrowser : couldn't find close button.");
    const bool user = mUserBankList != nullptr;
    if ((mButtons.mImportFolderButton != nullptr) != user || (mButtons.mImportSampleButton != nullptr) != user)
        VELMORA_THROW_FILE("SampleBrowser : To support user sample, define all children " + name + "_UserBankList" +
                           ", " + name + "_ImportFolder" + ", " + name + "_ImportSample" +
                           ". Define none of them to support only Factory samples");
    mCurrentBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared)
{
    UpdateFromParam(CurrentSamplePathParam());
    mMessagePopup = FindSharedMessagePopup(ioShared);
}

void SampleBrowser::UpdateFromParam(uint32_t inParamId)
{
    if (inParamId == GetParamIdFromIdx(0) && !mSingle)
    {
        // A slot change.
        mSlotChange = true;
        if (mSettings.mAdditionalParameters)
        {
            const float value = GetParamController(CurrentAdditionalParam()).GetValue();
            if (value < 0.5f)
            {
                mCurrentListPath = ListPath(true);
                mCurrentBank = mSettings.mDefaultBank;
                ShowList(true, mSettings.mDefaultBank);
                RefreshLists(true, true);
                mSlotChange = false;
                return;
            }
            if (mCurrentBank == mSettings.mDefaultBank && mCurrentListPath == ListPath(true))
            {
                mCurrentBank = "Factory";
                ShowList(true, "Factory");
            }
        }
        TakeOver(CurrentSamplePathParam());
        mSlotChange = false;
        return;
    }
    if (inParamId == CurrentSamplePathParam())
    {
        TakeOver(inParamId);
        return;
    }
    if (mSingle)
        return;
    for (int32_t j = 0; j < mSampleCount; ++j)
        if (GetParamIdFromIdx(j + 1) == inParamId)
            mSignals.Emit("FileNameChangedOnIdx", StemOrEmpty(DataParamText(GetParamController(inParamId))), j);
}

void SampleBrowser::TakeOver(uint32_t inParamId)
{
    const std::string value = DataParamText(GetParamController(inParamId));
    const std::string& root = mSettings.mSampleRoot;
    if (value.empty())
    {
        if (!mSettings.mDefaultSample.empty())
        {
            mCurrentListPath = ListPath(true);
            mCurrentBank = mSettings.mDefaultBank;
        }
        mCurrentSample = mSettings.mDefaultSample;
    }
    else if (SampleImport::StartsAtRoot(value, root))
    {
        const std::string rest = value.substr(root.size());
        mCurrentSample = PathRules::Stem(rest);
        mCurrentBank = PathRules::Filename(PathRules::ParentPath(rest));
        std::string group = PathRules::ParentPath(PathRules::ParentPath(rest));
        if (!mSettings.mBankSubfolder.empty())
            group = PathRules::ParentPath(group);
        mCurrentListPath = PathRules::Filename(group) + Sub();
        if (mCurrentListPath != ListPath(true) && mCurrentListPath != ListPath(false))
        {
            mCurrentBank = mSettings.mDefaultBank;
            mCurrentListPath = ListPath(true);
        }
    }
    else
    {
        mCurrentSample = PathRules::Stem(value);
        mCurrentBank = mSettings.mDefaultBank;
        mCurrentListPath = ListPath(true);
    }
    if (!mSlotChange || mSingle)
        SyncShownToCurrent();
    RefreshLists(false, false);
    const std::string name = mCurrentSample.empty() ? "Empty" : mCurrentSample;
    mSignals.Emit("FileNameChanged", name);
    mSignals.Emit("FileNameChangedOnIdx", name, CurrentSlot());
}

void SampleBrowser::SyncShownToCurrent()
{
    if (mSettings.mAdditionalParameters && mCurrentListPath.empty() && mCurrentBank.empty())
    {
        ShowList(true, mSettings.mDefaultBank);
        return;
    }
    ShowList(mCurrentListPath == ListPath(true), mCurrentBank);
}

void SampleBrowser::ShowList(bool inFactory, const std::string& inBank)
{
    mShownListPath = ListPath(inFactory);
    mCurrentBankList = inFactory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    mShownBank = inBank;
    mListSwitchGuard = true;
    mSignals.Emit("SwitchedToFactoryBankList", inFactory ? 1 : 0);
    mListSwitchGuard = false;
}

void SampleBrowser::SwitchList(bool inFactory)
{
    if (mListSwitchGuard)
        return;
    mShownListPath = ListPath(inFactory);
    mCurrentBankList = inFactory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    mShownBank = mCurrentBankList != nullptr ? mCurrentBankList->GetSelectedName() : std::string();
    if (mShownBank.empty())
        mShownBank = inFactory ? mSettings.mDefaultBank : mSettings.mDefaultUserBank;
    RefreshLists(true, true);
}

void SampleBrowser::RefreshLists(bool inForceBanks, bool inForceSamples)
{
    if (mSettings.mAdditionalParameters)
        mSignals.Emit("AdditionalDisplaySelected",
                      GetParamController(CurrentAdditionalParam()).GetValue() != 0.0f ? 1 : 0);
    if (mCurrentBankList != nullptr)
    {
        mCurrentBankList->SetFolder(mSettings.mSampleRoot, inForceBanks, true, false);
        mCurrentBankList->SetSelectedItem(mShownBank);
    }
    mFactoryShown = mCurrentBankList == mFactoryBankList;
    if (mSampleList == nullptr)
        return;
    const bool extra = mFactoryShown && mShownBank == mSettings.mDefaultBank && !mSettings.mDefaultSample.empty();
    const std::string bank = mSettings.mSampleRoot + "/" + mShownListPath + "/" + mShownBank;
    SampleFolders::ListOrLog(bank, [&] { mSampleList->SetFolder(bank, inForceSamples, mFactoryShown, extra); });
    mSampleList->SetSelectedItem(mShownListPath == mCurrentListPath && mShownBank == mCurrentBank ? mCurrentSample
                                                                                                  : std::string());
}

void SampleBrowser::OnSampleSelected(const std::string& inPath, int inKind)
{
    const std::string value = inKind != 0 ? std::string() : inPath;
    if (SampleImport::IsTooLong(value))
    {
        ShowLoadFailure("Sample path is too long.");
        return;
    }
    GetParamController(CurrentSamplePathParam()).SetDataValue(value.data(), value.size(), true);
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void SampleBrowser::SelectRow(SampleBrowserList& ioList, int64_t inIndex)
{
    if (auto* item = ioList.GetItem(static_cast<size_t>(inIndex)); item != nullptr && inIndex >= 0)
    {
        ioList.SelectItem(item);
        ioList.SetSelectedIndex(inIndex);
    }
}

void SampleBrowser::MoveBank(bool inDown, bool inInsideLoop)
{
    SampleBankList& banks = *mCurrentBankList;
    const auto count = static_cast<int64_t>(banks.GetItemCount());
    if (count == 0)
        return;
    const int64_t selected = banks.GetSelectedIndex();
    int64_t target = 0;
    if (selected >= 0 && inDown)
        target = (selected + 1) % count;
    else if (selected > 0)
        target = selected - 1;
    else if (selected == 0)
    {
        // Back from the first bank: the first move wraps, stepping over empty banks stops there.
        if (inInsideLoop)
            return;
        target = count - 1;
    }
    SelectRow(banks, target);
}

void SampleBrowser::StepSample(int inStep)
{
    if (mShownListPath != mCurrentListPath || mShownBank != mCurrentBank)
    {
        SyncShownToCurrent();
        RefreshLists(false, false);
    }
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    const int64_t target = mSampleList->GetSelectedIndex() + inStep;
    const auto files = static_cast<int64_t>(mSampleList->GetItemCount());
    if (target >= 0 && target < files)
    {
        SelectRow(*mSampleList, target);
        return;
    }
    const bool down = target >= files;
    MoveBank(down, false);
    const auto banks = static_cast<int64_t>(mCurrentBankList->GetItemCount());
    for (int64_t attempt = 0; mSampleList->GetItemCount() == 0; ++attempt)
    {
        const int64_t bank = mCurrentBankList->GetSelectedIndex();
        if (attempt > banks || (!down && bank == 0))
            return;
        MoveBank(down, true);
    }
    const auto count = static_cast<int64_t>(mSampleList->GetItemCount());
    const int64_t selected = mSampleList->GetSelectedIndex();
    if (down)
        SelectRow(*mSampleList, selected < 0 ? 0 : (selected + 1) % count);
    else
        SelectRow(*mSampleList, selected <= 0 ? count - 1 : selected);
}

void SampleBrowser::OnBankSelected(const std::string& inBank, bool)
{
    mShownBank = inBank;
    RefreshLists(false, false);
}

void SampleBrowser::EnterSampleList()
{
    if (mSampleList == nullptr || mSampleList->GetItemCount() == 0)
        return;
    const int64_t selected = mSampleList->GetSelectedIndex();
    SelectRow(*mSampleList, selected < 0 ? 0 : selected);
}

void SampleBrowser::FocusBankList()
{
    if (mCurrentBankList != nullptr)
        mCurrentBankList->TakeFocus();
}

void SampleBrowser::OnSampleValidated(const std::string&)
{
    Hide();
}

void SampleBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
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

void SampleBrowser::onSmartComponentDeleted(SmartComponent* inComponent)
{
    mButtons.Forget(inComponent);
}

bool SampleBrowser::keyPressed(const juce::KeyPress& inKey)
{
    if (inKey.getKeyCode() == juce::KeyPress::upKey || inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        StepSample(inKey.getKeyCode() == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    return false;
}

void SampleBrowser::Show()
{
    if (mShownListPath.empty() || mShownBank.empty())
        SyncShownToCurrent();
    RefreshLists(true, true);
    setVisible(true);
    FocusBankList();
}

void SampleBrowser::Hide()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void SampleBrowser::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const SampleBrowserMessage*>(&inMessage);
    if (message == nullptr)
        return;
    if (message->mKind == 1)
        RefreshLists(false, true);
    else if (message->mKind == 0)
        SwitchList(false);
}

void SampleBrowser::ImportFolder(const std::string& inSource, bool inRefresh)
{
    const std::string userRoot = mSettings.mSampleRoot + "/" + ListPath(false);
    const auto bank = SampleImport::ImportFolderInto(
        inSource, userRoot, mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"});
    if (!bank)
        return;
    ShowList(false, *bank);
    if (inRefresh)
        RefreshLists(true, true);
}

void SampleBrowser::ImportSample(const std::string& inSource, bool inRefresh, bool inLoad)
{
    if (!SampleFolders::IsSoundDesignMode() && mShownListPath == ListPath(true))
        ShowList(false, mSettings.mDefaultUserBank);
    const std::string folder = mSettings.mSampleRoot + "/" + mShownListPath + "/" + mShownBank;
    const auto copy = SampleImport::ImportFileInto(inSource, folder);
    if (copy && inLoad)
        OnSampleSelected(*copy, 0);
    if (inRefresh)
        RefreshLists(false, true);
}

void SampleBrowser::AddSamples(const std::string& inText)
{
    SampleImport::ForEachSample(inText, [this](const std::string& inPath, bool inSingle)
                                { ImportSample(inPath, inSingle, inSingle); });
    RefreshLists(false, true);
}

void SampleBrowser::AddMultipleSamples(const std::string& inText)
{
    SampleImport::ForEachFolderOrSample(
        inText, mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"},
        [this](const std::string& inFolder) { ImportFolder(inFolder, false); },
        [this](const std::string& inFile, bool inLast) { ImportSample(inFile, false, inLast); });
    RefreshLists(true, true);
}

void SampleBrowser::LoadInSampleRoot(const std::string& inText)
{
    const auto pieces = SampleImport::SplitBankAndSample(inText, mSettings.mDefaultSample);
    if (!pieces)
        return;
    OnBankSelected(pieces->first, true);
    OnSampleSelected(pieces->second, pieces->second == mSettings.mDefaultSample ? 1 : 0);
}

void SampleBrowser::ShowLoadFailure(const std::string& inDetail)
{
    SampleImport::ShowLoadingFailed(mMessagePopup, inDetail);
}

void SampleBrowser::RemoveBank(const std::string& inBank)
{
    if (mCurrentBankList == nullptr || mCurrentBankList != mUserBankList)
        return;
    const std::string deleted = SampleFolders::DeleteBankFolder(mSettings.mSampleRoot + "/" + ListPath(false), inBank);
    if (deleted.empty())
        return;
    if (inBank == mShownBank)
    {
        ShowList(false, mSettings.mDefaultUserBank);
        mCurrentBankList->SetSelectedItem(mSettings.mDefaultUserBank);
    }
    if (inBank == mCurrentBank)
    {
        mCurrentListPath = ListPath(true);
        mCurrentBank = mSettings.mDefaultBank;
        mCurrentSample.clear();
    }
    postMessage(new SampleBrowserMessage(0));
    mSignals.Emit("RemovedFolder", deleted);
}

void SampleBrowser::DeleteSample(const std::string& inPath)
{
    if (!SampleFolders::DeleteSampleFile(inPath, {mSettings.mSampleRoot}))
        return;
    postMessage(new SampleBrowserMessage(1));
    mSignals.Emit("RemovedSample", inPath);
}

} // namespace Velmora::JuceVelmoraLib
