#include "jucevelmoralib/src/tools/SoundDesign/SampleHelper.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "Params/ISamplesManager.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::WrapperLib::ISamplesManager;
namespace fs = std::filesystem;

namespace {

// A sample-based instrument with a working copy and installed resources in a temporary folder.
class SampleHelperTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kKey = 22;

    SampleHelperTest()
    {
        mFolders = {(mFolder / "install").string(), (mFolder / "resources").string()};
        const std::string instrument = GetInstrumentNameFromKey(kKey, true);
        mFactory = fs::path(mFolders.mInstallation) / std::string(GetInstrumentInfo(kKey).mId) / "data" / "sample" /
                   instrument;
        mResources = fs::path(mFolders.mResources) / "sample" / instrument;
        fs::create_directories(mFactory);
        fs::create_directories(mResources);
        WriteDescription("<rootnode><samplesmanager value=\"" + std::string(GetInstrumentDisplayName(kKey)) +
                         "\" export-all=\"1\"><sample param=\"Preview\" preview=\"1\"/>"
                         "<sample param=\"Osc1\" export-subfolder=\"one\"/><sample param=\"Osc2\"/>"
                         "</samplesmanager></rootnode>");
        mPreset.mId.mName = "Glass";
        mPreset.mId.mInstrumentKey = static_cast<int32_t>(kKey);
    }

    void WriteDescription(const std::string& inText)
    {
        const fs::path path = SampleHelper(mFolders).GetDescriptionPath();
        fs::create_directories(path.parent_path());
        std::ofstream(path) << inText;
    }

    static void WriteFile(const fs::path& inPath, const std::string& inBytes)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inBytes;
    }

    void SetSample(const std::string& inSlot, const std::string& inPath)
    {
        mPreset.mStringValues[inSlot] =
            ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample(inPath, 0, 3));
    }

    ISamplesManager::AudioSample Sample(const std::string& inSlot) const
    {
        return ISamplesManager::DeserializeAudioSample(mPreset.mStringValues.at(inSlot));
    }

    void Check() { SampleHelper(mFolders).CheckPresetSamples(mReport, mPreset, mChanged); }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"samplehelper"};
    SampleHelper::Folders mFolders;
    fs::path mFactory;
    fs::path mResources;
    PresetData mPreset;
    std::string mReport = "stale";
    bool mChanged = true;
};

TEST_F(SampleHelperTest, ReadsTheSlotsOfTheInstrumentInDocumentOrder)
{
    const auto parameters = SampleHelper(mFolders).GetSamplesParameters(kKey);
    ASSERT_TRUE(parameters.has_value());
    const std::vector<SampleHelper::SampleSlot> slots{{"Preview", 1}, {"Osc1", 0}, {"Osc2", 0}};
    EXPECT_EQ(parameters->mSlots, slots);
    EXPECT_TRUE(parameters->mExportAll);
    EXPECT_EQ(parameters->mInstrumentSlug, GetInstrumentInfo(kKey).mSlug);
    EXPECT_EQ(parameters->mExportSubfolders, (std::vector<std::string>{"", "one", ""}));
}

TEST_F(SampleHelperTest, APreviewSlotIsEmptiedAndAnEmptyOneLeftAlone)
{
    SetSample("Preview", "Factory/Pads/a.wav");
    Check();
    EXPECT_TRUE(mChanged);
    EXPECT_EQ(mReport, "");
    EXPECT_EQ(Sample("Preview").GetText(), "");
    EXPECT_EQ(Sample("Preview").mState, 0);
    EXPECT_EQ(Sample("Preview").mRootIndex, -1);
    EXPECT_TRUE(mLog.Contains("Preview slot not empty for preset Glass : removing Factory/Pads/a.wav from slot."));

    Check();
    EXPECT_FALSE(mChanged);
}

TEST_F(SampleHelperTest, AFactorySampleMissingInTheWorkingCopyIsCopiedFromTheResources)
{
    WriteFile(mResources / "Velmora/Keys/b.wav", "bbbb");
    SetSample("Osc1", "Velmora/Keys/b.wav");
    const std::string before = mPreset.mStringValues["Osc1"];
    Check();
    EXPECT_EQ(mReport, "");
    EXPECT_FALSE(mChanged);
    EXPECT_EQ(mPreset.mStringValues["Osc1"], before);
    EXPECT_EQ(fs::file_size(mFactory / "Velmora/Keys/b.wav"), 4u);

    // Present now: nothing to do.
    mLog.Clear();
    Check();
    EXPECT_FALSE(mLog.Contains("Copy Factory Sample"));
}

// Each case: the reference in Osc1, the files in place, the report, the reference afterwards.
struct ReferenceCase
{
    const char* mName;
    std::string mReference;
    std::string mFactoryFile; // below the factory samples folder, "" for none
    std::string mFactoryBytes;
    std::string mResourceBytes; // the resources copy of the reference, "" for none
    std::string mReport;
    std::string mAfter;
};

class SampleReferences : public SampleHelperTest, public ::testing::WithParamInterface<ReferenceCase>
{
};

TEST_P(SampleReferences, SettleOrReportTheReference)
{
    const ReferenceCase& test = GetParam();
    if (!test.mFactoryFile.empty())
        WriteFile(mFactory / test.mFactoryFile, test.mFactoryBytes);
    if (!test.mResourceBytes.empty())
        WriteFile(mResources / test.mReference, test.mResourceBytes);
    SetSample("Osc1", test.mReference);
    Check();
    std::string report = test.mReport;
    for (const auto& [marker, folder] : {std::pair{"<resources>", mResources.string() + "/"}})
        if (const size_t at = report.find(marker); at != std::string::npos)
            report.replace(at, std::string(marker).size(), folder);
    EXPECT_EQ(mReport, report);
    EXPECT_EQ(Sample("Osc1").GetText(), test.mAfter);
    EXPECT_EQ(mChanged, test.mAfter != test.mReference);
    if (mChanged)
    {
        EXPECT_EQ(Sample("Osc1").mRootIndex, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleHelper, SampleReferences,
    ::testing::Values(
        ReferenceCase{"FactoryFilePresent", "Factory/Pads/a.wav", "Factory/Pads/a.wav", "a", "", "",
                      "Factory/Pads/a.wav"},
        ReferenceCase{"FactoryMissingEverywhere", "Factory/Pads/z.wav", "", "", "",
                      "Missing Factory Sample : <resources>Factory/Pads/z.wav not existing for preset Glass\n",
                      "Factory/Pads/z.wav"},
        ReferenceCase{"UserSampleFoundInFactory", "MySamples/c.wav", "Strings/c.wav", "cccc", "cccc", "",
                      "Strings/c.wav"},
        ReferenceCase{
            "UserSampleOfAnotherSize", "MySamples/c.wav", "Strings/c.wav", "cc", "cccc",
            "Sample MySamples/c.wav found but file not corresponding to the one in Factory for preset Glass\n",
            "MySamples/c.wav"},
        ReferenceCase{"UserSampleNotInFactory", "MySamples/d.wav", "Strings/c.wav", "c", "d",
                      "User Sample in preset : Glass not found in Factory : MySamples/d.wav\n", "MySamples/d.wav"},
        ReferenceCase{"UserSampleWithoutResourcesCopy", "MySamples/c.wav", "Strings/c.wav", "c", "",
                      "Fail to find non Factory sample : <resources>MySamples/c.wav for preset Glass\n",
                      "MySamples/c.wav"},
        ReferenceCase{"ParentFolderRefused", "../x.wav", "", "", "",
                      "Refused sample path : ../x.wav for preset Glass\n", "../x.wav"},
        ReferenceCase{"NestedParentRefused", "Factory/../../x.wav", "", "", "",
                      "Refused sample path : Factory/../../x.wav for preset Glass\n", "Factory/../../x.wav"},
        ReferenceCase{"AbsoluteRefused", "/etc/x.wav", "", "", "",
                      "Refused sample path : /etc/x.wav for preset Glass\n", "/etc/x.wav"}),
    [](const auto& inInfo) { return inInfo.param.mName; });

TEST_F(SampleHelperTest, TwoProblemsGiveTwoLinesInSlotOrder)
{
    SetSample("Osc2", "MySamples/e.wav");
    SetSample("Osc1", "Factory/Pads/z.wav");
    Check();
    EXPECT_EQ(mReport, "Missing Factory Sample : " + mResources.string() +
                           "/Factory/Pads/z.wav not existing for preset Glass\n"
                           "User Sample in preset : Glass not found in Factory : MySamples/e.wav\n");
    EXPECT_TRUE(mLog.Contains("User Sample in preset : Glass"));
}

TEST_F(SampleHelperTest, DescriptionProblemsLeaveThePresetAlone)
{
    SetSample("Osc1", "Factory/Pads/z.wav");
    const PresetData before = mPreset;

    // No element for an instrument that is not sample-based: silent.
    mPreset.mId.mInstrumentKey = static_cast<int32_t>(kProductInstrumentKey);
    ASSERT_FALSE(IsSampleBasedInstrument(kProductInstrumentKey));
    Check();
    EXPECT_EQ(mReport, "");
    EXPECT_FALSE(mLog.Contains("GetSampleHelper"));

    // A sample-based instrument without an element is named.
    mPreset.mId.mInstrumentKey = 60;
    Check();
    EXPECT_EQ(mReport, "");
    // Named as the check's own diagnostic: its source, its operation, the instrument table's name.
    EXPECT_TRUE(mLog.Contains("SampleHelper:"));
    EXPECT_TRUE(mLog.Contains("[GetSampleHelper] The instrument " + std::string(GetInstrumentInfo(60).mName) +
                              " has samples but no samplesmanager node defined in SamplesParameters.xml"));

    // A damaged description ends the check with a report instead of an exception.
    mPreset.mId.mInstrumentKey = static_cast<int32_t>(kKey);
    for (const std::string text : {"<rootnode><samplesmanager", "<other/>"})
    {
        WriteDescription(text);
        EXPECT_NO_THROW(Check()) << text;
        EXPECT_NE(mReport.find("SamplesParameters.xml cannot be read"), std::string::npos) << text;
        EXPECT_EQ(mPreset.mStringValues, before.mStringValues);
    }

    fs::remove(SampleHelper(mFolders).GetDescriptionPath());
    Check();
    EXPECT_EQ(mReport, "");
    EXPECT_TRUE(mLog.Contains("SamplesParameters.xml file not existing."));
    EXPECT_EQ(mPreset.mStringValues, before.mStringValues);
}

TEST_F(SampleHelperTest, AnInstrumentWithAShortNameIsFoundByItsTableName)
{
    // Key 69 is sample-based and the browser shows it under a short name of its own.
    constexpr uint32_t kShortNamed = 69;
    ASSERT_TRUE(IsSampleBasedInstrument(kShortNamed));
    const std::string tableName(GetInstrumentInfo(kShortNamed).mName);
    const std::string shortName(GetInstrumentDisplayName(kShortNamed));
    ASSERT_NE(tableName, shortName);
    const auto element = [](const std::string& inName)
    { return "<samplesmanager value=\"" + inName + "\"><sample param=\"" + inName + "_Slot\"/></samplesmanager>"; };

    WriteDescription("<rootnode>" + element(shortName) + element(tableName) + "</rootnode>");
    auto parameters = SampleHelper(mFolders).GetSamplesParameters(kShortNamed);
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(parameters->mSlots, (std::vector<SampleHelper::SampleSlot>{{tableName + "_Slot", 0}}));

    // Only the short name: the instrument has no element, and the diagnostic names it by its table name.
    WriteDescription("<rootnode>" + element(shortName) + "</rootnode>");
    EXPECT_FALSE(SampleHelper(mFolders).GetSamplesParameters(kShortNamed).has_value());
    EXPECT_TRUE(mLog.Contains("The instrument " + tableName + " has samples but no samplesmanager node"));
}

TEST_F(SampleHelperTest, AWorkingCopyWithoutTheInstrumentsFolderChecksNothing)
{
    fs::remove_all(mFactory);
    SetSample("Preview", "Factory/Pads/a.wav");
    Check();
    EXPECT_FALSE(mChanged);
    EXPECT_EQ(mReport, "");
}

} // namespace
