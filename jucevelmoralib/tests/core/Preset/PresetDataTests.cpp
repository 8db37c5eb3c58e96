// Preset records: instrument keys, removal of values, the log description and the upgrade of older records.

#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetTypeTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Velmora::KeyedRow;
using Velmora::JuceVelmoraLib::Testing::FullRecord;

TEST(PresetData, BlankRecordAndInstrumentKeys)
{
    const PresetData blank;
    EXPECT_EQ(blank.mId, PresetDataId());
    EXPECT_EQ(blank.GetInstrumentIds(), std::vector<int32_t>{0});
    EXPECT_EQ(FullRecord().GetInstrumentIds(), (std::vector<int32_t>{13, 22, 0}));
}

TEST(PresetData, RemovingValues)
{
    PresetData preset;
    preset.mFloatValues = {{"A", 1.0f}, {"B", 2.0f}, {"__STATE__RESERVED__MODIFIED", 1.0f}};
    preset.mStringValues = {
        {"A", "a"}, {"C", "c"}, {"__STATE__RESERVED__MODIFIED", "1"}, {"x__STATE__RESERVED__MIDICONFIG", "<xml/>"}};

    PresetData both = preset;
    EXPECT_TRUE(both.RemoveParameters({"A", "Missing"}));
    EXPECT_EQ(both.mFloatValues.count("A") + both.mStringValues.count("A"), 0u);
    EXPECT_FALSE(both.RemoveParameters({"A", "Missing"}));

    PresetData separate = preset;
    EXPECT_FALSE(PresetData::RemoveParameters(separate, {"C"}, {"B"})) << "each name in its own map";
    EXPECT_TRUE(PresetData::RemoveParameters(separate, {"B"}, {"C"}));
    EXPECT_EQ(separate.mFloatValues.count("B") + separate.mStringValues.count("C"), 0u);
    EXPECT_EQ(separate.mFloatValues.count("A") + separate.mStringValues.count("A"), 2u);

    // Only string values carry the state's reserved entries.
    PresetData state = preset;
    EXPECT_TRUE(PresetData::RemoveReservedStateParameters(state));
    EXPECT_EQ(state.mStringValues, (std::map<std::string, std::string>{{"A", "a"}, {"C", "c"}}));
    EXPECT_EQ(state.mFloatValues, preset.mFloatValues);
    EXPECT_FALSE(PresetData::RemoveReservedStateParameters(state));
}

TEST(PresetData, DescribeListsTheParts)
{
    PresetData preset;
    preset.mId = PresetDataId("Lead", "Bank", 1);
    preset.mId.mInstrumentKey = 60;
    preset.mId.mInstrumentVersion = "1.2";
    preset.mChildren = {PresetDataId("One", "B1", 0), PresetDataId("Two", "B2", 0)};
    preset.mChildren[0].mInstrumentKey = 13;
    preset.mChildren[0].mFactory = true;
    EXPECT_EQ(preset.Describe(), "[Bank] Lead (instrument 60, multi, version 1.2)"
                                 "\n Single - [B1] One (instrument 13, single, factory)"
                                 "\n Single - [B2] Two (instrument 0, single)");
}

TEST(PresetData, UpgradeVersionReachesEveryIdentityAndDropsOnlyTrailingEmptyLists)
{
    static constexpr KeyedRow<std::string_view, std::string_view> kRenames[] = {{"Percussion", "Drums"}};
    PresetTypeTables tables;
    tables.mTypeRenames = kRenames;
    PresetDataId old;
    old.mLegacyType = "Percussion";

    PresetData preset;
    preset.mId = old;
    preset.mChildren = {old, old};
    preset.mChildLists = {{}, {old}, {}, {}};
    PresetData::UpgradeVersion(preset, tables);

    EXPECT_EQ(preset.mId.mType, "Drums");
    EXPECT_EQ(preset.mChildren[0].mType, "Drums");
    EXPECT_EQ(preset.mChildren[1].mType, "Drums");
    // The second part's list stays the second: the empty first one holds its place.
    ASSERT_EQ(preset.mChildLists.size(), 2u);
    EXPECT_TRUE(preset.mChildLists[0].empty());
    ASSERT_EQ(preset.mChildLists[1].size(), 1u);
    EXPECT_EQ(preset.mChildLists[1][0].mType, "Drums");

    preset.mChildLists = {{}, {}};
    PresetData::UpgradeVersion(preset);
    EXPECT_TRUE(preset.mChildLists.empty());
}

TEST(PresetData, FactoryEditableRecordCarriesTheLikedFlag)
{
    PresetDataId factory("Init", "Factory", 0);
    factory.mFactory = true;
    factory.mLiked = true;
    const PresetDataFactoryModified edits = PresetDataFactoryModified::From(factory);
    EXPECT_TRUE(edits.mLiked);

    PresetDataId reread("Init", "Factory", 0);
    reread.mFactory = true;
    edits.ApplyTo(reread);
    EXPECT_EQ(reread, factory);
}
