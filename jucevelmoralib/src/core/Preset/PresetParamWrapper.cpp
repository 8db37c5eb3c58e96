#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"

#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"

#include <optional>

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
    bool isData = false;
    float fallback = 0.0f;
    const std::string* bytes = nullptr;
    std::optional<float> value;
    {
        // The room is given back before the value is set, which may start another look-up.
        const bool ownRoom = !mKeyRoomTaken.exchange(true, std::memory_order_acquire);
        std::string spare;
        std::string& key = ownRoom ? mKeyRoom : spare;
        const bool found = mController.GetParamPresetKey(inId, key, isData, fallback);
        if (found && isData)
        {
            if (const auto text = inPreset.mStringValues.find(key); text != inPreset.mStringValues.end())
                bytes = &text->second;
        }
        else if (found)
        {
            const auto number = inPreset.mFloatValues.find(key);
            value = number != inPreset.mFloatValues.end() ? number->second : fallback;
        }
        if (ownRoom)
            mKeyRoomTaken.store(false, std::memory_order_release);
    }
    if (bytes != nullptr)
        mController.SetParamBytes(inId, *bytes, mChangeSource);
    else if (value)
        mController.SetParamFloat(inId, *value, mChangeSource);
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
