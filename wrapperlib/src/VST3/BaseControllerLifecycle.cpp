// initialize and terminate: the whole life of an instance between construction and destruction.

#include "Remote/RemoteController.h"
#include "VST3/BaseController.h"

#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "Midi/OutputHWManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VST3/InstallStatistics.h"
#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/SlotLockWord.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CSingleton.h"
#include "basictools/CTiming.h"
#include "basictools/DataFolderPath.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/FlagScope.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMainInstrumentKey = JuceVelmoraLib::kProductInstrumentKey;
constexpr std::string_view kProductTitle = "Tessary";
constexpr std::string_view kAppName = "Tessary V2";
constexpr std::string_view kProductVersion = kInstrumentVersion;
constexpr std::string_view kDatabaseFileName = "db.db3";
constexpr uint32_t kHostDigitalPerformer = 14;

// Whether the host runs the instance directly, in none of our own wrappers.
bool IsPlainHost(std::string_view inHostName, bool inAAXWrapper)
{
    return inHostName != kVst2WrapperHostName && inHostName != kVst3AuWrapperHostName &&
           inHostName != kStandaloneHostName && !inAAXWrapper;
}

bool FileExists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error) && !error;
}

std::string TrimLeft(std::string_view inText)
{
    const size_t first = inText.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(inText.substr(first));
}

bool IsTableInstrumentName(std::string_view inName)
{
    for (uint32_t key = 1; key < JuceVelmoraLib::kInstrumentCount; ++key)
        if (JuceVelmoraLib::GetInstrumentTableName(key) == inName)
            return true;
    return false;
}

// The application name the host context reports, or "".
std::string QueryHostName(FUnknown* inContext)
{
    if (inContext == nullptr)
        return {};
    Vst::IHostApplication* application = nullptr;
    if (inContext->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&application)) != kResultOk ||
        application == nullptr)
        return {};
    Vst::String128 name{};
    const tresult result = application->getName(name);
    application->release();
    if (result != kResultOk)
        return {};
    name[127] = 0;
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name)))
        .toStdString();
}

// The instruments whose presets the database holds, from the GUI description's "rootnode".
std::vector<std::string> ReadBrowserInstrumentNames(const rapidxml::xml_node<>& inRoot)
{
    std::vector<std::string> names;
    const rapidxml::xml_node<>* database = inRoot.first_node("database");
    if (database == nullptr)
    {
        std::string name = JuceVelmoraLib::GetInstrumentNameFromKey(kMainInstrumentKey, true);
        if (!name.empty())
            names.push_back(std::move(name));
        return names;
    }
    if (const rapidxml::xml_attribute<>* instruments = database->first_attribute("instruments"))
    {
        for (const std::string& piece : SplitString(std::string_view(instruments->value(), instruments->value_size()),
                                                    ",", SplitMode::WholeSeparator))
        {
            std::string name = TrimLeft(piece);
            if (!IsTableInstrumentName(name) && JuceVelmoraLib::GetInstrumentKeyFromName(name) == 0)
                VELMORA_THROW("Error: Unknown instrument name '" + name + "' in gui xml. ");
            names.push_back(std::move(name));
        }
        return names;
    }
    const std::string defaultName(kProductTitle);
    if (!defaultName.empty())
    {
        if (!IsTableInstrumentName(defaultName))
            VELMORA_THROW("Error: Unknown default instrument name '" + defaultName + "' for browser config. ");
        names.push_back(defaultName);
    }
    return names;
}

// The record initialize merges into the preset manager's session record.
nlohmann::json BuildSessionRecord(uint32_t inHostCode, const std::string& inHostName, const std::string& inController)
{
    const std::string host =
        inHostCode != 0 ? std::string(GetHostDisplayName(inHostCode)) : std::string(GetFileName(GetHostFullPath()));
    return nlohmann::json{{"session_data",
                           {
                               {"AppName", kAppName},
                               {"Version_Id", kProductVersion},
                               {"wrapper", inHostName},
                               {"host", host},
                               {"controller", inController},
                               {"rev", 2},
                           }}};
}

} // namespace

void BaseController::CreateOutputMidiManager()
{
    auto manager = std::make_unique<OutputMidiManager>();
    // Whether this instance holds the shared controller port; the manager owns no controller.
    manager->SetLockStateHandler(
        [this](int32_t inState)
        {
            // Called from a posted task: a missing preset browser is logged, never thrown into the loop.
            GuardBoundary("SetPresetBrowserMode", false,
                          [&]
                          {
                              SetPresetBrowserMode(static_cast<uint32_t>(inState));
                              return true;
                          });
        });
    // The user chose a controller with an output and the port layer is missing: the editor says so.
    manager->SetPortLayerMissingHandler([this] { DisplayMissingFilePopup(); });
    SetMidiOutputManager(std::move(manager));
}

void BaseController::CreateOutputHWManager()
{
    SetOutputHWManager(std::make_unique<OutputHWManager>(GetHardwareHost()));
}

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(uint32_t inInstrumentKey, bool inIsMainLoad,
                                                                   std::vector<std::string> inMidiControllerNames)
{
    return std::make_unique<ContentLoader>(inInstrumentKey, inIsMainLoad, std::move(inMidiControllerNames));
}

JuceVelmoraLib::MidiConfigManager::ParamNameResolver BaseController::GetFunParamNameToId(uint32_t inSlot)
{
    return [this, inSlot](std::string_view inName) -> uint32_t
    {
        if (inSlot >= mSlotNb)
            return kNoParamId;
        const SlotRecord& slot = GetSlot(inSlot, GetCurrentRecordSet() == 1 ? 1 : 0);
        const std::optional<ParamId> id =
            InstrumentParamDescArray::GetInstance().GetParamIdFromName(slot.instrumentId, inName);
        return id ? MakeParamIdFromLocal(inSlot, *id) : kNoParamId;
    };
}

void BaseController::DisplayMissingFilePopup()
{
    DeferEditorTask(
        [](BaseController& ioController)
        {
            if (ioController.mPresetManager == nullptr)
                throw std::runtime_error("The preset Browser Controller hasn't been created yet");
            // Throws the same error without a browser controller.
            ioController.mPresetManager->GetPresetBrowserController();
            ioController.ShowMissingFilesPopup();
        });
}

namespace {

// Whether the shared look-and-feel is JUCE's default since the GUI was last set up.
bool sSharedLookAndFeelInstalled = false;

} // namespace

void InstallSharedLookAndFeel()
{
    JuceVelmoraLib::ALookAndFeel& shared = CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &shared)
        return;
    if (sSharedLookAndFeelInstalled)
        VLOG("gui", CLog::kError, "JUCE already initialized, ", RunningInstances::GetCount(), " running.");
    juce::LookAndFeel::setDefaultLookAndFeel(&shared);
    sSharedLookAndFeelInstalled = true;
}

void ForgetSharedLookAndFeel()
{
    sSharedLookAndFeelInstalled = false;
}

tresult PLUGIN_API BaseController::initialize(FUnknown* context)
{
    return GuardHostCall(
        "initialize", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            const bool plainHost = IsPlainHost(mHostName, IsAAXWrapper());
            if (mInitialized != 0 && plainHost)
                return kResultOk;
            // A repeated call while a context is held would list the instance twice: refused first.
            if (hostContext)
                return kResultFalse;

            VLOG("init", CLog::kDebug, "In : ", "BaseController", ":", __LINE__, " [", "initialize", "] ");
            VLOG("description", CLog::kNotice, "VST3 32 bits");

            // The shared look-and-feel is installed with the first GUI (InstallSharedLookAndFeel):
            // an instance that never shows an editor touches no display.
            if (RunningInstances::GetCount() == 0)
                VLOG("gui", CLog::kNotice, "JUCE INITIALIZE GUI");
            RunningInstances::Add(this);

            // The constructor's message listener serves: a repeated call never gets this far.
            mParamListenerRegistry->Reopen();
            CreateOutputMidiManager();
            mInstrumentId = kMainInstrumentKey;

            SingleComponentEffect::initialize(context);
            if (plainHost)
            {
                FUnknown* answer = nullptr;
                if (context == nullptr ||
                    context->queryInterface(NKSHostInterfaceId, reinterpret_cast<void**>(&answer)) != kResultOk)
                    answer = nullptr;
                mNKSHostInterface = IPtr<FUnknown>(answer, false);
                mNKSHostNotifier.SetHostInterface(answer);
            }

            // Written files go to the per-user folder: the bundle may be read-only.
            if (const std::string userFolder = Resources::GetInstance().GetUserDataFolder(); !userFolder.empty())
            {
                // A folder that cannot be written is no reason not to play.
                const fs::path tmp = fs::path(userFolder) / "tmp";
                std::error_code ignored;
                if (!FileExists(tmp))
                    fs::create_directories(tmp, ignored);
            }

            JuceVelmoraLib::PresetManager::Options options;
            options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask)
            { PostToMessageThread(std::move(inTask)); };
            options.mIsMessageThread = [] { return IsOnMessageThread(); };
            mPresetManager = nullptr;
            mOwnedPresetManager = std::make_unique<JuceVelmoraLib::PresetManager>(this, std::move(options));
            mOwnedPresetManager->SetPresetParamWrapper(
                std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mOwnedPresetManager, *this));
            mPresetManager = mOwnedPresetManager.get();
            mPresetManager->AddListener(this);
            const std::string presetsFolder = JuceVelmoraLib::GetPresetsFolder();
            mOwnedPresetManager->SetPresetsFolder(presetsFolder);

            GetSlotData(0).mSlot->mPreferences.Load();

            // The factory content is read from the bundle and kept in the presets folder, where the
            // database and the user's files are written. The library's task installs it, under the
            // library's lock and before it fills the database, so the host's thread copies no file;
            // the default preset meanwhile reads what is not in place yet in the bundle.
            if (!SetUpPresetDatabase())
            {
                const JuceVelmoraLib::FactoryInstallResult installed =
                    JuceVelmoraLib::InstallFactoryContent(JuceVelmoraLib::GetFactoryContentFolder(), presetsFolder);
                if (installed.mOutOfSpace && mPresetManager != nullptr && mPresetManager->HasPresetBrowserController())
                    mPresetManager->GetPresetBrowserController()->TellNoSpace();
            }

            CreateOutputHWManager();
            mMidiControllerList.clear();
            // A damaged controller file costs the controller choice, not the instrument: the full
            // load of the same file reports it again and plays on without hardware feedback.
            if (!mMidiAssignmentsXML.empty())
            {
                try
                {
                    mMidiControllerList = OutputMidiManager::ParseControllerNames(mMidiAssignmentsXML, true);
                }
                catch (const CException& error)
                {
                    VLOG("midi", CLog::kError, "MIDI controller names not read: ", error.what());
                    mMidiControllerList.clear();
                }
            }

            if (mSlotTables.Live()[0].instrumentId == 0)
                mSlotTables.Live()[0].instrumentId = kMainInstrumentKey;
            // The loading set takes the key with its parameters (below): a slot that already holds
            // the key would keep its (empty) tables.
            const uint32_t key = mSlotTables.Live()[0].instrumentId;
            mContentLoader = CreateContentLoader(key, true, mMidiControllerList);

            mHostName = QueryHostName(hostContext);

            int status = MultiThreadLoader::kNotRead;
            {
                const CTiming timing("Read Parameter XML " + std::string(GetFileName(mParamXML)), "timing",
                                     CLog::kNotice, true);
                mContentLoader->SetStudioOneHost(GetHostName() == kHostStudioOne);
                status = LoadContentFileOnce(*mContentLoader, mParamXML, mHostName);
                if (status == MultiThreadLoader::kSucceeded)
                    mResourcesVersion = mContentLoader->GetDescriptors().GetInstrumentVersionText();
            }
            if (status == MultiThreadLoader::kFailed)
                return kResultFalse;

            // An instrument takes the empty bank; its result is not used.
            InitDefaultPreset({});

            SlotData slotData = GetSlotData(0);
            CreateSlotParameters(slotData, &GetReservedParamIds(0), key);
            // A preset load writes into the loading set, then exchanges the two: both hold the
            // instrument from the start.
            SlotData loadingData = MakeSlotData(0, 1);
            CreateSlotParameters(loadingData, &GetReservedParamIds(1), key);

            if (mPresetManager != nullptr)
            {
                mParamMappingMgr.SetControllerNames(mMidiControllerList);
                if (!mParamMappingMgr.Init(mPresetManager, key))
                    return kResultFalse;
                const uint32_t instruments[] = {key};
                mParamMappingMgr.InitializeSlot(0, key, instruments);
                mParamMappingMgr.ActivateStagingSet(0);
            }

            CreateUnits();
            CreateAndAddAllParamActions(slotData, {});
            if (!InitProcessing())
                return kResultFalse;

            ApplyFirstState(slotData);
            {
                std::optional<OtherThreadSlotLock> guard;
                if (mPlugInsManager)
                    guard.emplace(mPlugInsManager->GetProcessLock(0));
                ApplyPreferenceValues(0);
            }
            SetUpSelfListening();

            if (const std::optional<ParamId> panic =
                    InstrumentParamDescArray::GetInstance().GetParamIdFromName(key, "Panic"))
                panicParamId = static_cast<int32_t>(MakeParamIdFromLocal(0, *panic));
            const uint32_t hostCode = GetHostName();
            mValuePath.SetHostFamily(WrapperLib::GetHostFamily(hostCode));

            ConnectMidiConfiguration();
            if (OutputHWManager* hardware = mHardware.GetManager())
                hardware->SendSoftConnect(true);
            if (mPresetManager != nullptr)
                mPresetManager->SetHardwareFilterDisplay(0);
            OnHardwareInitialized();

            mInitialized = 1;
            mStopped.exchange(0);
            if (mPresetManager != nullptr)
                mPresetManager->NotifyListeners(1);

            mParamMappingMgr.SetReady(true);
            {
                const FlagScope initialising(mPresetLoading);
                const FlagScope initialisingState(mValuePath.InitialisingState());
                if (!mReloadInhibit)
                    mParamMappingMgr.ReloadSlot(0);
            }

            for (uint32_t slot = 0; slot < mSlotNb && mPresetManager != nullptr; ++slot)
                SetSlotActive(slot + 1, mSlotTables.Live()[slot].instrumentId);

            if (mPresetManager != nullptr)
                mOwnedPresetManager->MergeSessionRecord(BuildSessionRecord(hostCode, mHostName, mChosenMidiController));
            // The host's own name is known by now.
            AdaptBridgeToHost(mProcessDataManager.get(), hostCode, IsPlainHost(mHostName, IsAAXWrapper()));

            SetUpAccessibility();
            SendInstallStatistics(mOwnedPresetManager.get());

            VLOG("init", CLog::kDebug, "Out : ", "BaseController", ":", __LINE__, " [", "initialize", "] ");
            return kResultOk;
        });
}

void BaseController::AdaptBridgeToHost(ProcessDataManager* ioBridge, uint32_t inHostCode, bool inPlainHost) noexcept
{
    if (ioBridge == nullptr)
        return;
    if (inHostCode == kHostDigitalPerformer)
        ioBridge->SetHostCompatibility(ProcessDataManager::kFirstHostCompatibility, false);
    else if (inHostCode >= 1 && inHostCode <= 4 && inPlainHost)
        ioBridge->SetHostCompatibility(ProcessDataManager::kSecondHostCompatibility, true);
}

bool BaseController::SetUpPresetDatabase()
{
    rapidxml::xml_document<> document;
    std::string buffer;
    const rapidxml::xml_node<>* root = nullptr;
    if (xml_tools::ParseFile(mGUIXML, document, buffer))
        root = document.first_node("rootnode");
    if (root == nullptr)
    {
        VLOG("init", CLog::kError, "GUI XML file not found for database initialization ", mGUIXML);
        return false;
    }

    std::vector<std::string> names = ReadBrowserInstrumentNames(*root);
    // No presets folder: no database either, and never one beside the host's working folder.
    const std::string presetsFolder = JuceVelmoraLib::GetPresetsFolder();
    std::string databasePath = JoinBelowDataFolder(presetsFolder, kDatabaseFileName);
    if (names.empty())
        databasePath.clear();
    const bool existed = !databasePath.empty() && FileExists(databasePath);
    CreatePresetBrowser(databasePath, names, UsesStoreBrowser());
    if (mPresetManager == nullptr)
        return false;
    JuceVelmoraLib::PresetBrowserController* browser = mPresetManager->GetPresetBrowserController();
    browser->mDatabaseExistedBefore = existed;
    if (!names.empty() && presetsFolder.empty())
    {
        const std::string intended = Resources::GetInstance().GetIntendedUserDataFolder();
        VLOG("preset", CLog::kError, "No presets folder",
             intended.empty() ? std::string() : " at " + JoinPath(intended, "Presets"),
             ": presets can be played but not listed nor saved");
        ShowLibraryNotice("Preset Library", "No folder for your presets could be made" +
                                                (intended.empty() ? std::string() : " at " + intended) +
                                                ": the instrument plays, but presets cannot be listed or saved.");
    }
    return browser->InstallsFactoryContent();
}

void BaseController::ApplyFirstState(SlotData& ioSlotData)
{
    const JuceVelmoraLib::PresetDataId& identity = mDefaultPreset.mId;
    if (!identity.mName.empty() && !identity.mBank.empty())
    {
        // The state takes the reserved keys it honours out of its record: the default preset keeps
        // its own for the next time it is applied.
        JuceVelmoraLib::PresetData record(mDefaultPreset);
        mInitialStateResult = static_cast<uint8_t>(setStateFromPresetData(record, true));
        return;
    }
    {
        const FlagScope loading(mPresetLoading);
        std::optional<OtherThreadSlotLock> guard;
        if (mPlugInsManager)
            guard.emplace(mPlugInsManager->GetProcessLock(0));
        ApplyPresetToEngines(ioSlotData.mSlotId);
    }
    mLoadSteps.SyncAppliedSlotsWithBridge();
}

void BaseController::ConnectMidiConfiguration()
{
    LoadUserMIDIConfigs(true);
    SetUserConfigsLoaded(true);
    if (mMidiAssignmentsXML.empty())
        return;
    // The product's own controller file in the shared folder adds its layouts to every layout load.
    const OutputMidiManager* output = GetMidiOutputManager();
    SetProductLayoutsPath(output != nullptr ? output->GetProductFile() : OutputMidiManager::DefaultProductFile());
    LoadFallbackMIDIConfigs(mMidiAssignmentsXML, GetFunParamNameToId(0), false);
    const std::string userControllers = GetUserControllerConfigsPath();
    // A failed check is no "not found": the load then marks the file as not read, so it is not saved over.
    if (!IsClearlyAbsent(userControllers))
        LoadFallbackMIDIConfigs(userControllers, GetFunParamNameToId(0), true);
    LoadMidiControllerDescriptions();
    mChosenMidiController = ChooseMidiController().value_or(std::string());
    if (OutputHWManager* hardware = mHardware.GetManager())
    {
        // The hardware's browsing display needs the preset browser from the start.
        hardware->RequireBrowser();
        hardware->Guarded("RefreshBrowsingDisplay", [hardware] { hardware->RefreshBrowsingDisplay(true); });
    }
}

tresult PLUGIN_API BaseController::terminate()
{
    const HostCallScope scope;
    tresult result = kResultOk;
    try
    {
        TerminateSteps();
    }
    catch (const std::exception& error)
    {
        VLOG("internal", CLog::kError, "could not terminate with exception : ", error.what());
        result = kResultFalse;
    }
    catch (...)
    {
        VLOG("internal", CLog::kError, "could not terminate");
        result = kResultFalse;
    }
    // Whatever failed, the host-visible parameters and buses go and the instance leaves the list.
    try
    {
        SingleComponentEffect::terminate();
        mSlotTables.LiveHostParameters().ReleaseAll();
        mDefaultPreset = JuceVelmoraLib::PresetData{};
        mInitialized = 0;
    }
    catch (...)
    {
        result = kResultFalse;
    }
    try
    {
        ShutdownJuceGUI();
    }
    catch (...)
    {
        result = kResultFalse;
    }
    return result;
}

void BaseController::TerminateSteps()
{
    VLOG("exit", CLog::kDebug, "In : ", "BaseController", ":", __LINE__, " [", "terminate", "] ");
    mStopped.exchange(1);
    mRemoteController.reset();
    // The engines go with the instance: a step the audio thread has not run is dropped.
    mLoadSteps.DropHandedOffStep();

    if (OutputHWManager* hardware = mHardware.GetManager())
        hardware->ResetPemBrin3Display();

    if (mPresetManager != nullptr)
    {
        mPresetManager->mStopping.exchange(true);
        if (JuceVelmoraLib::PresetLoader* loader = mPresetManager->GetPresetLoader())
            loader->Stop();
        if (mOwnedPresetManager && mPresetManager == mOwnedPresetManager.get())
            mOwnedPresetManager->AddCurrentPresetUsageEvent();
    }

    // The engines' stream parameters hold ring addresses of the bridge: unbound while it exists.
    UnbindEngineStreams(mSlotTables.Live()[0].instrumentId, 0);
    if (mPlugInsManager)
        for (uint32_t slot = 1; slot < mPlugInsManager->GetSlotCount() && slot < mSlotNb; ++slot)
            if (mSlotTables.Live()[slot].instrumentId != 0)
                UnbindEngineStreams(mSlotTables.Live()[slot].instrumentId, slot);
    mPlugInsMixer.reset();
    mProcessDataManager.reset();
    mPlugInsManager.reset();
    ReleaseMidiOutputManager();

    mParamMappingMgr.Terminate();

    if (mOwnedPresetManager && mPresetManager == mOwnedPresetManager.get())
        mOwnedPresetManager->AddSessionDataEvent();

    // The view belongs to the host, which releases it; the controller only forgets it, after
    // taking the builder it is about to delete away from it.
    mEditorHost.ForgetView();

    mParamListenerRegistry->Close();

    mEditorHost.ReleaseGui();

    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        SaveParamsToPreferences(slot);

    for (SlotRecord& slot : mSlotTables.Live())
        ClearActions(slot.mActions);

    if (mOwnedPresetManager && mPresetManager == mOwnedPresetManager.get() &&
        mOwnedPresetManager->HasPresetBrowserController())
        mOwnedPresetManager->GetPresetBrowserController()->EndLibraryStart();
    mPresetManager = nullptr;
    mOwnedPresetManager.reset();
    mLibraryNotices.LeaveToNextInstance();

    for (SlotRecord& slot : mSlotTables.Live())
    {
        while (!slot.mHostParameters.empty())
            slot.mHostParameters.pop_back();
        while (!slot.mInternalParameters.empty())
            slot.mInternalParameters.pop_back();
        if (slot.mPolyLimiter)
            slot.mPolyLimiter->SetInstrument(0, false);
        slot.instrumentId = 0;
        slot.mInstrumentUI.clear();
    }

    VLOG("exit", CLog::kDebug, "Out : ", "BaseController", ":", __LINE__, " [", "terminate", "] ");
    mNKSHostNotifier.SetHostInterface(nullptr);
    mNKSHostInterface = nullptr;
    // A colour update still waiting would read the tables just emptied.
    mNKSKeyColours.StopTimer();
}

} // namespace Velmora::WrapperLib
