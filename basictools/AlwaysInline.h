#pragma once

// Asks the compiler to take a function in line where link-time optimisation would leave a call:
// on the audio path's short blocks such a call can cost as much as the work it does.
// VELMORA_COLD keeps a rarely taken path, such as one that logs, out of its caller: taken in line,
// its code would crowd the hot path's registers.
#if defined(__GNUC__)
#define VELMORA_ALWAYS_INLINE [[gnu::always_inline]] inline
#define VELMORA_COLD [[gnu::cold, gnu::noinline]]
#else
#define VELMORA_ALWAYS_INLINE inline
#define VELMORA_COLD
#endif
