// The engine host: the check of the processor descriptors, the loading of the engine libraries,
// the slots they give and the order of the tear-down.

#include "VelmoraProcessor/PlugInsManager.h"

#include "EngineHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::TestEngine;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Velmora::Testing::EditedText;
using Velmora::Testing::EngineEvents;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LoadMainContents;
using Velmora::Testing::LoadMainContentsText;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::ReadEngineContentsFile;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::MultiPlugInHandler;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::ProcessorDescriptor;
using Velmora::WrapperLib::ProcessorDescriptors;

namespace {

const std::string kEngineDir = VELMORA_TEST_ENGINE_DIR;

// A descriptor list that may hold what the contents reader never makes.
class HandMadeDescriptors : public ProcessorDescriptors
{
public:
    using ProcessorDescriptors::AddUnchecked;
};

} // namespace

// One processor: one slot, whose record holds the main engine, made for instrument key 13 and set
// up at the default rate. A second load changes nothing.
TEST(PlugInsManagerLoad, OneProcessorGivesOneSlotWithTheMainEngine)
{
    LoadMainContents(kEngineDir + "/TestSynth.xml");
    LogCapture log;
    EngineHost host;
    PlugInsManager& manager = host.Manager();

    ASSERT_TRUE(host.InitAndLoad());
    EXPECT_TRUE(manager.AreFactoriesLoaded());
    ASSERT_EQ(manager.GetSlotCount(), 1u);
    EXPECT_EQ(manager.GetPendingSlots().size(), 1u);
    EXPECT_EQ(manager.GetPreloadedSlots().size(), 1u);
    const auto& slot = manager.GetSlots()[0];
    ASSERT_TRUE(slot.HasEngine());
    EXPECT_EQ(slot.mProcessorId, 0);
    EXPECT_TRUE(slot.mBindingPending);
    EXPECT_EQ(slot.mSampleRate, 44100.0f);
    EXPECT_EQ(slot.mHandler->GetInstrumentKey(), 13);
    EXPECT_TRUE(slot.mHandler->IsInitialised());
    EXPECT_EQ(manager.GetProcessorInstrumentKey(0), 13u);

    const auto* engine = slot.mHandler.get();
    EXPECT_TRUE(manager.LoadPlugInsFactories());
    EXPECT_TRUE(log.Contains("Plugins already loaded, no need to reload"));
    EXPECT_EQ(manager.GetSlots()[0].mHandler.get(), engine);
}

// Two processors: three slots, the main engine in slot 0; the other processor's engines take the
// instrument key of a folder of its library path.
TEST(PlugInsManagerLoad, TwoProcessorsGiveThreeSlots)
{
    LoadMainContents(kEngineDir + "/TestSynthMulti.xml");
    EngineHost host;
    PlugInsManager& manager = host.Manager();

    ASSERT_TRUE(host.InitAndLoad());
    ASSERT_EQ(manager.GetSlotCount(), 3u);
    EXPECT_TRUE(manager.GetSlots()[0].HasEngine());
    EXPECT_FALSE(manager.GetSlots()[1].HasEngine());
    EXPECT_FALSE(manager.GetSlots()[2].HasEngine());
    EXPECT_EQ(manager.GetProcessorInstrumentKey(0), 13u);
    EXPECT_EQ(manager.GetProcessorInstrumentKey(1), 4u) << "\"Instrument 04 V3\"";
    EXPECT_EQ(manager.GetProcessorInstrumentKey(2), 0u);
    EXPECT_EQ(manager.GetPreProcessorHandler(), nullptr) << "no engine of the layered library yet";
}

// A library that cannot be found is reported twice and fails the load; the others still load.
TEST(PlugInsManagerLoad, AMissingLibraryFailsTheLoadButNotTheOthers)
{
    TempFolder folder;
    LoadMainContentsText(folder, EditedText(ReadEngineContentsFile("TestSynthMulti.xml"), R"(libname="testsynth_pre")",
                                            R"(libname="testsynth_gone")"));
    LogCapture log;
    EngineHost host;

    EXPECT_FALSE(host.InitAndLoad());
    EXPECT_TRUE(log.Contains("unable to find lib: Instrument 04 V3/libtestsynth_gone.so"));
    EXPECT_TRUE(log.Contains("could not load the engine \n[LOG] ## processor_name.c_str() = TestSynthLayer"));
    EXPECT_TRUE(host.Manager().GetSlots()[0].HasEngine());
    EXPECT_TRUE(host.Manager().AreFactoriesLoaded());
}

// A main library that cannot be loaded leaves slot 0 empty.
TEST(PlugInsManagerLoad, AMissingMainLibraryLeavesSlotZeroEmpty)
{
    TempFolder folder;
    LoadMainContentsText(folder, EditedText(ReadEngineContentsFile("TestSynth.xml"), R"(libname="testsynth_v9")",
                                            R"(libname="testsynth_preonly")"));
    LogCapture log;
    EngineHost host;

    EXPECT_FALSE(host.InitAndLoad());
    EXPECT_TRUE(log.Contains("Factory Create Error : "));
    EXPECT_FALSE(host.Manager().GetSlots()[0].HasEngine());
}

// The list must be indexed by id and named; a list loaded before makes Init report a duplicate.
TEST(PlugInsManagerInit, ChecksTheProcessorDescriptors)
{
    struct Case
    {
        const char* mWhat;
        ProcessorDescriptor mSecond;
        bool mResult;
    };
    const Case cases[] = {
        {"good", {"./libsecond.so", "Second", 1, false}, true},
        {"no name", {"./libsecond.so", "", 1, false}, false},
        {"id not its index", {"./libsecond.so", "Second", 2, false}, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mWhat);
        LogCapture log;
        HandMadeDescriptors descriptors;
        descriptors.AddUnchecked({"./libtestsynth_v9.so", "First", 0, true});
        descriptors.AddUnchecked(entry.mSecond);
        PlugInsManager manager(descriptors);
        Velmora::WrapperLib::Testing::FakeParametersModifier controller;

        EXPECT_EQ(manager.Init(&controller, nullptr), entry.mResult);
        EXPECT_EQ(log.Contains("one of the processor is bad"), !entry.mResult);
        EXPECT_EQ(manager.GetSlotCount(), 3u);
    }

    HandMadeDescriptors none;
    PlugInsManager empty(none);
    EXPECT_TRUE(empty.Init(nullptr, nullptr));
    EXPECT_EQ(empty.GetSlotCount(), 3u);
}

TEST(PlugInsManagerInit, ASecondInitAfterALoadReportsTheDuplicate)
{
    LoadMainContents(kEngineDir + "/TestSynth.xml");
    EngineHost host;
    ASSERT_TRUE(host.InitAndLoad());
    LogCapture log;

    EXPECT_FALSE(host.Manager().Init(&host.Controller(), nullptr));
    EXPECT_TRUE(
        log.Contains("twice the same \n[LOG] ## desc.mProcessorId = 0\n[LOG] ## desc.mProcessorInstanceName = "
                     "TestSynth ProcessorDescriptor state:\n ProcessorDescriptor idx0 Type:./libtestsynth_v9.so "
                     "Name:TestSynth Id:0"));
    EXPECT_FALSE(host.Manager().GetSlots()[0].HasEngine()) << "Init empties the records";

    // Loading again releases what the first load made before its library closes.
    EXPECT_TRUE(host.Manager().LoadPlugInsFactories());
    EXPECT_TRUE(host.Manager().GetSlots()[0].HasEngine());
}

TEST(ProcessorDescriptors, FindByFullName)
{
    LoadMainContents(kEngineDir + "/TestSynthMulti.xml");
    LogCapture log;
    const ProcessorDescriptors& descriptors = ProcessorDescriptors::GetInstance();

    EXPECT_EQ(descriptors.FindByFullName("").mProcessorInstanceName, "TestSynth");
    EXPECT_EQ(descriptors.FindByFullName("Instrument 04").mProcessorInstanceName, "TestSynthLayer");
    EXPECT_EQ(descriptors.FindByFullName("Nowhere").mProcessorId, -1);
    EXPECT_TRUE(log.Contains("The processor fullname has not been found in any libpath xml tags for Nowhere"));
}

// Destruction ends every engine (the shared pre-processor after the engines that share it), then
// releases every factory, and only then closes the libraries.
TEST(PlugInsManagerTeardown, EnginesThenFactoriesThenLibraries)
{
    LoadMainContents(kEngineDir + "/TestSynthMulti.xml");
    EngineHost host;
    ASSERT_TRUE(host.InitAndLoad());
    ASSERT_TRUE(host.Manager().PutProcessorInstanceInSlot(host.Manager().GetPreloadedSlots()[1], 1, 4));

    EngineEvents events;
    Hooks* mainHooks = PeekHooks(Velmora::Testing::TestEnginePath("testsynth_v9"));
    Hooks* layerHooks = PeekHooks(Velmora::Testing::LayerEnginePath());
    ASSERT_NE(mainHooks, nullptr);
    ASSERT_NE(layerHooks, nullptr);
    events.Attach(*mainHooks);
    events.Attach(*layerHooks);
    host.Destroy();

    std::vector<Op> ops;
    for (Op op : events.Ops())
        if (op == Op::Release || op == Op::FactoryRelease || op == Op::LibraryUnload || op == Op::Terminate)
            ops.push_back(op);
    EXPECT_THAT(ops, ElementsAre(Op::Terminate, Op::Release,             // the prepared layered engine
                                 Op::Terminate, Op::Release,             // slot 0's engine
                                 Op::Terminate, Op::Release,             // the shared pre-processor
                                 Op::FactoryRelease, Op::FactoryRelease, // main, then layered: processor
                                 Op::FactoryRelease,                     // ... and pre-processor
                                 Op::LibraryUnload, Op::LibraryUnload));
}
