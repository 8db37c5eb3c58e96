#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <cstdint>
#include <optional>

namespace Velmora::WrapperLib {

class BaseController;

// Matching a changed parameter against reserved ones that an instrument may not have.
namespace ReservedIds {

inline bool Is(const std::optional<ParamId>& inParam, ParamId inId)
{
    return inParam && *inParam == inId;
}

// A run of identifiers after the parameter: its offset, or none.
inline std::optional<uint32_t> OffsetIn(const std::optional<ParamId>& inFirst, ParamId inId, uint32_t inCount)
{
    if (!inFirst || inId < *inFirst || inId - *inFirst >= inCount)
        return std::nullopt;
    return inId - *inFirst;
}

} // namespace ReservedIds

// The controller's reactions to its reserved parameters of slot 0, one step per row family of its
// dispatch (message thread): MIDI learn and the hardware controller's choice, the GUI settings,
// browsing, parts and buttons from the hardware, and the switches of the processing side. It works
// on the controller's public face and keeps what the reactions store. Rows that use the preset
// browser throw std::runtime_error "The preset Browser Controller hasn't been created yet" without it.
class ReservedReactions
{
public:
    explicit ReservedReactions(BaseController& ioController) : mController(ioController) {}
    ReservedReactions(const ReservedReactions&) = delete;
    ReservedReactions& operator=(const ReservedReactions&) = delete;

    // The steps, in the order the controller tries them; true when the row applied.
    bool ReactToInternalAndGui(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    bool ReactToBrowsing(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    bool ReactToParts(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    bool ReactToHardwareButtons(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    bool ReactToSettings(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource);
    // The pick-up mode of every assigned control follows the "MIDITakeOverMode" item of inValue.
    void ApplyTakeoverMode(ParamId inId, float inValue);
    // The validate and part buttons' long-press timers; other timers are not the reactions'.
    void OnLongPressTimer(int inTimerId);

    // Hardware part control goes to part 1, part 2 (both may be set).
    void SetHardwarePartRouting(bool inPart1, bool inPart2) noexcept
    {
        mRouteToPart1 = inPart1;
        mRouteToPart2 = inPart2;
    }
    bool IsFilterPresetActive() const noexcept { return mFilterPresetActive; }
    bool IsFilterCategoryActive() const noexcept { return mFilterCategoryActive; }
    int32_t GetFrameLimit() const noexcept { return mFrameLimit; }

private:
    void ChooseHardwareController(const ParamValue& inValue, ParamChangeSource inSource);
    void StepPartsFromHardware(int32_t inSteps, bool inSemitones);
    void OnPartButton(float inValue);

    BaseController& mController;
    bool mPartButtonLongPress = false;
    bool mRouteToPart1 = false;
    bool mRouteToPart2 = false;
    bool mFilterPresetActive = false;
    bool mFilterCategoryActive = false;
    bool mLatencyFlag = false;
    int32_t mFrameLimit = 1;
};

} // namespace Velmora::WrapperLib
