// Sample files that travel with exported, imported and hardware-sent presets.

#include "Samples/PresetSampleFiles.h"

#include "Params/ISamplesManager.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Velmora::WrapperLib;
using Velmora::JuceVelmoraLib::PresetData;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

using AudioSample = ISamplesManager::AudioSample;

void Write(const fs::path& inPath, std::string_view inBytes)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

std::string Read(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PresetSampleFilesTest : public ::testing::Test
{
protected:
    PresetSampleFilesTest()
    {
        fs::create_directories(mFactory);
        mHelper.mSampleParamNames = {"sample-1", "sample-2"};
        mHelper.mProcessorParamNames = {"path-1", "path-2"};
        mHelper.mExportSubfolders = {"Kits", ""};
        mHelper.mFactorySamplesFolder = mFactory.string();
        mHelper.mSampleExtensions = {".wav", ".sfz"};
        mPreset.mId.mBank = "MyBank";
    }

    void SetSample(const std::string& inName, std::string_view inPath, int32_t inFolder = 0)
    {
        mPreset.mStringValues[inName] = ISamplesManager::SerializeAudioSample(AudioSample(inPath, 0, inFolder));
    }
    std::string SampleText(const std::string& inName)
    {
        return std::string(ISamplesManager::DeserializeAudioSample(mPreset.mStringValues.at(inName)).GetText());
    }

    // Writes the placed files as the preset manager would.
    void WriteImported(const std::vector<FileToImport>& inFiles)
    {
        for (const FileToImport& file : inFiles)
            Write(file.mDestination, file.mBytes);
    }

    TempFolder mTemp{"presetsamples"};
    fs::path mRoot = fs::canonical(mTemp.Path());
    fs::path mFactory = mRoot / "Samples" / "Piano";
    SampleExportHelper mHelper;
    PresetData mPreset;
};

TEST_F(PresetSampleFilesTest, ExportListsUserAndFactorySamplesAndRewritesTheRecords)
{
    const fs::path user = mRoot / "mine" / "kick.wav";
    Write(user, "k");
    Write(mFactory / "Factory" / "Keys" / "c3.wav", "c");
    SetSample("sample-1", user.string(), -1);
    SetSample("sample-2", "Factory/Keys/c3.wav");
    std::vector<FileToExport> files;
    CollectPresetSampleFiles(mPreset, files, mHelper, false);
    const std::vector<FileToExport> expected = {
        {user.string(), "User/Kits/MyBank/kick.wav", ""},
        {(mFactory / "Factory/Keys/c3.wav").string(), "Factory/Keys/c3.wav", mFactory.string()}};
    EXPECT_EQ(files, expected);
    EXPECT_EQ(SampleText("sample-1"), "User/Kits/MyBank/kick.wav");
    EXPECT_EQ(SampleText("sample-2"), "Factory/Keys/c3.wav");
    EXPECT_EQ(ISamplesManager::DeserializeAudioSample(mPreset.mStringValues.at("sample-1")).mRootIndex, 0);
}

TEST_F(PresetSampleFilesTest, ExportFiltersAndTheInAppFlag)
{
    mHelper.mIgnoredExportExtensions = {".sfz"};
    Write(mFactory / "Factory" / "MyBank" / "pad.sfz", "p");
    Write(mFactory / "User" / "Other" / "pad.sfz", "q");
    const auto collect = [&](bool inInApp, bool inFull)
    {
        mHelper.mFullInAppExport = inFull;
        SetSample("sample-1", "Factory/MyBank/pad.sfz");
        SetSample("sample-2", "User/Other/pad.sfz");
        std::vector<FileToExport> files;
        CollectPresetSampleFiles(mPreset, files, mHelper, inInApp);
        return files.size();
    };
    EXPECT_EQ(collect(false, false), 0u);
    EXPECT_EQ(collect(true, false), 1u);
    EXPECT_EQ(collect(true, true), 2u);
}

TEST_F(PresetSampleFilesTest, ExportAndHardwareSendTakeOnlyRegularSampleFiles)
{
    Write(mRoot / "secret" / "id_rsa", "key");
    fs::create_directories(mRoot / "folder.wav");
    Write(mRoot / "outside.wav", "o");
    for (const std::string& path : {(mRoot / "secret" / "id_rsa").string(), (mRoot / "folder.wav").string(),
                                    std::string("../../outside.wav"), (mRoot / "missing.wav").string()})
    {
        SCOPED_TRACE(path);
        SetSample("sample-1", path, path.front() == '/' ? -1 : 0);
        std::vector<FileToExport> files;
        CollectPresetSampleFiles(mPreset, files, mHelper, false);
        CollectSampleFilesForHardware(mPreset, files, mHelper);
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(SampleText("sample-1"), path);
    }
}

TEST_F(PresetSampleFilesTest, ImportingTwiceLeavesOneCopy)
{
    const auto import = [&]
    {
        SetSample("sample-1", "User/Kits/Shared/kick.wav");
        std::vector<FileToImport> files = {{"User/Kits/Shared/kick.wav", "KICK"}, {"User/unused.wav", "x"}};
        PlaceImportedSampleFiles(mPreset, files, mHelper);
        WriteImported(files);
        return files;
    };
    const std::vector<FileToImport> first = import();
    const fs::path placed = mFactory / "User" / "Kits" / "MyBank" / "kick.wav";
    EXPECT_EQ(first, (std::vector<FileToImport>{{placed.string(), "KICK"}}));
    EXPECT_EQ(SampleText("sample-1"), "User/Kits/MyBank/kick.wav");
    EXPECT_TRUE(import().empty());
    EXPECT_EQ(SampleText("sample-1"), "User/Kits/MyBank/kick.wav");
    EXPECT_FALSE(fs::exists(mFactory / "User" / "unused.wav"));
}

TEST_F(PresetSampleFilesTest, NameClashesKeepWavFilesAndNumberOtherTypes)
{
    Write(mFactory / "Factory" / "Drums" / "snare.wav", "old");
    Write(mFactory / "Factory" / "Drums" / "loop.aif", "old");
    Write(mFactory / "Factory" / "Drums" / "loop_1.aif", "other");
    SetSample("sample-1", "Factory/Drums/snare.wav");
    SetSample("sample-2", "Factory/Drums/loop.aif");
    std::vector<FileToImport> files = {{"Factory/Drums/snare.wav", "new"}, {"Factory/Drums/loop.aif", "new"}};
    PlaceImportedSampleFiles(mPreset, files, mHelper);
    EXPECT_EQ(files, (std::vector<FileToImport>{{(mFactory / "Factory/Drums/loop_2.aif").string(), "new"}}));
    EXPECT_EQ(SampleText("sample-1"), "Factory/Drums/snare.wav");
    EXPECT_EQ(SampleText("sample-2"), "Factory/Drums/loop_2.aif");
    EXPECT_EQ(Read(mFactory / "Factory" / "Drums" / "snare.wav"), "old");

    EXPECT_EQ(MakeNumberedFileName("a/kick.wav", 1), "a/kick_1.wav");
    EXPECT_EQ(MakeNumberedFileName("a.d/kick", 3), "a.d/kick_3");
}

TEST_F(PresetSampleFilesTest, ImportedDestinationsAndBanksNeverLeaveTheFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Factory/../../x.wav", "MyBank"},
        {(mRoot / "abs.wav").string(), "MyBank"},
        {"User/x.wav", "../b"},
        {"User/y.wav", ".."},
    };
    for (const auto& [destination, bank] : cases)
    {
        SCOPED_TRACE(destination + " in " + bank);
        mPreset.mId.mBank = bank;
        SetSample("sample-1", destination);
        std::vector<FileToImport> files = {{destination, "evil"}};
        PlaceImportedSampleFiles(mPreset, files, mHelper);
        EXPECT_TRUE(files.empty());
    }
    EXPECT_FALSE(fs::exists(mRoot / "x.wav"));
    EXPECT_FALSE(fs::exists(mRoot / "Samples" / "b"));
}

TEST_F(PresetSampleFilesTest, HardwareSendListsEachFileOnce)
{
    const fs::path user = mRoot / "mine" / "kick.wav";
    Write(user, "k");
    SetSample("sample-1", user.string(), -1);
    SetSample("sample-2", user.string(), -1);
    std::vector<FileToExport> files;
    CollectSampleFilesForHardware(mPreset, files, mHelper);
    EXPECT_EQ(files, (std::vector<FileToExport>{{user.string(), "User/MyBank/kick.wav", mFactory.string()}}));
    EXPECT_EQ(SampleText("sample-2"), "User/MyBank/kick.wav");
}

} // namespace
