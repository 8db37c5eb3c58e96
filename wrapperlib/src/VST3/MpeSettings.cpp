// The MPE settings from their parameters' values.

#include "VST3/MpeSettings.h"

namespace Velmora::WrapperLib {

namespace {

// Stores the setting when it differs; true when it did.
template <class Value> bool Update(std::atomic<Value>& ioSetting, Value inValue)
{
    return ioSetting.exchange(inValue, std::memory_order_relaxed) != inValue;
}

} // namespace

bool MpeSettings::FollowEnabled(float inValue) noexcept
{
    return Update(mEnabled, inValue >= 0.5f);
}

bool MpeSettings::FollowGlobalChannel(float inValue) noexcept
{
    return Update(mGlobalChannel, inValue <= 0.5f ? 0 : 15);
}

bool MpeSettings::FollowSlideController(float inValue) noexcept
{
    return Update(mSlideController, TruncateWithin(inValue * 120.0f, 0, 119));
}

bool MpeSettings::FollowNoteChannels(float inValue) noexcept
{
    const int32_t channels = TruncateWithin(inValue * 15.0f, 0, 14);
    return Update(mNoteChannels, channels < 1 ? 1 : (channels < 14 ? channels + 1 : 15));
}

} // namespace Velmora::WrapperLib
