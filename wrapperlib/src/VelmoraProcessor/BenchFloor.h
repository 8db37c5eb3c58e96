#pragma once

// The benchmarks' floor builds: the shell's block with one group of its steps left out, so that the
// whole-path benchmarks show what each group costs. Each group is a bench tree's switch
// (VELMORA_BENCH_FLOOR_CUTS, private to this library); a plug-in built with any of them is not one
// to ship: it drops host and editor changes, notes, lagged blocks or the denormal flush.

namespace Velmora::WrapperLib {

// The parameter hand-over: the host's changes and the editor's queued values never reach the record.
#if defined(VELMORA_BENCH_CUT_PARAMETERS)
inline constexpr bool kFloorCutsParameters = true;
#else
inline constexpr bool kFloorCutsParameters = false;
#endif

// The MIDI set-up (the deferred and queued events, the input's own steps, the host's events) of a
// block that brings no host event (the block's event count is still asked), and the events' way out
// (to the host, the note states, the sender's wake-up).
#if defined(VELMORA_BENCH_CUT_MIDI)
inline constexpr bool kFloorCutsMidi = true;
#else
inline constexpr bool kFloorCutsMidi = false;
#endif

// The rebufferizer's block: a host block of the engine block's size goes to the engine directly,
// into the host's channels, without lag.
#if defined(VELMORA_BENCH_CUT_REBUFFERIZER)
inline constexpr bool kFloorCutsRebufferizer = true;
#else
inline constexpr bool kFloorCutsRebufferizer = false;
#endif

// The floating-point control word's save, flush and restore around the block and the engine blocks.
#if defined(VELMORA_BENCH_CUT_FPMODE)
inline constexpr bool kFloorCutsFloatingPointMode = true;
#else
inline constexpr bool kFloorCutsFloatingPointMode = false;
#endif

// The rebufferizer's own steps on a host block of audio alone shorter than the engine block, and
// on the one that fills it (the goal's 32-sample host blocks over 64-sample engine blocks), apart
// from the copies and the engine's call:
// the entry checks (parameter, MIDI and further-MIDI-output counts, the layout compare): the block
// goes to its path as one of the planned layout.
#if defined(VELMORA_BENCH_CUT_REBUF_ENTRY)
inline constexpr bool kFloorCutsRebufferizerEntry = true;
#else
inline constexpr bool kFloorCutsRebufferizerEntry = false;
#endif

// The counters: the pending values' look-back, the sequence, their start-over check, the blocks of
// the call.
#if defined(VELMORA_BENCH_CUT_REBUF_COUNTERS)
inline constexpr bool kFloorCutsRebufferizerCounters = true;
#else
inline constexpr bool kFloorCutsRebufferizerCounters = false;
#endif

// The engine's lagged events: the check for events due, their keeping after the run, and the
// resets of the record's event lists.
#if defined(VELMORA_BENCH_CUT_REBUF_EVENTS)
inline constexpr bool kFloorCutsRebufferizerEvents = true;
#else
inline constexpr bool kFloorCutsRebufferizerEvents = false;
#endif

// The engine record's header: the transport read and the block-start note, the transport, counts
// and position taken into the record.
#if defined(VELMORA_BENCH_CUT_REBUF_HEADER)
inline constexpr bool kFloorCutsRebufferizerHeader = true;
#else
inline constexpr bool kFloorCutsRebufferizerHeader = false;
#endif

// The null checks of the host's channel pointers before each copy.
#if defined(VELMORA_BENCH_CUT_REBUF_NULLCHECKS)
inline constexpr bool kFloorCutsRebufferizerNullChecks = true;
#else
inline constexpr bool kFloorCutsRebufferizerNullChecks = false;
#endif

// Stands for DenormalsFlushed where the floor build leaves the control word alone.
struct FloatingPointLeftAlone
{
};

} // namespace Velmora::WrapperLib
