// The host's state: the VST3 state calls, the application of a restored record on the message
// thread (controller message kind 2) and the MIDI controller a state names.

#include "VST3/BaseController.h"

#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VST3/MessageThread.h"
#include "VST3/StateStream.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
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
    return GuardHostCall(
        "getState", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            VLOG("state", CLog::kDebug, SourceFileName(__FILE__), ":", __LINE__, " [getState] ");
            if (inState == nullptr)
                return kInvalidArgument;
            try
            {
                using namespace JuceVelmoraLib;
                if (mPresetManager == nullptr)
                    throw std::runtime_error("No preset manager");
                mPresetManager->EnsurePresetParamWrapper();
                IPresetParamWrapper& wrapper = *mPresetManager->GetPresetParamWrapper();
                if (auto* own = dynamic_cast<PresetParamWrapper*>(&wrapper))
                    own->SetCaptureSelection(PresetParamWrapper::kCaptureWithParts);
                PresetData record = wrapper.CaptureValues(mPresetManager->mCurrentPreset, true);
                record.mId = mPresetManager->mCurrentPresetId;
                if (record.mId.mName.empty() || record.mId.mBank.empty())
                    record.mId.mName = record.mId.mBank = "STATE";
                record.mChildren = mPresetManager->mCurrentParts;
                record.mChildLists = mPresetManager->mSlotParts;

                std::map<std::string, std::string>& texts = record.mStringValues;
                for (const std::string_view key :
                     {kStateLikedKey, kStatePlaylistKey, kStatePlaylistEntryKey, kStateStageViewKey})
                    texts.erase(std::string(key));
                texts[std::string(kStateModifiedKey)] = mPresetManager->IsPresetModified() ? "1" : "0";
                const PresetBrowserController& browser = *mPresetManager->GetPresetBrowserController();
                if (browser.GetMode() == 1 && record.mId.mLiked)
                    texts[std::string(kStateLikedKey)] = "1";
                if (const auto* playlists = browser.GetPlaylistController())
                    if (std::string entry = playlists->GetCurrentEntryUuid(); !entry.empty())
                    {
                        texts[std::string(kStatePlaylistKey)] = playlists->GetCurrentPlaylistName();
                        texts[std::string(kStatePlaylistEntryKey)] = std::move(entry);
                    }
                if (browser.IsStageViewShown())
                    texts[std::string(kStateStageViewKey)] = "1";
                if (mHostName != kStandaloneHostName || GetCurrentMidiConfig(false).mModified)
                    texts[std::string(kStateMidiConfigKey)] = GetCurrentMidiConfigAsXml();
                else
                    record.RemoveParameters({std::string(kStateMidiConfigKey)});

                VLOG("state", CLog::kInfo, "[getState] Bank:", record.mId.mBank, " Preset:", record.mId.mName);
                // A state the host could not take whole is a failed save, which the host must hear of.
                if (!writeState(inState, record))
                    return kResultFalse;
                dumpState(record, "debug_getStateController.bin");
                return kResultOk;
            }
            catch (const std::exception& e)
            {
                CLog::GetInstance().LogConditionFailure("state", "false", __FILE__, __LINE__, e.what());
            }
            return kResultFalse;
        });
}

tresult BaseController::loadComponentState(IBStream* inState)
{
    return GuardHostCall(
        "setState", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            VLOG("state", CLog::kDebug, SourceFileName(__FILE__), ":", __LINE__, " [setState] ");
            // Nothing to restore is no restore: the host must not take its state for applied.
            if (inState == nullptr)
            {
                VLOG("state", CLog::kNotice, SourceFileName(__FILE__), ":", __LINE__, " [setState] Empty state");
                return kInvalidArgument;
            }
            const std::string count = std::to_string(++mStateCallCount);
            dumpStateStream(inState, "debug_setStateControllerIBStream" + count + ".bin");

            std::string reason;
            const tresult result = readState(inState, mStateData, std::nullopt, &reason);
            VLOG("state", CLog::kInfo, "[setState] Bank:", mStateData.mId.mBank, " Preset:", mStateData.mId.mName);
            if (result == kInvalidArgument)
            {
                VLOG("state", CLog::kNotice, "setState: an empty state, the current state kept");
                return kResultFalse;
            }
            if (result != kResultOk)
            {
                VLOG("state", CLog::kWarning, "setState error", result);
                VLOG("state", CLog::kWarning, "State not applied, current state kept: ", reason);
                return result;
            }
            mStateDataReceived = true;
            dumpState(mStateData, "debug_setStateController" + count + ".bin");
            if (mComponentStateData.mId.mFromState)
            {
                for (const auto& [name, value] : mComponentStateData.mFloatValues)
                    mStateData.mFloatValues[name] = value;
                mComponentStateData = JuceVelmoraLib::PresetData();
            }
            PostStateRecord(mStateData);
            // Applied here when the record was: its engines' step, if it waits for a fade that has
            // ended meanwhile, need not wait for the next timer tick.
            if (IsOnMessageThread())
                FinishFadedApplications(false);
            OnStateRestored();
            return kResultOk;
        });
}

tresult BaseController::saveControllerState(IBStream* /*inState*/)
{
    return kResultOk;
}

tresult BaseController::loadControllerState(IBStream* inState)
{
    return GuardHostCall("setState", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             if (inState == nullptr || mStateDataReceived)
                                 return kResultOk;
                             // An empty stream is today's controller state.
                             int64 start = 0;
                             int64 end = 0;
                             if (inState->tell(&start) != kResultOk ||
                                 inState->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk ||
                                 inState->seek(start, IBStream::kIBSeekSet, nullptr) != kResultOk || end <= start)
                                 return kResultOk;
                             return loadComponentState(inState);
                         });
}

tresult PLUGIN_API BaseController::setComponentState(IBStream* inState)
{
    return GuardHostCall("setComponentState", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             // Only that wrapper in that host sends a component half of its own.
                             // The family of host code "FL" has no other member.
                             if (mHostName != kVst3AuWrapperHostName ||
                                 mValuePath.GetHostFamily() != WrapperLib::GetHostFamily(kHostFL))
                                 return kResultOk;
                             return readState(inState, mComponentStateData, mStateData.mId.mInstrumentVersion);
                         });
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
