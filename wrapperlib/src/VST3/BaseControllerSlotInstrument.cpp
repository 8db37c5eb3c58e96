// A part's instrument: switching slot 1 or 2 to another instrument (its parameter description read
// once per process, its parameters, actions, MIDI configuration and preferences), the exchange of a
// slot's parameter sets, and the export of an instrument's parameter names.

#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "VST3/MessageThread.h"
#include "VST3/PerformanceManagerImpl.h"
#include "VelmoraProcessor/ContentLoader.h"

#include "basictools/CLog.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelmoralib/src/Preset/PresetLoadState.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Velmora::WrapperLib {

namespace {

constexpr uint32_t kBehaviourBit0 = 1;

// Text for a double-quoted XML attribute.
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

void BaseController::SwapSlotParamSets(uint32_t inSlot)
{
    if (inSlot == 0 || inSlot >= mSlotNb)
        return;
    SlotRecord& live = GetSlot(inSlot, 0);
    SlotRecord& loading = GetSlot(inSlot, 1);
    if (live.instrumentId.Load() != 0)
        live.mPreferences.Save();
    // The part's GUI reads the live parameters: it goes first, on the message thread.
    if (IsOnMessageThread())
        DestroyGUI(inSlot, false);
    else
        PostToMessageThread([alive = GetAliveToken(), this, inSlot]
                            {
                                if (alive.lock() != nullptr)
                                    DestroyGUI(inSlot, false);
                            });
    live.mHostParameters.clear();
    live.mInternalParameters.clear();
    std::swap(live.mHostParameters, loading.mHostParameters);
    std::swap(live.mInternalParameters, loading.mInternalParameters);
}

void BaseController::SetSlotInstrument(uint32_t inSlot, uint32_t inInstrumentKey)
{
    // Slot 0's instrument is the plug-in's own; only the parts switch here.
    if (inSlot != 1 && inSlot != 2)
        return;
    const JuceVelmoraLib::PresetLoadState* state = GetPresetLoadState();
    const int32_t selector = state != nullptr ? state->mState.load(std::memory_order_acquire) : 0;
    const uint8_t tableSet = selector == 1 ? 1 : 0;
    SlotRecord& live = GetSlot(inSlot, 0);
    SlotRecord& selected = GetSlot(inSlot, tableSet);
    const uint32_t oldKey = live.instrumentId.Load();
    const std::string name = inInstrumentKey == 0 ? std::string() : GetInstrumentNameFromKey(inInstrumentKey, true);
    SlotData slotData = MakeSlotData(inSlot, tableSet);
    ReservedParamIds* reserved = &GetReservedParamIds(tableSet);

    if (name.empty())
    {
        ClearActions(selected.mActions);
        CreateSlotParameters(slotData, reserved, 0);
    }
    Resources& resources = Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();

    const uint32_t selectedKey = selected.instrumentId.Load();
    const bool reload = inInstrumentKey != selectedKey || (!name.empty() && selector == 1);
    if (reload)
    {
        const Performance::ScopedTimer timer(
            "Reload params " + name, CLog::kInfo,
            [manager = mPerformanceManager](std::string_view inName, std::string_view inUnit, float inValue)
            {
                if (manager)
                    manager->RecordMeasure(inName, inUnit, inValue);
            });
        if (selector == 0)
            mParamMappingMgr.ClearSlot(inSlot, inInstrumentKey == 0);
        const auto [parsed, paramFile] = LoadInstrumentParamFile(inInstrumentKey);
        const uint32_t newKey = parsed ? inInstrumentKey : 0;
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
    }

    if (inInstrumentKey != oldKey)
    {
        const uint32_t key = selected.instrumentId.Load();
        const uint32_t instruments[] = {key};
        mParamMappingMgr.InitializeSlot(inSlot, key, instruments);
    }
    if (!name.empty() && (selector == 1 || inInstrumentKey != selectedKey) && selected.instrumentId.Load() != 0)
        CreateAndAddAllParamActions(slotData, name);
    resources.AddNewResourcesPath(resourcesFolder);
    if (reload && !name.empty())
    {
        selected.mPreferences.Load();
        ApplyPreferenceValues(inSlot);
    }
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
             << EscapedAttribute(descriptor.mDisplayName) << "\"/>\n";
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
