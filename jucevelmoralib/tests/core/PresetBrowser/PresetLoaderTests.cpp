#include "jucevelmoralib/src/core/PresetBrowser/PresetLoader.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetParamWrapper.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {
namespace {

using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

// A browser controller that writes down the hooks a load calls.
class RecordingBrowser : public PresetBrowserController
{
public:
    RecordingBrowser(IPresetManager* inManager, std::vector<std::string>& ioCalls)
        : PresetBrowserController("", inManager, {}), mCalls(ioCalls)
    {
    }
    void UpdateTimeLastOpen(const PresetLoader::PresetToLoadInfo& inInfo) override
    {
        mCalls.push_back("opened " + inInfo.mPresetPath);
    }
    void OnPresetLoaded(bool inIntoPart) override { mCalls.push_back(inIntoPart ? "loaded part" : "loaded"); }

private:
    std::vector<std::string>& mCalls;
};

// A manager without a controller that records what the loader asks of it.
class LoaderTestManager : public IPresetManager
{
public:
    bool Load(const PresetData& inPreset, const PresetLoader::PresetToLoadInfo& inInfo) override
    {
        mLoaded.push_back(inPreset);
        mCalls.push_back("load " + inPreset.mId.mName + " slot " + std::to_string(inInfo.mSlot));
        return mLoadAnswer;
    }
    void OnPresetLoadStart(int inSlot) override { mCalls.push_back("start " + std::to_string(inSlot)); }
    bool IsUserPresetAllowed(const PresetDataId& /*inId*/) const override { return mUserPresetsAllowed; }
    bool ConvertQuillBaySlotToPluginSingle(PresetData& ioPreset, int inPart, bool /*inFlag*/) override
    {
        mCalls.push_back("to single " + std::to_string(inPart));
        ioPreset.mId.mInstrumentKey = mConvertedKey;
        return true;
    }
    bool ConvertPresetToQuillBaySlot(PresetData& ioPreset, int inSlot, bool inPartLoad) override
    {
        mCalls.push_back("to part " + std::to_string(inSlot) + (inPartLoad ? " part load" : " whole"));
        return !mConvertForReal || IPresetManager::ConvertPresetToQuillBaySlot(ioPreset, inSlot, inPartLoad);
    }
    bool mConvertForReal = false;

    std::vector<std::string> mCalls;
    std::vector<PresetData> mLoaded;
    bool mLoadAnswer = true;
    bool mUserPresetsAllowed = true;
    int32_t mConvertedKey = 7;
};

// A wrapper that writes down the change source and what it applies.
class RecordingWrapper : public IPresetParamWrapper
{
public:
    void SetChangeSourceStateRestore() override { mCalls.push_back("source restore"); }
    void SetChangeSourcePresetLoad() override { mCalls.push_back("source preset"); }
    bool ApplyPreset(const PresetData& inPreset, uint32_t inSlot, bool inAsync) override
    {
        mCalls.push_back("apply " + inPreset.mId.mName + " " + std::to_string(inSlot) + (inAsync ? " async" : ""));
        return true;
    }
    void ApplyParamFromPreset(const PresetData&, uint32_t) override {}
    void StoreParamInPreset(PresetData&, uint32_t) override {}
    std::string GetParamDisplayName(uint32_t) const override { return {}; }
    std::string GetParamName(uint32_t) const override { return {}; }
    int32_t GetParamGroup(uint32_t) const override { return -1; }
    std::vector<uint32_t> GetParamIds(uint32_t, int32_t) const override { return {}; }
    std::string GetInstrumentVersion(int32_t) const override { return {}; }

    std::vector<std::string> mCalls;
};

PresetData Preset(const std::string& inName, int32_t inKey, const std::string& inVersion)
{
    PresetData preset;
    preset.mId = PresetDataId(inName, "Bank", 0);
    preset.mId.mInstrumentKey = inKey;
    preset.mId.mInstrumentVersion = inVersion;
    preset.mFloatValues = {{"Cutoff", 0.25f}};
    return preset;
}

bool Has(const std::vector<std::string>& inCalls, const std::string& inCall)
{
    return std::find(inCalls.begin(), inCalls.end(), inCall) != inCalls.end();
}

class PresetLoaderTest : public ::testing::Test
{
protected:
    PresetLoaderTest()
    {
        mManager.SetPresetBrowserController(std::make_unique<RecordingBrowser>(&mManager, mManager.mCalls));
    }

    std::string WritePreset(const PresetData& inPreset)
    {
        const std::string path = (mFolder / (inPreset.mId.mName + ".preset")).string();
        EXPECT_TRUE(WritePresetFile(path, inPreset));
        return path;
    }

    PresetLoader::PresetToLoadInfo Request(const std::string& inPath, uint32_t inSlot = 0)
    {
        PresetLoader::PresetToLoadInfo info;
        info.mPresetPath = inPath;
        info.mSlot = inSlot;
        info.mInstrumentKey = 13;
        // The file's place is a test folder, not a bank folder.
        info.mReadOptions = 0;
        return info;
    }

    TempFolder mFolder{"preset-loader"};
    LoaderTestManager mManager;
    PresetLoader mLoader{mManager};
};

//--- Preparation

TEST_F(PresetLoaderTest, PreparationRefusesWithItsCodeAndTextAndLowersTheLoadingFlag)
{
    struct Case
    {
        const char* mWhat;
        PresetData mPreset; // written unless mMissing
        bool mMissing = false;
        bool mUnreadable = false;
        bool mUserPresetsAllowed = true;
        int32_t mForbidden = -1;
        int mCode;
        std::string mLog; // "" when nothing is logged at error level
        bool mDataBlank;  // the record afterwards: blank, else the preset read (or untouched)
    };
    const Case cases[] = {
        {"missing file", Preset("Missing", 13, "2.0"), true, false, true, -1, 1,
         "Error preset file does not exist at path: ", false},
        {"unreadable file", Preset("Garbage", 13, "2.0"), false, true, true, -1, 2, "Error could not read preset file",
         true},
        {"newer major version", Preset("Newer", 13, "3.1.0"), false, false, true, -1, 2,
         "Error instrument preset version mismatch: 3 > 2", true},
        {"same major version", Preset("Same", 13, "2.13.4"), false, false, true, -1, 0, "", false},
        {"no version number", Preset("Letters", 13, "x.1"), false, false, true, -1, 2,
         // followed directly by std::stoi's text
         "Error while checking if the current plugin's version is compatible with the preset's versionstoi", true},
        {"version without a dot is not compared", Preset("NoDot", 13, "3"), false, false, true, -1, 0, "", false},
        {"a key outside the table has major 0", Preset("Outside", 200, "1.0"), false, false, true, -1, 2,
         "Error instrument preset version mismatch: 1 > 0", true},
        {"user preset refused", Preset("User", 13, "2.0"), false, false, false, -1, 3, "Error user preset not allowed",
         true},
        {"forbidden instrument", Preset("Forbidden", 13, "2.0"), false, false, true, 13, 2,
         "Error preset includes forbidden instrument: Tessary", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        LogCapture log;
        mManager.mUserPresetsAllowed = c.mUserPresetsAllowed;
        mLoader.mForbiddenInstruments.clear();
        if (c.mForbidden >= 0)
            mLoader.mForbiddenInstruments.insert(c.mForbidden);
        std::string path = (mFolder / "missing.preset").string();
        if (c.mUnreadable)
        {
            path = (mFolder / "garbage.preset").string();
            std::ofstream(path) << "not an archive";
        }
        else if (!c.mMissing)
        {
            path = WritePreset(c.mPreset);
        }

        PresetData data = Preset("Before", 4, "1.0");
        EXPECT_EQ(mLoader.InitPresetToLoad(Request(path), data, false), c.mCode);
        EXPECT_EQ(mLoader.IsLoadInProgress(), c.mCode == 0) << "only a prepared preset keeps the flag raised";
        EXPECT_EQ(mLoader.GetPresetToLoad(), Request(path));

        bool errorLogged = false;
        for (const std::string& line : log.Messages())
            errorLogged = errorLogged || (!c.mLog.empty() && line.find(c.mLog) != std::string::npos);
        if (!c.mLog.empty())
        {
            EXPECT_TRUE(errorLogged) << c.mLog;
        }
        if (c.mMissing)
        {
            EXPECT_TRUE(log.Contains(path));
            EXPECT_EQ(data, Preset("Before", 4, "1.0")) << "a missing file leaves the record alone";
        }
        else if (c.mDataBlank)
        {
            EXPECT_EQ(data, PresetData());
        }
        else
        {
            EXPECT_EQ(data.mId.mName, c.mPreset.mId.mName);
        }
    }
}

TEST_F(PresetLoaderTest, AWholePresetIsPreparedAndHandedOverWithTheBrowserHooks)
{
    const std::string path = WritePreset(Preset("Lead", 13, "2.1"));
    mManager.mCalls.clear();

    mLoader.RequestLoad(Request(path));

    // The opening is stamped once the preset has been handed over: the library may be busy.
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"start 0", "load Lead slot 0", "loaded", "opened " + path}));
    ASSERT_EQ(mManager.mLoaded.size(), 1u);
    EXPECT_EQ(mManager.mLoaded[0].mFloatValues.at("Cutoff"), 0.25f);
    EXPECT_EQ(mLoader.GetLoadedPresetPath(), path);
    EXPECT_FALSE(mLoader.IsLoadInProgress());
    EXPECT_FALSE(mManager.IsPresetModified());
}

TEST_F(PresetLoaderTest, HandOverRules)
{
    PresetData named = Preset("Pad", 13, "2.0");
    PresetData noBank = named;
    noBank.mId.mBank.clear();

    // No bank, or a whole load without a path: refused before the manager is asked.
    EXPECT_FALSE(mLoader.ApplyPresetToLoad(Request("/x.preset"), noBank));
    EXPECT_FALSE(mLoader.ApplyPresetToLoad(Request(""), named));
    EXPECT_TRUE(mManager.mLoaded.empty());
    EXPECT_FALSE(mLoader.IsLoadInProgress());

    // Asynchronous: the loader finishes nothing itself.
    mManager.mCalls.clear();
    auto async = Request("/a.preset");
    async.mAsync = true;
    async.mLoadAsModified = true;
    EXPECT_TRUE(mLoader.ApplyPresetToLoad(async, named));
    EXPECT_EQ(mManager.mCalls, std::vector<std::string>{"load Pad slot 0"});
    EXPECT_FALSE(mManager.IsPresetModified());

    // Synchronous, as modified: the mark and its listeners, then the browser's hook; a failed load too.
    struct ModifiedListener : IPresetManager::IListener
    {
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override {}
        void OnPresetModifiedChanged() override { ++mCount; }
        int mCount = 0;
    } listener;
    mManager.AddListener(&listener);
    mManager.mLoadAnswer = false;
    mManager.mCalls.clear();
    auto modified = Request("/m.preset", 2);
    modified.mLoadAsModified = true;
    EXPECT_FALSE(mLoader.ApplyPresetToLoad(modified, named));
    EXPECT_TRUE(mManager.IsPresetModified());
    EXPECT_EQ(listener.mCount, 1);
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"load Pad slot 2", "loaded part"}));
    mManager.RemoveListener(&listener);

    // No browser controller after a synchronous load: the load still succeeds, nothing is thrown.
    mManager.SetPresetBrowserController(nullptr);
    mManager.mLoadAnswer = true;
    bool loaded = false;
    EXPECT_NO_THROW(loaded = mLoader.ApplyPresetToLoad(Request("/s.preset"), named));
    EXPECT_TRUE(loaded);
}

TEST_F(PresetLoaderTest, APartWithoutAFileIsRemovedFromTheCurrentPreset)
{
    mManager.mCurrentPreset = Preset("", 1, "4.0");
    mManager.mCurrentPreset.mId.mMode = 0;
    mManager.mCurrentPreset.mChildren = {PresetDataId("One", "B", 0), PresetDataId("Two", "B", 0)};
    mManager.mCurrentPreset.mChildLists = {{PresetDataId("x", "y", 0)}, {PresetDataId("z", "w", 0)}};
    mManager.mCurrentPreset.mFloatValues = {{"_Slot1_Cutoff", 0.1f}, {"_Slot2_Cutoff", 0.2f}, {"Volume", 1.0f}};
    LogCapture log;

    PresetData data;
    EXPECT_EQ(mLoader.InitPresetToLoad(Request((mFolder / "none.preset").string(), 2), data, false), 0);

    EXPECT_EQ(data.mId.mName, "Tmp");
    EXPECT_EQ(data.mId.mMode, 1);
    EXPECT_EQ(data.mChildren[0].mName, "One");
    EXPECT_EQ(data.mChildren[1], PresetDataId());
    EXPECT_TRUE(data.mChildLists[1].empty());
    EXPECT_EQ(data.mFloatValues, (std::map<std::string, float>{{"_Slot1_Cutoff", 0.1f}, {"Volume", 1.0f}}));
    EXPECT_FALSE(mManager.IsPresetModified()) << "not before the load's undo record began";
    EXPECT_TRUE(mLoader.ApplyPresetToLoad(Request((mFolder / "none.preset").string(), 2), data));
    EXPECT_TRUE(mManager.IsPresetModified());
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

TEST_F(PresetLoaderTest, APlaylistPresetOfAMultiPartProductBecomesItsFirstPart)
{
    PresetData playlist = Preset("Playlist", 1, "4.0");
    playlist.mId.SetPlaylistPreset(4);
    const std::string path = WritePreset(playlist);

    // The first part is another instrument: converted, then refused with both lines.
    {
        LogCapture log;
        PresetData data;
        EXPECT_EQ(mLoader.InitPresetToLoad(Request(path), data, false), 2);
        EXPECT_TRUE(
            log.Contains("Loading a playlist Quill Bay preset into a single product: automatic conversion done"));
        EXPECT_TRUE(log.Contains("Preset converted coming from instrument Instrument 07"));
        EXPECT_EQ(data.mId.mInstrumentKey, 7) << "the converted record stays";
        EXPECT_FALSE(mLoader.IsLoadInProgress());
    }
    // The first part is this product: ready.
    LogCapture quiet;
    mManager.mConvertedKey = 13;
    PresetData data;
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(path), data, false), 0);
    EXPECT_TRUE(Has(mManager.mCalls, "to single 1"));
}

TEST_F(PresetLoaderTest, MultiPartConversionsOfPartAndWholeLoads)
{
    const std::string path = WritePreset(Preset("Single", 13, "2.0"));
    PresetData data;

    // A part load takes the part's form; once handed over, it marks the current preset modified, a
    // refused one not.
    EXPECT_EQ(mLoader.InitPresetToLoad(Request(path, 1), data, false), 0);
    EXPECT_TRUE(Has(mManager.mCalls, "to part 1 part load"));
    EXPECT_FALSE(mManager.IsPresetModified());
    mManager.mLoadAnswer = false;
    EXPECT_FALSE(mLoader.ApplyPresetToLoad(Request(path, 1), data));
    EXPECT_FALSE(mManager.IsPresetModified());
    mManager.mLoadAnswer = true;
    EXPECT_TRUE(mLoader.ApplyPresetToLoad(Request(path, 1), data));
    EXPECT_TRUE(mManager.IsPresetModified());

    // A single preset opened whole in a multi-part product becomes its part 1.
    mManager.mCalls.clear();
    auto whole = Request(path);
    whole.mInstrumentKey = 60;
    EXPECT_EQ(mLoader.InitPresetToLoad(whole, data, false), 0);
    EXPECT_TRUE(Has(mManager.mCalls, "to part 1 whole"));

    // Converted for real, it takes the effect selectors of its part's instrument.
    mManager.mConvertForReal = true;
    PresetData converted;
    EXPECT_EQ(mLoader.InitPresetToLoad(whole, converted, false), 0);
    EXPECT_EQ(converted.mId.mInstrumentKey, 60);
    EXPECT_FLOAT_EQ(converted.mFloatValues["FX1_SELECTOR"], 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(converted.mFloatValues["FX2_SELECTOR"], 4.0f / 12.0f);
}

//--- LoadPreset

TEST_F(PresetLoaderTest, LoadPresetTagsTheSourceFirstAndTimesTheApplication)
{
    RecordingWrapper wrapper;
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("timing", CLog::kInfo);

    PresetData unnamed = Preset("", 13, "2.0");
    EXPECT_FALSE(PresetLoader::LoadPreset(unnamed, 0, wrapper, true, false));
    EXPECT_EQ(wrapper.mCalls, std::vector<std::string>{"source restore"});
    EXPECT_TRUE(log.Contains("can not load a preset that has no bank nor preset name : "));

    wrapper.mCalls.clear();
    EXPECT_TRUE(PresetLoader::LoadPreset(Preset("Keys", 13, "2.0"), 2, wrapper, false, true));
    EXPECT_EQ(wrapper.mCalls, (std::vector<std::string>{"source preset", "apply Keys 2 async"}));
    EXPECT_TRUE(log.Contains("PresetLoader::LoadPreset " + Preset("Keys", 13, "2.0").Describe() + " : "));
}

TEST(PresetLoaderKeys, OnlyTheThreeMultiPartProductsCount)
{
    for (uint32_t key : {1u, 50u, 60u})
        EXPECT_TRUE(PresetLoader::IsMultiPartKey(key)) << key;
    for (uint32_t key : {0u, 13u, 61u, 1000u})
        EXPECT_FALSE(PresetLoader::IsMultiPartKey(key)) << key;
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
