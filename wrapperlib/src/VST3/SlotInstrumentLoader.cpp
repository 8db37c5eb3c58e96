// A part's instrument: switching slot 1 or 2 to another instrument (its parameter description read
// once per process, its parameters, actions, MIDI configuration and preferences, its engine), and the
// exchange of a slot's parameter sets.

#include "VST3/SlotInstrumentLoader.h"

#include "VST3/BaseController.h"
#include "VST3/HostDetection.h"

#include "Params/InstrumentTable.h"
#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"
#include "VelmoraProcessor/SlotLockWord.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/CLog.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr uint32_t kBehaviourBit0 = 1;

bool IsFolder(const std::string& inPath)
{
    std::error_code error;
    return std::filesystem::is_directory(inPath, error);
}

} // namespace

std::string SlotInstrumentLoader::UserFolder(std::string_view inName)
{
    return Resources::GetInstance().GetProgramDataFolder() + "/Velmora/" + std::string(inName);
}

std::pair<bool, std::string> SlotInstrumentLoader::LoadParamFile(uint32_t inInstrumentKey)
{
    const std::string name = GetInstrumentNameFromKey(inInstrumentKey, true);
    std::string path;
    Resources& resources = Resources::GetInstance();
    if (name.empty() || !resources.FindFile(name + ".xml", path, false, true))
        return {false, {}};
    const std::string resourcesFolder = resources.GetResourcesFolder();
    resources.AddNewResourcesPath(std::filesystem::path(path).parent_path().generic_string());
    std::unique_ptr<ContentLoader> loader =
        mController.CreateContentLoader(inInstrumentKey, false, mController.GetMidiControllerList());
    loader->SetStudioOneHost(GetHostName() == kHostStudioOne);
    const int status = LoadContentFileOnce(*loader, path, mController.GetHostApplicationName());
    if (status == MultiThreadLoader::kFailed)
    {
        VLOG("param", CLog::kError, "The parameter file '", path, "' has not been parsed correctly");
        return {false, path};
    }
    // Only the instance that read the file rewrites the flags: the loader names the file it read.
    if (!loader->GetPath().empty())
    {
        ParameterDescriptors& descriptors = loader->GetDescriptors();
        const auto clear = [&](ParamId inLocalId)
        {
            const uint64_t flags = descriptors.GetDescriptor(inLocalId).mBehaviourFlags;
            if ((flags & kBehaviourBit0) != 0)
                descriptors.SetBehaviourFlags(inLocalId, flags & ~uint64_t{kBehaviourBit0});
        };
        for (size_t index = 0; index < descriptors.GetHostParamCount(); ++index)
            clear(static_cast<ParamId>(index));
        for (size_t index = 0; index < descriptors.GetInternalParamCount(); ++index)
            clear(static_cast<ParamId>(index) | kInternalParamBit);
    }
    resources.AddNewResourcesPath(resourcesFolder);
    return {true, path};
}

void SlotInstrumentLoader::PlaceEngine(uint32_t inSlot, uint8_t inTableSet, int32_t inProcessorId,
                                       uint32_t inInstrumentKey)
{
    if (!mController.GetPlugInsManager() || inSlot >= mController.GetPlugInsManager()->GetSlotCount())
        return;
    PlugInsManager& engines = *mController.GetPlugInsManager();
    if (inTableSet == 1)
    {
        // A load: the swap wait of its step 2 exchanges the next record with the current one, and
        // its bulk update binds the new engine.
        engines.PlaceNextEngine(inSlot, inProcessorId, inInstrumentKey);
        mController.GetSlot(inSlot, 1).engineChangePending = true;
        return;
    }
    ProcessorInstance& record = engines.GetSlots()[inSlot];
    const OtherThreadSlotLock processLock(engines.GetProcessLock(inSlot));
    if (engines.PutProcessorInstanceInSlot(record, inProcessorId, inInstrumentKey) && record.HasEngine() &&
        mController.GetSlot(inSlot, 0).instrumentId.Load() != 0)
        engines.BindSlotParameters(record, mController.GetSlotContext(inSlot));
}

void SlotInstrumentLoader::SetInstrument(uint32_t inSlot, uint32_t inInstrumentKey)
{
    const JuceVelmoraLib::PresetLoadState* state = mController.GetPresetLoadState();
    const int32_t selector = state != nullptr ? state->mState.load(std::memory_order_acquire) : 0;
    const uint8_t tableSet = selector == 1 ? 1 : 0;
    SlotData slotData = mController.MakeSlotData(inSlot < BaseController::mSlotNb ? inSlot : 0, tableSet);
    ReservedParamIds* reserved = &mController.GetWritableReservedParamIds(tableSet);
    const int32_t stateWord = mController.GetPlugInsManager() ? mController.GetPlugInsManager()->GetStateWord() : 0;

    // The engine host asks for its engines again: slot 0 gets the main processor's back.
    if (inSlot == 0 && mController.GetPlugInsManager() && stateWord != 0)
    {
        SlotRecord& main = mController.GetSlot(0, tableSet);
        BaseController::CreateSlotParameters(slotData, reserved, main.instrumentId.Load());
        if (selector == 1)
        {
            main.mPreferences.Load();
            mController.ApplyPreferenceValues(0);
        }
        const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance().GetMainProcessor();
        PlaceEngine(0, tableSet, processor.mProcessorId, inInstrumentKey);
        return;
    }
    // Slot 0's instrument is the plug-in's own; only the parts switch here.
    if (inSlot != 1 && inSlot != 2)
        return;
    SlotRecord& live = mController.GetSlot(inSlot, 0);
    SlotRecord& selected = mController.GetSlot(inSlot, tableSet);
    const uint32_t oldKey = live.instrumentId.Load();
    const bool stateChanged = oldKey != inInstrumentKey || stateWord != 0;
    const std::string name = inInstrumentKey == 0 ? std::string() : GetInstrumentNameFromKey(inInstrumentKey, true);

    const ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
    const int32_t processor =
        !name.empty() && processors.HasInstanceName(name) ? processors.FindByInstanceName(name).mProcessorId : -1;
    bool replaceEngine = false;
    if (mController.GetPlugInsManager() && stateChanged && inSlot < mController.GetPlugInsManager()->GetSlotCount())
    {
        // A running swap exchanges the slot's records under this guard.
        const OtherThreadSlotLock swapLock(mController.GetPlugInsManager()->GetSwapLock(inSlot));
        const ProcessorInstance& current = mController.GetPlugInsManager()->GetSlots()[inSlot];
        replaceEngine = current.mProcessorId != processor || (processor != -1 && !current.HasEngine());
    }

    // Read before the slot is emptied: a switch to no instrument still clears the slot's mappings.
    const uint32_t selectedKey = selected.instrumentId.Load();
    // The message thread's parties (mappings, actions, engine states) see the steps in this order.
    if (name.empty())
    {
        if (tableSet == 0)
            mController.RunOnMessageThreadInOrder([inSlot](BaseController& ioController)
                                                  { ClearActions(ioController.GetSlot(inSlot).mActions); });
        BaseController::CreateSlotParameters(slotData, reserved, 0);
    }
    if (replaceEngine)
        PlaceEngine(inSlot, tableSet, -1, 0);
    Resources& resources = Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();

    const bool reload = inInstrumentKey != selectedKey || (!name.empty() && selector == 1);
    uint32_t newKey = inInstrumentKey;
    if (reload)
    {
        const Performance::ScopedTimer timer("Reload params " + name, CLog::kInfo, mController.MeasureRecorder());
        if (selector == 0)
            mController.RunOnMessageThreadInOrder(
                [inSlot, noInstrument = inInstrumentKey == 0](BaseController& ioController)
                { ioController.GetParamMappingMgr().ClearSlot(inSlot, noInstrument); });
        const auto [parsed, paramFile] = LoadParamFile(inInstrumentKey);
        newKey = parsed ? inInstrumentKey : 0;
        if (selector == 0 && live.instrumentId.Load() != newKey)
            mController.SwapSlotParamSets(inSlot);
        BaseController::CreateSlotParameters(slotData, reserved, newKey);
        selected.instrumentId = newKey;
        if (!name.empty())
        {
            // The MIDI configuration: the user's saved one first, then the instrument's own.
            const std::string folder = UserFolder(name);
            const std::string mainName = GetInstrumentNameFromKey(JuceVelmoraLib::kPresetPlayerInstrumentKey, true);
            const std::string candidates[] = {
                folder + "/tmp/plugin.prefmidi.xml", folder + "/resources/plugin.prefmidi.xml",
                UserFolder(mainName) + "/resources/" + name + "/resources/plugin.prefmidi.xml"};
            selected.mMidiConfigFile.clear();
            selected.mMidiConfigIsUsers = false;
            for (size_t k = 0; k < std::size(candidates); ++k)
                if (std::ifstream(candidates[k]))
                {
                    selected.mMidiConfig = std::make_unique<JuceVelmoraLib::MidiConfigManager>();
                    selected.mMidiConfig->LoadMIDIConfigs(candidates[k], k != 0);
                    selected.mMidiConfigFile = candidates[k];
                    selected.mMidiConfigIsUsers = k == 0;
                    break;
                }

            // The preferences: the instrument's user folder, else beside its parameter file.
            if (IsFolder(folder))
                selected.mPreferences.SetPreferencesFolder(folder);
            else if (!paramFile.empty())
            {
                const std::filesystem::path base = std::filesystem::path(paramFile).parent_path().parent_path();
                selected.mPreferences.SetPreferencesFolder(base.generic_string());
                std::error_code error;
                std::filesystem::create_directories(base / "tmp", error);
            }
        }
        if (mController.GetPlugInsManager())
            mController.RunOnMessageThreadInOrder(
                [inSlot](BaseController& ioController)
                { ioController.GetPlugInsManager()->ClearSlotParameterStates(inSlot); });
    }

    const uint32_t key = selected.instrumentId.Load();
    const bool initializeMappings = inInstrumentKey != oldKey;
    bool buildActions = !name.empty() && (selector == 1 || inInstrumentKey != selectedKey) && key != 0;
    if (tableSet == 1)
    {
        // The loader fills the loading tables until their exchange, and an action's build reads
        // them: the part's actions are built at the exchange, as the live set's.
        selected.mActionsAtExchange = buildActions ? name : std::string();
        buildActions = false;
    }
    if (initializeMappings || buildActions)
        mController.RunOnMessageThreadInOrder(
            [inSlot, tableSet, key, name, initializeMappings, buildActions](BaseController& ioController)
            {
                if (initializeMappings)
                {
                    const uint32_t instruments[] = {key};
                    ioController.GetParamMappingMgr().InitializeSlot(inSlot, key, instruments);
                    // The mappings built for the new instrument take over with its parameters: at
                    // once for a switch of the live set, at the load's table exchange for a load.
                    if (tableSet == 1)
                        ioController.GetSlot(inSlot, 1).mMappingExchangePending = true;
                    else
                        ioController.GetParamMappingMgr().ActivateStagingSet(inSlot);
                }
                if (buildActions)
                {
                    SlotData data = ioController.MakeSlotData(inSlot);
                    ioController.CreateAndAddAllParamActions(data, name);
                }
            });
    resources.AddNewResourcesPath(resourcesFolder);

    if (replaceEngine)
    {
        const Performance::ScopedTimer timer("Preload engine " + name, CLog::kInfo, mController.MeasureRecorder());
        PlaceEngine(inSlot, tableSet, processor, reload ? newKey : inInstrumentKey);
    }
    // The selected set is the caller's own (the loading set only the loader's thread sees during a
    // load): its preferences are applied here, before the preset's values are written over them.
    if (reload && !name.empty())
    {
        selected.mPreferences.Load();
        mController.ApplyPreferenceValues(inSlot);
    }
    // A switch of the live set: its new parameters and engine get the slot's display rings (a load's
    // table exchange does it for the loading set).
    if (tableSet == 0 && reload && key != 0)
        mController.RunOnMessageThreadInOrder([inSlot](BaseController& ioController)
                                              { ioController.GetLoadSteps().RebindSlotStreams(inSlot, true); });
}

} // namespace Velmora::WrapperLib
