#pragma once

// Drives one Tessary engine processor as the plug-in's engine handler does for every engine block:
// BeginBlock, the parameter values, ParametersDone, the MIDI events of the block, the block
// operation of its information version, the output parameters. Events and values are scheduled
// at absolute sample times.

#include "EngineParams.h"
#include "Synth.h"

#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmora::TessaryEngine::Testing {

struct Rendered
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::array<std::vector<float>, kStreamCount> mStreams;

    float Peak() const;
    double Mean() const; // of both channels
};

class EngineHarness
{
public:
    explicit EngineHarness(double inSampleRate = 48000.0);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Values reach the engine at the start of the next block at or after inAt.
    void Set(uint32_t inId, float inNormalised, int64_t inAt = -1);
    void SetMapped(uint32_t inId, float inValue, int64_t inAt = -1);
    void SetItem(uint32_t inId, int32_t inItem, int64_t inAt = -1);
    void Midi(uint8_t inStatus, uint8_t inData1, uint8_t inData2, int64_t inAt);
    void NoteOn(int inNote, int inVelocity, int64_t inAt, int inChannel = 0);
    void NoteOff(int inNote, int64_t inAt, int inChannel = 0);

    // Renders the next inSamples samples (whole engine blocks; the last one may be short).
    Rendered Render(int64_t inSamples);
    // Samples rendered so far.
    int64_t Now() const noexcept { return mNow; }

    // The last value the engine reported for an output parameter.
    float Reported(uint32_t inId) const;
    // How many values the engine has reported for an output parameter so far.
    int ReportCount(uint32_t inId) const;
    Processor::IProcessor_V4& Engine() noexcept { return *mEngine; }
    double SampleRate() const noexcept { return mSampleRate; }
    void SetTransport(double inTempo, bool inPlaying);

private:
    struct PendingValue
    {
        int64_t mAt;
        uint32_t mId;
        float mValue;
    };
    struct PendingEvent
    {
        int64_t mAt;
        Processor::MIDIPacket mPacket;
    };

    double mSampleRate;
    Processor::IProcessorFactory* mFactory = nullptr;
    Processor::IProcessor_V4* mEngine = nullptr;
    std::unique_ptr<Processor::ProcessDataWithBuffers> mRecord;
    std::vector<PendingValue> mValues;
    std::vector<PendingEvent> mEvents;
    std::vector<float> mReported;
    std::vector<int> mReportCounts;
    int64_t mNow = 0;
    double mTempo = 120.0;
    bool mPlaying = false;
};

} // namespace Velmora::TessaryEngine::Testing
