#pragma once

#include <cstddef>

namespace Velmora {

// Makes every page holding a byte of the memory present and writable at once, as the first write to
// each would one page fault at a time, without changing what any page holds (so pages shared with
// other data at the ends are safe). True when the system did; false where it cannot (a kernel older
// than Linux 5.14, another system): the first writes then take the faults as before. Never writes:
// a caller that must have no first fault later writes the memory itself when this answers false.
bool PrefaultMemory(const void* inBegin, size_t inSize) noexcept;

// Writes one byte of every page of the memory with the value it holds: each page is then present,
// at the cost of a page fault each. Only for memory no other thread uses meanwhile.
void WritePagesInPlace(void* ioBegin, size_t inSize) noexcept;

// PrefaultMemory for memory no other thread uses yet, which a writer that must take no first page
// fault (the audio thread) writes later: where the system cannot map the pages ahead, they are
// written in place instead.
void PrefaultOwnedMemory(void* ioBegin, size_t inSize) noexcept;

} // namespace Velmora
