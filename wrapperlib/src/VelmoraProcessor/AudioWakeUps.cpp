#include "VelmoraProcessor/AudioWakeUps.h"

#include "basictools/stlutils/utils.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace Velmora::WrapperLib {

AudioWakeUps& AudioWakeUps::Get()
{
    static AudioWakeUps wakeUps;
    return wakeUps;
}

AudioWakeUps::~AudioWakeUps()
{
    std::unique_lock lock(mMutex);
    StopThread(lock);
}

void AudioWakeUps::Add(Target& ioTarget, juce::AsyncUpdater& inUpdater)
{
    std::unique_lock lock(mMutex);
    if (std::find(mTargets.begin(), mTargets.end(), &ioTarget) == mTargets.end())
        mTargets.push_back(&ioTarget);
    ioTarget.mUpdater = &inUpdater;
    ioTarget.mAsked.store(false);
    if (!mThread.joinable())
    {
        mStop = false;
        mThread = std::thread([this] { Run(); });
    }
}

void AudioWakeUps::Remove(Target& ioTarget)
{
    std::unique_lock lock(mMutex);
    std::erase(mTargets, &ioTarget);
    ioTarget.mUpdater = nullptr;
    if (mTargets.empty())
        StopThread(lock);
}

void AudioWakeUps::StopThread(std::unique_lock<std::mutex>& ioLock)
{
    if (!mThread.joinable())
        return;
    mStop = true;
    std::thread thread = std::move(mThread);
    mWord.fetch_add(1);
    mWord.notify_one();
    // The thread takes the lock for each pass: joined without it.
    ioLock.unlock();
    thread.join();
    ioLock.lock();
}

bool AudioWakeUps::IsThreadRunning() const
{
    const std::lock_guard lock(mMutex);
    return mThread.joinable();
}

void AudioWakeUps::Request(Target& ioTarget) noexcept
{
    if (ioTarget.mAsked.exchange(true))
        return;
    mWord.fetch_add(1);
    mWord.notify_one();
}

void AudioWakeUps::Run()
{
    SetCurrentThreadName("AudioWakeUps");
    for (;;)
    {
        // Read before the pass: a request made during it changes the word, so the wait returns.
        const uint32_t seen = mWord.load();
        {
            const std::lock_guard lock(mMutex);
            if (mStop)
                return;
            for (Target* target : mTargets)
                if (target->mUpdater != nullptr && target->mAsked.exchange(false))
                    target->mUpdater->triggerAsyncUpdate();
        }
        mWord.wait(seen);
    }
}

} // namespace Velmora::WrapperLib
