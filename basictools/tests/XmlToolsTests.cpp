#include "basictools/xml_tools.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Velmora;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::vector<std::string> Names(const xml_tools::ElementRange& inRange)
{
    std::vector<std::string> names;
    for (const auto* element : inRange)
        names.emplace_back(element->name(), element->name_size());
    return names;
}

// The exception's text, or "" when nothing was thrown.
template <class Function> std::string ThrownText(Function&& inFunction)
{
    try
    {
        inFunction();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(e.GetLocation(), "basictools/xml_tools");
        return e.GetText();
    }
    return {};
}

} // namespace

TEST(XmlTools, ParseErrorsGiveTheMessageAndTheLocationSnippet)
{
    struct Case
    {
        std::string mText;
        std::string mMessage;
        std::string mSnippet;
    };
    const Case cases[] = {
        // Up to the first ">", included.
        {"<a><b c=x/></a>", "expected ' or \"", "x/>"},
        // Stops before a line feed.
        {"<a><b c=x\n/></a>", "expected ' or \"", "x"},
        // At most 100 characters.
        {"<a><b c=" + std::string(150, 'y'), "expected ' or \"", std::string(100, 'y')},
        {"<a>", "unexpected end of data", ""},
    };
    for (const auto& c : cases)
    {
        const std::string text = ThrownText([&] { xml_tools::ParseString(c.mText); });
        EXPECT_EQ(text,
                  "Failed to parse file: <string>\nwith message: \"" + c.mMessage + "\"\nat location: " + c.mSnippet);
    }
}

TEST(XmlTools, MalformedEmptyAndMissingFiles)
{
    TempFolder folder("xmltools-files");
    const std::string malformed = (folder / "bad.xml").string();
    const std::string empty = (folder / "empty.xml").string();
    const std::string missing = (folder / "missing.xml").string();
    // The first element is complete before the error: it must not stay in the document.
    WriteFile(malformed, "<first/>\n<rootnode>\n\t<item name=\"x\" value=>\n</rootnode>\n");
    WriteFile(empty, "");
    const std::string expected =
        "Failed to parse file: " + malformed + "\nwith message: \"expected ' or \"\"\nat location: >";

    rapidxml::xml_document<> document;
    std::string buffer;
    EXPECT_EQ(ThrownText([&] { xml_tools::ParseFile(malformed, document, buffer); }), expected);
    EXPECT_EQ(document.first_node(), nullptr) << "no half-parsed tree is left";

    xml_tools::XmlDocumentHolder holder;
    holder.Parse("<rootnode/>", "<string>");
    EXPECT_EQ(ThrownText([&] { xml_tools::LoadXmlFile(malformed, holder); }), expected);
    ASSERT_NE(holder.GetFirstElement(), nullptr) << "the held document is kept";
    EXPECT_STREQ(holder.GetFirstElement()->name(), "rootnode");

    for (const auto& path : {empty, missing, folder.Path().string()})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(xml_tools::ParseFile(path, document, buffer));
        EXPECT_FALSE(xml_tools::LoadXmlFile(path, holder));
        EXPECT_STREQ(holder.GetFirstElement()->name(), "rootnode");
        EXPECT_EQ(xml_tools::ReadParsedXml(path), nullptr);
    }
}

TEST(XmlTools, ParsedFilesKeepTheirTextAndSkipTheDeclaration)
{
    TempFolder folder("xmltools-parse");
    const std::string path = (folder / "ok.xml").string();
    WriteFile(path, "<?xml version=\"1.0\"?>\n<!-- note -->\n<rootnode a=\"&amp;&#xe9;\">text</rootnode>\n");

    rapidxml::xml_document<> document;
    std::string buffer;
    ASSERT_TRUE(xml_tools::ParseFile(path, document, buffer));
    const auto* root = document.first_node();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name(), "rootnode");
    EXPECT_STREQ(root->first_attribute("a")->value(), "&\xC3\xA9");
    EXPECT_STREQ(root->value(), "text");

    // A moved holder keeps its document valid.
    auto parsed = xml_tools::ReadParsedXml(path);
    ASSERT_NE(parsed, nullptr);
    xml_tools::XmlDocumentHolder moved = std::move(*parsed);
    parsed.reset();
    ASSERT_NE(moved.GetFirstElement(), nullptr);
    EXPECT_STREQ(moved.GetFirstElement()->first_attribute("a")->value(), "&\xC3\xA9");
}

TEST(XmlTools, AHolderTakesATextOverAndKeepsItThroughMoves)
{
    // Short enough to sit inside the string object: the holder must keep it where the document
    // points, whatever moves afterwards.
    std::string text = "<a b=\"c\"/>";
    xml_tools::XmlDocumentHolder holder;
    holder.Parse(std::move(text), "<string>");
    xml_tools::XmlDocumentHolder moved = std::move(holder);
    holder = xml_tools::ParseString("<other/>");
    ASSERT_NE(moved.GetFirstElement(), nullptr);
    EXPECT_STREQ(moved.GetFirstElement()->name(), "a");
    EXPECT_STREQ(moved.GetFirstElement()->first_attribute("b")->value(), "c");

    std::string broken = "<a><b></a>";
    EXPECT_NE(ThrownText([&] { moved.Parse(std::move(broken), "<string>"); }), "");
    ASSERT_NE(moved.GetFirstElement(), nullptr) << "a failed parse keeps the held document";
    EXPECT_STREQ(moved.GetFirstElement()->first_attribute("b")->value(), "c");
}

TEST(XmlTools, ReadFileToStringGivesNothingRatherThanPartOfAFile)
{
    TempFolder folder("xmltools-read");
    const std::string bytes("a\0b\r\n\xFF", 6);
    WriteFile(folder / "bytes.bin", bytes);
    EXPECT_EQ(ReadFileToString((folder / "bytes.bin").string()), bytes);
    EXPECT_EQ(ReadFileToString((folder / "missing").string()), "");
    EXPECT_EQ(ReadFileToString(folder.Path().string()), "");

    // Kernel attribute files announce a size larger than what a read returns.
    const std::string shortFile = "/sys/devices/system/cpu/online";
    struct stat status
    {
    };
    if (::stat(shortFile.c_str(), &status) != 0 || status.st_size < 64)
        GTEST_SKIP() << "no file whose read comes up short";
    LogCapture capture;
    EXPECT_EQ(ReadFileToString(shortFile), "");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Unexpected end of file while reading: " + shortFile});
}

// ReadFileToString gives "" for all of these; a reader that writes back must tell them apart.
TEST(XmlTools, ReadWholeFileTellsAnEmptyFileFromAFailedRead)
{
    TempFolder folder("xmltools-whole");
    WriteFile(folder / "empty", "");
    WriteFile(folder / "text", "rows");
    const std::string shortFile = "/sys/devices/system/cpu/online";
    struct stat status
    {
    };
    const bool haveShortFile = ::stat(shortFile.c_str(), &status) == 0 && status.st_size >= 64;
    struct Case
    {
        std::string mPath;
        FileReadResult mResult;
        std::string mText;
        int mError;
    };
    std::vector<Case> cases = {
        {(folder / "empty").string(), FileReadResult::kRead, "", 0},
        {(folder / "text").string(), FileReadResult::kRead, "rows", 0},
        {(folder / "missing").string(), FileReadResult::kFailed, "", ENOENT},
        {(folder / "text" / "below").string(), FileReadResult::kFailed, "", ENOTDIR},
        {folder.Path().string(), FileReadResult::kNotAFile, "", 0},
    };
    if (haveShortFile)
        cases.push_back({shortFile, FileReadResult::kFailed, "", 0}); // stops before its announced size
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        std::string text = "left over";
        int error = -1;
        EXPECT_EQ(ReadWholeFile(c.mPath, text, &error), c.mResult);
        EXPECT_EQ(text, c.mText);
        EXPECT_EQ(error, c.mError);
        EXPECT_EQ(ReadFileToString(c.mPath), c.mText) << "the plain reader's answer stays";
    }
}

TEST(XmlTools, RequiredNodeWithAndWithoutContext)
{
    rapidxml::xml_node<> node(rapidxml::node_element);
    EXPECT_EQ(xml_tools::CheckRequiredNode(&node, "x", 1, "skin"), &node);
    struct Case
    {
        std::string mContext;
        std::string mExpected;
    };
    const Case cases[] = {
        {"", "Node (skin) required not defined (jucevelmoralib/src/UIBuilder:77)"},
        {"knob1", "knob1: Node (skin) required not defined (jucevelmoralib/src/UIBuilder:77)"},
    };
    for (const auto& c : cases)
    {
        try
        {
            xml_tools::CheckRequiredNode<const rapidxml::xml_node<>>(nullptr, "jucevelmoralib/src/UIBuilder", 77,
                                                                     "skin", c.mContext);
            ADD_FAILURE() << "no throw";
        }
        catch (const CException& e)
        {
            EXPECT_STREQ(e.what(), c.mExpected.c_str());
        }
    }
}

TEST(XmlTools, BooleanAttributes)
{
    struct Case
    {
        std::string mValue;
        int mExpected; // 0 false, 1 true, -1 throws
    };
    const Case cases[] = {{"0", 0},     {"false", 0}, {"1", 1}, {"true", 1},
                          {"TRUE", -1}, {" 1", -1},   {"", -1}, {"yes", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("value '" + c.mValue + "'");
        if (c.mExpected >= 0)
        {
            EXPECT_EQ(xml_tools::AttributeValueToBool(c.mValue, "knob", "circular"), c.mExpected == 1);
            continue;
        }
        EXPECT_EQ(ThrownText([&] { xml_tools::AttributeValueToBool(c.mValue, "knob", "circular"); }),
                  "Invalid argument for attribute circular in node knob: required one of 0, false, 1, true instead "
                  "of : " +
                      c.mValue);
    }

    auto holder = xml_tools::ParseString(R"(<knob circular="true" fine="maybe"/>)");
    const auto* knob = holder.GetFirstElement();
    EXPECT_TRUE(xml_tools::AttributeToBool(knob->first_attribute("circular"), "knob1"));
    EXPECT_EQ(
        ThrownText([&] { xml_tools::AttributeToBool(knob->first_attribute("fine"), "knob1"); }),
        "Invalid argument for attribute fine in node knob1: required one of 0, false, 1, true instead of : maybe");
    EXPECT_EQ(ThrownText([&] { xml_tools::AttributeToBool(nullptr, "knob1"); }), "Attribute empty for node knob1");
}

TEST(XmlTools, ReadVersion)
{
    struct Case
    {
        std::string mElement;
        Version mExpected;
        std::string mError;
    };
    const Case cases[] = {
        {R"(<e version="1.2.3"/>)", {1, 2, 3}, ""},
        {R"(<e version="10.0.42"/>)", {10, 0, 42}, ""},
        // The third part is converted as far as it reads as a number.
        {R"(<e version="1.2.3.4"/>)", {1, 2, 3}, ""},
        {R"(<e version="1"/>)", {}, "Version without . : 1"},
        {R"(<e version="1.2"/>)", {}, "Version without 2 . : 1.2"},
        {R"(<e/>)", {}, "Attribute (version) required not defined"},
        // A field is read as far as it is a number.
        {R"(<e version="1.2.3b"/>)", {1, 2, 3}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mElement);
        auto holder = xml_tools::ParseString(c.mElement);
        const auto& element = *holder.GetFirstElement();
        if (c.mError.empty())
            EXPECT_EQ(xml_tools::ReadVersion(element), c.mExpected);
        else
            EXPECT_EQ(ThrownText([&] { xml_tools::ReadVersion(element); }), c.mError);
    }
    // A field with no number names the version (the error of Version's reading).
    for (const auto& [element, error] :
         {std::pair{R"(<e version="a.b.c"/>)", R"(version "a.b.c": "a" is not a whole number)"},
          std::pair{R"(<e version="1..3"/>)", R"(version "1..3": "" is not a whole number)"},
          std::pair{R"(<e version=".1.3"/>)", R"(version ".1.3": "" is not a whole number)"}})
    {
        auto holder = xml_tools::ParseString(element);
        try
        {
            xml_tools::ReadVersion(*holder.GetFirstElement());
            ADD_FAILURE() << element;
        }
        catch (const CException& thrown)
        {
            EXPECT_EQ(thrown.GetText(), error);
        }
    }
}

TEST(XmlTools, NavigationHelpers)
{
    auto holder = xml_tools::ParseString(R"(<r name="attr"><a/>text<b/><a x="1"/><name v="node"/><a/></r>)");
    const auto& root = *holder.GetFirstElement();

    EXPECT_EQ(Names(xml_tools::ChildElements(root, "a")), (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(Names(xml_tools::ChildElements(root)), (std::vector<std::string>{"a", "b", "a", "name", "a"}));
    EXPECT_TRUE(xml_tools::ChildElements(root, "z").empty());
    EXPECT_EQ(xml_tools::ChildElements(root, "z").front(), nullptr);

    // Despite its name, it looks for a child node.
    const auto* node = xml_tools::GetOptionalAttribute(root, "name");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->first_attribute("v")->value(), "node");
    EXPECT_EQ(xml_tools::GetOptionalAttribute(root, "missing"), nullptr);

    EXPECT_EQ(xml_tools::GetRequiredAttributeString(root, "name"), "attr");
    EXPECT_EQ(ThrownText([&] { xml_tools::GetRequiredAttributeString(root, "id"); }),
              "Attribute (id) required not defined");
}

TEST(XmlTools, WriteThroughTemporaryRenamesOnlyWhatTheCheckAccepts)
{
    TempFolder folder("xmltools-write");
    const std::string path = (folder / "file.bin").string();
    WriteFile(path, "old");
    const std::string bytes("new\0\n", 5);

    // The check sees the whole new text in a file beside the target, while the target is still old.
    std::string checked;
    int error = -1;
    EXPECT_FALSE(WriteFileThroughTemporary(
        path, bytes,
        [&](const std::string& inTemporary)
        {
            EXPECT_EQ(fs::path(inTemporary).parent_path(), folder.Path());
            EXPECT_EQ(ReadFileToString(path), "old");
            checked = ReadFileToString(inTemporary);
            return false;
        },
        &error));
    EXPECT_EQ(checked, bytes);
    EXPECT_EQ(error, 0) << "a refusal of the check is no system error";
    EXPECT_EQ(ReadFileToString(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    EXPECT_TRUE(WriteFileThroughTemporary(path, bytes, [](const std::string&) { return true; }));
    EXPECT_EQ(ReadFileToString(path), bytes);
    EXPECT_TRUE(WriteFileThroughTemporary(path, "plain"));
    EXPECT_EQ(ReadFileToString(path), "plain");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    EXPECT_FALSE(WriteFileThroughTemporary((folder / "missing/file.bin").string(), "x", {}, &error));
    EXPECT_EQ(error, ENOENT);
}

namespace {

constexpr const char* kKilledWriteVariable = "VELMORA_XMLTOOLS_KILLED_WRITE";

// The file's age set back by inSeconds.
void MakeOlder(const fs::path& inPath, int inSeconds)
{
    fs::last_write_time(inPath, fs::last_write_time(inPath) - std::chrono::seconds(inSeconds));
}

} // namespace

// Run only as a child of the test below: a write of the file named killed just before its rename.
TEST(XmlToolsChildren, DISABLED_AWriteKilledBeforeItsRename)
{
    const char* path = std::getenv(kKilledWriteVariable);
    ASSERT_NE(path, nullptr) << "run by ATemporaryLeftByAKilledWriteGoesOnceStaleAndOnlyThen";
    WriteFileThroughTemporary(path, "half saved",
                              [](const std::string&)
                              {
                                  ::raise(SIGKILL);
                                  return true;
                              });
}

// What a process killed before its rename leaves is never listed, and goes once stale: its process
// gone and a minute old, or an hour old whoever holds its number. A live writer's temporary, a name
// of another form and a folder stay.
TEST(XmlTools, ATemporaryLeftByAKilledWriteGoesOnceStaleAndOnlyThen)
{
    LogCapture log;
    TempFolder folder("xmltools-leftover");
    const fs::path target = folder / "My Lead";
    WriteFile(target, "saved before");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv(kKilledWriteVariable, target.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe",
              "--gtest_filter=XmlToolsChildren.DISABLED_AWriteKilledBeforeItsRename", "--gtest_also_run_disabled_tests",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not killed";
    const fs::path leftover = folder / ("My Lead.tmp-" + std::to_string(child) + "-0");
    ASSERT_EQ(ReadFileToString(leftover.string()), "half saved") << "a real leftover";
    EXPECT_EQ(ReadFileToString(target.string()), "saved before");

    EXPECT_TRUE(DropWriteTemporary(leftover.string())) << "never listed";
    EXPECT_TRUE(fs::exists(leftover)) << "a moment old: its process may be one kill() cannot see";
    MakeOlder(leftover, 2 * 60);
    EXPECT_TRUE(DropWriteTemporary(leftover.string()));
    EXPECT_FALSE(fs::exists(leftover)) << "its process gone, a minute old";
    EXPECT_TRUE(log.Contains("Removed " + leftover.string() + ", left by a write that was interrupted"));

    // Live writers: this process and its parent hold their numbers.
    for (const pid_t live : {::getpid(), ::getppid()})
    {
        const fs::path temporary = folder / ("My Lead.tmp-" + std::to_string(live) + "-3");
        WriteFile(temporary, "under way");
        MakeOlder(temporary, 2 * 60);
        EXPECT_TRUE(DropWriteTemporary(temporary.string()));
        EXPECT_TRUE(fs::exists(temporary)) << live;
        MakeOlder(temporary, 2 * 60 * 60);
        EXPECT_TRUE(DropWriteTemporary(temporary.string()));
        EXPECT_FALSE(fs::exists(temporary)) << "an hour old: its number serves another process by now";
    }

    const std::string dead = std::to_string(child);
    for (const std::string& name : std::vector<std::string>{
             "My Lead.tmp-" + dead, "My Lead.tmp-x-0", ".tmp-" + dead + "-0", "My Lead.tmp-0-0", "My Lead.tmp--1-0",
             "My Lead.tmp-" + dead + "-0 copy", "My Lead.tmp-" + dead + "-0-1"})
    {
        SCOPED_TRACE(name);
        WriteFile(folder / name, "mine");
        MakeOlder(folder / name, 2 * 60 * 60);
        EXPECT_FALSE(DropWriteTemporary((folder / name).string()));
        EXPECT_TRUE(fs::exists(folder / name));
    }
    const fs::path named = folder / ("Bank.tmp-" + dead + "-0");
    fs::create_directory(named);
    EXPECT_TRUE(DropWriteTemporary(named.string()));
    EXPECT_TRUE(fs::is_directory(named)) << "only regular files go";

    // A write sweeps its file's own stale temporaries, and no other file's.
    for (const std::string& name : {"My Lead.tmp-" + dead + "-1", "My Lead.tmp-" + dead + "-2",
                                    "Other.tmp-" + dead + "-0", "My Lead.tmp-" + dead + "-0.tmp-" + dead + "-0"})
    {
        WriteFile(folder / name, "left");
        MakeOlder(folder / name, 2 * 60);
    }
    ASSERT_TRUE(WriteFileThroughTemporary(target.string(), "saved again"));
    DropStaleTemporariesOf(target.string());
    EXPECT_FALSE(fs::exists(folder / ("My Lead.tmp-" + dead + "-1")));
    EXPECT_FALSE(fs::exists(folder / ("My Lead.tmp-" + dead + "-2")));
    EXPECT_TRUE(fs::exists(folder / ("Other.tmp-" + dead + "-0")));
    EXPECT_TRUE(fs::exists(folder / ("My Lead.tmp-" + dead + "-0.tmp-" + dead + "-0")));
    EXPECT_EQ(ReadFileToString(target.string()), "saved again");
}

// A file set aside never replaces what holds a name already, a dangling link included; a file that
// is not there is nothing to move; one that cannot be moved, or whose free name cannot be looked for,
// stays where it is and the error is told.
TEST(XmlTools, SetFileAsideTakesTheFirstFreeName)
{
    TempFolder folder("xmltools-aside");
    const std::string path = (folder / "file.xml").string();
    const std::string aside = path + ".invalid";
    WriteFile(aside, "first");
    fs::create_symlink(folder / "gone", aside + ".2");
    WriteFile(path, "second");
    std::error_code error;
    EXPECT_EQ(SetFileAside(path, aside, error), aside + ".3");
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFileToString(aside), "first");
    EXPECT_TRUE(fs::is_symlink(aside + ".2"));
    EXPECT_EQ(ReadFileToString(aside + ".3"), "second");

    EXPECT_EQ(SetFileAside(path, aside, error), "");
    EXPECT_FALSE(error) << "nothing there to move";

    WriteFile(path, "third");
    constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_exec;
    for (const fs::perms rights : {kReadOnly | fs::perms::others_read | fs::perms::others_exec, kReadOnly})
    {
        std::string moved = "-";
        fs::permissions(folder.Path(), rights);
        Velmora::Testing::RunWithoutPermissionOverride([&] { moved = SetFileAside(path, aside, error); });
        fs::permissions(folder.Path(), fs::perms::owner_all);
        EXPECT_EQ(moved, "");
        EXPECT_EQ(error, std::errc::permission_denied);
        EXPECT_EQ(ReadFileToString(path), "third");
    }
    EXPECT_FALSE(fs::exists(aside + ".4"));
}

// A folder where a file belongs: an empty one goes, one that holds anything is kept aside whole under
// the first free name; a file, or nothing, is left alone; a folder that cannot be moved says why.
TEST(XmlTools, AFolderInAFilesPlaceIsRemovedWhenEmptyElseKeptAside)
{
    TempFolder folder("xmltools-folder");
    const std::string path = (folder / "file.xml").string();
    const std::string aside = path + ".invalid";

    EXPECT_FALSE(ClearFolderInTheWay(path, aside).mFound) << "nothing there";
    WriteFile(path, "a file");
    EXPECT_FALSE(ClearFolderInTheWay(path, aside).mFound);
    EXPECT_EQ(ReadFileToString(path), "a file");
    fs::remove(path);

    fs::create_directory(path);
    FolderInTheWay cleared = ClearFolderInTheWay(path, aside);
    EXPECT_TRUE(cleared.IsCleared());
    EXPECT_EQ(cleared.mAside, "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(aside));

    WriteFile(aside, "kept before");
    fs::create_directory(path);
    WriteFile((fs::path(path) / "mine.txt").string(), "mine");
    cleared = ClearFolderInTheWay(path, aside);
    EXPECT_TRUE(cleared.IsCleared());
    EXPECT_EQ(cleared.mAside, aside + ".2");
    EXPECT_EQ(ReadFileToString(aside + ".2/mine.txt"), "mine");
    EXPECT_EQ(ReadFileToString(aside), "kept before");
    EXPECT_FALSE(fs::exists(path));

    fs::create_directory(path);
    WriteFile((fs::path(path) / "mine.txt").string(), "again");
    // Read and entered by anyone, written by nobody.
    constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.Path(), kReadOnly);
    fs::permissions(path, kReadOnly);
    Velmora::Testing::RunWithoutPermissionOverride([&] { cleared = ClearFolderInTheWay(path, aside); });
    fs::permissions(path, fs::perms::owner_all);
    fs::permissions(folder.Path(), fs::perms::owner_all);
    EXPECT_TRUE(cleared.mFound);
    EXPECT_FALSE(cleared.IsCleared());
    EXPECT_EQ(cleared.mError, std::errc::permission_denied);
    EXPECT_EQ(ReadFileToString((fs::path(path) / "mine.txt").string()), "again");
}

TEST(XmlTools, AttributeNumberNamesTheAttributeAndItsElement)
{
    auto holder = xml_tools::ParseString(R"(<keyboard nb-keys="61" first="12abc" mask="0x1F" list="1,x"/>)");
    const auto& keyboard = *holder.GetFirstElement();
    EXPECT_EQ(xml_tools::AttributeNumber<int>(*keyboard.first_attribute("nb-keys")), 61);
    EXPECT_EQ(xml_tools::AttributeNumber<int>(*keyboard.first_attribute("mask"), 0), 31);
    EXPECT_EQ(xml_tools::AttributeNumberOr<int>(keyboard.first_attribute("absent"), -1), -1);
    const struct
    {
        std::function<void()> mRead;
        std::string mError;
    } failures[] = {
        {[&] { xml_tools::AttributeNumber<int>(*keyboard.first_attribute("first")); },
         R"(attribute "first" of <keyboard>: "12abc" is not a whole number)"},
        {[&] { xml_tools::AttributeNumber<uint8_t>(*keyboard.first_attribute("nb-keys"), "300"); },
         R"(attribute "nb-keys" of <keyboard>: "300" is out of range (0 to 255))"},
        {[&] { xml_tools::AttributeNumber<int>(*keyboard.first_attribute("list"), "x"); },
         R"(attribute "list" of <keyboard>: "x" is not a whole number)"},
    };
    for (const auto& failure : failures)
    {
        try
        {
            failure.mRead();
            ADD_FAILURE() << "nothing thrown: " << failure.mError;
        }
        catch (const CException& error)
        {
            EXPECT_EQ(error.GetText(), failure.mError);
            EXPECT_EQ(error.GetLocation(), "basictools/tests/XmlToolsTests");
        }
    }
}
