// A slot's instrument switch over the engine host: a part's engine slot follows the instrument's
// processor, the same instrument leaves the engines alone unless the engine host asks for them,
// slot 0 gets the main processor's engine back, and a load's switch waits for the swap.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"
#include "InstrumentFixture.h"

#include "Params/InstrumentTable.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// The second processor's library lies in instrument 4's folder.
constexpr uint32_t kLayerKey = 4;
constexpr int32_t kMainProcessor = 0;
constexpr int32_t kLayerProcessor = 1;

// Three slots; the second processor carries instrument 4's name, so that a part switched to that
// instrument plays it.
EngineControllerOptions LayerOptions()
{
    EngineControllerOptions options = ThreeSlotControllerOptions();
    options.mContents = Velmora::Testing::EditedText(ControllerContents(true), R"(instance="TestSynthLayer")",
                                                     "instance=\"" + GetInstrumentNameFromKey(kLayerKey, true) + "\"");
    return options;
}

class SlotInstrumentEngine : public testing::Test
{
protected:
    void Start(const EngineControllerOptions& inOptions = LayerOptions())
    {
        mHost = std::make_unique<EngineControllerHost>(inOptions);
    }
    EngineController& Controller() { return mHost->Controller(); }
    PlugInsManager& Engines() { return *Controller().GetPlugInsManager(); }
    ProcessorInstance& Current(uint32_t inSlot) { return Engines().GetSlots().at(inSlot); }

    ScopedTestMessageThread mMessageThread;
    std::unique_ptr<EngineControllerHost> mHost;
    Velmora::Testing::LogCapture mLog;
};

} // namespace

TEST_F(SlotInstrumentEngine, APartSwitchedToAnotherInstrumentGetsItsProcessorsEngine)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    ASSERT_TRUE(Engines().PutProcessorInstanceInSlot(Current(1), kMainProcessor, EngineControllerHost::kKey));
    const size_t mainEngines = Engines().CountInstances(kMainProcessor);
    const int64_t mainLibraryEngines = mHost->Hooks().mLiveProcessors.load();

    Controller().SetSlotInstrument(1, kLayerKey);
    EXPECT_EQ(Current(1).mProcessorId, kLayerProcessor);
    ASSERT_TRUE(Current(1).HasEngine());
    EXPECT_EQ(Engines().CountInstances(kMainProcessor), mainEngines - 1) << "the slot's old engine is given up";
    // The engine given up is destroyed on the collector's thread, and the new handler may be made
    // at the address the old one had: the slot's engine is told from the old one by its library,
    // whose engines are one fewer once the collector has run.
    EXPECT_TRUE(WaitUntil([&] { return mHost->Hooks().mLiveProcessors.load() == mainLibraryEngines - 1; }))
        << "the main library's engines: " << mHost->Hooks().mLiveProcessors.load() << ", before "
        << mainLibraryEngines;
    EXPECT_TRUE(Controller().GetPerformanceManager().FindMeasure("Preload engine " +
                                                                 GetInstrumentNameFromKey(kLayerKey, true)));
    // Without a parameter file the slot keeps no instrument, yet plays the instrument's processor.
    EXPECT_EQ(Controller().GetSlot(1).instrumentId.Load(), 0u);
    EXPECT_EQ(Engines().GetProcessLock(1).GetValue(), SlotLockWord::kFree) << "the slot's guard is given back";
}

// A second instance in the process reads no contents of its own: it builds its engine host over the
// processor list the first one read, with the same slots, and switches its parts on its own.
TEST_F(SlotInstrumentEngine, ASecondInstanceInTheProcessGetsTheSameSlotsAndSwitchesItsOwnPart)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    Steinberg::IPtr<EngineController> second = MakeController<EngineController>();
    SlotData data = second->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &second->GetReservedParamIds(0), EngineControllerHost::kKey);
    second->mInitialized = 1;
    ASSERT_TRUE(second->InitProcessing());
    PlugInsManager& secondEngines = *second->GetPlugInsManager();
    ASSERT_EQ(secondEngines.GetSlotCount(), Engines().GetSlotCount());
    ASSERT_EQ(secondEngines.GetSlotCount(), 3u);

    second->SetSlotInstrument(1, kLayerKey);
    EXPECT_EQ(secondEngines.GetSlots().at(1).mProcessorId, kLayerProcessor);
    EXPECT_TRUE(secondEngines.GetSlots().at(1).HasEngine());
    EXPECT_FALSE(Current(1).HasEngine()) << "the first instance's part is its own";

    Controller().SetSlotInstrument(1, kLayerKey);
    EXPECT_EQ(Current(1).mProcessorId, kLayerProcessor);
    EXPECT_TRUE(Current(1).HasEngine());
    EXPECT_NE(Current(1).mHandler.get(), secondEngines.GetSlots().at(1).mHandler.get());
    second = nullptr;
    EXPECT_TRUE(Current(1).HasEngine()) << "the second instance's end leaves the first one's engines";
}

TEST_F(SlotInstrumentEngine, TheSameInstrumentTouchesNoEngineUnlessTheEngineHostAsks)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    DefineInstrument(kLayerKey, {TestParam::Host("Level")});
    SlotData part = Controller().MakeSlotData(1, 0);
    BaseController::CreateSlotParameters(part, &Controller().GetReservedParamIds(0), kLayerKey);
    ASSERT_TRUE(Engines().PutProcessorInstanceInSlot(Current(1), kMainProcessor, EngineControllerHost::kKey));
    const PlugInHandler* before = Current(1).mHandler.get();

    Controller().SetSlotInstrument(1, kLayerKey);
    EXPECT_EQ(Current(1).mHandler.get(), before);
    EXPECT_EQ(Current(1).mProcessorId, kMainProcessor);
    EXPECT_FALSE(Controller().GetPerformanceManager().FindMeasure("Preload engine " +
                                                                  GetInstrumentNameFromKey(kLayerKey, true)));

    Engines().SetStateWord(1);
    Controller().SetSlotInstrument(1, kLayerKey);
    EXPECT_EQ(Current(1).mProcessorId, kLayerProcessor);
    EXPECT_TRUE(Current(1).HasEngine());
    EXPECT_EQ(Controller().GetSlot(1).instrumentId.Load(), kLayerKey) << "the same key reloads nothing";
    Engines().SetStateWord(0);
}

// A part's value goes into the engine queue only while the part holds an engine that its parameters
// are bound to: an empty part and a fresh engine take none (the binding hands them the values).
TEST_F(SlotInstrumentEngine, APartsChangesReachTheQueueOnlyOnceItsEngineIsBoundToItsParameters)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    DefineInstrument(kLayerKey, {TestParam::Host("Level"), TestParam::Internal("Depth")});
    SlotData part = Controller().MakeSlotData(1, 0);
    BaseController::CreateSlotParameters(part, &Controller().GetReservedParamIds(0), kLayerKey);
    const ParamId level = MakeParamId(1, 0);
    const ParamId depth = MakeParamId(1, 0, true);
    const auto pushedAfterEdits = [&]
    {
        Controller().mEnginePushes.clear();
        float value = Controller().GetParamValue(level) + 0.125f;
        for (const ParamId id : {level, depth})
        {
            Velmora::WrapperLib::ParamValue edit(value);
            EXPECT_TRUE(Controller().SetParamValue(ChangeSource::kController, id, edit));
            EXPECT_FLOAT_EQ(Controller().GetParamValue(id), value) << "stored in any case";
            value += 0.125f;
        }
        return Controller().mEnginePushes;
    };

    ASSERT_FALSE(Current(1).HasEngine());
    EXPECT_TRUE(pushedAfterEdits().empty()) << "no engine in the part";

    ASSERT_TRUE(Engines().PutProcessorInstanceInSlot(Current(1), kLayerProcessor, kLayerKey));
    ASSERT_TRUE(Current(1).mBindingPending);
    EXPECT_TRUE(pushedAfterEdits().empty()) << "an engine not bound to the part's parameters";

    Engines().BindSlotParameters(Current(1), Controller().GetSlotContext(1));
    ASSERT_FALSE(Current(1).mBindingPending);
    EXPECT_EQ(pushedAfterEdits(), (std::vector<ParamId>{level, depth}));
    EXPECT_EQ(Engines().GetSwapLock(1).GetValue(), SlotLockWord::kFree) << "the slot's guard is given back";
}

TEST_F(SlotInstrumentEngine, SlotZeroGetsTheMainProcessorsEngineWhenTheEngineHostAsks)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    ASSERT_TRUE(Engines().PutProcessorInstanceInSlot(Current(0), -1, 0));
    ASSERT_FALSE(Current(0).HasEngine());

    Controller().SetSlotInstrument(0, EngineControllerHost::kKey);
    EXPECT_FALSE(Current(0).HasEngine()) << "the plug-in's own instrument is not switched";

    Engines().SetStateWord(1);
    Controller().SetSlotInstrument(0, EngineControllerHost::kKey);
    EXPECT_EQ(Current(0).mProcessorId, kMainProcessor);
    EXPECT_TRUE(Current(0).HasEngine());
    EXPECT_FALSE(Current(0).mBindingPending) << "bound to slot 0's parameters";
    EXPECT_EQ(Controller().GetSlot(0).instrumentId.Load(), EngineControllerHost::kKey);
    EXPECT_FALSE(mLog.Contains("main processor not found"));
    Engines().SetStateWord(0);
}

TEST_F(SlotInstrumentEngine, WithoutAMainProcessorSlotZeroIsLeftWithoutAnEngine)
{
    EngineControllerOptions options;
    options.mContents = Velmora::Testing::EditedText(ControllerContents(), R"(is_main="1")", R"(is_main="0")");
    Start(options);
    ASSERT_NE(Controller().GetPlugInsManager(), nullptr);

    Engines().SetStateWord(1);
    Controller().SetSlotInstrument(0, EngineControllerHost::kKey);
    EXPECT_TRUE(mLog.Contains("ProcessorDescriptors: main processor not found."));
    EXPECT_FALSE(Current(0).HasEngine());
    Engines().SetStateWord(0);
}

TEST_F(SlotInstrumentEngine, ALoadsSwitchPutsTheEngineInTheNextRecordForTheSwapWait)
{
    Start();
    ASSERT_TRUE(mHost->InitResult());
    Velmora::Testing::TempFolder folder{"slot-instrument-engine"};
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets = MakeTestPresetManager(Controller(), folder.Path().string());
    Controller().SetPresetManager(presets.get());
    presets->GetLoadState().mState = JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;

    Controller().SetSlotInstrument(1, kLayerKey);
    EXPECT_FALSE(Current(1).HasEngine()) << "the running engine stays until the swap";
    EXPECT_EQ(Engines().GetPendingSlots()[1].mProcessorId, kLayerProcessor);
    EXPECT_TRUE(Engines().GetPendingSlots()[1].HasEngine());
    EXPECT_TRUE(Controller().GetSlot(1, 1).engineChangePending);
    EXPECT_FALSE(Controller().GetSlot(1).engineChangePending);
    EXPECT_EQ(Engines().GetSwapLock(1).GetValue(), SlotLockWord::kFree);

    presets->GetLoadState().mState = 0;
    Controller().GetSlot(1, 1).engineChangePending = false;
    Controller().SetPresetManager(nullptr);
}
