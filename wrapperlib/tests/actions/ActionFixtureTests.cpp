// The checked-in action file and its bare-name twin: constants with includes, then every action tag.

#include "actions/ActionTestSupport.h"
#include "actions/CustomablePresetParam.h"
#include "actions/DiscreteParamSwapper.h"
#include "actions/ParamSplitter.h"
#include "actions/PresetParametersLock.h"
#include "actions/XMLDataLoader.h"

#include "FakeActionController.h"

#include "basictools/Resources.h"

#include <typeinfo>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kAlgo = 100;
constexpr ParamId kRouting = 101;

// The parameters the fixture's actions name.
void DeclareFixtureParameters(FakeActionController& ioController)
{
    ioController.AddDiscrete(kAlgo, "fixture_algo", 3);
    ioController.AddData(kRouting, "fixture_routing", XMLDataLoader::kRoutingSize);
    ioController.AddDiscrete(102, "fixture_lock", 2);
    ioController.AddFloat(103, "Cutoff");
    ioController.AddDiscrete(104, "fixture_mode", 8);
    ioController.AddDiscrete(105, "Wave", 4);
    ioController.AddFloat(106, "Toggle");
    ioController.AddDiscrete(107, "fixture_selector", 3);
    ioController.AddFloat(108, "Resonance");
    ioController.AddDiscrete(109, "fixture_bank", 2);
    ioController.AddFloat(kInternalParamBit | 110, "Cutoff A");
    ioController.AddFloat(kInternalParamBit | 111, "Cutoff B");
}

} // namespace

TEST(ActionFixture, BothSyntaxesDeclareTheSameActions)
{
    const int32_t osc = EnsureProcessor("fixture_osc");
    const int32_t fx = EnsureProcessor("fixture_fx");
    // The routing files of the data loader are found through the resource folders.
    Resources::GetInstance().AddNewResourcesPath(ActionFixtureFolder().string());
    for (const char* name : {"actions_all.xml", "actions_all_syntax1.xml"})
    {
        SCOPED_TRACE(name);
        FakeActionController controller;
        DeclareFixtureParameters(controller);
        ActionFileReader reader;
        reader.mController = &controller;
        reader.mResolveName = controller.Resolver();
        reader.Read(ActionFixtureFolder() / name);
        EXPECT_TRUE(reader.mConstantsRead);

        // actions_inc/c.xml included d.xml from the top file's folder, not the one beside it.
        const DoubleConstantTable& numbers = reader.mShared.GetDoubleConstants();
        EXPECT_EQ(numbers.find("FROM_C")->second, 1.0);
        EXPECT_EQ(numbers.find("FROM_D")->second, 3.0);
        EXPECT_EQ(numbers.find("TOTAL")->second, 12.0);
        EXPECT_EQ(reader.mShared.GetStringConstants().at("FX_PROC"), "fixture_fx");
        EXPECT_EQ(reader.mShared.GetStringConstants().at("LABEL"), "${MAIN_PROC} and ${FX_PROC}");

        // The second "engine_cache" replaced the first.
        const EngineCache* cache = reader.mSlot.mEngineCache.get();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->GetMaxCount(), 12u);
        EXPECT_EQ(cache->GetTransitionKind(), EngineCache::kPlayBoth);
        EXPECT_TRUE(cache->GetWaitForAsyncLoad());
        ASSERT_EQ(cache->GetCounts().size(), 2u);
        EXPECT_EQ(cache->GetCounts().at(osc).mMinCount, 2u);
        EXPECT_EQ(cache->GetCounts().at(osc).mMaxCount, 4u);
        EXPECT_EQ(cache->GetCounts().at(fx).mMinCount, 0u);
        EXPECT_EQ(cache->GetCounts().at(fx).mMaxCount, 6u);

        const auto& actions = reader.mSlot.mActions;
        // The object's dynamic type, read off a named reference (typeid of a dereference in place
        // draws a warning that the expression is evaluated).
        const auto typeOf = [](const auto& inPointer) -> const std::type_info&
        {
            const auto& object = *inPointer;
            return typeid(object);
        };
        ASSERT_EQ(actions.size(), 4u);
        EXPECT_EQ(typeOf(actions[0]), typeid(XMLDataLoader));
        EXPECT_EQ(typeOf(actions[1]), typeid(ParamSplitter));
        EXPECT_EQ(typeOf(actions[2]), typeid(CustomablePresetParam));
        EXPECT_EQ(typeOf(actions[3]), typeid(DiscreteParamSwapper));
        ASSERT_EQ(reader.mSlot.mLocks.size(), 1u);
        EXPECT_EQ(typeOf(reader.mSlot.mLocks[0]), typeid(PresetParametersLock));

        const auto& presets = dynamic_cast<const CustomablePresetParam&>(*actions[2]).GetPresets();
        ASSERT_EQ(presets.size(), 2u);
        EXPECT_FLOAT_EQ(presets[0][1], 0.4f);
        EXPECT_FLOAT_EQ(presets[1][1], 0.3f);

        // The data loader reads the checked-in routing of item 1.
        controller.SetParamValue(ChangeSource::kHost, kAlgo, 0.5f);
        const ParamValue& routing = controller.GetParamInterface(kRouting).GetValue();
        const std::vector<std::byte> bytes(routing.GetBytes(), routing.GetBytes() + routing.GetSize());
        EXPECT_EQ(bytes, (std::vector<std::byte>{std::byte{0x80}, std::byte{0x08}, std::byte{0}, std::byte{0},
                                                 std::byte{0}, std::byte{0}}));

        reader.mSlot = {};
        EXPECT_TRUE(controller.DumpListeners().empty());
    }
}

TEST(ActionFixture, TextExpansionFollowsTheSyntaxVersion)
{
    EnsureProcessor("fixture_osc");
    EnsureProcessor("fixture_fx");
    Resources::GetInstance().AddNewResourcesPath(ActionFixtureFolder().string());
    FakeActionController controller;
    DeclareFixtureParameters(controller);
    ActionFileReader modern;
    modern.mController = &controller;
    modern.mResolveName = controller.Resolver();
    modern.Read(ActionFixtureFolder() / "actions_all.xml");
    ASSERT_TRUE(modern.mShared.UsesDollarBraceSyntax());
    const auto document =
        xml_tools::ParseString(R"(<e label="${MAIN_PROC}/${FX_PROC}" unknown="${Z}" bare="MAIN_PROC"/>)");
    const rapidxml::xml_node<>* node = document.GetFirstElement();
    EXPECT_EQ(XMLUtils::GetStringAttribute(modern.mShared, "label", node, nullptr, ""), "fixture_osc/fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(modern.mShared, "bare", node, nullptr, ""), "MAIN_PROC");
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetStringAttribute(modern.mShared, "unknown", node, nullptr, ""); }),
              "In string \"${Z}\", constant not found: Z");

    ActionFileReader old;
    old.mController = &controller;
    old.mResolveName = controller.Resolver();
    old.Read(ActionFixtureFolder() / "actions_all_syntax1.xml");
    ASSERT_FALSE(old.mShared.UsesDollarBraceSyntax());
    const auto oldDocument = xml_tools::ParseString(R"(<e whole="FX_PROC" inside="PREFIX_osc:FX_PROC" ref="${Z}"/>)");
    const rapidxml::xml_node<>* oldNode = oldDocument.GetFirstElement();
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "whole", oldNode, nullptr, ""), "fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "inside", oldNode, nullptr, ""), "fixture_osc:fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "ref", oldNode, nullptr, ""), "${Z}");
}
