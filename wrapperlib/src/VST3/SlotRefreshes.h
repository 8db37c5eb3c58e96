#pragma once

#include <cstdint>
#include <functional>

namespace Velmora::WrapperLib {

class BaseController;
class SlotTables;

// A slot's values re-announced to their listeners after a load or on request (message thread): the
// slots marked for a refresh, the run over those pending (each through the controller's SetPresetLoadingParam,
// which a product may extend), the end of a preset load that follows it, and the slot's MIDI
// settings and mappings reloaded. It keeps nothing of its own: the pending marks are the live slot
// records'.
class SlotRefreshes
{
public:
    SlotRefreshes(BaseController& ioController, SlotTables& ioTables) noexcept
        : mController(ioController), mTables(ioTables)
    {
    }
    SlotRefreshes(const SlotRefreshes&) = delete;
    SlotRefreshes& operator=(const SlotRefreshes&) = delete;

    // Marks the slot (slot 0: every slot) for a refresh and runs the refresh of pending slots.
    void Request(uint32_t inSlot, int32_t inSource);
    // Re-announces the slots whose refresh is pending: slot 0 or kNoParamId means every slot with an
    // instrument in order, any other slot only that one. Source 4 then finishes a preset load, which
    // needs the preset browser (std::runtime_error without it).
    void RefreshPending(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback);
    // Re-announces the slot's parameters by the source's rules, calling the callback between the
    // host-visible and the internal ones; slots 1 and 2 bracket it with their "PresetLoading"
    // parameter. Clears the slot's refresh-pending flag.
    void Refresh(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback);
    // The slot's mappings reload and the assign mode ends; a loaded record of slot 0 that carries a
    // MIDI configuration makes it the current one, unless a restored state is being applied (it
    // applies its own).
    void ReloadMidiSettings(uint32_t inSlot, bool inApplyingStateRecord);

private:
    // The end of a load: a part mode follows the part that alone has an instrument; without one
    // the part GUIs are built again.
    void UpdatePartMode();

    BaseController& mController;
    SlotTables& mTables;
};

} // namespace Velmora::WrapperLib
