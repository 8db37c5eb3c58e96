// The checked extractor against crafted archives (names that climb or are absolute, links, lying
// sizes, duplicate names, entries sharing their data, caps, damaged data), and the folder writer
// read back through it.

#include "basictools/platform/RuntimeZlib.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "ziptool/src/ZipTool.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora::ZipTool;
using namespace Velmora::ZipTool::Testing;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& inPath)
{
    std::ifstream input(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// Every file below the folder, relative and sorted.
std::vector<std::string> Files(const fs::path& inFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(inFolder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class ZipToolTest : public ::testing::Test
{
protected:
    ZipResult Extract(const std::string& inArchive, const ExtractLimits& inLimits = {})
    {
        std::istringstream input(inArchive);
        return ExtractArchive(input, mDestination, inLimits);
    }

    Velmora::Testing::TempFolder mFolder{"ziptool"};
    fs::path mDestination = mFolder / "out" / "tmp";
};

// One stored entry whose sizes follow its data (flag bit 3), with inZip64 a ZIP64 end record whose
// length field asks for exabytes behind it, then the directory, which declares inSize for the entry.
std::string EntryWithDescriptor(bool inZip64, uint32_t inSize = 1)
{
    const std::string name = "a";
    const std::string data = "1";
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), 1));
    std::string out;
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 8); // sizes after the data
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put16(out, static_cast<uint32_t>(name.size()));
    Put16(out, 0);
    out += name + data;
    Put32(out, 0x08074b50);
    Put32(out, crc);
    Put32(out, 1);
    Put32(out, 1);
    if (inZip64)
        out += std::string("PK\x06\x06", 4) + std::string(8, '\xff') + std::string(44, '\0');
    const auto centralOffset = static_cast<uint32_t>(out.size());
    std::string central;
    Put32(central, 0x02014b50);
    Put16(central, (3 << 8) | 20);
    Put16(central, 20);
    Put16(central, 8);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, 1);
    Put32(central, inSize);
    Put16(central, static_cast<uint32_t>(name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0100644u << 16);
    Put32(central, 0);
    central += name;
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

} // namespace

TEST(ZipEntryNames, OnlyRelativeNamesThatStayBelowTheirFolderAreSafe)
{
    const struct
    {
        const char* mName;
        bool mSafe;
    } cases[] = {
        {"Live/Live.json", true}, {"Live/Song 1/", true}, {"a..b/c", true},        {"./a", true},   {"", false},
        {"/etc/passwd", false},   {"../evil", false},     {"a/../../evil", false}, {"a/..", false}, {"..", false},
        {"a\\..\\evil", false},   {"C:/evil", false},     {"c:evil", false},       {"a\nb", false}, {"a\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeEntryName(c.mName), c.mSafe) << c.mName;
}

TEST_F(ZipToolTest, AFolderWrittenAndExtractedComesBackWholeUnderItsRoot)
{
    const fs::path source = mFolder / "Live";
    Write(source / "Live.json", R"({"name":"Live"})");
    Write(source / "Intro" / "0000-1111-2222-3333" / "Pad", std::string(100'000, 'x'));
    fs::create_directories(source / "Empty song");
    Write(mFolder / "secret", "outside");
    fs::create_symlink(mFolder / "secret", source / "link");
    fs::create_directory_symlink(mFolder.Path(), source / "loop");

    const fs::path archive = mFolder / "Live.zplst";
    ASSERT_TRUE(WriteFolderToArchive(source, archive, "Renamed"));
    EXPECT_LT(fs::file_size(archive), 2'000u) << "DEFLATE at the maximum level";

    const ZipResult result = ExtractArchive(archive, mDestination);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.firstEntry, "Renamed");
    EXPECT_EQ(Files(mDestination),
              (std::vector<std::string>{"Renamed/Intro/0000-1111-2222-3333/Pad", "Renamed/Live.json"}))
        << "links are neither followed nor stored";
    EXPECT_TRUE(fs::is_directory(mDestination / "Renamed" / "Empty song"));
    EXPECT_EQ(Read(mDestination / "Renamed" / "Intro" / "0000-1111-2222-3333" / "Pad"), std::string(100'000, 'x'));

    EXPECT_FALSE(WriteFolderToArchive(mFolder / "missing", archive, "x"));
    EXPECT_FALSE(fs::exists(archive)) << "a failed write leaves no archive";
}

TEST_F(ZipToolTest, CraftedArchivesFailWholeAndWriteNothingOutside)
{
    const struct
    {
        const char* mWhat;
        std::string mArchive;
        ExtractLimits mLimits;
        bool mFoundWhileWriting = false; // else refused before anything is written
    } cases[] = {
        {"climbing name", MakeRawZip({{"ok", "1"}, {"../evil", "x"}}), {}},
        {"climbing inside", MakeRawZip({{"a/../../evil", "x"}}), {}},
        {"absolute name", MakeRawZip({{"/tmp/evil", "x"}}), {}},
        {"backslash name", MakeRawZip({{"..\\evil", "x"}}), {}},
        {"drive name", MakeRawZip({{"C:/evil", "x"}}), {}},
        {"link", MakeRawZip({{"Live/link", "/etc/passwd", 0120777}}), {}},
        {"central name differs", MakeRawZip({{"../evil", "x", 0100644, -1, "fine"}}), {}},
        {"more entries than allowed", MakeRawZip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), {2, 1u << 30}},
        {"more bytes than allowed",
         MakeRawZip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}),
         {10, 1'000}},
        // A later entry of the same name would replace what an earlier one wrote.
        {"same name twice", MakeRawZip({{"Live/Live.json", "{}"}, {"Live/Live.json", "{\"x\":1}"}}), {}},
        {"same file spelt two ways", MakeRawZip({{"Live/a", "1"}, {"Live/./a", "2"}}), {}},
        {"folder and file of one name", MakeRawZip({{"Live/", ""}, {"Live", "x"}}), {}},
        {"entries sharing their data", MakeOverlappingZip(2, 16), {}},
        {"size that lies", MakeRawZip({{"a", "much more than four", 0100644, 4}}), {}, true},
        {"not an archive", "PK\x03\x04 this is not a zip at all", {}},
        // A ZIP64 end record whose length field asks for exabytes.
        {"ZIP64 record", std::string("PK\x06\x06", 4) + std::string(76, '\x06') + MakeRawZip({{"a", "1"}}), {}},
        {"ZIP64 record met after a resync",
         std::string("PKK\x05", 4) + MakeRawZip({}) + std::string("PK\x06\x06", 4) + std::string(60, '\xff'),
         {}},
        {"empty input", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        fs::remove_all(mFolder / "out");
        const ZipResult result = Extract(c.mArchive, c.mLimits);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_FALSE(fs::exists(mFolder / "out" / "evil"));
        EXPECT_FALSE(fs::exists(mFolder / "evil"));
        EXPECT_FALSE(fs::exists("/tmp/evil"));
        if (fs::exists(mDestination) && !c.mFoundWhileWriting)
        {
            EXPECT_TRUE(Files(mDestination).empty()) << "checked before anything is written";
        }
    }
}

// Behind an entry whose sizes follow its data, nothing the archive declares is allocated unchecked:
// a ZIP64 record there is never read (the directory leads), and a declared size beyond the caps is
// refused before anything is written.
TEST_F(ZipToolTest, RecordsBehindADataDescriptorAreNeverSizedFrom)
{
    for (const bool zip64 : {false, true})
    {
        SCOPED_TRACE(zip64 ? "with a ZIP64 record" : "plain");
        fs::remove_all(mDestination);
        const ZipResult read = Extract(EntryWithDescriptor(zip64));
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(Read(mDestination / "a"), "1");
    }

    fs::remove_all(mDestination);
    const ZipResult refused = Extract(EntryWithDescriptor(true, 0xFFFFFFF0u));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(fs::exists(mDestination / "a"));
}

// Entries whose records quote one another share one small compressed kernel: a few KB that
// would unpack to 50 MiB, well within the byte cap, are refused before a byte is written.
TEST_F(ZipToolTest, AnArchiveWhoseEntriesShareTheirDataIsRefusedBeforeWriting)
{
    const std::string bomb = MakeOverlappingZip(50, 1u << 20);
    ASSERT_LT(bomb.size(), 8'000u);
    const ZipResult result = Extract(bomb);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "Entries share their data: f000 and f001");
    EXPECT_TRUE(!fs::exists(mDestination) || Files(mDestination).empty());

    // The same kernel behind one entry alone is an ordinary archive.
    fs::remove_all(mDestination);
    const ZipResult single = Extract(MakeOverlappingZip(1, 1u << 20));
    ASSERT_TRUE(single) << single.error;
    EXPECT_EQ(fs::file_size(mDestination / "f000"), 1u << 20);
}

TEST_F(ZipToolTest, DuplicateNamesAreRefusedWithTheirName)
{
    const ZipResult result = Extract(MakeRawZip({{"Live/a", "1"}, {"Live/b", "2"}, {"Live//a", "3"}}));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, "Duplicate entry: Live//a");
}

TEST_F(ZipToolTest, ALinkInTheDestinationIsNotWrittenThrough)
{
    fs::create_directories(mDestination);
    fs::create_directories(mFolder / "elsewhere");
    fs::create_directory_symlink(mFolder / "elsewhere", mDestination / "Live");
    for (const std::string name : {"Live/Live.json", "Live/sub/", "Live/sub/deeper/file"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Extract(MakeRawZip({{name, name.back() == '/' ? "" : "{}"}})));
        EXPECT_TRUE(fs::is_empty(mFolder / "elsewhere"));
    }

    // A damaged entry (its CRC does not match) fails too.
    std::string archive = MakeRawZip({{"a", "hello"}});
    archive[30 + 1 + 1] ^= 0x01; // a byte of the data
    fs::remove_all(mDestination);
    EXPECT_FALSE(Extract(archive));
}

namespace {

// The forwarders use a library that cannot be loaded while it lives, and the system's again after.
struct WithoutZlib
{
    WithoutZlib() { Velmora::RuntimeZlib::UseLibrary("libz-missing.so.1"); }
    ~WithoutZlib() { Velmora::RuntimeZlib::UseLibrary(Velmora::RuntimeZlib::kLibraryName); }
};

} // namespace

// zlib is loaded at its first need. Where it is missing, deflated entries and new archives fail
// with their errors (its absence said once), nothing is left of a failed archive, stored entries
// still unpack, and the library found again serves as before.
TEST_F(ZipToolTest, WithoutZlibDeflatedDataFailsCleanlyAndStoredEntriesStillUnpack)
{
    const fs::path source = mFolder / "Song";
    Write(source / "a.txt", std::string(5'000, 'a'));
    const fs::path deflated = mFolder / "deflated.zip";
    ASSERT_TRUE(WriteFolderToArchive(source, deflated, "Song"));
    const std::string stored = MakeRawZip({{"s/t.txt", "stored text"}});

    Velmora::Testing::LogCapture log;
    {
        const WithoutZlib without;
        EXPECT_FALSE(Velmora::RuntimeZlib::IsAvailable());
        const ZipResult unpacked = ExtractArchive(deflated, mDestination);
        EXPECT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error, "Cannot unpack entry: Song/a.txt");
        const ZipResult written = WriteFolderToArchive(source, mFolder / "new.zip", "Song");
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error, "Cannot compress " + (source / "a.txt").string());
        EXPECT_FALSE(fs::exists(mFolder / "new.zip"));

        fs::remove_all(mDestination);
        const ZipResult plain = Extract(stored);
        ASSERT_TRUE(plain) << plain.error;
        EXPECT_EQ(Read(mDestination / "s" / "t.txt"), "stored text");
    }
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Compressed data (ZIP archives, gzip streams) is not read or written: libz-missing.so.1 "
                         "cannot be loaded (libz-missing.so.1: cannot open shared object file: No such file or "
                         "directory)"),
              1)
        << (messages.empty() ? "nothing logged" : messages.front());

    fs::remove_all(mDestination);
    ASSERT_TRUE(ExtractArchive(deflated, mDestination));
    EXPECT_EQ(Read(mDestination / "Song" / "a.txt"), std::string(5'000, 'a'));
}

// Without zlib the ZIP check sums are computed here, as zlib computes them: whole, in pieces, from
// the start value a null buffer gives.
TEST(ZipCheckSums, WithoutZlibAreZlibsOwn)
{
    std::string large(100'000, '\0');
    for (size_t index = 0; index < large.size(); ++index)
        large[index] = static_cast<char>(index * 131 % 251);
    const auto sum = [](uLong inStart, const std::string& inBytes)
    { return crc32(inStart, reinterpret_cast<const Bytef*>(inBytes.data()), static_cast<uInt>(inBytes.size())); };
    const std::vector<std::string> inputs = {"", "a", "123456789", large};
    std::vector<uLong> expected;
    for (const std::string& input : inputs)
        expected.push_back(sum(0, input));
    ASSERT_EQ(expected[2], 0xCBF43926u) << "the check value of CRC-32";
    const uLong pieces = sum(sum(0, large.substr(0, 777)), large.substr(777));

    Velmora::Testing::LogCapture log;
    const WithoutZlib without;
    ASSERT_FALSE(Velmora::RuntimeZlib::IsAvailable());
    EXPECT_EQ(crc32(12345, nullptr, 0), 0u);
    for (size_t index = 0; index < inputs.size(); ++index)
        EXPECT_EQ(sum(0, inputs[index]), expected[index]) << index;
    EXPECT_EQ(sum(sum(0, large.substr(0, 777)), large.substr(777)), pieces);
}
