#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

// What a declared hardware action does; the number is what HWAction::mType holds.
enum class HWActionType : uint64_t
{
    SetValue = 0,
    SetLed = 1,
    SetLedColor = 2,
    Lcd = 3,
    SendCurrentValues = 4,
    Rpn = 5,
    Nrpn = 6,
    SetValueWide = 7,
    SetLedColorString = 8,
    Connect = 9,
    SetProperty = 10,
    SoftConnect = 11,
};

inline constexpr size_t kHWActionTypeCount = 12;
inline constexpr uint64_t kMaxHWProtocolVersion = 3;

// The "type" names, in HWActionType's order.
inline constexpr std::array<std::string_view, kHWActionTypeCount> kHWActionTypeNames{
    "set_value", "set_led",        "set_led_color",        "lcd",     "send_current_values", "rpn",
    "nrpn",      "set_value_wide", "set_led_color_string", "connect", "set_property",        "soft_connect"};

// One action a controller description declares. Copied by value.
struct HWAction
{
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint64_t mType = 0;
    uint64_t mVersion = 0;
    uint32_t mParamId = kNone;
    uint32_t mCC = kNone;
    int32_t mSubCommandId = -1;
    int32_t mItemId = -1;
    std::vector<int32_t> mItemIds;
    std::vector<std::string> mValues; // byte strings
    int32_t mOnValue = -1;
    int32_t mNbDiscreteValues = 0;
    bool mTransmitFromCC = false;
    bool mTransmitFromRPN = false;
    bool mTransmitFromOther = true;
    bool mOnlyIfChanged = false;
    bool mAsync = false;
    uint8_t mIndex = 0;
    bool mUseMultipleItems = false;
    // The last change of the parameter that came from a learned CC and was not sent back.
    std::chrono::steady_clock::time_point mLastCCChangeTime{};

    HWActionType GetType() const noexcept { return static_cast<HWActionType>(mType); }
};

// One hardware controller, as its description file declares it. Copied by value.
struct MidiControllerDesc
{
    // Browsing flags (mFlags).
    enum Flag : uint64_t
    {
        kDisplayValues = 1u << 0,
        kCanSelectFilteringMode = 1u << 1,
        kFixBrowsingParams = 1u << 2,
        kLockInCategory = 1u << 3,
        kAddBackButtonInCategory = 1u << 4,
        kSelectFirstPresetOnCategoryChange = 1u << 5,
        kDontDisplayLikeAnimation = 1u << 6,
        kIncludeAllTypeSubtype = 1u << 7,
        kIncludeAllTypeSubtypeOnlyOnController = 1u << 8,
        kSingleInstanceLink = 1u << 9,
        // The second flag byte (bits 256 and 512): "All" among the subtypes on the controller alone,
        // and the port shared between instances, whose failure to open is shown with a retry.
        kNoticeOnPortFailure = kSingleInstanceLink,
        // A controller that displays values wants them back after it moved a parameter: the
        // editors refresh, and a learn-mode change resends its current values.
        kRefreshOnChange = kDisplayValues,
    };

    std::string mName;
    std::vector<std::string> mOutputNames;
    // Parallel to mOutputNames: entry i belongs to the device of output i.
    std::vector<std::string> mInputNames;
    std::unordered_map<uint32_t, HWAction> mParamActions;
    std::unordered_map<uint32_t, HWAction> mControlActions;
    std::vector<HWAction> mInitActions;
    std::vector<HWAction> mCloseActions;
    bool mOpenOutput = true;
    int32_t mMidiForward = 0; // 0 none, 1 notes on their channel, 2 parts
    bool mSubstr = false;
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;
    bool mSleepBetweenMessages = true;
    uint64_t mFlags = 0;
};

} // namespace Velmora::WrapperLib
