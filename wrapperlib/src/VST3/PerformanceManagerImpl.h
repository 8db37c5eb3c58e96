#pragma once

#include "VelmoraProcessor/IPerformanceManager.h"
#include "VelmoraProcessor/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::Performance {

// The timing measurements of one controller instance ("Boot first message" in seconds, engine
// creation and loads in milliseconds). Until the developer tools that show them exist, it only
// records them.
//
// Any thread, including the audio path: recording neither locks nor allocates. Each record claims
// one of a fixed number of places with an atomic counter and is published once written; records
// beyond the capacity are counted as dropped. Texts longer than a place holds are cut.
// The mixer's per-block audio statistics go, while recording is on, into a preallocated ring with
// one producer (the audio thread) and one consumer (whoever takes them).
class PerformanceManagerImpl final : public IPerformanceManager
{
public:
    static constexpr size_t kCapacity = 256;
    static constexpr size_t kLabelCapacity = 63;
    static constexpr size_t kUnitCapacity = 15;
    static constexpr size_t kStatisticsCapacity = 4096;

    struct Measure
    {
        std::string mLabel;
        std::string mUnit;
        double mValue = 0.0;
    };

    void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) override;
    // One measurement as a 32-bit float (seconds or milliseconds, as the unit says).
    void RecordMeasure(std::string_view inLabel, std::string_view inUnit, float inValue);

    // The published records in the order their places were claimed. Allocates: not for the audio path.
    std::vector<Measure> GetMeasures() const;
    // The first record of that label.
    std::optional<Measure> FindMeasure(std::string_view inLabel) const;
    size_t GetDroppedCount() const noexcept { return mDropped.load(std::memory_order_relaxed); }

    void SetAudioRecordingEnabled(bool inEnabled) noexcept { mAudioRecording.store(inEnabled, std::memory_order_relaxed); }
    bool IsAudioRecordingEnabled() const noexcept override { return mAudioRecording.load(std::memory_order_relaxed); }
    bool PushAudioStatistics(const AudioStatisticsRecord& inRecord) noexcept override;
    // The statistics pushed so far, oldest first; the ring's one consumer. Allocates.
    std::vector<AudioStatisticsRecord> TakeAudioStatistics();

    //--- Recordings (message thread). A recording turns the audio statistics on under a name; a
    // dump writes the measures, the statistics taken so far and the named data points as JSON.
    void StartRecording(const std::string& inName) override;
    void StopRecording() override;
    bool Dump(const std::string& inPath, const DumpOptions& inOptions) override;
    void CleanNamedDataPoints() override { mNamedDataPoints.clear(); }
    std::optional<float> GetNamedDataPointValue(const std::string& inName) const override;
    // A value kept under a name until cleaned (the last one given wins).
    void SetNamedDataPoint(const std::string& inName, float inValue) { mNamedDataPoints[inName] = inValue; }
    const std::string& GetRecordingName() const noexcept { return mRecordingName; }

private:
    struct Place
    {
        std::array<char, kLabelCapacity + 1> mLabel{};
        std::array<char, kUnitCapacity + 1> mUnit{};
        double mValue = 0.0;
        std::atomic<bool> mPublished{false};
    };

    void Record(std::string_view inLabel, std::string_view inUnit, double inValue) noexcept;

    std::array<Place, kCapacity> mPlaces;
    std::atomic<size_t> mNextPlace{0};
    std::atomic<size_t> mDropped{0};
    std::atomic<bool> mAudioRecording{false};
    std::string mRecordingName;
    std::map<std::string, float> mNamedDataPoints;
    std::vector<AudioStatisticsRecord> mTakenStatistics;
    std::unique_ptr<WrapperLib::SpscQueue<AudioStatisticsRecord, kStatisticsCapacity>> mStatistics =
        std::make_unique<WrapperLib::SpscQueue<AudioStatisticsRecord, kStatisticsCapacity>>();
};

} // namespace Velmora::JuceVelmoraLib::Performance
