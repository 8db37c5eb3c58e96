#pragma once

#include <cstddef>
#include <new>

namespace Velmora {

// Makes every page holding a byte of the memory present and writable at once, as the first write to
// each would one page fault at a time, without changing what any page holds (so pages shared with
// other data at the ends are safe). True when the system did; false where it cannot (a kernel older
// than Linux 5.14, another system): the first writes then take the faults as before. Never writes:
// a caller that must have no first fault later writes the memory itself when this answers false.
bool PrefaultMemory(const void* inBegin, size_t inSize) noexcept;

// A base for a class whose objects are large and written whole by their constructors, so that no
// later write takes a first page fault (what the audio thread writes): new has all of an object's
// pages mapped in one request first, and the constructor's writes then find them present. Where the
// system cannot, those writes take the faults as before, still ahead of the audio thread.
struct PrefaultedOnNew
{
    static void* operator new(size_t inSize) { return Mapped(::operator new(inSize), inSize); }
    static void* operator new[](size_t inSize) { return Mapped(::operator new[](inSize), inSize); }
    static void* operator new(size_t inSize, std::align_val_t inAlign)
    {
        return Mapped(::operator new(inSize, inAlign), inSize);
    }
    static void* operator new[](size_t inSize, std::align_val_t inAlign)
    {
        return Mapped(::operator new[](inSize, inAlign), inSize);
    }
    static void operator delete(void* inBlock) noexcept { ::operator delete(inBlock); }
    static void operator delete[](void* inBlock) noexcept { ::operator delete[](inBlock); }
    static void operator delete(void* inBlock, std::align_val_t inAlign) noexcept
    {
        ::operator delete(inBlock, inAlign);
    }
    static void operator delete[](void* inBlock, std::align_val_t inAlign) noexcept
    {
        ::operator delete[](inBlock, inAlign);
    }

private:
    static void* Mapped(void* inBlock, size_t inSize) noexcept
    {
        PrefaultMemory(inBlock, inSize);
        return inBlock;
    }
};

} // namespace Velmora
