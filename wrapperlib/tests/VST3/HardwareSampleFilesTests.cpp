// Presets sent to hardware and exchanged in archives: which samples manager describes their samples,
// the files listed, and where an import puts them.

#include "ControllerTestSupport.h"

#include "FakeActionController.h"

#include "Params/ISamplesManager.h"
#include "Samples/SamplePaths.h"
#include "Samples/SamplesManager.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetFileToExport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr ParamId kSample = 1;
constexpr ParamId kPath = 2;

class HardwareSampleFiles : public testing::Test
{
protected:
    HardwareSampleFiles()
    {
        mActions.AddData(kSample, "sample-a", 0);
        mActions.AddData(kPath, "path-a", 0);
        fs::create_directories(mFactory);
        std::ofstream(mFactory / "one.wav") << "1";
    }

    // A manager over the fake controller whose descriptors name the sample parameter inName.
    std::unique_ptr<SamplesManager> MakeManager(const fs::path& inFactory)
    {
        const auto document = xml_tools::ParseString(
            "<samplesmanager><sample param=\"sample-a\" processor_param=\"path-a\"/></samplesmanager>");
        DeclarativeUI::BasicShared shared;
        return CreateSamplesManager(document.GetFirstElement(), mActions.Resolver(), &mActions, shared,
                                    {0, inFactory.string()});
    }

    JuceVelmoraLib::PresetData Preset(int32_t inKey, const std::string& inName = "Pad")
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mInstrumentKey = inKey;
        preset.mId.mBank = "Bank";
        preset.mStringValues["sample-a"] =
            ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("one.wav", 0, 0));
        return preset;
    }

    // Declared first: the managers the controller's slots hold listen to its parameters.
    FakeActionController mActions;
    TempFolder mTemp{"hwsamples"};
    fs::path mFactory = fs::canonical(mTemp.Path()) / "Factory0";
    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(HardwareSampleFiles, TheProductKeyUsesTheFirstSlotsManager)
{
    mController->GetSlot(0).instrumentId = 77;
    mController->GetSlot(0).mActions.mSamplesManager = MakeManager(mFactory);
    JuceVelmoraLib::PresetData preset = Preset(13);
    std::vector<FileToExport> files;
    mController->PrepareToSendToHardware(preset, files, false);
    EXPECT_EQ(files, (std::vector<FileToExport>{{(mFactory / "one.wav").string(), "one.wav", mFactory.string()}}));
}

// An instrument loaded in the second or the third slot is described by that slot's manager, not by
// its actions file (none here).
TEST_F(HardwareSampleFiles, AnInstrumentInAPartSlotUsesThatSlotsManager)
{
    const fs::path part = fs::canonical(mTemp.Path()) / "FactoryPart";
    fs::create_directories(part);
    std::ofstream(part / "one.wav") << "2";
    mController->GetSlot(0).mActions.mSamplesManager = MakeManager(mFactory);
    struct Case
    {
        uint32_t mSlot;
        size_t mFiles;
    };
    for (const Case& test : {Case{1, 1}, Case{2, 1}})
    {
        SCOPED_TRACE(test.mSlot);
        mController->GetSlot(test.mSlot).instrumentId = 86;
        mController->GetSlot(test.mSlot).mActions.mSamplesManager = MakeManager(part);
        JuceVelmoraLib::PresetData preset = Preset(86);
        std::vector<FileToExport> files;
        mController->PrepareToSendToHardware(preset, files, false);
        ASSERT_EQ(files.size(), test.mFiles);
        if (!files.empty())
            EXPECT_EQ(files[0].mSource, (part / "one.wav").string());
        mController->GetSlot(test.mSlot).instrumentId = 0;
        mController->GetSlot(test.mSlot).mActions.mSamplesManager.reset();
    }
}

TEST_F(HardwareSampleFiles, NoManagerAndNoActionsFileGiveAnEmptyList)
{
    LogCapture log;
    JuceVelmoraLib::PresetData preset = Preset(96);
    std::vector<FileToExport> files;
    mController->PrepareToSendToHardware(preset, files, false);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(log.Lines().empty());
    CLog::GetInstance().SetCategoryLevel("pc_comm", CLog::kDebug);
    JuceVelmoraLib::PresetData product = Preset(13);
    mController->PrepareToSendToHardware(product, files, true);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(log.Contains("[PrepareToSendToHardware] Need to convert preset before sending -> "));
}

// A preset export asks the preset manager for the preset's samples: the controller answers from the
// same samples description as for the hardware, and has none for an instrument without one.
TEST_F(HardwareSampleFiles, AnExportThroughThePresetManagerListsThePresetsSamples)
{
    mController->GetSlot(0).instrumentId = 77;
    mController->GetSlot(0).mActions.mSamplesManager = MakeManager(mFactory);
    const auto presets = MakeTestPresetManager(*mController, mTemp.Path().string());
    JuceVelmoraLib::PresetData preset = Preset(13);
    std::vector<JuceVelmoraLib::PresetFileToExport> files;
    presets->CollectFilesToExport(preset, files, true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mSource, (mFactory / "one.wav").string());
    EXPECT_EQ(files[0].mRoot, mFactory.string());
    // A sample outside the factory tree travels as a user sample of the preset's bank.
    EXPECT_TRUE(files[0].mDestination.starts_with("User/")) << files[0].mDestination;
    EXPECT_TRUE(files[0].mDestination.ends_with("/Bank/one.wav")) << files[0].mDestination;

    JuceVelmoraLib::PresetData other = Preset(96);
    files.clear();
    presets->CollectFilesToExport(other, files, true);
    EXPECT_TRUE(files.empty());
}

std::string SamplePathOf(const JuceVelmoraLib::PresetData& inPreset)
{
    const auto found = inPreset.mStringValues.find("sample-a");
    return found == inPreset.mStringValues.end()
               ? std::string()
               : AudioSamplePathText(ISamplesManager::DeserializeAudioSample(found->second));
}

std::vector<std::string> FilesBelow(const fs::path& inFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(inFolder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// A bank archive written through the preset manager takes the presets' sample along; importing it
// puts the sample where the imported presets look for it, once however often it is imported, and
// nowhere when the preset's instrument has no samples description.
TEST_F(HardwareSampleFiles, AnArchivedPresetsSampleIsPlacedOnceWhereTheImportedPresetsFindIt)
{
    mController->GetSlot(0).instrumentId = 77;
    mController->GetSlot(0).mActions.mSamplesManager = MakeManager(mFactory);
    const auto presets = MakeTestPresetManager(*mController, mTemp.Path().string());
    const std::string archive = (mTemp.Path() / "bank.zip").string();
    std::string error;
    ASSERT_TRUE(presets->ExportPresets(archive, {Preset(13, "Pad"), Preset(13, "Lead")}, {}, error)) << error;

    JuceVelmoraLib::PresetData probe = Preset(13);
    std::vector<JuceVelmoraLib::PresetFileToExport> listed;
    presets->CollectFilesToExport(probe, listed, false);
    ASSERT_EQ(listed.size(), 1u);
    const std::string travelling = listed[0].mDestination;
    std::vector<std::string> placed{"one.wav", travelling};
    std::sort(placed.begin(), placed.end());

    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<JuceVelmoraLib::PresetData> read;
        std::vector<JuceVelmoraLib::PresetDataId> failed;
        ASSERT_TRUE(presets->Import(archive, read, failed));
        ASSERT_EQ(read.size(), 2u);
        for (const JuceVelmoraLib::PresetData& preset : read)
            EXPECT_EQ(SamplePathOf(preset), travelling) << preset.mId.mName << ", pass " << pass;
        EXPECT_EQ(FilesBelow(mFactory), placed) << "pass " << pass;
        EXPECT_EQ(ReadFileToString((mFactory / travelling).string()), "1");
    }

    fs::remove(mFactory / travelling);
    mController->GetSlot(0).mActions.mSamplesManager.reset();
    std::vector<JuceVelmoraLib::PresetData> read;
    std::vector<JuceVelmoraLib::PresetDataId> failed;
    ASSERT_TRUE(presets->Import(archive, read, failed));
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(FilesBelow(mFactory), std::vector<std::string>{"one.wav"});
}

} // namespace
