#include "EngineTestSupport.h"
#include "VelmoraProcessor/EngineInfo.h"
#include "VelmoraProcessor/ProcessorInterface.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace Velmora::Processor;
using Velmora::Testing::ScriptedProcessor;
using Velmora::Testing::ScriptedRecord;
using Velmora::WrapperLib::ReadEngineInfo;
using Velmora::WrapperLib::WriteEngineInfoBack;

namespace {

// The table entry of a virtual operation, from the Itanium form of a pointer to member function:
// one plus the entry's byte offset in the table.
template <class MemberFunction> size_t TableEntry(MemberFunction inFunction)
{
    struct Representation
    {
        uintptr_t mPointer;
        ptrdiff_t mAdjustment;
    };
    static_assert(sizeof(MemberFunction) == sizeof(Representation));
    Representation representation;
    std::memcpy(&representation, &inFunction, sizeof(representation));
    EXPECT_EQ(representation.mPointer & 1u, 1u) << "not a virtual operation";
    EXPECT_EQ(representation.mAdjustment, 0);
    return (representation.mPointer - 1) / sizeof(void*);
}

struct EntryCase
{
    const char* mName;
    size_t mEntry;
    size_t mExpected;
};

} // namespace

// Engines call us, and we call them, by table position: every operation the host or the engine
// calls sits where the engine libraries expect it.
TEST(ProcessorInterface, OperationsSitAtTheirTablePlaces)
{
    const EntryCase cases[] = {
        {"GetInfo", TableEntry(&IProcessor::GetInfo), 0},
        {"Process", TableEntry(&IProcessor::Process), 1},
        {"SetUpProcessing", TableEntry(&IProcessor::SetUpProcessing), 2},
        {"Init", TableEntry(&IProcessor::Init), 3},
        {"Terminate", TableEntry(&IProcessor::Terminate), 4},
        {"GetParameterValue", TableEntry(&IProcessor::GetParameterValue), 7},
        {"SetParameterValue", TableEntry(&IProcessor::SetParameterValue), 8},
        {"GetParameterData", TableEntry(&IProcessor::GetParameterData), 9},
        {"SetParameterData", TableEntry(&IProcessor::SetParameterData), 10},
        {"GetParameterInfo", TableEntry(&IProcessor::GetParameterInfo), 12},
        {"Release", TableEntry(&IProcessor::Release), 14},
        {"ProcessBlockV2", TableEntry(&IProcessor_V2::ProcessBlockV2), 17},
        {"ProcessMidiEvent", TableEntry(&IProcessor_V2::ProcessMidiEvent), 18},
        {"BeginBlock", TableEntry(&IProcessor_V2::BeginBlock), 22},
        {"ParametersDone", TableEntry(&IProcessor_V2::ParametersDone), 23},
        {"GetOutputParameters", TableEntry(&IProcessor_V2::GetOutputParameters), 24},
        {"GetOutputMessages", TableEntry(&IProcessor_V2::GetOutputMessages), 25},
        {"GetMidiOutput", TableEntry(&IProcessor_V2::GetMidiOutput), 26},
        {"SetSampleRate", TableEntry(&IProcessor_V2::SetSampleRate), 27},
        {"ProcessBlockV3", TableEntry(&IProcessor_V3::ProcessBlockV3), 28},
        {"ProcessBlockV4", TableEntry(&IProcessor_V3::ProcessBlockV4), 29},
        {"ProcessBlockV6", TableEntry(&IProcessor_V3::ProcessBlockV6), 32},
        {"EnterCache", TableEntry(&IProcessor_V4::EnterCache), 33},
        {"LeaveCache", TableEntry(&IProcessor_V4::LeaveCache), 34},
        {"GetInfo_V5", TableEntry(&IProcessor_V4::GetInfo_V5), 35},
        {"IsAsyncLoading", TableEntry(&IProcessor_V4::IsAsyncLoading), 36},
        {"AsyncLoadStep", TableEntry(&IProcessor_V4::AsyncLoadStep), 37},
        {"ProcessBlockV8", TableEntry(&IProcessor_V4::ProcessBlockV8), 38},
        {"IProcessorFactory::CreateProcessor", TableEntry(&IProcessorFactory::CreateProcessor), 1},
        {"IProcessorFactory::Release", TableEntry(&IProcessorFactory::Release), 3},
        {"IProcessorHandler::Log", TableEntry(&IProcessorHandler::Log), 0},
        {"IProcessorHandler::DumpDataToFile", TableEntry(&IProcessorHandler::DumpDataToFile), 1},
    };
    for (const EntryCase& entry : cases)
        EXPECT_EQ(entry.mEntry, entry.mExpected) << entry.mName;
}

TEST(ProcessorInterface, FreshProcessRecordHasTheStatedDefaults)
{
    ProcessDataWithBuffers data;

    for (const TransportInfo* transport : {&data.mTransport, &data.mTransportV3})
    {
        EXPECT_EQ(transport->mOffline, 0u);
        EXPECT_EQ(transport->mSampleRate, 44100.0f);
        EXPECT_EQ(transport->mTempo, 120.0f);
        EXPECT_FALSE(transport->mPlaying);
    }
    EXPECT_EQ(data.mOutputs, nullptr);
    EXPECT_EQ(data.mInputs, nullptr);
    EXPECT_EQ(data.mFeedbackStreams, nullptr);
    EXPECT_EQ(data.mAuxInputs, nullptr);
    EXPECT_EQ(data.mNumInputs + data.mNumOutputs + data.mNumSamples + data.mNumFeedbackStreams + data.mNumAuxChannels +
                  data.mNumSlotMidiOuts + data.mPositionOffset,
              0u);
    EXPECT_EQ(data.mPosition, 0.0f);
    EXPECT_EQ(data.mPositionAtOffset, 0.0f);

    // Every list is empty; only the engine gives the output messages their storage.
    for (uint32_t count : {data.mMidiIn.mCount, data.mParamsIn.mCount, data.mMessagesIn.mCount, data.mParamsOut.mCount,
                           data.mMessagesOut.mCount, data.mMidiOut.mCount})
        EXPECT_EQ(count, 0u);
    EXPECT_EQ(data.mMessagesOut.mPackets, nullptr);

    for (uint32_t i = 0; i < ProcessDataWithBuffers::kParamsInCapacity; ++i)
        ASSERT_EQ(data.mParamsIn.mPackets[i].mParamId, kUnusedParamId) << i;
    for (uint32_t i = 0; i < ProcessDataWithBuffers::kParamsOutCapacity; ++i)
    {
        const ParameterPacket& packet = data.mParamsOut.mPackets[i];
        ASSERT_TRUE(packet.mParamId == kUnusedParamId && packet.mSampleOffset == 0 && packet.mValue == 0.0f) << i;
    }
    for (uint32_t i = 0; i < ProcessDataWithBuffers::kMessagesInCapacity; ++i)
        ASSERT_EQ(data.mMessagesIn.mPackets[i].mParamId, kUnusedParamId) << i;
    ASSERT_NE(data.mSlotMidiOuts, nullptr);
    for (uint32_t i = 0; i < ProcessDataWithBuffers::kSlotMidiOutCount; ++i)
    {
        ASSERT_NE(data.mSlotMidiOuts[i], nullptr);
        EXPECT_EQ(data.mSlotMidiOuts[i]->mCount, 0u);
        EXPECT_NE(data.mSlotMidiOuts[i]->mPackets, nullptr);
    }
}

// The packet storage is one block of 442,464 bytes, laid out in the stated order, and every list
// can be filled to its capacity inside it (the address sanitizer watches the edges).
TEST(ProcessorInterface, ProcessRecordStorageHoldsEveryListAtItsCapacity)
{
    ProcessDataWithBuffers data;
    const std::byte* begin = data.mStorage.get();
    const std::byte* end = begin + ProcessDataWithBuffers::kStorageSize;
    auto at = [begin](const void* inPointer) { return static_cast<const std::byte*>(inPointer) - begin; };

    EXPECT_EQ(ProcessDataWithBuffers::kStorageSize, 442464u);
    EXPECT_EQ(at(data.mMessagesIn.mPackets), 0);
    EXPECT_EQ(at(data.mMidiIn.mPackets), 4096 * 24);
    EXPECT_EQ(at(data.mMidiOut.mPackets), 4096 * 24 + 1024 * 16);
    EXPECT_EQ(at(data.mSlotMidiOuts[0]->mPackets), 4096 * 24 + 2 * 1024 * 16);
    EXPECT_EQ(at(data.mSlotMidiOuts[3]->mPackets), 4096 * 24 + 5 * 1024 * 16);
    EXPECT_EQ(at(data.mSlotMidiOuts[0]), 4096 * 24 + 6 * 1024 * 16);
    EXPECT_EQ(at(data.mSlotMidiOuts), 4096 * 24 + 6 * 1024 * 16 + 4 * 16);
    EXPECT_EQ(at(data.mParamsIn.mPackets), 4096 * 24 + 6 * 1024 * 16 + 4 * 16 + 4 * 8);
    EXPECT_EQ(static_cast<const std::byte*>(
                  static_cast<const void*>(data.mParamsOut.mPackets + ProcessDataWithBuffers::kParamsOutCapacity)),
              end);

    data.mMidiIn.mPackets[ProcessDataWithBuffers::kMidiInCapacity - 1].mSize = 3;
    data.mMidiOut.mPackets[ProcessDataWithBuffers::kMidiOutCapacity - 1].mSize = 3;
    data.mSlotMidiOuts[3]->mPackets[ProcessDataWithBuffers::kSlotMidiOutCapacity - 1].mSize = 3;
    data.mParamsIn.mPackets[ProcessDataWithBuffers::kParamsInCapacity - 1].mValue = 1.0f;
    data.mParamsOut.mPackets[ProcessDataWithBuffers::kParamsOutCapacity - 1].mValue = 1.0f;
    data.mMessagesIn.mPackets[ProcessDataWithBuffers::kMessagesInCapacity - 1].mSize = 1;
}

// Only four further MIDI outputs exist; an engine that wants more gets four and a log line.
TEST(ProcessorInterface, FurtherMidiOutputsAreCappedAtFour)
{
    struct Case
    {
        uint32_t mDeclared;
        uint32_t mUsed;
        bool mLogged;
    };
    for (const Case& entry : {Case{0, 0, false}, Case{2, 2, false}, Case{4, 4, false}, Case{5, 4, true}})
    {
        SCOPED_TRACE(entry.mDeclared);
        Velmora::Testing::LogCapture log;
        ProcessDataWithBuffers data;
        for (uint32_t i = 0; i < ProcessDataWithBuffers::kSlotMidiOutCount; ++i)
            data.mSlotMidiOuts[i]->mCount = 7;

        EXPECT_EQ(UseSlotMidiOutputs(data, entry.mDeclared), entry.mUsed);

        EXPECT_EQ(data.mNumSlotMidiOuts, entry.mUsed);
        for (uint32_t i = 0; i < ProcessDataWithBuffers::kSlotMidiOutCount; ++i)
            EXPECT_EQ(data.mSlotMidiOuts[i]->mCount, i < entry.mUsed ? 0u : 7u);
        const std::vector<std::string> messages = log.Messages();
        if (entry.mLogged)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "The engine requires 5 slot midi outputs, but ProcessDataWithBuffers supports a "
                                   "maximum of 4");
            EXPECT_TRUE(log.Contains("| midi ") && log.Contains("| error "));
        }
        else
        {
            EXPECT_TRUE(messages.empty());
        }
    }
}

namespace {

struct VersionCase
{
    uint32_t mReported;
    uint32_t mVersion; // as the host counts it
    bool mHasV2Fields; // feedback streams, block size
    bool mHasV3Fields; // side-chain channels
    bool mHasV4Fields; // MIDI output
    bool mHasV5Fields; // further MIDI outputs
    bool mHasV6Fields; // sample rates
};

} // namespace

// Which record the host reads follows the reported version; fields the record lacks keep the
// host's defaults (zero, and 44,100 to 384,000 Hz).
TEST(EngineInfo, HostCopyFollowsTheReportedVersion)
{
    const VersionCase cases[] = {
        {0, 0, false, false, false, false, false},  {1, 0, false, false, false, false, false},
        {2, 2, true, false, false, false, false},   {3, 3, true, false, false, false, false},
        {4, 4, true, true, false, false, false},    {5, 5, true, true, true, false, false},
        {6, 6, true, true, true, true, false},      {7, 7, true, true, true, true, false},
        {8, 8, true, true, true, true, false},      {9, 9, true, true, true, true, true},
        {10, 0, false, false, false, false, false},
    };
    for (const VersionCase& entry : cases)
    {
        SCOPED_TRACE(entry.mReported);
        ScriptedRecord record;
        ScriptedProcessor processor(record, {{"A", 0, 0}});
        processor.mInfo.mParameterNumber = 3;
        processor.mInfo.mOutputChannelNumber = 2;
        processor.mInfo.mInputChannelNumber = 4;
        processor.mInfo.mFeedbackStreamNumber = 1;
        processor.mInfo.mBlockSize = 32;
        processor.mInfo.mVersion = entry.mReported;
        processor.mInfo.mSideChainChannelNumber = 2;
        processor.mInfo.mHasMidiOutput = true;
        processor.mInfo.mSlotMidiOutputNumber = 3;
        processor.mInfo.mMinSampleRate = 22050.0f;
        processor.mInfo.mMaxSampleRate = 96000.0f;

        const Info_V6 info = ReadEngineInfo(processor, false);
        EXPECT_EQ(info.mParameterNumber, 3u);
        EXPECT_EQ(info.mOutputChannelNumber, 2u);
        EXPECT_EQ(info.mInputChannelNumber, 4u);
        EXPECT_EQ(info.mVersion, entry.mVersion);
        EXPECT_EQ(info.mFeedbackStreamNumber, entry.mHasV2Fields ? 1u : 0u);
        EXPECT_EQ(info.mBlockSize, entry.mHasV2Fields ? 32u : 0u);
        EXPECT_EQ(info.mSideChainChannelNumber, entry.mHasV3Fields ? 2u : 0u);
        EXPECT_EQ(info.mHasMidiOutput, entry.mHasV4Fields);
        EXPECT_EQ(info.mSlotMidiOutputNumber, entry.mHasV5Fields ? 3u : 0u);
        EXPECT_EQ(info.mMinSampleRate, entry.mHasV6Fields ? 22050.0f : 44100.0f);
        EXPECT_EQ(info.mMaxSampleRate, entry.mHasV6Fields ? 96000.0f : 384000.0f);

        // Base information only: a version 0 engine whatever it reports.
        const Info_V6 base = ReadEngineInfo(processor, true);
        EXPECT_EQ(base.mParameterNumber, 3u);
        EXPECT_EQ(base.mVersion, 0u);
        EXPECT_EQ(base.mFeedbackStreamNumber, 0u);
        EXPECT_EQ(base.mMinSampleRate, 44100.0f);
    }
}

// The block size reaches the engine's own record from version 4 on, through the record the engine
// handed out; versions 2 and 3 are left alone.
TEST(EngineInfo, WriteBackReachesTheEnginesRecordFromVersion4)
{
    for (uint32_t version : {2u, 3u, 4u, 5u, 6u, 9u})
    {
        SCOPED_TRACE(version);
        ScriptedRecord record;
        ScriptedProcessor processor(record, {{"A", 0, 0}});
        processor.mInfo.mVersion = version;
        processor.mInfo.mBlockSize = 64;
        Info_V6 copy = ReadEngineInfo(processor, false);
        copy.mBlockSize = 256;
        copy.mMinSampleRate = 11025.0f;

        EXPECT_TRUE(WriteEngineInfoBack(processor, copy));
        EXPECT_EQ(processor.mInfo.mBlockSize, version >= 4 ? 256u : 64u);
        EXPECT_EQ(processor.mInfo.mMinSampleRate, version == 9 ? 11025.0f : 44100.0f);
        EXPECT_EQ(processor.mInfo.mVersion, version);
    }
}
