#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Velmora::JuceVelmoraLib {

// The preset manager's loader: asynchronous requests wait in a ring of kRingSize and a worker
// thread ("AsyncPresetLoader", marked as the preset loader's) prepares and hands them over one by
// one; the outcome of each one that ran its course goes to the browser controller on the message
// thread, which hands it to the toolbar. A synchronous request cancels the worker's work, waits
// until it is idle and loads on the caller's thread.
//
// The worker never waits for the message thread without also watching its stop and cancel flags,
// so a synchronous load on the message thread and termination always find it idle soon.
class AsyncPresetLoader : public PresetLoader
{
public:
    static constexpr size_t kRingSize = 11;
    // Steps of a synchronous request's wait for the worker.
    static constexpr int kIdleWaitMs = 5;

    explicit AsyncPresetLoader(IPresetManager& inPresetManager);
    // Stops and joins the worker first.
    ~AsyncPresetLoader() override;

    // Starts the worker; Velmora::CException "thread constructor failed" when it cannot be made.
    void Start();

    // Asynchronous requests join the ring (a full ring drops the request, logged); a synchronous
    // one cancels what is queued and under way (they report no status) and loads here.
    void RequestLoad(const PresetToLoadInfo& inInfo) override;
    // kStepSkipped while stopping, cancelled, or when a newer request for the same slot waits;
    // otherwise the slots take the preset's instruments and the preset is written into the
    // parameters (timed "Load '<name>' Step 1 Sync|Async").
    int LoadStep1(const PresetData& inPreset, const PresetToLoadInfo& inInfo, IPresetParamWrapper& ioWrapper) override;
    // Raises the stop flag, wakes the worker and joins it. Queued requests are dropped.
    void Stop() override;
    bool IsLoading() const override { return mBusy.load(); }
    bool IsBusy() const { return mBusy.load(); }

    // Whether work in progress should give up: stopping, or cancelled by a synchronous request.
    bool ShouldAbandon() const noexcept { return mStop.load() || mCancel.load(); }
    // Whether LoadStep1 would skip the request now: abandoned, or a newer asynchronous request for
    // its slot waits.
    bool WouldSkip(const PresetToLoadInfo& inInfo) const;
    size_t GetQueuedCount() const;
    // A request waits or is under way. One look under the ring's lock: taking a request and raising
    // the busy flag happen together, so two separate looks may fall between them and see neither.
    bool HasWork() const;

private:
    void Run();
    // Prepares and hands over one request, then reports its status; whether it was prepared (its
    // opening is then stamped).
    bool Serve(const PresetToLoadInfo& inInfo);
    void ReportStatus(int inStatus);

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<PresetToLoadInfo> mRing;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mCancel{false};
    // Set under mMutex together with taking a request, so an empty ring and a clear flag mean idle.
    std::atomic<bool> mBusy{false};
    std::thread mThread;
};

} // namespace Velmora::JuceVelmoraLib
