#pragma once

#include <array>
#include <cstdint>

namespace Velmora::WrapperLib {

// The edit controller's record of engine transitions, handed to the slot mixer with every block.
// The controller's process call and the slot mixer write it in turn on the audio thread; the
// message thread learns of its progress through the slot lock words and the controller's own
// per-slot swap states. The controller's own fields go beside these.
struct EngineTransitionRecord
{
    static constexpr size_t kSlotCount = 3;

    // mKind
    static constexpr int32_t kNoTransition = 0;
    static constexpr int32_t kSwitchAtFirstNote = 1;
    static constexpr int32_t kPlayBoth = 2;
    // mState: the current engine runs; the second engine runs in its place; both run.
    static constexpr int32_t kCurrentRuns = 0;
    static constexpr int32_t kSecondRuns = 1;
    static constexpr int32_t kBothRun = 2;
    // mFadeKind
    static constexpr int32_t kNoFade = 0;
    static constexpr int32_t kFastFade = 1;
    static constexpr int32_t kSlowFade = 2;

    int32_t mKind = kNoTransition;
    std::array<int32_t, kSlotCount> mState{};
    std::array<float, kSlotCount> mGain{};
    std::array<int32_t, kSlotCount> mFadeKind{};
    float mFastStep = 0.0f; // gain lost per sample in a fast fade: 200 / sample rate
    float mSlowStep = 0.0f; // in a slow fade: 0.5 / sample rate
    bool mMultiThread = false;
    bool mPromote = false; // after this block, every slot in state 1 goes to state 2
    bool mWaitForAsyncLoad = false;
    std::array<bool, kSlotCount> mReady{};
    std::array<bool, kSlotCount> mLoading{};
    std::array<uint64_t, 2> mHeldNotes{}; // bit n: note n still down in slot 0's outgoing engine
    int32_t mHeldNoteCount = 0;
    int32_t mFadeRequest = 0; // 1: a transition-triggering parameter reached an engine
    int32_t mHostKind = 0;
    // The controller's own: the slot's engine was exchanged in this block; slot 0's fade reached
    // silence in this block.
    std::array<bool, kSlotCount> mSwapped{};
    bool mFirstSlotFadeDone = false;
};

} // namespace Velmora::WrapperLib
