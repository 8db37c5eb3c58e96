#pragma once

// Shared by the slot mixer's tests: a mixer over a bridge host, and a driver that plays the edit
// controller's part of an engine transition on the transition record.

#include "VelmoraProcessor/EngineTransitionRecord.h"
#include "VelmoraProcessor/PlugInsMixer.h"

#include "BridgeTestSupport.h"

#include <memory>

namespace Velmora::Testing {

// Three slots; slot 0's engines take the other slots' audio: four inputs.
inline BridgeOptions ThreeSlotOptions()
{
    return BridgeOptions{true, {}, [](TestEngine::Config& ioConfig) { ioConfig.mInputChannels = 4; }};
}

class MixerHost : public BridgeHost
{
public:
    explicit MixerHost(const BridgeOptions& inOptions, float inSampleRate = 44100.0f) : BridgeHost(inOptions)
    {
        mMixer = std::make_unique<WrapperLib::PlugInsMixer>(Manager(), Bridge());
        mMixer->SetUpProcessing(std::nullopt, inSampleRate);
        mTransition.mFastStep = 200.0f / inSampleRate;
        mTransition.mSlowStep = 0.5f / inSampleRate;
    }
    ~MixerHost() { mMixer.reset(); }

    WrapperLib::PlugInsMixer& Mixer() { return *mMixer; }
    WrapperLib::EngineTransitionRecord& Transition() { return mTransition; }

    // One block as the controller's process call runs it: the mixer, then the fades lowered and a
    // finished transition ended; its engine goes with UnloadSlot, as the message thread would.
    bool Block(int32_t inSamples)
    {
        BeforeBlock(inSamples);
        const bool ran = mMixer->Process(Host().Data(), mTransition);
        AfterBlock(inSamples);
        return ran;
    }
    void BeforeBlock(int32_t inSamples) { Host().Data().numSamples = inSamples; }
    void AfterBlock(int32_t inSamples)
    {
        for (uint32_t slot = 0; slot < WrapperLib::EngineTransitionRecord::kSlotCount; ++slot)
        {
            const int32_t fade = mTransition.mFadeKind[slot];
            if (fade == WrapperLib::EngineTransitionRecord::kNoFade)
                continue;
            const float step =
                fade == WrapperLib::EngineTransitionRecord::kFastFade ? mTransition.mFastStep : mTransition.mSlowStep;
            mTransition.mGain[slot] = std::max(0.0f, mTransition.mGain[slot] - step * static_cast<float>(inSamples));
            if (mTransition.mGain[slot] <= 0.0f && mTransition.mState[slot] != 0)
            {
                mTransition.mState[slot] = 0;
                mTransition.mFadeKind[slot] = 0;
                Manager().UnloadSlot(slot);
            }
        }
    }

    // A new engine for the slot's second record, bound to the slot's parameters.
    void PrepareSecondEngine(uint32_t inSlot)
    {
        auto& record = Manager().GetPendingSlots()[inSlot];
        ASSERT_TRUE(Manager().PutProcessorInstanceInSlot(record, 0, kMainKey));
        ASSERT_TRUE(Manager().BindSlotParameters(record, mController.GetSlotContext(inSlot)));
    }

    // The controller's start of a transition: the prepared engine becomes current, the playing one
    // second, under the slot's swap lock; with both playing, the notes slot 0's engine holds.
    void StartTransition(uint32_t inSlot, int32_t inKind)
    {
        WrapperLib::SlotLockWord lock = Manager().GetSwapLock(inSlot);
        ASSERT_TRUE(lock.TryTakeOnAudioThread());
        std::swap(Manager().GetSlots()[inSlot], Manager().GetPendingSlots()[inSlot]);
        mTransition.mKind = inKind;
        mTransition.mState[inSlot] = WrapperLib::EngineTransitionRecord::kSecondRuns;
        if (inKind == WrapperLib::EngineTransitionRecord::kPlayBoth)
        {
            mTransition.mHeldNotes = Bridge().GetHeldNotes(0);
            mTransition.mHeldNoteCount = Bridge().GetHeldNoteCount(0);
        }
        lock.ReleaseFromAudioThread();
    }

    // Fresh engines in every slot (the same settings) and empty queues, for a second render from
    // the start.
    void ReplaceEngines()
    {
        for (uint32_t slot = 0; slot < Manager().GetSlotCount(); ++slot)
        {
            auto& record = Manager().GetSlots()[slot];
            record.Clear();
            ASSERT_TRUE(Manager().PutProcessorInstanceInSlot(record, 0, kMainKey));
            ASSERT_TRUE(Manager().BindSlotParameters(record, mController.GetSlotContext(slot)));
            // As the controller does when a slot's engine changes.
            Bridge().ClearSlotQueues(slot, true);
        }
    }

private:
    std::unique_ptr<WrapperLib::PlugInsMixer> mMixer;
    WrapperLib::EngineTransitionRecord mTransition;
};

} // namespace Velmora::Testing
