#pragma once

// The refreshes that follow the library's start-up task: each after the first is a message of its own
// behind those queued, so a host call waiting for the message thread waits for one refresh, not for
// them all. A newer completion drops the steps of an older one, and a step still queued when the
// watch is gone finds its token expired and does nothing. Message thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

class BrowserLibraryWatch
{
public:
    // Runs the refresh numbered inStep of a completion; false when it was the last.
    using Refresh = std::function<bool(size_t inStep)>;

    // inManager posts the steps; null, or one that does not post (test programs), runs them at once.
    BrowserLibraryWatch(IPresetManager* inManager, Refresh inRefresh) noexcept;
    BrowserLibraryWatch(const BrowserLibraryWatch&) = delete;
    BrowserLibraryWatch& operator=(const BrowserLibraryWatch&) = delete;

    // A new completion: its first refresh now, the next ones later.
    void BeginCompletion();
    // Runs the step as a message of its own behind those queued, or at once where the manager does
    // not post; dropped when the watch is gone first. An error it throws is logged.
    void RunLater(std::function<void()> inStep);

private:
    void Continue(uint64_t inRun, size_t inStep);

    IPresetManager* mManager;
    Refresh mRefresh;
    // The completion under way, and what a posted step checks before it touches its owner.
    uint64_t mCompletionRun = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Velmora::JuceVelmoraLib
