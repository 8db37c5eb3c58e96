// The configuration manager: lists, the working copies, MIDI learn and its listeners.

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::JuceVelmoraLib;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Velmora::Testing::FakeMidiAssignmentManager;
using Velmora::Testing::LogCapture;
using Velmora::Testing::MakeConfig;

namespace {

class RecordingListener : public MidiConfigManager::IListener
{
public:
    void OnMidiConfigChanged() override { mEvents.push_back("config"); }
    void OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool inFlag) override
    {
        mEvents.push_back("selected " + std::to_string(inParamId) + " " + std::to_string(inFlag));
    }
    void OnMidiAssignmentChanged(uint32_t inParamId, int inCC, int inChannel, bool inFallback, float inMin,
                                 float inMax) override
    {
        mEvents.push_back("assignment " + std::to_string(static_cast<int32_t>(inParamId)) + " " + std::to_string(inCC) +
                          " " + std::to_string(inChannel) + " " + std::to_string(inFallback) + " " +
                          std::to_string(inMin) + " " + std::to_string(inMax));
    }
    void OnMidiAssignmentRangeChanged(int inCC, int inChannel, bool inFallback, float inMin, float inMax) override
    {
        mEvents.push_back("range " + std::to_string(inCC) + " " + std::to_string(inChannel) + " " +
                          std::to_string(inFallback) + " " + std::to_string(inMin) + " " + std::to_string(inMax));
    }
    void OnMidiAssignmentRelativeChanged(int inCC, bool inFallback) override
    {
        mEvents.push_back("relative " + std::to_string(inCC) + " " + std::to_string(inFallback));
    }
    void OnFallbackMidiConfigChanged() override { mEvents.push_back("fallback"); }

    std::vector<std::string> mEvents;
};

// A manager with the factory "Generic" and "Empty", and user configurations of the given names.
void StoreFactoryAndUser(MidiConfigManager& ioManager, const std::vector<std::string>& inUserNames)
{
    ioManager.StoreMidiConfig({"Generic", true}, MakeConfig("Generic", true, {{7, 0, 100}}), false);
    ioManager.StoreMidiConfig({"Empty", true}, MakeConfig("Empty", true, {}), false);
    for (const std::string& name : inUserNames)
        ioManager.StoreMidiConfig({name, false}, MakeConfig(name, false, {}), false);
}

} // namespace

TEST(MidiConfigManager, AnEditedFactoryConfigurationBecomesAUserCopyWithTheFirstFreeName)
{
    struct Case
    {
        std::vector<std::string> mUserNames;
        std::string mExpected;
    };
    for (const Case& test :
         {Case{{}, "Generic"}, Case{{"Generic"}, "Generic_1"}, Case{{"Generic", "Generic_1"}, "Generic_2"}})
    {
        FakeMidiAssignmentManager manager;
        StoreFactoryAndUser(manager, test.mUserNames);
        manager.SetCurrentMidiConfigName({"Generic", true});
        ASSERT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);

        manager.SetCurrentConfigModified(false);
        EXPECT_EQ(manager.GetCurrentMidiConfigName(), test.mExpected);
        EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, test.mExpected);
        EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mFactory);
        EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);
        // Marking it again keeps the name; committing stores the user copy beside the factory one.
        manager.SetCurrentConfigModified(false);
        EXPECT_EQ(manager.GetCurrentMidiConfigName(), test.mExpected);
        manager.CommitCurrentConfig(false);
        EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mModified);
        EXPECT_TRUE(manager.HasMidiConfig({test.mExpected, false}));
        EXPECT_TRUE(manager.HasMidiConfig({"Generic", true}));
        EXPECT_EQ(manager.GetMidiConfig({test.mExpected, false}).FindCC(7, 0)->mParamId, 100u);
    }
}

TEST(MidiConfigManager, CommitOfAConfigurationMissingFromItsListAppendsIt)
{
    LogCapture log;
    FakeMidiAssignmentManager manager;
    manager.SetCurrentMidiConfigName({"Nowhere", false}); // empty list: the working copy stays
    manager.SetMIDICCAssigned(100, 7, 0, false, false);
    manager.CommitCurrentConfig(false);
    EXPECT_TRUE(log.Contains("Cannot find current midi config in list. A new one will be created."));
    ASSERT_EQ(manager.GetNbMidiConfigs(), 1);
    const MidiConfig& added = manager.GetMidiConfig({"Nowhere", false});
    ASSERT_NE(added.FindCC(7, 0), nullptr);
    EXPECT_EQ(added.FindCC(7, 0)->mParamId, 100u);
    // Found from now on: a second commit replaces it.
    manager.SetMIDICCAssigned(101, 8, 0, false, false);
    manager.CommitCurrentConfig(false);
    EXPECT_EQ(manager.GetNbMidiConfigs(), 1);
}

TEST(MidiConfigManager, LearnAcceptsPitchBendAndAftertouchAndRefusesOtherNumbers)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kInfo);
    FakeMidiAssignmentManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);

    EXPECT_TRUE(manager.SetMIDICCAssigned(100, 128, 0, false, true));
    EXPECT_TRUE(manager.SetMIDICCAssigned(101, 129, 15, false, true));
    // The logger decides: by default a failed assertion throws off the audio thread...
    EXPECT_THROW(manager.SetMIDICCAssigned(102, 130, 0, false, true), std::logic_error);
    // ...and when assertions are only counted, the learn answers false.
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kAssert);
    EXPECT_FALSE(manager.SetMIDICCAssigned(102, 130, 0, false, true));
    EXPECT_FALSE(manager.SetMIDICCAssigned(102, 5, 16, false, true));
    EXPECT_FALSE(manager.SetMIDICCAssigned(102, -2, 0, false, true));

    EXPECT_EQ(manager.FindAssignmentByCC(128, 0, false).mParamId, 100u);
    EXPECT_EQ(manager.FindAssignmentByCC(129, 15, false).mParamId, 101u);
    // Nothing was stored under channel 1's CC 0, which CC 130 on channel 0 would have aliased.
    EXPECT_FALSE(manager.FindAssignmentByCC(0, 1, false).mFound);
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mCCAssignments.size(), 2u);
    EXPECT_THAT(log.Messages(), ::testing::Contains(HasSubstr("assert fail  => false")));
    EXPECT_TRUE(log.Contains("MidiConfigManager::SetMIDICCAssigned [CC 130,Ch0]"));
    EXPECT_THAT(listener.mEvents,
                ElementsAre("assignment 100 128 0 0 0.000000 1.000000", "assignment 101 129 15 0 0.000000 1.000000"));
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManager, UnassigningAParameterKeepsItsNonExclusiveControls)
{
    FakeMidiAssignmentManager manager;
    RecordingListener listener;
    manager.AddListener(&listener);
    EXPECT_FALSE(manager.SetMIDICCAssigned(100, -1, -1, false, false)); // nothing assigned yet

    manager.SetMIDICCAssigned(100, 7, 0, false, false);
    manager.SetCCNonExclusive(true, 7, 0, false);
    manager.SetMIDICCAssigned(100, 8, 0, false, false); // keeps CC 7: it is non-exclusive
    manager.SetMIDICCAssigned(100, 9, 1, false, false); // drops CC 8
    listener.mEvents.clear();

    EXPECT_TRUE(manager.SetMIDICCAssigned(100, -1, -1, false, false));
    EXPECT_THAT(listener.mEvents, ElementsAre("assignment -1 9 1 0 0.000000 1.000000"));
    EXPECT_EQ(manager.FindAssignmentByCC(7, 0, false).mParamId, 100u);
    EXPECT_FALSE(manager.FindAssignmentByCC(8, 0, false).mFound);
    EXPECT_FALSE(manager.FindAssignmentByCC(9, 1, false).mFound);
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManager, EntryEditsMarkModifiedAndNotifyOnlyWhereTheyShould)
{
    FakeMidiAssignmentManager manager;
    StoreFactoryAndUser(manager, {"Live"});
    manager.SetCurrentMidiConfigName({"Live", false});
    manager.SetMIDICCAssigned(100, 7, 0, false, false);
    manager.CommitCurrentConfig(false);
    RecordingListener listener;
    manager.AddListener(&listener);
    manager.AddListener(&listener); // once only

    EXPECT_FALSE(manager.SetCCEditable(true, 8, 0, false));
    EXPECT_TRUE(manager.SetCCEditable(true, 7, 0, false));
    EXPECT_FALSE(manager.SetNrpnEditable(true, 5, 0, true, false));
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).mModified);

    manager.SetCCRange(7, 0, false, 0.25f, 0.75f);
    manager.SetCCRelative(true, 7, 0, false);
    manager.SetCCRange(8, 0, false, 0.0f, 0.5f); // no entry: still marks and notifies
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mModified);
    const CCAssignmentInfo info = manager.FindAssignmentByCC(7, 0, false);
    EXPECT_TRUE(info.mRelative);
    EXPECT_EQ(info.mMin, 32.0f / 127.0f);
    EXPECT_THAT(listener.mEvents,
                ElementsAre("range 7 0 0 0.250000 0.750000", "relative 7 0", "range 8 0 0 0.000000 0.500000"));

    manager.SetTakeoverModeOnAllChannels(kTakeoverKnob, 7);
    EXPECT_EQ(manager.FindAssignmentByCC(7, 0, false).mTakeover, kTakeoverKnob);
    manager.SetParamIdSelectedForMidiCCAssignment(101, true);
    EXPECT_EQ(listener.mEvents.back(), "selected 101 1");
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManager, SelectingConfigurationsAndDeletingThem)
{
    FakeMidiAssignmentManager manager;
    StoreFactoryAndUser(manager, {"Live", "Stage"});
    EXPECT_THAT(manager.GetMidiConfigNames(true), ElementsAre("Generic", "Empty"));
    EXPECT_THAT(manager.GetMidiConfigNames(false), ElementsAre("Live", "Stage"));

    // An unknown identity selects the first configuration but keeps the requested name.
    manager.SetCurrentMidiConfigName({"Nowhere", false});
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Nowhere");
    EXPECT_EQ(manager.GetCurrentMidiConfig(false).mName, "Generic");
    EXPECT_EQ(&manager.GetMidiConfig({"Nowhere", false}), &manager.GetMidiConfig({"Else", true}));
    MidiConfig edits = MakeConfig("Nowhere", false, {{7, 0, 101}});
    EXPECT_EQ(manager.UpdateEditableAssignments({"Nowhere", false}, edits, false), -1);

    // Deleting the current configuration selects "Empty"; the user default of the lower controller
    // index only is cleared.
    manager.SetUserDefaultConfigName(5, "Stage");
    manager.SetUserDefaultConfigName(10, "Stage");
    manager.SetCurrentMidiConfigName({"Stage", false});
    manager.DeleteMidiConfig({"Stage", false});
    EXPECT_FALSE(manager.HasMidiConfig({"Stage", false}));
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Empty");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);
    EXPECT_EQ(manager.GetUserDefaultConfigName(5), "");
    EXPECT_EQ(manager.GetUserDefaultConfigName(10), "Stage");

    // The user default of a controller wins over its family's factory default.
    RecordingListener listener;
    manager.AddListener(&listener);
    manager.SetUserDefaultConfigName(10, "Live");
    manager.SelectDefaultConfigForController("PemBrin 3");
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Live");
    manager.SelectDefaultConfigForController("Generic 9 Knobs");
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Generic");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(false).mFactory);
    EXPECT_THAT(listener.mEvents, ElementsAre("config", "config"));
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManager, SwitchingControllerLayoutsKeepsTheEditsOfTheOneLeft)
{
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"SorVik mk3", true}, MakeConfig("SorVik mk3", true, {{40, 0, 1001}}), true);
    manager.StoreMidiConfig({"PemBrin 3", true}, MakeConfig("PemBrin 3", true, {{41, 0, 1002}}), true);
    RecordingListener listener;
    manager.AddListener(&listener);

    manager.SetCurrentFallbackMidiConfigName("SorVik mk3");
    manager.SetMIDICCAssigned(1003, 42, 0, true, false);
    EXPECT_TRUE(manager.GetCurrentMidiConfig(true).mModified);
    manager.SetCurrentFallbackMidiConfigName("PemBrin 3");
    EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), "PemBrin 3");
    manager.SetCurrentFallbackMidiConfigName("SorVik mk3");
    EXPECT_EQ(manager.GetCurrentMidiConfig(true).FindCC(42, 0)->mParamId, 1003u);

    // The same name again: no notification, no takeover reset, but the working copy is reloaded.
    const size_t notified = listener.mEvents.size();
    float value = 0.5f;
    manager.ComputeValueFromCC(0, 40, 0, kTakeoverHook, value, 0.2f);
    manager.SetCurrentFallbackMidiConfigName("SorVik mk3");
    EXPECT_EQ(listener.mEvents.size(), notified);
    EXPECT_EQ(manager.GetTakeoverState(0, 40).mLastControllerValue, 0.2f);

    // An unknown controller leaves no layout.
    manager.SetCurrentFallbackMidiConfigName("Unknown Box");
    EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), "");
    EXPECT_TRUE(manager.GetCurrentMidiConfig(true).mCCAssignments.empty());
    EXPECT_EQ(manager.GetTakeoverState(0, 40), TakeoverState{});
    EXPECT_EQ(std::count(listener.mEvents.begin(), listener.mEvents.end(), "fallback"), 4);
    manager.RemoveListener(&listener);
}

// The hardware controller chosen: a name other than the stored one takes up that controller's
// layout (none for a controller without one) and forgets every control's pick-up, on both threads'
// memories, even when its layout was current already; the same name again changes nothing.
TEST(MidiConfigManager, AChosenControllerTakesUpItsLayoutAndForgetsThePickUps)
{
    FakeMidiAssignmentManager manager;
    manager.StoreMidiConfig({"Keys", true}, MakeConfig("Keys", true, {{40, 0, 1001}}), true);
    manager.StoreMidiConfig({"Pads", true}, MakeConfig("Pads", true, {{41, 0, 1002}}), true);
    // As at start: the description file's default layout is current, no controller chosen yet.
    manager.SetCurrentFallbackMidiConfigName("Keys");
    RecordingListener listener;
    manager.AddListener(&listener);
    struct Case
    {
        const char* mChosen;
        std::string mLayout;
        int mCC; // the layout's control, -1 for none
        uint32_t mParamId;
        bool mPickUpsKept;
    };
    const Case cases[] = {
        {"Keys", "Keys", 40, 1001, false}, {"Keys", "Keys", 40, 1001, true},
        {"Pads", "Pads", 41, 1002, false}, {"A Box Without Layout", "", -1, 0, false},
        {"Keys", "Keys", 40, 1001, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mChosen);
        for (const int context : {0, 1})
        {
            float value = 0.5f;
            manager.ComputeValueFromCC(context, 40, 0, kTakeoverHook, value, 0.2f);
        }
        manager.SetControllerName(test.mChosen);
        EXPECT_EQ(manager.GetControllerName(), test.mChosen);
        EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), test.mLayout);
        for (const int cc : {40, 41})
        {
            const CCAssignmentInfo found = manager.FindAssignmentByCC(cc, 0, true);
            EXPECT_EQ(found.mFound, cc == test.mCC) << "CC " << cc;
            if (cc == test.mCC)
                EXPECT_EQ(found.mParamId, test.mParamId);
        }
        for (const int context : {0, 1})
            EXPECT_EQ(manager.GetTakeoverState(context, 40).mLastControllerValue, test.mPickUpsKept ? 0.2f : -1.0f)
                << "context " << context;
    }
    // The layout's listeners hear of each layout change: to "Pads", to none, back to "Keys".
    EXPECT_EQ(std::count(listener.mEvents.begin(), listener.mEvents.end(), "fallback"), 3);
    manager.RemoveListener(&listener);
}

TEST(MidiConfigManager, ControllerNamesFamiliesAndDefaults)
{
    LogCapture log;
    struct Case
    {
        std::string_view mName;
        int mIndex;
        int mFamily;
        bool mGeneric;
    };
    for (const Case& test :
         {Case{"Generic MIDI Controller", 0, 0, true}, Case{"Generic 9 Knobs + 9 Faders", 2, 0, true},
          Case{"Quorvane", 3, 0, false}, Case{"SorVik mk3", 5, 2, false}, Case{"SorVik Nano", 9, 2, false},
          Case{"PemBrin 3", 10, 1, false}, Case{"PemBrin mkII", 11, 0, false}, Case{"Orbelline", 15, 0, false},
          Case{"sorvik", 0, 0, false}, Case{"", 0, 0, false}})
    {
        EXPECT_EQ(MidiConfigManager::GetMidiControllerIndex(test.mName), test.mIndex) << test.mName;
        EXPECT_EQ(MidiConfigManager::GetControllerFamily(test.mName), test.mFamily) << test.mName;
        EXPECT_EQ(MidiConfigManager::IsGenericControllerName(test.mName), test.mGeneric) << test.mName;
    }
    EXPECT_EQ(MidiConfigManager::GetMidiControllerName(13), "DrovaNex");
    EXPECT_TRUE(log.Contains("Unknown midi controller name required sorvik"));
    EXPECT_FALSE(log.Contains("Unknown midi controller name required \n"));
}
