#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/CLog.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

namespace Velmora::JuceVelmoraLib::Performance {

namespace {

const std::chrono::steady_clock::time_point kLoadTime = std::chrono::steady_clock::now();
constexpr std::string_view kThreadName = "PerformanceManagers";
// How long the thread sleeps at most: while real-time threads queue records (which wake it only once
// a ring fills up to kRealtimeWakeRecords), and otherwise.
constexpr std::chrono::milliseconds kRealtimeLookInterval{10};
constexpr std::chrono::milliseconds kIdleLookInterval{1000};

template <size_t N> void CopyCut(std::string_view inText, std::array<char, N>& outText) noexcept
{
    const size_t length = std::min(inText.size(), N - 1);
    std::copy_n(inText.data(), length, outText.data());
    outText[length] = '\0';
}

std::string LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

// Names come from anywhere (a console client names recordings): the document stays valid JSON.
void AppendEscaped(std::string& ioText, std::string_view inValue)
{
    for (const char c : inValue)
    {
        if (c == '"' || c == '\\')
        {
            ioText += '\\';
            ioText += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            ioText += escaped;
        }
        else
            ioText += c;
    }
}

void AppendFloat(std::string& ioText, float inValue)
{
    if (!std::isfinite(inValue))
    {
        ioText += "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(inValue));
    ioText += text;
}

void AppendDataPoint(std::string& ioText, bool& ioFirst, std::string_view inName, std::string_view inUnit,
                     const std::function<void(std::string&)>& inValues)
{
    if (!ioFirst)
        ioText += ',';
    ioFirst = false;
    ioText += "            {\n              \"name\": \"";
    AppendEscaped(ioText, inName);
    ioText += "\",\n              \"unit\": \"";
    AppendEscaped(ioText, inUnit);
    ioText += "\",\n              \"values\":[";
    inValues(ioText);
    ioText += "]\n            }\n";
}

template <typename T, typename Field>
void AppendColumn(std::string& ioText, const std::vector<const T*>& inRecords, Field&& inField)
{
    for (size_t index = 0; index < inRecords.size(); ++index)
    {
        if (index > 0)
            ioText += ',';
        AppendFloat(ioText, inField(*inRecords[index]));
    }
}

template <typename T, typename Column>
void Summarise(const CircularHistory<T>& inHistory, size_t inColumns, Column&& inColumn, StatisticsSummary& outSummary)
{
    if (inHistory.Size() == 0)
        return;
    for (size_t column = 0; column < inColumns; ++column)
    {
        float minimum = std::numeric_limits<float>::max();
        float maximum = std::numeric_limits<float>::lowest();
        float mean = 0.0f;
        for (size_t index = 0; index < inHistory.Size(); ++index)
        {
            const float x = inColumn(inHistory.At(index), column);
            minimum = std::min(minimum, x);
            maximum = std::max(maximum, x);
            const float i = static_cast<float>(index + 1);
            mean = (mean * (i - 1.0f) + x) / i;
        }
        outSummary.mMinimum[column] = minimum;
        outSummary.mMaximum[column] = maximum;
        outSummary.mMean[column] = mean;
    }
}

float AudioColumn(const AudioStatistics& inRecord, size_t inColumn)
{
    return inColumn == 0 ? inRecord.mProcessMs : inRecord.mJobCosts[inColumn - 1];
}

} // namespace

//--- PriorityInheritingMutex

PriorityInheritingMutex::PriorityInheritingMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

PriorityInheritingMutex::~PriorityInheritingMutex()
{
    pthread_mutex_destroy(&mMutex);
}
void PriorityInheritingMutex::lock()
{
    pthread_mutex_lock(&mMutex);
}
void PriorityInheritingMutex::unlock()
{
    pthread_mutex_unlock(&mMutex);
}

//--- PerformanceManagerImpl

PerformanceManagerImpl::PerformanceManagerImpl() : mDateSource(LocalDate)
{
    // The audio path pushes from its first block. The editor's frames come on the render path,
    // where a first touch of a page is no harm, and only once an editor opens.
    mAudioQueue.Prefault();
    for (size_t index = 0; index < kMeasureSlots; ++index)
        mMeasures[index].mSequence.store(index, std::memory_order_relaxed);
    PerformanceManagersThread::Register(this);
}

PerformanceManagerImpl::~PerformanceManagerImpl()
{
    PerformanceManagersThread::Unregister(this);
}

bool PerformanceManagerImpl::IsAudioCaptureEnabled() const noexcept
{
    return mAudioCaptureEnabled && PerformanceManagersThread::IsRunning();
}

void PerformanceManagerImpl::SetStatisticsEnabled(bool inEnabled)
{
    mStatisticsEnabled.store(inEnabled, std::memory_order_relaxed);
    // The summaries follow at the thread's next pass, also when no record comes.
    PerformanceManagersThread::WakeUp();
}

void PerformanceManagerImpl::FoldedBlocks::Add(const AudioStatistics& inRecord) noexcept
{
    ++mBlocks;
    mSamples += inRecord.mSamples;
    mProcessMs += inRecord.mProcessMs;
    for (size_t job = 0; job < mJobCostSamples.size(); ++job)
        mJobCostSamples[job] += static_cast<double>(inRecord.mJobCosts[job]) * inRecord.mSamples;
    mLast = inRecord;
}

AudioStatistics PerformanceManagerImpl::FoldedBlocks::Record() const noexcept
{
    AudioStatistics record = mLast;
    record.mProcessMs = static_cast<float>(mProcessMs);
    record.mSamples = static_cast<uint16_t>(mSamples);
    if (mSamples != 0)
        for (size_t job = 0; job < mJobCostSamples.size(); ++job)
            record.mJobCosts[job] = static_cast<float>(mJobCostSamples[job] / mSamples);
    return record;
}

bool PerformanceManagerImpl::PushFolded() noexcept
{
    const bool pushed = mAudioQueue.TryPush(mFolded.Record());
    mFolded = FoldedBlocks();
    return pushed;
}

bool PerformanceManagerImpl::PushAudioStatistics(const AudioStatistics& inRecord) noexcept
{
    const size_t queued = mAudioQueue.CountQueued();
    bool pushed = true;
    if (mFolded.mBlocks == 0 && queued < kFoldFromRecords)
        pushed = mAudioQueue.TryPush(inRecord);
    else
    {
        // The blocks stay in order: a fold goes before the block that would take it past a record's
        // sample count, and the block that finds the ring drained ends its fold.
        if (mFolded.mBlocks != 0 && mFolded.mSamples + inRecord.mSamples > kFoldedSamples)
            pushed = PushFolded();
        mFolded.Add(inRecord);
        if (queued < kFoldFromRecords)
            pushed = PushFolded() && pushed;
    }
    PerformanceManagersThread::WakeUp(mAudioQueue.CountQueued() >= kRealtimeWakeRecords);
    return pushed;
}

bool PerformanceManagerImpl::HasPendingRecords() const
{
    std::lock_guard lock(mLock);
    return !mAudioQueue.IsEmpty() || !mRenderQueue.IsEmpty() ||
           mMeasures[mMeasureRead % kMeasureSlots].mSequence.load(std::memory_order_acquire) == mMeasureRead + 1;
}

bool PerformanceManagerImpl::PushRenderStatistics(const RenderStatistics& inRecord) noexcept
{
    if (inRecord.mColumns[6] != 0.0f && mFirstPaintPending.load(std::memory_order_relaxed))
    {
        // One-off: the first frame the GPU has measured.
        mFirstPaintPending.store(false, std::memory_order_relaxed);
        try
        {
            AddNamedDataPoint("First onscreen paint", "s", PerformanceManagersThread::SecondsSinceLoad());
        }
        catch (...)
        {
        }
    }
    const bool pushed = mRenderQueue.TryPush(inRecord);
    PerformanceManagersThread::WakeUp(mRenderQueue.CountQueued() >= kRealtimeWakeRecords);
    return pushed;
}

bool PerformanceManagerImpl::IsRunning() const noexcept
{
    return PerformanceManagersThread::IsRunning();
}

StatisticsSummary PerformanceManagerImpl::GetAudioStatistics() const
{
    std::lock_guard lock(mLock);
    return mAudioSummary;
}

StatisticsSummary PerformanceManagerImpl::GetRenderStatistics() const
{
    std::lock_guard lock(mLock);
    return mRenderSummary;
}

size_t PerformanceManagerImpl::GetAudioHistoryCapacity() const
{
    std::lock_guard lock(mLock);
    return mAudioHistory.Capacity();
}

size_t PerformanceManagerImpl::CopyAudioHistory(AudioStatistics* outRecords, size_t inMaximum) const
{
    std::lock_guard lock(mLock);
    mAudioHistory.CopyNewest(outRecords, inMaximum);
    return mAudioHistory.Size();
}

size_t PerformanceManagerImpl::CopyRenderHistory(RenderStatistics* outRecords, size_t inMaximum) const
{
    std::lock_guard lock(mLock);
    // A caller's room bounds the copy: the newest records that fit.
    return mRenderHistory.CopyNewest(outRecords, inMaximum);
}

void PerformanceManagerImpl::AddNamedDataPoint(const char* inName, const char* inUnit, float inValue)
{
    std::lock_guard lock(mLock);
    AddNamedDataPointLocked(inName, inUnit, inValue);
}

void PerformanceManagerImpl::AddNamedDataPointLocked(const char* inName, const char* inUnit, float inValue)
{
    if (inName == nullptr)
        return;
    NamedDataPoint& point = mNamedDataPoints[inName];
    point.mUnit = {};
    if (inUnit != nullptr)
        CopyCut(std::string_view(inUnit, strnlen(inUnit, 2)), point.mUnit);
    point.mValue = inValue;
    if (point.mCount < kMaximumCount)
        ++point.mCount;
}

bool PerformanceManagerImpl::GetNamedDataPoint(const char* inName, std::array<char, 3>& outUnit, float* outValue) const
{
    std::lock_guard lock(mLock);
    const auto found = inName != nullptr ? mNamedDataPoints.find(inName) : mNamedDataPoints.end();
    if (found == mNamedDataPoints.end())
        return false;
    outUnit = found->second.mUnit;
    if (outValue != nullptr)
        *outValue = found->second.mValue;
    return found->second.mCount != 0;
}

void PerformanceManagerImpl::ClearNamedDataPoints()
{
    std::lock_guard lock(mLock);
    mNamedDataPoints.clear();
}

bool PerformanceManagerImpl::QueryReserved(std::array<uint8_t, 16>& outData) const
{
    outData.fill(0);
    return false;
}

void PerformanceManagerImpl::StartRecording(const char* inName)
{
    std::lock_guard lock(mLock);
    if (!mActiveRecording.empty())
        VLOG("performance", CLog::kWarning,
             "Starting a new recording while another was active. Discarding previous with name:", mActiveRecording);
    mAudioRecording.clear();
    mRenderRecording.clear();
    mLastRecording.clear();
    mActiveRecording = inName != nullptr ? inName : "";
}

void PerformanceManagerImpl::StopRecording()
{
    std::lock_guard lock(mLock);
    if (mActiveRecording.empty())
        VLOG("performance", CLog::kWarning, "Stopped recording, but no recording was started.");
    mLastRecording = mActiveRecording;
    mActiveRecording.clear();
}

void PerformanceManagerImpl::AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) noexcept
{
    // Bounded queue with many producers: a slot is free when its sequence equals the position.
    size_t position = mMeasureWrite.load(std::memory_order_relaxed);
    for (;;)
    {
        MeasureSlot& slot = mMeasures[position % kMeasureSlots];
        const size_t sequence = slot.mSequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (difference == 0)
        {
            if (mMeasureWrite.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                CopyCut(inLabel, slot.mLabel);
                CopyCut(inUnit, slot.mUnit);
                slot.mValue = inValue;
                slot.mSequence.store(position + 1, std::memory_order_release);
                PerformanceManagersThread::WakeUp();
                return;
            }
        }
        else if (difference < 0)
            return; // full: the measure is lost
        else
            position = mMeasureWrite.load(std::memory_order_relaxed);
    }
}

void PerformanceManagerImpl::Flush()
{
    std::lock_guard lock(mLock);
    const bool recording = !mActiveRecording.empty();

    for (;;)
    {
        MeasureSlot& slot = mMeasures[mMeasureRead % kMeasureSlots];
        if (slot.mSequence.load(std::memory_order_acquire) != mMeasureRead + 1)
            break;
        AddNamedDataPointLocked(slot.mLabel.data(), slot.mUnit.data(), static_cast<float>(slot.mValue));
        slot.mSequence.store(mMeasureRead + kMeasureSlots, std::memory_order_release);
        ++mMeasureRead;
    }

    if (recording && mAudioRecording.capacity() == 0)
        mAudioRecording.reserve(kRecordingReserve);
    const AudioStatistics* newest = nullptr;
    AudioStatistics newestRecord;
    const size_t audioTaken = mAudioQueue.Drain(
        [&](const AudioStatistics& inRecord)
        {
            if (recording)
                mAudioRecording.push_back(inRecord);
            mAudioHistory.Push(inRecord);
            newestRecord = inRecord;
            newest = &newestRecord;
        });
    if (recording && audioTaken > 0 && mAudioRecording.size() >= kRecordingReserve)
        VLOG("performance", CLog::kWarning,
             "Reserve size was reached for recording. Recording is too long and will cause a reallocation.");
    if (newest != nullptr && newest->mSamples != 0)
    {
        // A second of blocks; at least the one, which a fold of many blocks may span alone.
        const size_t capacity = std::max<size_t>(static_cast<uint32_t>(newest->mSampleRate) / newest->mSamples, 1);
        if (capacity != mAudioHistory.Capacity())
            mAudioHistory.Resize(capacity);
    }

    if (recording && mRenderRecording.capacity() == 0)
        mRenderRecording.reserve(kRecordingReserve);
    const size_t renderTaken = mRenderQueue.Drain(
        [&](const RenderStatistics& inRecord)
        {
            if (recording)
                mRenderRecording.push_back(inRecord);
            mRenderHistory.Push(inRecord);
        });
    if (recording && renderTaken > 0 && mRenderRecording.size() >= kRecordingReserve)
        VLOG("performance", CLog::kWarning,
             "Reserve size was reached for recording. Recording is too long and will cause a reallocation.");
}

void PerformanceManagerImpl::UpdateStatistics()
{
    if (!mStatisticsEnabled.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(mLock);
    Summarise(mAudioHistory, 5, AudioColumn, mAudioSummary);
    Summarise(
        mRenderHistory, RenderStatistics::kColumns,
        [](const RenderStatistics& inRecord, size_t inColumn) { return inRecord.mColumns[inColumn]; }, mRenderSummary);
}

void PerformanceManagerImpl::SetDateSource(DateSource inSource)
{
    std::lock_guard lock(mLock);
    mDateSource = inSource ? std::move(inSource) : DateSource(LocalDate);
}

std::string PerformanceManagerImpl::BuildDocument(uint64_t inOptions) const
{
    std::lock_guard lock(mLock);
    const bool fromRecordings =
        (inOptions & kDumpFromHistories) == 0 && (!mAudioRecording.empty() || !mRenderRecording.empty());
    std::vector<const AudioStatistics*> audio;
    std::vector<const RenderStatistics*> render;
    if (fromRecordings)
    {
        for (const AudioStatistics& record : mAudioRecording)
            audio.push_back(&record);
        for (const RenderStatistics& record : mRenderRecording)
            render.push_back(&record);
    }
    else
    {
        for (size_t index = 0; index < mAudioHistory.Size(); ++index)
            audio.push_back(&mAudioHistory.At(index));
        for (size_t index = 0; index < mRenderHistory.Size(); ++index)
            render.push_back(&mRenderHistory.At(index));
    }

    std::string text = "{\n  \"testSuites\": [\n    {\n      \"name\": \"Tessary V2\",\n      \"date\": \"";
    AppendEscaped(text, mDateSource());
    text += "\",\n      \"tests\": [\n        {\n          \"name\": \"";
    AppendEscaped(text, mLastRecording.empty() ? std::string_view("Unnamed") : std::string_view(mLastRecording));
    text += "\",\n          \"dataPoints\": [\n";

    bool first = true;
    if ((inOptions & kDumpNamed) != 0)
        for (const auto& [name, point] : mNamedDataPoints)
            AppendDataPoint(text, first, name, point.mUnit.data(),
                            [&point = point](std::string& ioText) { AppendFloat(ioText, point.mValue); });
    if ((inOptions & kDumpAudio) != 0 && !audio.empty())
    {
        AppendDataPoint(
            text, first, "AudioProcessing:total time", "ms",
            [&](std::string& ioText)
            { AppendColumn(ioText, audio, [](const AudioStatistics& inRecord) { return inRecord.mProcessMs; }); });
        AppendDataPoint(text, first, "AudioProcessing:NumSamples", "count",
                        [&](std::string& ioText)
                        {
                            const bool same = std::all_of(audio.begin(), audio.end(),
                                                          [&](const AudioStatistics* inRecord)
                                                          { return inRecord->mSamples == audio.front()->mSamples; });
                            for (size_t index = 0; index < (same ? 1 : audio.size()); ++index)
                            {
                                if (index > 0)
                                    ioText += ',';
                                ioText += std::to_string(audio[index]->mSamples);
                            }
                        });
        static constexpr const char* kSlots[] = {"AudioProcessing:MainSlot", "AudioProcessing:SlotA",
                                                 "AudioProcessing:SlotB"};
        for (size_t slot = 0; slot < 3; ++slot)
            AppendDataPoint(text, first, kSlots[slot], "us/sample",
                            [&](std::string& ioText) {
                                AppendColumn(ioText, audio,
                                             [slot](const AudioStatistics& inRecord)
                                             { return inRecord.mJobCosts[slot]; });
                            });
    }
    if ((inOptions & kDumpRender) != 0)
    {
        static constexpr const char* kColumns[] = {"RenderFrame",
                                                   "RenderFrame::MessageManagerLock",
                                                   "RenderFrame::Repaint",
                                                   "RenderFrame::RenderOpenGL",
                                                   "RenderFrame::SwapBuffers",
                                                   "GPU"};
        for (size_t column = 1; column < RenderStatistics::kColumns; ++column)
            AppendDataPoint(text, first, kColumns[column - 1], "ms",
                            [&](std::string& ioText) {
                                AppendColumn(ioText, render,
                                             [column](const RenderStatistics& inRecord)
                                             { return inRecord.mColumns[column]; });
                            });
    }
    text += "          ]\n        }\n      ]\n    }\n  ]\n}\n";
    return text;
}

bool PerformanceManagerImpl::Dump(const char* inPath, uint64_t inOptions)
{
    std::lock_guard lock(mLock);
    const std::string document = BuildDocument(inOptions);
    bool written = true;
    if (inPath != nullptr && *inPath != '\0')
    {
        std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
        if (file)
            file << document;
        if (!file)
        {
            VLOG("performance", CLog::kError, "Failed to open file for write:", inPath);
            written = false;
        }
    }
    else
        VLOG("performance", CLog::kNotice, "Stats dump:\n", document);
    if ((inOptions & kDumpClear) != 0)
    {
        mAudioRecording.clear();
        mRenderRecording.clear();
        mLastRecording.clear();
    }
    return written;
}

void PerformanceManagerImpl::DumpStatistics(const char* inPath, uint64_t inOptions)
{
    Dump(inPath, inOptions);
}

bool PerformanceManagerImpl::DumpStatisticsToFile(const std::string& inPath, uint64_t inOptions)
{
    return Dump(inPath.c_str(), inOptions);
}

void PerformanceManagerImpl::RecordMeasure(std::string_view inLabel, std::string_view inUnit, float inValue)
{
    AddNamedDataPoint(std::string(inLabel).c_str(), std::string(inUnit).c_str(), inValue);
}

std::optional<PerformanceManagerImpl::Measure> PerformanceManagerImpl::FindMeasure(std::string_view inLabel)
{
    Flush();
    std::array<char, 3> unit{};
    float value = 0.0f;
    const std::string label(inLabel);
    if (!GetNamedDataPoint(label.c_str(), unit, &value))
        return std::nullopt;
    return Measure{label, unit.data(), value};
}

//--- PerformanceManagersThread

PerformanceManagersThread& PerformanceManagersThread::Instance()
{
    static PerformanceManagersThread instance;
    return instance;
}

PerformanceManagersThread::~PerformanceManagersThread()
{
    // A manager leaked past the process's end must not leave a joinable thread behind.
    if (mThread.joinable())
    {
        mExit.store(true);
        Wake();
        mThread.join();
    }
}

float PerformanceManagersThread::SecondsSinceLoad() noexcept
{
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - kLoadTime).count();
}

bool PerformanceManagersThread::IsRunning() noexcept
{
    return Instance().mRunning.load();
}

uint64_t PerformanceManagersThread::GetPassCount() noexcept
{
    return Instance().mPasses.load();
}

void PerformanceManagersThread::WakeUp(bool inRingFilling) noexcept
{
    PerformanceManagersThread& self = Instance();
    // The audio path only leaves a mark: the sleeping thread looks again at its time limit.
    if (CLog::IsRealtimeThread() && !inRingFilling)
    {
        self.mRealtimePosted.store(true, std::memory_order_relaxed);
        return;
    }
    // A read-modify-write of the flag the thread's sleep also writes by one: of the two, the later
    // sees the earlier, so either the thread sees the record just queued or this sees it asleep.
    if (self.mSleeping.fetch_add(0, std::memory_order_acq_rel) != 0)
        self.Wake();
}

void PerformanceManagersThread::Wake() noexcept
{
    mWakeWord.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, &mWakeWord, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void PerformanceManagersThread::Sleep(uint32_t inWord, std::chrono::milliseconds inLimit) noexcept
{
    // std::atomic's wait has no time limit: the futex it stands for does.
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(inLimit.count() / 1000);
    limit.tv_nsec = static_cast<long>(inLimit.count() % 1000) * 1000000L;
    syscall(SYS_futex, &mWakeWord, FUTEX_WAIT_PRIVATE, inWord, &limit, nullptr, 0);
}

bool PerformanceManagersThread::AnyPendingRecords()
{
    // Unregister holds the list while it stops the thread: never sleep then.
    if (!mListLock.try_lock())
        return true;
    bool pending = false;
    for (const PerformanceManagerImpl* manager : mManagers)
        pending = pending || manager->HasPendingRecords();
    mListLock.unlock();
    return pending;
}

void PerformanceManagersThread::Register(PerformanceManagerImpl* inManager)
{
    PerformanceManagersThread& self = Instance();
    std::lock_guard lock(self.mListLock);
    self.mManagers.push_back(inManager);
    if (self.mManagers.size() == 1 && !self.mThread.joinable())
    {
        self.mExit.store(false);
        // Running before the first push can ask: the audio path tests it to build a record.
        self.mRunning.exchange(true);
        self.mThread = std::thread([&self] { self.Run(); });
        // Linux keeps 15 characters of a thread name.
        pthread_setname_np(self.mThread.native_handle(), std::string(kThreadName).substr(0, 15).c_str());
    }
}

void PerformanceManagersThread::Unregister(PerformanceManagerImpl* inManager)
{
    PerformanceManagersThread& self = Instance();
    std::lock_guard lock(self.mListLock);
    self.mManagers.erase(std::remove(self.mManagers.begin(), self.mManagers.end(), inManager), self.mManagers.end());
    if (self.mManagers.empty() && self.mThread.joinable())
    {
        // The thread only try-locks the list: awake, it reaches its exit test within a millisecond.
        self.mExit.store(true);
        self.Wake();
        self.mThread.join();
    }
}

void PerformanceManagersThread::Run()
{
    mRunning.exchange(true);
    while (!mExit.load())
    {
        bool drained = true;
        if (mListLock.try_lock())
        {
            drained = false;
            for (PerformanceManagerImpl* manager : mManagers)
            {
                drained = manager->HasPendingRecords() || drained;
                manager->Flush();
                const auto now = std::chrono::steady_clock::now();
                if (now >= mNextStatistics)
                {
                    mNextStatistics = now + std::chrono::milliseconds(mStatisticsIntervalMs);
                    manager->UpdateStatistics();
                }
            }
            mListLock.unlock();
        }
        mPasses.fetch_add(1, std::memory_order_relaxed);
        if (drained)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Nothing came since the last pass: sleep until something does.
        const uint32_t word = mWakeWord.load(std::memory_order_acquire);
        mSleeping.exchange(1, std::memory_order_acq_rel);
        if (!mExit.load() && !AnyPendingRecords())
            Sleep(word, mRealtimePosted.exchange(false) ? kRealtimeLookInterval : kIdleLookInterval);
        mSleeping.store(0, std::memory_order_relaxed);
    }
    mRunning.exchange(false);
}

} // namespace Velmora::JuceVelmoraLib::Performance
