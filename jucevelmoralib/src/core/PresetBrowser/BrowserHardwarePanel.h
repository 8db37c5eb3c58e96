#pragma once

// What the preset browser keeps of the connected hardware controller for its panel: the
// controller's name, its link and focus buttons, the indicator shown, the flags the edit
// controller writes from the hardware's buttons, and the label the spoken browsing starts from.
// The views follow through the controller. Message thread.

#include <array>
#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserHardwarePanel
{
public:
    // The flags the edit controller writes from the hardware's buttons.
    struct Flags
    {
        bool mFilterMode = false;
        bool mPreviousHeld = false;
        bool mNextHeld = false;
        bool mValidatePresetHeld = false;
        // Live, part 1, part 2.
        std::array<bool, 3> mTabPressed{};
        // What the current controller's description says it can do.
        std::array<bool, 7> mCapabilities{};
    };
    Flags& GetFlags() noexcept { return mFlags; }

    void SetControllerName(std::string inName);
    const std::string& GetControllerName() const noexcept { return mHardwareControllerName; }
    void SetMidiLinkButtonState(int inState) noexcept { mMidiLinkButtonState = inState; }
    int GetMidiLinkButtonState() const noexcept { return mMidiLinkButtonState; }
    void SetMidiFocusButtonState(int inState) noexcept { mMidiFocusButtonState = inState; }
    int GetMidiFocusButtonState() const noexcept { return mMidiFocusButtonState; }
    void SetIndicator(int32_t inIndicator) noexcept { mHardwareIndicator = inIndicator; }
    int32_t GetIndicator() const noexcept { return mHardwareIndicator; }
    const std::string& GetBrowseLabel() const noexcept { return mBrowseLabel; }
    void SetBrowseLabel(std::string inLabel);

private:
    Flags mFlags;
    std::string mBrowseLabel;
    std::string mHardwareControllerName;
    int mMidiLinkButtonState = 0;
    int mMidiFocusButtonState = 0;
    int32_t mHardwareIndicator = 0;
};

} // namespace Velmora::JuceVelmoraLib
