#include "Params/InstrumentTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace Velmora::WrapperLib;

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

    EXPECT_EQ(GetInstrumentInfo(kPresetPlayerInstrumentKey).mName, "Quill Bay");
    EXPECT_EQ(GetInstrumentInfo(60).mCategory, 8u);
    EXPECT_EQ(GetInstrumentInfo(60).mVersion, 5u);
    EXPECT_EQ(GetInstrumentNameFromKey(60, true), GetInstrumentNameFromKey(60, false)) << "versionless";
    EXPECT_EQ(GetInstrumentInfo(1).mCategory, 8u);
    EXPECT_EQ(GetInstrumentInfo(1).mVersion, 4u);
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
    }
    EXPECT_EQ(GetInstrumentKeyFromName(""), 0u);
}

// The facts other code relies on, over the whole catalogue.
TEST(InstrumentTable, CatalogueKeepsTheStatedFacts)
{
    std::set<std::string> fullNames;
    std::map<uint32_t, int> perCategory;
    for (uint32_t key = 1; key < kInstrumentCount; ++key)
    {
        SCOPED_TRACE(key);
        const InstrumentInfo& info = GetInstrumentInfo(key);
        EXPECT_FALSE(info.mName.empty());
        const std::string full = GetInstrumentNameFromKey(key, true);
        EXPECT_TRUE(fullNames.insert(full).second) << "full names identify one key: " << full;
        EXPECT_EQ(GetInstrumentKeyFromName(full), key);
        if (IsVersionlessInstrument(key) || info.mVersion < 2)
        {
            EXPECT_EQ(full, GetInstrumentNameFromKey(key, false));
        }
        ++perCategory[info.mCategory];
    }
    EXPECT_EQ(perCategory, (std::map<uint32_t, int>{{0, 5}, {1, 19}, {2, 12}, {3, 9}, {4, 4}, {5, 1}, {6, 1},
                                                    {7, 12}, {8, 2}, {9, 37}, {10, 2}}));

    for (const uint32_t key : {20u, 29u, 30u, 33u, 40u, 41u, 42u, 44u, 45u, 46u, 54u, 55u, 56u, 61u, 63u, 64u, 79u,
                               90u, 95u, 99u, 100u, 104u})
        EXPECT_EQ(GetInstrumentInfo(key).mCategory, kEffectCategory) << key << " has effect variations";
    EXPECT_EQ(GetInstrumentInfo(26).mCategory, 7u) << "the sampler";

    // Versions of one line: same category, rising version.
    const std::pair<uint32_t, uint32_t> successors[] = {{1, 60}, {3, 94},  {4, 72},  {6, 68},  {7, 58},  {8, 103},
                                                        {9, 88}, {16, 28}, {28, 73}, {17, 59}, {18, 38}};
    for (const auto& [older, newer] : successors)
    {
        SCOPED_TRACE(older);
        EXPECT_EQ(GetInstrumentInfo(older).mCategory, GetInstrumentInfo(newer).mCategory);
        EXPECT_LT(GetInstrumentInfo(older).mVersion, GetInstrumentInfo(newer).mVersion);
    }
}

TEST(InstrumentTable, SlotNamesAndSlotParameterNames)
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
}
