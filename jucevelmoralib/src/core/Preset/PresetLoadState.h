#pragma once

#include <atomic>
#include <cstdint>

namespace Velmora::JuceVelmoraLib {

// Which thread may see the parameters of a preset being loaded. A load prepares its values in the
// controller's second (loading) table set on the preset loader's worker thread; only that thread,
// which carries the loader's mark, and only while the load state is 1, looks at those tables. Every
// other thread, and the loader outside a load, sees the live tables.

// The load-state object the preset manager owns: 1 while a preset is being loaded into the loading
// table set. Read from any thread.
struct PresetLoadState
{
    static constexpr int32_t kLoadingIntoSecondSet = 1;

    std::atomic<int32_t> mState{0};
};

// The preset loader's mark of its own thread. No other thread carries it.
inline thread_local bool tPresetLoaderThread = false;

inline bool IsPresetLoaderThread() noexcept
{
    return tPresetLoaderThread;
}

// Marks the calling thread as the preset loader's while alive (the loader's worker holds one for its
// whole life).
class ScopedPresetLoaderMark
{
public:
    ScopedPresetLoaderMark() noexcept : mPrevious(tPresetLoaderThread) { tPresetLoaderThread = true; }
    ~ScopedPresetLoaderMark() { tPresetLoaderThread = mPrevious; }
    ScopedPresetLoaderMark(const ScopedPresetLoaderMark&) = delete;
    ScopedPresetLoaderMark& operator=(const ScopedPresetLoaderMark&) = delete;

private:
    bool mPrevious;
};

} // namespace Velmora::JuceVelmoraLib
