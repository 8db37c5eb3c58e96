#include "VST3/HostStateFace.h"

#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VST3/HostDetection.h"
#include "VST3/MessageThread.h"
#include "VST3/StateStream.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

using namespace Steinberg;

// The loader's worker and the load's second step, which it hands to this thread, in turn until
// neither has work left: the worker may wait for the step before its next load.
void HostStateFace::FinishLoadsUnderWay()
{
    auto* manager = dynamic_cast<JuceVelmoraLib::PresetManager*>(mController.GetPresetManager());
    if (manager == nullptr || !IsOnMessageThread())
        return;
    const auto* loader = dynamic_cast<const JuceVelmoraLib::AsyncPresetLoader*>(manager->GetPresetLoader());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadWaitLimitMs);
    for (;;)
    {
        manager->RunPendingLoadStep2();
        // The worker first: a load it ends hands its second step on before it is idle.
        const bool working = loader != nullptr && loader->HasWork();
        if (!working && !manager->HasPendingLoadStep2())
            return;
        if (std::chrono::steady_clock::now() >= limit)
        {
            VLOG("state", CLog::kWarning, "getState: a preset load is still under way after ", kLoadWaitLimitMs,
                 " ms; the state saved is the current one");
            return;
        }
        if (working)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

tresult HostStateFace::Save(IBStream* ioStream)
{
    return GuardHostCall(
        "getState", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            VLOG("state", CLog::kDebug, SourceFileName(__FILE__), ":", __LINE__, " [getState] ");
            if (ioStream == nullptr)
                return kInvalidArgument;
            try
            {
                using namespace JuceVelmoraLib;
                FinishLoadsUnderWay();
                mController.RepeatHostRereadAskedOutsideCalls();
                IPresetManager* presets = mController.GetPresetManager();
                if (presets == nullptr)
                    throw std::runtime_error("No preset manager");
                presets->EnsurePresetParamWrapper();
                IPresetParamWrapper& wrapper = *presets->GetPresetParamWrapper();
                if (auto* own = dynamic_cast<PresetParamWrapper*>(&wrapper))
                    own->SetCaptureSelection(PresetParamWrapper::kCaptureWithParts);
                PresetData record = wrapper.CaptureValues(presets->mCurrentPreset, true);
                record.mId = presets->mCurrentPresetId;
                if (record.mId.mName.empty() || record.mId.mBank.empty())
                    record.mId.mName = record.mId.mBank = "STATE";
                record.mChildren = presets->mCurrentParts;
                record.mChildLists = presets->mSlotParts;

                std::map<std::string, std::string>& texts = record.mStringValues;
                for (const std::string_view key :
                     {kStateLikedKey, kStatePlaylistKey, kStatePlaylistEntryKey, kStateStageViewKey})
                    texts.erase(std::string(key));
                texts[std::string(kStateModifiedKey)] = presets->IsPresetModified() ? "1" : "0";
                const PresetBrowserController& browser = *presets->GetPresetBrowserController();
                if (browser.GetMode() == 1 && record.mId.mLiked)
                    texts[std::string(kStateLikedKey)] = "1";
                // A restored position the library has not applied yet is still the project's.
                if (const auto& pending = browser.GetPendingPlaylistPosition())
                {
                    texts[std::string(kStatePlaylistKey)] = pending->mPlaylist;
                    if (!pending->mEntry.empty())
                        texts[std::string(kStatePlaylistEntryKey)] = pending->mEntry;
                }
                else if (const auto* playlists = browser.GetPlaylistController())
                    if (std::string entry = playlists->GetCurrentEntryUuid(); !entry.empty())
                    {
                        texts[std::string(kStatePlaylistKey)] = playlists->GetCurrentPlaylistName();
                        texts[std::string(kStatePlaylistEntryKey)] = std::move(entry);
                    }
                if (browser.IsStageViewShown())
                    texts[std::string(kStateStageViewKey)] = "1";
                if (mController.GetHostApplicationName() != kStandaloneHostName ||
                    mController.GetCurrentMidiConfig(false).mModified)
                    texts[std::string(kStateMidiConfigKey)] = mController.GetCurrentMidiConfigAsXml();
                else
                    record.RemoveParameters({std::string(kStateMidiConfigKey)});

                VLOG("state", CLog::kInfo, "[getState] Bank:", record.mId.mBank, " Preset:", record.mId.mName);
                // A state the host could not take whole is a failed save, which the host must hear of.
                if (!writeState(ioStream, record))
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

tresult HostStateFace::Load(IBStream* ioStream)
{
    return GuardHostCall(
        "setState", static_cast<tresult>(kResultFalse),
        [&]() -> tresult
        {
            VLOG("state", CLog::kDebug, SourceFileName(__FILE__), ":", __LINE__, " [setState] ");
            // Nothing to restore is no restore: the host must not take its state for applied.
            if (ioStream == nullptr)
            {
                VLOG("state", CLog::kNotice, SourceFileName(__FILE__), ":", __LINE__, " [setState] Empty state");
                return kInvalidArgument;
            }
            // Before initialize or after terminate there is nothing to apply it to.
            if (!mController.IsInitialized())
            {
                VLOG("state", CLog::kNotice, "setState: the instance is not initialised, nothing restored");
                return kResultFalse;
            }
            const std::string count = std::to_string(++mStateCallCount);
            dumpStateStream(ioStream, "debug_setStateControllerIBStream" + count + ".bin");

            std::string reason;
            const tresult result = readState(ioStream, mStateData, std::nullopt, &reason);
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
            mController.PostStateRecord(mStateData);
            mController.OnStateRestored();
            return kResultOk;
        });
}

tresult HostStateFace::LoadControllerHalf(IBStream* ioStream)
{
    return GuardHostCall("setState", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             if (ioStream == nullptr || mStateDataReceived)
                                 return kResultOk;
                             // An empty stream is today's controller state.
                             int64 start = 0;
                             int64 end = 0;
                             if (ioStream->tell(&start) != kResultOk ||
                                 ioStream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk ||
                                 ioStream->seek(start, IBStream::kIBSeekSet, nullptr) != kResultOk || end <= start)
                                 return kResultOk;
                             return mController.loadComponentState(ioStream);
                         });
}

tresult HostStateFace::LoadComponentHalf(IBStream* ioStream)
{
    return GuardHostCall("setComponentState", static_cast<tresult>(kResultFalse),
                         [&]() -> tresult
                         {
                             // Only that wrapper in that host sends a component half of its own.
                             // The family of host code "FL" has no other member.
                             if (mController.GetHostApplicationName() != kVst3AuWrapperHostName ||
                                 mController.GetHostFamily() != WrapperLib::GetHostFamily(kHostFL))
                                 return kResultOk;
                             return readState(ioStream, mComponentStateData, mStateData.mId.mInstrumentVersion);
                         });
}

} // namespace Velmora::WrapperLib
