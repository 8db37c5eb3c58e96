#pragma once

#include "basictools/IPerformanceManager.h"
#include "basictools/PrefaultMemory.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Velmora::JuceVelmoraLib::Performance {

// A recursive mutex whose holder inherits the priority of a waiter: the render thread takes it
// once, and must not wait behind a low-priority console dump.
class PriorityInheritingMutex
{
public:
    PriorityInheritingMutex();
    ~PriorityInheritingMutex();
    PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
    PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;
    void lock();
    void unlock();

private:
    pthread_mutex_t mMutex;
};

// A bounded ring with one producer and one consumer; one slot always stays free.
//
// A slot is read only after a push wrote it, so the slots start unwritten: a ring takes no memory
// until it is used, or until Prefault makes its pages present for a producer that must take no
// page fault (the audio path).
template <typename T, size_t kSlots> class SpscRing
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    void Prefault() noexcept { PrefaultOwnedMemory(mSlots, sizeof(mSlots)); }
    bool TryPush(const T& inRecord) noexcept
    {
        const size_t write = mWrite.load(std::memory_order_relaxed);
        const size_t next = (write + 1) % kSlots;
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        std::memcpy(mSlots + write * sizeof(T), &inRecord, sizeof(T));
        mWrite.store(next, std::memory_order_release);
        return true;
    }
    bool IsEmpty() const noexcept
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }
    // The producer's view of how many records wait.
    size_t CountQueued() const noexcept
    {
        return (mWrite.load(std::memory_order_relaxed) + kSlots - mRead.load(std::memory_order_acquire)) % kSlots;
    }
    // Hands every record now queued to the visitor, oldest first; returns how many.
    template <typename Visitor> size_t Drain(Visitor&& inVisitor)
    {
        size_t read = mRead.load(std::memory_order_relaxed);
        const size_t write = mWrite.load(std::memory_order_acquire);
        size_t taken = 0;
        for (; read != write; read = (read + 1) % kSlots, ++taken)
        {
            T record;
            std::memcpy(&record, mSlots + read * sizeof(T), sizeof(T));
            inVisitor(record);
        }
        mRead.store(read, std::memory_order_release);
        return taken;
    }

private:
    alignas(64) std::atomic<size_t> mWrite{0};
    alignas(64) std::atomic<size_t> mRead{0};
    alignas(T) std::byte mSlots[kSlots * sizeof(T)];
};

// A fixed-capacity history that overwrites its oldest record.
template <typename T> class CircularHistory
{
public:
    explicit CircularHistory(size_t inCapacity) : mStorage(inCapacity) {}
    size_t Capacity() const noexcept { return mStorage.size(); }
    size_t Size() const noexcept { return mSize; }
    void Push(const T& inRecord)
    {
        if (mStorage.empty())
            return;
        mStorage[(mStart + mSize) % mStorage.size()] = inRecord;
        if (mSize < mStorage.size())
            ++mSize;
        else
            mStart = (mStart + 1) % mStorage.size();
    }
    // Oldest first.
    const T& At(size_t inIndex) const { return mStorage[(mStart + inIndex) % mStorage.size()]; }
    // Copies the newest min(size, maximum) records, oldest of them first; gives how many.
    size_t CopyNewest(T* outRecords, size_t inMaximum) const
    {
        const size_t count = outRecords != nullptr ? std::min(mSize, inMaximum) : 0;
        for (size_t index = 0; index < count; ++index)
            outRecords[index] = At(mSize - count + index);
        return count;
    }
    // Keeps the newest records that fit, in order.
    void Resize(size_t inCapacity)
    {
        std::vector<T> kept(inCapacity);
        const size_t count = std::min(mSize, inCapacity);
        for (size_t index = 0; index < count; ++index)
            kept[index] = At(mSize - count + index);
        mStorage = std::move(kept);
        mStart = 0;
        mSize = count;
    }

private:
    std::vector<T> mStorage;
    size_t mStart = 0;
    size_t mSize = 0;
};

// One edit controller's measurements: audio blocks, editor frames and named data points, drained
// once per millisecond, while they come, by the process's one flush thread into recent histories
// and, between a start and a stop, into a named recording, and dumped as a JSON test-suite
// document.
//
// The pushes and AddMeasure run on the audio and render paths: they copy into fixed rings inside
// the object and never lock nor allocate. Everything else takes the manager's lock.
class PerformanceManagerImpl final : public IPerformanceManager
{
public:
    static constexpr size_t kRingSlots = 4097;
    // Records a ring holds when a push from a real-time thread wakes the draining thread: a host that
    // renders faster than real time on a busy machine then leaves that thread the rest of the ring's
    // room (3,840 blocks) to be given a processor, and at a real-time pace the thread's own look comes
    // first.
    static constexpr size_t kRealtimeWakeRecords = (kRingSlots - 1) / 16;
    // Records the audio ring holds when the audio thread starts folding its blocks into one record
    // each until the ring has drained: a draining thread kept from the processor (one shared with
    // the audio thread, a host rendering as fast as it can) then finds every block's time in the
    // ring, in the rest of its room (each fold up to kFoldedSamples, a record's 16-bit count: some
    // 20 minutes of sound at 48 kHz before the ring could fill).
    static constexpr size_t kFoldFromRecords = (kRingSlots - 1) * 3 / 4;
    static constexpr uint32_t kFoldedSamples = std::numeric_limits<decltype(AudioStatistics::mSamples)>::max();
    static constexpr size_t kMeasureSlots = 1024; // a power of two
    static constexpr size_t kLabelCapacity = 63;
    static constexpr size_t kUnitCapacity = 15;
    static constexpr size_t kRecordingReserve = 1048576;
    static constexpr size_t kInitialHistoryCapacity = 100;
    static constexpr uint16_t kMaximumCount = 65535;

    // The dump's date; tests give a fixed one.
    using DateSource = std::function<std::string()>;

    PerformanceManagerImpl();
    ~PerformanceManagerImpl() override;
    PerformanceManagerImpl(const PerformanceManagerImpl&) = delete;
    PerformanceManagerImpl& operator=(const PerformanceManagerImpl&) = delete;

    void SetStatisticsEnabled(bool inEnabled) override;
    bool IsAudioCaptureEnabled() const noexcept override;
    bool PushAudioStatistics(const AudioStatistics& inRecord) noexcept override;
    StatisticsSummary GetAudioStatistics() const override;
    size_t GetAudioHistoryCapacity() const override;
    size_t CopyAudioHistory(AudioStatistics* outRecords, size_t inMaximum) const override;
    bool IsRunning() const noexcept override;
    bool PushRenderStatistics(const RenderStatistics& inRecord) noexcept override;
    StatisticsSummary GetRenderStatistics() const override;
    size_t CopyRenderHistory(RenderStatistics* outRecords, size_t inMaximum) const override;
    void AddNamedDataPoint(const char* inName, const char* inUnit, float inValue) override;
    bool GetNamedDataPoint(const char* inName, std::array<char, 3>& outUnit, float* outValue) const override;
    void ClearNamedDataPoints() override;
    bool QueryReserved(std::array<uint8_t, 16>& outData) const override;
    void StartRecording(const char* inName) override;
    void StopRecording() override;
    void DumpStatistics(const char* inPath, uint64_t inOptions) override;
    bool DumpStatisticsToFile(const std::string& inPath, uint64_t inOptions) override;
    void Flush() override;
    void UpdateStatistics() override;
    void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) noexcept override;

    // The JSON document a dump would write now (no recording emptied).
    std::string BuildDocument(uint64_t inOptions) const;
    void SetDateSource(DateSource inSource);

    //--- For the controller and its tests.
    struct Measure
    {
        std::string mLabel;
        std::string mUnit;
        double mValue = 0.0;
    };
    void RecordMeasure(std::string_view inLabel, std::string_view inUnit, float inValue);
    // Drains the rings first, so a measure just added is found.
    std::optional<Measure> FindMeasure(std::string_view inLabel);
    // A record waits in one of the rings (the flush thread's question before it sleeps).
    bool HasPendingRecords() const;

private:
    struct NamedDataPoint
    {
        std::array<char, 3> mUnit{};
        uint16_t mCount = 0;
        float mValue = 0.0f;
    };
    struct MeasureSlot
    {
        std::atomic<size_t> mSequence{0};
        std::array<char, kLabelCapacity + 1> mLabel{};
        std::array<char, kUnitCapacity + 1> mUnit{};
        int64_t mValue = 0;
    };

    // The audio thread's fold of consecutive blocks while the ring drains.
    struct FoldedBlocks
    {
        uint32_t mBlocks = 0;
        uint32_t mSamples = 0;
        double mProcessMs = 0.0;
        std::array<double, 4> mJobCostSamples{}; // each job's cost per sample times the samples
        AudioStatistics mLast{};

        void Add(const AudioStatistics& inRecord) noexcept;
        // One record for the blocks: the times summed, the costs per sample weighted by the samples.
        AudioStatistics Record() const noexcept;
    };
    bool PushFolded() noexcept;

    bool Dump(const char* inPath, uint64_t inOptions);
    void AddNamedDataPointLocked(const char* inName, const char* inUnit, float inValue);

    mutable PriorityInheritingMutex mLock;
    std::atomic<bool> mStatisticsEnabled{false};
    bool mAudioCaptureEnabled = true;
    std::string mActiveRecording;
    std::string mLastRecording;
    SpscRing<AudioStatistics, kRingSlots> mAudioQueue;
    FoldedBlocks mFolded; // the audio thread's alone
    CircularHistory<AudioStatistics> mAudioHistory{kInitialHistoryCapacity};
    StatisticsSummary mAudioSummary;
    std::vector<AudioStatistics> mAudioRecording;
    SpscRing<RenderStatistics, kRingSlots> mRenderQueue;
    CircularHistory<RenderStatistics> mRenderHistory{kInitialHistoryCapacity};
    StatisticsSummary mRenderSummary;
    std::vector<RenderStatistics> mRenderRecording;
    std::atomic<bool> mFirstPaintPending{true};
    std::unordered_map<std::string, NamedDataPoint> mNamedDataPoints;
    // Bounded queue with many producers (loader threads, the audio path) and the flush as consumer.
    std::array<MeasureSlot, kMeasureSlots> mMeasures;
    alignas(64) std::atomic<size_t> mMeasureWrite{0};
    alignas(64) size_t mMeasureRead = 0;
    DateSource mDateSource;
};

// The one thread that drains every live manager once per millisecond while records come. A pass
// that finds nothing to drain puts it to sleep until a push or a switch of the statistics wakes it
// (a fence and, only while it sleeps, a futex wake). A push from a real-time thread leaves only a
// mark, so the sleep has a time limit, short while such records come and one second otherwise; it
// wakes the thread only once its ring holds kRealtimeWakeRecords, at a real-time pace at most once as
// audio starts (256 blocks before that second). The first registration starts it, the last unregistration stops and
// joins it.
class PerformanceManagersThread
{
public:
    static void Register(PerformanceManagerImpl* inManager);
    static void Unregister(PerformanceManagerImpl* inManager);
    static bool IsRunning() noexcept;
    // Seconds since the library was loaded.
    static float SecondsSinceLoad() noexcept;
    // Something was queued: a sleeping thread wakes; from a real-time thread only when the ring the
    // record went to holds kRealtimeWakeRecords. Lock- and allocation-free.
    static void WakeUp(bool inRingFilling = false) noexcept;
    // Passes run so far (for the tests of its sleep).
    static uint64_t GetPassCount() noexcept;

    ~PerformanceManagersThread();

private:
    PerformanceManagersThread() = default;
    static PerformanceManagersThread& Instance();
    void Run();

    void Wake() noexcept;
    // Until the word moves, a wake-up or the time limit.
    void Sleep(uint32_t inWord, std::chrono::milliseconds inLimit) noexcept;
    bool AnyPendingRecords();

    std::atomic<bool> mRunning{false};
    std::atomic<bool> mExit{false};
    std::atomic<uint32_t> mSleeping{0};
    // The word the thread sleeps on; every wake-up moves it.
    std::atomic<uint32_t> mWakeWord{0};
    // A real-time thread queued something since the thread last went to sleep.
    std::atomic<bool> mRealtimePosted{false};
    std::atomic<uint64_t> mPasses{0};
    std::mutex mListLock;
    std::vector<PerformanceManagerImpl*> mManagers;
    int64_t mStatisticsIntervalMs = 0;
    std::chrono::steady_clock::time_point mNextStatistics{};
    std::thread mThread;
};

} // namespace Velmora::JuceVelmoraLib::Performance
