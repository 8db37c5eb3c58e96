#include "basictools/DataFolderPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Velmora;

// Only an absolute folder below the root is one to write into; what is joined to it stays inside it.
TEST(DataFolderPath, RefusesWhatWouldLandInTheWorkingFolderOrAtTheRoot)
{
    const std::pair<std::string_view, std::optional<std::string>> folders[] = {
        {"/home/me/.local/share/Velmora", "/home/me/.local/share/Velmora"},
        {"/home/me/Velmora/", "/home/me/Velmora"},
        {"/home//me/./Velmora", "/home/me/Velmora"},
        {"/home/me/../Velmora", "/home/Velmora"},
        {"", std::nullopt},
        {"Velmora", std::nullopt},
        {"./Velmora", std::nullopt},
        {"~/Velmora", std::nullopt},
        {"/", std::nullopt},
        {"//", std::nullopt},
        {"/..", std::nullopt},
        {"/a/..", std::nullopt},
        {std::string_view("/a\0b", 4), std::nullopt},
    };
    for (const auto& [text, expected] : folders)
    {
        const std::optional<DataFolderPath> folder = DataFolderPath::From(text);
        ASSERT_EQ(folder.has_value(), expected.has_value()) << text;
        if (folder)
        {
            EXPECT_EQ(folder->String(), *expected) << text;
        }
    }

    const DataFolderPath folder = *DataFolderPath::From("/data/Velmora");
    const std::pair<std::string_view, std::string> parts[] = {
        {"db.db3", "/data/Velmora/db.db3"},
        {"Shared/Tags/Red.json", "/data/Velmora/Shared/Tags/Red.json"},
        {"Shared/./Tags/", "/data/Velmora/Shared/Tags"},
        {"a/../db.db3", "/data/Velmora/db.db3"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../Other/db.db3", ""},
        {"a/../../db.db3", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& [part, joined] : parts)
        EXPECT_EQ(folder.Join(part), joined) << part;
    EXPECT_EQ(JoinBelowDataFolder("", "db.db3"), "") << "no folder: no path";
    EXPECT_EQ(JoinBelowDataFolder("/", "Shared/Tags"), "");
    EXPECT_EQ(JoinBelowDataFolder("/data", "Shared/Tags"), "/data/Shared/Tags");
}
