// Binding a slot's parameters to its engine's parameters.

#include "VelmoraProcessor/PlugInsManager.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include "EngineHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Velmora::TestEngine;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LayerEnginePath;
using Velmora::Testing::LoadMainContents;
using Velmora::Testing::LoadMainContentsText;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::ReadEngineContentsFile;
using Velmora::Testing::TempFolder;
using Velmora::Testing::TestEnginePath;
using Velmora::WrapperLib::InstrumentParamDescArray;
using Velmora::WrapperLib::kInternalParamBit;
using Velmora::WrapperLib::MakeParamId;
using Velmora::WrapperLib::ParamDescriptor;
using Velmora::WrapperLib::ParameterDescriptors;
using LocalId = Velmora::WrapperLib::ParamId;
using Velmora::WrapperLib::ParamValue;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::ProcessorInstance;
namespace TransmissionMode = Velmora::WrapperLib::TransmissionMode;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::Pair;

namespace {

ParameterDescriptors& MainSet()
{
    return InstrumentParamDescArray::GetInstance().Get(Velmora::Testing::kMainKey);
}

const ParamDescriptor& Named(std::string_view inName)
{
    const std::optional<LocalId> id = MainSet().FindParamIdByName(inName);
    EXPECT_TRUE(id.has_value()) << inName;
    return MainSet().GetDescriptor(id.value_or(0));
}

LocalId IdOf(std::string_view inName, uint32_t inSlot = 0)
{
    const LocalId local = MainSet().FindParamIdByName(inName).value();
    return MakeParamId(inSlot, local & ~kInternalParamBit, (local & kInternalParamBit) != 0);
}

std::string Inserted(std::string inText, const std::string& inBefore, const std::string& inWhat)
{
    return Velmora::Testing::EditedText(std::move(inText), inBefore, inWhat + inBefore);
}

// The values an engine was given, by engine id, in order.
std::vector<std::pair<uint32_t, float>> ValuesSet(const Hooks& inHooks, uint32_t inProcessor)
{
    std::vector<std::pair<uint32_t, float>> values;
    for (size_t i = 0; i < std::min(inHooks.mTraceSize.load(), kTraceCapacity); ++i)
        if (inHooks.mTrace[i].mOp == Op::SetParameterValue && inHooks.mTrace[i].mProcessor == inProcessor)
            values.emplace_back(inHooks.mTrace[i].mId, inHooks.mTrace[i].mValue);
    return values;
}

// The product's instrument as TestSynth.xml describes it, loaded with the engine in slot 0, after
// inEdit changed the file's text.
class Binding : public ::testing::Test
{
protected:
    void Load(const std::function<std::string(std::string)>& inEdit = {})
    {
        std::string text = ReadEngineContentsFile("TestSynth.xml");
        if (inEdit)
            text = inEdit(std::move(text));
        LoadMainContentsText(mFolder, text);
        mHost = std::make_unique<EngineHost>();
        ASSERT_TRUE(mHost->InitAndLoad());
        mHooks = PeekHooks(TestEnginePath("testsynth_v9"));
        ASSERT_NE(mHooks, nullptr);
        mHooks->mTraceEnabled = true;
    }

    bool Bind() { return Manager().BindSlotParameters(Slot(), mHost->Controller().GetSlotContext(0)); }

    PlugInsManager& Manager() { return mHost->Manager(); }
    ProcessorInstance& Slot() { return Manager().GetSlots()[0]; }

    TempFolder mFolder;
    std::unique_ptr<EngineHost> mHost;
    Hooks* mHooks = nullptr;
};

} // namespace

// Every parameter of the file finds its engine parameter; the engine ids go into the descriptors,
// the engine gets the current values, and the parameters the engine does not take are switched off.
TEST_F(Binding, TheInstrumentBindsToItsEngine)
{
    Load();
    mHost->Controller().Find(IdOf("Wave"))->Set(ParamValue(0.5f)); // "Square": the engine's value 2 of 5
    const uint8_t routing[kRoutingSize] = {7, 6, 5};
    mHost->Controller().Find(IdOf("Routing"))->Set(ParamValue(routing, sizeof(routing)));
    LogCapture log;

    EXPECT_TRUE(Bind());
    EXPECT_FALSE(Slot().mBindingPending);
    EXPECT_EQ(Slot().mHandler->GetParameterDescriptors(), &MainSet());

    struct Expected
    {
        const char* mName;
        int32_t mEngineId;
    };
    for (const Expected& entry : {Expected{"Volume", kVolume}, Expected{"Wave", kWave}, Expected{"Cutoff", kCutoff},
                                  Expected{"VST3_CtrlAllSoundsOff", kAllSoundsOff}, Expected{"Routing", kRouting},
                                  Expected{"VoiceCount", kVoiceCount}, Expected{"MidiEcho", kMidiEcho}})
    {
        SCOPED_TRACE(entry.mName);
        EXPECT_EQ(Named(entry.mName).mProcessorParamId.Load(), entry.mEngineId);
        EXPECT_EQ(Named(entry.mName).mTransmissionMode.Load(), TransmissionMode::kProcessor);
    }
    // "PresetLoading" is sent by the bulk update; the loader's own parameters the engine lacks are off.
    for (const char* name : {"PresetLoading", "PolyLimiter", "GUI Visible", "EnableAccessibility"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Named(name).mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    }
    EXPECT_EQ(Named("PresetLoading").mProcessorParamId.Load(), -1);

    const auto values = ValuesSet(*mHooks, 1);
    EXPECT_THAT(values, Contains(Pair(uint32_t{kVolume}, 0.8f)));
    EXPECT_THAT(values, Contains(Pair(uint32_t{kWave}, 0.5f)));
    EXPECT_THAT(values, Contains(Pair(uint32_t{kCutoff}, 1.0f)));
    EXPECT_THAT(values, Not(Contains(Pair(uint32_t{kPresetLoading}, ::testing::_))));
    uint8_t seen[kRoutingSize] = {};
    uint32_t size = sizeof(seen);
    ASSERT_TRUE(Slot().mHandler->GetParameterData(kRouting, seen, size));
    EXPECT_EQ(std::memcmp(seen, routing, sizeof(routing)), 0);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // Once per engine: a second call does nothing.
    const uint64_t calls = mHooks->Calls(Op::SetParameterValue);
    EXPECT_TRUE(Bind());
    EXPECT_EQ(mHooks->Calls(Op::SetParameterValue), calls);
}

// A parameter with "ignoreonload" is bound but gets no value; one the controller has no value for
// fails; a parameter of a processor the record does not hold is skipped.
TEST_F(Binding, ValuesAndTheirAbsence)
{
    Load(
        [](std::string inText)
        {
            return Inserted(inText, R"(mapping="linear" mapping-min="0" mapping-max="2" defaultvalnorm="0.001")",
                            R"(ignoreonload="1" )");
        });
    mHost->Controller().mMissing.insert(IdOf("Release"));
    LogCapture log;

    EXPECT_FALSE(Bind());
    EXPECT_EQ(Named("Attack").mProcessorParamId.Load(), kAttack);
    const auto values = ValuesSet(*mHooks, 1);
    EXPECT_THAT(values, Not(Contains(Pair(uint32_t{kAttack}, ::testing::_))));
    EXPECT_THAT(values, Not(Contains(Pair(uint32_t{kRelease}, ::testing::_))));
    EXPECT_EQ(Named("Release").mProcessorParamId.Load(), kRelease) << "bound before its value was asked";
    EXPECT_THAT(mHost->Controller().mAsked, Not(Contains(IdOf("Attack"))));
}

// Names the engine does not know: reported with back-quoted names, except the loader's own
// parameters, which are switched off. The loader's count of them is what the check uses, with
// and without the mapping parameters.
TEST_F(Binding, UnknownEngineParameters)
{
    Load(
        [](std::string inText)
        {
            inText =
                Inserted(inText, "  </vst>",
                         R"(<param name="Mystery" processor_instance="TestSynth" processor_paramname="NoSuchParam"/>
<param name="Both" processor_instance="TestSynth" processor_paramname="NoSuchEither" shared_by_pre_and_processor="1"/>
)");
            inText = Inserted(inText, "  </internal>",
                              R"(<param name="LastOwn" processor_instance="TestSynth" processor_paramname="NotThere"/>
)");
            return Inserted(inText, R"(instrument_version_generated="1.0.0")", R"(quill_bay_params="0" )");
        });
    LogCapture log;

    EXPECT_EQ(MainSet().GetReservedInternalParamCount(), 23u);
    EXPECT_FALSE(Bind());
    EXPECT_TRUE(log.Contains("param `NoSuchParam` not found in the engine `TestSynth`. Meaning VST not recognized"));
    EXPECT_TRUE(log.Contains("param `NoSuchEither` with flag `SharedByPreAndProcessor` not found in the engine "
                             "`TestSynth`. PreProcessorParamId is: `nullop`. ProcessorParamId is: `-1`"));
    EXPECT_TRUE(log.Contains("param `NotThere` not found in the engine `TestSynth`. Meaning VST not recognized"))
        << "an instrument's own parameter is not among the loader's";
    EXPECT_EQ(Named("LastOwn").mTransmissionMode.Load(), TransmissionMode::kProcessor);
    EXPECT_EQ(Named("PolyLimiter").mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
}

TEST_F(Binding, WithMappingParametersTheLoaderAddsMore)
{
    Load();
    EXPECT_EQ(MainSet().GetReservedInternalParamCount(), 63u);
    EXPECT_TRUE(Bind());
    EXPECT_EQ(Named("PolyLimiter").mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    EXPECT_EQ(Named("__Mapped__0").mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
}

// A pre-processor parameter without a pre-processor cannot be bound.
TEST_F(Binding, APreProcessorParameterNeedsAPreProcessor)
{
    Load(
        [](std::string inText)
        {
            return Inserted(
                inText, "  </vst>",
                R"(<param name="Pre" processor_instance="TestSynth" processor_paramname="Drive" preprocessor="1"/>
)");
        });
    LogCapture log;
    EXPECT_FALSE(Bind());
    EXPECT_TRUE(log.Contains("could not set bindinginfo of the descriptor "));
}

// Without a controller the engine gets the descriptors' defaults.
TEST(BindingWithoutController, SendsTheDefaults)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
    PlugInsManager manager;
    ASSERT_TRUE(manager.Init(nullptr, nullptr));
    manager.LoadPlugInsFactories();
    Hooks* hooks = PeekHooks(TestEnginePath("testsynth_v9"));
    ASSERT_NE(hooks, nullptr);
    ProcessorInstance& slot = manager.GetSlots()[0];
    EXPECT_FALSE(slot.HasEngine()) << "placement needs a controller";
    const uint8_t zeros[kRoutingSize] = {};
    ASSERT_TRUE(manager.CreateProcessorInstance(slot, 0, 13, false));
    hooks->mTraceEnabled = true;

    EXPECT_TRUE(manager.BindSlotParameters(slot, Velmora::WrapperLib::SlotContext{13, 0, {}, {}}));
    EXPECT_THAT(ValuesSet(*hooks, 1), Contains(Pair(uint32_t{kVolume}, 0.8f)));
    uint8_t seen[kRoutingSize] = {1};
    uint32_t size = sizeof(seen);
    ASSERT_TRUE(slot.mHandler->GetParameterData(kRouting, seen, size));
    EXPECT_EQ(std::memcmp(seen, zeros, sizeof(zeros)), 0);
    EXPECT_EQ(hooks->Calls(Op::SetParameterData), 1u);
}

// An engine with a pre-processor: processor, pre-processor and shared parameters of its processor.
TEST(BindingWithPreProcessor, EachModeFindsItsEngine)
{
    LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynthMulti.xml");
    EngineHost host;
    PlugInsManager& manager = host.Manager();
    ASSERT_TRUE(host.InitAndLoad());
    host.Controller().AddSlot(1, 13);
    ProcessorInstance& record = manager.GetPreloadedSlots()[1];
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(record, 1, 4));
    Hooks* hooks = PeekHooks(LayerEnginePath());
    ASSERT_NE(hooks, nullptr);
    hooks->mTraceEnabled = true;

    EXPECT_TRUE(manager.BindSlotParameters(record, host.Controller().GetSlotContext(1)));

    constexpr uint32_t offset = kParameterCount;
    EXPECT_EQ(Named("LayerWave").mProcessorParamId.Load(), kWave);
    EXPECT_EQ(Named("LayerDrive").mProcessorParamId.Load(), static_cast<int32_t>(offset + kPreDrive));
    EXPECT_FALSE(Named("LayerDrive").GetPreProcessorParamId().has_value());
    EXPECT_EQ(Named("LayerVolume").mProcessorParamId.Load(), kVolume);
    EXPECT_EQ(Named("LayerVolume").GetPreProcessorParamId(), static_cast<int32_t>(offset + kPreVolume));
    EXPECT_EQ(Named("LayerPresetLoading").mTransmissionMode.Load(), TransmissionMode::kNotTransmitted);
    EXPECT_EQ(Named("Volume").mProcessorParamId.Load(), -1) << "the main processor's: skipped";

    auto* pre = manager.GetPreProcessorHandler();
    ASSERT_NE(pre, nullptr);
    EXPECT_THAT(pre->GetSharedParamMap(), ElementsAre(Pair(offset + kPreVolume, uint32_t{kVolume})));
    EXPECT_TRUE(pre->SendParameterPacket({offset + kPreDrive, 0, 0.5f})) << "a transition trigger";

    // Processor 1 is serial 1, its pre-processor serial 2.
    EXPECT_THAT(ValuesSet(*hooks, 1), ElementsAre(Pair(uint32_t{kWave}, 0.5f), Pair(uint32_t{kVolume}, 0.6f)));
    EXPECT_THAT(ValuesSet(*hooks, 2), ElementsAre(Pair(uint32_t{kPreDrive}, 0.25f), Pair(uint32_t{kPreVolume}, 0.6f),
                                                  Pair(uint32_t{kPreDrive}, 0.5f)));
}
