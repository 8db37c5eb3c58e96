#pragma once

// What the tests that open a real OpenGL context (Mesa on the virtual display) need to know.

#include <cstdlib>

namespace Velmora::Testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

// Why a real context cannot be tested here; null when it can.
inline const char* RealContextSkipReason()
{
    if (std::getenv("DISPLAY") == nullptr)
        return "needs a display with GLX (scripts/test starts Xvfb)";
    if (kUnderThreadSanitizer)
        return "Mesa's render threads are not instrumented: the thread checker cannot see their ordering";
    return nullptr;
}

} // namespace Velmora::Testing
