#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Velmora::JuceVelmoraLib {

namespace {

// The controller's change source for its own edits.
constexpr int32_t kControllerSource = 2;
// The refresh source that finishes a preset load.
constexpr int32_t kPresetLoadRefreshSource = 4;
// The loading table set.
constexpr int32_t kLoadingTableSet = 1;
constexpr uint32_t kSlotCount = 3;
// Reserved internal parameters addressed by number.
constexpr uint32_t kBrowsingSwitchParam = 11;
constexpr uint32_t kBrowsingCategoryParam = 12;
constexpr uint32_t kAudioDemoParam = 56;

constexpr std::string_view kPresetLoadingParam = "PresetLoading";
constexpr std::string_view kFilterModeParam = "Hardware SorvikMk2 Filter Mode";
constexpr std::string_view kFilterDisplayParam = "Hardware SorvikMk2 Filter Display";
constexpr std::string_view kMapControllerTabParam = "MapControllerTab";

std::string MachineDescription()
{
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string TodayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// The instrument a load gives its slot: a record made for a part of a multi-part preset carries
// the part's instrument as that part's identity; a part it leaves empty (a cleared one) plays none,
// never the multi-part preset's own instrument.
uint32_t SlotInstrumentOf(const PresetData& inPreset, uint32_t inSlot)
{
    if (inSlot != 0 && inPreset.mId.mMode == 1)
        return inSlot <= inPreset.mChildren.size()
                   ? static_cast<uint32_t>(std::max(inPreset.mChildren[inSlot - 1].mInstrumentKey, 0))
                   : 0;
    return static_cast<uint32_t>(inPreset.mId.mInstrumentKey);
}

// How many parts after slot 0 a whole load gives an instrument: those of a multi-part preset. The
// others keep what they hold; their loading tables were not filled by the load.
uint32_t PartsGivenByWholeLoad(const PresetData& inPreset)
{
    if (inPreset.mId.mMode != 1)
        return 0;
    return static_cast<uint32_t>(std::min<size_t>(inPreset.mChildren.size(), kSlotCount - 1));
}

// A part's load replaces that part of the current multi-part preset: its identity, its own parts
// and its values (those under the part's prefix). The main identity and the other parts stay.
void MergeLoadedPart(PresetData& ioCurrent, PresetData&& inLoaded, uint32_t inSlot)
{
    const size_t part = inSlot - 1;
    if (ioCurrent.mChildren.size() <= part)
        ioCurrent.mChildren.resize(part + 1);
    if (part < inLoaded.mChildren.size())
        ioCurrent.mChildren[part] = std::move(inLoaded.mChildren[part]);
    if (ioCurrent.mChildLists.size() <= part)
        ioCurrent.mChildLists.resize(part + 1);
    ioCurrent.mChildLists[part] =
        part < inLoaded.mChildLists.size() ? std::move(inLoaded.mChildLists[part]) : std::vector<PresetDataId>{};
    const std::string prefix = GetSlotNamesForInstrument(inSlot, kPresetPlayerInstrumentKey).mInternalName;
    const auto replace = [&](auto& ioValues, auto& inValues)
    {
        std::erase_if(ioValues, [&](const auto& inEntry) { return inEntry.first.starts_with(prefix); });
        for (auto& [name, value] : inValues)
            if (name.starts_with(prefix))
                ioValues.insert_or_assign(name, std::move(value));
    };
    replace(ioCurrent.mFloatValues, inLoaded.mFloatValues);
    replace(ioCurrent.mStringValues, inLoaded.mStringValues);
}

} // namespace

std::string PresetManager::GetMarkerFolder()
{
    return Resources::GetInstance().GetProgramDataFolder() + "/" + std::string(kVendorFolderName);
}

PresetManager::SpecialModes PresetManager::GetSpecialModeFromMarkerFiles(const std::string& inFolder)
{
    namespace fs = std::filesystem;
    SpecialModes modes;
    std::error_code error;
    const fs::path soundDesign = fs::path(inFolder) / kSoundDesignMarker;
    if (fs::exists(soundDesign, error))
    {
        modes.mSoundDesignAvailable = true;
        std::ifstream file(soundDesign, std::ios::binary);
        char first = 0;
        // An empty or unreadable marker counts as on: only a leading "0" turns the mode off.
        modes.mSoundDesignOn = !(file.get(first) && first == '0');
    }
    else
    {
        modes.mValidatorOn = fs::exists(fs::path(inFolder) / kValidatorMarker, error);
    }
    modes.mWord = modes.mSoundDesignOn ? kSoundDesignModeBit : 0;
    return modes;
}

PresetManager::PresetManager(IPresetController* inController, Options inOptions)
    : IPresetManager(std::move(inOptions.mPoster), std::move(inOptions.mIsMessageThread)),
      mController(inController),
      mMarkerFolder(inOptions.mMarkerFolder.empty() ? GetMarkerFolder() : std::move(inOptions.mMarkerFolder)),
      mModes(GetSpecialModeFromMarkerFiles(mMarkerFolder)),
      mSoundDesignOn(mModes.mSoundDesignOn)
{
    auto loader = std::make_unique<AsyncPresetLoader>(*this);
    loader->Start();
    SetPresetLoader(std::move(loader));
}

PresetManager::~PresetManager()
{
    SetPresetLoader(nullptr);
}

AsyncPresetLoader& PresetManager::GetAsyncLoader() const
{
    return static_cast<AsyncPresetLoader&>(*GetPresetLoader());
}

//--- Loading.

bool PresetManager::HasPendingLoadStep2() const
{
    std::lock_guard lock(mPendingMutex);
    return mPendingStep2.has_value();
}

bool PresetManager::BeginLoad(std::unique_lock<std::recursive_mutex>& outLoadLock)
{
    const auto* async = dynamic_cast<const AsyncPresetLoader*>(GetPresetLoader());
    const auto abandoned = [async] { return async != nullptr && async->ShouldAbandon(); };
    for (;;)
    {
        if (IsOnMessageThread())
        {
            RunPendingLoadStep2();
            outLoadLock = std::unique_lock(mLoadMutex);
        }
        else
        {
            // Another thread only watches: the step belongs to the message thread, which may itself
            // be waiting for this thread to give up.
            outLoadLock = std::unique_lock(mLoadMutex, std::defer_lock);
            while (HasPendingLoadStep2() || !outLoadLock.try_lock())
            {
                if (abandoned())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!HasPendingLoadStep2())
            return true;
        outLoadLock.unlock();
    }
}

bool PresetManager::Load(const PresetData& inPreset, const PresetLoader::PresetToLoadInfo& inInfo)
{
    EnsurePresetParamWrapper();
    std::unique_lock<std::recursive_mutex> loadLock;
    if (!BeginLoad(loadLock))
        return false;

    // A load that would only be skipped opens no loading state, so it leaves no undo step behind.
    if (const auto* async = dynamic_cast<const AsyncPresetLoader*>(GetPresetLoader());
        async && async->WouldSkip(inInfo))
        return false;

    const uint32_t slot = inInfo.mSlot;
    SetPresetLoading(true, static_cast<int>(slot));
    int code = PresetLoader::kStepFailed;
    try
    {
        // Step 1: this thread sees the loading table set until the values are written.
        ScopedPresetLoaderMark mark;
        struct LoadStateScope
        {
            PresetLoadState& mState;
            explicit LoadStateScope(PresetLoadState& ioState) : mState(ioState)
            {
                mState.mState = PresetLoadState::kLoadingIntoSecondSet;
            }
            ~LoadStateScope() { mState.mState = 0; }
        } loadState(mLoadState);

        if (mController != nullptr)
            mController->PrepareEnginesForLoad(slot);
        IPresetParamWrapper& wrapper = *GetPresetParamWrapper();
        if (auto* async = dynamic_cast<AsyncPresetLoader*>(GetPresetLoader()))
            code = async->LoadStep1(inPreset, inInfo, wrapper);
        else
            code = PresetLoader::LoadPreset(inPreset, slot, wrapper, IsRestoringState(), inInfo.mAsync)
                       ? PresetLoader::kStepLoaded
                       : PresetLoader::kStepFailed;
    }
    catch (...)
    {
        // The load still ends on the message thread.
        {
            std::lock_guard lock(mPendingMutex);
            mPendingStep2 = PendingStep2{PresetData(), inInfo, false};
        }
        loadLock.unlock();
        Post([this] { RunPendingLoadStep2(); });
        throw;
    }

    const bool loaded = code == PresetLoader::kStepLoaded;
    {
        // Only a whole step 1 hands its record on.
        std::lock_guard lock(mPendingMutex);
        mPendingStep2 = PendingStep2{loaded ? inPreset : PresetData(), inInfo, loaded};
    }
    loadLock.unlock();
    Post([this] { RunPendingLoadStep2(); });
    return loaded;
}

void PresetManager::RunPendingLoadStep2()
{
    std::lock_guard loadLock(mLoadMutex);
    std::optional<PendingStep2> step;
    {
        std::lock_guard lock(mPendingMutex);
        step.swap(mPendingStep2);
    }
    if (step)
        LoadStep2(*step);
}

void PresetManager::LoadStep2(PendingStep2& ioStep)
{
    const uint32_t slot = ioStep.mInfo.mSlot;
    // Whatever happens, the load ends: the controller's refresh of a load ends it itself, else here.
    const auto endLoading = [this, slot]
    {
        if (mController == nullptr || mController->IsPresetLoadingFlagSet())
            SetPresetLoading(false, static_cast<int>(slot));
    };
    try
    {
        if (ioStep.mLoaded)
            ApplyLoadStep2(ioStep);
    }
    catch (...)
    {
        endLoading();
        throw;
    }
    endLoading();
}

void PresetManager::ApplyLoadStep2(PendingStep2& ioStep)
{
    const uint32_t slot = ioStep.mInfo.mSlot;
    // The preset loaded into slot 0 is unmodified from here on, unless the request loads it as
    // modified (the store's copy of unsaved edits); a part loaded leaves the whole preset modified
    // (the loader tells the listeners). Not in the first step: the undo record that the load's start
    // posted here reads the mark the preset had before, and the first step, on the loader's thread,
    // may well end before that record is made. Before the refresh, which ends the record with the
    // mark its redo gives back.
    SetPresetModified(slot != 0 || ioStep.mInfo.mLoadAsModified);

    if (mController != nullptr)
    {
        const PresetData& preset = ioStep.mPreset;
        if (slot == 0)
        {
            std::array<uint32_t, kSlotCount> instruments{static_cast<uint32_t>(preset.mId.mInstrumentKey), 0, 0};
            for (size_t part = 0; part < preset.mChildren.size() && part + 1 < kSlotCount; ++part)
                instruments[part + 1] = static_cast<uint32_t>(preset.mChildren[part].mInstrumentKey);
            mController->WaitEndOfEngineSwap(instruments, kLoadingTableSet);
        }
        else
        {
            mController->WaitEndOfSlotEngineSwap(slot, SlotInstrumentOf(preset, slot), kLoadingTableSet);
        }
        mController->ReleaseSpareEngines();
        if (slot == 0)
        {
            for (uint32_t each = 0; each <= PartsGivenByWholeLoad(preset); ++each)
                mController->SwapLoadedSlotTables(each);
        }
        else
        {
            mController->SwapLoadedSlotTables(slot);
        }
        mController->SetSlotProcessingLock(true, slot);
        mController->ApplyPresetToEngines(slot);
        mController->SetSlotProcessingLock(false, slot);
        mController->CheckAllSamples(slot);
    }
    // Current before the mappings reload, which reads what the preset stores about them, and before
    // the refresh: the end of the load records the new preset for undo.
    if (slot != 0 && mCurrentPreset.mId.mMode == 1)
        MergeLoadedPart(mCurrentPreset, std::move(ioStep.mPreset), slot);
    else
        mCurrentPreset = std::move(ioStep.mPreset);
    if (slot == 0)
        mCurrentPresetFilePath = ioStep.mInfo.mPresetPath;
    CheckPresetSignature(mCurrentPreset);
    RestartCurrentPresetClock();
    if (mController != nullptr)
    {
        mController->ReloadSlotMidiSettings(slot);
        mController->RequestSlotRefresh(slot, kPresetLoadRefreshSource);
    }
    if (HasPresetBrowserController())
    {
        GetPresetBrowserController()->OnPresetDataLoaded(mCurrentPreset);
        // A synchronous load's loader calls the hook itself.
        if (ioStep.mInfo.mAsync)
            GetPresetBrowserController()->OnPresetLoaded(slot != 0);
    }
    NotifyCurrentPresetChanged();
    // The mark is set above; the listeners of an asynchronous load learn it here (a synchronous load's
    // loader tells them itself).
    if (ioStep.mInfo.mAsync && ioStep.mInfo.mLoadAsModified)
        NotifyPresetModifiedChanged();
}

void PresetManager::SetSlotInstruments(const PresetData& inPreset, uint32_t inSlot)
{
    if (mController == nullptr)
        return;
    mController->SetSlotInstrument(inSlot, SlotInstrumentOf(inPreset, inSlot));
    if (inSlot != 0)
        return;
    for (uint32_t part = 1; part <= PartsGivenByWholeLoad(inPreset); ++part)
        mController->SetSlotInstrument(part, static_cast<uint32_t>(inPreset.mChildren[part - 1].mInstrumentKey));
}

//--- Load state.

void PresetManager::SetPresetLoading(bool inLoading, int inSlot, const std::function<void()>& inDone)
{
    if (mController == nullptr)
        return;
    mController->SetPresetLoadingFlag(inLoading);
    if (inSlot == 0)
    {
        // A live parameter: written on the message thread.
        RunOnMessageThread(
            [this, inLoading]
            {
                if (const std::optional<uint32_t> id = mController->FindParamIdByName(kPresetLoadingParam, 0))
                    mController->SetParamFloat(*id, inLoading ? 1.0f : 0.0f, kControllerSource);
            });
        VLOG("audio_engine", CLog::kInfo, "[Controller] set param PresetLoading to ", inLoading ? 1 : 0);
    }
    if (inLoading)
    {
        // The undo history is the message thread's; the live values it captures stay as they are until
        // step 2, which is posted after this.
        if (IsOnMessageThread())
            mController->BeginPresetChangeRecord(0);
        else
            Post([this] { mController->BeginPresetChangeRecord(0); });
    }
    else
    {
        mController->EndPresetChangeRecord();
        for (IListener* listener : ListenerSnapshot())
            if (IsListening(listener))
                listener->OnPresetLoadingDone();
    }
    if (inDone)
        inDone();
}

bool PresetManager::IsPresetLoading() const
{
    return mController != nullptr && mController->IsPresetLoadingFlagSet();
}

bool PresetManager::IsLoading() const
{
    return IsPresetLoading() || IsRestoringState();
}

bool PresetManager::IsRestoringState() const
{
    return mController != nullptr && mController->IsRestoringState();
}

bool PresetManager::IsEngineChanging() const
{
    return mController != nullptr && mController->IsEngineChanging();
}

void PresetManager::OnPresetLoadStart(int inSlot)
{
    if (mController != nullptr)
        mController->OnPresetLoadStart(inSlot);
}

IUndoSystem* PresetManager::GetUndoSystem()
{
    return mController != nullptr ? mController->FindUndoSystem() : nullptr;
}

IUndoSystemGetter* PresetManager::GetUndoSystemGetter()
{
    return mController != nullptr ? mController->FindUndoSystemGetter() : nullptr;
}

//--- Preferences: every name reaches the slot's one store; "save" writes the slot's preference file.

bool PresetManager::GetSlotStringPreference(std::string_view inKey, std::string& outValue, int inSlot) const
{
    return mController != nullptr && inSlot >= 0 &&
           mController->GetStringPreference(inKey, outValue, static_cast<uint32_t>(inSlot));
}

void PresetManager::SetSlotStringPreference(std::string_view inKey, std::string_view inValue, bool inSave, int inSlot)
{
    if (mController == nullptr || inSlot < 0)
        return;
    mController->SetStringPreference(inKey, inValue, static_cast<uint32_t>(inSlot));
    if (inSave)
        mController->SaveParamsToPreferences(static_cast<uint32_t>(inSlot));
}

bool PresetManager::GetBrowserPreference(std::string_view inKey, float& outValue, int inSlot) const
{
    return mController != nullptr && inSlot >= 0 &&
           mController->GetFloatPreference(inKey, outValue, static_cast<uint32_t>(inSlot));
}

bool PresetManager::GetBrowserPreference(std::string_view inKey, std::string& outValue, int inSlot) const
{
    return GetSlotStringPreference(inKey, outValue, inSlot);
}

void PresetManager::SetBrowserPreference(std::string_view inKey, bool inSave, int inSlot, float inValue)
{
    if (mController == nullptr || inSlot < 0)
        return;
    mController->SetFloatPreference(inKey, inValue, static_cast<uint32_t>(inSlot));
    if (inSave)
        mController->SaveParamsToPreferences(static_cast<uint32_t>(inSlot));
}

void PresetManager::SetBrowserPreference(std::string_view inKey, bool inSave, int inSlot, std::string_view inValue)
{
    SetSlotStringPreference(inKey, inValue, inSave, inSlot);
}

bool PresetManager::GetFloatValue(std::string_view inKey, float& outValue, int inSlot) const
{
    return GetBrowserPreference(inKey, outValue, inSlot);
}

void PresetManager::SetFloatValue(std::string_view inKey, float inValue, bool inNotify, int inSlot)
{
    if (mController == nullptr || inSlot < 0)
        return;
    mController->SetFloatPreference(inKey, inValue, static_cast<uint32_t>(inSlot));
    if (inNotify)
        mController->OnNamedValueChanged(inKey, static_cast<uint32_t>(inSlot));
}

bool PresetManager::GetProductInformation(nlohmann::json& outInfo, int32_t inRecord)
{
    return mController != nullptr && mController->GetProductInformation(outInfo, inRecord);
}

//--- Parameters.

void PresetManager::SetNamedParam(std::string_view inName, float inValue)
{
    if (mController == nullptr)
        return;
    if (const std::optional<uint32_t> id = mController->FindParamIdByName(inName, 0))
        mController->SetParamFloat(*id, inValue, kControllerSource);
}

void PresetManager::SetReservedParam(uint32_t inNumber, float inValue)
{
    if (mController == nullptr)
        return;
    if (const std::optional<uint32_t> id = mController->FindReservedInternalParamId(inNumber, 0))
        mController->SetParamFloat(*id, inValue, kControllerSource);
}

float PresetManager::NormalisedItem(uint32_t inId, int inIndex) const
{
    const int32_t items = mController->GetParamItemCount(inId);
    if (items <= 1)
        return 0.0f;
    return static_cast<float>(inIndex) / static_cast<float>(items - 1);
}

void PresetManager::SetBrowserParameter(float inValue)
{
    SetReservedParam(kBrowsingSwitchParam, inValue);
}

void PresetManager::SetBrowsingCategory(int inIndex)
{
    if (mController == nullptr)
        return;
    if (const std::optional<uint32_t> id = mController->FindReservedInternalParamId(kBrowsingCategoryParam, 0))
        mController->SetParamFloat(*id, NormalisedItem(*id, inIndex), kControllerSource);
}

void PresetManager::SetHardwareFilterMode(float inValue)
{
    SetNamedParam(kFilterModeParam, inValue);
}

void PresetManager::SetHardwareFilterDisplay(int inItem)
{
    if (mController == nullptr)
        return;
    if (const std::optional<uint32_t> id = mController->FindParamIdByName(kFilterDisplayParam, 0))
        mController->SetParamFloat(*id, NormalisedItem(*id, inItem), kControllerSource);
}

IControllerView* PresetManager::GetControllerView() const
{
    return mController != nullptr ? mController->GetControllerView() : nullptr;
}

DeclarativeUI::UIBuilder* PresetManager::GetCurrentUIBuilder() const
{
    return mController != nullptr ? mController->GetCurrentUIBuilder() : nullptr;
}

void PresetManager::CreateUIBuilder(int inSlot, DeclarativeUI::SmartComponent& ioRoot,
                                    std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder)
{
    if (mController != nullptr)
        mController->NewUIBuilder(inSlot, ioRoot, outBuilder);
}

float PresetManager::GetMapControllerTabValue() const
{
    if (mController == nullptr)
        return 0.0f;
    const std::optional<uint32_t> id = mController->FindParamIdByName(kMapControllerTabParam, 0);
    return id ? mController->GetParamFloat(*id).value_or(0.0f) : 0.0f;
}

void PresetManager::StopAudioDemo()
{
    if (mController == nullptr)
        return;
    if (IsOnMessageThread())
        SetReservedParam(kAudioDemoParam, 0.0f);
    else
        Post([this] { SetReservedParam(kAudioDemoParam, 0.0f); });
}

//--- Hooks.

void PresetManager::SelectMidiController(std::string_view inName)
{
    if (mController != nullptr)
        mController->SelectMidiControllerByName(inName);
}

bool PresetManager::HidesCharacteristicSets() const
{
    return mController != nullptr && mController->HidesCharacteristicSets();
}

bool PresetManager::AreRecommendationsAvailable() const
{
    return mController != nullptr && mController->AreRecommendationsAvailable();
}

bool PresetManager::CanConvertSysex() const
{
    return mController != nullptr && mController->CreateSysexConverter() != nullptr;
}

void PresetManager::DumpNks2Description()
{
    if (mController != nullptr)
        mController->DumpNks2Description();
}

void PresetManager::ShowNKS2Viewer()
{
    if (mController != nullptr)
        mController->ShowNKS2Viewer();
}

void PresetManager::ShowHardwareText(std::string_view inText)
{
    if (mController != nullptr)
        mController->ShowHardwareText(inText);
}

void PresetManager::SetDemoSongUrl(std::string_view inUrl)
{
    if (mController != nullptr)
        mController->SetDemoSongUrl(inUrl);
}

void PresetManager::UpdatePurchasablePacks()
{
    if (mController != nullptr)
        mController->UpdatePurchasablePacks();
}

void PresetManager::NotifyPresetDatabaseChanged()
{
    if (mController != nullptr)
        mController->NotifyPresetDatabaseChanged();
}

//--- Look-ups.

bool PresetManager::LoadInstrumentParameterFile(int32_t inInstrumentKey)
{
    return inInstrumentKey != 0 && mController != nullptr && mController->LoadInstrumentParameterFile(inInstrumentKey);
}

std::string PresetManager::GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const
{
    if (mController == nullptr)
        return {};
    return mController->GetParameterDisplayName(inInstrumentKey, inName);
}

std::pair<std::string, std::string> PresetManager::GetParameterDisplayNameAndValue(int32_t inInstrumentKey,
                                                                                   std::string_view inName,
                                                                                   float inValue,
                                                                                   std::string_view inVersion) const
{
    if (mController != nullptr)
        if (auto described = mController->GetParameterDisplayNameAndValue(inInstrumentKey, inName, inValue, inVersion))
            return std::move(*described);
    return IPresetManager::GetParameterDisplayNameAndValue(inInstrumentKey, inName, inValue, inVersion);
}

void PresetManager::CollectFilesToExport(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp)
{
    if (mController != nullptr)
        mController->ExportPresetSamples(ioPreset, ioFiles, inInApp);
}

std::string PresetManager::GetParameterDisplayNameFromId(uint32_t inId) const
{
    const IPresetParamWrapper* wrapper = GetPresetParamWrapper();
    return wrapper != nullptr ? wrapper->GetParamDisplayName(inId) : std::string();
}

bool PresetManager::DescribeSampleValue(std::string_view inBytes, std::string& outText, int32_t& outFirst,
                                        int32_t& outSecond) const
{
    return mController != nullptr && mController->DescribeSampleValue(inBytes, outText, outFirst, outSecond);
}

std::string PresetManager::GetParamName(uint32_t inId) const
{
    const IPresetParamWrapper* wrapper = GetPresetParamWrapper();
    return wrapper != nullptr ? wrapper->GetParamName(inId) : std::string();
}

std::vector<uint32_t> PresetManager::GetParamIds(int inPart, int inSelector) const
{
    const IPresetParamWrapper* wrapper = GetPresetParamWrapper();
    if (wrapper == nullptr || inPart < 0)
        return {};
    return wrapper->GetParamIds(static_cast<uint32_t>(inPart), inSelector);
}

std::string PresetManager::GetParamNameFromDisplayName(std::string_view inDisplayName) const
{
    return mController != nullptr ? mController->GetParamNameFromDisplayName(inDisplayName) : std::string();
}

std::string PresetManager::GetSlotInstrumentName(int inSlot) const
{
    if (mController == nullptr || inSlot < 0)
        return {};
    return mController->GetSlotInstrumentName(static_cast<uint32_t>(inSlot));
}

//--- Current preset.

PresetData PresetManager::GetCurrentPresetData()
{
    IPresetParamWrapper* wrapper = GetPresetParamWrapper();
    if (mController == nullptr || wrapper == nullptr)
        return mCurrentPreset;
    return wrapper->CaptureValues(mCurrentPreset, true);
}

PresetData PresetManager::GetStatePresetData()
{
    if (mController == nullptr)
        return PresetData();
    return GetCurrentPresetData();
}

bool PresetManager::SaveCurrentStateToTempPreset(std::string& outPath)
{
    if (mController == nullptr)
        return false;
    const std::string presets = mPresetsFolder.empty() ? JuceVelmoraLib::GetPresetsFolder() : mPresetsFolder;
    if (presets.empty())
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(presets) / "tmp";
    std::filesystem::create_directories(folder, error);
    // Unique within the process: two saves in one second must not share a file.
    static std::atomic<uint32_t> sCounter{0};
    const auto path = folder / ("state_" + std::to_string(std::time(nullptr)) + "_" +
                                std::to_string(sCounter.fetch_add(1)) + ".pref");
    if (!WritePresetFile(path.string(), GetStatePresetData()))
        return false;
    outPath = path.string();
    return true;
}

bool PresetManager::ApplyPresetData(const PresetData& inPreset)
{
    return ApplyPresetAsState(inPreset);
}

bool PresetManager::ApplyPresetAsState(const PresetData& inPreset)
{
    return mController != nullptr && mController->ApplyPresetAsState(inPreset);
}

bool PresetManager::IsUserPresetAllowed(const PresetDataId& inId) const
{
    return HasPresetBrowserController() ? GetPresetBrowserController()->IsUserPresetAllowed(inId) : true;
}

void PresetManager::BeginBrowserLoad(int32_t inValue)
{
    if (mController != nullptr)
        mController->BeginBrowserLoad(inValue);
}

bool PresetManager::RepairMacroValues()
{
    return mController != nullptr && mController->RepairMacroValues(mCurrentPresetId.mInstrumentKey);
}

bool PresetManager::GenerateMacrosForPart(int inPart, int inMacro, bool inSingle)
{
    return mController != nullptr && mController->GenerateMacrosForPart(inPart, inMacro, inSingle);
}

bool PresetManager::ReloadMacrosForPart(int inPart, int inMacro, bool inSingle)
{
    return mController != nullptr && mController->ReloadMacrosForPart(inPart, inMacro, inSingle);
}

bool PresetManager::LoadCurrentMappingSlot()
{
    return mController != nullptr && mController->LoadCurrentMappingSlot();
}

void PresetManager::SelectCurrentSlot(int inSlot)
{
    mCurrentSlot = inSlot;
    if (mController != nullptr)
        mController->OnCurrentSlotSelected(inSlot);
}

bool PresetManager::CanSaveCurrentPreset(const PresetData& inPreset) const
{
    if (IsSoundDesignMode())
        return true;
    return !inPreset.mId.mFactory || inPreset.mId.GetPlaylistPreset() != 0;
}

bool PresetManager::CanOverwritePreset() const
{
    const PresetDataId& current = mCurrentPresetId;
    if (current.mName.empty() || current.mBank.empty() || (current.mFactory && !IsSoundDesignMode()))
        return false;
    return PresetFileExists(current);
}

void PresetManager::CheckPresetSignature(const PresetData& /*inPreset*/)
{
    // No signature scheme exists: nothing is ever found unverified, and nothing is refused.
    mPresetUnverified = false;
}

//--- Modes.

void PresetManager::SetSoundDesignMode(bool inOn)
{
    mSoundDesignOn = inOn;
    std::ofstream file(std::filesystem::path(mMarkerFolder) / kSoundDesignMarker, std::ios::binary | std::ios::trunc);
    if (file)
        file << (inOn ? '1' : '0');
}

//--- Usage data.

void PresetManager::RecordUsageEvent(std::string_view inCategory, std::string_view inEvent,
                                     const nlohmann::json& inContent, int inRevision)
{
    nlohmann::json& events = mUsageData["Events"];
    if (events.is_null())
        events = nlohmann::json::array();
    if (!events.is_array())
    {
        VLOG("preset", CLog::kError, "Usage data: \"Events\" is not an array; event ", inEvent, " dropped");
        return;
    }
    nlohmann::json event = nlohmann::json::object();
    if (inContent.is_object())
        event = inContent;
    else if (!inContent.is_null())
        event["content"] = inContent;
    event["ts"] = NowSeconds();
    event["rev"] = inRevision;
    event["Event"] = std::string(inEvent);
    event["Category"] = std::string(inCategory);
    events.push_back(std::move(event));
    VLOG("preset", CLog::kDebug, "Usage event ", inCategory, " / ", inEvent);
}

void PresetManager::RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, int inRevision)
{
    RecordUsageEvent(inCategory, inEvent, nlohmann::json(), inRevision);
}

void PresetManager::RecordEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                                bool inFlag)
{
    RecordUsageEvent(inCategory, inEvent, inContent, inFlag ? 1 : 0);
}

void PresetManager::AddUsageEvent(std::string_view inCategory, std::string_view inEvent,
                                  const nlohmann::json& inContent, bool inFlag)
{
    RecordUsageEvent(inCategory, inEvent, inContent, inFlag ? 1 : 0);
}

void PresetManager::AddUsageEvent(std::string_view inCategory, std::string_view inEvent, int inRevision)
{
    RecordUsageEvent(inCategory, inEvent, inRevision);
}

void PresetManager::RecordControllerEvent(std::string_view inCategory, std::string_view inEvent, bool inFlag,
                                          int32_t inValue)
{
    RecordUsageEvent(inCategory, inEvent, nlohmann::json(inValue), inFlag ? 1 : 0);
}

void PresetManager::AddStatisticEvent(std::string_view inKind, std::string_view inName, int32_t inCount)
{
    RecordUsageEvent(inKind, inName, nlohmann::json{{"count", inCount}}, 1);
}

void PresetManager::MergeSessionRecord(const nlohmann::json& inRecord)
{
    if (inRecord.is_object())
        mSessionRecord.update(inRecord);
}

void PresetManager::AddCurrentPresetUsageEvent()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - mCurrentPresetSince);
    nlohmann::json content = {
        {"instrument_name", GetSlotInstrumentName(0)},
        {"preset_name", mCurrentPresetId.mName},
        {"type_name", mCurrentPresetId.mType},
        {"seconds", seconds.count()},
    };
    RecordUsageEvent("Preset", "Usage", content, 1);
}

void PresetManager::AddSessionDataEvent()
{
    nlohmann::json content = mSessionRecord.contains("session_data") && mSessionRecord["session_data"].is_object()
                                 ? mSessionRecord["session_data"]
                                 : nlohmann::json::object();
    const auto running =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - mStartTime);
    content["date"] = TodayText();
    content["running_time"] = running.count();
    content["machine"] = MachineDescription();
    RecordUsageEvent("Session", "session_data", content, 2);
}

bool PresetManager::SavePresetAsCurrent(const PresetData& inPreset, int /*inPart*/, int /*inFlag*/)
{
    if (!HasPresetBrowserController())
        return false;
    PresetData copy = inPreset;
    copy.mId.mFactory = IsSoundDesignMode();
    return SavePresetFileAndUpdatePresetList(copy).has_value();
}

} // namespace Velmora::JuceVelmoraLib
