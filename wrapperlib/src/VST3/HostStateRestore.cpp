#include "VST3/HostStateRestore.h"

#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

// Clears the mapping manager's state-application flag however the application ends.
struct MappingStateScope
{
    explicit MappingStateScope(ParamMappingMgr& ioManager) : mManager(ioManager)
    {
        mManager.SetStateRestoreInProgress(true);
    }
    ~MappingStateScope() { mManager.SetStateRestoreInProgress(false); }
    MappingStateScope(const MappingStateScope&) = delete;
    MappingStateScope& operator=(const MappingStateScope&) = delete;
    ParamMappingMgr& mManager;
};

} // namespace

std::string HostStateRestore::NormaliseSavedControllerName(std::string_view inName)
{
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"SorVik 3", "SorVik mk3"},
        {"SorVik mk3", "SorVik mk3"},
        {"SorVik 25", "SorVik"},
        {"SorVik 49", "SorVik"},
        {"SorVik 61", "SorVik"},
        {"SorVik 88", "SorVik"},
        {"SorVik mkII 88", "SorVik mkII"},
        {"PemBrin mkII", "PemBrin mkII"},
        {"Pembrin MKII", "PemBrin mkII"},
        {"Pembrin", "PemBrin"},
        {"PemBrin", "PemBrin"},
        {"Pembrin 3", "PemBrin 3"},
    };
    for (const auto& [saved, used] : kNames)
        if (inName == saved)
            return std::string(used);
    return std::string(inName);
}

void HostStateRestore::Apply(JuceVelmoraLib::PresetData& ioRecord)
{
    {
        const MappingStateScope applying(mController.GetParamMappingMgr());
        {
            const FlagScope stateRecord(mApplyingRecord);
            // A program change kept while the library opens came before this state, which is the
            // sound the project plays: it must not replace it once the library has opened.
            if (mController.setStateFromPresetData(ioRecord, true) != 0)
                if (JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
                    presets != nullptr && presets->HasPresetBrowserController())
                    presets->GetPresetBrowserController()->DropHeldPresetSelections();
        }

        const std::string& hostName = mController.GetHostApplicationName();
        if (hostName != kStandaloneHostName)
        {
            std::string saved;
            if (const std::optional<ParamId> id =
                    mController.GetReservedInternalParamId(MandatoryInternal::kMidiControllerName, 0))
            {
                size_t size = 0;
                const auto* bytes = static_cast<const char*>(mController.GetParamData(*id, size));
                if (bytes != nullptr)
                    saved.assign(bytes, strnlen(bytes, size));
            }
            VLOG("state", CLog::kNotice, "Midi controller saved in state ", saved);
            mController.SelectMidiControllerByName(NormaliseSavedControllerName(saved));
        }

        if (const auto config = ioRecord.mStringValues.find(std::string(kStateMidiConfigKey));
            config != ioRecord.mStringValues.end())
            mController.SetCurrentMidiConfigFromXml(config->second);
        else if (hostName != kStandaloneHostName && !mController.GetCurrentMidiConfigName().empty())
            mController.SetCurrentMidiConfigName(
                {mController.GetCurrentMidiConfigName(), mController.GetCurrentMidiConfig(false).mFactory});
    }
    mController.GetParamMappingMgr().ReloadSlot(0);
}

} // namespace Velmora::WrapperLib
