// The samples manager: creation from its node, resolution, stored records and the engine's paths.

#include "Samples/SamplesManager.h"

#include "FakeActionController.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::Testing::FakeActionController;
namespace fs = std::filesystem;

namespace {

using AudioSample = ISamplesManager::AudioSample;

constexpr ParamId kSample = 10;
constexpr ParamId kPath = 11;
constexpr ParamId kSample2 = 12;
constexpr ParamId kPath2 = 13;

void Touch(const fs::path& inPath)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << "RIFF";
}

std::string DataText(const FakeActionController& inController, ParamId inId)
{
    const auto [bytes, size] = inController.GetParamData(inId);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

struct Status
{
    int mId;
    unsigned mStatus;
    std::string mPath;
    bool operator==(const Status&) const = default;
};

struct Listener : ISamplesManager::IListener
{
    std::vector<Status> mStatuses;
    std::vector<std::pair<ISamplesManager*, ISamplesManager*>> mReplacements;
    int mRemoved = 0;
    void SampleChanged(int inId, unsigned inStatus, const std::string& inPath) override
    {
        mStatuses.push_back({inId, inStatus, inPath});
    }
    void SamplesManagerDeleted(ISamplesManager*) override { ++mRemoved; }
    void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) override
    {
        mReplacements.emplace_back(inOld, inNew);
    }
};

class SamplesManagerTest : public ::testing::Test
{
protected:
    SamplesManagerTest()
    {
        mController.AddData(kSample, "sample-1", 0);
        mController.AddData(kPath, "path-1", 0);
        mController.AddData(kSample2, "sample-2", 0);
        mController.AddData(kPath2, "path-2", 0);
        fs::create_directories(mFactory);
    }

    std::unique_ptr<SamplesManager> Make(std::string_view inNode, uint32_t inInstrument = 0,
                                         IActionController* inController = nullptr)
    {
        const auto document = xml_tools::ParseString(inNode);
        return CreateSamplesManager(document.GetFirstElement(), mController.Resolver(),
                                    inController != nullptr ? inController : &mController, mShared,
                                    {inInstrument, mFactory.string()});
    }

    std::unique_ptr<SamplesManager> MakeDefault(std::string_view inAttributes = {})
    {
        return Make("<samplesmanager " + std::string(inAttributes) +
                    "><sample param=\"sample-1\" processor_param=\"path-1\" export-subfolder=\"Kits\"/>"
                    "<sample param=\"sample-2\" processor_param=\"path-2\"/></samplesmanager>");
    }

    AudioSample Stored(ParamId inId) { return ISamplesManager::DeserializeAudioSample(DataText(mController, inId)); }

    FakeActionController mController;
    DeclarativeUI::BasicShared mShared;
    TempFolder mTemp{"samples"};
    fs::path mRoot = fs::canonical(mTemp.Path());
    fs::path mFactory = mRoot / "Samples" / "Piano";
};

TEST_F(SamplesManagerTest, CreationRefusesBadNodesAndMissingServices)
{
    const std::pair<std::string, std::string> refused[] = {
        {"<samplesmanager><other/></samplesmanager>", "[SAMPLES MANAGER] unknown tag name other"},
        {"<samplesmanager><sample param=\"sample-1\"/></samplesmanager>",
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
        {"<samplesmanager><sample param=\"nope\" processor_param=\"path-1\"/></samplesmanager>",
         "[SAMPLES MANAGER] unknown parameter nope"},
    };
    for (const auto& [node, text] : refused)
    {
        try
        {
            Make(node);
            ADD_FAILURE() << node;
        }
        catch (const CException& e)
        {
            EXPECT_EQ(e.GetText(), text);
        }
    }
    EXPECT_TRUE(mController.DumpListeners().empty());

    const auto textOf = [](auto&& inCall) -> std::string
    {
        try
        {
            inCall();
        }
        catch (const CException& e)
        {
            return e.GetText();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return {};
    };
    EXPECT_EQ(textOf([&] { CreateSamplesManager(nullptr, mController.Resolver(), &mController, mShared, {}); }),
              "No samplesmanager node.");
    EXPECT_NE(textOf([&] { Make("<samplesmanager/>", 13); }).find("add the current instrumentId"), std::string::npos);
    EXPECT_EQ(textOf([&] { Make("<samplesmanager/>", 15); }), "");
    EXPECT_EQ(textOf(
                  [&]
                  {
                      const auto document = xml_tools::ParseString("<samplesmanager/>");
                      CreateSamplesManager(document.GetFirstElement(), mController.Resolver(), nullptr, mShared, {});
                  }),
              "[SamplesManager] Controller not initialized");
    mController.mPresetSamples = {false, false, {}};
    EXPECT_EQ(textOf([&] { Make("<samplesmanager/>"); }), "[SamplesManager] Preset Manager not initialized");
    mController.mPresetSamples = {true, false, {}};
    EXPECT_EQ(textOf([&] { Make("<samplesmanager/>"); }), "The preset Browser Controller hasn't been created yet");
}

TEST_F(SamplesManagerTest, ReadsItsNodeAndRegistersTheFolders)
{
    mController.mPresetSamples = {true, true, (mRoot / "User").string()};
    const auto manager = MakeDefault("extension=\".wav;.sfz\" ignore-export-ext=\".sfz;;x\" full-inapp-export=\"2\"");
    EXPECT_EQ(manager->GetSampleParameters(), (std::vector<ParamId>{kSample, kSample2}));
    EXPECT_EQ(manager->GetProcessorPathParameters(), (std::vector<ParamId>{kPath, kPath2}));
    EXPECT_EQ(manager->GetSampleExtensions(), (std::vector<std::string>{".wav", ".sfz"}));
    EXPECT_EQ(manager->GetIndexer().GetCount(), 2);
    EXPECT_EQ(manager->GetUserFolderIndex(), 1);
    EXPECT_EQ(manager->GetSampleRoots().size(), 2u);
    EXPECT_EQ(mController.DumpListeners(), (std::map<ParamId, size_t>{{10, 1}, {11, 1}, {12, 1}, {13, 1}}));

    const SampleExportHelper helper = manager->GetSampleExportHelper();
    EXPECT_EQ(helper.mSampleParamNames, (std::vector<std::string>{"sample-1", "sample-2"}));
    EXPECT_EQ(helper.mProcessorParamNames, (std::vector<std::string>{"path-1", "path-2"}));
    EXPECT_EQ(helper.mExportSubfolders, (std::vector<std::string>{"Kits", ""}));
    EXPECT_EQ(helper.mIgnoredExportExtensions, (std::vector<std::string>{".sfz", "", "x"}));
    EXPECT_TRUE(helper.mFullInAppExport);
    EXPECT_EQ(helper.mFactorySamplesFolder, mFactory.string());

    EXPECT_EQ(MakeDefault()->GetSampleExtensions(), std::vector<std::string>{".wav"});
}

TEST_F(SamplesManagerTest, ExtensionsAreComparedInLowerCase)
{
    Touch(mFactory / "kick.WAV");
    Touch(mFactory / "pad.sfz");
    std::string out;
    const auto listed = MakeDefault("extension=\".wav;.sfz\"");
    EXPECT_EQ(listed->ResolveSamplePath(AudioSample("kick.WAV", 0, 0), out), ISamplesManager::kSuccess);
    EXPECT_EQ(out, (mFactory / "kick.WAV").string());
    EXPECT_EQ(listed->ResolveSamplePath(AudioSample("pad.sfz", 0, 0), out), ISamplesManager::kSuccess);
    EXPECT_EQ(MakeDefault()->ResolveSamplePath(AudioSample("pad.sfz", 0, 0), out),
              ISamplesManager::kInvalidFileNameFormat);
    EXPECT_EQ(MakeDefault("extension=\".WAV\"")->ResolveSamplePath(AudioSample("kick.WAV", 0, 0), out),
              ISamplesManager::kInvalidFileNameFormat);
}

TEST_F(SamplesManagerTest, FactoryFilesAreStoredRelativeAndFoundAfterTheFolderMoved)
{
    Touch(mFactory / "Factory" / "Keys" / "c3.wav");
    const auto manager = MakeDefault();
    ASSERT_EQ(manager->SetSamplePath((mFactory / "Factory" / "Keys" / "c3.wav").string(), kSample, true),
              ISamplesManager::kSuccess);
    const AudioSample stored = Stored(kSample);
    EXPECT_EQ(stored.GetText(), "Factory/Keys/c3.wav");
    EXPECT_EQ(stored.mRootIndex, 0);
    EXPECT_EQ(stored.mState, 0);
    EXPECT_EQ(DataText(mController, kPath), (mFactory / "Factory" / "Keys" / "c3.wav").string() + '\0');

    const fs::path moved = mRoot / "Elsewhere";
    fs::rename(mFactory, moved);
    manager->SetSamplesFolder(0, moved.string());
    std::string out;
    EXPECT_EQ(manager->ApplyAudioSample(stored, kSample, false, out), ISamplesManager::kSuccess);
    EXPECT_EQ(out, (moved / "Factory" / "Keys" / "c3.wav").string());
    EXPECT_EQ(DataText(mController, kPath), out);
}

TEST_F(SamplesManagerTest, ASiblingFolderWithALongerNameIsStoredAbsolute)
{
    const fs::path sibling = mRoot / "Samples" / "Piano 2" / "a.wav";
    Touch(sibling);
    const auto manager = MakeDefault();
    ASSERT_EQ(manager->SetSamplePath(sibling.string(), kSample, false), ISamplesManager::kSuccess);
    EXPECT_EQ(Stored(kSample).GetText(), sibling.string());
    EXPECT_EQ(Stored(kSample).mRootIndex, -1);
    std::string out;
    EXPECT_EQ(manager->ResolveSamplePath(Stored(kSample), out), ISamplesManager::kSuccess);
    EXPECT_EQ(out, sibling.string());
}

TEST_F(SamplesManagerTest, PathLengthLimits)
{
    const auto manager = MakeDefault();
    const std::string base = (mFactory / "").string();
    const std::string path259 = base + std::string(259 - base.size() - 4, 'a') + ".wav";
    ASSERT_EQ(path259.size(), 259u);
    EXPECT_EQ(manager->SetSamplePath(path259, kSample, true), ISamplesManager::kSuccess);
    EXPECT_EQ(DataText(mController, kPath), path259 + '\0');
    EXPECT_EQ(manager->SetSamplePath(path259 + "x", kSample, true), ISamplesManager::kPathTooLong);
    EXPECT_EQ(DataText(mController, kPath), "");
    EXPECT_EQ(manager->SetProcessorPath(path259, kPath2), ISamplesManager::kSuccess);
    EXPECT_EQ(manager->SetProcessorPath(path259 + "x", kPath2), ISamplesManager::kPathTooLong);
    EXPECT_EQ(DataText(mController, kPath2), "");

    // A record text that would be cut is refused rather than stored wrong.
    const std::string outside = "/" + std::string(300, 'o') + ".wav";
    const AudioSample before = Stored(kSample);
    EXPECT_EQ(manager->SetSamplePath(outside, kSample, false), ISamplesManager::kPathTooLong);
    EXPECT_EQ(Stored(kSample).GetText(), before.GetText());

    EXPECT_EQ(manager->SetSamplePath("", kSample, true), ISamplesManager::kEmptySample);
    EXPECT_EQ(manager->SetSamplePath("/x.wav", 999, true), ISamplesManager::kInternalError);
    std::string out;
    EXPECT_EQ(manager->ApplyAudioSample(AudioSample("x.wav", 0, 0), 999, true, out), ISamplesManager::kInternalError);
}

TEST_F(SamplesManagerTest, OnlyRegularSampleFilesReachTheEngine)
{
    const fs::path fifo = mRoot / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(mRoot / "folder.wav");
    Touch(mRoot / "outside.wav");
    Touch(mFactory / "Factory" / "ok.wav");
    Touch(mRoot / "key.pem");
    const auto manager = MakeDefault();
    std::string out;
    const std::pair<AudioSample, unsigned> cases[] = {
        {AudioSample(fifo.string(), 0, -1), ISamplesManager::kFileNotFound},
        {AudioSample((mRoot / "folder.wav").string(), 0, -1), ISamplesManager::kFileNotFound},
        {AudioSample((mRoot / "key.pem").string(), 0, -1), ISamplesManager::kFileNotFound},
        {AudioSample("../outside.wav", 0, 0), ISamplesManager::kFileNotFound},
        {AudioSample("Factory/../../../outside.wav", 0, 0), ISamplesManager::kFileNotFound},
        {AudioSample("./Factory//ok.wav", 0, 0), ISamplesManager::kSuccess},
        {AudioSample("", 0, 0), ISamplesManager::kEmptySample},
    };
    for (const auto& [sample, status] : cases)
        EXPECT_EQ(manager->ResolveSamplePath(sample, out), status) << sample.GetText();
}

TEST_F(SamplesManagerTest, ParameterChangesKeepThePairInStepAndTellTheListeners)
{
    Touch(mFactory / "kick.wav");
    const auto manager = MakeDefault();
    Listener listener;
    manager->AddListener(&listener);

    mController.SetParamValue(
        ChangeSource::kHost, kSample,
        ParamValue::FromText(ISamplesManager::SerializeAudioSample(AudioSample("kick.wav", 0, 0))));
    EXPECT_EQ(DataText(mController, kPath), (mFactory / "kick.wav").string());
    ASSERT_EQ(listener.mStatuses.size(), 1u);
    EXPECT_EQ(listener.mStatuses[0], (Status{int(kSample), 0, (mFactory / "kick.wav").string()}));

    // The engine names a bare file: the processor path is completed and the record follows.
    Touch(mFactory / "snare.wav");
    listener.mStatuses.clear();
    const size_t before = mController.mChanges.size();
    mController.SetParamValue(ChangeSource::kEngine, kPath, ParamValue::FromText(std::string("snare.wav") + '\0'));
    EXPECT_EQ(DataText(mController, kPath), (mFactory / "snare.wav").string() + '\0');
    EXPECT_EQ(Stored(kSample).GetText(), "snare.wav");
    EXPECT_EQ(Stored(kSample).mRootIndex, 0);
    EXPECT_TRUE(listener.mStatuses.empty());
    // The manager's own writes do not come back to it: one record, one path.
    EXPECT_EQ(mController.mChanges.size(), before + 3);

    manager->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, CheckAndRefreshReportMissingSamples)
{
    const auto manager = MakeDefault();
    mController.SetParamValue(
        ChangeSource::kHost, kSample,
        ParamValue::FromText(ISamplesManager::SerializeAudioSample(AudioSample("/gone/a.wav", 0, -1))));
    mController.SetParamValue(ChangeSource::kHost, kSample2,
                              ParamValue::FromText(ISamplesManager::SerializeAudioSample(AudioSample("", 0, -1))));
    Listener listener;
    manager->AddListener(&listener);
    const std::string lastTried = (mFactory / "gone" / "a.wav").string();
    {
        LogCapture log;
        manager->CheckAllSamples();
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Missing sample: " + lastTried + ": File not found on filesystem"});
    }
    const std::vector<Status> expected = {{int(kSample), 6, lastTried}, {int(kSample2), 9, ""}};
    EXPECT_EQ(listener.mStatuses, expected);
    EXPECT_EQ(DataText(mController, kPath), "");

    listener.mStatuses.clear();
    const size_t changes = mController.mChanges.size();
    {
        LogCapture log;
        manager->RefreshAllSamples();
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(listener.mStatuses, expected);
    EXPECT_EQ(mController.mChanges.size(), changes);
    manager->RemoveListener(&listener);
}

TEST_F(SamplesManagerTest, DestroyingTheManagerTellsItsListenersAndUnregisters)
{
    auto manager = MakeDefault();
    Listener listener;
    manager->AddListener(&listener);
    manager.reset();
    EXPECT_EQ(listener.mRemoved, 1);
    EXPECT_TRUE(mController.DumpListeners().empty());
}

} // namespace
