#pragma once

#include "VST3/ScaledValues.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// The MPE settings the host's MIDI mapping follows: written on the message thread from slot 0's
// MPE parameters, read by the host's calls on their threads.
struct MpeSettings
{
    // Each takes the parameter's normalised value; true when the setting changed.
    bool FollowEnabled(float inValue) noexcept;
    // Off: the lower zone (master channel 1), on: the upper one (master channel 16).
    bool FollowGlobalChannel(float inValue) noexcept;
    // Controllers 0 to 119.
    bool FollowSlideController(float inValue) noexcept;
    // 1 to 15 member channels.
    bool FollowNoteChannels(float inValue) noexcept;

    std::atomic<bool> mEnabled{false};
    std::atomic<int32_t> mGlobalChannel{0};
    std::atomic<int32_t> mSlideController{74};
    std::atomic<int32_t> mNoteChannels{15};
};

} // namespace Velmora::WrapperLib
