#pragma once

// Which sanitizer this translation unit is built with. gcc names them with macros, clang only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_UNDER_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define VELMORA_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_UNDER_TSAN 1
#endif
#endif
