#pragma once

// The platform's default floating-point environment with denormal numbers flushed to zero, for the
// life of a scope; the caller's environment comes back afterwards. A scope opened inside another
// finds the word already set and leaves it alone (the control word's load is the costly part), and
// puts it back only when the code it guards left another one behind.

#if defined(__SSE__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace Velmora::WrapperLib {

class DenormalsFlushed
{
public:
#if defined(__SSE__)
    // MXCSR: all exceptions masked, round to nearest, plus flush-to-zero and denormals-are-zero.
    static constexpr unsigned kDefaultControl = 0x1F80;
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kFlushed = kDefaultControl | kFlushToZero | kDenormalsAreZero;
    // The low six bits are sticky exception flags, status rather than control.
    static constexpr unsigned kControlBits = 0xFFC0;

    DenormalsFlushed() noexcept : mSaved(_mm_getcsr())
    {
        if ((mSaved & kControlBits) != kFlushed)
            _mm_setcsr(kFlushed);
    }
    // A scope that changed the word gives it back without reading it first (whatever the guarded code
    // left differs from the caller's, or is the caller's own again); one that found it set reads it
    // to see whether the guarded code left another one behind.
    ~DenormalsFlushed()
    {
        if ((mSaved & kControlBits) != kFlushed || (_mm_getcsr() & kControlBits) != kFlushed)
            _mm_setcsr(mSaved);
    }

private:
    unsigned mSaved;
#else
    DenormalsFlushed() noexcept
    {
        std::fegetenv(&mSaved);
        std::fesetenv(FE_DFL_ENV);
    }
    ~DenormalsFlushed()
    {
        std::fesetenv(&mSaved);
    }

private:
    std::fenv_t mSaved;
#endif
public:
    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

    // Inside a scope that this thread already holds: the word set again without reading it (the
    // read is the costly part), so that a guarded call never finds what the one before it left.
    static void SetAgain() noexcept
    {
#if defined(__SSE__)
        _mm_setcsr(kFlushed);
#else
        std::fesetenv(FE_DFL_ENV);
#endif
    }
};

} // namespace Velmora::WrapperLib
