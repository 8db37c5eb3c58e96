// The instrument catalogue, its companion tables and the look-ups over them.

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Keys = std::vector<std::string>;

const std::pair<uint32_t, uint32_t> kSuccessorPairs[] = {{1, 60}, {3, 94},  {4, 72},  {6, 68},  {7, 58}, {8, 103},
                                                         {9, 88}, {16, 28}, {17, 59}, {18, 38}, {28, 73}};

} // namespace

TEST(InstrumentTable, ProductAndPresetPlayerRows)
{
    const InstrumentInfo& product = GetInstrumentInfo(kProductInstrumentKey);
    EXPECT_EQ(product.mName, "Tessary");
    EXPECT_EQ(product.mVersion, 2u);
    EXPECT_EQ(product.mId, "tessary");
    EXPECT_EQ(product.mCategory, 1u) << "an instrument, not an effect";
    EXPECT_EQ(product.mSuffix, " V");
    EXPECT_EQ(product.mSlug, "tessary-v");
    EXPECT_EQ(GetInstrumentNameFromKey(13, true), "Tessary V2");
    EXPECT_EQ(GetInstrumentNameFromKey(13, false), "Tessary V");
    EXPECT_EQ(GetInstrumentKeyFromName("Tessary V2"), 13u);
    EXPECT_EQ(GetInstrumentKeyFromName("Tessary V"), 0u);
    EXPECT_EQ(GetInstrumentKeyFromName("Tessary"), 0u);
    EXPECT_FALSE(IsEffectInstrument(kProductInstrumentKey));

    EXPECT_EQ(GetInstrumentInfo(kPresetPlayerInstrumentKey).mName, "Quill Bay");
    EXPECT_EQ(GetInstrumentNameFromKey(60, true), GetInstrumentNameFromKey(60, false)) << "versionless";
}

TEST(InstrumentTable, KeysOutsideTheTableAreEmpty)
{
    for (const uint32_t key : {0u, 105u, 4000000000u})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetInstrumentNameFromKey(key, true), "");
        EXPECT_EQ(GetInstrumentInfo(key).mName, "");
        EXPECT_EQ(GetInstrumentInfo(key).mCategory, 0u);
        EXPECT_EQ(GetInstrumentInfo(key).mVersion, 0u);
        EXPECT_EQ(GetInstrumentDisplayName(key), "");
        EXPECT_EQ(GetInstrumentSuccessor(key), 0u);
        EXPECT_FALSE(IsEffectInstrument(key));
    }
    EXPECT_EQ(GetInstrumentKeyFromName(""), 0u);
}

// The facts other code relies on, over every row of the catalogue.
TEST(InstrumentTable, CatalogueKeepsTheStatedFacts)
{
    ASSERT_EQ(InstrumentTable.size(), 105u);
    EXPECT_EQ(InstrumentTable[0].mName.size() + InstrumentTable[0].mId.size() + InstrumentTable[0].mSuffix.size() +
                  InstrumentTable[0].mSlug.size() + InstrumentTable[0].mVersion + InstrumentTable[0].mCategory,
              0u);

    std::set<std::string> fullNames;
    std::map<uint32_t, int> perCategory;
    std::map<uint32_t, int> perVersion;
    std::map<std::string_view, int> perSuffix{{"", 1}};
    int emptySlugs = 1;
    std::map<std::string_view, std::set<uint32_t>> keysPerId;
    std::map<std::string_view, std::set<uint32_t>> keysPerSlug;
    for (uint32_t key = 1; key < kInstrumentCount; ++key)
    {
        SCOPED_TRACE(key);
        const InstrumentInfo& info = InstrumentTable[key];
        EXPECT_FALSE(info.mName.empty());
        const std::string full = GetInstrumentNameFromKey(key, true);
        EXPECT_TRUE(fullNames.insert(full).second) << "full names identify one key: " << full;
        EXPECT_EQ(GetInstrumentKeyFromName(full), key);
        const std::string expected = IsVersionlessInstrument(key) || info.mVersion < 2
                                         ? GetInstrumentNameFromKey(key, false)
                                         : GetInstrumentNameFromKey(key, false) + std::to_string(info.mVersion);
        EXPECT_EQ(full, expected);
        EXPECT_EQ(info.mId.find(' '), std::string_view::npos);
        ++perCategory[info.mCategory];
        ++perVersion[info.mVersion];
        ++perSuffix[info.mSuffix];
        emptySlugs += info.mSlug.empty() ? 1 : 0;
        keysPerId[info.mId].insert(key);
        if (!info.mSlug.empty())
            keysPerSlug[info.mSlug].insert(key);
        EXPECT_NE(GetInstrumentCategoryName(info.mCategory), "");
    }
    EXPECT_EQ(perCategory,
              (std::map<uint32_t, int>{
                  {0, 5}, {1, 19}, {2, 12}, {3, 9}, {4, 4}, {5, 1}, {6, 1}, {7, 12}, {8, 2}, {9, 37}, {10, 2}}));
    EXPECT_EQ(perVersion, (std::map<uint32_t, int>{{0, 1}, {1, 70}, {2, 16}, {3, 10}, {4, 5}, {5, 1}, {6, 1}}));
    EXPECT_EQ(InstrumentTable[10].mVersion, 0u);
    EXPECT_EQ(perSuffix, (std::map<std::string_view, int>{{"", 55}, {" ", 1}, {" V", 49}}));
    EXPECT_EQ(emptySlugs, 7);
    const auto sharedBy = [](const auto& inKeysPerName)
    {
        int lines = 0;
        for (const auto& [name, keys] : inKeysPerName)
            lines += keys.size() > 1 ? 1 : 0;
        return lines;
    };
    EXPECT_EQ(sharedBy(keysPerId), 8) << "lines sharing their product code";
    EXPECT_EQ(sharedBy(keysPerSlug), 8) << "lines sharing their slug";

    // Keys that code names by number, with their categories and major versions.
    const std::tuple<uint32_t, uint32_t, uint32_t> named[] = {{1, 8, 4},  {4, 1, 3},  {7, 1, 3},  {13, 1, 2},
                                                              {26, 7, 1}, {50, 0, 1}, {60, 8, 5}, {66, 2, 4}};
    for (const auto& [key, category, version] : named)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(InstrumentTable[key].mCategory, category);
        EXPECT_EQ(InstrumentTable[key].mVersion, version);
    }

    // Versions of one line: same category, rising version.
    for (const auto& [older, newer] : kSuccessorPairs)
    {
        SCOPED_TRACE(older);
        EXPECT_EQ(InstrumentTable[older].mCategory, InstrumentTable[newer].mCategory);
        EXPECT_EQ(InstrumentTable[older].mName, InstrumentTable[newer].mName);
        EXPECT_LT(InstrumentTable[older].mVersion, InstrumentTable[newer].mVersion);
    }
}

TEST(InstrumentTable, VersionlessKeys)
{
    const std::set<uint32_t> versionless = {15, 22, 48, 60, 66, 71, 77, 78, 82, 84, 86, 96, 101};
    for (uint32_t key = 0; key < 200; ++key)
        EXPECT_EQ(IsVersionlessInstrument(key), versionless.count(key) == 1) << key;
    // Versionless keys of version 2 or more still hide it.
    EXPECT_GE(InstrumentTable[66].mVersion, 2u);
    EXPECT_EQ(GetInstrumentNameFromKey(66, true), "Instrument 66");
}

// The parts of a multi-part preset, which both the single/multi switch and the preset menus count.
TEST(InstrumentTable, PartCountsOfMultiPartPresets)
{
    std::map<uint32_t, uint32_t> counts;
    for (uint32_t key = 0; key < kInstrumentCount + 2; ++key)
        if (const uint32_t count = GetInstrumentPartCount(key); count != 0)
            counts[key] = count;
    EXPECT_EQ(counts, (std::map<uint32_t, uint32_t>{{1, 2}, {7, 2}, {13, 12}, {26, 10}, {50, 2}, {60, 2}}));
    EXPECT_EQ(GetInstrumentPartCount(0xFFFFFFFFu), 0u);
}

TEST(InstrumentTable, EffectKeysAndTheirVariations)
{
    const std::vector<std::string> effects = GetInstrumentKeysOfKind9();
    ASSERT_EQ(effects.size(), 37u);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const uint32_t key = static_cast<uint32_t>(std::stoul(effects[i]));
        EXPECT_EQ(std::to_string(key), effects[i]);
        EXPECT_TRUE(IsEffectInstrument(key));
        if (i > 0)
        {
            EXPECT_LT(std::stoul(effects[i - 1]), key) << "ascending";
        }
    }

    ASSERT_EQ(InstrumentVariations.size(), 24u);
    int effectEntries = 0;
    for (const auto& [key, variations] : InstrumentVariations)
    {
        SCOPED_TRACE(key);
        EXPECT_FALSE(variations.mSeparateEntries);
        EXPECT_FALSE(variations.mVariationNames.empty());
        if (variations.mParamName == "Variations")
        {
            EXPECT_TRUE(IsEffectInstrument(key));
            ++effectEntries;
        }
    }
    EXPECT_EQ(effectEntries, 22);

    const InstrumentVariationInfo* stereo = FindInstrumentVariations(30);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(std::vector<std::string_view>(stereo->mVariationNames.begin(), stereo->mVariationNames.end()),
              (std::vector<std::string_view>{"Stereo", "Mono"}));
    const InstrumentVariationInfo* none = FindInstrumentVariations(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mParamName, "");
    EXPECT_EQ(std::vector<std::string_view>(none->mVariationNames.begin(), none->mVariationNames.end()),
              std::vector<std::string_view>{"Undefined"});
    EXPECT_EQ(FindInstrumentVariations(13), nullptr) << "no variation parameter";

    const InstrumentVariationInfo* sampler = FindInstrumentVariations(26);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(InstrumentTable[26].mCategory, 7u);
    EXPECT_EQ(sampler->mParamName.size(), 31u);
    ASSERT_EQ(sampler->mVariationNames.size(), 3u);
    for (const std::string_view name : sampler->mVariationNames)
        EXPECT_EQ(name, InstrumentTable[26].mName);
}

TEST(InstrumentTable, NamesSuccessorsAndRenames)
{
    ASSERT_EQ(InstrumentCategoryNames.size(), 11u);
    EXPECT_EQ(GetInstrumentCategoryName(0), "No Category");
    EXPECT_EQ(GetInstrumentCategoryName(9), "Effects");
    EXPECT_EQ(GetInstrumentCategoryName(10), "Companion");
    EXPECT_EQ(GetInstrumentCategoryName(11), "");

    // Display names, and back to base names.
    ASSERT_EQ(InstrumentDisplayNames.size(), 10u);
    std::set<std::string> shown;
    for (const auto& [key, name] : InstrumentDisplayNames)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetInstrumentDisplayName(key), name);
        EXPECT_NE(name, InstrumentTable[key].mName);
        EXPECT_TRUE(shown.insert(std::string(name)).second);
        EXPECT_EQ(GetCanonicalInstrumentName(name), InstrumentTable[key].mName);
    }
    EXPECT_EQ(GetInstrumentDisplayName(13), "Tessary") << "no entry: the base name";
    EXPECT_EQ(GetCanonicalInstrumentName("Tessary V2"), "Tessary V2");
    EXPECT_EQ(GetCanonicalInstrumentName(""), "");

    ASSERT_EQ(InstrumentSuccessors.size(), 11u);
    for (const auto& [older, newer] : kSuccessorPairs)
        EXPECT_EQ(GetInstrumentSuccessor(older), newer) << older;
    EXPECT_EQ(GetInstrumentSuccessor(GetInstrumentSuccessor(16)), 73u) << "16 -> 28 -> 73";
    EXPECT_EQ(GetInstrumentSuccessor(73), 0u);

    ASSERT_EQ(InstrumentRenames.size(), 3u);
    for (const auto& [former, current] : InstrumentRenames)
    {
        SCOPED_TRACE(former);
        EXPECT_NE(GetInstrumentKeyFromName(current), 0u) << "the current name is a full name";
        EXPECT_EQ(GetInstrumentKeyFromName(former), 0u);
    }
}

TEST(InstrumentTable, EntriesOfAListOfInstruments)
{
    EXPECT_EQ(CountInstrumentVariations(Keys{}), 0);
    EXPECT_EQ(CountInstrumentVariations(Keys{"13", "13", "4"}), 2) << "each instrument once";
    EXPECT_EQ(CountInstrumentVariations(Keys{" 30", "13"}), 2) << "variations of a built-in entry are no entries";
    EXPECT_THROW(CountInstrumentVariations(Keys{"13", "x"}), std::invalid_argument);
    EXPECT_THROW(CountInstrumentVariations(Keys{""}), std::invalid_argument);

    // With variations counted as entries: 4, then 30 as Stereo and Mono, then 40 as its three.
    static constexpr std::string_view kTwo[] = {"Stereo", "Mono"};
    static constexpr std::string_view kThree[] = {"A", "B", "C"};
    static constexpr KeyedRow<uint32_t, InstrumentVariationInfo> kSeparate[] = {{30, {"Variations", kTwo, true}},
                                                                                {40, {"Variations", kThree, true}}};
    const Keys keys = {"40", "30", "4", "30"};
    EXPECT_EQ(CountInstrumentVariations(keys, kSeparate), 6);
    struct Case
    {
        uint32_t mKey;
        int32_t mVariation;
        int32_t mPosition;
        std::string mName;
    };
    const Case cases[] = {
        {4, 0, 0, std::string(InstrumentTable[4].mName)},
        {30, 0, 1, "Stereo"},
        {30, 1, 2, "Mono"},
        {30, 2, 1, std::string(InstrumentTable[30].mName)},
        {30, -1, 1, std::string(InstrumentTable[30].mName)},
        {40, 2, 5, "C"},
        {13, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mKey) + "/" + std::to_string(c.mVariation));
        const InstrumentEntry entry = GetInstrumentVariationPosition(keys, c.mKey, c.mVariation, kSeparate);
        EXPECT_EQ(entry.mPosition, c.mPosition);
        EXPECT_EQ(entry.mName, c.mName);
    }
    const InstrumentEntry builtIn = GetInstrumentVariationPosition(keys, 40, 1);
    EXPECT_EQ(builtIn.mPosition, 2) << "4 and 30 before it, one entry each";
    EXPECT_EQ(builtIn.mName, InstrumentTable[40].mName);
}

TEST(InstrumentTable, SlotNamesAndDefaultEffectSelectors)
{
    struct Case
    {
        uint32_t slot;
        uint32_t key;
        const char* internalName;
        const char* displayName;
    };
    const Case cases[] = {
        {0, 1, "", ""},
        {1, 60, "_Slot1_", "Part 1"},
        {2, 50, "_Slot2_", "Part 2"},
        {0, 4, "Patch0_", "Patch 1"},
        {0, 7, "PROG0_", "Upper"},
        {3, 7, "PROG3_", "Lower"},
        {0, 13, "Voice0_", "Voice 1"},
        {1, 26, "Voice1_", "Voice 2"},
        {1, 2, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.slot));
        const SlotNames names = GetSlotNamesForInstrument(c.slot, c.key);
        EXPECT_EQ(names.mInternalName, c.internalName);
        EXPECT_EQ(names.mDisplayName, c.displayName);
    }
    EXPECT_EQ(MakeSlotParameterName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(MakeSlotParameterName(2, "Cutoff"), "_Slot2_Cutoff");

    const std::pair<uint32_t, FxSelectors> selectors[] = {{0, {0, 0}},  {88, {6, 4}}, {103, {4, 7}}, {13, {5, 4}},
                                                          {59, {5, 6}}, {2, {5, 7}},  {99, {5, 7}},  {500, {5, 7}}};
    for (const auto& [key, expected] : selectors)
        EXPECT_EQ(GetDefaultFxSelectors(key), expected) << key;
}
