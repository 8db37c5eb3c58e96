// Loading a slot's mappings from the current preset: stored targets checked and upgraded, the
// slot reload's order and flags, default macros, and what the editor's selectors are told.

#include "Macros/MappingSnapshot.h"
#include "Macros/MappingTestSupport.h"
#include "Params/IParamListener.h"
#include "Params/ISamplesManager.h"
#include "Params/ParamData.h"

#include "Params/InstrumentTable.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::JuceVelmoraLib::PresetData;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

std::string StoredBytes(int32_t inTarget)
{
    std::string bytes(sizeof(inTarget), '\0');
    std::memcpy(bytes.data(), &inTarget, sizeof(inTarget));
    return bytes;
}

class MappingLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(mFolder / "mapping.pref.xml", MappingFile());
        mKey = ReadInstrument(mFolder, Contents());
        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.AddInstrument(slot, mKey);
        InitializeThreeSlots(mManager, &mPresetManager, mKey);
    }

    virtual std::string Contents() const { return MacroInstrumentContents(5); }
    virtual std::string MappingFile() const { return DefaultMacrosMappingFile(); }
    ParamId Id(const std::string& inName, uint32_t inSlot = 0) const { return mController.Id(inName, inSlot); }
    std::string Text(const std::string& inName)
    {
        const std::string_view text = mController.GetParamInterface(Id(inName)).GetValue().AsText();
        return std::string(text.substr(0, text.find('\0')));
    }
    PresetData& Preset() { return mPresetManager.mCurrentPreset; }

    TempFolder mFolder{"mappingload"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
    uint32_t mKey = 0;
};

TEST_F(MappingLoad, StoredTargetsAreCheckedAndOlderMultiPresetsUpgraded)
{
    const auto cutoff = static_cast<int32_t>(Id("Cutoff"));
    const auto resonance1 = static_cast<int32_t>(Id("Resonance", 1));
    const auto resonance2 = static_cast<int32_t>(Id("Resonance", 2));
    const auto resonanceLocal = resonance1 - 1'000'000;
    struct Case
    {
        const char* mVersion;
        int32_t mStored;
        int32_t mExpected;
        std::string mLog;
    };
    const Case cases[] = {
        {"5.2.0", cutoff, cutoff, ""},
        {"5.2.0", 3'000'000, -1, "Incorrect mapped id 3000000 on slot 0 mapping_family __Mapped__ idx 0"},
        {"5.2.0", static_cast<int32_t>(kInternalParamBit | 3'000'000u), -1, "Incorrect mapped id"},
        // Slot 0 has no parameter 60,001: left over from the older slot spacing.
        {"5.2.0", 60'000 + resonanceLocal, -1, "Incorrect mapped id " + std::to_string(60'000 + resonanceLocal)},
        {"5.1.9", 60'000 + resonanceLocal, resonance1, ""},
        {"5.1.9", 120'000 + resonanceLocal, resonance2, ""},
        {"5.1.9", cutoff, cutoff, ""},
        {"5.2.0", -1, -1, ""},
    };
    Preset().mId.mMode = 1;
    Preset().mId.SetInstrumentPart1(5);
    Preset().mId.SetInstrumentPart2(6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mVersion) + " " + std::to_string(c.mStored));
        Preset().mId.SetQBVersionLast(c.mVersion);
        mController.SetTarget("__Mapped__0", c.mStored);
        LogCapture log;
        mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
        EXPECT_EQ(mController.Target("__Mapped__0"), c.mExpected);
        EXPECT_EQ(mManager.GetMappingSet(0).families.at("__Mapped__").mTargets[0], static_cast<ParamId>(c.mExpected));
        EXPECT_TRUE(c.mLog.empty() ? !log.Contains("Incorrect mapped id") : log.Contains(c.mLog));
    }
}

// A mapping parameter holds its target in four bytes. A shorter value (a damaged preset brings one)
// names no parameter: read as zeros it pointed the mapping at the slot's first parameter.
TEST_F(MappingLoad, AStoredTargetShorterThanFourBytesIsNone)
{
    const ParamId mapping = Id("__Mapped__0");
    for (const size_t size : {0u, 1u, 3u})
    {
        SCOPED_TRACE(size);
        mController.SetTarget("__Mapped__0", static_cast<int32_t>(Id("Cutoff")));
        const std::string zeros(size, '\0');
        mController.SetParamValue(ChangeSource::kController, mapping, ParamValue(zeros.data(), zeros.size()));
        mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
        EXPECT_EQ(mManager.GetMappingSet(0).families.at("__Mapped__").mTargets[0], kNoParamId);
        for (const ParamId owner : mManager.GetMappingSet(0).families.at("__Mapped__").mOwners)
        {
            ParamId target = kNoParamId;
            EXPECT_FALSE(owner != kNoParamId && mManager.GetMappedParamTarget(owner, target, 0)) << target;
        }
    }
}

// The audio thread meets a slot load whole: the snapshot published before the load stays while the
// load resets and checks targets, and the one published as it ends holds what it loaded.
TEST_F(MappingLoad, ASlotLoadReachesTheAudioThreadInOneSnapshot)
{
    struct Watcher : IParamListener
    {
        explicit Watcher(const MappingSnapshotPublisher& inPublisher) : mPublisher(inPublisher) {}
        void ParamChanged(ParamId, const ParamValue&, ParamChangeSource) override
        {
            mSeen.push_back(mPublisher.GetPublished());
        }
        const MappingSnapshotPublisher& mPublisher;
        std::vector<const MappingSnapshot*> mSeen;
    };
    const MappingSnapshotPublisher& publisher = mManager.GetSnapshotPublisher();
    mController.SetTarget("Macro1_Mapped0", static_cast<int32_t>(Id("Cutoff")));
    // No parameter of any slot: the load resets them, one family after the other.
    const std::vector<std::string> reset = {"Macro1_Mapped1", "Macro2_Mapped0", "__Mapped__0"};
    Watcher watcher(publisher);
    for (const std::string& name : reset)
    {
        mController.SetTarget(name, 3'000'000);
        mController.AddParamListener(Id(name), watcher);
    }
    const MappingSnapshot* before = publisher.GetPublished();
    watcher.mSeen.clear();

    mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
    for (const std::string& name : reset)
        EXPECT_EQ(mController.Target(name), -1) << name;
    ASSERT_EQ(watcher.mSeen.size(), reset.size()) << "one reset each";
    for (const MappingSnapshot* seen : watcher.mSeen)
        EXPECT_EQ(seen, before) << "a snapshot of the load half done";
    EXPECT_NE(publisher.GetPublished(), before);
    EXPECT_EQ(publisher.GetMappedParamTarget(Id("Macro 1")), Id("Cutoff")) << "the load's targets";
    EXPECT_TRUE(mManager.TakeTargetsReset());
}

TEST_F(MappingLoad, AFamilyTheConfigurationDoesNotListIsReportedWithItsSourcePositionAndSkipped)
{
    mManager.GetMappingSet(0).families["Stray_Mapped"];
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kDebug);
    mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
    EXPECT_TRUE(log.Contains("ParamMappingMgrLoad.cpp:"));
    EXPECT_TRUE(log.Contains(" [LoadCurrentSlot] Can't find mapping family Stray_Mapped"));
    EXPECT_TRUE(mManager.GetMappingSet(0).families.at("Stray_Mapped").mTargets.empty());
}

TEST_F(MappingLoad, PrepareSlotLoadReadsWhatThePresetStores)
{
    const std::string partPrefix = GetSlotNamesForInstrument(1, 60).mInternalName;
    struct Case
    {
        std::string mWhat;
        uint32_t mSlot;
        std::function<void(PresetData&)> mSetUp;
        ParamMappingMgr::SlotLoadFlags mExpected; // mappings, macros, odd, found
    };
    const std::vector<Case> cases = {
        {"a user preset storing nothing", 0, [](PresetData&) {}, {true, true, true, false}},
        {"a macro value above 0",
         0,
         [](PresetData& p) { p.mFloatValues["__Macro2"] = 0.5f; },
         {true, false, true, true}},
        {"a macro value of 0", 0, [](PresetData& p) { p.mFloatValues["__Macro2"] = 0.0f; }, {true, true, true, false}},
        {"a stored macro target",
         0,
         [](PresetData& p) { p.mStringValues["Macro1_Mapped3"] = StoredBytes(7); },
         {true, false, true, true}},
        {"a stored macro target of none",
         0,
         [](PresetData& p) { p.mStringValues["Macro1_Mapped3"] = StoredBytes(-1); },
         {true, true, true, false}},
        {"a text too short to hold a target",
         0,
         [](PresetData& p) { p.mStringValues["Macro1_Mapped3"] = "ab"; },
         {true, true, true, false}},
        {"a factory preset following the tab",
         0,
         [](PresetData& p)
         {
             p.mId.mFactory = true;
             p.mId.mFollowMapControllerTab = 1;
         },
         {true, true, false, false}},
        {"a part's hardware mappings with the tab followed",
         1,
         [&partPrefix](PresetData& p)
         {
             p.mId.mFollowMapControllerTab = 1;
             p.mStringValues[partPrefix + "__HW_Mapped__3"] = StoredBytes(5);
         },
         {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        PresetData preset;
        c.mSetUp(preset);
        LogCapture log;
        const ParamMappingMgr::SlotLoadFlags flags = mManager.PrepareSlotLoad(preset, 0, c.mSlot);
        EXPECT_EQ(flags.mResetMappings, c.mExpected.mResetMappings);
        EXPECT_EQ(flags.mResetMacros, c.mExpected.mResetMacros);
        EXPECT_EQ(flags.mResetOdd, c.mExpected.mResetOdd);
        EXPECT_EQ(flags.mMacroValuesFound, c.mExpected.mMacroValuesFound);
        if (c.mWhat == "a text too short to hold a target")
        {
            EXPECT_TRUE(log.Contains("Mapping value Macro1_Mapped3 holds 2 bytes; ignored"));
        }
    }
}

TEST_F(MappingLoad, ReloadVisitsTheSlotsThePresetAsksForAndShowsOne)
{
    struct Case
    {
        std::string mWhat;
        std::function<void(PresetData&)> mSetUp;
        uint32_t mPart;
        std::vector<uint32_t> mVisited;
        uint32_t mShown;
    };
    auto multi = [](PresetData& p, int32_t inMode)
    {
        p.mId.mInstrumentKey = 60;
        p.mId.mPartMappingMode = inMode;
        p.mId.SetInstrumentPart1(5);
        p.mId.SetInstrumentPart2(6);
        p.mChildren.resize(2);
        p.mChildren[0].mInstrumentKey = 5;
        p.mChildren[1].mInstrumentKey = 6;
    };
    const std::vector<Case> cases = {
        {"a single preset", [](PresetData& p) { p.mId.mInstrumentKey = 5; }, 0, {0}, 0},
        {"a whole multi preset", [&](PresetData& p) { multi(p, 1); }, 0, {1, 2, 0}, 0},
        {"an empty part loaded into slot 2",
         [&](PresetData& p)
         {
             multi(p, 1);
             p.mChildren[1].mInstrumentKey = 0;
         },
         2,
         {1},
         1},
        {"a multi preset reloading its first part only", [&](PresetData& p) { multi(p, 0); }, 0, {1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Preset() = PresetData();
        c.mSetUp(Preset());
        // The slots visited, and the snapshot the audio thread meets after each: the one from before
        // the reload, until all of the reload's slots are loaded.
        struct Visits
        {
            ParamMappingMgr& mManager;
            std::vector<uint32_t> mSlots;
            std::vector<const MappingSnapshot*> mSeen;
        } visits{mManager, {}, {}};
        const MappingSnapshot* before = mManager.GetSnapshotPublisher().GetPublished();
        mManager.ReloadSlot(
            c.mPart,
            [](void* inContext)
            {
                auto& visits = *static_cast<Visits*>(inContext);
                visits.mSlots.push_back(visits.mManager.GetCurrentSlot());
                visits.mSeen.push_back(visits.mManager.GetSnapshotPublisher().GetPublished());
            },
            &visits);
        EXPECT_EQ(visits.mSlots, c.mVisited);
        for (const MappingSnapshot* seen : visits.mSeen)
            EXPECT_EQ(seen, before) << "a snapshot of the reload half done";
        EXPECT_NE(mManager.GetSnapshotPublisher().GetPublished(), before) << "the reload's snapshot";
        EXPECT_EQ(mManager.GetDisplayedSlot(), c.mShown);
        EXPECT_EQ(mManager.GetCurrentSlot(), c.mShown);
        EXPECT_FLOAT_EQ(mController.GetParamValue(Id("MapControllerTab")), static_cast<float>(c.mShown) * 0.33333334f);
        ASSERT_FALSE(mPresetManager.mBrowser->mReloadedParts.empty());
        EXPECT_EQ(mPresetManager.mBrowser->mReloadedParts.back(), static_cast<int32_t>(c.mShown))
            << "the browser controller is told the shown part";
    }

    // A preset manager without its browser controller is a fault the reload's caller hears of.
    mPresetManager.SetPresetBrowserController(nullptr);
    Preset() = PresetData();
    EXPECT_THROW(mManager.ReloadSlot(0), std::runtime_error);

    mManager.SetReady(false);
    bool called = false;
    mManager.ReloadSlot(
        0, [](void* inCalled) { *static_cast<bool*>(inCalled) = true; }, &called);
    EXPECT_FALSE(called) << "nothing reloads before the controller is ready";
}

TEST_F(MappingLoad, DefaultMacrosPointAtTheirDestinationsWithRangesAndNames)
{
    Preset().mId.mInstrumentKey = static_cast<int32_t>(kProductInstrumentKey);
    // Macro 1 at the end of its range: Cutoff keeps 0.9 through the new mapping.
    mController.SetFloat("Macro 1", 1.0f, ChangeSource::kController);
    mController.SetFloat("Cutoff", 0.9f, ChangeSource::kController);
    mController.SetFloat("Macro 2", 0.6f, ChangeSource::kController);
    mController.SetTarget("Macro2_Mapped0", static_cast<int32_t>(Id("Mode")));

    mManager.LoadCurrentSlot(ChangeSource::kController, false, true, false, 0);

    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_EQ(mController.Target("Macro1_Mapped1"), static_cast<int32_t>(Id("Resonance")));
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Min1_0")), 0.2f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Max1_0")), 0.9f) << "the range takes the value in";
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Total1_0")), 0.9f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Cutoff")), 0.9f) << "the target keeps its value";
    EXPECT_EQ(Text("MacroName1"), "Bright");
    EXPECT_EQ(mManager.GetMappingSet(0).watchedParams.count(Id("Cutoff")), 1u);

    EXPECT_EQ(mController.Target("Macro2_Mapped0"), -1) << "a macro without destinations maps nothing";
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Macro 2")), 0.0f);
    EXPECT_EQ(Text("MacroName2"), "Empty");

    // A preset naming an instrument beyond the tables keeps its macro mappings.
    Preset().mId.mInstrumentKey = 200;
    LogCapture log;
    mManager.LoadCurrentSlot(ChangeSource::kController, false, true, false, 0);
    EXPECT_TRUE(log.Contains("No default macros for instrument 200"));
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
}

TEST_F(MappingLoad, GenerateMacrosNamesTheMacrosAndKeepsTheShownSlot)
{
    ASSERT_TRUE(mManager.GenerateMacros(0, 0, false));
    EXPECT_EQ(Text("MacroName1"), "Brightness");
    EXPECT_EQ(Text("MacroName2"), "Timbre");
    EXPECT_EQ(Text("MacroName3"), "Time");
    EXPECT_EQ(Text("MacroName4"), "Movement");
    EXPECT_EQ(Text("MacroName5"), "Macro 5");

    mController.SetFloat("MapControllerTab", 0.4f, ChangeSource::kHost);
    ASSERT_EQ(mManager.GetDisplayedSlot(), 1u);
    LogCapture log;
    EXPECT_FALSE(mManager.GenerateMacros(0, 7, true));
    EXPECT_TRUE(log.Contains("Trying to generate macro at 7"));
    EXPECT_EQ(mManager.GetDisplayedSlot(), 1u);
    EXPECT_EQ(mManager.GetCurrentSlot(), 1u);
}

TEST_F(MappingLoad, MacrosStoredInACycleLoadAndPropagate)
{
    Preset().mFloatValues["__Macro1"] = 0.5f;
    mController.SetTarget("Macro1_Mapped0", static_cast<int32_t>(Id("Macro 2")));
    mController.SetTarget("Macro2_Mapped0", static_cast<int32_t>(Id("Macro 1")));
    mManager.ReloadSlot(0);
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Macro 2")));
    EXPECT_EQ(mController.Target("Macro2_Mapped0"), static_cast<int32_t>(Id("Macro 1")));
    mController.SetFloat("Macro 1", 0.7f, ChangeSource::kHost);
    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.7f);
    ParamShadowTables shadows;
    IMacroTargets::LookupMaps maps;
    std::array<IMacroTargets::TargetValue, 32> out{};
    mManager.GetMacroTargets().ComputeTargetValues(Id("Macro 1"), 0.7f, shadows, maps, out);
    EXPECT_GE(mManager.LogCutOffs(), 1u) << "the audio side cut the chain instead of following it round";
}

// A selector as the manager drives it.
struct RecordingSelector : NeutralMappedSelector
{
    explicit RecordingSelector(int64_t inIndex) : mIndex(inIndex) {}
    void ClearMappingText() override { mText.clear(); }
    void SetMappingText(const std::string& inText, bool /*inFlag*/) override { mText = inText; }
    int64_t GetMappingIndex() const override { return mIndex; }
    void SetMapped(bool inMapped) override { mMapped = inMapped; }

    int64_t mIndex;
    std::string mText = "unset";
    bool mMapped = false;
};

TEST_F(MappingLoad, SelectorsShowTargetsAndMacroNames)
{
    const ParamId macro = Id("Macro 1");
    RecordingSelector mapping(1);
    RecordingSelector macroItself(-1);
    mManager.GetMappingSet(0).mappedSelectors[macro] = {&mapping, &macroItself};

    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Resonance"), 1));
    EXPECT_EQ(mapping.mText, "Resonance");
    EXPECT_TRUE(mapping.mMapped);

    const std::vector<ParamMappingMgr::MappingEntry> entries = mManager.GetMappingEntries();
    EXPECT_NE(
        std::find(entries.begin(), entries.end(), ParamMappingMgr::MappingEntry{macro, Id("Resonance"), kNoParamId, 1}),
        entries.end());

    mController.SetParamValue(ChangeSource::kController, Id("MacroName1"), ParamValue::FromText("Bright"));
    mManager.UpdateMacroName(Id("MacroName1"));
    EXPECT_EQ(mManager.GetMappingSet(0).macroNames[0], "Bright");
    EXPECT_EQ(macroItself.mText, "Bright");

    // Suspended while an editor operation runs; caught up when it ends.
    mManager.SetMappingsActive(true);
    mController.SetParamValue(ChangeSource::kController, Id("MacroName1"), ParamValue::FromText("Dark"));
    mManager.UpdateMacroName(Id("MacroName1"));
    EXPECT_EQ(mManager.GetMappingSet(0).macroNames[0], "Bright");
    mManager.SetMappingsActive(false);
    EXPECT_EQ(mManager.GetMappingSet(0).macroNames[0], "Dark");
    EXPECT_EQ(macroItself.mText, "Dark");

    mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
    EXPECT_EQ(mapping.mText, "Resonance") << "blanked, then shown again by the load";
}

TEST_F(MappingLoad, ANameTheControllerAppliesReachesTheMacrosSelectors)
{
    const ParamId macro = Id("Macro 1");
    RecordingSelector macroItself(-1);
    mManager.GetMappingSet(0).mappedSelectors[macro] = {&macroItself};
    const auto apply = [this](ParamChangeSource inSource, const char* inName)
    {
        const ParamValue name = ParamValue::FromText(inName);
        mController.SetParamValue(inSource, Id("MacroName1"), name);
        mManager.OnParamApplied(inSource, Id("MacroName1"), name);
    };
    // The mapping code's own writes are followed by its own refresh.
    apply(ChangeSource::kPresetLoading, "Loaded");
    EXPECT_NE(mManager.GetMappingSet(0).macroNames[0], "Loaded");
    for (const ParamChangeSource source : {ChangeSource::kController, ChangeSource::kMacroGesture})
    {
        const std::string name = "Renamed " + std::to_string(source);
        apply(source, name.c_str());
        EXPECT_EQ(mManager.GetMappingSet(0).macroNames[0], name);
        EXPECT_EQ(macroItself.mText, name);
    }
}

// An instrument read under a key of the instrument table, with mapping data of its own: the
// children of its node in the mapping file, under the parameter inParam.
class MappingTableInstrument : public ::testing::Test
{
protected:
    void Start(uint32_t inKey, std::string inMappingFile, const std::string& inParam, const std::string& inData,
               const std::string& inContents)
    {
        Velmora::ReplaceAll(inMappingFile, "</rootnode>",
                            R"(<param name=")" + inParam + R"(" dest_slot="current"><instrument name=")" +
                                GetInstrumentNameFromKey(inKey, false) + R"(">)" + inData +
                                "</instrument></param></rootnode>");
        WriteFile(mFolder / "mapping.pref.xml", inMappingFile);
        ReadInstrument(mFolder, inContents, inKey);
        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.AddInstrument(slot, inKey);
        InitializeThreeSlots(mManager, &mPresetManager, inKey);
    }
    ParamId Id(const std::string& inName) const { return mController.Id(inName); }
    float Value(const std::string& inName) { return mController.GetParamValue(Id(inName)); }

    TempFolder mFolder{"mappingtable"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
};

// The instrument's mapping data lists "Resonance" as bipolar.
class MappingLoadLayoutControls : public MappingTableInstrument
{
protected:
    void SetUp() override
    {
        Start(102, DefaultMacrosMappingFile(), "Layout", R"(<dest name="Cutoff"/><bipolar name="Resonance"/>)",
              MacroInstrumentContents(2));
    }
};

// A selector that records how the load tells it to show its control.
struct LayoutSelector : RecordingSelector
{
    LayoutSelector() : RecordingSelector(1) {}
    void SetNbDiscretizationSteps(int32_t inSteps) override { mSteps = inSteps; }
    void SetBipolar(bool inBipolar) override { mBipolar = inBipolar; }
    bool IsClickable() const override { return mClickable; }
    void EnableClick(bool inOn) override { mClicksEnabled = inOn; }

    int32_t mSteps = -1;
    bool mBipolar = true;
    bool mClickable = true;
    bool mClicksEnabled = false;
};

TEST_F(MappingLoadLayoutControls, ASourceTheHardwareLayoutAssignsShowsHowItsTargetMoves)
{
    struct Case
    {
        const char* mTarget;
        bool mOnTheLayout;
        bool mClickable;
        int32_t mSteps;
        bool mBipolar;
        bool mClicksEnabled;
    };
    const Case cases[] = {
        {"Resonance", true, true, 0, true, true},
        {"Mode", true, true, 2, false, true},
        {"Cutoff", true, false, 0, false, false},
        {"Resonance", false, true, 0, false, false},
    };
    const ParamId macro = Id("Macro 1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mTarget) + (c.mOnTheLayout ? " on the layout" : " not on the layout"));
        mController.SetMIDICCAssigned(macro, c.mOnTheLayout ? 7 : -1, 0, true, false);
        // The owner's last mapping decides: the one before it has no target.
        mController.SetTarget("Macro1_Mapped0", -1);
        mController.SetTarget("Macro1_Mapped1", static_cast<int32_t>(Id(c.mTarget)));
        LayoutSelector selector;
        selector.mClickable = c.mClickable;
        mManager.GetMappingSet(0).mappedSelectors[macro] = {&selector};
        mManager.LoadCurrentSlot(ChangeSource::kController, false, false, false, 0);
        EXPECT_EQ(selector.mSteps, c.mSteps);
        EXPECT_EQ(selector.mBipolar, c.mBipolar);
        EXPECT_EQ(selector.mClicksEnabled, c.mClicksEnabled);
        mManager.GetMappingSet(0).mappedSelectors[macro].clear();
    }
}

// An instrument whose moves of Cutoff set Resonance and Mode, while Resonance is at its middle.
class MappingLinks : public MappingTableInstrument
{
protected:
    void SetUp() override
    {
        Start(101, AssignModeMappingFile(), "Links",
              R"(<dest name="Cutoff"/><link name="Cutoff" linked_param="Resonance" linked_value="1")"
              R"( linked_if_value="0.5" linked_param2="Mode" linked_value2="1"/>)",
              AssignModeInstrumentContents(2));
    }
};

// A link is one rule: its second write waits for its first's condition too.
TEST_F(MappingLinks, AMovedTargetSetsItsLinkedParametersWhenTheLinkHolds)
{
    struct Case
    {
        const char* mName;
        ParamChangeSource mSource;
        float mResonance;
        float mResonanceAfter;
        float mModeAfter;
    };
    const Case cases[] = {
        {"the condition holds", ChangeSource::kController, 0.5f, 1.0f, 1.0f},
        {"the condition fails", ChangeSource::kController, 0.2f, 0.2f, 0.0f},
        {"a host change", ChangeSource::kHost, 0.5f, 0.5f, 0.0f},
        {"a wrapper change", ChangeSource::kWrapper, 0.5f, 0.5f, 0.0f},
        {"another's change", ChangeSource::kOther, 0.5f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mController.SetFloat("Resonance", c.mResonance, ChangeSource::kController);
        mController.SetFloat("Mode", 0.0f, ChangeSource::kController);
        mManager.ApplyLinks(c.mSource, Id("Cutoff"));
        EXPECT_FLOAT_EQ(Value("Resonance"), c.mResonanceAfter);
        EXPECT_FLOAT_EQ(Value("Mode"), c.mModeAfter);
    }

    // The knob that drives Cutoff moves it and its links.
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Sweep"), Id("Cutoff"), 0));
    mController.SetFloat("Resonance", 0.5f, ChangeSource::kController);
    mController.SetFloat("Mode", 0.0f, ChangeSource::kController);
    mManager.ForwardSingleMapping(ChangeSource::kMacroGesture, Id("Sweep"), 0.7f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.7f);
    EXPECT_FLOAT_EQ(Value("Resonance"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Mode"), 1.0f);
}

TEST(MappingFormula, EnvelopeTextsAreNumbersOrExpressionsOverTheCurrentValue)
{
    Velmora::DoubleConstantTable none;
    Velmora::DoubleConstantTable current;
    current["_CUR"] = 0.2;
    struct Case
    {
        const char* mText;
        const Velmora::DoubleConstantTable* mVariables;
        float mExpected;
        bool mLogged;
    };
    const Case cases[] = {
        {"", &none, 0.3f, false},
        {"0.25", &none, 0.25f, false},
        {"abc", &none, -1.0f, true},
        {"0.5x", &none, 0.5f, false},
        {" -2e-1 units", &none, -0.2f, false},
        {"1e40", &none, -1.0f, true},
        {"_CUR*2", &current, 0.4f, false},
        {"_CUR+", &current, -1.0f, true},
        {"1e300*1e300", &current, -1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText);
        LogCapture log;
        EXPECT_FLOAT_EQ(ParamMappingMgr::EvaluateFormula(c.mText, *c.mVariables, 0.3f), c.mExpected);
        EXPECT_EQ(log.Contains(std::string("Invalid formula ") + c.mText), c.mLogged);
    }
}

TEST_F(MappingLoad, DestinationConditionsPickTheParameter)
{
    auto condition = [](std::string inIf, float inDiscrete, std::string inParam, std::string inElse = {})
    {
        MappingCondition c;
        c.if_param = std::move(inIf);
        c.discrete_value = inDiscrete;
        c.param = std::move(inParam);
        c.else_param = std::move(inElse);
        return c;
    };
    MappingDest dest;
    dest.name = "Cutoff";
    struct Case
    {
        std::string mWhat;
        std::vector<MappingCondition> mConditions;
        float mMode;
        std::string mExpected;
        std::string mLogged = {};
    };
    MappingCondition withUnknownAnd = condition("Mode", 1.0f, "Resonance");
    withUnknownAnd.and_if = "Nope";
    withUnknownAnd.and_value = 0.0f;
    const std::vector<Case> cases = {
        {"no condition", {}, 0.0f, "Cutoff"},
        {"a test that fails", {condition("Mode", 1.0f, "Resonance")}, 0.0f, "Cutoff"},
        {"a test that passes", {condition("Mode", 1.0f, "Resonance")}, 0.9f, "Resonance"},
        {"the else branch", {condition("Mode", 1.0f, "Resonance", "Mode")}, 0.0f, "Mode"},
        {"\"1\" wins over what follows",
         {condition("1", kUnsetTest, "Mode"), condition("Mode", 0.0f, "Resonance")},
         0.0f,
         "Mode"},
        {"an unknown parameter ends the search",
         {condition("Nope", 0.0f, "Resonance"), condition("1", 0.0f, "Mode")},
         0.0f,
         "Cutoff",
         "ParamMappingMgr: Can't find parameter 'Nope' in slot 0"},
        {"an unknown second parameter is reported though the first test fails",
         {withUnknownAnd},
         0.0f,
         "Cutoff",
         "ParamMappingMgr: Can't find parameter 'Nope' in slot 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        dest.conditions = c.mConditions;
        mController.SetFloat("Mode", c.mMode, ChangeSource::kController);
        LogCapture log;
        EXPECT_EQ(mManager.ResolveDestination(dest, mKey, 0).mName, c.mExpected);
        if (!c.mLogged.empty())
        {
            EXPECT_TRUE(log.Contains(c.mLogged));
        }
    }
}

// The instrument of MappingLoad with a sample parameter.
class MappingLoadWithSample : public MappingLoad
{
protected:
    std::string Contents() const override
    {
        std::string contents = MappingLoad::Contents();
        Velmora::ReplaceAll(
            contents, "</internal>",
            R"(<param name="Sample" transmittedtoprocessor="0" is_audio_sample_object="1"/></internal>)");
        return contents;
    }
};

// A sample condition passes while the sample parameter holds a sample, and its and-test still counts.
TEST_F(MappingLoadWithSample, ASampleConditionPassesWhileTheParameterHoldsASample)
{
    MappingCondition condition;
    condition.if_param = "Sample";
    condition.sample_active = true;
    condition.param = "Resonance";
    MappingDest dest;
    dest.name = "Cutoff";
    dest.conditions = {condition};
    const auto setSample = [&](std::string_view inPath)
    {
        const std::string bytes = ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample(inPath, 0, -1));
        mController.SetParamValue(ChangeSource::kController, Id("Sample"), ParamValue(bytes.data(), bytes.size()));
    };
    setSample("");
    EXPECT_EQ(mManager.ResolveDestination(dest, mKey, 0).mName, "Cutoff") << "no sample";
    setSample("factory/kick.wav");
    EXPECT_EQ(mManager.ResolveDestination(dest, mKey, 0).mName, "Resonance");

    dest.conditions[0].and_if = "Mode";
    dest.conditions[0].and_discrete_value = 1.0f;
    mController.SetFloat("Mode", 0.0f, ChangeSource::kController);
    EXPECT_EQ(mManager.ResolveDestination(dest, mKey, 0).mName, "Cutoff") << "the and-test fails";
    mController.SetFloat("Mode", 0.9f, ChangeSource::kController);
    EXPECT_EQ(mManager.ResolveDestination(dest, mKey, 0).mName, "Resonance");
}

TEST_F(MappingLoad, MacroRangesFollowTheirRules)
{
    const ParamId macro = Id("Macro 1");
    mManager.SelectEditedMacro(3);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Macro Edited")), 0.75f) << "macro 4 of 5";
    mManager.SelectEditedMacro(0);

    // A switch alone: no macro position keeps it, so the macro goes to the end and the switch's
    // end point takes its state.
    mController.SetFloat("Mode", 1.0f, ChangeSource::kController);
    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Mode"), 0));
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Min1_0")), 0.0f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Max1_0")), 1.0f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Amount1_0")), 1.0f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(macro), 1.0f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("EnvY1_0")), 1.0f);

    // A continuous target whose range is one point: ratio 1, amount 0.5.
    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Cutoff"), 0));
    mController.SetFloat("Min1_0", 0.4f, ChangeSource::kPresetLoading);
    mController.SetFloat("Max1_0", 0.4f, ChangeSource::kPresetLoading);
    mManager.RecomputeMacroValue(0, 0);
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Amount1_0")), 0.5f);
}

// The product's macros: each envelope a line with an end point.
class MappingLineMacros : public MappingLoad
{
protected:
    std::string Contents() const override { return MacroInstrumentContents(5, 2, true); }
};

// A new mapping moves the macro it belongs to where its target keeps its value, whichever macro the
// panel edits at the time: a redo after the user went on to another macro does too.
TEST_F(MappingLineMacros, ANewMappingMovesItsOwnMacroSoTheTargetKeepsItsValue)
{
    struct Case
    {
        const char* mName;
        size_t mEditedAtAssignment;
        // Undone, the macro moved, another macro edited, redone.
        std::optional<size_t> mEditedAtRedo;
    };
    const Case cases[] = {
        {"the edited macro", 0, std::nullopt},
        {"while another macro is edited", 1, std::nullopt},
        {"redone while another macro is edited", 0, 1},
    };
    const ParamId macro = Id("Macro 1");
    auto& undo = mPresetManager.mUndo;
    auto later = [this](const std::function<void()>& inStep)
    {
        mPresetManager.Later();
        inStep();
        mPresetManager.RunTasks();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        later([&] { ASSERT_TRUE(mManager.SetMappedParameterModel(macro, kNoParamId, 0)); });
        mController.SetFloat("Macro 1", 0.0f, ChangeSource::kPresetLoading);
        mController.SetFloat("Cutoff", 0.3f, ChangeSource::kController);
        mManager.SelectEditedMacro(c.mEditedAtAssignment);
        later([&] { ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Cutoff"), 0)); });
        if (c.mEditedAtRedo)
        {
            later([&] { undo.Undo(); });
            ASSERT_EQ(mController.Target("Macro1_Mapped0"), -1);
            mController.SetFloat("Macro 1", 0.8f, ChangeSource::kPresetLoading);
            mManager.SelectEditedMacro(*c.mEditedAtRedo);
            later([&] { undo.Redo(); });
            ASSERT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
        }
        EXPECT_FLOAT_EQ(mController.GetParamValue(macro), 0.3f);
        // The musician turns the macro from where it stands: the target follows it without a jump.
        mManager.ReapplyTargetsOfSource(macro, mController.GetParamValue(macro));
        EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Cutoff")), 0.3f);
        mManager.ReapplyTargetsOfSource(macro, 0.5f);
        EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Cutoff")), 0.5f);
    }
}

TEST_F(MappingLoad, FixMacroMappingsRemapsOnlyRangesOutsideTheUnit)
{
    const ParamId macro = Id("Macro 1");
    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Cutoff"), 0));
    {
        LogCapture log;
        EXPECT_FALSE(mManager.FixMacroMappings(0, 0));
        EXPECT_TRUE(log.Contains("No changes."));
    }
    mController.SetFloat("Min1_0", -0.5f, ChangeSource::kPresetLoading);
    LogCapture log;
    EXPECT_TRUE(mManager.FixMacroMappings(0, 0));
    EXPECT_TRUE(log.Contains("Unmap - remap parameter at idx 0"));
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_FLOAT_EQ(mController.GetParamValue(Id("Min1_0")), 0.0f);

    // A part's macros are repaired in that part, which is loaded and shown first.
    ASSERT_EQ(mManager.GetDisplayedSlot(), 0u);
    LogCapture partLog;
    CLog::GetInstance().SetCategoryLevel("timing", CLog::kDebug);
    mManager.FixMacroMappings(2, 0);
    EXPECT_TRUE(partLog.Contains("LoadCurrentSlot 2 Mappings (0) and macros (0)"));
    EXPECT_EQ(mManager.GetDisplayedSlot(), 2u);
    EXPECT_EQ(mManager.GetCurrentSlot(), 2u);
}

// Assign mode that finds its target hands the panel back to its normal state: the panel leaves the
// mode and updates its macro controls; a target the macro already has only refreshes the panel.
TEST_F(MappingLoad, AnAssignmentFromAssignModeEndsThePanelsAssignMode)
{
    struct Panel : NeutralMacroPanelView
    {
        void Refresh() override { mCalls.push_back("refresh"); }
        void QuitAssignMode() override { mCalls.push_back("quit"); }
        void UpdateMacroControlsEnabled() override { mCalls.push_back("enabled"); }
        std::vector<std::string> mCalls;
    } panel;
    mManager.SetMacroPanel(&panel);
    mManager.SelectEditedMacro(1);
    mManager.AssignEditedMacroTo(Id("Cutoff"));
    ASSERT_GE(panel.mCalls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(panel.mCalls.end() - 2, panel.mCalls.end()),
              (std::vector<std::string>{"quit", "enabled"}));
    panel.mCalls.clear();
    mManager.AssignEditedMacroTo(Id("Cutoff"));
    EXPECT_EQ(panel.mCalls, std::vector<std::string>{"refresh"});
    mManager.SetMacroPanel(nullptr);
}

TEST_F(MappingLoad, AssignModeFillsTheEditedMacroInOrder)
{
    mManager.SelectEditedMacro(1);
    mManager.AssignEditedMacroTo(Id("Cutoff"));
    mManager.AssignEditedMacroTo(Id("Resonance"));
    EXPECT_EQ(mController.Target("Macro2_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_EQ(mController.Target("Macro2_Mapped1"), static_cast<int32_t>(Id("Resonance")));
    mManager.AssignEditedMacroTo(Id("Mode"));
    EXPECT_EQ(mController.Target("Macro2_Mapped1"), static_cast<int32_t>(Id("Resonance")))
        << "a full macro takes no more";

    // By names: an unknown target unassigns and answers false.
    EXPECT_TRUE(mManager.AssignByNames("Macro 1", "Mode", 1, 0));
    EXPECT_EQ(mController.Target("Macro1_Mapped1"), static_cast<int32_t>(Id("Mode")));
    EXPECT_FALSE(mManager.AssignByNames("Macro 1", "Nope", 1, 0));
    EXPECT_EQ(mController.Target("Macro1_Mapped1"), -1);
    EXPECT_FALSE(mManager.AssignByNames("Nope", "Mode", 1, 0));
}

class MappingAssignMode : public MappingLoad
{
protected:
    std::string Contents() const override { return AssignModeInstrumentContents(5); }
    std::string MappingFile() const override { return AssignModeMappingFile(); }
    float AssignModeValue() { return mController.GetParamValue(Id("MapAssignModeOn")); }
};

TEST_F(MappingAssignMode, ASelectedParameterJoinsTheEditedMacroUnlessASingleTargetWaitsForIt)
{
    const auto cutoff = static_cast<int32_t>(Id("Cutoff"));
    const auto resonance = static_cast<int32_t>(Id("Resonance"));
    struct Case
    {
        const char* mName;
        std::function<void()> mSetUp;
        int32_t mMacro2First;  // "Macro2_Mapped0" afterwards
        int32_t mMacro2Second; // "Macro2_Mapped1"
        int32_t mSweep;        // Sweep's target
        bool mStillAssigning;
    };
    const std::vector<Case> cases = {
        {"no target: the edited macro's first free mapping", [] {}, resonance, -1, -1, true},
        {"the target is a macro: its next free mapping, not its first",
         [&] { mManager.ToggleAssignment(Id("Cutoff")); }, cutoff, resonance, -1, true},
        {"a single mapping target is pointed at the parameter and assign mode ends",
         [&] { mManager.SelectAssignTarget(Id("Sweep"), true); }, -1, -1, resonance, false},
        {"a target that drives a macro leaves itself alone",
         [&]
         {
             ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Sweep"), Id("Macro 1"), 0));
             mManager.SelectAssignTarget(Id("Sweep"), true);
         },
         resonance, -1, static_cast<int32_t>(Id("Macro 1")), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mManager.SetMappedParameterModel(Id("Macro 2"), kNoParamId, 0);
        mManager.SetMappedParameterModel(Id("Macro 2"), kNoParamId, 1);
        mManager.SetMappedParameterModel(Id("Sweep"), kNoParamId, 0);
        mManager.SelectEditedMacro(1);
        mManager.SelectAssignTarget(kNoParamId, true);
        mManager.SetAssignMode(true);
        ASSERT_TRUE(mManager.IsAssignMode());
        c.mSetUp();

        mManager.ToggleAssignment(Id("Resonance"));
        EXPECT_EQ(mController.Target("Macro2_Mapped0"), c.mMacro2First);
        EXPECT_EQ(mController.Target("Macro2_Mapped1"), c.mMacro2Second);
        ParamId sweep = kNoParamId;
        EXPECT_EQ(mManager.GetMappedParamTarget(Id("Sweep"), sweep, 0) ? static_cast<int32_t>(sweep) : -1, c.mSweep);
        EXPECT_EQ(mManager.IsAssignMode(), c.mStillAssigning);
        EXPECT_EQ(AssignModeValue(), c.mStillAssigning ? 1.0f : 0.0f);
        mManager.SetAssignMode(false);
    }
}

TEST_F(MappingAssignMode, AssignModeMarksEverySelectorOfTheSlotsSourcesAndGivesBackTheirOwnStateAfterwards)
{
    const ParamId macro = Id("Macro 1");
    RecordingSelector withTarget(1);
    RecordingSelector withoutTarget(0);
    mManager.GetMappingSet(0).mappedSelectors[macro] = {&withTarget, &withoutTarget};
    mManager.SetMappedParameterModel(macro, kNoParamId, 0);
    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Resonance"), 1));
    ASSERT_TRUE(withTarget.mMapped);
    ASSERT_FALSE(withoutTarget.mMapped);

    mController.SetFloat("MapAssignModeOn", 1.0f, ChangeSource::kController);
    EXPECT_TRUE(withTarget.mMapped);
    EXPECT_TRUE(withoutTarget.mMapped);

    mController.SetFloat("MapAssignModeOn", 0.0f, ChangeSource::kController);
    EXPECT_TRUE(withTarget.mMapped);
    EXPECT_FALSE(withoutTarget.mMapped);
}

// "Lock" may drive a parameter but may not be an assign target itself; "Sweep" may, in slot 0.
class MappingAssignTarget : public MappingLoad
{
protected:
    std::string Contents() const override
    {
        std::string contents = AssignModeInstrumentContents(5);
        Velmora::ReplaceAll(contents, R"(mapping_param="SweepMap"/>)",
                            R"(mapping_param="SweepMap" mapped_slot="0"/>)"
                            R"(<param name="Lock" mappable="1" map_assignable="0" mapping_param="LockMap"/>)");
        Velmora::ReplaceAll(contents, R"(mappable_param="Sweep"/>)",
                            R"(mappable_param="Sweep"/><param name="LockMap" transmittedtoprocessor="0")"
                            R"( is_mapping_param="1" mappable_param="Lock"/>)");
        return contents;
    }
    std::string MappingFile() const override
    {
        std::string file = AssignModeMappingFile();
        Velmora::ReplaceAll(file, "</rootnode>",
                            R"(<param name="LockMap" dest_slot="current"><dest name="Cutoff"/>)"
                            R"(<dest name="Sweep"/></param></rootnode>)");
        return file;
    }
    float Published() { return mController.GetParamValue(Id("CurrentMapAssignTargetParamId")); }
};

TEST_F(MappingAssignTarget, ASourceThatCannotBeTheTargetLeadsToItsMappedTargetOrToTheFirstFreeOne)
{
    ParamId mapped = kNoParamId;
    // Not mapped yet: pointed at the first free assignable source of the shown slot.
    EXPECT_EQ(mManager.SelectAssignTarget(Id("Lock"), true), Id("Sweep"));
    ASSERT_TRUE(mManager.GetMappedParamTarget(Id("Lock"), mapped, 0));
    EXPECT_EQ(mapped, Id("Sweep"));
    EXPECT_EQ(Published(), -1.0f) << "Sweep drives nothing yet";

    // Mapped: its target, whose own target is published.
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Sweep"), Id("Resonance"), 0));
    EXPECT_EQ(mManager.SelectAssignTarget(Id("Lock"), true), Id("Sweep"));
    EXPECT_EQ(Published(), static_cast<float>(Id("Resonance")));

    // An assignable source is its own target; a macro is none.
    EXPECT_EQ(mManager.SelectAssignTarget(Id("Sweep"), true), Id("Sweep"));
    EXPECT_EQ(Published(), static_cast<float>(Id("Resonance")));
    EXPECT_EQ(mManager.SelectAssignTarget(Id("Macro 1"), true), kNoParamId);
    EXPECT_EQ(Published(), -1.0f);
}

TEST_F(MappingLoad, NamesTitlesAndMacroNumbers)
{
    const ParamId macro = Id("Macro 2");
    size_t number = 0;
    EXPECT_TRUE(mManager.GetMacroNumber(macro, number));
    EXPECT_EQ(number, 2u);
    EXPECT_FALSE(mManager.GetMacroNumber(Id("Mode"), number));

    mController.SetParamValue(ChangeSource::kController, Id("MacroName2"), ParamValue::FromText("Sweep"));
    mManager.UpdateMacroName(Id("MacroName2"));
    EXPECT_EQ(mManager.GetMappingDisplayName(macro, true), "Sweep");
    EXPECT_EQ(mController.mTitles[macro], "Sweep") << "a new name reaches the host at once";
    EXPECT_EQ(mManager.GetMappingDisplayName(Id("Mode"), false), "Mode");
    EXPECT_EQ(mManager.GetMappingDisplayName(kNoParamId, true), "");

    ASSERT_TRUE(mManager.SetMappedParameterModel(macro, Id("Cutoff"), 0));
    EXPECT_EQ(mController.mTitles[macro], "Sweep") << "the source's title follows its mapping name";

    std::ostringstream dump;
    mManager.DumpMapping(Id("Mode"), dump);
    EXPECT_EQ(dump.str(), "ParamName: Mode mappable : 0\n");
}

} // namespace
