#pragma once

// Asks the compiler to take a function in line where link-time optimisation would leave a call:
// on the audio path's short blocks such a call can cost as much as the work it does.
#if defined(__GNUC__)
#define VELMORA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VELMORA_ALWAYS_INLINE inline
#endif
