#pragma once

#include <cstddef>

namespace Velmora {

// Makes every page holding a byte of the memory present and writable at once, as the first write to
// each would one page fault at a time, without changing what any page holds (so pages shared with
// other data at the ends are safe). True when the system did; false where it cannot (a kernel older
// than Linux 5.14, another system): the first writes then take the faults as before. Never writes:
// a caller that must have no first fault later writes the memory itself when this answers false.
bool PrefaultMemory(const void* inBegin, size_t inSize) noexcept;

} // namespace Velmora
