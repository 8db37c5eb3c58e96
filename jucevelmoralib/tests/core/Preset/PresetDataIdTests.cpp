// Preset identities: defaults, equality, metadata views and the upgrade of older types and tags.

#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/Preset/PresetTypeTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Velmora::JuceVelmoraLib::Testing::FullId;

namespace {

using Tags = std::vector<std::string>;
using Characteristics = std::map<std::string, Tags>;

} // namespace

TEST(PresetDataId, DefaultsAndTheNamedConstructor)
{
    const PresetDataId blank;
    EXPECT_EQ(blank.mLegacyType, "Unknown");
    EXPECT_EQ(blank.mLegacySubtype, "Custom");
    EXPECT_EQ(blank.mName + blank.mBank + blank.mType + blank.mSubtype + blank.mSoundDesigner + blank.mComment +
                  blank.mArtist + blank.mInstrumentVersion,
              "");
    EXPECT_EQ(blank.mInstrumentKey, 0);
    EXPECT_EQ(blank.mMode, 0);
    EXPECT_EQ(blank.mVariation, -1);
    EXPECT_EQ(blank.mPart1Variation, -1);
    EXPECT_EQ(blank.mPart2Variation, -1);
    EXPECT_FALSE(blank.mFactory || blank.mLiked);

    PresetDataId named("Name", "Bank", 1);
    EXPECT_EQ(named.mName, "Name");
    EXPECT_EQ(named.mBank, "Bank");
    EXPECT_EQ(named.mMode, 1);
    named.mName = named.mBank = "";
    named.mMode = 0;
    EXPECT_EQ(named, blank);
}

TEST(PresetDataId, EqualityCoversEveryFieldAndSamePresetOnlyNameBankAndInstrument)
{
    struct Case
    {
        const char* mField;
        std::function<void(PresetDataId&)> mChange;
        bool mSamePreset;
    };
    const Case cases[] = {
        {"name", [](PresetDataId& id) { id.mName += "x"; }, false},
        {"bank", [](PresetDataId& id) { id.mBank += "x"; }, false},
        {"instrument", [](PresetDataId& id) { ++id.mInstrumentKey; }, false},
        {"legacy type", [](PresetDataId& id) { id.mLegacyType += "x"; }, true},
        {"legacy subtype", [](PresetDataId& id) { id.mLegacySubtype += "x"; }, true},
        {"type", [](PresetDataId& id) { id.mType += "x"; }, true},
        {"subtype", [](PresetDataId& id) { id.mSubtype += "x"; }, true},
        {"designer", [](PresetDataId& id) { id.mSoundDesigner += "x"; }, true},
        {"comment", [](PresetDataId& id) { id.mComment += "x"; }, true},
        {"artist", [](PresetDataId& id) { id.mArtist += "x"; }, true},
        {"version", [](PresetDataId& id) { id.mInstrumentVersion += "x"; }, true},
        {"part 1 version", [](PresetDataId& id) { id.mPart1Version += "x"; }, true},
        {"part 2 version", [](PresetDataId& id) { id.mPart2Version += "x"; }, true},
        {"mode", [](PresetDataId& id) { ++id.mMode; }, true},
        {"variation", [](PresetDataId& id) { ++id.mVariation; }, true},
        {"part 1 variation", [](PresetDataId& id) { ++id.mPart1Variation; }, true},
        {"part 2 variation", [](PresetDataId& id) { ++id.mPart2Variation; }, true},
        {"save time", [](PresetDataId& id) { ++id.mSaveTime; }, true},
        {"hidden", [](PresetDataId& id) { ++id.mHidden; }, true},
        {"factory", [](PresetDataId& id) { id.mFactory = !id.mFactory; }, true},
        {"liked", [](PresetDataId& id) { id.mLiked = !id.mLiked; }, true},
        {"reserved flag", [](PresetDataId& id) { ++id.mReservedFlag; }, true},
        {"mapping mode", [](PresetDataId& id) { ++id.mPartMappingMode; }, true},
        {"follows the tab", [](PresetDataId& id) { ++id.mFollowMapControllerTab; }, true},
        {"mapping flag 1", [](PresetDataId& id) { ++id.mPartMappingFlag1; }, true},
        {"mapping flag 2", [](PresetDataId& id) { ++id.mPartMappingFlag2; }, true},
        {"characteristics", [](PresetDataId& id) { id.mCharacteristics["Genres"].push_back("Pop"); }, true},
        {"product ids", [](PresetDataId& id) { id.mProductIds.push_back(9); }, true},
        {"legacy tags", [](PresetDataId& id) { id.mLegacyTags.push_back("x"); }, true},
        {"metadata", [](PresetDataId& id) { id.mMetadata["k"] = "v"; }, true},
        {"from state", [](PresetDataId& id) { id.mFromState = true; }, true},
        {"read version", [](PresetDataId& id) { id.mReadVersion = "1.0"; }, true},
        {"read mark 1", [](PresetDataId& id) { id.mReadMark1 = 1; }, true},
        {"read mark 2", [](PresetDataId& id) { id.mReadMark2 = 1; }, true},
        {"converted to multi", [](PresetDataId& id) { id.mConvertedToMulti = true; }, true},
        {"edit lock", [](PresetDataId& id) { id.mEditLocked = true; }, true},
    };
    const PresetDataId original = FullId("Name", 13);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mField);
        PresetDataId changed = original;
        c.mChange(changed);
        EXPECT_NE(changed, original);
        EXPECT_EQ(changed.IsSamePreset(original), c.mSamePreset);
    }
    EXPECT_EQ(PresetDataId(original), original);
}

TEST(PresetDataId, MetadataViews)
{
    PresetDataId id;
    EXPECT_EQ(id.GetPlaylistPreset(), 0);
    id.SetPlaylistPreset(12);
    id.SetInstrumentPart1(22);
    id.SetInstrumentPart2(-3);
    id.SetQBVersionFirst("3.0.1");
    id.SetQBVersionLast("3.2");
    id.SetOriginalPackName("Factory");
    id.SetOriginalPresetName("Init");
    id.SetOriginalFactory(true);
    EXPECT_EQ(id.mMetadata, (std::map<std::string, std::string>{{"PlaylistPreset", "12"},
                                                                {"InstrumentPart1", "22"},
                                                                {"InstrumentPart2", "-3"},
                                                                {"QBVersionFirst", "3.0.1"},
                                                                {"QBVersionLast", "3.2"},
                                                                {"OriginalPackName", "Factory"},
                                                                {"OriginalPresetName", "Init"},
                                                                {"OriginalFactory", "1"}}));
    EXPECT_EQ(id.GetPlaylistPreset(), 12);
    EXPECT_EQ(id.GetInstrumentPart1(), 22);
    EXPECT_EQ(id.GetInstrumentPart2(), -3);
    EXPECT_EQ(id.GetQBVersionFirst(), "3.0.1");
    EXPECT_EQ(id.GetQBVersionLast(), "3.2");
    EXPECT_EQ(id.GetOriginalPackName(), "Factory");
    EXPECT_EQ(id.GetOriginalPresetName(), "Init");
    EXPECT_TRUE(id.GetOriginalFactory());

    // A playlist number of 0 or less, a part without instrument and an empty text are not stored.
    id.SetPlaylistPreset(0);
    id.SetInstrumentPart1(0);
    id.SetQBVersionLast("");
    id.SetOriginalFactory(false);
    EXPECT_EQ(id.mMetadata.count("PlaylistPreset") + id.mMetadata.count("InstrumentPart1") +
                  id.mMetadata.count("QBVersionLast"),
              0u);
    EXPECT_EQ(id.mMetadata.at("OriginalFactory"), "0");
    EXPECT_FALSE(id.GetOriginalFactory());

    // Numbers that do not parse read as 0.
    for (const char* text : {"", "x", "12x", " 12", "99999999999"})
    {
        id.mMetadata["PlaylistPreset"] = text;
        EXPECT_EQ(id.GetPlaylistPreset(), 0) << text;
    }
}

TEST(PresetDataId, RemapTypesBringsOlderIdentitiesToTheBuiltInVocabulary)
{
    struct Case
    {
        const char* mName;
        std::function<void(PresetDataId&)> mSetUp;
        std::string mType;
        std::string mSubtype;
        Characteristics mCharacteristics;
    };
    const Case cases[] = {
        {"an empty type takes the legacy type", [](PresetDataId& id) { id.mLegacyType = "Keys"; }, "Keys", "", {}},
        {"a blank identity", [](PresetDataId&) {}, "Unknown", "", {}},
        {"a renamed type", [](PresetDataId& id) { id.mType = "Percussion"; }, "Drums", "", {}},
        {"a current type", [](PresetDataId& id) { id.mType = "Drums"; }, "Drums", "", {}},
        {"factory subtype renamed",
         [](PresetDataId& id)
         {
             id.mFactory = true;
             id.mType = "Piano";
             id.mSubtype = "Creative Piano";
         },
         "Piano",
         "Hybrid",
         {}},
        {"user subtype kept",
         [](PresetDataId& id)
         {
             id.mType = "Piano";
             id.mSubtype = "Creative Piano";
         },
         "Piano",
         "Creative Piano",
         {}},
        {"factory brass of a synth",
         [](PresetDataId& id)
         {
             id.mFactory = true;
             id.mInstrumentKey = 13;
             id.mLegacyType = "Brass";
             id.mSubtype = "Synth Brass";
         },
         "Brass & Winds",
         "Brass Synth",
         {}},
        {"factory winds of a synth",
         [](PresetDataId& id)
         {
             id.mFactory = true;
             id.mInstrumentKey = 13;
             id.mType = "Brass & Winds";
             id.mSubtype = "Woodwind";
         },
         "Brass & Winds",
         "Winds Synth",
         {}},
        {"factory brass of a sample-based instrument",
         [](PresetDataId& id)
         {
             id.mFactory = true;
             id.mInstrumentKey = 86;
             id.mType = "Brass";
             id.mSubtype = "Orchestral Brass";
         },
         "Brass & Winds",
         "Brass Acoustic",
         {}},
        {"user brass keeps its subtype",
         [](PresetDataId& id)
         {
             id.mType = "Brass";
             id.mSubtype = "Synth Brass";
         },
         "Brass & Winds",
         "Synth Brass",
         {}},
        {"bass subtype from the first known tag",
         [](PresetDataId& id)
         {
             id.mLegacyType = "Bass";
             id.mLegacyTags = {"Soft", "Dark", "Short"};
         },
         "Bass",
         "Sub Bass",
         {{"Styles", {"Dark", "Soft"}}, {"Characteristics", {"Short"}}}},
        {"lead without a known tag",
         [](PresetDataId& id)
         {
             id.mLegacyType = "Lead";
             id.mLegacyTags = {"Digital"};
         },
         "Lead",
         "",
         {{"Characteristics", {"Digital"}}}},
        {"ambient pad",
         [](PresetDataId& id)
         {
             id.mLegacyType = "Pad";
             id.mLegacyTags = {"Ambient"};
         },
         "Pad",
         "Classic Synth Pad",
         {{"Genres", {"Ambient"}}}},
        {"ambient pad of a soundtrack",
         [](PresetDataId& id)
         {
             id.mLegacyType = "Pad";
             id.mLegacyTags = {"Ambient", "Soundtrack"};
         },
         "Pad",
         "Atmosphere",
         {{"Genres", {"Ambient", "Soundtrack"}}}},
        {"sound effects",
         [](PresetDataId& id)
         {
             id.mType = "SFX";
             id.mLegacyTags = {"Noise"};
         },
         "Sound Effects",
         "Noise",
         {{"Characteristics", {"Noise"}}}},
        {"a subtype already there",
         [](PresetDataId& id)
         {
             id.mType = "Bass";
             id.mSubtype = "Reese";
             id.mLegacyTags = {"Dark"};
         },
         "Bass",
         "Reese",
         {{"Styles", {"Dark"}}}},
        {"an effect files tags by the effect vocabulary",
         [](PresetDataId& id)
         {
             id.mInstrumentKey = 30;
             id.mType = "Bass";
             id.mLegacyTags = {"Short", "Dark", "Slow"};
         },
         "Bass",
         "",
         {{"Styles", {"Dark", "Slow"}}, {"Characteristics", {"Short"}}}},
        {"tags renamed, dropped, once and sorted",
         [](PresetDataId& id)
         {
             id.mType = "Keys";
             id.mCharacteristics = {{"Characteristics", {"Overdrive", "Distorted", "Aggressive", "Analog"}},
                                    {"Styles", {"Soundscapes"}}};
         },
         "Keys",
         "",
         {{"Characteristics", {"Analog", "Distorted"}}, {"Styles", {"Soundscape"}}}},
        {"a renamed genre",
         [](PresetDataId& id)
         {
             id.mType = "Keys";
             id.mCharacteristics = {{"Genres", {"Hip Hop / Trap", "Pop/Rock"}}};
         },
         "Keys",
         "",
         {{"Genres", {"Hip Hop/Trap", "Pop"}}}},
        // Words the current vocabulary lists under their type are current and stay.
        {"a current tag of an old name",
         [](PresetDataId& id)
         {
             id.mType = "Keys";
             id.mCharacteristics = {{"Characteristics", {"Long", "Quiet"}}};
         },
         "Keys",
         "",
         {{"Characteristics", {"Long"}}}},
        {"an old flat tag that is current",
         [](PresetDataId& id)
         {
             id.mLegacyType = "Strings";
             id.mLegacyTags = {"Long"};
         },
         "Strings",
         "Bowed Strings",
         {{"Characteristics", {"Long"}}}},
        {"a current genre of an effect",
         [](PresetDataId& id)
         {
             id.mInstrumentKey = 30;
             id.mType = "Delay";
             id.mCharacteristics = {{"Genres", {"Hip Hop / Trap"}}};
         },
         "Delay",
         "",
         {{"Genres", {"Hip Hop / Trap"}}}},
    };
    const PresetTypeTables& tables = GetPresetTypeTables();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PresetDataId id;
        c.mSetUp(id);
        id.RemapTypes(tables);
        EXPECT_EQ(id.mType, c.mType);
        EXPECT_EQ(id.mSubtype, c.mSubtype);
        EXPECT_EQ(id.mCharacteristics, c.mCharacteristics);
        EXPECT_TRUE(id.mLegacyTags.empty()) << "filed tags are not kept twice";

        // A second pass changes nothing.
        const PresetDataId once = id;
        id.RemapTypes(tables);
        EXPECT_EQ(id, once);
    }
}
