// Presets sent to hardware: which samples manager describes their samples, and the files listed.

#include "ControllerTestSupport.h"

#include "FakeActionController.h"

#include "Params/ISamplesManager.h"
#include "Samples/SamplesManager.h"

#include "jucevelmoralib/src/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/Preset/PresetManager.h"
#include "jucevelmoralib/src/SoundDesign/PresetFileToExport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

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
        return SamplesManager::Create(document.GetFirstElement(), mActions.Resolver(), &mActions, shared,
                                      {0, inFactory.string()});
    }

    JuceVelmoraLib::PresetData Preset(int32_t inKey)
    {
        JuceVelmoraLib::PresetData preset;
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

// The second slot's instrument is described by that slot's manager; the third slot's only by its
// own actions file (none here), whatever manager the slot runs.
TEST_F(HardwareSampleFiles, OnlyTheSecondSlotsManagerDescribesItsInstrument)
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
    for (const Case& test : {Case{1, 1}, Case{2, 0}})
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

} // namespace
