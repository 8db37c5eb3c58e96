#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "jucevelmoralib/tests/core/Preset/PresetManagerTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::FakePresetController;
using Testing::RecordingListener;
using Testing::TestMessageQueue;

std::string ReadAll(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class PresetManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<PresetManager> MakeManager(IPresetController* inController)
    {
        PresetManager::Options options;
        options.mPoster = mQueue.Poster();
        options.mIsMessageThread = mQueue.ThreadCheck();
        options.mMarkerFolder = mMarkers.Path().string();
        return std::make_unique<PresetManager>(inController, std::move(options));
    }

    Velmora::Testing::TempFolder mMarkers;
    TestMessageQueue mQueue;
    FakePresetController mController;
    std::vector<RecordingListener::Call> mCalls;
};

// The listeners in the manager's set order (by address).
std::vector<const RecordingListener*> SetOrder(std::vector<const RecordingListener*> inListeners)
{
    std::sort(inListeners.begin(), inListeners.end(), std::less<const RecordingListener*>());
    return inListeners;
}

//--- Events

TEST_F(PresetManagerTest, EventsReachEveryListenerInSetOrderOnTheMessageThread)
{
    auto manager = MakeManager(&mController);
    RecordingListener first(mCalls), second(mCalls), third(mCalls);
    manager->AddListener(&third);
    manager->AddListener(&first);
    manager->AddListener(&second);
    manager->AddListener(&first); // once only
    manager->mNotifiedPresetId = PresetDataId("Pad", "Bank", 0);
    manager->mNotifiedSlot = 2;
    manager->mNotifiedPart = 4;

    manager->NotifyListeners(2);
    manager->NotifyListeners(1);
    manager->NotifyListeners(0);
    manager->NotifyListeners(3); // unknown: nothing
    manager->NotifyListeners(-1);

    EXPECT_EQ(mQueue.Pending(), 0u);
    ASSERT_EQ(mCalls.size(), 9u);
    const auto order = SetOrder({&first, &second, &third});
    const char* expected[] = {"manager", "current", "part"};
    for (size_t i = 0; i < mCalls.size(); ++i)
    {
        EXPECT_EQ(mCalls[i].mWhat, expected[i / 3]) << i;
        EXPECT_EQ(mCalls[i].mListener, order[i % 3]) << i;
    }
    EXPECT_EQ(mCalls[8].mId.mName, "Pad");
    EXPECT_EQ(mCalls[8].mSlot, 2);
    EXPECT_EQ(mCalls[8].mPart, 4);
}

TEST_F(PresetManagerTest, NotificationsFromAWorkerThreadArriveOnTheMessageThreadInOrder)
{
    auto manager = MakeManager(&mController);
    RecordingListener first(mCalls), second(mCalls);
    manager->AddListener(&first);
    manager->AddListener(&second);
    manager->mCurrentPresetId = PresetDataId("Lead", "User Bank", 0);

    std::thread worker(
        [&]
        {
            manager->NotifyListeners(0);
            manager->NotifyListeners(1);
            manager->NotifyListeners(2);
            manager->MarkCurrentPresetModified(1);
        });
    worker.join();

    EXPECT_TRUE(mCalls.empty()) << "nothing is delivered on the worker";
    EXPECT_TRUE(manager->IsPresetModified()) << "the mark itself is set at once";
    EXPECT_EQ(mQueue.RunAll(), 4u);

    const auto order = SetOrder({&first, &second});
    const char* expected[] = {"part", "current", "manager", "part"};
    ASSERT_EQ(mCalls.size(), 8u);
    for (size_t i = 0; i < mCalls.size(); ++i)
    {
        EXPECT_EQ(mCalls[i].mWhat, expected[i / 2]) << i;
        EXPECT_EQ(mCalls[i].mListener, order[i % 2]) << i;
        EXPECT_EQ(mCalls[i].mThread, mQueue.MessageThread()) << i;
    }
    // The mark's event carries the identity, the slot and no single part.
    EXPECT_EQ(mCalls[6].mId.mName, "Lead");
    EXPECT_EQ(mCalls[6].mSlot, 1);
    EXPECT_EQ(mCalls[6].mPart, -1);
}

TEST_F(PresetManagerTest, MarkingModifiedSendsEventZeroWithNoSinglePart)
{
    auto manager = MakeManager(&mController);
    manager->MarkCurrentPresetModified(0);
    EXPECT_TRUE(manager->IsPresetModified()) << "without listeners only the mark";

    RecordingListener listener(mCalls);
    manager->AddListener(&listener);
    manager->mCurrentPresetId = PresetDataId("Keys", "Bank", 0);
    manager->SetPresetModified(false);

    manager->MarkCurrentPresetModified(-1, 0, -1); // the mapping manager's form
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].mWhat, "part");
    EXPECT_EQ(mCalls[0].mId.mName, "Keys");
    EXPECT_EQ(mCalls[0].mSlot, 0);
    EXPECT_EQ(mCalls[0].mPart, -1);
    EXPECT_TRUE(manager->IsPresetModified());

    manager->OnParameterChanged(12, 0, 0);
    ASSERT_EQ(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[1].mPart, -1);
    EXPECT_EQ(manager->mNotifiedPart, -1);
}

TEST_F(PresetManagerTest, AListenerLeavingDuringAnEventIsNotCalledAgainAndOthersStillAre)
{
    auto manager = MakeManager(&mController);
    auto a = std::make_unique<RecordingListener>(mCalls);
    auto b = std::make_unique<RecordingListener>(mCalls);
    RecordingListener* firstInSet = std::min(a.get(), b.get());
    RecordingListener* secondInSet = std::max(a.get(), b.get());
    manager->AddListener(a.get());
    manager->AddListener(b.get());
    // The first one called removes the second before its turn, as a panel closing would.
    firstInSet->mOnCall = [&] { manager->RemoveListener(secondInSet); };

    manager->NotifyListeners(1);
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].mListener, firstInSet);
}

TEST_F(PresetManagerTest, EventsPostedFromAWorkerThreadFindNothingOnceTheManagerIsGone)
{
    auto manager = MakeManager(&mController);
    RecordingListener listener(mCalls);
    manager->AddListener(&listener);
    std::thread worker(
        [&]
        {
            manager->NotifyListeners(1);
            manager->MarkCurrentPresetModified(0);
            manager->StopAudioDemo();
        });
    worker.join();
    manager.reset();
    EXPECT_EQ(mQueue.RunAll(), 3u);
    EXPECT_TRUE(mCalls.empty());
}

//--- Owned objects and their texts

TEST_F(PresetManagerTest, MissingWrapperAndBrowserControllerThrowTheirTexts)
{
    auto manager = MakeManager(&mController);
    EXPECT_EQ(Velmora::Testing::ThrownText([&] { manager->EnsurePresetParamWrapper(); }),
              "You need to define a mPresetParamWrapper to use this function ");
    try
    {
        manager->GetPresetBrowserController();
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }

    manager->SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(*manager, mController));
    manager->SetPresetBrowserController(
        std::make_unique<PresetBrowserController>("db.db3", manager.get(), std::vector<std::string>{"Tessary"}));
    EXPECT_NO_THROW(manager->EnsurePresetParamWrapper());
    EXPECT_EQ(manager->GetPresetBrowserController()->GetPresetManager(), manager.get());
}

TEST_F(PresetManagerTest, InstallingAWrapperOrBrowserControllerDestroysThePreviousOne)
{
    struct CountedBrowser : PresetBrowserController
    {
        CountedBrowser(int& ioCount) : PresetBrowserController("", nullptr, {}), mCount(ioCount) {}
        ~CountedBrowser() override { ++mCount; }
        int& mCount;
    };
    struct CountedWrapper : PresetParamWrapper
    {
        CountedWrapper(IPresetManager& inManager, IPresetController& inController, int& ioCount)
            : PresetParamWrapper(inManager, inController), mCount(ioCount)
        {
        }
        ~CountedWrapper() override { ++mCount; }
        int& mCount;
    };
    int browsers = 0;
    int wrappers = 0;
    {
        auto manager = MakeManager(&mController);
        manager->SetPresetBrowserController(std::make_unique<CountedBrowser>(browsers));
        manager->SetPresetParamWrapper(std::make_unique<CountedWrapper>(*manager, mController, wrappers));
        manager->SetPresetBrowserController(std::make_unique<CountedBrowser>(browsers));
        manager->SetPresetParamWrapper(std::make_unique<CountedWrapper>(*manager, mController, wrappers));
        EXPECT_EQ(browsers, 1);
        EXPECT_EQ(wrappers, 1);
    }
    EXPECT_EQ(browsers, 2);
    EXPECT_EQ(wrappers, 2);
}

TEST_F(PresetManagerTest, IdentityPartsAndSlotPartsAreViewsOfTheCurrentPreset)
{
    auto manager = MakeManager(&mController);
    PresetData preset;
    preset.mId = PresetDataId("Multi", "Bank", 1);
    preset.mChildren = {PresetDataId("Part 1", "B1", 0), PresetDataId("Part 2", "B2", 0)};
    preset.mChildLists = {{PresetDataId("Sub", "B3", 0)}};
    manager->mCurrentPreset = preset;

    EXPECT_EQ(manager->mCurrentPresetId.mName, "Multi");
    ASSERT_EQ(manager->mCurrentParts.size(), 2u);
    EXPECT_EQ(manager->mCurrentParts[1].mName, "Part 2");
    ASSERT_EQ(manager->mSlotParts.size(), 1u);

    manager->mCurrentParts[0].mInstrumentKey = 26;
    manager->SetCurrentPresetId(PresetDataId("Renamed", "Bank", 1), 60);
    EXPECT_EQ(manager->mCurrentPreset.mChildren[0].mInstrumentKey, 26);
    EXPECT_EQ(manager->mCurrentPreset.mId.mName, "Renamed");
    EXPECT_EQ(manager->mCurrentPreset.mId.mInstrumentKey, 60);
    manager->SetCurrentPresetLikedFlag(true);
    EXPECT_TRUE(manager->GetCurrentPresetData().mId.mLiked);
}

//--- Load state

TEST_F(PresetManagerTest, SetPresetLoadingDrivesTheControllerFlagParameterRecordAndListeners)
{
    auto manager = MakeManager(&mController);
    const uint32_t presetLoading = mController.AddParam(0, "PresetLoading", 0.0f, 0.0f, true);
    RecordingListener listener(mCalls);
    manager->AddListener(&listener);
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("audio_engine", CLog::kInfo);
    int done = 0;

    manager->SetPresetLoading(true, 0, [&] { ++done; });
    EXPECT_TRUE(manager->IsPresetLoading());
    EXPECT_TRUE(manager->IsLoading());
    EXPECT_TRUE(mCalls.empty());
    manager->SetPresetLoading(false, 0);
    EXPECT_FALSE(manager->IsPresetLoading());

    EXPECT_EQ(mController.mCalls, (std::vector<std::string>{"loading on", "begin 0", "loading off", "end"}));
    EXPECT_EQ(mController.mWrites,
              (std::vector<FakePresetController::Write>{{presetLoading, 1.0f, {}, 2}, {presetLoading, 0.0f, {}, 2}}));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].mWhat, "loadingDone");
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 1"));
    EXPECT_TRUE(log.Contains("[Controller] set param PresetLoading to 0"));

    // Another slot: the flag and the record, no parameter and no line.
    log.Clear();
    mController.mWrites.clear();
    manager->SetPresetLoading(true, 2);
    EXPECT_TRUE(mController.mWrites.empty());
    EXPECT_TRUE(log.Lines().empty());

    // Restoring the host's state counts as loading too.
    manager->SetPresetLoading(false, 2);
    mController.mRestoring = true;
    EXPECT_FALSE(manager->IsPresetLoading());
    EXPECT_TRUE(manager->IsLoading());
    EXPECT_TRUE(manager->IsLoadingState());
    EXPECT_TRUE(manager->IsRestoringState());
}

//--- Preferences

TEST_F(PresetManagerTest, EveryPreferenceNameReachesTheSlotsOneStoreAndSaveAsksForTheFile)
{
    auto manager = MakeManager(&mController);
    struct Alias
    {
        const char* mName;
        std::function<void(const std::string&, bool, int)> mSet;
        std::function<bool(std::string&, int)> mGet;
    };
    IPresetManager& face = *manager;
    const std::vector<Alias> textAliases = {
        {"SlotStringPreference", [&](auto& v, bool s, int slot) { face.SetSlotStringPreference("K", v, s, slot); },
         [&](std::string& v, int slot) { return face.GetSlotStringPreference("K", v, slot); }},
        {"StringPref", [&](auto& v, bool s, int slot) { face.SetStringPref("K", v, s, slot); },
         [&](std::string& v, int slot) { return face.GetStringPref("K", v, slot); }},
        {"PreferenceString", [&](auto& v, bool s, int slot) { face.SetPreferenceString("K", v, s, slot); },
         [&](std::string& v, int slot) { return face.GetPreferenceString("K", v, slot); }},
        {"BrowserPreference", [&](auto& v, bool s, int slot) { face.SetBrowserPreference("K", s, slot, v); },
         [&](std::string& v, int slot) { return face.GetBrowserPreference("K", v, slot); }},
    };
    // Each setter is read back through every getter, in slot 1; only a save asks for the file.
    for (const Alias& setter : textAliases)
        for (const bool save : {false, true})
        {
            mController.mCalls.clear();
            const std::string value = std::string(setter.mName) + (save ? " saved" : "");
            setter.mSet(value, save, 1);
            for (const Alias& getter : textAliases)
            {
                std::string read;
                EXPECT_TRUE(getter.mGet(read, 1)) << setter.mName << " -> " << getter.mName;
                EXPECT_EQ(read, value) << setter.mName << " -> " << getter.mName;
            }
            EXPECT_EQ(mController.mCalls, save ? std::vector<std::string>{"save 1"} : std::vector<std::string>{})
                << setter.mName;
        }
    std::string untouched = "x";
    EXPECT_FALSE(face.GetStringPref("K", untouched, 0)) << "another slot's store";
    EXPECT_EQ(untouched, "x");

    // Numbers: browser preference, internal value, float value and named value are one store.
    mController.mCalls.clear();
    face.SetBrowserPreference("N", false, 0, 0.25f);
    float value = 0.0f;
    EXPECT_TRUE(face.GetInternalValue("N", value, 0));
    EXPECT_EQ(value, 0.25f);
    face.SetNamedValue("N", true, 0, 0.5f);
    EXPECT_TRUE(face.GetFloatValue("N", value, 0));
    EXPECT_EQ(value, 0.5f);
    face.SetFloatValue("N", 0.75f, true, 0);
    EXPECT_TRUE(face.GetBrowserPreference("N", value, 0));
    EXPECT_EQ(value, 0.75f);
    EXPECT_EQ(mController.mCalls, (std::vector<std::string>{"save 0", "changed N 0"}));
}

//--- Parameters

TEST_F(PresetManagerTest, ControllerParametersAreSetWithSourceTwo)
{
    auto manager = MakeManager(&mController);
    const uint32_t display = mController.AddParam(0, "Hardware SorvikMk2 Filter Display", 0.0f, 0.0f, true, 0, 5);
    const uint32_t mode = mController.AddParam(0, "Hardware SorvikMk2 Filter Mode", 0.0f, 0.0f, true);
    const uint32_t single = mController.AddParam(1, "Hardware SorvikMk2 Filter Display", 0.0f, 0.0f, true, 0, 1);
    const uint32_t category = mController.AddParam(0, "Category", 0.0f, 0.0f, true, 0, 3);
    const uint32_t browsing = mController.AddParam(0, "Browsing", 0.0f, 0.0f, true);
    const uint32_t demo = mController.AddParam(0, "Demo", 1.0f, 0.0f, true);
    const uint32_t tab = mController.AddParam(0, "MapControllerTab", 0.5f, 0.0f, true);
    mController.mReserved = {{{11, 0}, browsing}, {{12, 0}, category}, {{56, 0}, demo}};

    manager->SetHardwareFilterDisplay(2);
    manager->SetHardwareFilterMode(0.3f);
    manager->SetBrowsingCategory(1);
    manager->SetBrowsingSwitch(1.0f);
    manager->StopAudioDemo();
    EXPECT_EQ(mController.mWrites, (std::vector<FakePresetController::Write>{{display, 0.5f, {}, 2},
                                                                             {mode, 0.3f, {}, 2},
                                                                             {category, 0.5f, {}, 2},
                                                                             {browsing, 1.0f, {}, 2},
                                                                             {demo, 0.0f, {}, 2}}));
    EXPECT_EQ(manager->GetMapControllerTabValue(), 0.5f);
    (void)tab;
    (void)single;

    // A single item gives 0; a missing parameter writes nothing.
    mController.mWrites.clear();
    mController.mParams[display].mItems = 1;
    manager->SetHardwareFilterDisplay(3);
    EXPECT_EQ(mController.mWrites, (std::vector<FakePresetController::Write>{{display, 0.0f, {}, 2}}));
    mController.mWrites.clear();
    mController.mSlotIds[0].clear();
    mController.mReserved.clear();
    manager->SetHardwareFilterDisplay(2);
    manager->SetBrowserParameter(1.0f);
    EXPECT_TRUE(mController.mWrites.empty());

    // From another thread, stopping the demo is posted to the message thread.
    mController.mReserved = {{{56, 0}, demo}};
    std::thread worker([&] { manager->StopAudioDemo(); });
    worker.join();
    EXPECT_TRUE(mController.mWrites.empty());
    EXPECT_EQ(mQueue.RunAll(), 1u);
    EXPECT_EQ(mController.mWrites.size(), 1u);
}

//--- Defaults without a controller

TEST_F(PresetManagerTest, EveryForwardWithoutAControllerGivesItsDefault)
{
    auto manager = MakeManager(nullptr);
    PresetManager& m = *manager;
    nlohmann::json json;
    std::string text = "untouched";
    float number = 7.0f;
    const PresetData blank;
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"IsPresetLoading", [&] { return !m.IsPresetLoading(); }},
        {"IsLoading", [&] { return !m.IsLoading(); }},
        {"IsRestoringState", [&] { return !m.IsRestoringState(); }},
        {"IsEngineChanging", [&] { return !m.IsEngineChanging(); }},
        {"GetUndoSystem", [&] { return m.GetUndoSystem() == nullptr; }},
        {"GetUndoSystemGetter", [&] { return m.GetUndoSystemGetter() == nullptr; }},
        {"GetSlotStringPreference", [&] { return !m.GetSlotStringPreference("K", text, 0) && text == "untouched"; }},
        {"GetBrowserPreference", [&] { return !m.GetBrowserPreference("K", number, 0) && number == 7.0f; }},
        {"GetFloatValue", [&] { return !m.GetFloatValue("K", number, 0) && number == 7.0f; }},
        {"GetProductInformation", [&] { return !m.GetProductInformation(json, 13) && json.is_null(); }},
        {"GetMapControllerTabValue", [&] { return m.GetMapControllerTabValue() == 0.0f; }},
        {"HidesCharacteristicSets", [&] { return !m.HidesCharacteristicSets(); }},
        {"AreRecommendationsAvailable", [&] { return !m.AreRecommendationsAvailable(); }},
        {"CanConvertSysex", [&] { return !m.CanConvertSysex(); }},
        {"LoadInstrumentParameterFile", [&] { return !m.LoadInstrumentParameterFile(13); }},
        {"GetParameterDisplayName", [&] { return m.GetParameterDisplayName(13, "Cutoff").empty(); }},
        {"GetParameterDisplayNameFromId", [&] { return m.GetParameterDisplayNameFromId(1).empty(); }},
        {"GetParamName", [&] { return m.GetParamName(1).empty(); }},
        {"GetParamIds", [&] { return m.GetParamIds(0, 0).empty(); }},
        {"GetParamNameFromDisplayName", [&] { return m.GetParamNameFromDisplayName("Cutoff").empty(); }},
        {"GetSlotInstrumentName", [&] { return m.GetSlotInstrumentName(0).empty(); }},
        {"GetStatePresetData", [&] { return m.GetStatePresetData() == blank; }},
        {"ApplyPresetData", [&] { return !m.ApplyPresetData(blank); }},
        {"ApplyPresetAsState", [&] { return !m.ApplyPresetAsState(blank); }},
        {"IsUserPresetAllowed", [&] { return m.IsUserPresetAllowed(PresetDataId()); }},
        {"RepairMacroValues", [&] { return !m.RepairMacroValues(); }},
        {"GenerateMacrosForPart", [&] { return !m.GenerateMacrosForPart(1, 0, true); }},
        {"ReloadMacrosForPart", [&] { return !m.ReloadMacrosForPart(1, 0, true); }},
        {"LoadCurrentMappingSlot", [&] { return !m.LoadCurrentMappingSlot(); }},
        {"IsCurrentPresetUnverified", [&] { return !m.IsCurrentPresetUnverified(); }},
        {"SelectCurrentSlot",
         [&]
         {
             m.SelectCurrentSlot(2);
             return m.GetCurrentPart() == 2;
         }},
        {"nothing happens",
         [&]
         {
             m.SetPresetLoading(true, 0);
             m.SetSlotStringPreference("K", "v", true, 0);
             m.SetBrowserPreference("K", true, 0, 1.0f);
             m.SetFloatValue("K", 1.0f, true, 0);
             m.SetHardwareFilterDisplay(2);
             m.SetHardwareFilterMode(1.0f);
             m.SetBrowserParameter(1.0f);
             m.SetBrowsingCategory(1);
             m.StopAudioDemo();
             m.SelectMidiController("Device");
             m.DumpNks2Description();
             m.ShowNKS2Viewer();
             m.ShowHardwareText("Text");
             m.SetDemoSongUrl("url");
             m.UpdatePurchasablePacks();
             m.NotifyPresetDatabaseChanged();
             m.BeginBrowserLoad(1);
             m.OnPresetLoadStart(0);
             return !m.IsPresetLoading() && !m.GetSlotStringPreference("K", text, 0);
         }},
    };
    for (const auto& [name, holds] : cases)
        EXPECT_TRUE(holds()) << name;
    EXPECT_EQ(mQueue.Pending(), 0u);
}

TEST_F(PresetManagerTest, ForwardsReachTheController)
{
    auto manager = MakeManager(&mController);
    nlohmann::json info;
    EXPECT_TRUE(manager->GetProductInfo(info, 13));
    EXPECT_EQ(info["ResourcesUrl"], "https://example.invalid/reinstall");
    EXPECT_FALSE(manager->GetInstrumentInformation(info, 12));
    EXPECT_EQ(manager->GetSlotInstrumentName(0), "Tessary 2");
    manager->SelectCurrentSlot(1);
    EXPECT_EQ(manager->GetCurrentPart(), 1);
    EXPECT_EQ(mController.mCalls, (std::vector<std::string>{"slot 1"}));
    EXPECT_FALSE(manager->LoadInstrumentParameterFile(0)) << "key 0 is never loaded";

    // The five instrument-id tests of the pack page.
    const std::vector<std::tuple<int32_t, bool, bool, bool, bool, bool>> ids = {
        {431, true, false, false, false, false}, {172, true, false, false, false, false},
        {601, false, true, false, false, false}, {155, false, false, true, false, false},
        {511, false, false, false, true, false}, {13, false, false, false, false, false},
    };
    for (const auto& [id, t1, t2, t3, t4, t5] : ids)
    {
        EXPECT_EQ(manager->IsSpecialInstrument1(id), t1) << id;
        EXPECT_EQ(manager->IsSpecialInstrument2(id), t2) << id;
        EXPECT_EQ(manager->IsSpecialInstrument3(id), t3) << id;
        EXPECT_EQ(manager->IsSpecialInstrument4(id), t4) << id;
        EXPECT_EQ(manager->IsSpecialInstrument5(id), t5) << id;
    }
}

TEST_F(PresetManagerTest, CurrentPresetDataCarriesTheLiveValuesOfSlotZeroAndOfEachPart)
{
    auto manager = MakeManager(&mController);
    mController.AddParam(0, "Cutoff", 0.25f);
    mController.AddParam(1, "_Slot1_Cutoff", 0.5f);
    mController.AddParam(2, "_Slot2_Cutoff", 0.75f);
    manager->SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(*manager, mController));
    manager->mCurrentPreset.mId = PresetDataId("Multi", "Bank", 1);
    manager->mCurrentPreset.mChildren = {PresetDataId("A", "B", 0), PresetDataId("C", "D", 0)};
    manager->mCurrentPreset.mFloatValues = {{"Cutoff", 0.0f}, {"Stale", 1.0f}};

    const PresetData current = manager->GetCurrentPresetData();
    EXPECT_EQ(current.mId.mName, "Multi");
    EXPECT_EQ(current.mFloatValues,
              (std::map<std::string, float>{
                  {"Cutoff", 0.25f}, {"Stale", 1.0f}, {"_Slot1_Cutoff", 0.5f}, {"_Slot2_Cutoff", 0.75f}}));
    EXPECT_EQ(manager->GetStatePresetData(), current);
    EXPECT_EQ(manager->GetStateAsPreset(), current);
}

TEST_F(PresetManagerTest, TheCurrentStateIsSavedIntoTheTemporaryPresetsFolder)
{
    std::string path;
    auto unattached = MakeManager(nullptr);
    EXPECT_FALSE(unattached->SaveCurrentStateToTempPreset(path)) << "no state without a controller";
    EXPECT_TRUE(path.empty());

    auto manager = MakeManager(&mController);
    mController.AddParam(0, "Cutoff", 0.25f);
    manager->SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(*manager, mController));
    manager->mCurrentPreset.mId = PresetDataId("Lead", "Bank", 0);
    Velmora::Testing::TempFolder presets;
    manager->SetPresetsFolder(presets.Path().string());
    std::string second;
    ASSERT_TRUE(manager->SaveCurrentStateToTempPreset(path));
    ASSERT_TRUE(manager->SaveCurrentStateToTempPreset(second));
    EXPECT_NE(path, second) << "each save has its own file";
    EXPECT_EQ(std::filesystem::path(path).parent_path(), presets.Path() / "tmp");
    PresetData read;
    ASSERT_TRUE(manager->ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.mFloatValues.at("Cutoff"), 0.25f);
}

//--- Modes

TEST_F(PresetManagerTest, MarkerFilesGiveTheModesAndTheirWord)
{
    struct Case
    {
        const char* mName;
        const char* mSoundDesign; // null: no file
        bool mValidator;
        bool mAvailable, mOn, mValidatorOn;
        int32_t mWord;
    };
    const Case cases[] = {
        {"none", nullptr, false, false, false, false, 0},
        {"zero", "0", false, true, false, false, 0},
        {"one", "1", false, true, true, false, 0x100},
        {"empty", "", false, true, true, false, 0x100},
        {"validator alone", nullptr, true, false, false, true, 0},
        {"both", "1", true, true, true, false, 0x100},
        {"both, zero", "0\n", true, true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        Velmora::Testing::TempFolder folder;
        if (c.mSoundDesign != nullptr)
            std::ofstream(folder.Path() / "sounddesignmode.txt") << c.mSoundDesign;
        if (c.mValidator)
            std::ofstream(folder.Path() / "validatormode.txt") << "x";
        const PresetManager::SpecialModes modes = PresetManager::GetSpecialModeFromMarkerFiles(folder.Path().string());
        EXPECT_EQ(modes.mSoundDesignAvailable, c.mAvailable) << c.mName;
        EXPECT_EQ(modes.mSoundDesignOn, c.mOn) << c.mName;
        EXPECT_EQ(modes.mValidatorOn, c.mValidatorOn) << c.mName;
        EXPECT_EQ(modes.mWord, c.mWord) << c.mName;

        PresetManager::Options options;
        options.mMarkerFolder = folder.Path().string();
        PresetManager manager(nullptr, std::move(options));
        EXPECT_EQ(manager.IsSoundDesignModeAvailable(), c.mAvailable) << c.mName;
        EXPECT_EQ(manager.HasSoundDesignMarker(), c.mAvailable) << c.mName;
        EXPECT_EQ(manager.IsSoundDesignMode(), c.mOn) << c.mName;
        EXPECT_EQ(manager.IsSoundDesignerMode(), c.mOn) << c.mName;
        EXPECT_EQ(manager.IsValidatorMode(), c.mValidatorOn) << c.mName;
        EXPECT_EQ(manager.GetSpecialModeWord(), c.mWord) << c.mName;
    }
}

TEST_F(PresetManagerTest, SettingTheSoundDesignModeWritesTheMarkerAndNeverRemovesIt)
{
    auto manager = MakeManager(nullptr);
    const auto marker = mMarkers.Path() / "sounddesignmode.txt";
    manager->SetSoundDesignMode(true);
    EXPECT_TRUE(manager->IsSoundDesignMode());
    EXPECT_EQ(ReadAll(marker), "1");
    manager->SetSoundDesignMode(false);
    EXPECT_FALSE(manager->IsSoundDesignMode());
    EXPECT_EQ(ReadAll(marker), "0");
    EXPECT_EQ(PresetManager::GetSpecialModeFromMarkerFiles(mMarkers.Path().string()).mWord, 0);

    // A folder that cannot hold the file: the flag still changes, nothing is thrown.
    PresetManager::Options options;
    options.mMarkerFolder = (mMarkers.Path() / "missing" / "folder").string();
    PresetManager elsewhere(nullptr, std::move(options));
    EXPECT_NO_THROW(elsewhere.SetSoundDesignMode(true));
    EXPECT_TRUE(elsewhere.IsSoundDesignMode());
}

//--- Usage data

TEST_F(PresetManagerTest, UsageEventsHoldCategoryEventContentTimeAndRevision)
{
    auto manager = MakeManager(&mController);
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("preset", CLog::kInfo);
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();

    manager->RecordUsageEvent("Preset", "Liked", nlohmann::json{{"preset_name", "Pad"}}, 1);
    manager->RecordUsageEvent("Filter", "Types", nlohmann::json("Bass"), 2);
    manager->RecordUsageEvent("Store", "Open", 0);
    manager->RecordEvent("GUI", "Open Instrument", nlohmann::json("Tessary"), true);
    manager->AddUsageEvent("Install", "predbc_ko.info", 1);
    manager->RecordControllerEvent("Preset", "CC Program Change", true, 5);
    manager->AddStatisticEvent("Install", "postdbc_ko.info", 1);

    const nlohmann::json& events = manager->GetUsageData()["Events"];
    ASSERT_TRUE(events.is_array());
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0]["preset_name"], "Pad");
    EXPECT_FALSE(events[0].contains("content")) << "an object content is the event itself";
    EXPECT_EQ(events[1]["content"], "Bass");
    EXPECT_FALSE(events[2].contains("content")) << "no content for a null one";
    EXPECT_EQ(events[3]["content"], "Tessary");
    EXPECT_EQ(events[5]["content"], 5);
    EXPECT_EQ(events[6]["count"], 1);
    const int revisions[] = {1, 2, 0, 1, 1, 1, 1};
    const char* categories[] = {"Preset", "Filter", "Store", "GUI", "Install", "Preset", "Install"};
    for (size_t i = 0; i < events.size(); ++i)
    {
        for (const char* key : {"Category", "Event", "ts", "rev"})
            EXPECT_TRUE(events[i].contains(key)) << i << " " << key;
        EXPECT_EQ(events[i]["rev"], revisions[i]) << i;
        EXPECT_EQ(events[i]["Category"], categories[i]) << i;
        EXPECT_GE(events[i]["ts"].get<int64_t>(), before) << i;
    }
    EXPECT_EQ(events[1]["Event"], "Types");
    // Usage data describes the user: nothing of it reaches the log at info level or above.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PresetManagerTest, ANonArrayEventListIsLoggedAndLeftAlone)
{
    auto manager = MakeManager(&mController);
    auto& data = const_cast<nlohmann::json&>(manager->GetUsageData());
    data["Events"] = "corrupt";
    Velmora::Testing::LogCapture log;
    manager->RecordUsageEvent("Preset", "Liked", 1);
    EXPECT_EQ(data["Events"], "corrupt");
    EXPECT_TRUE(log.Contains("\"Events\" is not an array"));
}

TEST_F(PresetManagerTest, TheSessionRecordMergesAndEndsAsTheSessionDataEvent)
{
    auto manager = MakeManager(&mController);
    manager->MergeSessionRecord({{"session_data", {{"AppName", "Tessary V2"}, {"rev", 2}}}, {"other", 1}});
    manager->MergeSessionRecord({{"other", 2}});
    manager->MergeSessionRecord(nlohmann::json("not an object"));
    EXPECT_EQ(manager->GetSessionRecord()["other"], 2);
    EXPECT_EQ(manager->GetSessionRecord()["session_data"]["AppName"], "Tessary V2");

    manager->mCurrentPresetId = PresetDataId("Pad", "Bank", 0);
    manager->mCurrentPresetId.mType = "Pads";
    manager->AddCurrentPresetUsageEvent();
    manager->AddSessionDataEvent();
    const nlohmann::json& events = manager->GetUsageData()["Events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["preset_name"], "Pad");
    EXPECT_EQ(events[0]["type_name"], "Pads");
    EXPECT_EQ(events[0]["instrument_name"], "Tessary 2");
    EXPECT_TRUE(events[0].contains("seconds"));
    EXPECT_EQ(events[1]["Event"], "session_data");
    EXPECT_EQ(events[1]["AppName"], "Tessary V2");
    for (const char* key : {"date", "running_time", "machine"})
        EXPECT_TRUE(events[1].contains(key)) << key;
}

TEST_F(PresetManagerTest, TheSignatureCheckNeverFlagsAPreset)
{
    auto manager = MakeManager(&mController);
    manager->CheckPresetSignature(PresetData());
    EXPECT_FALSE(manager->IsCurrentPresetUnverified());
    EXPECT_FALSE(manager->HasInvalidSignature());
}

//--- What the sound-designer tools ask: parameter display texts and the files a preset takes along.

using Text = std::pair<std::string, std::string>;

// An instrument 13 whose description holds "Cutoff" (shown "Filter Cutoff", values in Hz) and names
// "Drive" without value texts.
class DescribingController : public Testing::FakePresetController
{
public:
    std::string GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const override
    {
        if (inInstrumentKey == 13 && (inName == "Cutoff" || inName == "Drive"))
            return inName == "Cutoff" ? "Filter Cutoff" : "Drive Amount";
        return std::string(inName);
    }
    std::optional<Text> GetParameterDisplayNameAndValue(int32_t inInstrumentKey, std::string_view inName, float inValue,
                                                        std::string_view inVersion) const override
    {
        if (inInstrumentKey != 13 || inName != "Cutoff")
            return std::nullopt;
        return Text{"Filter Cutoff",
                    std::to_string(static_cast<int>(inValue * 1000.0f)) + " Hz " + std::string(inVersion)};
    }
    void ExportPresetSamples(PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles, bool inInApp) override
    {
        ioFiles.push_back(
            {"/samples/" + ioPreset.mId.mName + ".wav", ioPreset.mId.mName + ".wav", inInApp ? "in-app" : "bank"});
    }
};

TEST_F(PresetManagerTest, DisplayTextsComeFromTheDescriptionElseNameAndSixDecimals)
{
    DescribingController described;
    const auto with = MakeManager(&described);
    const auto without = MakeManager(nullptr);
    struct Case
    {
        const PresetManager* mManager;
        int32_t mKey;
        std::string mName;
        float mValue;
        Text mText;
    };
    const Case cases[] = {
        {with.get(), 13, "Cutoff", 0.25f, {"Filter Cutoff", "250 Hz 2.1"}},
        // Named by the description but without value texts: the plain number.
        {with.get(), 13, "Drive", 0.5f, {"Drive Amount", "0.500000"}},
        {with.get(), 13, "Unknown", 1.0f, {"Unknown", "1.000000"}},
        {with.get(), 22, "Cutoff", 0.000001f, {"Cutoff", "0.000001"}},
        {without.get(), 13, "Cutoff", -0.125f, {"Cutoff", "-0.125000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mManager->GetParameterDisplayNameAndValue(c.mKey, c.mName, c.mValue, "2.1"), c.mText) << c.mName;

    // The interface's own answer, for managers without a controller of their kind.
    const IPresetManager plain;
    EXPECT_EQ(plain.GetParameterDisplayNameAndValue(13, "Cutoff", 0.75f, ""), (Text{"Cutoff", "0.750000"}));
}

TEST_F(PresetManagerTest, TheFilesOfAPresetComeFromTheController)
{
    PresetData preset;
    preset.mId.mName = "Pad";
    std::vector<PresetFileToExport> files{{"/kept.wav", "kept.wav", "x"}};
    DescribingController described;
    MakeManager(&described)->CollectFilesToExport(preset, files, true);
    EXPECT_EQ(files, (std::vector<PresetFileToExport>{{"/kept.wav", "kept.wav", "x"},
                                                      {"/samples/Pad.wav", "Pad.wav", "in-app"}}));

    std::vector<PresetFileToExport> none;
    MakeManager(nullptr)->CollectFilesToExport(preset, none, true);
    IPresetManager plain;
    plain.CollectFilesToExport(preset, none, false);
    EXPECT_TRUE(none.empty());
}

// The macro services the batch tools' macro reset uses, as the controller receives them.
class MacroRecordingController : public Testing::FakePresetController
{
public:
    bool ApplyPresetAsState(const PresetData& inPreset) override
    {
        mMacroCalls.push_back("apply " + inPreset.mId.mName);
        return mAccepts;
    }
    bool GenerateMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) override
    {
        mMacroCalls.push_back("generate " + std::to_string(inPart) + " " + std::to_string(inMacro) +
                              (inSingle ? " one" : " all"));
        return mAccepts;
    }
    bool ReloadMacrosForPart(int32_t inPart, int32_t inMacro, bool inSingle) override
    {
        mMacroCalls.push_back("reload " + std::to_string(inPart) + " " + std::to_string(inMacro) +
                              (inSingle ? " one" : " all"));
        return mAccepts;
    }
    std::vector<std::string> mMacroCalls;
    bool mAccepts = true;
};

TEST_F(PresetManagerTest, MacroServicesReachTheControllerWithTheirArgumentsAndAnswers)
{
    MacroRecordingController controller;
    auto manager = MakeManager(&controller);
    PresetData preset;
    preset.mId.mName = "Pad";
    EXPECT_TRUE(manager->ApplyPresetAsState(preset));
    EXPECT_TRUE(manager->GenerateMacrosForPart(1, 2, true));
    EXPECT_TRUE(manager->ReloadMacrosForPart(2, 0, false));
    controller.mAccepts = false;
    EXPECT_FALSE(manager->ApplyPresetAsState(preset));
    EXPECT_FALSE(manager->ReloadMacrosForPart(0, 3, true));
    EXPECT_EQ(controller.mMacroCalls, (std::vector<std::string>{"apply Pad", "generate 1 2 one", "reload 2 0 all",
                                                                "apply Pad", "reload 0 3 one"}));
}

// The identity a save is made under replaces the whole preset's or one part's; a part the preset
// does not have gives nothing to save.
TEST(MakePresetToSave, TheIdentityTakesThePlaceOfThePresetsOrOfOnePartsOwn)
{
    PresetData current;
    current.mId = PresetDataId("Whole", "Mine", 0);
    current.mChildren = {PresetDataId("First", "Mine", 0), PresetDataId("Second", "Mine", 0)};
    const PresetDataId saved("Saved", "Other", 0);
    struct Case
    {
        unsigned mPart;
        std::vector<std::string> mNames; // whole, first, second; none: nothing to save
    };
    const Case cases[] = {{0, {"Saved", "First", "Second"}}, {2, {"Whole", "First", "Saved"}}, {3, {}}};
    for (const Case& c : cases)
    {
        const std::optional<PresetData> made = IPresetManager::MakePresetToSave(saved, current, c.mPart);
        if (c.mNames.empty())
        {
            EXPECT_FALSE(made.has_value()) << c.mPart;
            continue;
        }
        ASSERT_TRUE(made.has_value()) << c.mPart;
        EXPECT_EQ((std::vector<std::string>{made->mId.mName, made->mChildren[0].mName, made->mChildren[1].mName}),
                  c.mNames)
            << c.mPart;
    }
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
