#include "VST3/EditorVisibility.h"

namespace Velmora::WrapperLib {

bool EditorVisibility::IsVisible(uint32_t inSlot) const noexcept
{
    return inSlot < kSlotCount && (mFlags[inSlot].load(std::memory_order_relaxed) & 1) != 0;
}

void EditorVisibility::SetVisible(uint32_t inSlot, bool inVisible) noexcept
{
    if (inSlot >= kSlotCount)
        return;
    if (inVisible)
        mFlags[inSlot].fetch_or(1, std::memory_order_relaxed);
    else
        mFlags[inSlot].fetch_and(static_cast<uint8_t>(~1u), std::memory_order_relaxed);
}

} // namespace Velmora::WrapperLib
