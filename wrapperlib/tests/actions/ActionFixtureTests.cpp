// The checked-in action file and its bare-name twin: constants with includes, then the engine cache.

#include "actions/ActionTestSupport.h"

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

TEST(ActionFixture, BothSyntaxesDeclareTheSameEngineCache)
{
    const int32_t osc = EnsureProcessor("fixture_osc");
    const int32_t fx = EnsureProcessor("fixture_fx");
    for (const char* name : {"actions_all.xml", "actions_all_syntax1.xml"})
    {
        SCOPED_TRACE(name);
        ActionFileReader reader;
        reader.Read(ActionFixtureFolder() / name);
        EXPECT_TRUE(reader.mConstantsRead);

        // actions_inc/c.xml included d.xml from the top file's folder, not the one beside it.
        const DoubleConstantTable& numbers = reader.mShared.GetDoubleConstants();
        EXPECT_EQ(numbers.find("FROM_C")->second, 1.0);
        EXPECT_EQ(numbers.find("FROM_D")->second, 3.0);
        EXPECT_EQ(numbers.find("TOTAL")->second, 12.0);
        EXPECT_EQ(reader.mShared.GetStringConstants().at("FX_PROC"), "fixture_fx");
        EXPECT_EQ(reader.mShared.GetStringConstants().at("LABEL"), "${MAIN_PROC} and ${FX_PROC}");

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
        EXPECT_TRUE(reader.mSlot.mActions.empty());
        EXPECT_TRUE(reader.mSlot.mLocks.empty());
    }
}

TEST(ActionFixture, TextExpansionFollowsTheSyntaxVersion)
{
    EnsureProcessor("fixture_osc");
    EnsureProcessor("fixture_fx");
    ActionFileReader modern;
    modern.Read(ActionFixtureFolder() / "actions_all.xml");
    ASSERT_TRUE(modern.mShared.UsesDollarBraceSyntax());
    const auto document =
        xml_tools::ParseString(R"(<e label="${MAIN_PROC}/${FX_PROC}" unknown="${Z}" bare="MAIN_PROC"/>)");
    const rapidxml::xml_node<>* node = document.GetFirstElement();
    EXPECT_EQ(XMLUtils::GetStringAttribute(modern.mShared, "label", node, nullptr, ""), "fixture_osc/fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(modern.mShared, "bare", node, nullptr, ""), "MAIN_PROC");
    EXPECT_EQ(ErrorOf([&] { XMLUtils::GetStringAttribute(modern.mShared, "unknown", node, nullptr, ""); }),
              "In string \"${Z}\", constant not found: Z");

    ActionFileReader old;
    old.Read(ActionFixtureFolder() / "actions_all_syntax1.xml");
    ASSERT_FALSE(old.mShared.UsesDollarBraceSyntax());
    const auto oldDocument = xml_tools::ParseString(R"(<e whole="FX_PROC" inside="PREFIX_osc:FX_PROC" ref="${Z}"/>)");
    const rapidxml::xml_node<>* oldNode = oldDocument.GetFirstElement();
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "whole", oldNode, nullptr, ""), "fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "inside", oldNode, nullptr, ""), "fixture_osc:fixture_fx");
    EXPECT_EQ(XMLUtils::GetStringAttribute(old.mShared, "ref", oldNode, nullptr, ""), "${Z}");
}
