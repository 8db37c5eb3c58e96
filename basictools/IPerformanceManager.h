#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora {

// One block's processing statistics, as the slot mixer reports them.
struct AudioStatistics
{
    float mProcessMs = 0.0f;  // the whole mixer call
    float mJobCosts[4] = {};  // nanoseconds per engine sample of each job, times 0.001; 0 when it did not run
    uint16_t mSamples = 0;    // the block's sample count (low 16 bits)
    uint16_t mInputBuses = 0; // the host's input bus count (low 16 bits)
    float mSampleRate = 0.0f;
};

// One rendered editor frame, in milliseconds: column 0 is its producer's own, then the frame, the
// message-manager lock, the repaint, the OpenGL render, the buffer swap and the GPU time (0 until
// the driver has answered). JUCE 7.0.5's OpenGL context keeps no such record, so it is ours.
struct RenderStatistics
{
    static constexpr size_t kColumns = 7;
    std::array<float, kColumns> mColumns{};
};

// Minimum, maximum and mean per column; audio fills columns 0 to 4.
struct StatisticsSummary
{
    std::array<float, 7> mMinimum{};
    std::array<float, 7> mMaximum{};
    std::array<float, 7> mMean{};
};

// What the engine host, the editor and the console report timings to and read them from; the
// developer tools implement it. The pushes and AddMeasure come from the audio and render paths:
// an implementation must neither block nor allocate there, and must copy the texts it is given
// (they live on the caller's stack).
class IPerformanceManager
{
public:
    // DumpStatistics' options.
    static constexpr uint64_t kDumpAudio = 1ull << 0;
    static constexpr uint64_t kDumpRender = 1ull << 8;
    static constexpr uint64_t kDumpNamed = 1ull << 16;
    static constexpr uint64_t kDumpFromHistories = 1ull << 24;
    static constexpr uint64_t kDumpClear = 1ull << 32;

    virtual void SetStatisticsEnabled(bool inEnabled) = 0;
    // Whether the audio path should build a record at all. Audio thread.
    virtual bool IsAudioCaptureEnabled() const noexcept = 0;
    // Bounded single-producer ring; false when it is full (the record is lost). An implementation may
    // fold consecutive blocks into one record (times summed, costs per sample averaged over the
    // samples) while its consumer lags. Audio thread.
    virtual bool PushAudioStatistics(const AudioStatistics& inRecord) noexcept = 0;
    virtual StatisticsSummary GetAudioStatistics() const = 0;
    virtual size_t GetAudioHistoryCapacity() const = 0;
    // Copies the newest min(history size, maximum) records, oldest first; returns the history size.
    virtual size_t CopyAudioHistory(AudioStatistics* outRecords, size_t inMaximum) const = 0;
    virtual bool IsRunning() const noexcept = 0;
    // Bounded single-producer ring; false when it is full. Render thread.
    virtual bool PushRenderStatistics(const RenderStatistics& inRecord) noexcept = 0;
    virtual StatisticsSummary GetRenderStatistics() const = 0;
    // Copies at most inMaximum of the render history's records, oldest first; returns the number copied.
    virtual size_t CopyRenderHistory(RenderStatistics* outRecords, size_t inMaximum) const = 0;
    virtual void AddNamedDataPoint(const char* inName, const char* inUnit, float inValue) = 0;
    // The stored unit (at most two characters) and the last value; false for an unknown name.
    virtual bool GetNamedDataPoint(const char* inName, std::array<char, 3>& outUnit, float* outValue) const = 0;
    virtual void ClearNamedDataPoints() = 0;
    virtual bool QueryReserved(std::array<uint8_t, 16>& outData) const = 0;
    virtual void StartRecording(const char* inName) = 0;
    virtual void StopRecording() = 0;
    // Writes the JSON document to the file, or into the log when the path is null or empty.
    virtual void DumpStatistics(const char* inPath, uint64_t inOptions) = 0;
    virtual ~IPerformanceManager() = default;
    // The flush thread's work.
    virtual void Flush() = 0;
    virtual void UpdateStatistics() = 0;

    // The same as DumpStatistics, telling whether the file could be written (the console reports it).
    virtual bool DumpStatisticsToFile(const std::string& inPath, uint64_t inOptions) = 0;
    // One measure from any thread, the audio path included: never locks nor allocates; the flush
    // makes it a named data point. The label keeps 63 bytes.
    virtual void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) noexcept = 0;

    std::optional<float> GetNamedDataPointValue(const char* inName) const
    {
        std::array<char, 3> unit{};
        float value = 0.0f;
        return GetNamedDataPoint(inName, unit, &value) ? std::optional<float>(value) : std::nullopt;
    }
};

} // namespace Velmora
