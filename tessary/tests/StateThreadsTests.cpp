// A host saves and restores the instance's state over and over, as validators do: the host's main
// thread saves the state, moves parameters, gives both halves (component and controller) the saved
// state back and checks that the values came back, while the host's audio thread processes blocks
// with notes and automation and a third thread reads parameters, their texts and the state.
//
// CI runs a few dozen rounds; VELMORA_STATE_ROUNDS asks for more (10,000 by hand under both
// sanitizers).

#include "BundleTestSupport.h"
#include "HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::WrapperLib::Testing::HostBlock;

namespace {

constexpr int32 kBlock = 64;
constexpr double kRate = 48000.0;
constexpr int kCiRounds = 25;

int Rounds()
{
    if (const char* text = std::getenv("VELMORA_STATE_ROUNDS"))
        if (const int rounds = std::atoi(text); rounds > 0)
            return rounds;
    return kCiRounds;
}

// One instance of the bundle, processing on an audio thread of the test's.
class Instance
{
public:
    Instance() : mInstance(kRate, kBlock) {}
    ~Instance() { StopAudio(); }

    bool IsReady() const { return mInstance.IsReady(); }
    Vst::IComponent& Component() { return mInstance.Component(); }
    Vst::IEditController& Controller() { return mInstance.Controller(); }

    // Blocks without pause, a note struck and let go every few blocks, one automated parameter.
    void StartAudio(Vst::ParamID inAutomated)
    {
        mAudio = std::thread(
            [this, inAutomated]
            {
                HostBlock block(2);
                uint64_t count = 0;
                while (!mStop.load())
                {
                    block.Start(kBlock);
                    if (count % 16 == 0)
                        block.Input().AddNoteOn(0, static_cast<int16>(48 + count / 16 % 24), 0.8f, 3);
                    if (count % 16 == 9)
                        block.Input().AddNoteOff(0, static_cast<int16>(48 + count / 16 % 24), 0.0f, 5);
                    if (count % 4 == 0)
                        block.Changes().Add(inAutomated, 0, static_cast<double>(count % 100) / 100.0);
                    mInstance.Processor().process(block.Data());
                    ++count;
                    mBlocks.store(count);
                    std::this_thread::yield();
                }
            });
    }
    void StopAudio()
    {
        mStop.store(true);
        if (mAudio.joinable())
            mAudio.join();
    }
    uint64_t Blocks() const { return mBlocks.load(); }

private:
    RunningInstance mInstance;
    std::thread mAudio;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mBlocks{0};
};

IPtr<MemoryStream> SaveState(Vst::IComponent& ioComponent)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    EXPECT_EQ(ioComponent.getState(stream), kResultOk);
    return stream;
}

// The automatable parameters the host may move, and one the audio thread automates apart.
struct Parameters
{
    std::vector<Vst::ParamID> mMoved;
    Vst::ParamID mAutomated = Vst::kNoParamId;
};

Parameters FindParameters(Vst::IEditController& ioController)
{
    Parameters found;
    const int32 count = ioController.getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info{};
        if (ioController.getParameterInfo(index, info) != kResultOk ||
            (info.flags & Vst::ParameterInfo::kCanAutomate) == 0 ||
            (info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange |
                           Vst::ParameterInfo::kIsBypass)) != 0)
            continue;
        if (found.mAutomated == Vst::kNoParamId)
            found.mAutomated = info.id;
        else
            found.mMoved.push_back(info.id);
    }
    return found;
}

TEST(TessaryStateThreads, SavedAndRestoredRoundAfterRoundWhileTheAudioThreadPlays)
{
    Instance instance;
    ASSERT_TRUE(instance.IsReady());
    Vst::IComponent& component = instance.Component();
    Vst::IEditController& controller = instance.Controller();
    const Parameters parameters = FindParameters(controller);
    ASSERT_GE(parameters.mMoved.size(), 8u);

    instance.StartAudio(parameters.mAutomated);
    // A reader on a thread of its own: values, texts, infos and the state, as a host's views and
    // its autosave read them.
    std::atomic<bool> stopReading{false};
    std::thread reader(
        [&]
        {
            std::minstd_rand random(7);
            const int32 count = controller.getParameterCount();
            uint64_t reads = 0;
            while (!stopReading.load())
            {
                const auto index = static_cast<int32>(random() % static_cast<uint32_t>(count));
                Vst::ParameterInfo info{};
                if (controller.getParameterInfo(index, info) == kResultOk)
                {
                    const Vst::ParamValue value = controller.getParamNormalized(info.id);
                    Vst::String128 text{};
                    controller.getParamStringByValue(info.id, value, text);
                }
                if (++reads % 512 == 0)
                    SaveState(component);
            }
        });

    std::minstd_rand random(11);
    std::uniform_real_distribution<double> anyValue(0.0, 1.0);
    const int rounds = Rounds();
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        IPtr<MemoryStream> saved = SaveState(component);
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> expected;
        // Four different parameters, from a random start.
        const size_t first = random() % parameters.mMoved.size();
        for (size_t k = 0; k < 4; ++k)
        {
            const Vst::ParamID id = parameters.mMoved[(first + k) % parameters.mMoved.size()];
            expected.emplace_back(id, controller.getParamNormalized(id));
        }
        for (const auto& [id, value] : expected)
            controller.setParamNormalized(id, anyValue(random));

        // Both halves, as a host that keeps them apart gives them back.
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(component.setState(saved), kResultOk);
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(controller.setComponentState(saved), kResultOk);
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(controller.setState(saved), kResultOk);

        for (const auto& [id, value] : expected)
            EXPECT_NEAR(controller.getParamNormalized(id), value, 1e-6) << "parameter " << id;
    }
    stopReading.store(true);
    reader.join();
    EXPECT_GT(instance.Blocks(), 0u);
}

} // namespace
