// The instrument's first state: preference values, the slots' active flags, the controller's
// listening to its own reserved parameters, the MIDI controller choice and the accessibility file;
// and the application of a record as the instrument's state.

#include "VST3/BaseController.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"
#include "Params/BaseParameter.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/ControllerConstants.h"
#include "VST3/MessageThread.h"
#include "VST3/MpeSettings.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

// The runs of reserved parameters the controller listens to: (family, first entry, last entry,
// identifiers from each entry's first).
struct ListeningRun
{
    IBaseController::ReservedFamily mFamily;
    uint32_t mFirst;
    uint32_t mLast;
    uint32_t mLength;
};

constexpr ListeningRun kListeningRuns[] = {
    {IBaseController::ReservedFamily::kReservedInternal, 0, 1, 128},
    {IBaseController::ReservedFamily::kReservedInternal, 2, 2, 2},
    {IBaseController::ReservedFamily::kReservedInternal, 3, 3, 3},
    {IBaseController::ReservedFamily::kReservedInternal, 4, ReservedInternal::kCount - 1, 1},
    {IBaseController::ReservedFamily::kReservedHost, 0, 3, 16},
    {IBaseController::ReservedFamily::kReservedHost, 4, ReservedHost::kCount - 1, 1},
    {IBaseController::ReservedFamily::kMandatoryInternal, 0, 1, 20},
    {IBaseController::ReservedFamily::kMandatoryInternal, 2, MandatoryInternal::kCount - 1, 1},
};

// Clears the state-restore flag however the application ends.
struct StateRestoreScope
{
    explicit StateRestoreScope(std::atomic<bool>& ioFlag) : mFlag(ioFlag) { mFlag = true; }
    ~StateRestoreScope() { mFlag = false; }
    StateRestoreScope(const StateRestoreScope&) = delete;
    StateRestoreScope& operator=(const StateRestoreScope&) = delete;
    std::atomic<bool>& mFlag;
};

} // namespace

void BaseController::ApplyPreferenceValues(uint32_t inSlot)
{
    const SlotData data = GetSlotData(inSlot);
    const uint32_t instrument = data.mSlot->instrumentId;
    if (inSlot != 0 && instrument == 0)
        return;
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    // Only slot 0's engine is reached directly, and only while the value path cannot yet.
    PlugInHandler* firstEngine = nullptr;
    if (inSlot == 0 && !IsInitialized() && mPlugInsManager && mPlugInsManager->GetSlotCount() > 0)
        firstEngine = mPlugInsManager->GetSlots()[0].mHandler.get();

    struct Target
    {
        ParamId mId;
        const ParamDescriptor* mDescriptor;
    };
    const auto resolve = [&](const std::string& inName) -> std::optional<Target>
    {
        const std::optional<ParamId> local = table.GetParamIdFromName(instrument, inName);
        if (!local)
            return std::nullopt;
        const ParamId id = MakeParamIdFromLocal(inSlot, *local);
        const ParamDescriptor* descriptor = &GetDefaultDescriptor();
        if (SlotOf(id) < mSlotNb)
            descriptor = &table.GetDescriptor(instrument, *local);
        else
            VLOG("internal", CLog::kError, "out of range param id ", id, ". Deduced slot id :", SlotOf(id));
        if ((descriptor->mBehaviourFlags & BehaviourFlag::kSavedInPrefFile) == 0)
            return std::nullopt;
        return Target{id, descriptor};
    };
    const auto store = [&](ParamId inId, ParamValue&& ioValue)
    {
        if (auto* parameter = dynamic_cast<BaseParameter*>(FindParameter(inId, data)))
        {
            parameter->SetChanged(true);
            parameter->SetValue(std::move(ioValue), ChangeSource::kController, false);
        }
    };
    const std::optional<ParamId> midiChannel = GetReservedInternalParamId(MandatoryInternal::kMidiChannel, 0);

    const Preferences& preferences = data.mSlot->mPreferences;
    for (const auto& [name, value] : preferences.GetFloatValues())
    {
        const std::optional<Target> target = resolve(name);
        if (!target)
            continue;
        const ParamDescriptor& descriptor = *target->mDescriptor;
        const bool variableSize = (descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) != 0;
        if (!descriptor.IsDataParameter() && (variableSize || descriptor.MaxValueSize() >= sizeof(float)))
            store(target->mId, ParamValue(value));
        if (firstEngine != nullptr && descriptor.mProcessorParamId.Load() != -1)
            firstEngine->SetParameterValue(descriptor, value);
        UpdateMpeSettings(target->mId);
        if (midiChannel && target->mId == *midiChannel)
        {
            const auto items = static_cast<int32_t>(descriptor.GetItemCount());
            int32_t channel = 0;
            if (items > 0)
                channel = TruncateWithin(static_cast<float>(items) * value, 0, items - 1);
            mMidiLearn.HostMidi().SetSelectedChannel(channel);
        }
    }
    for (const auto& [name, bytes] : preferences.GetDataValues())
    {
        const std::optional<Target> target = resolve(name);
        if (!target)
            continue;
        const ParamDescriptor& descriptor = *target->mDescriptor;
        const bool variableSize = (descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) != 0;
        if (descriptor.IsDataParameter() && (variableSize || descriptor.MaxValueSize() >= bytes.size()))
            store(target->mId, ParamValue(bytes.data(), bytes.size()));
        const int32_t engineId = descriptor.mProcessorParamId.Load();
        if (firstEngine != nullptr && engineId != -1)
        {
            auto size = static_cast<uint32_t>(bytes.size());
            firstEngine->SetParameterData(static_cast<uint32_t>(engineId), bytes.data(), size);
        }
    }
    // The values are stored without telling the listeners: the pick-up mode the settings show must
    // hold from the first control change, not only after a session restore moves it.
    if (inSlot == 0)
        if (const std::optional<ParamId> takeover = GetReservedInternalParamId(MandatoryInternal::kMidiTakeOverMode, 0))
            if (const ParamInterface* parameter = FindParameter(*takeover, data))
                if (const std::optional<float> value = parameter->GetValue().TryGetFloat())
                    mReservedReactions.ApplyTakeoverMode(*takeover, *value);
}

void BaseController::SetSlotActive(uint32_t inSlot, uint32_t inInstrumentKey)
{
    const std::optional<ParamId> first = GetReservedParamId(IBaseController::ReservedFamily::kReservedInternal, 2, 0);
    if (!first || inSlot == 0)
        return;
    VLOG("audio_engine", CLog::kNotice, "[Controller] set param SlotActive to ", static_cast<int32_t>(inInstrumentKey),
         " on slot ", inSlot);
    ParamValue value(inInstrumentKey != 0 ? 1.0f : 0.0f);
    SetParamValue(ChangeSource::kController, *first + inSlot - 1, value);
}

void BaseController::SetUpSelfListening()
{
    const SlotData live = MakeSlotData(0, 0);
    for (const ListeningRun& run : kListeningRuns)
        for (uint32_t entry = run.mFirst; entry <= run.mLast; ++entry)
        {
            const std::optional<ParamId> first = GetReservedParamId(run.mFamily, entry, 0);
            if (!first)
                continue;
            if (run.mLength == 1)
            {
                mParamListenerRegistry->AddListener(*first, *this);
                continue;
            }
            for (uint32_t offset = 0; offset < run.mLength; ++offset)
                if (FindParameter(*first + offset, live) != nullptr)
                    mParamListenerRegistry->AddListener(*first + offset, *this);
        }
}

std::optional<std::string> BaseController::ChooseMidiController()
{
    const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    if (!id)
        return std::nullopt;
    std::string stored;
    GetPreferences(0).GetStringPref("MidiController", stored);
    const std::vector<std::string> devices = GetMidiOutputManager()
                                                 ? GetMidiOutputManager()->GetControllersWithPresentOutputs()
                                                 : std::vector<std::string>{};

    std::string chosen;
    if (devices.empty())
        chosen =
            JuceVelmoraLib::MidiConfigManager::IsGenericControllerName(stored) ? stored : "Generic MIDI Controller";
    else if (devices.size() == 1)
        chosen = devices.front();
    else
        chosen = stored.empty() ? devices.front() : GetMidiOutputManager()->GetCurrentControllerName();

    const ParamDescriptor& descriptor = GetParamDescriptor(*id);
    if (descriptor.mItemList != nullptr)
    {
        const std::vector<std::string>& items = descriptor.mItemList->mTexts;
        if (const auto found = std::find(items.begin(), items.end(), chosen); found != items.end())
        {
            const auto index = static_cast<float>(found - items.begin());
            ParamValue value(items.size() > 1 ? index / static_cast<float>(items.size() - 1) : 0.0f);
            SetParamValue(ChangeSource::kController, *id, value);
            SelectDefaultConfigForController(chosen);
        }
    }
    return chosen;
}

void BaseController::SetUpAccessibility()
{
    const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kEnableAccessibility, 0);
    if (!id)
        return;
    if (const std::optional<bool> on = mAccessibilityState.Read())
    {
        ParamValue value(*on ? 1.0f : 0.0f);
        SetParamValue(ChangeSource::kController, *id, value);
        return;
    }
    const ParamInterface* parameter = FindParameter(*id, MakeSlotData(0, 0));
    SaveAccessibilityState(parameter != nullptr && parameter->GetValue().TryGetFloat().value_or(0.0f) > 0.5f);
}

int32_t BaseController::setStateFromPresetData(JuceVelmoraLib::PresetData& ioRecord, bool inRestoreModified)
{
    using namespace JuceVelmoraLib;
    VLOG("state", CLog::kInfo, "In : ", SourceFileName(__FILE__), ":", __LINE__, " [setStateFromPresetData] ");
    if (mPresetManager == nullptr)
        return 0;
    if (PresetLoader* loader = mPresetManager->GetPresetLoader())
        for (const int32_t key : ioRecord.GetInstrumentIds())
            if (loader->mForbiddenInstruments.count(key) != 0)
                return 0;

    const StateRestoreScope restoring(mStateRestore);
    PresetBrowserController* browser = mPresetManager->GetPresetBrowserController();

    std::map<std::string, std::string>& texts = ioRecord.mStringValues;
    const auto take = [&](std::string_view inKey) -> std::optional<std::string>
    {
        const auto found = texts.find(std::string(inKey));
        if (found == texts.end())
            return std::nullopt;
        std::string value = std::move(found->second);
        texts.erase(found);
        return value;
    };
    bool contextRestored = false;
    if (take(kStateLikedKey))
    {
        browser->SetMode(1, false);
        contextRestored = true;
    }
    if (browser->GetPlaylistController() != nullptr)
    {
        std::optional<std::string> playlist = take(kStatePlaylistKey);
        std::optional<std::string> entry = take(kStatePlaylistEntryKey);
        std::optional<PresetBrowserController::PlaylistPosition> position;
        if (playlist)
            position = PresetBrowserController::PlaylistPosition{std::move(*playlist), entry.value_or("")};
        // While the library opens the playlists are not known yet: the position waits for them.
        if (browser->RestorePlaylistPosition(std::move(position)))
            contextRestored = true;
    }
    if (const std::optional<std::string> stageView = take(kStateStageViewKey))
    {
        browser->SetStageViewShown(*stageView == "1");
        contextRestored = true;
    }
    browser->mStateRestored = contextRestored;

    bool restoreModified = false;
    if (const auto found = texts.find(std::string(kStateModifiedKey));
        inRestoreModified && found != texts.end() && found->second == "1" && IsInitialized())
    {
        texts.erase(found);
        restoreModified = true;
    }

    if (PresetLoader* loader = mPresetManager->GetPresetLoader())
    {
        mPresetManager->mLoadFlag1.exchange(false);
        mPresetManager->mLoadFlag2.exchange(false);
        loader->ResetAfterStateRestore();
    }
    const bool loaded = mPresetManager->Load(ioRecord, PresetLoader::PresetToLoadInfo{});
    // The load's second step is queued to the message thread; a state is applied whole, under the
    // restore flag, before the marks below.
    if (auto* manager = dynamic_cast<PresetManager*>(mPresetManager); manager != nullptr && IsOnMessageThread())
        manager->RunPendingLoadStep2();
    if (&ioRecord != &mPresetManager->mCurrentPreset)
    {
        mPresetManager->mCurrentParts = ioRecord.mChildren;
        mPresetManager->mSlotParts = ioRecord.mChildLists;
    }
    // The hardware controller's display shows the state's preset; what its pages throw is logged.
    if (OutputHWManager* hardware = mHardware.GetManager())
        hardware->Guarded("UpdateBrowsingDisplay", [&] { hardware->UpdateBrowsingDisplay(ioRecord, false, false); });
    if (restoreModified)
    {
        mPresetManager->SetPresetModified(true);
        if (mPresetManager->HasListeners())
        {
            mPresetManager->mSavedPresetId = mPresetManager->mCurrentPresetId;
            mPresetManager->mModificationMarker1 = 0;
            mPresetManager->mModificationMarker2 = -1;
            mPresetManager->NotifyListeners(IPresetManager::kEventPresetPartChanged);
        }
        if (OutputHWManager* hardware = mHardware.GetManager())
            if (MidiControllerBrowser* display = hardware->GetBrowser())
                hardware->Guarded("BrowsingDisplayChanged", [display] { display->mBrowsingDisplayChanged(); });
    }
    VLOG("state", CLog::kInfo, "Out : ", SourceFileName(__FILE__), ":", __LINE__, " [setStateFromPresetData] ");
    return loaded ? 1 : 0;
}

bool BaseController::ApplyPresetAsState(const JuceVelmoraLib::PresetData& inPreset)
{
    JuceVelmoraLib::PresetData record(inPreset);
    return setStateFromPresetData(record, true) != 0;
}

} // namespace Velmora::WrapperLib
