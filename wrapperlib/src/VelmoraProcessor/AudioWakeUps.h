#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace juce {
class AsyncUpdater;
} // namespace juce

namespace Velmora::WrapperLib {

// Lets an audio thread bring a sleeping message-thread timer back without a lock, an allocation or
// a posted message of its own: JUCE's message posting locks and may allocate. One thread per
// process ("AudioWakeUps") sleeps on a futex word with no time-out; a request sets its target's flag
// and bumps the word (a futex wake only while that thread sleeps); the thread then triggers the
// async update of every target that asked, on the message thread. The thread runs while at least
// one target is registered.
class AudioWakeUps
{
public:
    // One requester's wake-up: its flag, and the update it triggers while registered.
    class Target
    {
    public:
        Target() = default;
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;

    private:
        friend class AudioWakeUps;
        std::atomic<bool> mAsked{false};
        juce::AsyncUpdater* mUpdater = nullptr;
    };

    static AudioWakeUps& Get();

    // Message thread. Remove returns once no trigger of the target's update runs.
    void Add(Target& ioTarget, juce::AsyncUpdater& inUpdater);
    void Remove(Target& ioTarget);

    // Any thread, the audio thread included: no lock, no allocation. A request before Add, or after
    // Remove, triggers nothing.
    void Request(Target& ioTarget) noexcept;

    bool IsThreadRunning() const;

    ~AudioWakeUps();

private:
    AudioWakeUps() = default;
    void Run();
    void StopThread(std::unique_lock<std::mutex>& ioLock);

    mutable std::mutex mMutex;
    std::vector<Target*> mTargets;
    std::thread mThread;
    bool mStop = false;
    std::atomic<uint32_t> mWord{0};
};

} // namespace Velmora::WrapperLib
