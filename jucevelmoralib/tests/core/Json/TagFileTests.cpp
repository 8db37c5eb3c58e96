// Tag files: the compact sorted form, what reading refuses (and keeps aside), safe writes, the repair
// on opening, and the tag's rows in the database.

#include "basictools/CException.h"
#include "basictools/testing/FailingReads.h"
#include "basictools/testing/PermissionOverride.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRedJson =
    R"({"color":"E41D1D","display_name":"Red","idx":0,"name":"Red","presets":[],"show_in_menu":true,"version":1})";

// A tag file without a database: only the reading and writing of JsonFile.
class PlainTagFile : public JsonFile<JsonData::Tag>
{
public:
    explicit PlainTagFile(const std::string& inPath) : JsonFile(nullptr, nullptr, inPath) {}
    bool Save(bool) override { return SerializeJsonFile(mPath, mData); }
    bool UpdateDatabase() override { return true; }
};

class JsonFileTest : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& inName) const { return (mFolder / inName).string(); }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"json"};
};

std::string TagText(const std::string& inReplace, const std::string& inBy)
{
    std::string text = R"({"color":"A751FF","display_name":"Mine","idx":5,"name":"Purple","presets":[)"
                       R"({"date_added":1700000000,"name":"Pad","path":"/Tessary V2/User/Mine/Pad"}],)"
                       R"("show_in_menu":false,"version":1})";
    if (!inReplace.empty())
        text.replace(text.find(inReplace), inReplace.size(), inBy);
    return text;
}

} // namespace

TEST_F(JsonFileTest, TheRedTagIsWrittenCompactWithSortedKeysAndTheSameBytesEachTime)
{
    PlainTagFile file(PathOf("deep/er/Red.json"));
    file.mData = kDefaultTags[0];
    ASSERT_TRUE(file.Save(false)) << "missing folders are made";
    EXPECT_EQ(ReadText(PathOf("deep/er/Red.json")), kRedJson);

    file.mData.display_name = "Rød Ünïcode";
    file.mData.presets.push_back({"Pad", "/Tessary V2/User/Mine/Pad", 12});
    ASSERT_TRUE(file.Save(false));
    const std::string once = ReadText(PathOf("deep/er/Red.json"));
    ASSERT_TRUE(file.Save(false));
    EXPECT_EQ(ReadText(PathOf("deep/er/Red.json")), once);
    EXPECT_NE(once.find("\"Rød Ünïcode\""), std::string::npos) << once;
    EXPECT_NE(once.find(R"({"date_added":12,"name":"Pad","path":"/Tessary V2/User/Mine/Pad"})"), std::string::npos);
    EXPECT_EQ(once.find('\n'), std::string::npos);
}

// A value that does not fit is left out with its entry or, at the top, for the record's own; the
// rest stays, and the file as it was is kept aside before the record is written.
TEST_F(JsonFileTest, ReadingAcceptsOnlyValuesThatFitAndKeepsARefusedFileAside)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto nested = [](size_t inLevels) { return std::string(inLevels, '[') + std::string(inLevels, ']'); };
    // Larger than any document the plug-in writes; only the depth of a document is bounded.
    const std::string big = TagText("\"Mine\"", "\"" + std::string(size_t{17} << 20, 'x') + "\"");
    const std::string trailingComma = TagText("\"version\":1", "\"version\":1,");
    struct Case
    {
        const char* mName;
        std::string mText;
        JsonReadState mState;
        int mIdx = 0;
        int mVersion = 0;
        uint64_t mDateAdded = 0;
        // Read in part: what was left out, and whether the preset is kept.
        std::vector<std::string> mLeftOut = {};
        bool mPresetKept = true;
    };
    const Case cases[] = {
        {"plain", TagText("", ""), JsonReadState::kRead, 5, 1, 1700000000},
        {"version 7", TagText("\"version\":1", "\"version\":7"), JsonReadState::kRead, 5, 7, 1700000000},
        {"floating idx", TagText("\"idx\":5", "\"idx\":2.9"), JsonReadState::kRead, 2, 1, 1700000000},
        {"boolean idx", TagText("\"idx\":5", "\"idx\":true"), JsonReadState::kRead, 1, 1, 1700000000},
        {"floating date", TagText("1700000000", "12.75"), JsonReadState::kRead, 5, 1, 12},
        {"extra keys", TagText("\"idx\":5", "\"idx\":5,\"mood\":[1,{}]"), JsonReadState::kRead, 5, 1, 1700000000},
        // One odd date does not cost the tag: a negative one wraps as an unsigned number does.
        {"negative date", TagText("1700000000", "-5"), JsonReadState::kRead, 5, 1, 0 - uint64_t{5}},
        {"negative floating date", TagText("1700000000", "-0.5e3"), JsonReadState::kRead, 5, 1, 0 - uint64_t{500}},
        {"64 levels", TagText("\"idx\":5", "\"idx\":5,\"mood\":" + nested(63)), JsonReadState::kRead, 5, 1, 1700000000},
        {"brackets in texts", TagText("\"Mine\"", "\"" + std::string(100, '[') + "\\\"{\""), JsonReadState::kRead, 5, 1,
         1700000000},
        {"numeric flag",
         TagText("\"show_in_menu\":false", "\"show_in_menu\":1"),
         JsonReadState::kSalvaged,
         5,
         1,
         1700000000,
         {"\"show_in_menu\", which is not a boolean"}},
        {"huge idx",
         TagText("\"idx\":5", "\"idx\":1e300"),
         JsonReadState::kSalvaged,
         0,
         1,
         1700000000,
         {"\"idx\", which is out of range"}},
        {"idx past int",
         TagText("\"idx\":5", "\"idx\":2147483648"),
         JsonReadState::kSalvaged,
         0,
         1,
         1700000000,
         {"\"idx\", which is out of range"}},
        {"missing key",
         TagText("\"color\":\"A751FF\",", ""),
         JsonReadState::kSalvaged,
         5,
         1,
         1700000000,
         {"\"color\", which is missing"}},
        {"huge negative date",
         TagText("1700000000", "-1e300"),
         JsonReadState::kSalvaged,
         5,
         1,
         0,
         {"the preset \"Pad\" (\"date_added\" is out of range)"},
         false},
        {"entry without date",
         TagText("\"date_added\":1700000000,", ""),
         JsonReadState::kSalvaged,
         5,
         1,
         0,
         {"the preset \"Pad\" (\"date_added\" is missing)"},
         false},
        {"entry of another kind",
         TagText(R"([{"date_added")", R"(["x",{"date_added")"),
         JsonReadState::kSalvaged,
         5,
         1,
         1700000000,
         {"preset 1 (an entry is not an object)"}},
        {"presets not an array",
         TagText(R"([{"date_added":1700000000,"name":"Pad","path":"/Tessary V2/User/Mine/Pad"}])", "{}"),
         JsonReadState::kSalvaged,
         5,
         1,
         0,
         {"\"presets\", which is not an array"},
         false},
        {"trailing comma",
         trailingComma,
         JsonReadState::kSalvaged,
         5,
         1,
         1700000000,
         {"the end of the file (the file is not valid JSON after " + std::to_string(trailingComma.size() - 1) +
          " bytes)"}},
        {"not an object", "[1,2]", JsonReadState::kInvalid},
        {"comment", "/* c */" + TagText("", ""), JsonReadState::kUnreadable},
        {"empty", "", JsonReadState::kUnreadable},
        {"65 levels", TagText("\"idx\":5", "\"idx\":5,\"mood\":" + nested(64)), JsonReadState::kUnreadable},
        {"100,000 levels", deep, JsonReadState::kUnreadable},
        {"17 MiB", big, JsonReadState::kRead, 5, 1, 1700000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string path = PathOf(std::string(c.mName) + ".json");
        WriteText(path, c.mText);
        mLog.Clear();
        PlainTagFile file(path);
        EXPECT_EQ(file.GetReadState(), c.mState);
        EXPECT_EQ(file.GetLeftOut(), c.mLeftOut);
        if (c.mState == JsonReadState::kRead || c.mState == JsonReadState::kSalvaged)
        {
            EXPECT_EQ(file.mData.idx, c.mIdx);
            EXPECT_EQ(file.mData.version, c.mVersion);
            if (c.mState == JsonReadState::kSalvaged)
                EXPECT_EQ(file.mData.display_name, "Mine") << "what reads stays";
            ASSERT_EQ(file.mData.presets.size(), c.mPresetKept ? 1u : 0u);
            if (c.mPresetKept)
                EXPECT_EQ(file.mData.presets[0].date_added, c.mDateAdded);
            const JsonData::Tag read = file.mData;
            ASSERT_TRUE(file.Save(false));
            if (c.mState == JsonReadState::kRead)
                EXPECT_FALSE(fs::exists(path + ".invalid"));
            else
                EXPECT_EQ(ReadText(path + ".invalid"), c.mText) << "what the user had is kept";
            const std::string written = ReadText(path);
            EXPECT_NE(written.find("\"version\":1}"), std::string::npos) << "always written as version 1";
            EXPECT_EQ(written.find("mood"), std::string::npos);
            const PlainTagFile again(path);
            EXPECT_EQ(again.GetReadState(), JsonReadState::kRead);
            EXPECT_EQ(again.mData.presets, read.presets) << "read back as written";
            continue;
        }
        EXPECT_EQ(file.mData, JsonData::Tag{}) << "the defaults stay";
        const std::string invalid = "[INVALID JSON] The json file is not valid " + file.GetPath();
        EXPECT_TRUE(mLog.Contains(invalid));
        EXPECT_FALSE(mLog.Contains(invalid + ":")) << "the file alone, no reason";
        file.mData = kDefaultTags[0];
        ASSERT_TRUE(file.Save(false));
        EXPECT_EQ(ReadText(path + ".invalid"), c.mText) << "what the user had is kept";
        EXPECT_EQ(ReadText(path), kRedJson);
    }
}

// The reader of a damaged text keeps every value complete before the fault and nothing else: the
// arrays and objects still open are closed, a number the end cuts is dropped, and the innermost one
// left open is named.
TEST(LeadingJson, KeepsWhatIsCompleteBeforeTheFault)
{
    using nlohmann::json;
    const std::string whole = R"({"a":[1,{"b":"x","c":12}],"d":true})";
    const std::optional<std::string> afterTheEnd;
    struct Case
    {
        const char* mName;
        std::string mText;
        json mExpected;
        bool mCutShort;
        std::optional<std::string> mOpenAt;
    };
    const Case cases[] = {
        {"in a number", whole.substr(0, whole.find("12") + 2), json::parse(R"({"a":[1,{"b":"x"}]})"), true, "/a/1"},
        {"after a number", R"({"a":[1,{"b":"x","c":12 )", json::parse(R"({"a":[1,{"b":"x","c":12}]})"), true, "/a/1"},
        {"in a text", whole.substr(0, whole.find("\"x") + 2), json::parse(R"({"a":[1,{}]})"), true, "/a/1"},
        {"after an entry", whole.substr(0, whole.find('}') + 1), json::parse(R"({"a":[1,{"b":"x","c":12}]})"), true,
         "/a"},
        {"in a literal", whole.substr(0, whole.size() - 3), json::parse(R"({"a":[1,{"b":"x","c":12}]})"), true, ""},
        {"after a key", R"({"a":[1],"d":)", json::parse(R"({"a":[1]})"), true, ""},
        {"an empty array", "[", json::array(), true, ""},
        {"a stray byte", R"({"a":[1,#,2]})", json::parse(R"({"a":[1]})"), false, "/a"},
        {"after the end", whole + "}", json::parse(whole), false, afterTheEnd},
        {"keys with separators", R"({"x/y":{"~":[)", json::parse(R"({"x/y":{"~":[]}})"), true, "/x~1y/~0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const LeadingJson leading = ParseLeadingJson(c.mText);
        EXPECT_FALSE(leading.mWhole);
        EXPECT_EQ(leading.mJson, c.mExpected);
        EXPECT_EQ(leading.mCutShort, c.mCutShort);
        EXPECT_EQ(leading.mOpenAt, c.mOpenAt);
        const size_t fault = c.mText.find('#');
        EXPECT_EQ(leading.mReadBytes, c.mCutShort ? c.mText.size() : fault != std::string::npos ? fault : whole.size());
    }
    const LeadingJson read = ParseLeadingJson(whole);
    EXPECT_TRUE(read.mWhole);
    EXPECT_EQ(read.mJson, json::parse(whole));
    for (const std::string& nothing : {std::string(), std::string("#"), std::string("  "), std::string("tru")})
        EXPECT_THROW(ParseLeadingJson(nothing), std::exception) << nothing;
    EXPECT_THROW(ParseLeadingJson(std::string(100, '[')), std::runtime_error) << "the depth limit holds";
}

TEST_F(JsonFileTest, AFailedWriteReturnsFalseAndLeavesTheOldFileWhole)
{
    const fs::path folder = mFolder / "Tags";
    const std::string path = (folder / "Red.json").string();
    WriteText(path, kRedJson);
    PlainTagFile file(path);
    file.mData.display_name = "Changed";
    bool saved = true;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Velmora::Testing::RunWithoutPermissionOverride([&] { saved = file.Save(false); });
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(mLog.Contains("Could not write " + path + ": Permission denied"));
    EXPECT_EQ(ReadText(path), kRedJson);

    file.mData.display_name = std::string("\xC3", 1); // not UTF-8
    EXPECT_FALSE(file.Save(false));
    EXPECT_TRUE(mLog.Contains("[INVALID JSON] The json data is not valid " + path));
    EXPECT_EQ(ReadText(path), kRedJson);
}

// A file set aside earlier stays: a second damaged file is kept beside it, not over it.
TEST_F(JsonFileTest, EachRefusedFileIsKeptAsideBesideTheEarlierOnes)
{
    const std::string path = PathOf("Purple.json");
    const std::string first = TagText("\"version\":1", "\"version\":1,");
    const std::string second = TagText("", "") + "}";
    for (const std::string& damaged : {first, second})
    {
        WriteText(path, damaged);
        PlainTagFile file(path);
        ASSERT_EQ(file.GetReadState(), JsonReadState::kSalvaged);
        file.mData = kDefaultTags[5];
        ASSERT_TRUE(file.Save(false));
    }
    EXPECT_EQ(ReadText(path + ".invalid"), first);
    EXPECT_EQ(ReadText(path + ".invalid.2"), second);
    EXPECT_TRUE(mLog.Contains("The invalid file " + path + " is kept as " + path + ".invalid.2"));
    EXPECT_EQ(PlainTagFile(path).mData, kDefaultTags[5]);
}

// A damaged file gone by the time of the save leaves nothing to keep: the save writes, and no line
// tells of a copy that is not there.
TEST_F(JsonFileTest, ADamagedFileGoneBeforeTheSaveIsNotSaidToBeKept)
{
    const std::string path = PathOf("Purple.json");
    WriteText(path, "");
    PlainTagFile file(path);
    ASSERT_EQ(file.GetReadState(), JsonReadState::kUnreadable);
    fs::remove(path);
    file.mData = kDefaultTags[5];
    ASSERT_TRUE(file.Save(false));
    EXPECT_FALSE(fs::exists(path + ".invalid"));
    EXPECT_FALSE(mLog.Contains(" is kept as "));
    EXPECT_EQ(PlainTagFile(path).mData, kDefaultTags[5]);
}

// A damaged file that cannot be moved aside (its folder read-only, or one that cannot even be looked
// into) is not written over: the save says so and the file stays as it was.
TEST_F(JsonFileTest, ADamagedFileThatCannotBeMovedAsideIsNotWrittenOver)
{
    const fs::path folder = mFolder / "Tags";
    const std::string path = (folder / "Purple.json").string();
    constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_exec;
    for (const fs::perms rights : {kOwnerOnly | fs::perms::others_read | fs::perms::others_exec, kOwnerOnly})
    {
        WriteText(path, "");
        PlainTagFile file(path);
        ASSERT_EQ(file.GetReadState(), JsonReadState::kUnreadable);
        file.mData = kDefaultTags[5];
        bool saved = true;
        fs::permissions(folder, rights);
        Velmora::Testing::RunWithoutPermissionOverride([&] { EXPECT_NO_THROW(saved = file.Save(false)); });
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(
            mLog.Contains("Not saved: the invalid file " + path + " could not be moved aside: Permission denied"));
        EXPECT_EQ(ReadText(path), "");
        EXPECT_FALSE(fs::exists(path + ".invalid"));
    }
}

// A tag of every preset of a large library reads back whole.
TEST_F(JsonFileTest, ALargeTagReadsBackWhole)
{
    const std::string path = PathOf("Red.json");
    PlainTagFile file(path);
    file.mData = kDefaultTags[0];
    for (int i = 0; i < 20000; ++i)
    {
        const std::string name = "Preset " + std::to_string(i);
        file.mData.presets.push_back({name, "/Tessary V2/Factory/Some Bank/" + name, 1700000000});
    }
    ASSERT_TRUE(file.Save(false));
    ASSERT_GT(fs::file_size(path), 1u << 20);
    PlainTagFile again(path);
    EXPECT_EQ(again.GetReadState(), JsonReadState::kRead);
    EXPECT_EQ(again.mData, file.mData);
}

// A read that fails says nothing of the file: unlike an empty or malformed one, it is neither set
// aside nor written over, and the next object reads it whole.
TEST_F(JsonFileTest, AFileWhoseReadFailsIsNeitherSetAsideNorWrittenOver)
{
    const std::string path = PathOf("Purple.json");
    WriteText(path, TagText("", ""));
    {
        Velmora::Testing::FailingReads failing(path);
        PlainTagFile file(path);
        EXPECT_EQ(failing.Remaining(), 0) << "the read went through the failing one";
        EXPECT_EQ(file.GetReadState(), JsonReadState::kReadFailed);
        EXPECT_EQ(file.mData, JsonData::Tag{});
        // Logged as any stream that cannot be read, though not set aside as an invalid file is.
        const std::string invalid = "[INVALID JSON] The json file is not valid " + file.GetPath();
        EXPECT_TRUE(mLog.Contains(invalid));
        EXPECT_FALSE(mLog.Contains(invalid + ":")) << "the file alone, no reason";
        EXPECT_FALSE(mLog.Contains("Could not read")) << "no second line";
        file.mData = kDefaultTags[5];
        EXPECT_FALSE(file.Save(false));
        EXPECT_TRUE(mLog.Contains("Not saved: " + file.GetPath() +
                                  " could not be read (Input/output error), so what it holds is not known"));
    }
    EXPECT_EQ(ReadText(path), TagText("", ""));
    EXPECT_FALSE(fs::exists(path + ".invalid"));

    PlainTagFile again(path);
    EXPECT_EQ(again.GetReadState(), JsonReadState::kRead);
    ASSERT_EQ(again.mData.presets.size(), 1u);
    EXPECT_EQ(again.mData.presets[0].name, "Pad");
    EXPECT_EQ(again.mData.display_name, "Mine");
}

class TagFileTest : public LibraryFixture
{
protected:
    std::string TagPath(const std::string& inName) const { return mLibrary + "/Shared/Tags/" + inName + ".json"; }
    Rows TagRow(const std::string& inName)
    {
        return Select("SELECT name, display_name, idx, show_in_menu, color FROM Tags_V2 WHERE name = ?", {inName});
    }
};

TEST_F(TagFileTest, OpeningRepairsTheRecordAndBringsItsRowInStep)
{
    {
        TagFile red("Red", &mController);
        EXPECT_EQ(red.mData, kDefaultTags[0]);
        EXPECT_FALSE(red.GetTagKey().empty());
        EXPECT_FALSE(fs::exists(TagPath("Red"))) << "opening writes no file";
        ASSERT_TRUE(red.Save(true));
        EXPECT_EQ(ReadText(TagPath("Red")), kRedJson);
    }
    EXPECT_EQ(TagRow("Red"), (Rows{{"Red", "Red", "0", "1", "E41D1D"}}));

    struct Case
    {
        const char* mName;
        std::string mText;
        JsonData::Tag mExpected;
    };
    JsonData::Tag renamedBlue = kDefaultTags[4];
    renamedBlue.display_name = "Bass";
    renamedBlue.idx = 9;
    renamedBlue.show_in_menu = true;
    const Case cases[] = {
        {"Blue",
         R"({"color":"FF0000","display_name":"Bass","idx":9,"name":"Blue","presets":[],"show_in_menu":true,"version":3})",
         renamedBlue},
        {"Green",
         R"({"color":"2C8F06","display_name":"G","idx":3,"name":"Red","presets":[{"date_added":1,"name":"a","path":"/a"}],)"
         R"("show_in_menu":true,"version":1})",
         kDefaultTags[3]},
        {"Yellow",
         R"({"color":"FFB628","display_name":"","idx":2,"name":"Yellow","presets":[],"show_in_menu":false,"version":1})",
         kDefaultTags[2]},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        WriteText(TagPath(c.mName), c.mText);
        TagFile tag(c.mName, &mController);
        EXPECT_EQ(tag.mData, c.mExpected);
        EXPECT_EQ(TagRow(c.mName), (Rows{{c.mName, c.mExpected.display_name, std::to_string(c.mExpected.idx),
                                          c.mExpected.show_in_menu ? "1" : "0", c.mExpected.color}}));
    }

    for (const char* name : {"Pink", "red"})
    {
        try
        {
            TagFile tag(name, &mController);
            ADD_FAILURE() << name << " opened";
        }
        catch (const Velmora::CException& inError)
        {
            EXPECT_EQ(inError.GetText(), "Tag " + std::string(name) + " not defined.");
        }
        EXPECT_TRUE(mLog.Contains(" [TagFile::Init] Failed to init tag " + std::string(name)));
    }
    EXPECT_TRUE(TagRow("Pink").empty());
}

// One bad date among the tagged presets costs that entry only: the others keep their tag, in their
// order, the file as it was is kept aside, and the user is told what was left out and where the file
// is.
TEST_F(TagFileTest, ATagFileWithOneBadEntryKeepsEveryOtherAndSaysWhatWasLeftOut)
{
    std::vector<BrowserNotices::Notice> told;
    mController.SetNoticeSink([&](const BrowserNotices::Notice& inNotice) { told.push_back(inNotice); });
    const std::vector<std::string> names{"Pad", "Lead", "Bass", "Keys", "Choir"};
    for (const std::string& name : names)
        AddPreset("Tessary V2/User/Mine/" + name);
    {
        TagFile red("Red", &mController);
        red.mData.display_name = "Favourites";
        for (const std::string& name : names)
            ASSERT_TRUE(red.AddPreset(mLibrary + "/Tessary V2/User/Mine/" + name));
        ASSERT_TRUE(red.Save(true));
    }
    std::string damaged = ReadText(TagPath("Red"));
    const size_t bass = damaged.find(R"("name":"Bass")");
    const size_t date = damaged.rfind("\"date_added\":", bass);
    ASSERT_NE(date, std::string::npos);
    damaged.replace(date, damaged.find(',', date) - date, R"("date_added":"soon")");
    WriteText(TagPath("Red"), damaged);

    const std::string rowsOfRed = "SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                                  "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Red' "
                                  "ORDER BY pi.name";
    const std::vector<std::string> kept{"Pad", "Lead", "Keys", "Choir"};
    {
        TagFile red("Red", &mController);
        EXPECT_EQ(red.GetReadState(), JsonReadState::kSalvaged);
        std::vector<std::string> listed;
        for (const JsonData::TagPreset& entry : red.mData.presets)
            listed.push_back(entry.name);
        EXPECT_EQ(listed, kept) << "in their order";
        EXPECT_EQ(red.mData.display_name, "Favourites");
        EXPECT_EQ(TagRow("Red"), (Rows{{"Red", "Favourites", "0", "1", "E41D1D"}}));
        EXPECT_TRUE(told.empty()) << "nothing is told before the file is set aside";
        ASSERT_TRUE(red.Save(true));
    }
    Rows expectedRows;
    for (const std::string& name : kept)
        expectedRows.push_back({name});
    std::sort(expectedRows.begin(), expectedRows.end());
    EXPECT_EQ(Select(rowsOfRed), expectedRows);

    EXPECT_EQ(ReadText(TagPath("Red") + ".invalid"), damaged) << "the file as it was";
    TagFile again("Red", &mController);
    EXPECT_EQ(again.GetReadState(), JsonReadState::kRead);
    EXPECT_EQ(again.mData.presets.size(), 4u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Damaged Tag File");
    EXPECT_EQ(told[0].mText, "The tag \"Favourites\" could not be read whole. Left out: the preset \"Bass\" "
                             "(\"date_added\" is not a number). It keeps the 4 presets that could be read, in their "
                             "order. The file as it was is kept as \"Red.json.invalid\" in " +
                                 mLibrary + "/Shared/Tags.");
    EXPECT_TRUE(mLog.Contains("The invalid file " + TagPath("Red") + " is kept as " + TagPath("Red") +
                              ".invalid; left out: the preset \"Bass\" (\"date_added\" is not a number)"));
    ASSERT_TRUE(again.Save(true));
    EXPECT_EQ(told.size(), 1u) << "told once";
    EXPECT_FALSE(fs::exists(TagPath("Red") + ".invalid.2"));
}

// The damaged file goes back in its place when the record could not be written: nothing is lost, and
// nothing is told of a copy that is not where the notice would say.
TEST_F(TagFileTest, ADamagedFileWhoseRecordCannotBeWrittenGoesBackInItsPlace)
{
    std::vector<BrowserNotices::Notice> told;
    mController.SetNoticeSink([&](const BrowserNotices::Notice& inNotice) { told.push_back(inNotice); });
    AddPreset("Tessary V2/User/Mine/Pad");
    const std::string damaged = R"({"color":"A751FF","display_name":"Mine","idx":5,"name":"Purple","presets":[)"
                                R"({"date_added":1700000000,"name":"Pad","path":"/Tessary V2/User/Mine/Pad"},)"
                                R"({"date_added":"soon","name":"Lead","path":"/Tessary V2/User/Mine/Lead"}],)"
                                R"("show_in_menu":true,"version":1})";
    WriteText(TagPath("Purple"), damaged);
    {
        TagFile purple("Purple", &mController);
        ASSERT_EQ(purple.GetReadState(), JsonReadState::kSalvaged);
        purple.mData.display_name = std::string("\xC3", 1); // not UTF-8: the record cannot be written
        EXPECT_FALSE(purple.Save(true));
        EXPECT_EQ(ReadText(TagPath("Purple")), damaged) << "back in its place";
        EXPECT_FALSE(fs::exists(TagPath("Purple") + ".invalid"));
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(purple.GetReadState(), JsonReadState::kSalvaged) << "still to be set aside";
        purple.mData.display_name = "Mine";
        ASSERT_TRUE(purple.Save(true));
    }
    EXPECT_EQ(ReadText(TagPath("Purple") + ".invalid"), damaged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].mText.find("the preset \"Lead\" (\"date_added\" is not a number)"), std::string::npos);
    EXPECT_EQ(TagFile("Purple", &mController).mData.presets.size(), 1u);
}

TEST_F(TagFileTest, PresetsComeAndGoWithTheirRowsAndAFirstPresetShowsAHiddenTag)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    const std::string rowless = AddPreset("Tessary V2/User/Mine/No Row", false);
    {
        TagFile purple("Purple", &mController);
        ASSERT_FALSE(purple.mData.show_in_menu);
        ASSERT_TRUE(purple.AddPreset(pad));
        EXPECT_EQ(TagRow("Purple")[0][3], "1") << "shown in menus at once";
        EXPECT_TRUE(purple.mData.show_in_menu);
        const uint64_t firstDate = purple.mData.presets[0].date_added;
        ASSERT_TRUE(purple.AddPreset(pad));
        ASSERT_TRUE(purple.AddPreset(lead));
        ASSERT_TRUE(purple.AddPreset(rowless));
        EXPECT_FALSE(purple.AddPreset("/elsewhere/Pad")) << "only presets of the library";
        ASSERT_EQ(purple.mData.presets.size(), 3u);
        EXPECT_EQ(purple.mData.presets[0].date_added, firstDate);
        EXPECT_EQ(purple.mData.presets[0].path, "/Tessary V2/User/Mine/Pad");
        EXPECT_EQ(purple.mData.presets[0].name, "Pad");
        ASSERT_TRUE(purple.Save(true));
    }
    const std::string rowsOfPurple = "SELECT pi.name FROM Preset_Tags_V2 pt JOIN Preset_Id pi ON pi.key_id = "
                                     "pt.preset_key JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.name = 'Purple' "
                                     "ORDER BY pi.name";
    EXPECT_EQ(Select(rowsOfPurple), (Rows{{"Lead"}, {"Pad"}})) << "a file without a row stays out of the table";

    // The lead's file vanishes: its entry and its row go, with a line naming it.
    fs::remove(lead);
    {
        TagFile purple("Purple", &mController);
        EXPECT_EQ(purple.mData.presets.size(), 3u);
        purple.RemovePreset(pad);
        ASSERT_TRUE(purple.Save(true));
        EXPECT_EQ(purple.mData.presets.size(), 1u);
        EXPECT_EQ(purple.mData.presets[0].name, "No Row");
        EXPECT_TRUE(purple.mData.show_in_menu) << "losing presets never hides a tag";
    }
    EXPECT_TRUE(mLog.Contains("[TagFile::CheckPresets] Couldn't find preset key or file : /Tessary V2/User/Mine/Lead"));
    EXPECT_TRUE(Select(rowsOfPurple).empty());
    EXPECT_TRUE(Select("SELECT key_id FROM Preset_Id WHERE name = 'Lead'").empty()) << "the stale row is gone";
    EXPECT_EQ(TagRow("Purple")[0][3], "1");

    // Red is shown already: its first preset touches no row.
    {
        TagFile red("Red", &mController);
        Model().GetDatabase().execute("UPDATE Tags_V2 SET show_in_menu = 0 WHERE name = 'Red'");
        ASSERT_TRUE(red.AddPreset(pad));
        EXPECT_EQ(TagRow("Red")[0][3], "0");
    }
}

// Only a clear "not found" means a tagged preset is gone: a folder that cannot be looked into says
// nothing of it, so its entry and its row stay for the next time the folder can be read.
TEST_F(TagFileTest, APresetWhoseFolderCannotBeLookedIntoStaysTagged)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    {
        TagFile purple("Purple", &mController);
        ASSERT_TRUE(purple.AddPreset(pad));
        ASSERT_TRUE(purple.Save(true));
    }
    const std::string before = ReadText(TagPath("Purple"));
    const Rows rows = Select("SELECT preset_key, tag_key, date_added FROM Preset_Tags_V2");
    ASSERT_EQ(rows.size(), 1u);

    // A link to itself in place of the folder: every look below it fails (ELOOP).
    const fs::path folder = fs::path(mLibrary) / "Tessary V2/User/Mine";
    fs::rename(folder, folder.string() + " away");
    fs::create_directory_symlink("Mine", folder);
    {
        TagFile purple("Purple", &mController);
        ASSERT_TRUE(purple.Save(true));
        EXPECT_EQ(purple.mData.presets.size(), 1u);
    }
    EXPECT_EQ(ReadText(TagPath("Purple")), before);
    EXPECT_EQ(Select("SELECT preset_key, tag_key, date_added FROM Preset_Tags_V2"), rows);
    EXPECT_FALSE(mLog.Contains("[TagFile::CheckPresets] Couldn't find preset key or file"));
    EXPECT_TRUE(mLog.Contains("[CheckPresets] [TagFile::CheckPresets] Could not look for /Tessary V2/User/Mine/Pad"));

    fs::remove(folder);
    fs::rename(folder.string() + " away", folder);
    EXPECT_TRUE(fs::exists(pad));
}

TEST_F(TagFileTest, AFailedRebuildRollsBackAndWritesNothing)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    {
        TagFile red("Red", &mController);
        ASSERT_TRUE(red.AddPreset(pad));
        ASSERT_TRUE(red.Save(true));
    }
    const std::string before = ReadText(TagPath("Red"));
    Model().GetDatabase().execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Tags_V2 BEGIN SELECT RAISE(ABORT, "
                                  "'refused'); END");
    {
        TagFile red("Red", &mController);
        red.mData.display_name = "Changed";
        EXPECT_FALSE(red.Save(true));
    }
    EXPECT_EQ(ReadText(TagPath("Red")), before);
    EXPECT_EQ(Select("SELECT count(*) FROM Preset_Tags_V2"), (Rows{{"1"}})) << "the deletion was rolled back";

    // A first preset shows a hidden tag at once; the tag the file keeps hidden is hidden again.
    {
        TagFile purple("Purple", &mController);
        ASSERT_TRUE(purple.AddPreset(pad));
        ASSERT_EQ(TagRow("Purple")[0][3], "1");
        EXPECT_FALSE(purple.Save(true));
    }
    EXPECT_FALSE(fs::exists(TagPath("Purple")));
    EXPECT_EQ(TagRow("Purple"), (Rows{{"Purple", "Purple", "5", "0", "A751FF"}}));
}

// The rows mirror the file: after a failed read neither is rebuilt from the empty record, and the
// tag keeps the name the user gave it.
TEST_F(TagFileTest, AFailedReadKeepsTheTagsFileAndRows)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    {
        TagFile blue("Blue", &mController);
        blue.mData.display_name = "Bass";
        ASSERT_TRUE(blue.AddPreset(pad));
        ASSERT_TRUE(blue.Save(true));
    }
    TagFile(std::string("Blue"), &mController); // the row takes the name from the file
    ASSERT_EQ(TagRow("Blue"), (Rows{{"Blue", "Bass", "4", "1", "0087CC"}}));
    const std::string before = ReadText(TagPath("Blue"));
    const Rows rows = Select("SELECT preset_key, tag_key, date_added FROM Preset_Tags_V2");
    ASSERT_EQ(rows.size(), 1u);
    {
        Velmora::Testing::FailingReads failing(TagPath("Blue"));
        TagFile blue("Blue", &mController);
        EXPECT_EQ(blue.GetReadState(), JsonReadState::kReadFailed);
        EXPECT_EQ(TagRow("Blue"), (Rows{{"Blue", "Bass", "4", "1", "0087CC"}})) << "the row keeps the user's name";
        ASSERT_TRUE(blue.AddPreset(lead));
        EXPECT_FALSE(blue.Save(true));
        EXPECT_FALSE(blue.UpdateDatabase());
    }
    EXPECT_EQ(ReadText(TagPath("Blue")), before);
    EXPECT_FALSE(fs::exists(TagPath("Blue") + ".invalid"));
    EXPECT_EQ(Select("SELECT preset_key, tag_key, date_added FROM Preset_Tags_V2"), rows);

    TagFile blue("Blue", &mController);
    ASSERT_EQ(blue.mData.presets.size(), 1u);
    EXPECT_EQ(blue.mData.presets[0].name, "Pad");
    EXPECT_EQ(blue.mData.display_name, "Bass");
}

// After a failed read the record holds no preset, which says nothing of the file's: the first preset
// added does not show a tag the user hid, since the file keeps it hidden.
TEST_F(TagFileTest, AFailedReadShowsNoHiddenTag)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    const std::string lead = AddPreset("Tessary V2/User/Mine/Lead");
    {
        TagFile gray("Gray", &mController);
        ASSERT_TRUE(gray.AddPreset(pad));
        gray.mData.show_in_menu = false;
        ASSERT_TRUE(gray.Save(true));
    }
    TagFile(std::string("Gray"), &mController); // the row takes the switch from the file
    ASSERT_EQ(TagRow("Gray")[0][3], "0");
    {
        Velmora::Testing::FailingReads failing(TagPath("Gray"));
        TagFile gray("Gray", &mController);
        ASSERT_EQ(gray.GetReadState(), JsonReadState::kReadFailed);
        ASSERT_TRUE(gray.AddPreset(lead));
        EXPECT_EQ(TagRow("Gray")[0][3], "0") << "the row keeps the file's switch";
        EXPECT_FALSE(gray.Save(true));
    }
    TagFile gray("Gray", &mController);
    EXPECT_FALSE(gray.mData.show_in_menu);
    EXPECT_EQ(TagRow("Gray")[0][3], "0");
}

TEST_F(TagFileTest, APopulationWritesTheSevenTagFilesAndDropsOtherTagRows)
{
    const std::string pad = AddPreset("Tessary V2/User/Mine/Pad");
    Model().InsertTag("Pink", "Pink", 7, true, "FF00FF");
    WriteText(TagPath("Blue"), R"({"color":"0087CC","display_name":"Bass","idx":4,"name":"Blue","presets":[)"
                               R"({"date_added":5,"name":"Pad","path":"/Tessary V2/User/Mine/Pad"}],)"
                               R"("show_in_menu":true,"version":1})");
    RecordingBrowserController populating((mFolder / "db.db3").string(), &mPresetManager, {"Tessary V2"});
    populating.Initialize(true, false, false);

    for (const JsonData::Tag& tag : kDefaultTags)
        EXPECT_TRUE(fs::exists(TagPath(tag.name))) << tag.name;
    EXPECT_EQ(ReadText(TagPath("Red")), kRedJson);
    EXPECT_EQ(Select("SELECT name FROM Tags_V2 ORDER BY idx"),
              (Rows{{"Red"}, {"Orange"}, {"Yellow"}, {"Green"}, {"Blue"}, {"Purple"}, {"Gray"}}));
    EXPECT_EQ(Select("SELECT t.display_name, pi.file_path FROM Preset_Tags_V2 pt JOIN Tags_V2 t ON t.key_id = "
                     "pt.tag_key JOIN Preset_Id pi ON pi.key_id = pt.preset_key"),
              (Rows{{"Bass", Stored(pad)}}));
}
