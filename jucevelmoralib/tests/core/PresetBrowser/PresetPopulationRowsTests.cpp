// The population's row readers: which rows they keep, and which of two rows for one path wins.

#include "jucevelmoralib/src/core/PresetBrowser/PresetPopulationRows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

using ReaderRow = std::vector<std::optional<std::string>>;

// Feeds the rows as SQLite would: column texts, null for an SQL NULL.
template <class Context>
void FeedRows(int (*inReader)(void*, int, char**, char**), Context& ioContext, const std::vector<ReaderRow>& inRows)
{
    for (const ReaderRow& row : inRows)
    {
        std::vector<char*> texts;
        for (const std::optional<std::string>& column : row)
            texts.push_back(column ? const_cast<char*>(column->c_str()) : nullptr);
        EXPECT_EQ(inReader(&ioContext, static_cast<int>(texts.size()), texts.data(), nullptr), 0);
    }
}

TEST(PresetPopulationRows, KnownPresetsKeepTheFirstRowOfAPathAndSkipRowsWithoutOne)
{
    KnownPresetRows known;
    KnownPresetReading reading{known, "/presets"};
    FeedRows(ReadKnownPresetRow, reading,
             {{"/a", "100", "1"},
              {"/a", "200", "2"},
              {"", "300", "3"},
              {std::nullopt, "400", "4"},
              {"/b", "", "5"},
              {"/c", "600"},
              {"/d", "700", "7", "extra"},
              // Below the presets folder, as this version keeps a path, and an older row of the same file.
              {"Synth/User/Mine/X", "800", "8"},
              {"/presets/Synth/User/Mine/X", "900", "9"}});
    EXPECT_EQ(known,
              (KnownPresetRows{{"/a", {"100", "1"}}, {"/b", {"", "5"}}, {"/presets/Synth/User/Mine/X", {"800", "8"}}}));
}

TEST(PresetPopulationRows, KeyAndPathRowsNeedExactlyTwoColumnsWithText)
{
    KeyAndPathRows rows;
    FeedRows(ReadKeyAndPathRow, rows, {{"2", "/z"}, {"1", "/a"}, {"3"}, {"4", "/x", "extra"}, {"5", std::nullopt}});
    EXPECT_EQ(rows, (KeyAndPathRows{{"2", "/z"}, {"1", "/a"}}));
}

TEST(PresetPopulationRows, UntypedRowsAreHiddenOnlyForAOne)
{
    struct Case
    {
        ReaderRow mRow;
        std::optional<bool> mHidden; // nothing: the row is passed over
    };
    const Case cases[] = {
        {{"7", "/p", "1"}, true},
        {{"7", "/p", "0"}, false},
        {{"7", "/p", "2"}, false},
        {{"7", "/p", "1", "extra"}, true},
        {{"7", "/p", std::nullopt}, std::nullopt},
        {{std::nullopt, "/p", "1"}, std::nullopt},
        {{"7", "/p"}, std::nullopt},
    };
    for (const Case& check : cases)
    {
        std::vector<UntypedPresetRow> rows;
        FeedRows(ReadUntypedPresetRow, rows, {check.mRow});
        SCOPED_TRACE(check.mRow.size());
        ASSERT_EQ(rows.size(), check.mHidden ? 1u : 0u);
        if (check.mHidden)
        {
            EXPECT_EQ(rows[0].mKey, "7");
            EXPECT_EQ(rows[0].mPath, "/p");
            EXPECT_EQ(rows[0].mHidden, *check.mHidden);
        }
    }
}

} // namespace
