// The host's state: the VST3 state calls (HostStateFace), the application of a restored record on
// the message thread (controller message kind 2) and the MIDI controller a state names.

#include "VST3/BaseController.h"

#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <cstring>
#include <regex>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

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

std::string BaseController::NormaliseSavedControllerName(std::string_view inName)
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

tresult BaseController::saveComponentState(IBStream* inState)
{
    return mHostState.Save(inState);
}

tresult BaseController::loadComponentState(IBStream* inState)
{
    return mHostState.Load(inState);
}

tresult BaseController::saveControllerState(IBStream* /*inState*/)
{
    return kResultOk;
}

tresult BaseController::loadControllerState(IBStream* inState)
{
    return mHostState.LoadControllerHalf(inState);
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* inState)
{
    return mHostState.LoadComponentHalf(inState);
}

void BaseController::ApplyStateRecord(JuceVelmoraLib::PresetData& ioRecord)
{
    const RestoreFadeHold fadeHold(*this);
    {
        const MappingStateScope applying(mParamMappingMgr);
        {
            const FlagScope stateRecord(mApplyingStateRecord);
            setStateFromPresetData(ioRecord, true);
        }

        if (mHostName != kStandaloneHostName)
        {
            std::string saved;
            if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiControllerName, 0))
            {
                size_t size = 0;
                const auto* bytes = static_cast<const char*>(GetParamData(*id, size));
                if (bytes != nullptr)
                    saved.assign(bytes, strnlen(bytes, size));
            }
            VLOG("state", CLog::kNotice, "Midi controller saved in state ", saved);
            SelectMidiControllerByName(NormaliseSavedControllerName(saved));
        }

        if (const auto config = ioRecord.mStringValues.find(std::string(kStateMidiConfigKey));
            config != ioRecord.mStringValues.end())
            SetCurrentMidiConfigFromXml(config->second);
        else if (mHostName != kStandaloneHostName && !GetCurrentMidiConfigName().empty())
            SetCurrentMidiConfigName({GetCurrentMidiConfigName(), GetCurrentMidiConfig(false).mFactory});
    }
    mParamMappingMgr.ReloadSlot(0);
}

void BaseController::SelectMidiControllerByName(std::string_view inName)
{
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0))
    {
        ParamValue zero(0.0f);
        SetParamValue(ChangeSource::kController, *id, zero);
    }
    static const std::regex kTwoDigitsBetweenSpaces("( [1-9][1-9] )", std::regex::ECMAScript);
    const std::string wanted = ToUpperAscii(std::regex_replace(std::string(inName), kTwoDigitsBetweenSpaces, " "));
    if (const std::optional<ParamId> id = GetReservedInternalParamId(MandatoryInternal::kMidiController, 0))
    {
        const ParamDescriptor& descriptor = GetParamDescriptor(*id);
        static const std::vector<std::string> kNoItems;
        const std::vector<std::string>& items =
            descriptor.mItemList != nullptr ? descriptor.mItemList->mTexts : kNoItems;
        for (size_t k = 0; k < items.size(); ++k)
            if (ToUpperAscii(items[k]) == wanted)
            {
                ParamValue value(items.size() == 1 ? 0.0f
                                                   : static_cast<float>(k) / static_cast<float>(items.size() - 1));
                SetParamValue(ChangeSource::kController, *id, value);
                break;
            }
    }
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController()->SetHardwareControllerName(std::string(inName));
}

} // namespace Velmora::WrapperLib
