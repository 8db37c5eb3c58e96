// A VST2 host's audio thread through the effect into the controller: events, the host's set
// parameter and the controller's own edits feed each block, all under the real-time guard.

#include "GuardedRun.h"

#include "VST2/Vst2Wrapper.h"
#include "VST3/EngineControllerFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using namespace Steinberg;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RunGuarded;

namespace {

intptr_t QuietHost(Vst2::AEffect*, int32_t inOpcode, int32_t, intptr_t, void*, float)
{
    return inOpcode == Vst2::kHostVersion ? Vst2::kVstVersion : 0;
}

Vst2::VstMidiEvent Midi(int32_t inOffset, uint8_t inStatus, uint8_t inData1, uint8_t inData2)
{
    return Vst2::VstMidiEvent{Vst2::kMidiType,
                              sizeof(Vst2::VstMidiEvent),
                              inOffset,
                              0,
                              0,
                              0,
                              {static_cast<char>(inStatus), static_cast<char>(inData1), static_cast<char>(inData2), 0},
                              0,
                              0,
                              0,
                              0};
}

TEST(Vst2WrapperRealtime, ProcessReplacingWithEventsAndEditsNeitherAllocatesLocksNorWrites)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.Start());
    EngineController& controller = host.Controller();
    Vst2Wrapper* wrapper = Vst2Wrapper::createOver(static_cast<Vst::IComponent*>(&controller), 1, &QuietHost,
                                                   {"Test Synth", "Velmora", 1});
    ASSERT_NE(wrapper, nullptr);
    Vst2::AEffect* effect = wrapper->GetEffect();
    constexpr int32_t kBlock = 256;
    ASSERT_EQ(effect->dispatcher(effect, Vst2::kSetSampleRate, 0, 0, nullptr, 48000.f), 1);
    ASSERT_EQ(effect->dispatcher(effect, Vst2::kSetBlockSize, 0, kBlock, nullptr, 0.f), 1);
    ASSERT_EQ(effect->dispatcher(effect, Vst2::kMainsChanged, 0, 1, nullptr, 0.f), 1);

    std::vector<std::vector<float>> channels(static_cast<size_t>(effect->numInputs + effect->numOutputs),
                                             std::vector<float>(kBlock, 0.25f));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    float** inputs = pointers.data();
    float** outputs = pointers.data() + effect->numInputs;

    // Up to three events a block, behind a header with room for their pointers.
    std::vector<Vst2::VstMidiEvent> midi(3);
    std::vector<uint8_t> storage(sizeof(Vst2::VstEvents) + 3 * sizeof(Vst2::VstEvent*));
    auto* events = reinterpret_cast<Vst2::VstEvents*>(storage.data());
    // The pointer array runs past its declared two entries, as a host allocates it.
    auto* eventPointers = reinterpret_cast<Vst2::VstEvent**>(storage.data() + offsetof(Vst2::VstEvents, events));
    for (size_t i = 0; i < midi.size(); ++i)
        eventPointers[i] = reinterpret_cast<Vst2::VstEvent*>(&midi[i]);

    const auto cutoff = static_cast<int32_t>(EngineControllerHost::Id("Cutoff"));
    const ParamId volume = EngineControllerHost::Id("Volume");
    GuardCounts counts;
    int sounding = 0;
    for (int block = 0; block < 400; ++block)
    {
        const auto pitch = static_cast<uint8_t>(48 + (block / 4) % 24);
        midi[0] = Midi(block % kBlock, block % 4 == 2 ? 0x80 : 0x90, pitch, 100);
        midi[1] = Midi(17, 0xE0, 0, static_cast<uint8_t>(block % 128));
        midi[2] = Midi(33, 0xB0, 1, static_cast<uint8_t>(block % 128));
        events->numEvents = 3;
        // Between blocks, as the host's message thread and the editor do.
        effect->setParameter(effect, cutoff, static_cast<float>(block % 100) / 100.f);
        if (block % 10 == 0)
        {
            ParamValue value(0.5f + static_cast<float>(block % 20) / 40.f);
            controller.SetParamValue(ChangeSource::kEditWithoutGesture, volume, value);
        }

        const auto run = [&]
        {
            effect->dispatcher(effect, Vst2::kProcessEvents, 0, 0, events, 0.f);
            // Now and then the events come with a block of no frames, as a host's flush sends them.
            effect->processReplacing(effect, inputs, outputs, block % 25 == 12 ? 0 : kBlock);
        };
        if (block < 50)
            run();
        else
            RunGuarded(counts, run);
        sounding += outputs[0][kBlock - 1] != 0.0f ? 1 : 0;
    }
    EXPECT_GT(sounding, 350) << "the engine ran";
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    EXPECT_EQ(effect->dispatcher(effect, Vst2::kMainsChanged, 0, 0, nullptr, 0.f), 1);
    EXPECT_EQ(effect->dispatcher(effect, Vst2::kClose, 0, 0, nullptr, 0.f), 1);
}

} // namespace
