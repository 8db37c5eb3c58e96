#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int32_t kProductInstrumentKey = 13;
constexpr const char* kProductInstrumentVersion = "2.13.4.6366";

} // namespace

PresetParamWrapper::PresetParamWrapper(IPresetManager& inManager, IPresetController& inController)
    : mManager(inManager), mController(inController)
{
}

void PresetParamWrapper::ApplyParamFromPreset(const PresetData& inPreset, uint32_t inId)
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    if (!info)
        return;
    if (info->mIsData)
    {
        if (const auto found = inPreset.mStringValues.find(info->mName); found != inPreset.mStringValues.end())
            mController.SetParamBytes(inId, found->second, mChangeSource);
        return;
    }
    const auto found = inPreset.mFloatValues.find(info->mName);
    mController.SetParamFloat(inId, found != inPreset.mFloatValues.end() ? found->second : info->mDefaultValue,
                              mChangeSource);
}

void PresetParamWrapper::StoreParamInPreset(PresetData& ioPreset, uint32_t inId)
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    if (!info || info->mIsStream)
        return;
    if (info->mInternal)
    {
        if ((info->mBehaviourFlags & kSkipInPresetFlag) != 0)
            return;
        if ((info->mBehaviourFlags & kStoreWhileMappingChangedFlag) != 0 && !mController.IsMappingChanged())
            return;
    }
    if (info->mIsData)
    {
        if (std::optional<std::string> bytes = mController.GetParamBytes(inId))
            ioPreset.mStringValues[info->mName] = std::move(*bytes);
        return;
    }
    const std::optional<float> value = mController.GetParamFloat(inId);
    if (!value)
        return;
    // An internal parameter at 0 is left out only when its default gives the 0 back; an entry the
    // record held before (the loaded preset's) goes with it.
    if (info->mInternal && *value == 0.0f && info->mDefaultValue == 0.0f)
    {
        ioPreset.mFloatValues.erase(info->mName);
        return;
    }
    ioPreset.mFloatValues[info->mName] = *value;
}

std::string PresetParamWrapper::GetParamDisplayName(uint32_t inId) const
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    return info ? info->mDisplayName : std::string();
}

std::string PresetParamWrapper::GetParamName(uint32_t inId) const
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    return info ? info->mName : std::string();
}

int32_t PresetParamWrapper::GetParamGroup(uint32_t inId) const
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    return info ? info->mGroup : -1;
}

std::vector<uint32_t> PresetParamWrapper::GetParamIds(uint32_t inSlot, int32_t /*inSelector*/) const
{
    return mController.GetParamIds(inSlot);
}

std::string PresetParamWrapper::GetInstrumentVersion(int32_t inInstrumentKey) const
{
    return inInstrumentKey == kProductInstrumentKey ? kProductInstrumentVersion : std::string();
}

float PresetParamWrapper::GetUnnamedValue(uint32_t inId) const
{
    const std::optional<PresetParamInfo> info = mController.GetParamInfo(inId);
    return info ? info->mDefaultValue : 0.0f;
}

PresetData PresetParamWrapper::CapturePreset()
{
    return CaptureValues(mManager.mCurrentPreset, mCaptureSelection == kCaptureWithParts);
}

} // namespace Velmora::JuceVelmoraLib
