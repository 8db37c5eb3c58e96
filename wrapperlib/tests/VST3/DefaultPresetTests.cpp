// The default preset: its sources in order (the user's saved default, the featured list, the first
// file of a factory bank), where a relative path is read, and what a failed read leaves.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/DefaultPreset.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::JuceVelmoraLib::PresetData;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace fs = std::filesystem;

namespace {

const std::string kTitle = "Tessary V2";

PresetData MakePreset(const std::string& inName, float inCutoff)
{
    PresetData preset;
    preset.mId.mName = inName;
    preset.mId.mBank = "Factory";
    preset.mId.mInstrumentKey = 13;
    preset.mFloatValues["Cutoff"] = inCutoff;
    return preset;
}

class DefaultPreset : public testing::Test
{
protected:
    DefaultPreset()
    {
        mSources.mTitle = kTitle;
        mSources.mPresetsRoot = mRoot.Path().string();
        mSources.mUserDefaultFile = (mUser / "defaultpreset.pref").string();
    }

    // A file below the presets root; a preset file unless other text is given.
    void AddFile(const std::string& inRelativePath, const std::string* inText = nullptr)
    {
        const fs::path path = mRoot / inRelativePath;
        fs::create_directories(path.parent_path());
        if (inText != nullptr)
            std::ofstream(path) << *inText;
        else
            ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path.string(), MakePreset(path.filename().string(), 0.3f)));
    }

    void AddFeatured(const std::vector<std::string>& inPaths)
    {
        std::string text = "<rootnode>\n  <other path=\"" + kTitle + "/Factory/BankA/NotAnItem\"/>\n";
        for (const std::string& path : inPaths)
            text += "  <item path=\"" + path + "\"/>\n";
        text += "</rootnode>\n";
        AddFile(kTitle + "/presets.featured.xml", &text);
    }

    void AddUserDefault()
    {
        ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(mSources.mUserDefaultFile, MakePreset("Mine", 0.9f)));
    }

    TempFolder mRoot{"presets"};
    TempFolder mUser{"user"};
    DefaultPresetSources mSources;
};

TEST_F(DefaultPreset, SourcesInOrder)
{
    const std::vector<std::string> featured = {
        kTitle,                           // the title alone never qualifies
        "Tessary V1/Factory/BankA/Other", // another product
        kTitle + "/Factory/BankA/Pad",    // qualifies for "" and "BankA"
        kTitle + "/Factory/BankC/Keys",
    };
    struct Case
    {
        std::string mName;
        bool mUserDefault;
        bool mFeatured;
        std::string mBank;
        std::string mExpected; // relative to the root unless it names the user default
    };
    const std::vector<Case> cases = {
        {"user default first, whatever the bank", true, true, "BankB", "<user>"},
        {"first qualifying featured item", false, true, "", kTitle + "/Factory/BankA/Pad"},
        {"featured item of the bank", false, true, "BankC", kTitle + "/Factory/BankC/Keys"},
        {"no featured item of the bank: the bank folder", false, true, "BankB", kTitle + "/Factory/BankB/Lead"},
        {"no featured list: the Factory bank", false, false, "", kTitle + "/Factory/Factory/Init"},
        {"no featured list, no bank folder", false, false, "Missing", ""},
    };
    AddFile(kTitle + "/Factory/BankB/Lead");
    AddFile(kTitle + "/Factory/Factory/Init");
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        fs::remove(mSources.mUserDefaultFile);
        fs::remove(mRoot / kTitle / "presets.featured.xml");
        if (entry.mUserDefault)
            AddUserDefault();
        if (entry.mFeatured)
            AddFeatured(featured);
        const std::string expected = entry.mExpected == "<user>" ? mSources.mUserDefaultFile : entry.mExpected;
        EXPECT_EQ(FindDefaultPresetPath(mSources, entry.mBank), expected);
    }
}

TEST_F(DefaultPreset, FeaturedItemsQualifyByTitleAndThirdPart)
{
    // Two parts qualify for the empty bank only; empty pieces count as parts.
    AddFeatured({kTitle + "/Pad", kTitle + "//BankA/Bell"});
    EXPECT_EQ(FindDefaultPresetPath(mSources, ""), kTitle + "/Pad");
    EXPECT_EQ(FindDefaultPresetPath(mSources, "BankA"), kTitle + "//BankA/Bell");
    EXPECT_EQ(FindDefaultPresetPath(mSources, "Pad"), "");
}

TEST_F(DefaultPreset, AnUnreadableFeaturedListLeadsToTheBankFolder)
{
    const std::string broken = "<rootnode><item path=";
    AddFile(kTitle + "/presets.featured.xml", &broken);
    AddFile(kTitle + "/Factory/Factory/Init");
    EXPECT_EQ(FindDefaultPresetPath(mSources, ""), kTitle + "/Factory/Factory/Init");
}

TEST_F(DefaultPreset, DotFilesAndFoldersOfTheBankAreSkipped)
{
    const std::string text = "x";
    AddFile(kTitle + "/Factory/Factory/.DS_Store", &text);
    fs::create_directories(mRoot / kTitle / "Factory/Factory/Sub");
    LogCapture log;
    PresetData preset = MakePreset("Before", 0.1f);
    EXPECT_FALSE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_TRUE(log.Contains("Load default preset failed - init preset path empty"));
    EXPECT_EQ(preset, MakePreset("Before", 0.1f));

    AddFile(kTitle + "/Factory/Factory/Init");
    EXPECT_EQ(FindDefaultPresetPath(mSources, ""), kTitle + "/Factory/Factory/Init");
}

TEST_F(DefaultPreset, TheFoundPresetIsReadUnderTheRoot)
{
    AddFile(kTitle + "/Factory/Factory/Init");
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("state", CLog::kInfo);
    PresetData preset;
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_EQ(preset.mId.mName, "Init");
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.3f);
    EXPECT_TRUE(log.Contains("[InitDefaultPreset] Bank: Preset:" + kTitle + "/Factory/Factory/Init"));

    AddUserDefault();
    ASSERT_TRUE(ReadDefaultPreset(mSources, "Stereo", preset));
    EXPECT_EQ(preset.mId.mName, "Mine");
    EXPECT_TRUE(log.Contains("[InitDefaultPreset] Bank:Stereo Preset:" + mSources.mUserDefaultFile));
}

// While the factory content is not installed yet (the library's task installs it), the default is
// read from the bundle's factory folder: the bank found there, and the bundle's file wherever the
// install would still replace the presets root's copy.
TEST_F(DefaultPreset, BeforeTheInstallTheBundlesFactoryFileIsRead)
{
    TempFolder bundle{"bundle"};
    mSources.mFactoryRoot = bundle.Path().string();
    const fs::path shipped = bundle / kTitle / "Factory/Factory/Init";
    fs::create_directories(shipped.parent_path());
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(shipped.string(), MakePreset("Init", 0.6f)));
    PresetData preset;
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset)) << "nothing installed yet";
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.6f);

    using namespace std::chrono_literals;
    AddFile(kTitle + "/Factory/Factory/Init");
    const fs::path installed = mRoot / kTitle / "Factory/Factory/Init";
    fs::last_write_time(installed, fs::last_write_time(shipped) - 1h);
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset)) << "an older copy the install replaces";
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.6f);

    fs::last_write_time(installed, fs::last_write_time(shipped) + 1h);
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset)) << "a copy the install keeps";
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.3f);
}

// The install makes the bank's folder before its first copy is in place (a copy is written under a
// dot name, then renamed): a first instance that looks in between reads the bundle's bank, not
// nothing.
TEST_F(DefaultPreset, WhileTheInstallFillsTheBankFolderTheBundlesBankAnswers)
{
    TempFolder bundle{"bundle"};
    mSources.mFactoryRoot = bundle.Path().string();
    const fs::path shipped = bundle / kTitle / "Factory/Factory/Init";
    fs::create_directories(shipped.parent_path());
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(shipped.string(), MakePreset("Init", 0.6f)));
    const std::string partial = "half a preset";
    AddFile(kTitle + "/Factory/Factory/.Init.4242-0.part", &partial);

    LogCapture log;
    PresetData preset;
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.6f);
    EXPECT_FALSE(log.Contains("init preset path empty"));

    // Once a preset is in place, the presets root's folder answers again.
    AddFile(kTitle + "/Factory/Factory/Lead");
    EXPECT_EQ(FindDefaultPresetPath(mSources, ""), kTitle + "/Factory/Factory/Lead");

    // A bundle without the bank changes nothing: the empty folder still gives no path.
    fs::remove(mRoot / kTitle / "Factory/Factory/Lead");
    fs::remove_all(bundle / kTitle);
    EXPECT_EQ(FindDefaultPresetPath(mSources, ""), "");
}

// A factory preset liked in the browser keeps its like in its editable record, not in the factory
// file: the default read from the installed copy, or from the bundle's while the install is behind,
// is liked as the browser lists it; a user's saved default keeps its own flag.
TEST_F(DefaultPreset, AFactoryDefaultTakesTheLikeOfItsEditableRecord)
{
    TempFolder bundle{"bundle"};
    mSources.mFactoryRoot = bundle.Path().string();
    PresetData factory = MakePreset("Init", 0.6f);
    factory.mId.mFactory = true;
    const fs::path shipped = bundle / kTitle / "Factory/Factory/Init";
    const fs::path installed = mRoot / kTitle / "Factory/Factory/Init";
    for (const fs::path& path : {shipped, installed})
    {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path.string(), factory));
    }
    PresetData preset;
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_FALSE(preset.mId.mLiked) << "never liked: no record";

    JuceVelmoraLib::PresetDataId liked = factory.mId;
    liked.mLiked = true;
    ASSERT_TRUE(JuceVelmoraLib::WriteFactoryEditRecord(installed.string(), liked));
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_TRUE(preset.mId.mLiked) << "the installed copy";
    EXPECT_EQ(preset.mFloatValues.at("Cutoff"), 0.6f);

    using namespace std::chrono_literals;
    fs::last_write_time(installed, fs::last_write_time(shipped) - 1h);
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_TRUE(preset.mId.mLiked) << "the bundle's copy, the install behind";

    AddUserDefault();
    ASSERT_TRUE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_EQ(preset.mId.mName, "Mine");
    EXPECT_FALSE(preset.mId.mLiked);
}

TEST_F(DefaultPreset, ABrokenFileIsLoggedAndTheDefaultStaysAsItWas)
{
    const std::string truncated = "22 serialization::archive 10 0 7 4 Init";
    AddFile(kTitle + "/Factory/Factory/Init", &truncated);
    LogCapture log;
    PresetData preset = MakePreset("Before", 0.1f);
    EXPECT_FALSE(ReadDefaultPreset(mSources, "", preset));
    EXPECT_EQ(preset, MakePreset("Before", 0.1f));
    const std::string path = mSources.mPresetsRoot + "/" + kTitle + "/Factory/Factory/Init";
    EXPECT_TRUE(log.Contains("Read preset failed : "));
    EXPECT_TRUE(
        log.Contains("\n[LOG] ## initPresetPath = " + kTitle + "/Factory/Factory/Init\n[LOG] ## path = " + path));
}

// A saved default that cannot be read gives way to the product's default and stays on disk as it
// was; with no product default either, nothing is read.
TEST_F(DefaultPreset, AnUnreadableUserDefaultGivesWayToTheFactoryBank)
{
    const std::string damaged = "22 serialization::archive 10 0 7 4 Init";
    struct Case
    {
        std::string mName;
        bool mFolder; // a folder where the file should be, else a damaged file
        bool mFactoryBank;
    };
    const Case cases[] = {
        {"damaged file", false, true},
        {"a folder in its place", true, true},
        {"damaged file, no factory bank", false, false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        fs::remove_all(mSources.mUserDefaultFile);
        fs::remove_all(mRoot / kTitle);
        if (entry.mFolder)
            fs::create_directories(mSources.mUserDefaultFile);
        else
            std::ofstream(mSources.mUserDefaultFile) << damaged;
        if (entry.mFactoryBank)
            AddFile(kTitle + "/Factory/Factory/Init");

        LogCapture log;
        PresetData preset = MakePreset("Before", 0.1f);
        EXPECT_EQ(ReadDefaultPreset(mSources, "", preset), entry.mFactoryBank);
        EXPECT_TRUE(log.Contains("Read preset failed : ")) << "the user's file is named";
        EXPECT_TRUE(log.Contains("\n[LOG] ## initPresetPath = " + mSources.mUserDefaultFile));
        EXPECT_EQ(preset.mId.mName, entry.mFactoryBank ? "Init" : "Before");
        EXPECT_EQ(log.Contains("Load default preset failed - init preset path empty"), !entry.mFactoryBank);
        if (!entry.mFolder)
        {
            std::ifstream kept(mSources.mUserDefaultFile);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged) << "left as it was";
        }
    }
}

// A found path opens as it is first: relative to the working folder, then under the presets root.
TEST_F(DefaultPreset, ARelativePathOpensInTheWorkingFolderFirst)
{
    const std::string relative = kTitle + "/Factory/BankA/Ghost";
    AddFeatured({relative});
    // The same relative path exists in the working folder, not under the root.
    TempFolder working{"cwd"};
    fs::create_directories((working / relative).parent_path());
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile((working / relative).string(), MakePreset("Ghost", 0.5f)));
    const fs::path previous = fs::current_path();
    fs::current_path(working.Path());

    LogCapture log;
    PresetData preset = MakePreset("Before", 0.1f);
    const bool read = ReadDefaultPreset(mSources, "", preset);
    fs::current_path(previous);

    EXPECT_TRUE(read);
    EXPECT_EQ(preset.mId.mName, "Ghost");
    EXPECT_EQ(preset.mFloatValues["Cutoff"], 0.5f);
    EXPECT_FALSE(log.Contains("Load preset failed"));

    // Found nowhere: the message names the path under the root.
    PresetData missing = MakePreset("Before", 0.1f);
    EXPECT_FALSE(ReadDefaultPreset(mSources, "", missing));
    EXPECT_EQ(missing, MakePreset("Before", 0.1f));
    EXPECT_TRUE(log.Contains("Load preset failed [File not found] \n[LOG] ## initPresetPath = " + relative +
                             "\n[LOG] ## path = " + mSources.mPresetsRoot + "/" + relative +
                             "\n[LOG] ## presetDBFolder = " + mSources.mPresetsRoot));
}

// Through the controller: the resources' "preset" folder is the root and the user's default file
// lives in the per-user folder.
TEST(DefaultPresetOfTheController, TheFactoryBankOfTheResourcesIsRead)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    Resources& resources = Resources::GetInstance();
    const std::string previousFolder = resources.GetResourcesFolder();
    TempFolder folder{"resources"};
    fs::create_directories(folder / "preset" / kTitle / "Factory/Factory");
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile((folder / "preset" / kTitle / "Factory/Factory/Init").string(),
                                                MakePreset("Init", 0.4f)));
    resources.SetResourcesFolder(folder.Path().string());
    std::error_code ignored;
    fs::remove(JuceVelmoraLib::GetDefaultPresetFilePath(""), ignored);

    const bool read = controller->InitDefaultPreset("");
    resources.SetResourcesFolder(previousFolder);
    ASSERT_TRUE(read);
    EXPECT_EQ(controller->DefaultPreset().mId.mName, "Init");
    EXPECT_EQ(controller->DefaultPreset().mFloatValues.at("Cutoff"), 0.4f);
}

// The mono or stereo default preset a host asks for with controller message kind 5.
TEST(DefaultPresetOfTheController, TheChannelLayoutChoosesTheBank)
{
    ScopedTestMessageThread messageThread;
    auto controller = MakeController();
    constexpr uint32_t kInstrument = 9143;
    DefineInstrument(kInstrument, {TestParam::Internal("Variations").Default(0.0f)});
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kInstrument);

    Resources& resources = Resources::GetInstance();
    const std::string previousFolder = resources.GetResourcesFolder();
    TempFolder folder{"resources"};
    const fs::path factory = folder / "preset" / kTitle / "Factory";
    for (const std::string bank : {"Mono", "Stereo", "Factory"})
    {
        fs::create_directories(factory / bank);
        PresetData preset = MakePreset(bank + " Init", 0.4f);
        preset.mId.mBank = bank;
        ASSERT_TRUE(JuceVelmoraLib::WritePresetFile((factory / bank / "Init").string(), preset));
    }
    resources.SetResourcesFolder(folder.Path().string());
    const auto post = [&](float inValue)
    {
        controller->ResetDefaultPreset();
        controller->PostControllerEvent(BaseControllerMessageListener::eLoadMonoStereoDefaultPreset, 0, inValue);
        return controller->DefaultPreset().mId.mName;
    };

    const std::string kNothing = PresetData().mId.mName;
    struct Case
    {
        float mValue;
        int32_t mHostFamily;
        std::string mPreset;
    };
    const Case cases[] = {
        {1.0f, 0, "Mono Init"},
        // No "MonoToStereo" bank: the stereo one.
        {0.5f, 0, "Stereo Init"},
        {0.0f, 10, "Stereo Init"},
        // Stereo only where the host family asks for it; other values load nothing.
        {0.0f, 0, kNothing},
        {0.25f, 10, kNothing},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mValue);
        controller->GetValuePath().SetHostFamily(entry.mHostFamily);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("state", CLog::kInfo);
        EXPECT_EQ(post(entry.mValue), entry.mPreset);
        EXPECT_EQ(log.Contains("Unknown value sent to message eLoadMonoStereoDefaultPreset in BaseController, will "
                               "not load a default preset."),
                  entry.mPreset == kNothing);
        if (entry.mPreset != kNothing)
        {
            const std::string bank = entry.mPreset.substr(0, entry.mPreset.find(' '));
            EXPECT_TRUE(log.Contains("[loadMonoStereoDefault] Bank:" + bank + " Preset:" + entry.mPreset));
            EXPECT_EQ(controller->GetParamValue(0x80000000u), entry.mValue) << "the variations follow";
        }
    }

    // A bank that is missing falls back to the factory bank.
    controller->GetValuePath().SetHostFamily(0);
    fs::remove_all(factory / "Mono");
    EXPECT_EQ(post(1.0f), "Factory Init");

    // Once the host gave its state, no default is read.
    controller->mStateDataReceived = true;
    EXPECT_EQ(post(0.5f), kNothing);
    resources.SetResourcesFolder(previousFolder);
}

} // namespace
