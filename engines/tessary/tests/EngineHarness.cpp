#include "EngineHarness.h"

#include "Processor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Velmora::TessaryEngine::Testing {

using namespace Velmora::Processor;

float Rendered::Peak() const
{
    float peak = 0.0f;
    for (const std::vector<float>* channel : {&mLeft, &mRight})
        for (float sample : *channel)
            peak = std::max(peak, std::fabs(sample));
    return peak;
}

double Rendered::Mean() const
{
    double sum = 0.0;
    for (size_t i = 0; i < mLeft.size(); ++i)
        sum += mLeft[i] + mRight[i];
    return mLeft.empty() ? 0.0 : sum / (2.0 * static_cast<double>(mLeft.size()));
}

EngineHarness::EngineHarness(double inSampleRate)
    : mSampleRate(inSampleRate),
      mRecord(std::make_unique<ProcessDataWithBuffers>()),
      mReported(kParamCount, 0.0f),
      mReportCounts(kParamCount, 0)
{
    mFactory = MakeFactory();
    if (mFactory == nullptr)
        throw std::runtime_error("no engine factory");
    IProcessor* processor = mFactory->CreateProcessor();
    mEngine = static_cast<IProcessor_V4*>(processor);
    if (mEngine == nullptr || !mEngine->Init(nullptr))
        throw std::runtime_error("no engine");
    mEngine->SetSampleRate(static_cast<float>(inSampleRate));
    ProcessSetup setup;
    setup.mSampleRate = static_cast<float>(inSampleRate);
    mEngine->SetUpProcessing(&setup);
}

EngineHarness::~EngineHarness()
{
    if (mEngine != nullptr)
    {
        mEngine->Terminate();
        mEngine->Release();
    }
    if (mFactory != nullptr)
        mFactory->Release();
}

void EngineHarness::Set(uint32_t inId, float inNormalised, int64_t inAt)
{
    mValues.push_back({inAt < 0 ? mNow : inAt, inId, inNormalised});
}

void EngineHarness::SetMapped(uint32_t inId, float inValue, int64_t inAt)
{
    Set(inId, UnmapParamValue(inId, inValue), inAt);
}

void EngineHarness::SetItem(uint32_t inId, int32_t inItem, int64_t inAt)
{
    const int32_t count = GetParamSpec(inId).mCount;
    Set(inId, count > 1 ? static_cast<float>(inItem) / static_cast<float>(count - 1) : 0.0f, inAt);
}

void EngineHarness::Midi(uint8_t inStatus, uint8_t inData1, uint8_t inData2, int64_t inAt)
{
    MIDIPacket packet;
    packet.mStatus = inStatus;
    packet.mData1 = inData1;
    packet.mData2 = inData2;
    packet.mSize = 3;
    mEvents.push_back({inAt, packet});
}

void EngineHarness::NoteOn(int inNote, int inVelocity, int64_t inAt, int inChannel)
{
    Midi(static_cast<uint8_t>(0x90 | inChannel), static_cast<uint8_t>(inNote), static_cast<uint8_t>(inVelocity), inAt);
}

void EngineHarness::NoteOff(int inNote, int64_t inAt, int inChannel)
{
    Midi(static_cast<uint8_t>(0x80 | inChannel), static_cast<uint8_t>(inNote), 0, inAt);
}

void EngineHarness::SetTransport(double inTempo, bool inPlaying)
{
    mTempo = inTempo;
    mPlaying = inPlaying;
}

float EngineHarness::Reported(uint32_t inId) const
{
    return inId < mReported.size() ? mReported[inId] : 0.0f;
}

int EngineHarness::ReportCount(uint32_t inId) const
{
    return inId < mReportCounts.size() ? mReportCounts[inId] : 0;
}

Rendered EngineHarness::Render(int64_t inSamples)
{
    Rendered out;
    out.mLeft.resize(static_cast<size_t>(inSamples));
    out.mRight.resize(static_cast<size_t>(inSamples));
    for (auto& stream : out.mStreams)
        stream.resize(static_cast<size_t>(inSamples));
    std::stable_sort(mEvents.begin(), mEvents.end(),
                     [](const PendingEvent& inA, const PendingEvent& inB) { return inA.mAt < inB.mAt; });
    std::stable_sort(mValues.begin(), mValues.end(),
                     [](const PendingValue& inA, const PendingValue& inB) { return inA.mAt < inB.mAt; });

    ProcessDataWithBuffers& record = *mRecord;
    std::array<float*, 2> outputs{};
    std::array<float*, kStreamCount> streams{};
    for (int64_t done = 0; done < inSamples;)
    {
        const auto count = static_cast<uint32_t>(std::min<int64_t>(kEngineBlockSize, inSamples - done));
        const int64_t start = mNow;
        const int64_t end = mNow + count;

        mEngine->BeginBlock();
        while (!mValues.empty() && mValues.front().mAt < end)
        {
            mEngine->SetParameterValue(mValues.front().mId, mValues.front().mValue);
            mValues.erase(mValues.begin());
        }
        mEngine->ParametersDone();
        while (!mEvents.empty() && mEvents.front().mAt < end)
        {
            MIDIPacket packet = mEvents.front().mPacket;
            packet.mSampleOffset = static_cast<int32_t>(std::max<int64_t>(0, mEvents.front().mAt - start));
            mEngine->ProcessMidiEvent(packet);
            mEvents.erase(mEvents.begin());
        }

        outputs = {out.mLeft.data() + done, out.mRight.data() + done};
        for (size_t s = 0; s < streams.size(); ++s)
            streams[s] = out.mStreams[s].data() + done;
        record.mOutputs = outputs.data();
        record.mNumOutputs = 2;
        record.mInputs = nullptr;
        record.mNumInputs = 0;
        record.mNumSamples = count;
        record.mFeedbackStreams = streams.data();
        record.mNumFeedbackStreams = kStreamCount;
        record.mTransport.mSampleRate = static_cast<float>(mSampleRate);
        record.mTransport.mTempo = static_cast<float>(mTempo);
        record.mTransport.mPlaying = mPlaying;
        record.mTransportV3 = record.mTransport;
        const double quarters = static_cast<double>(start) * mTempo / (60.0 * mSampleRate);
        record.mPosition = static_cast<float>(quarters);
        record.mPositionOffset = 0;
        record.mPositionAtOffset = static_cast<float>(quarters);
        if (mEngine->ProcessBlockV8(&record) != 1)
            throw std::runtime_error("the engine refused a block");

        ParameterPacket* packets = nullptr;
        uint32_t packetCount = 0;
        if (mEngine->GetOutputParameters(&packets, &packetCount))
            for (uint32_t i = 0; i < packetCount; ++i)
                if (packets[i].mParamId < mReported.size())
                {
                    mReported[packets[i].mParamId] = packets[i].mValue;
                    ++mReportCounts[packets[i].mParamId];
                }
        mNow = end;
        done += count;
    }
    return out;
}

} // namespace Velmora::TessaryEngine::Testing
