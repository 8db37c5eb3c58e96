#include "jucevelmoralib/src/core/Preset/PresetSaveAsHelper.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include "basictools/CLog.h"

#include <chrono>

namespace Velmora::JuceVelmoraLib {

namespace {

int64_t SystemSeconds()
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    return micros.count() / 1'000'000;
}

} // namespace

PresetSaveAsHelper::PresetSaveAsHelper(IPresetManager* inPresetManager, Clock inClock)
    : mPresetManager(inPresetManager), mClock(inClock ? std::move(inClock) : Clock(SystemSeconds))
{
}

PresetDataId PresetSaveAsHelper::BuildPresetDataId()
{
    PresetDataId id = mWorkingId;
    id.mSaveTime = mClock();
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        VLOG("preset", CLog::kNotice, "Sound Design Mode : save into Factory");
        id.mFactory = true;
        return id;
    }
    id.mFactory = false;
    if (mWorkingId.mFactory)
    {
        id.SetOriginalFactory(true);
        id.SetOriginalPackName(mWorkingId.mBank);
        id.SetOriginalPresetName(mWorkingId.mName);
    }
    return id;
}

std::optional<PresetDataId> PresetSaveAsHelper::PrepareSave()
{
    const PresetDataId id = BuildPresetDataId();
    if (ReportInvalidPreset(id) || RefuseCaseOnlyOverwrite(id) || ConfirmFactoryOverwrite(id) ||
        ConfirmOverwrite(id))
        return std::nullopt;
    return id;
}

} // namespace Velmora::JuceVelmoraLib
