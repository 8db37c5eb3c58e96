#include "Params/Preferences.h"

#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::RunWithoutPermissionOverride;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& inPath, std::string_view inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::vector<uint8_t> Block(size_t inSize)
{
    std::vector<uint8_t> bytes(inSize);
    for (size_t i = 0; i < inSize; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 5);
    return bytes;
}

class PreferencesFile : public ::testing::Test
{
protected:
    PreferencesFile() { mPrefs.SetPreferencesFolder(mFolder.Path().string() + "/"); }

    fs::path File() const { return mFolder / "tmp" / "plugin.pref.xml"; }

    TempFolder mFolder{"prefs"};
    Preferences mPrefs;
};

} // namespace

TEST(Preferences, FileNameFollowsTheFolder)
{
    struct Case
    {
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"x/y/", "x/y/tmp/plugin.pref.xml"},
        {"x/y", "x/y/tmp/plugin.pref.xml"},
        {"/res//", "/res/tmp/plugin.pref.xml"},
        {"/res\\", "/res/tmp/plugin.pref.xml"},
        // No folder: no file, rather than one in the system's shared temporary folder.
        {"", ""},
        {"/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        Preferences prefs;
        prefs.SetPreferencesFolder(c.folder);
        EXPECT_EQ(prefs.GetPreferencesFile(), c.file);
    }
}

TEST(Preferences, WithoutAFolderNothingIsReadOrWritten)
{
    LogCapture capture;
    const fs::path shared = "/tmp/plugin.pref.xml";
    std::error_code error;
    const bool existed = fs::exists(shared, error);
    const auto before = existed ? fs::last_write_time(shared, error) : fs::file_time_type();

    Preferences prefs;
    prefs.SetPreferencesFolder("");
    prefs.SetFloatPref("GUI Size", 0.5f);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Load());

    EXPECT_EQ(fs::exists(shared, error), existed);
    if (existed)
    {
        EXPECT_EQ(fs::last_write_time(shared, error), before);
    }
    EXPECT_TRUE(capture.Contains("No preferences folder set"));
}

TEST_F(PreferencesFile, ValuesRoundTripBitExactAndInOrder)
{
    const float floats[] = {
        0.1f,     -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        -123.456f};
    const char* floatNames[] = {"GUI Size", "Zero", "Third", "Tiny", "Huge", "Negative"};
    for (size_t i = 0; i < std::size(floats); ++i)
        mPrefs.SetFloatPref(floatNames[i], floats[i]);
    mPrefs.SetFloatPref("Zero", -0.0f); // replacing keeps the first position
    const std::vector<uint8_t> block = Block(40);
    mPrefs.SetDataPref("Pattern", block.data(), block.size());
    mPrefs.SetDataPref("Empty", nullptr, 0);
    mPrefs.SetDataPref("Short", block.data(), 3);
    const std::string controller = "K\xc3\xb6ln <&> \"quoted\" 'single'\nline";
    mPrefs.SetStringPref("MidiController", controller);
    mPrefs.SetStringPref("Empty Text", "");
    ASSERT_TRUE(mPrefs.Save());

    Preferences loaded;
    loaded.SetPreferencesFolder(mFolder.Path().string());
    ASSERT_TRUE(loaded.Load());

    const auto& loadedFloats = loaded.GetFloatValues();
    ASSERT_EQ(loadedFloats.size(), std::size(floats));
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        SCOPED_TRACE(floatNames[i]);
        EXPECT_EQ(loadedFloats[i].first, floatNames[i]);
        EXPECT_EQ(std::bit_cast<uint32_t>(loadedFloats[i].second), std::bit_cast<uint32_t>(floats[i]));
    }
    ASSERT_EQ(loaded.GetDataValues().size(), 3u);
    EXPECT_EQ(loaded.GetDataValues()[0].first, "Pattern");
    EXPECT_EQ(loaded.GetDataValues()[0].second, block);
    EXPECT_EQ(loaded.GetDataValues()[1].first, "Empty");
    EXPECT_TRUE(loaded.GetDataValues()[1].second.empty());
    EXPECT_EQ(loaded.GetDataValues()[2].second, std::vector<uint8_t>(block.begin(), block.begin() + 3));
    std::string text;
    ASSERT_TRUE(loaded.GetStringPref("MidiController", text));
    EXPECT_EQ(text, controller);
    ASSERT_TRUE(loaded.GetStringPref("Empty Text", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(loaded.GetStringPref("Unknown", text));
    float size = 0.0f;
    ASSERT_TRUE(loaded.GetFloatPref("GUI Size", size));
    EXPECT_EQ(size, 0.1f);
}

TEST_F(PreferencesFile, MissingAndUnreadableFilesLogTheirTextsAndLeaveTheStoreEmpty)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> content;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", std::nullopt, " xml pref file not found : "},
        {"malformed", "<preferences><float name=\"a\" value=\"1\"", " Error on opening preferences XML file : "},
        {"empty", "", " Error on opening preferences XML file : "},
        {"foreign root", "<rootnode><float name=\"a\" value=\"1\"/></rootnode>",
         " Error on opening preferences XML file : "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Saved, so that only the file holds them: it is then replaced.
        mPrefs.SetFloatPref("Stale", 1.0f);
        mPrefs.SetStringPref("MidiController", "Stale");
        ASSERT_TRUE(mPrefs.Save());
        std::error_code error;
        fs::remove(File(), error);
        if (c.content)
            WriteAll(File(), *c.content);
        LogCapture capture;
        CLog::GetInstance().SetCategoryLevel("common", CLog::kNotice); // a missing file is a notice

        EXPECT_FALSE(mPrefs.Load());

        EXPECT_TRUE(capture.Contains(c.logged + File().string())) << ::testing::PrintToString(capture.Messages());
        EXPECT_TRUE(mPrefs.GetFloatValues().empty());
        EXPECT_TRUE(mPrefs.GetStringValues().empty());
    }
}

// A load reads the file again, as another instance saved it, and keeps over it every value this store
// was given or lost since it last matched the file: the browser's column chosen, a liked-first order
// switched off, a value taken back to its default.
TEST_F(PreferencesFile, ALoadKeepsWhatWasStoredSinceTheLastSave)
{
    mPrefs.SetFloatPref("Pref_column", 1.0f);
    mPrefs.SetFloatPref("Pref_favorites", 1.0f);
    mPrefs.SetFloatPref("Zoom", 0.5f);
    mPrefs.SetStringPref("ExportFolder", "/old");
    ASSERT_TRUE(mPrefs.Save());

    // This instance's choices, none saved yet.
    mPrefs.SetFloatPref("Pref_column", 3.0f);
    mPrefs.SetFloatPref("Pref_featured", 1.0f);
    mPrefs.RemoveValue("Zoom");
    mPrefs.SetStringPref("ExportFolder", "/mine");
    const std::vector<uint8_t> block = Block(6);
    mPrefs.SetDataPref("Pattern", block.data(), block.size());
    // Another instance saves meanwhile.
    Preferences other;
    other.SetPreferencesFolder(mFolder.Path().string());
    ASSERT_TRUE(other.Load());
    other.SetFloatPref("Pref_favorites", 0.0f);
    other.SetStringPref("Skin", "Dark");
    ASSERT_TRUE(other.Save());

    ASSERT_TRUE(mPrefs.Load());
    const auto value = [this](std::string_view inName) -> std::optional<float>
    {
        float number = 0.0f;
        return mPrefs.GetFloatPref(inName, number) ? std::optional<float>(number) : std::nullopt;
    };
    const auto text = [this](std::string_view inKey)
    {
        std::string stored = "(none)";
        mPrefs.GetStringPref(inKey, stored);
        return stored;
    };
    EXPECT_EQ(value("Pref_column"), 3.0f);
    EXPECT_EQ(value("Pref_featured"), 1.0f);
    EXPECT_EQ(value("Zoom"), std::nullopt);
    EXPECT_EQ(text("ExportFolder"), "/mine");
    ASSERT_EQ(mPrefs.GetDataValues().size(), 1u);
    EXPECT_EQ(mPrefs.GetDataValues()[0].second, block);
    // What the other instance saved and this one did not touch is read in.
    EXPECT_EQ(value("Pref_favorites"), 0.0f);
    EXPECT_EQ(text("Skin"), "Dark");

    // Once saved, the file holds them, and a later change of the file is read over them.
    ASSERT_TRUE(mPrefs.Save());
    ASSERT_TRUE(other.Load());
    other.SetFloatPref("Pref_column", 2.0f);
    ASSERT_TRUE(other.Save());
    ASSERT_TRUE(mPrefs.Load());
    EXPECT_EQ(value("Pref_column"), 2.0f);

    // A value removed and given again is the new one.
    mPrefs.RemoveValue("Pref_column");
    mPrefs.SetFloatPref("Pref_column", 4.0f);
    ASSERT_TRUE(mPrefs.Load());
    EXPECT_EQ(value("Pref_column"), 4.0f);

    // Another instrument's file takes nothing of this one's unsaved values.
    TempFolder otherFolder{"prefs-other"};
    mPrefs.SetPreferencesFolder(otherFolder.Path().string());
    EXPECT_FALSE(mPrefs.Load());
    EXPECT_TRUE(mPrefs.GetFloatValues().empty());
}

// A read that fails for a moment is not a malformed file: the empty store it leaves is not saved
// over the user's values, and the next load reads them all.
TEST_F(PreferencesFile, AFailedReadIsNotSavedOver)
{
    mPrefs.SetFloatPref("GUI Size", 0.5f);
    mPrefs.SetStringPref("MidiController", "Mine");
    ASSERT_TRUE(mPrefs.Save());
    const std::string before = ReadAll(File());
    LogCapture capture;
    {
        Velmora::Testing::FailingReads failing(File().string());
        EXPECT_FALSE(mPrefs.Load());
    }
    EXPECT_TRUE(capture.Contains(" Error on opening preferences XML file : " + File().string()));
    EXPECT_TRUE(mPrefs.GetFloatValues().empty());
    mPrefs.SetFloatPref("Volume", 0.25f);
    EXPECT_FALSE(mPrefs.Save());
    EXPECT_TRUE(capture.Contains("Preferences not saved: " + File().string() + " could not be read"));
    EXPECT_EQ(ReadAll(File()), before);

    ASSERT_TRUE(mPrefs.Load());
    float size = 0.0f;
    EXPECT_TRUE(mPrefs.GetFloatPref("GUI Size", size));
    EXPECT_EQ(size, 0.5f);
    mPrefs.SetFloatPref("Volume", 0.25f);
    EXPECT_TRUE(mPrefs.Save());
    EXPECT_NE(ReadAll(File()).find("Volume"), std::string::npos);
}

// A folder that cannot be looked into for a moment (a network folder, rights changed while the host
// runs) says nothing of the file in it: the empty store is not saved over it once the folder is back.
TEST_F(PreferencesFile, AFailedCheckForTheFileIsAFailedRead)
{
    mPrefs.SetFloatPref("GUI Size", 0.5f);
    ASSERT_TRUE(mPrefs.Save());
    const std::string before = ReadAll(File());
    LogCapture capture;
    CLog::GetInstance().SetCategoryLevel("common", CLog::kNotice); // a missing file is a notice
    fs::permissions(File().parent_path(), fs::perms::none);
    bool loaded = true;
    RunWithoutPermissionOverride([&] { loaded = mPrefs.Load(); });
    fs::permissions(File().parent_path(), fs::perms::owner_all);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(capture.Contains(" xml pref file not found : "));
    EXPECT_TRUE(capture.Contains(" Error on opening preferences XML file : " + File().string()));
    mPrefs.SetFloatPref("Volume", 0.25f);
    EXPECT_FALSE(mPrefs.Save());
    EXPECT_EQ(ReadAll(File()), before);

    // A file that is clearly not there is no file: the next save writes one.
    fs::remove(File());
    EXPECT_FALSE(mPrefs.Load());
    EXPECT_TRUE(capture.Contains(" xml pref file not found : " + File().string()));
    mPrefs.SetFloatPref("Volume", 0.25f);
    EXPECT_TRUE(mPrefs.Save());
    EXPECT_NE(ReadAll(File()).find("Volume"), std::string::npos);
}

TEST_F(PreferencesFile, BadEntriesAreSkippedAndLoggedTheRestIsRead)
{
    WriteAll(File(), R"(<?xml version="1.0"?>
<preferences version="1">
  <float name="Level" value="0.25"/>
  <float name="Bad" value="1.5x"/>
  <float value="2"/>
  <data name="Odd" value="abc"/>
  <data name="Block" value="00ff10"/>
  <colour name="Ignored" value="red"/>
  <string name="MidiController" value="Pad"/>
</preferences>)");
    LogCapture capture;

    ASSERT_TRUE(mPrefs.Load());

    ASSERT_EQ(mPrefs.GetFloatValues().size(), 1u);
    EXPECT_EQ(mPrefs.GetFloatValues()[0].first, "Level");
    ASSERT_EQ(mPrefs.GetDataValues().size(), 1u);
    EXPECT_EQ(mPrefs.GetDataValues()[0].second, (std::vector<uint8_t>{0x00, 0xff, 0x10}));
    std::string text;
    EXPECT_TRUE(mPrefs.GetStringPref("MidiController", text));
    EXPECT_EQ(text, "Pad");
    EXPECT_TRUE(capture.Contains("Preference entry skipped: <float name=\"Bad\""));
    EXPECT_TRUE(capture.Contains("Preference entry skipped: <data name=\"Odd\""));
    EXPECT_FALSE(capture.Contains("Ignored"));
}

TEST_F(PreferencesFile, FailedSaveReturnsFalseAndKeepsTheOldFileWhole)
{
    enum class Failure
    {
        ReadOnlyFolder,
        TextNotUtf8,
    };
    for (const Failure failure : {Failure::ReadOnlyFolder, Failure::TextNotUtf8})
    {
        SCOPED_TRACE(failure == Failure::ReadOnlyFolder ? "read-only folder" : "text not UTF-8");
        Preferences prefs;
        prefs.SetPreferencesFolder(mFolder.Path().string());
        prefs.SetFloatPref("GUI Size", 0.5f);
        prefs.SetStringPref("MidiController", "Pad");
        ASSERT_TRUE(prefs.Save());
        const std::string old = ReadAll(File());

        prefs.SetFloatPref("GUI Size", 0.75f);
        const std::vector<uint8_t> block = Block(40);
        prefs.SetDataPref("Pattern", block.data(), block.size());
        LogCapture capture;
        bool saved = true;
        if (failure == Failure::ReadOnlyFolder)
        {
            fs::permissions(mFolder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
            fs::permissions(File().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                      fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
            RunWithoutPermissionOverride([&] { saved = prefs.Save(); });
            fs::permissions(File().parent_path(), fs::perms::owner_all);
        }
        else
        {
            prefs.SetStringPref("MidiController", "Pad \xff\xfe");
            saved = prefs.Save();
        }

        EXPECT_FALSE(saved);
        EXPECT_TRUE(capture.Contains(" Error on saving preferences XML file : " + File().string()));
        EXPECT_EQ(ReadAll(File()), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(File().parent_path()), fs::directory_iterator()), 1)
            << "no temporary file is left behind";
        Preferences reread;
        reread.SetPreferencesFolder(mFolder.Path().string());
        ASSERT_TRUE(reread.Load());
        float size = 0.0f;
        EXPECT_TRUE(reread.GetFloatPref("GUI Size", size));
        EXPECT_EQ(size, 0.5f);
        EXPECT_TRUE(reread.GetDataValues().empty());
    }
}

// A value back at its default is removed rather than skipped, so the older stored value does not
// come back on the next load.
TEST_F(PreferencesFile, RemovedValueStaysGoneAfterSaveAndLoad)
{
    const std::vector<uint8_t> block = Block(5);
    mPrefs.SetFloatPref("Cutoff", 0.7f);
    mPrefs.SetFloatPref("Level", 0.2f);
    mPrefs.SetDataPref("Cutoff", block.data(), block.size());
    ASSERT_TRUE(mPrefs.Save());

    mPrefs.RemoveValue("Cutoff");
    ASSERT_TRUE(mPrefs.Save());
    ASSERT_TRUE(mPrefs.Load());

    ASSERT_EQ(mPrefs.GetFloatValues().size(), 1u);
    EXPECT_EQ(mPrefs.GetFloatValues()[0].first, "Level");
    EXPECT_TRUE(mPrefs.GetDataValues().empty());
}

// A save that would write what the file holds already leaves the file alone (each write waits for
// the disk); any difference, in the store or in the file, writes it again.
TEST_F(PreferencesFile, ASaveRewritesTheFileOnlyWhenItsTextChanges)
{
    const auto inode = [this]
    {
        struct stat status
        {
        };
        EXPECT_EQ(::stat(File().c_str(), &status), 0);
        return status.st_ino;
    };
    mPrefs.SetFloatPref("GUI Size", 0.5f);
    mPrefs.SetStringPref("MidiController", "Pad");
    ASSERT_TRUE(mPrefs.Save());
    const std::string saved = ReadAll(File());

    struct Case
    {
        const char* mName;
        std::function<void()> mChange;
        bool mWritten;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"a value set to what it holds", [this] { mPrefs.SetFloatPref("GUI Size", 0.5f); }, false},
        {"a value changed", [this] { mPrefs.SetFloatPref("GUI Size", 0.75f); }, true},
        {"the value changed back", [this] { mPrefs.SetFloatPref("GUI Size", 0.5f); }, true},
        {"the file edited by someone else", [this] { WriteAll(File(), "<rootnode/>"); }, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const auto before = inode();
        test.mChange();
        ASSERT_TRUE(mPrefs.Save());
        EXPECT_EQ(inode() != before, test.mWritten);
        Preferences reread;
        reread.SetPreferencesFolder(mFolder.Path().string());
        ASSERT_TRUE(reread.Load());
        float size = 0.0f;
        EXPECT_TRUE(reread.GetFloatPref("GUI Size", size));
        EXPECT_EQ(size, mPrefs.GetFloatValues()[0].second);
    }
    EXPECT_EQ(ReadAll(File()), saved);
    fs::remove(File());
    ASSERT_TRUE(mPrefs.Save());
    EXPECT_EQ(ReadAll(File()), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(File().parent_path()), fs::directory_iterator()), 1);
}

// A file that did not read whole is not written over silently: the next save keeps the original as
// "plugin.pref.xml.invalid" first, writes what could be read in its order, and tells the user once
// what was dropped and where the original is; a folder in the file's place goes out of the way (an
// empty one is removed, and nothing needs telling), and every later start finds a file again.
TEST_F(PreferencesFile, AFileThatDidNotReadWholeIsKeptAsideBeforeTheRestIsSaved)
{
    const std::string entries = R"(<?xml version="1.0"?>
<preferences version="1">
  <float name="Level" value="0.25"/>
  <float name="Bad" value="1.5x"/>
  <string name="MidiController" value="Pad"/>
  <float name="GUI Size" value="0.5"/>
</preferences>)";
    const std::string aside = File().string() + ".invalid";
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        std::string mTold; // "" when nothing is told
        std::vector<std::string> mFloats;
    };
    const Case cases[] = {
        {"a bad entry",
         [&] { WriteAll(File(), entries); },
         "Your settings file " + File().string() +
             " could not be read whole: <float name=\"Bad\" value=\"1.5x\"> was dropped and the other settings "
             "kept. The original file is kept as \"plugin.pref.xml.invalid\" in " +
             File().parent_path().string() + ".",
         {"Level", "GUI Size"}},
        {"no document",
         [&] { WriteAll(File(), "<preferences><float name=\"a\""); },
         "Your settings file " + File().string() +
             " could not be read: the settings start again from their defaults. The file is kept as "
             "\"plugin.pref.xml.invalid\" in " +
             File().parent_path().string() + ".",
         {}},
        {"a folder holding a file",
         [&]
         {
             fs::create_directories(File());
             WriteAll(File() / "mine.txt", "mine");
         },
         "A folder was in the place of your settings file " + File().string() +
             ": what it held is kept in \"plugin.pref.xml.invalid\" in " + File().parent_path().string() + ".",
         {}},
        {"an empty folder", [&] { fs::create_directories(File()); }, "", {}},
        {"an empty file", [&] { WriteAll(File(), ""); }, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::remove_all(File().parent_path());
        c.mMake();
        const std::string before = fs::is_regular_file(File()) ? ReadAll(File()) : std::string();
        std::vector<std::string> told;
        mPrefs.SetNoticeSink([&](const std::string& inTitle, const std::string& inText)
                             { told.push_back(inTitle + ": " + inText); });
        mPrefs.Load();
        std::vector<std::string> floats;
        for (const auto& [name, value] : mPrefs.GetFloatValues())
            floats.push_back(name);
        EXPECT_EQ(floats, c.mFloats) << "what could be read, in its order";
        mPrefs.SetFloatPref("Volume", 0.75f);
        LogCapture capture;
        ASSERT_TRUE(mPrefs.Save()) << ::testing::PrintToString(capture.Messages());
        EXPECT_EQ(told,
                  c.mTold.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Settings: " + c.mTold});
        EXPECT_TRUE(fs::is_regular_file(File()));
        if (c.mTold.empty())
            EXPECT_FALSE(fs::exists(aside)) << "nothing to keep";
        else if (fs::is_directory(aside))
            EXPECT_EQ(ReadAll(fs::path(aside) / "mine.txt"), "mine");
        else
            EXPECT_EQ(ReadAll(aside), before) << "the original is kept as it was";

        Preferences reread;
        reread.SetPreferencesFolder(mFolder.Path().string());
        ASSERT_TRUE(reread.Load());
        std::vector<std::string> kept;
        for (const auto& [name, value] : reread.GetFloatValues())
            kept.push_back(name);
        std::vector<std::string> expected = c.mFloats;
        expected.push_back("Volume");
        EXPECT_EQ(kept, expected);
        told.clear();
        ASSERT_TRUE(mPrefs.Save());
        EXPECT_TRUE(told.empty()) << "told once";
    }
}
