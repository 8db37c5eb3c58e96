// A slot's instrument switch over the engine host: a part's engine slot follows the instrument's
// processor, the same instrument leaves the engines alone unless the engine host asks for them,
// slot 0 gets the main processor's engine back, a load's switch waits for the swap, and a part that
// gets its engine while the host plays starts without the notes played before it had one.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"
#include "InstrumentFixture.h"

#include "Params/InstrumentTable.h"
#include "VelmoraProcessor/EngineTransitionRecord.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
        << "the main library's engines: " << mHost->Hooks().mLiveProcessors.load() << ", before " << mainLibraryEngines;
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
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets =
        MakeTestPresetManager(Controller(), folder.Path().string());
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

namespace {

// Slot 0's keyboard plays every part, an empty one too. Notes played while part 2 has no engine,
// more than its queue holds (a held note's release among those it would refuse), are not what the
// part plays once it gets an engine: it starts silent, a note held across the change ends when it
// is released, and the next note sounds on the part. Slot 0 is turned down, so that what the host
// hears is the parts.
class PartEngineNotes : public SlotInstrumentEngine
{
protected:
    static constexpr int32_t kBlock = 256;

    void SetUp() override
    {
        Start();
        ASSERT_TRUE(mHost->InitResult());
        ASSERT_TRUE(mHost->Start());
        mHost->Host().Start(kBlock);
        mHost->Host().Changes().Add(EngineControllerHost::Id("Volume"), 0, 0.0);
        ASSERT_EQ(mHost->Process(), Steinberg::kResultOk);
    }

    // The loudest sample of the next block.
    float BlockPeak()
    {
        mHost->Host().Start(kBlock);
        EXPECT_EQ(mHost->Process(), Steinberg::kResultOk);
        float peak = 0.0f;
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            const std::vector<float>& out = mHost->Host().OutputChannel(channel);
            for (int32_t i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::abs(out[static_cast<size_t>(i)]));
        }
        return peak;
    }
    // The loudest sample of the blocks (a release, 20 ms, is over within five).
    float PeakOf(int inBlocks)
    {
        float peak = 0.0f;
        for (int block = 0; block < inBlocks; ++block)
            peak = std::max(peak, BlockPeak());
        return peak;
    }

    void Key(int inNote, float inVelocity)
    {
        Velmora::WrapperLib::ParamValue value(inVelocity);
        EXPECT_TRUE(Controller().SetParamValue(
            ChangeSource::kController, EngineControllerHost::Id("KeyboardNote" + std::to_string(inNote + 1)), value));
    }

    // Notes and releases, a block after every hundred events, as a musician plays them; then two
    // notes held, and more than the part's queue holds, the release of one of them last.
    void PlayWhileThePartIsEmpty()
    {
        ASSERT_FALSE(Current(2).HasEngine());
        const auto playPairs = [&](int inPairs)
        {
            for (int i = 0; i < inPairs; ++i)
            {
                Key(70 + i % 12, 1.0f);
                Key(70 + i % 12, 0.0f);
                if (i % 50 == 49)
                    PeakOf(1);
            }
        };
        playPairs(510);
        Key(kHeld, 1.0f);
        Key(kReleased, 1.0f);
        playPairs(100);
        Key(kReleased, 0.0f);
        EXPECT_EQ(PeakOf(8), 0.0f) << "slot 0 is turned down and the part is empty";
    }

    void ExpectThePartStartsWithoutThem()
    {
        ASSERT_TRUE(Current(2).HasEngine());
        EXPECT_EQ(PeakOf(12), 0.0f) << "the part plays none of the notes played before it had an engine";
        Key(kHeld, 0.0f);
        EXPECT_EQ(PeakOf(12), 0.0f) << "the note held across the change is released";

        // The part's engine block goes before the note, as before every note, and slot 0's, whose
        // input the part's sound is.
        const auto lag =
            static_cast<int32_t>(Current(2).mHandler->GetInfo().mBlockSize + Current(0).mHandler->GetInfo().mBlockSize);
        Key(67, 1.0f);
        mHost->Host().Start(kBlock);
        ASSERT_EQ(mHost->Process(), Steinberg::kResultOk);
        const std::vector<float>& left = mHost->Host().OutputChannel(0);
        EXPECT_TRUE(std::all_of(left.begin(), left.begin() + lag, [](float inSample) { return inSample == 0.0f; }));
        EXPECT_GT(std::abs(left[static_cast<size_t>(lag) + 40]), 0.0f) << "the part takes the keyboard's next note";
        EXPECT_GT(PeakOf(4), 0.05f);
        Key(67, 0.0f);
        PeakOf(8);
        EXPECT_EQ(PeakOf(4), 0.0f) << "and its release";
    }

    static constexpr int kHeld = 64;
    static constexpr int kReleased = 62;
};

} // namespace

TEST_F(PartEngineNotes, APartWhoseInstrumentIsChosenStartsWithoutTheNotesPlayedBefore)
{
    // The part's parameter file names the layer processor, so that the part holds the instrument.
    Velmora::Testing::TempFolder folder{"slot-instrument-notes"};
    const std::string name = GetInstrumentNameFromKey(kLayerKey, true);
    std::ofstream(folder.Path() / (name + ".xml"))
        << R"(<rootnode version="1.0.0"><vst><param name="Volume" processor_instance=")" << name
        << R"(" processor_paramname="Volume" defaultvalnorm="0.5"/></vst><internal/></rootnode>)";
    Resources::GetInstance().AddNewResourcesPath(folder.Path().string());

    PlayWhileThePartIsEmpty();
    Controller().SetSlotInstrument(2, kLayerKey);
    ASSERT_EQ(Controller().GetSlot(2).instrumentId.Load(), kLayerKey);
    ExpectThePartStartsWithoutThem();
}

// A multi-part preset loaded while the host plays: the part's engine is placed for the swap, which
// the audio thread makes, and waits for the load's step to let it run.
TEST_F(PartEngineNotes, APartThatALoadsSwapGivesAnEngineStartsWithoutTheNotesPlayedBefore)
{
    Engines().SetCacheSettings({}, 0, EngineTransitionRecord::kPlayBoth, false);
    PlayWhileThePartIsEmpty();
    ASSERT_TRUE(Engines().PlaceNextEngine(2, kLayerProcessor, kLayerKey));
    Controller().mSlotTables.Live()[2].swapState = Velmora::WrapperLib::SlotRecord::kSwapRequested;
    PeakOf(1);
    ASSERT_TRUE(Controller().mTransition.mSwapped[2]);
    Engines().GetProcessLock(2).SetRequest(false);
    ExpectThePartStartsWithoutThem();
}
