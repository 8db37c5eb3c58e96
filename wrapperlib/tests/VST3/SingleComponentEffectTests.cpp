#include "VST3/SingleComponentEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

class StereoSynth : public SingleComponentEffect
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(STR16("Side In"), SpeakerArr::kStereo, kAux, 0);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
        addEventInput(STR16("Midi In"), 16);
        return kResultOk;
    }

    // Which face's state call arrived, so that the two are told apart.
    std::string mLastStateCall;

protected:
    tresult loadComponentState(IBStream*) override { return Record("component set"); }
    tresult saveComponentState(IBStream*) override { return Record("component get"); }
    tresult loadControllerState(IBStream*) override { return Record("controller set"); }
    tresult saveControllerState(IBStream*) override { return Record("controller get"); }

private:
    tresult Record(const char* inCall)
    {
        mLastStateCall = inCall;
        return kResultOk;
    }
};

struct EffectHolder
{
    EffectHolder() { EXPECT_EQ(mEffect->initialize(nullptr), kResultOk); }
    ~EffectHolder()
    {
        mEffect->terminate();
        mEffect->release();
    }
    StereoSynth* mEffect = new StereoSynth();
};

TEST(SingleComponentEffect, BusesAreListedByKindAndDirection)
{
    EffectHolder holder;
    StereoSynth& effect = *holder.mEffect;
    EXPECT_EQ(effect.getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect.getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect.getBusCount(kEvent, kOutput), 0);

    BusInfo info{};
    ASSERT_EQ(effect.getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    ASSERT_EQ(effect.getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(info.mediaType, kEvent);
    for (int32 index : {-1, 1})
        EXPECT_EQ(effect.getBusInfo(kAudio, kOutput, index, info), kInvalidArgument) << index;
    EXPECT_EQ(effect.getBusInfo(kNumMediaTypes, kOutput, 0, info), kInvalidArgument);
    EXPECT_EQ(effect.activateBus(kAudio, kInput, 0, true), kResultTrue);
    EXPECT_EQ(effect.activateBus(kAudio, kInput, 1, true), kInvalidArgument);

    EXPECT_EQ(effect.terminate(), kResultOk);
    EXPECT_EQ(effect.getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect.initialize(nullptr), kResultOk);
}

TEST(SingleComponentEffect, ArrangementsAndProcessSetup)
{
    EffectHolder holder;
    StereoSynth& effect = *holder.mEffect;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    EXPECT_EQ(effect.setBusArrangements(&mono, 1, &stereo, 1), kResultTrue);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(effect.getBusArrangement(kInput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);
    EXPECT_EQ(effect.getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
    // More buses than there are, or a negative count, are refused.
    EXPECT_EQ(effect.setBusArrangements(&mono, 2, &stereo, 1), kResultFalse);
    EXPECT_EQ(effect.setBusArrangements(&mono, -1, &stereo, 1), kInvalidArgument);
    EXPECT_EQ(effect.setBusArrangements(nullptr, 1, &stereo, 1), kInvalidArgument);

    EXPECT_EQ(effect.canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(effect.canProcessSampleSize(kSample64), kResultFalse);
    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(effect.setupProcessing(setup), kResultFalse);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(effect.setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect.getLatencySamples(), 0u);
    EXPECT_EQ(effect.getTailSamples(), kNoTail);
    EXPECT_EQ(effect.getProcessContextRequirements(), 0u);
}

TEST(SingleComponentEffect, OneObjectWithoutAPeerConnection)
{
    EffectHolder holder;
    StereoSynth& effect = *holder.mEffect;
    FUnknown* identity = nullptr;
    ASSERT_EQ(effect.queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)), kResultOk);
    for (const FUID* iid : {&IComponent::iid, &IAudioProcessor::iid, &IEditController::iid, &IUnitInfo::iid,
                            &IProcessContextRequirements::iid})
    {
        FUnknown* face = nullptr;
        ASSERT_EQ(effect.queryInterface(*iid, reinterpret_cast<void**>(&face)), kResultOk);
        FUnknown* back = nullptr;
        ASSERT_EQ(face->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&back)), kResultOk);
        EXPECT_EQ(back, identity);
        back->release();
        face->release();
    }
    identity->release();
    void* peer = &effect;
    EXPECT_EQ(effect.queryInterface(IConnectionPoint::iid, &peer), kNoInterface);
    EXPECT_EQ(peer, nullptr);
    TUID classId{};
    EXPECT_EQ(effect.getControllerClassId(classId), kNotImplemented);
}

// One object is both faces, and their state calls share names and signatures: each face still
// reaches its own function.
TEST(SingleComponentEffect, TheComponentsAndTheControllersStateCallsReachTheirOwnFunctions)
{
    EffectHolder holder;
    StereoSynth& effect = *holder.mEffect;
    IComponent* component = effect.componentFace();
    IEditController* controller = effect.controllerFace();
    const std::pair<std::function<tresult()>, const char*> calls[] = {
        {[&] { return component->setState(nullptr); }, "component set"},
        {[&] { return component->getState(nullptr); }, "component get"},
        {[&] { return controller->setState(nullptr); }, "controller set"},
        {[&] { return controller->getState(nullptr); }, "controller get"},
    };
    for (const auto& [call, expected] : calls)
    {
        EXPECT_EQ(call(), kResultOk);
        EXPECT_EQ(effect.mLastStateCall, expected);
    }
}

} // namespace
