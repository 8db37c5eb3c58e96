#pragma once

#include <cstdint>

namespace Velmora::WrapperLib {

class BaseController;

// Browsing the preset database and adjusting the two parts of a multi-part preset from a hardware
// controller's encoders and buttons, with spoken feedback, on the controller's parameters, preset
// manager and hardware-controller manager (message thread). Every use of the preset browser
// controller throws like the controller's reactions (std::runtime_error "The preset Browser
// Controller hasn't been created yet" without it); a missing preset manager, hardware-controller
// manager or reserved parameter makes the step do nothing.
class HardwareBrowsingServices
{
public:
    explicit HardwareBrowsingServices(BaseController& ioController) : mController(ioController) {}

    // inWrap: the browsing wraps around at the ends.
    void BrowseFilter(int32_t inSteps, bool inWrap);
    // A press starts the long-press timer; the release validates.
    void ValidateFilter(bool inPressed);
    void BrowsePreset(int32_t inSteps);
    // The release after a consumed long press loads nothing.
    void ValidatePreset(bool inPressed);
    // The two values of the browser's previous or next step.
    void ShowBrowserStep(int32_t inFirst, int32_t inSecond);
    // Whether the browsing buttons ignore moves of the change source: sources 0, 5 and 11 are served.
    bool IgnoresSource(uint32_t inSource) const;

    // The first or second part (any other number means the second); semitones, or else octaves.
    void IncrementPartTranspose(int32_t inPart, int32_t inSteps, bool inSemitones);
    // Parts 1 and 2 only; held to the channel list.
    void IncrementPartMidiChannel(int32_t inPart, int32_t inSteps);
    // The range field the hardware-controller manager has selected.
    void IncrementPartKeyRange(int32_t inSteps);
    void CycleControlledPart();

    // A validate button was held past the long press (its release then loads nothing).
    bool IsValidateLongPressConsumed() const noexcept { return mValidateLongPressConsumed; }
    void SetValidateLongPressConsumed(bool inConsumed) noexcept { mValidateLongPressConsumed = inConsumed; }
    // The part the hardware controls (0, 1 or 2).
    int32_t GetHardwarePart() const noexcept { return mHardwarePart; }
    void SetHardwarePart(int32_t inPart) noexcept { mHardwarePart = inPart; }

private:
    BaseController& mController;
    bool mValidateLongPressConsumed = false;
    int32_t mHardwarePart = 0;
};

} // namespace Velmora::WrapperLib
