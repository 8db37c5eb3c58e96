// The engine's blocks under the real-time guard: with notes coming and going, voices taken,
// unison, modes switching and every parameter moving, nothing it does in a block allocates, locks
// or writes.

#include "EngineParams.h"
#include "Processor.h"
#include "Synth.h"

#include "basictools/testing/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace Velmora::Processor;
using namespace Velmora::TessaryEngine;
using Velmora::Testing::RealtimeGuard;

namespace {

TEST(Realtime, BlocksNeitherAllocateNorLockNorWrite)
{
    ASSERT_TRUE(RealtimeGuard::IsActive());
    const FactoryPtr factory(MakeFactory());
    const ProcessorPtr processor(factory->CreateProcessor());
    auto& engine = static_cast<IProcessor_V4&>(*processor);
    ASSERT_TRUE(engine.Init(nullptr));
    engine.SetSampleRate(48000.0f);

    // Everything the blocks use exists before the guard is armed.
    const auto record = std::make_unique<ProcessDataWithBuffers>();
    std::array<std::vector<float>, 2> outputs = {std::vector<float>(kEngineBlockSize),
                                                 std::vector<float>(kEngineBlockSize)};
    std::array<float*, 2> outputPointers = {outputs[0].data(), outputs[1].data()};
    std::vector<std::vector<float>> streams(kStreamCount, std::vector<float>(kEngineBlockSize));
    std::vector<float*> streamPointers;
    for (auto& stream : streams)
        streamPointers.push_back(stream.data());
    record->mOutputs = outputPointers.data();
    record->mNumOutputs = 2;
    record->mNumSamples = kEngineBlockSize;
    record->mFeedbackStreams = streamPointers.data();
    record->mNumFeedbackStreams = kStreamCount;
    record->mTransportV3.mPlaying = true;

    RealtimeGuard guard;
    for (uint32_t block = 0; block < 3000; ++block)
    {
        engine.BeginBlock();
        // Every parameter moves now and then; the modes, unison and polyphony change too.
        for (uint32_t id = block % 7; id < kParamCount; id += 7)
            engine.SetParameterValue(id, static_cast<float>((block * 37 + id * 11) % 101) / 100.0f);
        engine.SetParameterValue(kAllSoundsOff, 0.0f);
        engine.SetParameterValue(kAllNotesOff, 0.0f);
        engine.SetParameterValue(kVolume, 0.5f);
        engine.ParametersDone();
        for (uint32_t n = 0; n < 6; ++n)
        {
            const auto note = static_cast<uint8_t>(24 + (block * 5 + n * 13) % 96);
            engine.ProcessMidiEvent(
                MIDIPacket{0x90, note, 100, 0, static_cast<int32_t>((n * 11) % kEngineBlockSize), 3});
            engine.ProcessMidiEvent(MIDIPacket{0x80, static_cast<uint8_t>(note - 12), 0, 0, 40, 3});
        }
        engine.ProcessMidiEvent(MIDIPacket{0xA0, 60, 90, 0, 7, 3});
        record->mPositionAtOffset = static_cast<float>(block) * 0.0625f;
        ASSERT_EQ(engine.ProcessBlockV8(record.get()), 1);
        ParameterPacket* packets = nullptr;
        uint32_t count = 0;
        engine.GetOutputParameters(&packets, &count);
    }
    guard.Disarm();
    EXPECT_EQ(guard.GetAllocations(), 0u);
    EXPECT_EQ(guard.GetLocks(), 0u);
    EXPECT_EQ(guard.GetWrites(), 0u);
}

} // namespace
