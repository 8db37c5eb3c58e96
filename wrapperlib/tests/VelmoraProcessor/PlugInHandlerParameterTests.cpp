// Value scaling between parameters and engines, parameter packets and the forwarded parameter
// calls of the engine handler.

#include "VelmoraProcessor/PlugInHandler.h"

#include "Params/ParamDescriptor.h"
#include "ProcessingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::ScriptedProcessor;
using Velmora::Testing::ScriptedRecord;
using Velmora::Testing::SynthHandler;
using Velmora::WrapperLib::ItemList;
using Velmora::WrapperLib::ParamDescriptor;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::ScaleIProcessorValueToParam;
using Velmora::WrapperLib::ScaleParamValueToIProcessor;

namespace {

ItemList Items(std::vector<int32_t> inValues, bool inAutomatic)
{
    ItemList list;
    for (size_t i = 0; i < inValues.size(); ++i)
        list.mTexts.push_back("item " + std::to_string(i));
    list.mProcessorValues = std::move(inValues);
    list.mAutomatic = inAutomatic;
    return list;
}

const ItemList kThreeAutomatic = Items({0, 1, 2}, true);
const ItemList kZeroTwoFour = Items({0, 2, 4}, false);
const ItemList kTensUp = Items({10, 20, 30}, false);
const ItemList kSingle = Items({0}, true);
// Three items, of which only two have a processor value.
const ItemList kShortValues = []
{
    ItemList list = Items({0, 1}, false);
    list.mTexts.push_back("item 2");
    return list;
}();

ParamDescriptor Descriptor(const ItemList* inItems, int32_t inEngineId = 0, std::string inName = "Mode")
{
    ParamDescriptor descriptor;
    descriptor.mName = std::move(inName);
    descriptor.mHasItems = inItems != nullptr;
    descriptor.mItemList = inItems;
    descriptor.mProcessorParamId = inEngineId;
    return descriptor;
}

// The message of a located line, with its line number made a pattern.
std::string Located(std::string_view inFunction, std::string_view inText)
{
    return "PlugInHandler:[0-9]+ \\[" + std::string(inFunction) + "\\] " + std::string(inText);
}

struct ScaleCase
{
    const char* mName;
    const ItemList* mItems; // null: a continuous parameter
    int32_t mEngineValues;
    float mValue;
    bool mForward; // normalised to engine, else engine to normalised
    float mResult;
    bool mScaled;                // the normalised-to-engine direction's answer
    std::string mMessagePattern; // empty: nothing logged
};

} // namespace

// One table over the scaling rules, both directions.
TEST(ParameterScaling, CasesInBothDirections)
{
    const std::string forward = "ScaleParamValueToIProcessor";
    const std::string backward = "ScaleIProcessorValueToParam";
    const ScaleCase cases[] = {
        {"automatic, 0", &kThreeAutomatic, 0, 0.0f, true, 0.0f, true, ""},
        {"automatic, 0.5 is index 1", &kThreeAutomatic, 0, 0.5f, true, 0.5f, true, ""},
        {"automatic, 0.99 is index 2", &kThreeAutomatic, 0, 0.99f, true, 1.0f, true, ""},
        {"automatic, 1", &kThreeAutomatic, 0, 1.0f, true, 1.0f, true, ""},
        {"automatic, just below a third", &kThreeAutomatic, 0, 0.33f, true, 0.0f, true, ""},
        {"automatic, below 0", &kThreeAutomatic, 0, -0.5f, true, 0.0f, true, ""},
        {"automatic, above 1", &kThreeAutomatic, 0, 7.0f, true, 1.0f, true, ""},
        {"processor values 0 2 4 over 5 engine values", &kZeroTwoFour, 5, 0.5f, true, 0.5f, true, ""},
        {"processor value 4 over 5 engine values", &kZeroTwoFour, 5, 1.0f, true, 1.0f, true, ""},
        {"processor value 20 among 3", &kTensUp, 0, 0.5f, true, 0.5f, false,
         Located(forward, "wrong value to map\n\\[LOG\\] ## desc.mName = Mode\n\\[LOG\\] ## desc_value_mapped = "
                          "20\n\\[LOG\\] ## inProcessorValueNb = 3")},
        {"item without a processor value", &kShortValues, 0, 1.0f, true, 1.0f, false,
         "wrong value to map\n\\[LOG\\] ## desc_value_mapped = 2\n\\[LOG\\] ## processor_values_size = 2"},
        {"single item", &kSingle, 0, 0.7f, true, 0.0f, true, ""},
        {"continuous", nullptr, 0, 0.37f, true, 0.37f, true, ""},
        {"continuous, engine side", nullptr, 4, 0.37f, false, 0.37f, true, ""},
        // A parameter's value stays normalised whatever the engine reports.
        {"continuous, engine value above 1", nullptr, 0, 3.0f, false, 1.0f, true, ""},
        {"continuous, engine value below 0", nullptr, 0, -0.25f, false, 0.0f, true, ""},
        {"continuous, engine value not a number", nullptr, 0, std::numeric_limits<float>::quiet_NaN(), false, 0.0f,
         true, ""},
        {"continuous, engine value infinite", nullptr, 0, std::numeric_limits<float>::infinity(), false, 1.0f, true,
         ""},
        {"engine 0.5 over 5 values is processor value 2", &kZeroTwoFour, 5, 0.5f, false, 0.5f, true, ""},
        {"engine 1 over the item count", &kThreeAutomatic, 0, 1.0f, false, 1.0f, true, ""},
        {"engine 0.5 over the item count", &kThreeAutomatic, 0, 0.5f, false, 0.5f, true, ""},
        {"engine value no item maps to", &kTensUp, 0, 0.5f, false, 0.0f, false,
         Located(backward, "wrong value to map\n\\[LOG\\] ## inDesc.mName = Mode\n\\[LOG\\] ## processor_values_size "
                           "= 3\n\\[LOG\\] ## processor_int = 1\n\\[LOG\\] ## inProcessorValueNb = 0")},
        {"single item, engine side", &kSingle, 0, 0.9f, false, 0.0f, true, ""},
    };
    for (const ScaleCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        RealtimeLogCapture log({"parameters"});
        const ParamDescriptor descriptor = Descriptor(entry.mItems);
        float result = 0.0f;
        bool scaled = true;
        if (entry.mForward)
            scaled = ScaleParamValueToIProcessor(descriptor, entry.mEngineValues, result, entry.mValue);
        else
            result = ScaleIProcessorValueToParam(descriptor, entry.mEngineValues, entry.mValue);

        EXPECT_FLOAT_EQ(result, entry.mResult);
        if (entry.mForward)
        {
            EXPECT_EQ(scaled, entry.mScaled);
        }
        const std::vector<std::string> messages = log.MessagesIn("parameters");
        if (entry.mMessagePattern.empty())
        {
            EXPECT_THAT(messages, IsEmpty());
        }
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_THAT(messages[0], MatchesRegex(entry.mMessagePattern));
        }
    }
}

// A descriptor that claims items but has no list reads as an empty automatic list: with no engine
// value count there is nothing to map to.
TEST(ParameterScaling, ItemsWithoutAListMapNothing)
{
    RealtimeLogCapture log({"parameters"});
    ParamDescriptor descriptor = Descriptor(nullptr);
    descriptor.mHasItems = true;
    float result = 0.0f;

    EXPECT_FALSE(ScaleParamValueToIProcessor(descriptor, 0, result, 0.4f));
    EXPECT_EQ(result, 0.4f);
    float engineSide = 0.0f;
    EXPECT_TRUE(ScaleParamValueToIProcessor(descriptor, 4, engineSide, 0.4f));
    EXPECT_EQ(engineSide, 0.0f);
    EXPECT_EQ(log.MessagesIn("parameters").size(), 1u);
}

namespace {

// A handler on the test synth; its "Wave" parameter (engine id 1) has 5 engine values.
class HandlerParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSynth.IsLoaded());
        mSynth.Make(48000.0f);
    }

    PlugInHandler& Handler() { return mSynth.Handler(); }

    SynthHandler mSynth{"testsynth_v9"};
};

} // namespace

TEST_F(HandlerParameters, PacketsCarryTheEngineIdAndTheScaledValue)
{
    const ItemList fiveItems = Items({0, 1, 2, 3, 4}, true);
    const ParamDescriptor wave = Descriptor(&fiveItems, kWave, "Wave");
    ParameterPacket packet;

    ASSERT_TRUE(Handler().CreateParameterPacket(wave, packet, 0.5f));
    EXPECT_EQ(packet.mParamId, kWave);
    EXPECT_EQ(packet.mSampleOffset, 0);
    EXPECT_EQ(packet.mValue, 0.5f);

    // Three items over the engine's five values: item 2 of 0, 2, 4 is engine value 4 of 5.
    const ParamDescriptor threeOfFive = Descriptor(&kZeroTwoFour, kWave, "Wave");
    ASSERT_TRUE(Handler().CreateParameterPacket(threeOfFive, packet, 1.0f));
    EXPECT_EQ(packet.mValue, 1.0f);
    float scaled = 0.5f;
    EXPECT_TRUE(Handler().ScaleValueForEngine(threeOfFive, scaled));
    EXPECT_EQ(scaled, 0.5f);

    const ParamDescriptor cutoff = Descriptor(nullptr, kCutoff, "Cutoff");
    ASSERT_TRUE(Handler().CreateParameterPacket(cutoff, packet, 0.25f));
    EXPECT_EQ(packet.mParamId, kCutoff);
    EXPECT_EQ(packet.mValue, 0.25f);
}

struct PacketFailureCase
{
    const char* mName;
    int32_t mEngineId;
    const ItemList* mItems;
    const char* mCategory;
    std::string mPattern;
};

// Unknown ids give no packet; a value that cannot be scaled gives one with the value as it came.
// Each is logged, and the packet names the engine id it was meant for.
TEST_F(HandlerParameters, PacketFailuresAreLogged)
{
    const PacketFailureCase cases[] = {
        {"unknown id", 77, nullptr, "internal",
         Located("CreateParameterPacket", "processor param id 77 \\(Ghost\\) not found on audio engine \\(map size "
                                          "is 12\\) 'TestSynth'")},
        {"unbound", -1, nullptr, "internal",
         Located("CreateParameterPacket", "processor param id -1 \\(Ghost\\) not found on audio engine \\(map size "
                                          "is 12\\) 'TestSynth'")},
        {"value that cannot be scaled", kWave, &kTensUp, "parameters",
         Located("CreateParameterPacket", "couldnot map")},
    };
    for (const PacketFailureCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        RealtimeLogCapture log({"internal", "parameters"});
        const ParamDescriptor descriptor = Descriptor(entry.mItems, entry.mEngineId, "Ghost");
        ParameterPacket packet;

        const bool unscaled = entry.mItems != nullptr;
        EXPECT_EQ(Handler().CreateParameterPacket(descriptor, packet, 0.5f), unscaled);
        if (unscaled)
            EXPECT_EQ(packet.mValue, 0.5f);

        EXPECT_EQ(packet.mParamId, static_cast<uint32_t>(entry.mEngineId));
        const std::vector<std::string> messages = log.MessagesIn(entry.mCategory);
        ASSERT_FALSE(messages.empty());
        EXPECT_THAT(messages.back(), MatchesRegex(entry.mPattern));
    }
}

TEST(HandlerPacketsWithoutEngine, RefusedBeforeInitialisationAndForNamelessParameters)
{
    RealtimeLogCapture log({"internal", "process"});
    const ParamDescriptor descriptor = Descriptor(nullptr, 4, "Gain");
    ParameterPacket packet;
    PlugInHandler idle("Engine", 13, nullptr, nullptr);
    EXPECT_FALSE(idle.CreateParameterPacket(descriptor, packet, 0.5f));
    EXPECT_EQ(packet.mParamId, 4u);
    ASSERT_EQ(log.MessagesIn("internal").size(), 1u);
    EXPECT_THAT(
        log.MessagesIn("internal")[0],
        MatchesRegex(" The Pluginhandler is not initialized PlugInHandler:[0-9]+ \\[CreateParameterPacket\\] "));

    // An engine parameter without a name is not usable.
    ScriptedRecord record;
    ScriptedProcessor processor(record, {{"", 4, 0}, {"Pan", 5, 0}});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);
    ASSERT_TRUE(handler.Init(processor, 0, false));
    EXPECT_FALSE(handler.CreateParameterPacket(descriptor, packet, 0.5f));
    ASSERT_FALSE(log.MessagesIn("process").empty());
    EXPECT_THAT(log.MessagesIn("process").back(),
                MatchesRegex(Located("CreateParameterPacket", "error paramid unknown")));
}

// An engine whose parameters are all continuous declares no value counts: a discrete descriptor
// then scales over its own items, as it does for a value bound for a pre-processor.
TEST(HandlerValueCounts, ItemsCountWhenTheEngineDeclaresNone)
{
    RealtimeLogCapture log({"parameters"});
    ScriptedRecord record;
    ScriptedProcessor processor(record, {{"Mode", 4, 0}});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);
    ASSERT_TRUE(handler.Init(processor, 0, false));
    ASSERT_TRUE(handler.AreAllParamsContinuous());

    ParamDescriptor mode = Descriptor(&kZeroTwoFour, 4);
    float value = 1.0f;
    EXPECT_FALSE(handler.ScaleValueForEngine(mode, value)) << "processor value 4 among 3 items";
    EXPECT_EQ(log.MessagesIn("parameters").size(), 1u);
    mode.mTransmissionMode = Velmora::WrapperLib::TransmissionMode::kPreProcessor;
    value = 0.5f;
    EXPECT_TRUE(handler.ScaleValueForEngine(mode, value));
    EXPECT_EQ(value, 1.0f); // processor value 2 of 3
}

// Single calls go to the processor with the descriptor's engine id or the id given.
TEST_F(HandlerParameters, ForwardedCallsReachTheProcessor)
{
    const ParamDescriptor volume = Descriptor(nullptr, kVolume, "Volume");
    ASSERT_TRUE(Handler().SetParameterValue(volume, 0.3f));
    float value = 0.0f;
    ASSERT_TRUE(Handler().GetParameterValue(kVolume, value));
    EXPECT_FLOAT_EQ(value, 0.3f);

    uint8_t routing[kRoutingSize] = {9, 8, 7};
    uint32_t size = kRoutingSize;
    ASSERT_TRUE(Handler().SetParameterData(kRouting, routing, size));
    uint8_t readBack[kRoutingSize] = {};
    size = sizeof(readBack);
    ASSERT_TRUE(Handler().GetParameterData(kRouting, readBack, size));
    EXPECT_EQ(size, kRoutingSize);
    EXPECT_EQ(std::memcmp(readBack, routing, kRoutingSize), 0);
}

TEST(HandlerForwarding, NothingIsForwardedWithoutAnInitialisedProcessor)
{
    PlugInHandler handler("Engine", 13, nullptr, nullptr);
    const ParamDescriptor volume = Descriptor(nullptr, 0, "Volume");
    float value = 0.0f;
    uint32_t size = 4;
    uint8_t buffer[4] = {};
    EXPECT_FALSE(handler.SetParameterValue(volume, 0.3f));
    EXPECT_FALSE(handler.GetParameterValue(0, value));
    EXPECT_FALSE(handler.SetParameterData(0, buffer, size));
    EXPECT_FALSE(handler.GetParameterData(0, buffer, size));
    EXPECT_FALSE(handler.SendParameterPacket(ParameterPacket{0, 0, 1.0f}));
}

// A sent packet reaches the engine; the answer says whether its parameter triggers a transition.
TEST_F(HandlerParameters, SentPacketsTellTransitionTriggers)
{
    Handler().AddTransitionTrigger(kWave);
    mSynth.Hooks().mTraceEnabled = true;

    EXPECT_TRUE(Handler().SendParameterPacket(ParameterPacket{kWave, 0, 2.0f}));
    EXPECT_FALSE(Handler().SendParameterPacket(ParameterPacket{kVolume, 0, 0.5f}));

    EXPECT_EQ(mSynth.Hooks().mLastParamId.load(), kVolume);
    EXPECT_EQ(mSynth.Hooks().Calls(Op::SetParameterValue), 2u);
}

TEST_F(HandlerParameters, SharedParametersMapTheLatestProcessorId)
{
    Handler().MapSharedParameter(305, 5);
    Handler().MapSharedParameter(306, 6);
    Handler().MapSharedParameter(305, 7);

    EXPECT_EQ(Handler().GetSharedParamMap().size(), 2u);
    EXPECT_EQ(Handler().GetSharedParamMap().at(305), 7u);
    EXPECT_EQ(Handler().GetPreProcessorValueCount(305), 0);
}
