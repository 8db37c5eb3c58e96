// Targets of older multi presets: when each rule applies and what it rewrites.

#include "Macros/MappingUpgrade.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;

namespace {

PresetIdentityForUpgrade Multi(std::string_view inVersion, int32_t inPart1 = 0, int32_t inPart2 = 0)
{
    return PresetIdentityForUpgrade{1, false, inPart1, inPart2, inVersion};
}

TEST(MappingUpgrade, FlagsFollowKindVersionAndParts)
{
    struct Case
    {
        const char* mName;
        uint32_t mSlot;
        PresetIdentityForUpgrade mPreset;
        bool mSpacing, m22, mEight;
    };
    const Case cases[] = {
        {"5.1.9 multi", 0, Multi("5.1.9"), true, false, false},
        {"no version counts as old", 0, Multi("", 22), true, true, false},
        {"5.2.0 is current for spacing", 0, Multi("5.2.0", 22), false, false, false},
        {"an unreadable version counts as old", 0, Multi("5.x.0", 0, 77), true, false, true},
        {"5.4.0 with part 77 sets only the eight-instrument flag", 0, Multi("5.4.0", 0, 77), false, false, true},
        {"5.8.5 is current", 0, Multi("5.8.5", 77), false, false, false},
        {"another slot", 1, Multi("5.1.9", 22), false, false, false},
        {"a single preset", 0, PresetIdentityForUpgrade{0, false, 22, 0, "5.1.9"}, false, false, false},
        {"converted from a single preset", 0, PresetIdentityForUpgrade{1, true, 22, 0, "5.1.9"}, false, false, false},
    };
    for (const Case& test : cases)
    {
        const MappingUpgradeFlags flags = ComputeMappingUpgradeFlags(test.mSlot, test.mPreset);
        EXPECT_EQ(flags.mSlotSpacing, test.mSpacing) << test.mName;
        EXPECT_EQ(flags.mInstrument22, test.m22) << test.mName;
        EXPECT_EQ(flags.mEightInstruments, test.mEight) << test.mName;
    }
}

TEST(MappingUpgrade, RulesRewriteTargetsInOrder)
{
    const MacroIndexFinder find = [](int32_t inKey) -> std::optional<uint32_t>
    {
        if (inKey == 22)
            return 500;
        if (inKey == 77)
            return 40;
        return std::nullopt;
    };
    const MappingUpgradeFlags spacing = ComputeMappingUpgradeFlags(0, Multi("5.1.9", 22, 78));
    const MappingUpgradeFlags current = ComputeMappingUpgradeFlags(0, Multi("5.2.0"));
    const PresetIdentityForUpgrade preset = Multi("5.1.9", 22, 77);
    const MappingUpgradeFlags eight = ComputeMappingUpgradeFlags(0, preset);
    struct Case
    {
        const char* mName;
        MappingUpgradeFlags mFlags;
        ParamId mTarget;
        int32_t mFamilySlot;
        std::optional<ParamId> mExpected;
    };
    const Case cases[] = {
        {"slot 1 spacing", spacing, 61'234, 0, 1'001'234},
        {"slot 2 spacing", spacing, 125'000, 0, 2'005'000},
        {"beyond three old slots", spacing, 180'000, 0, std::nullopt},
        {"slot 0 written back unchanged", spacing, 1'234, 0, 1'234},
        {"internal keeps its bit", spacing, kInternalParamBit | 61'000, 0, kInternalParamBit | 1'001'000},
        {"a family of another slot", spacing, 61'234, 1, std::nullopt},
        {"current presets stay", current, 61'234, 0, std::nullopt},
        {"none stays none", spacing, kNoParamId, 0, std::nullopt},
        // 61,180 moves to slot 1's 1180, instrument 22's first old macro, then to "__Macro1".
        {"instrument 22 macros", eight, 61'180, 0, 1'000'500},
        {"instrument 22 fourth macro", eight, 1'001'183, 1, 1'000'503},
        {"eight instruments' internal macros", eight, kInternalParamBit | 2'000'143, 2, 2'000'041},
        {"a plain 143 is no macro", eight, 2'000'143, 2, std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(UpgradeMappedTarget(test.mFlags, preset, test.mTarget, test.mFamilySlot, 0, find), test.mExpected)
            << test.mName;
    // Only slot 0 rewrites macros; an instrument without "__Macro1" stays.
    EXPECT_EQ(UpgradeMappedTarget(eight, preset, 1'001'180, 1, 1, find), std::nullopt);
    const PresetIdentityForUpgrade unknown = Multi("5.1.9", 0, 84);
    EXPECT_EQ(
        UpgradeMappedTarget(ComputeMappingUpgradeFlags(0, unknown), unknown, kInternalParamBit | 2'000'142, 2, 0, find),
        std::nullopt);
}

} // namespace
