#include "VST3/PerformanceManagerImpl.h"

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

} // namespace Velmora::JuceVelmoraLib::Performance
