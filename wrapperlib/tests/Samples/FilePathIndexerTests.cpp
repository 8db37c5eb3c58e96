// The folder table of the samples manager, the status texts and the path rules.

#include "Samples/FilePathIndexer.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Velmora::WrapperLib;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

TEST(FilePathIndexer, FoldersAreFoundAgainAndFreedEntriesReused)
{
    FilePathIndexer indexer;
    int32_t index = 99;
    ASSERT_TRUE(indexer.AddSamplesFolder("/lib/Samples", index));
    EXPECT_EQ(index, 0);
    for (const std::string written : {"/lib/Samples/", "/lib/./Samples", "/lib/x/../Samples"})
    {
        index = 99;
        EXPECT_TRUE(indexer.AddSamplesFolder(written, index)) << written;
        EXPECT_EQ(index, 0) << written;
    }
    EXPECT_EQ(indexer.GetCount(), 1);
    // A folder that normalises to nothing names the first free entry and takes nothing.
    ASSERT_TRUE(indexer.AddSamplesFolder("a/..", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(indexer.GetCount(), 1);

    ASSERT_TRUE(indexer.AddSamplesFolder("/user", index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(indexer.SetSamplesFolder(0, ""));
    EXPECT_EQ(indexer.GetCount(), 1);
    std::string folder;
    EXPECT_EQ(indexer.GetIndexedFolder(0, folder), ISamplesManager::kPathNotInIndexer);
    ASSERT_TRUE(indexer.AddSamplesFolder("/other", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(indexer.GetIndexedFolder(0, folder), ISamplesManager::kSuccess);
    EXPECT_EQ(folder, "/other");
    for (const int32_t bad : {-1, 16, 5})
        EXPECT_EQ(indexer.GetIndexedFolder(bad, folder), ISamplesManager::kPathNotInIndexer) << bad;
}

TEST(FilePathIndexer, LengthLimitsAndAFullTable)
{
    FilePathIndexer indexer;
    int32_t index = 0;
    const std::string long259 = "/" + std::string(258, 'a');
    EXPECT_FALSE(indexer.AddSamplesFolder(long259, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(indexer.AddSamplesFolder("/a", index));
    EXPECT_TRUE(indexer.SetSamplesFolder(0, long259));
    EXPECT_FALSE(indexer.SetSamplesFolder(0, "/" + std::string(260, 'a')));
    EXPECT_FALSE(indexer.SetSamplesFolder(-1, "/a"));
    EXPECT_FALSE(indexer.SetSamplesFolder(16, "/a"));

    for (int i = 1; i < 16; ++i)
        ASSERT_TRUE(indexer.AddSamplesFolder("/f" + std::to_string(i), index));
    // A full table refuses even a folder it holds.
    EXPECT_FALSE(indexer.AddSamplesFolder("/f1", index));
    EXPECT_EQ(index, -1);
}

TEST(SamplePaths, StatusTexts)
{
    EXPECT_EQ(GetSampleStatusText(0), "Success");
    EXPECT_EQ(GetSampleStatusText(6), "File not found on filesystem");
    EXPECT_EQ(GetSampleStatusText(10), "Path to sample file is too long");
    EXPECT_EQ(GetSampleStatusText(11), "");
}

TEST(SamplePaths, LexicalNormalisation)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a/./b/../c", "a/c"}, {"../x", "../x"}, {"/a/b/", "/a/b"},  {".", "."},    {"", ""},
        {"a/../../b", "../b"}, {"/../x", "/x"},  {"//a//b", "/a/b"}, {"./a/", "a"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizedPathText(in), out) << in;
}

TEST(SamplePaths, WeaklyCanonicalPathsAgreeForOneFile)
{
    TempFolder temp("paths");
    const fs::path root = fs::canonical(temp.Path());
    fs::create_directories(root / "real" / "sub");
    std::ofstream(root / "real" / "kick.wav") << "x";
    fs::create_directory_symlink(root / "real", root / "link");

    const std::string expected = (root / "real" / "kick.wav").string();
    EXPECT_EQ(WeaklyCanonicalPath((root / "link" / "kick.wav").string()), expected);
    EXPECT_EQ(WeaklyCanonicalPath((root / "real" / "sub" / ".." / "kick.wav").string()), expected);
    EXPECT_EQ(WeaklyCanonicalPath((root / "link" / "none" / "." / "x.wav").string()),
              (root / "real" / "none" / "x.wav").string());
    EXPECT_EQ(WeaklyCanonicalPath("/no-such-velmora-root/a/../b"), "/no-such-velmora-root/b");

    const fs::path before = fs::current_path();
    fs::current_path(root / "real");
    EXPECT_EQ(WeaklyCanonicalPath("kick.wav"), expected);
    EXPECT_EQ(WeaklyCanonicalPath("missing/x.wav"), (root / "real" / "missing" / "x.wav").string());
    fs::current_path(before);
}

TEST(SamplePaths, ContainmentAndRecordTexts)
{
    EXPECT_TRUE(IsContainedRelativePath("Factory/Drums/kick.wav"));
    EXPECT_TRUE(IsContainedRelativePath("a..b/c"));
    for (const char* bad : {"", "/abs", "Factory/../../x", "..", "a/.."})
        EXPECT_FALSE(IsContainedRelativePath(bad)) << bad;
    EXPECT_EQ(LowerCaseExtension("/x/kick.WAV"), ".wav");
    EXPECT_EQ(LowerCaseExtension("/x.d/kick"), "");

    ISamplesManager::AudioSample noTerminator = ISamplesManager::EmptyAudioSample();
    noTerminator.mPath.fill('a');
    noTerminator.mPathLength = 255;
    EXPECT_EQ(AudioSamplePathText(noTerminator), std::string(255, 'a'));
    EXPECT_EQ(AudioSamplePathText(ISamplesManager::AudioSample(std::string("ab\0c", 4), 0, 0)), "ab");
}

} // namespace
