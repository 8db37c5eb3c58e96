// The macro services of preset records: removal of a part's macro values, default names and the
// reformatting of names.

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Velmora::JuceVelmoraLib;

namespace {

PresetData WithMacros()
{
    PresetData preset;
    preset.mId.mInstrumentKey = 13;
    for (const std::string prefix : {"", "_Slot1_", "_Slot2_"})
        for (int m = 1; m <= 4; ++m)
        {
            const std::string n = std::to_string(m);
            preset.mFloatValues[prefix + "Macro" + n + "_MinValue1"] = 0.1f;
            preset.mFloatValues[prefix + "__Macro" + n + "_LastActivePoint"] = 2.0f;
            preset.mStringValues[prefix + "Macro" + n + "_Mapped1"] = "abcd";
            preset.mStringValues[prefix + "__Macro" + n + "_Name"] = "Name " + n;
        }
    preset.mFloatValues["Macro10"] = 1.0f;
    preset.mFloatValues["Cutoff"] = 0.5f;
    return preset;
}

size_t CountStarting(const PresetData& inPreset, const std::string& inStart)
{
    size_t count = 0;
    for (const auto& [name, value] : inPreset.mFloatValues)
        count += name.starts_with(inStart) ? 1 : 0;
    for (const auto& [name, value] : inPreset.mStringValues)
        count += name.starts_with(inStart) ? 1 : 0;
    return count;
}

} // namespace

TEST(PresetDataMacros, RemovingTakesOneMacroOrAllFourOfOnePart)
{
    PresetData one = WithMacros();
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(one, 0, 0, 1, true));
    EXPECT_EQ(CountStarting(one, "Macro2_") + CountStarting(one, "__Macro2_"), 0u);
    EXPECT_EQ(CountStarting(one, "Macro1_") + CountStarting(one, "__Macro1_"), 4u);
    EXPECT_EQ(CountStarting(one, "_Slot1_"), 16u) << "the parts keep theirs";
    EXPECT_FALSE(PresetData::RemoveMacrosParameters(one, 0, 0, 1, true)) << "nothing left to remove";

    PresetData all = WithMacros();
    EXPECT_TRUE(PresetData::RemoveMacrosParameters(all, 2, 0, 3, false));
    EXPECT_EQ(CountStarting(all, "_Slot2_"), 0u);
    EXPECT_EQ(CountStarting(all, "_Slot1_"), 16u);
    EXPECT_EQ(CountStarting(all, "__Macro"), 8u);
    // "Macro10" is no value of macro 1.
    EXPECT_EQ(all.mFloatValues.count("Macro10") + all.mFloatValues.count("Cutoff"), 2u);
}

TEST(PresetDataMacros, DefaultNamesGoWhereThePresetKeepsItsMacroNames)
{
    struct Case
    {
        int32_t mKey;
        int32_t mPart1;
        int32_t mPart2;
        std::string mPrefix;
    };
    const Case cases[] = {
        {13, 0, 0, ""},         {60, 13, 22, ""},                       // both parts: the multi's own macros
        {60, 13, 0, "_Slot1_"},                                         // one part: that part's
        {60, 0, 22, "_Slot2_"}, {1, 22, 0, "_Slot1_"}, {13, 22, 0, ""}, // a single instrument has no parts
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrumentKey = c.mKey;
        preset.mId.SetInstrumentPart1(c.mPart1);
        preset.mId.SetInstrumentPart2(c.mPart2);
        EXPECT_EQ(PresetData::GetMacroNameKey(preset, 3), c.mPrefix + "__Macro3_Name") << c.mKey << " " << c.mPart1;

        PresetData single = preset;
        EXPECT_TRUE(PresetData::ResetMacroNames(single, 2, true));
        EXPECT_EQ(single.mStringValues, (std::map<std::string, std::string>{{c.mPrefix + "__Macro3_Name", "Time"}}));
        EXPECT_TRUE(PresetData::ResetMacroNames(preset, 2, false));
        EXPECT_EQ(preset.mStringValues,
                  (std::map<std::string, std::string>{{c.mPrefix + "__Macro1_Name", "Brightness"},
                                                      {c.mPrefix + "__Macro2_Name", "Timbre"},
                                                      {c.mPrefix + "__Macro3_Name", "Time"},
                                                      {c.mPrefix + "__Macro4_Name", "Movement"}}));
    }
}

TEST(PresetDataMacros, ReformattingLowersAllButTheFirstLetterAndKeepsFxUpperCase)
{
    const std::pair<std::string, std::string> names[] = {
        {"FILTER CUTOFF", "Filter cutoff"},
        {"fx", "FX"},
        {"delay fx amount", "Delay FX amount"},
        {"DELAY FX", "Delay FX"},
        {"FXBUS", "Fxbus"},
        {"FX1 send", "FX1 send"},
        {"effects", "Effects"},
        {"", ""},
        {std::string("MOVE\0\0", 6), std::string("Move\0\0", 6)},
    };
    for (const auto& [before, after] : names)
    {
        PresetData preset;
        preset.mId.mInstrumentKey = 13;
        preset.mStringValues = {{"__Macro2_Name", before}, {"Other", "KEEP"}};
        EXPECT_TRUE(PresetData::ReformatMacroNames(preset));
        EXPECT_EQ(preset.mStringValues["__Macro2_Name"], after) << before;
        EXPECT_EQ(preset.mStringValues["Other"], "KEEP");
        EXPECT_EQ(preset.mStringValues.size(), 2u) << "no name is added";
    }
}
