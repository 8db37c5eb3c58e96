// The sample loader: loads through the samples manager, its signals, the checked load's popup
// messages, clearing on deletion and the short name.

#include "jucevelmoralib/src/widgets/SampleLoader.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SampleFileSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
using WrapperLib::ISamplesManager;

namespace {

constexpr uint32_t kObject = 7;
constexpr uint32_t kShortName = 8;
constexpr uint32_t kOther = 9;

// Keeps the path given per slot; answers with a fixed code unless the path is empty.
class FakeSamplesManager : public ISamplesManager
{
public:
    std::string GetFactorySamplesFolder() const override { return mFolder; }
    std::vector<std::string> GetSampleRoots() const override { return mRoots; }
    SampleStatus SetSamplePath(const std::string& inPath, uint32_t inId, bool) override
    {
        mRequests.emplace_back(int(inId), inPath);
        mTexts[int(inId)] = inPath;
        return inPath.empty() ? kEmptySample : mAnswer;
    }
    const std::vector<uint32_t>& GetSampleParameters() const override { return mParams; }
    std::vector<std::string> GetSampleExtensions() const override { return {".wav"}; }
    AudioSample GetAudioSample(uint32_t inId) const override
    {
        const auto found = mTexts.find(int(inId));
        return AudioSample(found == mTexts.end() ? "" : found->second, 0, 0);
    }
    SampleStatus ResolveSamplePath(const AudioSample& inSample, std::string& outPath) const override
    {
        outPath = std::string(inSample.GetText());
        if (!outPath.empty() && outPath.front() != '/')
            outPath = mFolder + "/" + outPath;
        return mResolveAnswer;
    }

    std::string mFolder = "/Samples";
    std::vector<std::string> mRoots{"/Samples", "/User"};
    std::vector<uint32_t> mParams{kObject, kOther};
    SampleStatus mAnswer = kSuccess;
    SampleStatus mResolveAnswer = kSuccess;
    std::vector<std::pair<int, std::string>> mRequests;
    std::map<int, std::string> mTexts;
};

// Records what the user would be told.
class RecordingLoader : public SampleLoader
{
public:
    using SampleLoader::SampleLoader;
    void ShowError(const std::string& inMessage) override { mShown.push_back(inMessage); }
    std::vector<std::string> mShown;
};

class SampleLoaderTest : public ::testing::Test
{
protected:
    SampleLoaderTest()
    {
        generator.mStoreWrites = true;
        generator.mParams[kObject] = {"sample", {}, 0.0f};
        generator.mParams[kShortName] = {"short", {}, 0.0f, 0.0f, 16};
        generator.mParams[kShortName].mData.assign(16, 'x');
        shared.mSamplesManager = static_cast<ISamplesManager*>(&manager);
    }

    std::unique_ptr<RecordingLoader> Make(const std::string& inAttributes = {}, bool inShortName = true)
    {
        std::string xml = "<sampleloader param=\"7\" " + inAttributes + ">";
        if (inShortName)
            xml += "<multiple_params param=\"8\" title=\"sample-short-name\"/>";
        xml += "</sampleloader>";
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        auto built = SampleLoader::Create(*documents.back()->GetFirstElement(), "loader", shared);
        // Rebuilt as the recording kind with the same settings.
        auto loader = std::make_unique<RecordingLoader>(
            "loader", &manager, &generator,
            SampleLoader::ReadParamAttributes(*documents.back()->GetFirstElement(), "loader", shared));
        loader->mMaxDurationMs = built->mMaxDurationMs;
        loader->mMinDurationMs = built->mMinDurationMs;
        loader->mShowMessagePopup = built->mShowMessagePopup;
        Connect(*loader);
        return loader;
    }

    void Connect(SampleLoader& ioLoader)
    {
        signals.clear();
        ASSERT_TRUE(ioLoader.RegisterSignalImpl("SampleLoaded"));
        ASSERT_TRUE(ioLoader.RegisterSignalImpl("SampleNameLoaded"));
        ASSERT_TRUE(ioLoader.RegisterSignalImpl("SampleNameLoadedNoExt"));
        for (const char* name : {"FileSelected", "FileSelectedChecked", "FileDeleted", "ClearIfMatchCurrent",
                                 "ClearIfMatchCurrentFolder", "ClearIfMatchAny", "ClearIfMatchAnyFolder"})
            ASSERT_TRUE(ioLoader.RegisterSlotImpl(name)) << name;
    }

    std::string ShortName() const
    {
        const auto& data = generator.mParams.at(kShortName).mData;
        return {data.begin(), data.end()};
    }

    Velmora::Testing::FakeParameterGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    FakeSamplesManager manager;
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    std::vector<std::string> signals;
};

TEST_F(SampleLoaderTest, LoadsThroughTheManagerAndWritesTheShortName)
{
    const auto loader = Make();
    loader->LoadSample("/lib/Drums/Kick.wav/");
    EXPECT_EQ(manager.mRequests.back(), std::make_pair(int(kObject), std::string("/lib/Drums/Kick.wav/")));
    EXPECT_EQ(ShortName(), std::string("Kick") + std::string(12, '\0'));
    EXPECT_EQ(loader->GetErrorText(), "");

    // Unloading is no error and leaves the short name.
    loader->LoadSample("");
    EXPECT_EQ(manager.mRequests.back().second, "");
    EXPECT_EQ(loader->GetErrorText(), "");
    EXPECT_EQ(ShortName(), std::string("Kick") + std::string(12, '\0'));

    manager.mAnswer = ISamplesManager::kPathTooLong;
    LogCapture log;
    loader->LoadSample("/lib/Other.wav");
    EXPECT_EQ(loader->GetErrorText(), "Error");
    EXPECT_TRUE(log.Contains("[SAMPLE LOADER] Error loading sample: Path to sample file is too long"));
    EXPECT_EQ(ShortName(), std::string("Kick") + std::string(12, '\0'));

    EXPECT_EQ(SampleLoader::ShortNameOf("C:\\x\\Snare.wav", 3), "Sna");
    EXPECT_EQ(SampleLoader::ShortNameOf("/a/b.c/name", 0), "");
}

// The names a load sends are Boost.Filesystem's: a file named by its extension alone has an empty
// stem, a path that ends in a separator is named ".", the root names itself.
TEST_F(SampleLoaderTest, TheLoadedNamesFollowTheBoostFilesystemRules)
{
    const auto loader = Make("", false);
    std::vector<std::string> names;
    for (const char* signal : {"SampleNameLoaded", "SampleNameLoadedNoExt"})
    {
        DeclarativeUI::SignalInfo info;
        ASSERT_TRUE(loader->GetSignal(signal, info));
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
            ->connect([&](const std::string& inText) { names.push_back(inText); });
    }
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"/lib/Drums/Kick.wav", {"Kick.wav", "Kick"}},
        {"/lib/Drums/.wav", {".wav", ""}},
        {"/lib/Drums/", {".", "."}},
        {"/", {"/", "/"}},
        {"", {"", ""}},
    };
    for (const auto& [path, expected] : cases)
    {
        names.clear();
        loader->LoadSample(path);
        EXPECT_EQ(names, expected) << path;
    }
}

TEST_F(SampleLoaderTest, CreationNeedsAManagerAndTheSampleParameter)
{
    shared.mSamplesManager = nullptr;
    documents.push_back(
        std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString("<sampleloader param=\"7\"/>")));
    try
    {
        SampleLoader::Create(*documents.back()->GetFirstElement(), "loader", shared);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(e.GetText(), "[SAMPLE LOADER] Unable to find samples manager");
    }
    shared.mSamplesManager = static_cast<ISamplesManager*>(&manager);
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString("<sampleloader param=\"7\" show-message-popup=\"maybe\"/>")));
    EXPECT_THROW(SampleLoader::Create(*documents.back()->GetFirstElement(), "loader", shared), CException);
}

// The popup is found as a required component of its class once the whole GUI is built.
TEST_F(SampleLoaderTest, ThePopupIsARequiredComponentOfItsClass)
{
    const auto loader = Make();
    const auto error = [&] { return Velmora::Testing::ThrownText([&] { loader->InitAfterAllGUILoaded(shared); }); };
    EXPECT_EQ(error(), "[loader] Mandatory component MessagePopup not found.");
    DeclarativeUI::SmartComponent notAPopup("MessagePopup");
    shared.GetComponents()["MessagePopup"] = &notAPopup;
    EXPECT_EQ(error(), "[loader] Mandatory component MessagePopup has wrong type.");
    shared.GetComponents().erase("MessagePopup");
    const auto quiet = Make(R"(show-message-popup="0")");
    EXPECT_NO_THROW(quiet->InitAfterAllGUILoaded(shared)) << "no popup asked, none looked for";
}

TEST_F(SampleLoaderTest, TheButtonLookOfTheNodeApplies)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<sampleloader param="7" is-icon="true" icon-font="DejaVu Sans" icon-text="L" switch="1" switch-w="10" switch-h="4"/>)")));
    const auto loader = SampleLoader::Create(*documents.back()->GetFirstElement(), "loader", shared);
    EXPECT_TRUE(loader->HasIcon());
    EXPECT_EQ(loader->GetIconText(), "L");
    EXPECT_TRUE(loader->GetSwitch().mEnabled);
    EXPECT_EQ(loader->GetSwitch().mWidth, 10.0f);

    documents.push_back(
        std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(R"(<sampleloader param="7"/>)")));
    const auto plain = SampleLoader::Create(*documents.back()->GetFirstElement(), "plain", shared);
    EXPECT_FALSE(plain->HasIcon());
    EXPECT_FALSE(plain->GetSwitch().mEnabled);
}

TEST_F(SampleLoaderTest, CheckedLoadsKeepToTheDurationBounds)
{
    TempFolder temp("loader");
    const std::string shortFile = (temp / "short.wav").string();
    const std::string longFile = (temp / "long.wav").string();
    const std::string exact = (temp / "exact.wav").string();
    const std::string empty = (temp / "empty.wav").string();
    JuceVelmoraLib::Testing::WriteTestWav(shortFile, 3000, 10000); // 0.3 s
    JuceVelmoraLib::Testing::WriteTestWav(longFile, 31000, 1000);  // 31 s
    JuceVelmoraLib::Testing::WriteTestWav(exact, 300009, 10000);   // 30000.9 ms
    JuceVelmoraLib::Testing::WriteTestWav(empty, 0, 10000);

    const auto loader = Make("min-duration=\"500\" max-duration=\"30000\"");
    EXPECT_FALSE(loader->LoadSampleChecked(shortFile));
    EXPECT_FALSE(loader->LoadSampleChecked(longFile));
    EXPECT_FALSE(loader->LoadSampleChecked(empty));
    EXPECT_FALSE(loader->LoadSampleChecked((temp / "missing.wav").string()));
    ASSERT_EQ(loader->mShown.size(), 4u);
    EXPECT_EQ(loader->mShown[0], "Sample is shorter than 0.5 seconds ");
    EXPECT_EQ(loader->mShown[1], "Sample is longer than 30 seconds ");
    EXPECT_TRUE(loader->mShown[2].starts_with("An error happened while opening the sample. "));
    EXPECT_GT(loader->mShown[3].size(), std::string("An error happened while opening the sample. ").size());
    EXPECT_TRUE(manager.mRequests.empty());

    EXPECT_TRUE(loader->LoadSampleChecked(exact));
    EXPECT_EQ(manager.mRequests.back().second, exact);

    // An empty path unloads without looking at the last file's figures.
    EXPECT_TRUE(loader->LoadSampleChecked(""));
    EXPECT_EQ(manager.mRequests.back().second, "");

    const auto quiet = Make("min-duration=\"500\" show-message-popup=\"false\"");
    EXPECT_FALSE(quiet->LoadSampleChecked(shortFile));
    EXPECT_TRUE(quiet->mShown.empty());
}

TEST_F(SampleLoaderTest, ClearingComparesPathComponents)
{
    const auto loader = Make();
    const std::vector<std::tuple<std::string, std::string, bool, bool>> cases = {
        // sample text, deleted path, folder flag, unloaded
        {"Drums/Kick.wav", "/Samples/Drums", true, true},
        {"Drums/Kick.wav", "/Samples", true, true},
        {"Drums/Kick.wav", "/Samples/Dr", true, false},
        {"Drums/Kick.wav", "/Samples/Drums/Kick.wav", false, true},
        {"Drums/Kick.wav", "/Samples/Drums/Kick", false, false},
        {"Drums/Kick.wav", "/Samples/Drums/Sub", true, false},
        {"", "/Samples", false, true},
        {"", "/Samples", true, true},
    };
    for (const auto& [text, deleted, folder, unloaded] : cases)
    {
        SCOPED_TRACE(text + " / " + deleted);
        manager.mTexts[int(kObject)] = text;
        manager.mRequests.clear();
        loader->ClearIfMatch(deleted, folder, kObject);
        EXPECT_EQ(!manager.mRequests.empty(), unloaded);
    }
}

TEST_F(SampleLoaderTest, ClearingFindsTheDeletedFileOfARelativeRecord)
{
    // The file or its folder is gone, so the record no longer resolves: its text stands under each
    // sample folder.
    const auto loader = Make();
    manager.mResolveAnswer = ISamplesManager::kFileNotFound;
    const std::vector<std::tuple<std::string, std::string, bool, bool>> cases = {
        // sample text, deleted path, folder flag, unloaded
        {"Drums/Kick.wav", "/Samples/Drums", true, true},  {"Drums/Kick.wav", "/User/Drums/Kick.wav", false, true},
        {"Drums/Kick.wav", "/User", true, true},           {"Drums/Kick.wav", "/Samples/Dr", true, false},
        {"Drums/Kick.wav", "/Other/Drums", true, false},   {"Kick.wav", "/Samples/Drums", true, false},
        {"/Elsewhere/Kick.wav", "/Elsewhere", true, true}, {"/Elsewhere/Kick.wav", "/Samples/Elsewhere", true, false},
    };
    for (const auto& [text, deleted, folder, unloaded] : cases)
    {
        SCOPED_TRACE(text + " / " + deleted);
        manager.mTexts[int(kObject)] = text;
        manager.mRequests.clear();
        loader->ClearIfMatch(deleted, folder, kObject);
        EXPECT_EQ(!manager.mRequests.empty(), unloaded);
    }
}

TEST_F(SampleLoaderTest, TheManagerGoingAwayLeavesTheLoaderInert)
{
    auto owned = std::make_unique<FakeSamplesManager>();
    shared.mSamplesManager = static_cast<ISamplesManager*>(owned.get());
    documents.push_back(
        std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString("<sampleloader param=\"7\"/>")));
    auto loader = SampleLoader::Create(*documents.back()->GetFirstElement(), "loader", shared);
    EXPECT_EQ(owned->GetListeners().count(loader.get()), 1u);
    owned.reset();
    EXPECT_EQ(loader->GetSamplesManager(), nullptr);
    loader->LoadSample("/x.wav");
    loader->ClearIfMatch("/", false, kObject);
    loader->InitAfterBuild();

    FakeSamplesManager next;
    loader->SamplesManagerReplaced(nullptr, &next);
    EXPECT_EQ(next.GetListeners().count(loader.get()), 1u);
    EXPECT_THROW(loader->SamplesManagerReplaced(&next, nullptr), CException);
}

TEST_F(SampleLoaderTest, StatusReportsOfItsParameterSetTheErrorState)
{
    const auto loader = Make();
    loader->SampleChanged(int(kOther), ISamplesManager::kFileNotFound, "/x/Other.wav");
    EXPECT_EQ(loader->GetErrorText(), "");
    loader->SampleChanged(int(kObject), ISamplesManager::kFileNotFound, "/x/Snare.wav");
    EXPECT_EQ(loader->GetErrorText(), "Error");
    EXPECT_EQ(ShortName(), std::string("Snare") + std::string(11, '\0'));

    // After the build a stored sample that cannot be found shows at once.
    manager.mTexts[int(kObject)] = "Drums/Gone.wav";
    manager.mResolveAnswer = ISamplesManager::kFileNotFound;
    const auto rebuilt = Make();
    rebuilt->InitAfterBuild();
    EXPECT_EQ(rebuilt->GetErrorText(), "Error");
}

} // namespace
