#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// Whether each slot's editor shows: slot 0's is the editor the host opened, slots 1 and 2 the
// parts' GUIs inside it. The message thread sets it; the engine feedback reads it on its thread.
class EditorVisibility
{
public:
    static constexpr uint32_t kSlotCount = 3;

    // The slot's editor was shown or hidden; the slot must be one of the three.
    void Show(uint32_t inSlot, bool inShown) noexcept { mFlags[inSlot].exchange(inShown ? 1 : 0); }
    // False for a slot beyond the three.
    bool IsShown(uint32_t inSlot) const noexcept { return inSlot < kSlotCount && mFlags[inSlot].load() != 0; }
    // Bit 0 of the slot's byte, which the editor sets while the slot's view is shown (relaxed: the
    // engine feedback only filters with it); a slot beyond the three is never visible.
    bool IsVisible(uint32_t inSlot) const noexcept;
    void SetVisible(uint32_t inSlot, bool inVisible) noexcept;

private:
    std::array<std::atomic<uint8_t>, kSlotCount> mFlags{};
};

} // namespace Velmora::WrapperLib
