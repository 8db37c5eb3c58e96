// The engine handler's processing path: set-up, one host block, the rebufferizer's callbacks and
// the asynchronous load poll. Everything from Process on runs on the audio thread.

#include "VelmoraProcessor/PlugInHandler.h"

#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/DenormalsFlushed.h"
#include "VelmoraProcessor/EngineInfo.h"
#include "VelmoraProcessor/IPerformanceManager.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/CLog.h"

#include <optional>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr std::string_view kCategory = "process";

int32_t RunBlockOperation(IProcessor_V4& ioEngine, uint32_t inVersion, ProcessDataWithBuffers& ioBlock)
{
    switch (inVersion)
    {
    case 2:
        return ioEngine.ProcessBlockV2(&ioBlock);
    case 3:
        return ioEngine.ProcessBlockV3(&ioBlock);
    case 4:
    case 5:
        return ioEngine.ProcessBlockV4(&ioBlock);
    case 6:
    case 7:
        return ioEngine.ProcessBlockV6(&ioBlock);
    default:
        return ioEngine.ProcessBlockV8(&ioBlock);
    }
}

// Appends what the engine handed out to one of the record's output lists, as far as the list has
// room; the first packet that does not fit ends the copy, with a count of the packets lost.
template <class Packet, class Adjust>
void AppendEngineOutput(PacketList<Packet>& ioList, uint32_t inCapacity, const Packet* inPackets, uint32_t inCount,
                        std::string_view inWhat, Adjust inAdjust)
{
    if (ioList.mPackets == nullptr || inPackets == nullptr)
        return;
    for (uint32_t i = 0; i < inCount; ++i)
    {
        if (ioList.mCount >= inCapacity)
        {
            CLog::GetInstance().LogConcat("", CLog::kError, "Failed to push ", inWhat, " from engine, queue is full. ",
                                          inCount - i, " packets lost.");
            return;
        }
        ioList.mPackets[ioList.mCount++] = inAdjust(inPackets[i]);
    }
}

} // namespace

IProcessor_V4& PlugInHandler::Engine() const noexcept
{
    return static_cast<IProcessor_V4&>(*mProcessor);
}

int32_t PlugInHandler::SetUpProcessing(const ProcessSetup& inSetup)
{
    CLog& log = CLog::GetInstance();
    if (!mInitialised || mProcessor == nullptr)
    {
        log.LogConcat("init", CLog::kError, "PlugInHandler : audio engine not yet initialized");
        return 0;
    }
    if (mInfo.mVersion >= kFirstRecordVersion)
    {
        const uint32_t blockSize = Engine().SetSampleRate(inSetup.mSampleRate);
        if (mInfo.mVersion >= 4)
        {
            mInfo.mBlockSize = blockSize;
            WriteEngineInfoBack(*mProcessor, mInfo);
        }
        if (blockSize > kMaxEngineBlockSize)
        {
            log.LogConcat(kCategory, CLog::kError, "New buffer size (", blockSize, ") is bigger than max allowed (",
                          kMaxEngineBlockSize + 1, ")");
            return 0;
        }
        // An engine without a block size could never be run.
        if (blockSize == 0)
        {
            log.LogConcat(kCategory, CLog::kError, "New buffer size (0) is not allowed");
            return 0;
        }
        mRebufferizer.SetBlockSize(blockSize);
        log.LogConcat(kCategory, CLog::kNotice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }
    log.LogConcat(kCategory, CLog::kNotice, "SetUpProcessing to audio engine, samplerate=", inSetup.mSampleRate);
    return mProcessor->SetUpProcessing(&inSetup);
}

bool PlugInHandler::SetHostBlockSize(uint32_t inSize, bool inFixed)
{
    return mRebufferizer.SetHostBlockSize(inSize, inFixed);
}

void PlugInHandler::Reset()
{
    mRebufferizer.Clear();
}

int32_t PlugInHandler::Process(ProcessDataWithBuffers& ioData)
{
    if (!mInitialised || mProcessor == nullptr)
        return 0;
    RealtimeThreadScope realtime;
    if (mInfo.mVersion < kFirstRecordVersion)
        return mProcessor->Process(&ioData);

    IProcessor_V4& engine = Engine();
    const uint32_t offset = mIdOffset;
    for (uint32_t i = 0; ioData.mMessagesIn.mPackets != nullptr && i < ioData.mMessagesIn.mCount; ++i)
    {
        const MessagePacket& packet = ioData.mMessagesIn.mPackets[i];
        if (packet.mParamId < offset)
            continue;
        uint32_t size = static_cast<uint32_t>(packet.mSize); // the low 32 bits
        engine.SetParameterData(packet.mParamId - offset, packet.mData, &size);
    }

    int32_t result = 0;
    if (kFloorCutsRebufferizer && ioData.mNumSamples == mInfo.mBlockSize)
        result = ProcessBlock(ioData);
    else
        result =
            mRebufferizer.Process(ioData, this, &PlugInHandler::CurrentValueOf, this, &PlugInHandler::ProcessBlockOf)
                ? 1
                : 0;

    MessagePacket* messages = nullptr;
    uint32_t messageCount = 0;
    if (engine.GetOutputMessages(&messages, &messageCount))
    {
        ioData.mMessagesOut.mPackets = messages;
        ioData.mMessagesOut.mCount = messageCount;
        if (offset != 0 && messages != nullptr)
            for (uint32_t i = 0; i < messageCount; ++i)
                messages[i].mParamId += offset;
    }

    // Such an engine writes its MIDI into the process record itself.
    if (mInfo.mHasMidiOutput)
        return result;

    ioData.mMidiOut.mCount = 0;
    MIDIPacket* events = nullptr;
    uint32_t eventCount = 0;
    if (engine.GetMidiOutput(&events, &eventCount))
        AppendEngineOutput(ioData.mMidiOut, ProcessDataWithBuffers::kMidiOutCapacity, events, eventCount, "Midi Output",
                           [](const MIDIPacket& inEvent) { return inEvent; });
    return result;
}

int32_t PlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& /*ioData*/)
{
    return 0;
}

float PlugInHandler::CurrentValueOf(void* inHandler, uint32_t inId)
{
    return static_cast<PlugInHandler*>(inHandler)->CurrentValue(inId);
}

int32_t PlugInHandler::ProcessBlockOf(void* inHandler, ProcessDataWithBuffers& ioBlock)
{
    return static_cast<PlugInHandler*>(inHandler)->ProcessBlock(ioBlock);
}

float PlugInHandler::CurrentValue(uint32_t inId)
{
    float value = 0.0f;
    return mProcessor->GetParameterValue(inId - mIdOffset, &value) ? value : 0.0f;
}

int32_t PlugInHandler::ProcessBlock(ProcessDataWithBuffers& ioBlock)
{
    std::optional<DenormalsFlushed> denormalsFlushed;
    if constexpr (!kFloorCutsFloatingPointMode)
    {
        if (mCallerFlushesDenormals)
            DenormalsFlushed::SetAgain();
        else
            denormalsFlushed.emplace();
    }
    IProcessor_V4& engine = Engine();
    const uint32_t offset = mIdOffset;

    engine.BeginBlock();
    for (uint32_t i = 0; i < ioBlock.mParamsIn.mCount; ++i)
    {
        const ParameterPacket& packet = ioBlock.mParamsIn.mPackets[i];
        if (packet.mParamId == kUnusedParamId)
        {
            CLog::GetInstance().LogConcat(kCategory, CLog::kError, "Trying to send param id -1 to engine");
            continue;
        }
        if (packet.mParamId < offset)
            continue;
        engine.SetParameterValue(packet.mParamId - offset, packet.mValue);
    }
    engine.ParametersDone();
    for (uint32_t i = 0; i < ioBlock.mMidiIn.mCount; ++i)
        engine.ProcessMidiEvent(ioBlock.mMidiIn.mPackets[i]);

    const int32_t result = RunBlockOperation(engine, mInfo.mVersion, ioBlock);

    ioBlock.mParamsOut.mCount = 0;
    ParameterPacket* packets = nullptr;
    uint32_t packetCount = 0;
    if (engine.GetOutputParameters(&packets, &packetCount))
        AppendEngineOutput(ioBlock.mParamsOut, ProcessDataWithBuffers::kParamsOutCapacity, packets, packetCount,
                           "parameters",
                           [offset](ParameterPacket inPacket)
                           {
                               inPacket.mParamId += offset;
                               return inPacket;
                           });
    return result;
}

void PlugInHandler::EnterCache()
{
    if (mInitialised && mProcessor != nullptr && mInfo.mVersion >= 6)
        Engine().EnterCache();
}

void PlugInHandler::LeaveCache()
{
    if (mInitialised && mProcessor != nullptr && mInfo.mVersion >= 6)
        Engine().LeaveCache();
}

void PlugInHandler::AsyncLoadStep()
{
    if (mInitialised && mProcessor != nullptr && mInfo.mVersion >= 7)
        Engine().AsyncLoadStep();
}

void PlugInHandler::NoteAsyncLoadChange(bool inLoading)
{
    RealtimeThreadScope realtime;
    const auto now = std::chrono::steady_clock::now();
    if (inLoading)
        mAsyncLoadStart = now;
    else
    {
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - mAsyncLoadStart).count();
        CLog::GetInstance().LogConcat("timing", CLog::kNotice, mName, ": async load duration: ", elapsed, " ms.");
        if (mPerformanceManager != nullptr)
        {
            // Composed without allocating: this runs on the audio path.
            RealtimeText label;
            label.AppendText(mName);
            label.AppendText(": async load duration");
            mPerformanceManager->AddMeasure(label.View(), "ms", elapsed);
        }
    }
    mAsyncLoading = inLoading;
}

} // namespace Velmora::WrapperLib
