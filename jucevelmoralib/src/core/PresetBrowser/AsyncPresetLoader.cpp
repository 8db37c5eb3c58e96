#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <pthread.h>

#include <chrono>
#include <optional>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/PresetBrowser/AsyncPresetLoader.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kCategory = "preset";

// Status of a request for the toolbar.
constexpr int kStatusLoaded = 0;
constexpr int kStatusNoFile = 1;
constexpr int kStatusRefused = 2;

} // namespace

AsyncPresetLoader::AsyncPresetLoader(IPresetManager& inPresetManager) : PresetLoader(inPresetManager) {}

AsyncPresetLoader::~AsyncPresetLoader()
{
    Stop();
}

void AsyncPresetLoader::Start()
{
    if (mThread.joinable())
        return;
    mStop = false;
    try
    {
        mThread = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
        VELMORA_THROW_FILE("thread constructor failed");
    }
}

void AsyncPresetLoader::Stop()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
        mRing.clear();
    }
    mWake.notify_all();
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
}

bool AsyncPresetLoader::WouldSkip(const PresetToLoadInfo& inInfo) const
{
    if (ShouldAbandon())
        return true;
    if (!inInfo.mAsync)
        return false;
    std::lock_guard lock(mMutex);
    for (const PresetToLoadInfo& waiting : mRing)
        if (waiting.mSlot == inInfo.mSlot)
            return true;
    return false;
}

size_t AsyncPresetLoader::GetQueuedCount() const
{
    std::lock_guard lock(mMutex);
    return mRing.size();
}

bool AsyncPresetLoader::HasWork() const
{
    std::lock_guard lock(mMutex);
    return mBusy.load() || !mRing.empty();
}

void AsyncPresetLoader::RequestLoad(const PresetToLoadInfo& inInfo)
{
    if (inInfo.mAsync)
    {
        {
            std::lock_guard lock(mMutex);
            if (mStop)
                return;
            if (mRing.size() >= kRingSize)
            {
                VLOG_AT(kCategory, CLog::kError, "Preset load request dropped, ", kRingSize,
                        " requests are waiting: ", inInfo.mPresetPath);
                return;
            }
            mRing.push_back(inInfo);
        }
        mWake.notify_one();
        return;
    }

    // Synchronous: what waits is cancelled, what runs gives up, and the load happens here. The
    // requests given up report nothing: none of them failed.
    {
        std::lock_guard lock(mMutex);
        mRing.clear();
        mCancel = true;
    }
    while (mBusy.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWaitMs));
    mCancel = false;
    PresetLoader::RequestLoad(inInfo);
}

int AsyncPresetLoader::LoadStep1(const PresetData& inPreset, const PresetToLoadInfo& inInfo,
                                 IPresetParamWrapper& ioWrapper)
{
    if (WouldSkip(inInfo))
        return kStepSkipped;

    IPresetManager& manager = GetPresetManager();
    manager.SetSlotInstruments(inPreset, inInfo.mSlot);
    CTiming timing("Load '" + inPreset.mId.mName + "' Step 1 " + (inInfo.mAsync ? "Async" : "Sync"), "timing",
                   CLog::kInfo, true);
    return LoadPreset(inPreset, inInfo.mSlot, ioWrapper, manager.IsRestoringState(), inInfo.mAsync) ? kStepLoaded
                                                                                                    : kStepFailed;
}

void AsyncPresetLoader::Run()
{
    pthread_setname_np(pthread_self(), "AsyncPresetLoad");
    // Only this thread (and a synchronous load while it runs) sees the loading table set.
    ScopedPresetLoaderMark mark;
    for (;;)
    {
        PresetToLoadInfo info;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStop.load() || !mRing.empty(); });
            if (mStop)
                return;
            info = std::move(mRing.front());
            mRing.pop_front();
            mBusy = true;
        }
        const bool prepared = Serve(info);
        // Idle before the stamp: a state saved meanwhile waits for loads, not for the library.
        mBusy = false;
        if (prepared)
            StampOpening(info);
    }
}

bool AsyncPresetLoader::Serve(const PresetToLoadInfo& inInfo)
{
    // The toolbar answers a refusal with a message: a request passed over for a newer one of its
    // slot, or cancelled, reports nothing (the one that replaces it reports), and neither does a
    // file the browser was already told is unreadable.
    std::optional<int> status = kStatusRefused;
    bool prepared = false;
    try
    {
        PresetData preset;
        const int code = InitPresetToLoad(inInfo, preset, false);
        prepared = code == kReady;
        if (prepared)
        {
            if (ApplyPresetToLoad(inInfo, preset))
                status = kStatusLoaded;
            else if (WouldSkip(inInfo))
                status.reset();
        }
        else if (code == kFileMissing)
            status = kStatusNoFile;
        else if (WasUnreadableReported())
            status.reset();
    }
    catch (const std::exception& error)
    {
        VLOG_AT(kCategory, CLog::kError, "Preset load failed: ", error.what(), " ", inInfo.mPresetPath);
    }
    catch (...)
    {
        VLOG_AT(kCategory, CLog::kError, "Preset load failed: ", inInfo.mPresetPath);
    }
    SetLoading(false);
    if (status)
        ReportStatus(*status);
    return prepared;
}

void AsyncPresetLoader::ReportStatus(int inStatus)
{
    IPresetManager& manager = GetPresetManager();
    manager.RunOnMessageThread(
        [&manager, inStatus]
        {
            if (manager.HasPresetBrowserController())
                manager.GetPresetBrowserController()->OnPresetLoadStatus(inStatus);
        });
}

} // namespace Velmora::JuceVelmoraLib
