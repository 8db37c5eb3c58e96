#pragma once

// Shared by the processing tests: a host-side process record with its own channel buffers, a
// handler on a loaded test synth, and a recording performance manager.

#include "Params/SpscQueue.h"
#include "VelmoraProcessor/IPerformanceManager.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/ProcessorInterface.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/NullPerformanceManager.h"

#include "EngineTestSupport.h"
#include "testengine/TestSynthHooks.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora::Testing {

// Collects the log from an empty real-time ring on (what earlier tests left there is dropped),
// with the given categories open at every level. Lines of real-time threads arrive on Drain.
class RealtimeLogCapture : public LogCapture
{
public:
    explicit RealtimeLogCapture(std::initializer_list<std::string_view> inOpenCategories = {})
    {
        CLog& log = CLog::GetInstance();
        log.SetEnabled(false);
        WrapperLib::DrainRealtimeLog();
        log.SetEnabled(true);
        for (std::string_view category : inOpenCategories)
            log.SetCategoryLevel(category, CLog::kDebug);
        Clear();
    }

    void Drain() { WrapperLib::DrainRealtimeLog(); }

    // The messages of one category, in order.
    std::vector<std::string> MessagesIn(std::string_view inCategory) const
    {
        std::vector<std::string> messages;
        const std::string field =
            "| " + std::string(inCategory) + std::string(12 - std::min<size_t>(inCategory.size(), 11), ' ') + "|";
        for (const std::string& line : Lines())
            if (line.find(field) != std::string::npos)
                messages.push_back(MessageOf(line));
        return messages;
    }
};

// A host's process record: the channels the test asks for, 4,096 samples each, and helpers that
// fill its packet lists.
class HostRecord
{
public:
    static constexpr uint32_t kMaxSamples = 4096;

    HostRecord(uint32_t inInputs, uint32_t inOutputs, uint32_t inFeedbackStreams, uint32_t inSideChains = 0)
        : mInputs(inInputs, std::vector<float>(kMaxSamples)),
          mOutputs(inOutputs, std::vector<float>(kMaxSamples)),
          mFeedback(inFeedbackStreams, std::vector<float>(kMaxSamples)),
          mSideChains(inSideChains, std::vector<float>(kMaxSamples))
    {
        Bind(mInputs, mInputPointers);
        Bind(mOutputs, mOutputPointers);
        Bind(mFeedback, mFeedbackPointers);
        Bind(mSideChains, mSideChainPointers);
        mData.mInputs = mInputPointers.empty() ? nullptr : mInputPointers.data();
        mData.mNumInputs = inInputs;
        mData.mOutputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
        mData.mNumOutputs = inOutputs;
        mData.mFeedbackStreams = mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
        mData.mNumFeedbackStreams = inFeedbackStreams;
        mData.mAuxInputs = mSideChainPointers.empty() ? nullptr : mSideChainPointers.data();
        mData.mNumAuxChannels = inSideChains;
    }

    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    // Empties every list for the next block of inSamples.
    void StartBlock(uint32_t inSamples)
    {
        mData.mNumSamples = inSamples;
        mData.mMidiIn.mCount = 0;
        mData.mMidiOut.mCount = 0;
        mData.mParamsIn.mCount = 0;
        mData.mParamsOut.mCount = 0;
        mData.mMessagesIn.mCount = 0;
        mData.mMessagesOut.mCount = 0;
        for (uint32_t i = 0; i < Processor::ProcessDataWithBuffers::kSlotMidiOutCount; ++i)
            mData.mSlotMidiOuts[i]->mCount = 0;
    }

    void AddParam(uint32_t inId, int32_t inOffset, float inValue)
    {
        mData.mParamsIn.mPackets[mData.mParamsIn.mCount++] = Processor::ParameterPacket{inId, inOffset, inValue};
    }

    void AddMidi(uint8_t inStatus, uint8_t inData1, uint8_t inData2, int32_t inOffset)
    {
        Processor::MIDIPacket packet;
        packet.mStatus = inStatus;
        packet.mData1 = inData1;
        packet.mData2 = inData2;
        packet.mSampleOffset = inOffset;
        packet.mSize = 3;
        mData.mMidiIn.mPackets[mData.mMidiIn.mCount++] = packet;
    }

    void AddNoteOn(uint8_t inNote, int32_t inOffset, uint8_t inVelocity = 100)
    {
        AddMidi(0x90, inNote, inVelocity, inOffset);
    }

    void AddMessage(uint32_t inId, const void* inData, uint64_t inSize)
    {
        Processor::MessagePacket& packet = mData.mMessagesIn.mPackets[mData.mMessagesIn.mCount++];
        packet = Processor::MessagePacket();
        packet.mParamId = inId;
        packet.mSize = inSize;
        packet.mData = inData;
    }

    Processor::ProcessDataWithBuffers& Data() { return mData; }
    const Processor::ProcessDataWithBuffers& Data() const { return mData; }
    std::vector<float>& Input(size_t inChannel) { return mInputs[inChannel]; }
    std::vector<float>& SideChain(size_t inChannel) { return mSideChains[inChannel]; }
    const std::vector<float>& Output(size_t inChannel) const { return mOutputs[inChannel]; }
    const std::vector<float>& Feedback(size_t inStream) const { return mFeedback[inStream]; }

private:
    static void Bind(std::vector<std::vector<float>>& ioChannels, std::vector<float*>& outPointers)
    {
        for (auto& channel : ioChannels)
            outPointers.push_back(channel.data());
    }

    Processor::ProcessDataWithBuffers mData;
    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    std::vector<std::vector<float>> mFeedback;
    std::vector<std::vector<float>> mSideChains;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    std::vector<float*> mFeedbackPointers;
    std::vector<float*> mSideChainPointers;
};

// Keeps the measures it receives (the first kCapacity) and the audio statistics records, without
// locking or allocating: the engine handler and the slot mixer report from the audio path.
class RecordingPerformanceManager : public Velmora::Testing::NullPerformanceManager
{
public:
    static constexpr size_t kCapacity = 256;
    static constexpr size_t kStatisticsCapacity = 4096;

    struct Measure
    {
        std::string mLabel;
        std::string mUnit;
        int64_t mValue = 0;
    };

    void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) noexcept override
    {
        const size_t at = mClaimed.fetch_add(1, std::memory_order_relaxed);
        if (at >= kCapacity)
            return;
        Entry& entry = mEntries[at];
        entry.mLabelSize = inLabel.copy(entry.mLabel, sizeof(entry.mLabel));
        entry.mUnitSize = inUnit.copy(entry.mUnit, sizeof(entry.mUnit));
        entry.mValue = inValue;
        entry.mReady.store(true, std::memory_order_release);
    }

    std::vector<Measure> Measures() const
    {
        std::vector<Measure> measures;
        for (const Entry& entry : mEntries)
            if (entry.mReady.load(std::memory_order_acquire))
                measures.push_back({std::string(entry.mLabel, entry.mLabelSize),
                                    std::string(entry.mUnit, entry.mUnitSize), entry.mValue});
        return measures;
    }

    std::atomic<bool> mRecording{false};
    bool IsAudioCaptureEnabled() const noexcept override { return mRecording.load(std::memory_order_relaxed); }
    bool PushAudioStatistics(const AudioStatistics& inRecord) noexcept override { return mStatistics->Push(inRecord); }
    // Takes what was pushed.
    std::vector<AudioStatistics> TakeStatistics()
    {
        std::vector<AudioStatistics> records;
        AudioStatistics record;
        while (mStatistics->Pop(record))
            records.push_back(record);
        return records;
    }

private:
    struct Entry
    {
        char mLabel[128] = {};
        size_t mLabelSize = 0;
        char mUnit[16] = {};
        size_t mUnitSize = 0;
        int64_t mValue = 0;
        std::atomic<bool> mReady{false};
    };
    std::array<Entry, kCapacity> mEntries;
    std::atomic<size_t> mClaimed{0};
    std::unique_ptr<WrapperLib::SpscQueue<AudioStatistics, kStatisticsCapacity>> mStatistics =
        std::make_unique<WrapperLib::SpscQueue<AudioStatistics, kStatisticsCapacity>>();
};

// A handler on a processor of one test synth library, set up before it is initialised through the
// library's hooks.
class SynthHandler
{
public:
    explicit SynthHandler(std::string_view inLibrary) : mLibrary(inLibrary) {}

    bool IsLoaded() const { return mLibrary.IsLoaded(); }
    TestEngine::Hooks& Hooks() { return mLibrary.Hooks(); }

    // Creates and initialises the handler (with the given identifier offset), and sets it up at
    // inSampleRate unless that is 0.
    WrapperLib::PlugInHandler& Make(float inSampleRate = 48000.0f, uint32_t inIdOffset = 0,
                                    IPerformanceManager* inPerformanceManager = nullptr)
    {
        mFactory = mLibrary.MakeFactory();
        mHandler = std::make_unique<WrapperLib::PlugInHandler>(TestEngine::kProcessorName, 13, mFactory.get(),
                                                               inPerformanceManager);
        if (inIdOffset == 0)
            EXPECT_TRUE(mHandler->Initialize(false));
        else
            EXPECT_TRUE(mHandler->Init(*mHandler->GetProcessor(), inIdOffset, false));
        if (inSampleRate > 0.0f)
            mHandler->SetUpProcessing(Processor::ProcessSetup{inSampleRate});
        return *mHandler;
    }

    WrapperLib::PlugInHandler& Handler() { return *mHandler; }

    ~SynthHandler() { mHandler.reset(); }

private:
    TestSynthLibrary mLibrary;
    Processor::FactoryPtr mFactory;
    std::unique_ptr<WrapperLib::PlugInHandler> mHandler;
};

} // namespace Velmora::Testing
