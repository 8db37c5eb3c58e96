#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBPresetTypeTree.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"
#include "jucevelmoralib/tests/core/MCBTreeSupport.h"

#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;

namespace {

PresetDataId Row(const std::string& inName, const std::string& inType, const std::string& inSubtype)
{
    PresetDataId row(inName, "Factory", 0);
    row.mType = inType;
    row.mSubtype = inSubtype;
    return row;
}

TEST(MCBPresetTypeTree, QueriesUseAnyInstrumentTheModeOfKey26AndTheCurrentPart)
{
    PresetDataId preset("p", "b", 0);
    const struct
    {
        int32_t key;
        int32_t part;
        int32_t expectedKey;
        int32_t expectedMode;
    } cases[] = {
        {0, 0, 105, 2}, {26, 0, 26, 1}, {7, 2, 7, 2}, {1, 2, 33, 2}, {1, 1, 26, 1}, {50, 0, 50, 2}, {60, 3, 60, 2},
    };
    preset.SetInstrumentPart1(26);
    preset.SetInstrumentPart2(33);
    for (const auto& c : cases)
    {
        preset.mInstrumentKey = c.key;
        const auto query = MCBPresetTypes::QueryFor(preset, c.part);
        EXPECT_EQ(query.mInstrumentKey, c.expectedKey) << c.key << " part " << c.part;
        EXPECT_EQ(query.mModeFilter, c.expectedMode) << c.key << " part " << c.part;
    }
}

TEST(MCBPresetTypeTree, FirstColumnIsAllFilterThenSubtypesThenTypes)
{
    EXPECT_EQ(MCBPresetTypes::ParseShowSubtypes("Keys;;Pads;"), (std::vector<std::string>{"Keys", "", "Pads"}));
    EXPECT_TRUE(MCBPresetTypes::ParseShowSubtypes("").empty());

    const auto keys = GetSubtypesOfType(105, "Keys");
    const auto pads = GetSubtypesOfType(105, "Pad");
    ASSERT_GE(keys.size(), 2u);
    ASSERT_GE(pads.size(), 1u);
    const std::string keysSubtype(keys[1]);
    const std::string padsSubtype(pads[0]);
    const std::vector<PresetDataId> rows{Row("Bass 1", "Bass", "Sub"), Row("EP", "Keys", keysSubtype),
                                         Row("Warm", "Pad", padsSubtype), Row("Odd", "Nothing", "Nowhere"),
                                         Row("Bass 2", "Bass", "Sub")};
    const std::vector<PresetDataId> filtered{rows[0]};
    const auto groups = MCBPresetTypes::GroupNames({"Bass", "Keys", "Pad"}, {"Keys", "Missing", "Pad"}, 105);
    ASSERT_EQ(groups.size(), keys.size() + pads.size() + 1);
    EXPECT_EQ(groups.back(), "Bass");

    auto root = MCBPresetTypes::BuildTree(rows, &filtered, groups);
    EXPECT_EQ(TreeSupport::FirstColumn(*root),
              (std::vector<std::string>{"All", "Filter", keysSubtype, padsSubtype, "Bass"}));
    EXPECT_EQ(TreeSupport::Describe(*root->FindByPath("All")), "Bass 1,EP,Warm,Odd,Bass 2");
    EXPECT_EQ(TreeSupport::Describe(*root->FindByPath("Bass")), "Bass 1,Bass 2");
    auto* leaf = dynamic_cast<MCBPresetTreeNode*>(root->FindByPath("Filter/Bass 1"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->mPreset.mType, "Bass");
    EXPECT_EQ(leaf->mDepth, 1u);
    EXPECT_EQ(root->FindByPath("All")->mDepth, 0u);

    auto noFilter = MCBPresetTypes::BuildTree(rows, nullptr, {"Bass", "Bass"});
    EXPECT_EQ(TreeSupport::FirstColumn(*noFilter), (std::vector<std::string>{"All", "Bass"}));
}

} // namespace
