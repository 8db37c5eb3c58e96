#pragma once

#include "basictools/IPerformanceManager.h"

namespace Velmora::Testing {

// A performance manager that keeps nothing: test doubles override what their test watches.
class NullPerformanceManager : public IPerformanceManager
{
public:
    void SetStatisticsEnabled(bool) override {}
    bool IsAudioCaptureEnabled() const noexcept override { return false; }
    bool PushAudioStatistics(const AudioStatistics&) noexcept override { return true; }
    StatisticsSummary GetAudioStatistics() const override { return {}; }
    size_t GetAudioHistoryCapacity() const override { return 0; }
    size_t CopyAudioHistory(AudioStatistics*, size_t) const override { return 0; }
    bool IsRunning() const noexcept override { return false; }
    bool PushRenderStatistics(const RenderStatistics&) noexcept override { return true; }
    StatisticsSummary GetRenderStatistics() const override { return {}; }
    size_t CopyRenderHistory(RenderStatistics*, size_t) const override { return 0; }
    void AddNamedDataPoint(const char*, const char*, float) override {}
    bool GetNamedDataPoint(const char*, std::array<char, 3>&, float*) const override { return false; }
    void ClearNamedDataPoints() override {}
    bool QueryReserved(std::array<uint8_t, 16>& outData) const override
    {
        outData.fill(0);
        return false;
    }
    void StartRecording(const char*) override {}
    void StopRecording() override {}
    void DumpStatistics(const char*, uint64_t) override {}
    bool DumpStatisticsToFile(const std::string&, uint64_t) override { return false; }
    void Flush() override {}
    void UpdateStatistics() override {}
    void AddMeasure(std::string_view, std::string_view, int64_t) noexcept override {}
};

} // namespace Velmora::Testing
