// The accessibility choice's file and the process-wide flag that follows it.

#include "VST3/AccessibilityStateFile.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace Velmora::WrapperLib;

namespace {

std::string Contents(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

// Without a path nothing is read or written, but the flag still follows a save.
TEST(AccessibilityStateFile, WithoutPathOnlyTheFlagChanges)
{
    const AccessibilityStateFile state;
    EXPECT_EQ(state.Read(), std::nullopt);
    state.Save(true);
    EXPECT_TRUE(AccessibilityStateFile::IsEnabled());
    state.Save(false);
    EXPECT_FALSE(AccessibilityStateFile::IsEnabled());
}

// A save makes the missing folder and the file another instance reads back, flag included; a
// missing file reads as none and leaves the flag alone.
TEST(AccessibilityStateFile, ASavedChoiceIsReadBackByAnotherInstance)
{
    const Velmora::Testing::TempFolder folder{"accessibility"};
    const std::filesystem::path path = folder / "Vendor" / "AccessibilityState.txt";
    AccessibilityStateFile writer;
    writer.SetPath(path.string());
    AccessibilityStateFile reader;
    reader.SetPath(path.string());

    EXPECT_EQ(reader.Read(), std::nullopt);
    writer.Save(true);
    EXPECT_EQ(Contents(path), "1");
    writer.Save(false);
    EXPECT_EQ(Contents(path), "0");

    std::ofstream(path, std::ios::trunc) << "1\nanything";
    EXPECT_EQ(reader.Read(), std::optional<bool>(true));
    EXPECT_TRUE(AccessibilityStateFile::IsEnabled());
    std::filesystem::remove(path);
    EXPECT_EQ(reader.Read(), std::nullopt);
    EXPECT_TRUE(AccessibilityStateFile::IsEnabled());
    writer.Save(false);
}

// Saving the choice the file holds already writes nothing (a restore applies it each time, and a
// rewrite waits on the disk); any other content is replaced.
TEST(AccessibilityStateFile, TheChoiceTheFileHoldsIsNotWrittenAgain)
{
    const Velmora::Testing::TempFolder folder{"accessibility"};
    const std::filesystem::path path = folder / "AccessibilityState.txt";
    AccessibilityStateFile state;
    state.SetPath(path.string());
    state.Save(true);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(path, old);

    state.Save(true);
    EXPECT_EQ(std::filesystem::last_write_time(path), old) << "the same choice was written again";
    EXPECT_TRUE(AccessibilityStateFile::IsEnabled());
    state.Save(false);
    EXPECT_EQ(Contents(path), "0");
    EXPECT_FALSE(AccessibilityStateFile::IsEnabled());

    std::ofstream(path, std::ios::trunc) << "0\nanything";
    state.Save(false);
    EXPECT_EQ(Contents(path), "0");
}
