// "Slot B": the worker that runs job 2 while the audio thread waits, and the switching of
// processing on and off that starts and stops it.
//
// The hand-off is one atomic word per job: the audio thread stores 0 (work requested) and wakes the
// worker, then spins until the worker stores 1 (done). The worker sleeps in an atomic wait on that
// word, which re-checks the value in the kernel, so a wake-up can never be lost and the audio
// thread never takes a mutex.

#include "VelmoraProcessor/PlugInsMixer.h"

#include "VelmoraProcessor/DenormalsFlushed.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/stlutils/utils.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr uint32_t kWorkerJob = 2;

void Pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// Round-robin real-time priority for the calling thread; refused (no privilege) it keeps its own.
void RaisePriority() noexcept
{
    sched_param parameters{};
    int policy = 0;
    if (pthread_getschedparam(pthread_self(), &policy, &parameters) != 0)
        return;
    const int low = sched_get_priority_min(SCHED_RR);
    const int high = sched_get_priority_max(SCHED_RR);
    if (low < 0 || high < 0)
        return;
    parameters.sched_priority = PlugInsMixer::WorkerPriority(low, high);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
}

} // namespace

void PlugInsMixer::WakeWorker(SlotJob& ioJob) noexcept
{
    ioJob.mWorkerState.store(0, std::memory_order_release);
    ioJob.mWorkerState.notify_one();
}

void PlugInsMixer::HandJobToWorker(SlotJob& ioJob)
{
    ioJob.mFailure.mFailed = false;
    WakeWorker(ioJob);
    mPerfLogger->Start(kAudioWaitCounter);
    while (ioJob.mWorkerState.load(std::memory_order_acquire) != 1)
        Pause();
    mPerfLogger->Record(kAudioWaitCounter);
}

void PlugInsMixer::SetActive(bool inActive)
{
    const bool twoSlots = SlotCount() >= 2;
    SlotJob& worker = mJobs[kWorkerJob];
    std::thread& thread = mWorkers[kWorkerJob - 1];
    if (inActive)
    {
        if (twoSlots && !mActive && !thread.joinable())
        {
            mQuit[kWorkerJob - 1].store(false, std::memory_order_release);
            worker.mWorkerState.store(0, std::memory_order_release);
            try
            {
                thread = std::thread(&PlugInsMixer::SlotThreadMain, this, kWorkerJob);
            }
            catch (const std::system_error& inError)
            {
                throw std::system_error(inError.code(), "thread constructor failed");
            }
            // Until the worker has started.
            worker.mWorkerState.wait(0, std::memory_order_acquire);
        }
        mActive = true;
        return;
    }

    if (mActive)
    {
        SlotJob& job0 = mJobs[0];
        if (job0.mActive)
        {
            mPlugInsManager.GetProcessLock(0).ReleaseFromAudioThread();
            job0.mActive = false;
        }
        job0.mRecord->mNumSamples = 0;
        mPerfLogger->Record(kCallbackCounter);
    }
    if (twoSlots && (mActive || thread.joinable()))
    {
        mQuit[kWorkerJob - 1].store(true, std::memory_order_release);
        if (thread.joinable())
        {
            WakeWorker(worker);
            thread.join();
        }
        for (uint32_t slot = 0; slot < EngineTransitionRecord::kSlotCount; ++slot)
        {
            if (slot != 0)
                mPlugInsManager.GetProcessLock(slot).ReleaseFromAudioThread();
            mPlugInsManager.GetSwapLock(slot).ReleaseFromAudioThread();
        }
        for (SlotJob& job : mJobs)
            job.mActive = false;
    }
    mActive = false;
}

void PlugInsMixer::SlotThreadMain(uint32_t inJob)
{
    RaisePriority();
    SetCurrentThreadName(inJob == 1 ? "Slot A" : "Slot B");
    RealtimeThreadScope realtime;
    // The worker's own word for its life: its engine blocks find it set.
    const DenormalsFlushed denormalsFlushed;
    SlotJob& job = mJobs[inJob];
    std::atomic<bool>& quit = mQuit[inJob - 1];
    mWorkerAlive.store(true, std::memory_order_release);
    job.mWorkerState.store(1, std::memory_order_release);
    job.mWorkerState.notify_all();
    for (;;)
    {
        job.mWorkerState.wait(1, std::memory_order_acquire);
        if (quit.load(std::memory_order_acquire))
            break;
        if (job.mActive)
        {
            if (mWorkerRunHook.mBefore != nullptr)
                mWorkerRunHook.mBefore(mWorkerRunHook.mContext);
            // An engine's exception ends here: the audio thread silences the block and hands the
            // exception on.
            try
            {
                const int64_t duration = RunJobEngine(job);
                // The load of "Slot B" in this block, which the audio thread publishes.
                const ProcessDataWithBuffers& record = *job.mRecord;
                if (record.mNumSamples > 0)
                    job.mLoad =
                        static_cast<float>(static_cast<double>(duration / 1000) * record.mTransport.mSampleRate /
                                           (static_cast<double>(record.mNumSamples) * 1'000'000.0));
            }
            catch (const std::exception& inError)
            {
                job.mFailure.Note(inError.what());
            }
            catch (...)
            {
                job.mFailure.Note(nullptr);
            }
            if (mWorkerRunHook.mAfter != nullptr)
                mWorkerRunHook.mAfter(mWorkerRunHook.mContext);
        }
        job.mWorkerState.store(1, std::memory_order_release);
    }
    mWorkerAlive.store(false, std::memory_order_release);
    job.mWorkerState.store(1, std::memory_order_release);
    job.mWorkerState.notify_all();
}

} // namespace Velmora::WrapperLib
