#include "VST3/PerformanceManagerImpl.h"

#include "basictools/CLog.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <algorithm>

namespace Velmora::JuceVelmoraLib::Performance {

namespace {

template <size_t N>
void CopyCut(std::string_view inText, std::array<char, N>& outText) noexcept
{
    const size_t length = std::min(inText.size(), N - 1);
    std::copy_n(inText.data(), length, outText.data());
    outText[length] = '\0';
}

} // namespace

void PerformanceManagerImpl::Record(std::string_view inLabel, std::string_view inUnit, double inValue) noexcept
{
    const size_t index = mNextPlace.fetch_add(1, std::memory_order_relaxed);
    if (index >= kCapacity)
    {
        mDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Place& place = mPlaces[index];
    CopyCut(inLabel, place.mLabel);
    CopyCut(inUnit, place.mUnit);
    place.mValue = inValue;
    place.mPublished.store(true, std::memory_order_release);
}

void PerformanceManagerImpl::AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue)
{
    Record(inLabel, inUnit, static_cast<double>(inValue));
}

void PerformanceManagerImpl::RecordMeasure(std::string_view inLabel, std::string_view inUnit, float inValue)
{
    Record(inLabel, inUnit, inValue);
}

bool PerformanceManagerImpl::PushAudioStatistics(const AudioStatisticsRecord& inRecord) noexcept
{
    return mStatistics->Push(inRecord);
}

std::vector<AudioStatisticsRecord> PerformanceManagerImpl::TakeAudioStatistics()
{
    std::vector<AudioStatisticsRecord> records;
    records.reserve(mStatistics->GetSize());
    AudioStatisticsRecord record;
    while (mStatistics->Pop(record))
        records.push_back(record);
    return records;
}

std::vector<PerformanceManagerImpl::Measure> PerformanceManagerImpl::GetMeasures() const
{
    std::vector<Measure> measures;
    const size_t claimed = std::min(mNextPlace.load(std::memory_order_relaxed), kCapacity);
    for (size_t index = 0; index < claimed; ++index)
    {
        const Place& place = mPlaces[index];
        if (place.mPublished.load(std::memory_order_acquire))
            measures.push_back({place.mLabel.data(), place.mUnit.data(), place.mValue});
    }
    return measures;
}

std::optional<PerformanceManagerImpl::Measure> PerformanceManagerImpl::FindMeasure(std::string_view inLabel) const
{
    for (Measure& measure : GetMeasures())
        if (measure.mLabel == inLabel)
            return std::move(measure);
    return std::nullopt;
}

void PerformanceManagerImpl::StartRecording(const std::string& inName)
{
    mRecordingName = inName;
    SetAudioRecordingEnabled(true);
}

void PerformanceManagerImpl::StopRecording()
{
    if (!IsAudioRecordingEnabled())
    {
        VLOG("perf", CLog::kWarning, "Stopped recording, but no recording was started.");
        return;
    }
    SetAudioRecordingEnabled(false);
    const std::vector<AudioStatisticsRecord> taken = TakeAudioStatistics();
    mTakenStatistics.insert(mTakenStatistics.end(), taken.begin(), taken.end());
}

bool PerformanceManagerImpl::Dump(const std::string& inPath, const DumpOptions& inOptions)
{
    const std::vector<AudioStatisticsRecord> taken = TakeAudioStatistics();
    mTakenStatistics.insert(mTakenStatistics.end(), taken.begin(), taken.end());
    nlohmann::json document = {{"recording", mRecordingName}};
    if (inOptions.mMeasures)
    {
        nlohmann::json& measures = document["measures"] = nlohmann::json::array();
        for (const Measure& measure : GetMeasures())
            measures.push_back({{"label", measure.mLabel}, {"unit", measure.mUnit}, {"value", measure.mValue}});
    }
    if (inOptions.mAudioStatistics)
    {
        nlohmann::json& blocks = document["audio"] = nlohmann::json::array();
        for (const AudioStatisticsRecord& record : mTakenStatistics)
            blocks.push_back({{"process_ms", record.mProcessMs},
                              {"samples", record.mSamples},
                              {"sample_rate", record.mSampleRate},
                              {"jobs", {record.mJobCosts[0], record.mJobCosts[1], record.mJobCosts[2], record.mJobCosts[3]}}});
    }
    if (inOptions.mNamedDataPoints)
        document["named_data_points"] = mNamedDataPoints;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(inPath).parent_path(), error);
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    file << document.dump(1);
    if (!file)
    {
        VLOG("perf", CLog::kError, "Could not write the performance dump ", std::filesystem::path(inPath));
        return false;
    }
    if (inOptions.mClearAfterDump)
        mTakenStatistics.clear();
    return true;
}

std::optional<float> PerformanceManagerImpl::GetNamedDataPointValue(const std::string& inName) const
{
    const auto found = mNamedDataPoints.find(inName);
    return found != mNamedDataPoints.end() ? std::optional<float>(found->second) : std::nullopt;
}

} // namespace Velmora::JuceVelmoraLib::Performance
