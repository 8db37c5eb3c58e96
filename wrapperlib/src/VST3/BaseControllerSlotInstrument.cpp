// A part's instrument: switching slot 1 or 2 to another instrument (its parameter description read
// once per process, its parameters, actions, MIDI configuration and preferences), the exchange of a
// slot's parameter sets, and the export of an instrument's parameter names.

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "VST3/MessageThread.h"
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

// Text for a double-quoted XML attribute: a name written raw with a quote, '<' or '&' would leave an
// unreadable file.
std::string EscapedAttribute(std::string_view inText)
{
    std::string text;
    text.reserve(inText.size());
    for (const char c : inText)
        switch (c)
        {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        case '\'': text += "&apos;"; break;
        default: text += c; break;
        }
    return text;
}

bool IsFolder(const std::string& inPath)
{
    std::error_code error;
    return std::filesystem::is_directory(inPath, error);
}

} // namespace

std::string BaseController::InstrumentUserFolder(std::string_view inName)
{
    return Resources::GetInstance().GetProgramDataFolder() + "/Velmora/" + std::string(inName);
}

std::pair<bool, std::string> BaseController::LoadInstrumentParamFile(uint32_t inInstrumentKey)
{
    const std::string name = GetInstrumentNameFromKey(inInstrumentKey, true);
    std::string path;
    Resources& resources = Resources::GetInstance();
    if (name.empty() || !resources.FindFile(name + ".xml", path, false, true))
        return {false, {}};
    const std::string resourcesFolder = resources.GetResourcesFolder();
    resources.AddNewResourcesPath(std::filesystem::path(path).parent_path().generic_string());
    std::unique_ptr<ContentLoader> loader = CreateContentLoader(inInstrumentKey, false, mMidiControllerList);
    const int status = LoadContentFileOnce(*loader, path, mHostName);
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

bool BaseController::LoadInstrumentParameterFile(int32_t inInstrumentKey)
{
    return inInstrumentKey > 0 && LoadInstrumentParamFile(static_cast<uint32_t>(inInstrumentKey)).first;
}

void BaseController::RunOnMessageThreadInOrder(std::function<void(BaseController&)> inCall)
{
    if (IsOnMessageThread())
    {
        inCall(*this);
        return;
    }
    PostToMessageThread([alive = GetAliveToken(), this, call = std::move(inCall)]
                        {
                            if (alive.lock() != nullptr)
                                call(*this);
                        });
}

void BaseController::SwapSlotParamSets(uint32_t inSlot)
{
    if (inSlot == 0 || inSlot >= mSlotNb)
        return;
    SlotRecord& live = GetSlot(inSlot, 0);
    SlotRecord& loading = GetSlot(inSlot, 1);
    if (live.instrumentId.Load() != 0)
        live.mPreferences.Save();
    // The part's GUI reads the live parameters: it goes first, on the message thread.
    RunOnMessageThreadInOrder([inSlot](BaseController& ioController) { ioController.DestroyGUI(inSlot, false); });
    live.mHostParameters.clear();
    live.mInternalParameters.clear();
    std::swap(live.mHostParameters, loading.mHostParameters);
    std::swap(live.mInternalParameters, loading.mInternalParameters);
}

void BaseController::PlaceSlotEngine(uint32_t inSlot, uint8_t inTableSet, int32_t inProcessorId,
                                     uint32_t inInstrumentKey)
{
    if (!mPlugInsManager || inSlot >= mPlugInsManager->GetSlotCount())
        return;
    PlugInsManager& engines = *mPlugInsManager;
    if (inTableSet == 1)
    {
        // A load: the swap wait of its step 2 exchanges the next record with the current one, and
        // its bulk update binds the new engine. The audio thread reads the next record during a
        // transition, under the swap lock.
        const OtherThreadSlotLock swapLock(engines.GetSwapLock(inSlot));
        engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[inSlot], inProcessorId, inInstrumentKey);
        GetSlot(inSlot, 1).engineChangePending = true;
        return;
    }
    ProcessorInstance& record = engines.GetSlots()[inSlot];
    const OtherThreadSlotLock processLock(engines.GetProcessLock(inSlot));
    if (engines.PutProcessorInstanceInSlot(record, inProcessorId, inInstrumentKey) && record.HasEngine() &&
        GetSlot(inSlot, 0).instrumentId.Load() != 0)
        engines.BindSlotParameters(record, GetSlotContext(inSlot));
}

void BaseController::SetSlotInstrument(uint32_t inSlot, uint32_t inInstrumentKey)
{
    const JuceVelmoraLib::PresetLoadState* state = GetPresetLoadState();
    const int32_t selector = state != nullptr ? state->mState.load(std::memory_order_acquire) : 0;
    const uint8_t tableSet = selector == 1 ? 1 : 0;
    SlotData slotData = MakeSlotData(inSlot < mSlotNb ? inSlot : 0, tableSet);
    ReservedParamIds* reserved = &GetReservedParamIds(tableSet);
    const int32_t stateWord = mPlugInsManager ? mPlugInsManager->GetStateWord() : 0;

    // The engine host asks for its engines again: slot 0 gets the main processor's back.
    if (inSlot == 0 && mPlugInsManager && stateWord != 0)
    {
        SlotRecord& main = GetSlot(0, tableSet);
        CreateSlotParameters(slotData, reserved, main.instrumentId.Load());
        if (selector == 1)
        {
            main.mPreferences.Load();
            ApplyPreferenceValues(0);
        }
        const ProcessorDescriptor& processor = ProcessorDescriptors::GetInstance().GetMainProcessor();
        PlaceSlotEngine(0, tableSet, processor.mProcessorId, inInstrumentKey);
        return;
    }
    // Slot 0's instrument is the plug-in's own; only the parts switch here.
    if (inSlot != 1 && inSlot != 2)
        return;
    SlotRecord& live = GetSlot(inSlot, 0);
    SlotRecord& selected = GetSlot(inSlot, tableSet);
    const uint32_t oldKey = live.instrumentId.Load();
    const bool stateChanged = oldKey != inInstrumentKey || stateWord != 0;
    const std::string name = inInstrumentKey == 0 ? std::string() : GetInstrumentNameFromKey(inInstrumentKey, true);

    const ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
    const int32_t processor =
        !name.empty() && processors.HasInstanceName(name) ? processors.FindByInstanceName(name).mProcessorId : -1;
    bool replaceEngine = false;
    if (mPlugInsManager && stateChanged && inSlot < mPlugInsManager->GetSlotCount())
    {
        // A running swap exchanges the slot's records under this guard.
        const OtherThreadSlotLock swapLock(mPlugInsManager->GetSwapLock(inSlot));
        const ProcessorInstance& current = mPlugInsManager->GetSlots()[inSlot];
        replaceEngine = current.mProcessorId != processor || (processor != -1 && !current.HasEngine());
    }

    // Read before the slot is emptied: a switch to no instrument still clears the slot's mappings.
    const uint32_t selectedKey = selected.instrumentId.Load();
    // The message thread's parties (mappings, actions, engine states) see the steps in this order.
    if (name.empty())
    {
        RunOnMessageThreadInOrder([inSlot, tableSet](BaseController& ioController)
                                  { ClearActions(ioController.GetSlot(inSlot, tableSet).mActions); });
        CreateSlotParameters(slotData, reserved, 0);
    }
    if (replaceEngine)
        PlaceSlotEngine(inSlot, tableSet, -1, 0);
    Resources& resources = Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();

    const bool reload = inInstrumentKey != selectedKey || (!name.empty() && selector == 1);
    uint32_t newKey = inInstrumentKey;
    if (reload)
    {
        const Performance::ScopedTimer timer("Reload params " + name, CLog::kInfo, MeasureRecorder());
        if (selector == 0)
            RunOnMessageThreadInOrder([inSlot, noInstrument = inInstrumentKey == 0](BaseController& ioController)
                                      { ioController.mParamMappingMgr.ClearSlot(inSlot, noInstrument); });
        const auto [parsed, paramFile] = LoadInstrumentParamFile(inInstrumentKey);
        newKey = parsed ? inInstrumentKey : 0;
        if (selector == 0 && live.instrumentId.Load() != newKey)
            SwapSlotParamSets(inSlot);
        CreateSlotParameters(slotData, reserved, newKey);
        selected.instrumentId = newKey;
        if (!name.empty())
        {
            // The MIDI configuration: the user's saved one first, then the instrument's own.
            const std::string folder = InstrumentUserFolder(name);
            const std::string mainName = GetInstrumentNameFromKey(JuceVelmoraLib::kPresetPlayerInstrumentKey, true);
            const std::string candidates[] = {folder + "/tmp/plugin.prefmidi.xml",
                                              folder + "/resources/plugin.prefmidi.xml",
                                              InstrumentUserFolder(mainName) + "/resources/" + name +
                                                  "/resources/plugin.prefmidi.xml"};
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
        if (mPlugInsManager)
            RunOnMessageThreadInOrder([inSlot](BaseController& ioController)
                                      { ioController.mPlugInsManager->ClearSlotParameterStates(inSlot); });
    }

    const uint32_t key = selected.instrumentId.Load();
    const bool initializeMappings = inInstrumentKey != oldKey;
    const bool buildActions = !name.empty() && (selector == 1 || inInstrumentKey != selectedKey) && key != 0;
    if (initializeMappings || buildActions)
        RunOnMessageThreadInOrder(
            [inSlot, tableSet, key, name, initializeMappings, buildActions](BaseController& ioController)
            {
                if (initializeMappings)
                {
                    const uint32_t instruments[] = {key};
                    ioController.mParamMappingMgr.InitializeSlot(inSlot, key, instruments);
                    // The mappings built for the new instrument take over with its parameters: at
                    // once for a switch of the live set, at the load's table exchange for a load.
                    if (tableSet == 1)
                        ioController.GetSlot(inSlot, 1).mMappingExchangePending = true;
                    else
                        ioController.mParamMappingMgr.ActivateStagingSet(inSlot);
                }
                if (buildActions)
                {
                    SlotData data = ioController.MakeSlotData(inSlot, tableSet);
                    ioController.CreateAndAddAllParamActions(data, name);
                }
            });
    resources.AddNewResourcesPath(resourcesFolder);

    if (replaceEngine)
    {
        const Performance::ScopedTimer timer("Preload engine " + name, CLog::kInfo, MeasureRecorder());
        PlaceSlotEngine(inSlot, tableSet, processor, reload ? newKey : inInstrumentKey);
    }
    // The selected set is the caller's own (the loading set only the loader's thread sees during a
    // load): its preferences are applied here, before the preset's values are written over them.
    if (reload && !name.empty())
    {
        selected.mPreferences.Load();
        ApplyPreferenceValues(inSlot);
    }
    // A switch of the live set: its new parameters and engine get the slot's display rings (a load's
    // table exchange does it for the loading set).
    if (tableSet == 0 && reload && key != 0)
        RunOnMessageThreadInOrder([inSlot](BaseController& ioController) { ioController.RebindSlotStreams(inSlot, true); });
}

bool BaseController::ExportParamNames(const std::string& inPath, uint32_t inSlot)
{
    if (inSlot >= mSlotNb)
        return false;
    const uint32_t instrument = GetSlotInstrumentId(inSlot);
    std::string path = inPath;
    if (path.empty())
    {
        path = JucedUIBuilder::DeveloperOutputFolder() + "/" + GetInstrumentNameFromKey(instrument, true) +
               "_ParamNames.xml";
    }
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return false;
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    const auto line = [&](ParamId inLocalId)
    {
        const ParamDescriptor& descriptor = table.GetDescriptor(instrument, inLocalId);
        file << "<param name=\"" << EscapedAttribute(descriptor.mName) << "\" display_name=\""
             << EscapedAttribute(descriptor.GetDisplayName()) << "\"/>\n";
    };
    file << "<rootnode>\n<vst>\n";
    for (size_t index = 0; index < table.GetVstParamCount(instrument); ++index)
        // The MIDI CC helpers are no parameters of the instrument.
        if ((table.GetDescriptor(instrument, static_cast<ParamId>(index)).mHostFlags & HostFlag::kIsMidiCcHelper) == 0)
            line(static_cast<ParamId>(index));
    file << "</vst>\n<internal>\n";
    for (size_t index = 0; index < table.GetInternalParamCount(instrument); ++index)
        line(static_cast<ParamId>(index) | kInternalParamBit);
    file << "</internal>\n</rootnode>\n";
    return true;
}

} // namespace Velmora::WrapperLib
