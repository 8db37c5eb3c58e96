#pragma once

// Shared by the process-data bridge's tests: the test synth read as the product's instrument (in
// one or three slots, each with an engine of the main processor), an engine host and a bridge over
// fake neighbours, a host block, and the slot records a mixer would hand the bridge.

#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include "EngineHostTestSupport.h"
#include "FakeProcessDataController.h"
#include "HostProcessData.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::Testing {

// The test synth's contents; with inThreeSlots a second processor makes the engine host keep three
// slots.
inline std::string BridgeContents(bool inThreeSlots)
{
    std::string text = ReadEngineContentsFile("TestSynth.xml");
    if (inThreeSlots)
        text = EditedText(text, R"(libpath="." is_main="1"/>)",
                          R"(libpath="." is_main="1"/>
  <processor instance="TestSynthLayer" libname="testsynth_pre" libpath="Instrument 04 V3" is_main="0"/>)");
    return text;
}

// One slot's engine record with the channel pointer arrays a mixer gives it.
struct SlotRecord
{
    Processor::ProcessDataWithBuffers mData;
    std::array<float*, 4> mInputs{};
    std::array<float*, 2> mOutputs{};
    std::array<float*, 2> mSideChains{};

    // As the mixer before the set-up: the engine's declared channels and the pointer arrays.
    void Prepare(const WrapperLib::PlugInHandler& inHandler, uint32_t inSamples)
    {
        const Processor::Info_V6& info = inHandler.GetInfo();
        mData.mInputs = mInputs.data();
        mData.mOutputs = mOutputs.data();
        mData.mAuxInputs = mSideChains.data();
        mData.mNumOutputs = 2;
        mData.mNumInputs = info.mInputChannelNumber;
        mData.mNumAuxChannels = info.mVersion >= 4 ? info.mSideChainChannelNumber : 0;
        mData.mNumSlotMidiOuts = info.mVersion >= 5 ? info.mSlotMidiOutputNumber : 0;
        mData.mNumSamples = inSamples;
    }
};

struct BridgeOptions
{
    bool mThreeSlots = false;
    std::string mContents; // empty: BridgeContents(mThreeSlots)
    // Settings of the engines made (the library's hooks start fresh).
    std::function<void(TestEngine::Config&)> mConfigure;
    int32_t mSideChainChannels = 0; // the host's side-chain bus (0: none)
};

class BridgeHost
{
public:
    static constexpr float kSampleRate = 48000.0f;

    explicit BridgeHost(bool inThreeSlots = false) : BridgeHost(BridgeOptions{inThreeSlots, {}, {}}) {}

    explicit BridgeHost(const BridgeOptions& inOptions)
        : mLibrary(std::make_unique<TestSynthLibrary>("testsynth_v9")), mHost(2, 2, inOptions.mSideChainChannels)
    {
        if (inOptions.mConfigure)
            inOptions.mConfigure(mLibrary->Hooks().mConfig);
        LoadMainContentsText(mFolder,
                             inOptions.mContents.empty() ? BridgeContents(inOptions.mThreeSlots) : inOptions.mContents);
        const uint32_t slots = inOptions.mThreeSlots ? 3 : 1;
        for (uint32_t slot = 0; slot < slots; ++slot)
            mController.AddSlot(slot, kMainKey);
        mController.mSlotCount = slots;
        mController.mMidiAssignments = &mAssignments;
        mController.mMacroTargets = &mMacros;
        mController.mOutputMidiManager = &mMidiOut;

        mManager = std::make_unique<WrapperLib::PlugInsManager>();
        EXPECT_TRUE(mManager->Init(&mController, nullptr));
        EXPECT_TRUE(mManager->LoadPlugInsFactories());
        for (uint32_t slot = 1; slot < slots; ++slot)
            EXPECT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSlots()[slot], 0, kMainKey));
        EXPECT_TRUE(mManager->SetUpProcessing(kSampleRate, std::nullopt));
        for (uint32_t slot = 0; slot < slots; ++slot)
            EXPECT_TRUE(mManager->BindSlotParameters(mManager->GetSlots()[slot], mController.GetSlotContext(slot)));

        mBridge = std::make_unique<WrapperLib::ProcessDataManager>();
        mBridge->SetUp(&mController, mManager.get());
        for (uint32_t slot = 0; slot < slots; ++slot)
        {
            mBridge->SyncSlotWithController(slot);
            mBridge->SetFeedbackStreamCount(slot, 1);
            mBridge->GetFeedbackStream(slot, 0).SetRate(kSampleRate);
        }
        mController.mProcessing = true;
        mMidiOut.TakeNotes();
    }

    ~BridgeHost()
    {
        // As the controller tears down: the bridge first, then the engine host.
        mBridge.reset();
        mManager.reset();
    }

    WrapperLib::ProcessDataManager& Bridge() { return *mBridge; }
    WrapperLib::PlugInsManager& Manager() { return *mManager; }
    WrapperLib::PlugInHandler& Handler(uint32_t inSlot) { return *mManager->GetSlots()[inSlot].mHandler; }
    SlotRecord& Record(uint32_t inSlot) { return *mRecords[inSlot]; }
    WrapperLib::Testing::HostBlock& Host() { return mHost; }
    TestEngine::Hooks& Hooks() { return mLibrary->Hooks(); }

    // A parameter's plug-in-wide identifier.
    WrapperLib::ParamId Id(uint32_t inSlot, std::string_view inName) const
    {
        const auto local = Descriptors().FindParamIdByName(inName);
        EXPECT_TRUE(local.has_value()) << inName;
        return WrapperLib::MakeParamIdFromLocal(inSlot, local.value_or(0));
    }
    static WrapperLib::ParameterDescriptors& Descriptors()
    {
        return WrapperLib::InstrumentParamDescArray::GetInstance().Get(kMainKey);
    }
    static WrapperLib::ParamDescriptor& Descriptor(WrapperLib::ParamId inId)
    {
        return Descriptors().GetDescriptorForVelmoraMandatoryParameter(WrapperLib::LocalIdOf(inId));
    }

    // The set-up of one slot's record for the current host block, as a mixer's job does it.
    bool SetUp(uint32_t inSlot, int32_t& ioTransitionCode, bool inWithParams = true)
    {
        SlotRecord& record = Record(inSlot);
        record.Prepare(Handler(inSlot), static_cast<uint32_t>(mHost.Data().numSamples));
        const bool result =
            mBridge->SetUpVelmoraProcessData(mHost.Data(), record.mData, inSlot, Handler(inSlot), inWithParams);
        mBridge->SetUpMidi(mHost.Data(), record.mData, inSlot, Handler(inSlot), ioTransitionCode);
        return result;
    }
    bool SetUp(uint32_t inSlot)
    {
        int32_t code = 0;
        return SetUp(inSlot, code);
    }

    // Set-up, engine and tear-down of one slot.
    bool Run(uint32_t inSlot, bool inForward = true)
    {
        int32_t code = 0;
        const bool result = SetUp(inSlot, code);
        Handler(inSlot).Process(Record(inSlot).mData);
        EXPECT_TRUE(TearDown(inSlot, inForward));
        return result;
    }
    bool TearDown(uint32_t inSlot, bool inForward = true)
    {
        return mBridge->TearDownVelmoraProcessData(Record(inSlot).mData, mHost.Data(), inSlot, Handler(inSlot),
                                                   inForward);
    }

    WrapperLib::Testing::FakeProcessDataController mController;
    WrapperLib::Testing::FakeMidiAssignments mAssignments;
    WrapperLib::Testing::FakeMacroTargets mMacros;
    WrapperLib::Testing::FakeOutputMidiManager mMidiOut;

private:
    TempFolder mFolder;
    // Loaded before the engine host loads it (the same library), given back after.
    std::unique_ptr<TestSynthLibrary> mLibrary;
    std::unique_ptr<WrapperLib::PlugInsManager> mManager;
    std::unique_ptr<WrapperLib::ProcessDataManager> mBridge;
    std::array<std::unique_ptr<SlotRecord>, 3> mRecords{std::make_unique<SlotRecord>(), std::make_unique<SlotRecord>(),
                                                        std::make_unique<SlotRecord>()};
    WrapperLib::Testing::HostBlock mHost;
};

} // namespace Velmora::Testing
