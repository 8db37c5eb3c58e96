#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora
{

// One block's processing statistics, as the slot mixer reports them.
struct AudioStatisticsRecord
{
    float mProcessMs = 0.0f;       // the whole mixer call
    float mJobCosts[4] = {};       // nanoseconds per engine sample of each job, times 0.001; 0 when it did not run
    uint16_t mSamples = 0;         // the block's sample count (low 16 bits)
    uint16_t mInputBuses = 0;      // the host's input bus count (low 16 bits)
    float mSampleRate = 0.0f;
};

// What the engine host reports its timings to; the developer tools implement it. The engine
// handler reports asynchronous engine loads from the audio path, so an implementation must take
// the texts as given (they live on the caller's stack) and must not block.
class IPerformanceManager
{
public:
    virtual ~IPerformanceManager() = default;

    // One measure: what was measured, its unit ("ms") and the value.
    virtual void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) = 0;
    // Whether audio statistics are being recorded. Audio thread: must not block.
    virtual bool IsAudioRecordingEnabled() const noexcept = 0;
    // Copies the record into a bounded single-producer ring; false when it is full. Audio thread.
    virtual bool PushAudioStatistics(const AudioStatisticsRecord& inRecord) noexcept = 0;

    //--- Recordings, as the remote console drives them (message thread).
    // What a dump writes: the two groups of statistics, the named data points, and the measures.
    struct DumpOptions
    {
        bool mAudioStatistics = true;
        bool mMeasures = true;
        bool mNamedDataPoints = true;
        bool mClearAfterDump = true;
    };
    virtual void StartRecording(const std::string& inName) = 0;
    // Logs "Stopped recording, but no recording was started." when none runs.
    virtual void StopRecording() = 0;
    // False when the file cannot be written.
    virtual bool Dump(const std::string& inPath, const DumpOptions& inOptions) = 0;
    virtual void CleanNamedDataPoints() = 0;
    virtual std::optional<float> GetNamedDataPointValue(const std::string& inName) const = 0;
};

} // namespace Velmora
