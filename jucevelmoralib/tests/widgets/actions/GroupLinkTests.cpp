// Panels sorted into groups, parameters linked by group (copy and offset), and the polyphony kept
// within what unison leaves.

#include "jucevelmoralib/src/widgets/actions/GroupDispatcher.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::GroupDispatcher;
using JuceVelmoraLib::UnisonPolyConstrainer;
using JuceVelmoraLib::ViewLinkedGroup;
using Testing::CallSlot;
using Testing::SignalOf;
using Testing::ThrownText;

namespace {

class Groups : public Testing::LinkActionFixture
{
protected:
    Groups()
    {
        for (uint32_t id : {1u, 2u, 3u})
        {
            AddParam(id, "N" + std::to_string(id), 0.0f, 5);
            auto& panel = *panels.emplace_back(std::make_unique<SmartComponent>("Panel" + std::to_string(id)));
            builder.GetShared().GetComponents()[panel.getName().toStdString()] = &panel;
        }
    }

    GroupDispatcher& Make()
    {
        auto& dispatcher = Build<GroupDispatcher>(R"(<group_dispatcher title="G">
            <node name="one" param="N1"><component name="Panel1"/></node>
            <node name="two" param="N2"><component name="Panel2"/></node>
            <node name="three" param="N3"><component name="Panel3"/></node></group_dispatcher>)");
        for (const char* signal : {"GroupIsEmpty", "GroupIsNonEmpty", "SelectGroup"})
            SignalOf<void(int)>(dispatcher, signal)
                ->connect([this, signal](int inGroup)
                          { events.push_back(std::string(signal) + " " + std::to_string(inGroup)); });
        SignalOf<void(int, int)>(dispatcher, "GroupChanged")
            ->connect([this](int inNode, int inGroup)
                      { events.push_back("GroupChanged " + std::to_string(inNode) + " " + std::to_string(inGroup)); });
        return dispatcher;
    }

    void Click(GroupDispatcher& ioDispatcher, int inPanel)
    {
        auto& panel = *panels[static_cast<size_t>(inPanel)];
        const juce::Point<float> at{1.0f, 1.0f};
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel,
                                     juce::Time(), at, juce::Time(), 1, false);
        ioDispatcher.onSmartComponentClicked(&panel, event);
    }

    std::vector<std::unique_ptr<SmartComponent>> panels;
    std::vector<std::string> events;
};

} // namespace

TEST_F(Groups, AClickPutsTheNodeIntoTheCurrentGroupAndASecondTakesItOut)
{
    auto& dispatcher = Make();
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 3);
    Click(dispatcher, 0);
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    EXPECT_EQ(dispatcher.GroupOf(0), 3);
    EXPECT_EQ(panels[0]->GetBorderPart().GetColour(), juce::Colour(0xff46c6f5u));
    Click(dispatcher, 0);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_EQ(panels[0]->GetBorderPart().GetColour(), juce::Colour(GroupDispatcher::kUngroupedColour));
    EXPECT_FLOAT_EQ(panels[0]->GetBorderPart().GetDashLength(), 2.0f);
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 0);
    Click(dispatcher, 1);
    EXPECT_FLOAT_EQ(Value(2), 0.0f) << "group 0 leaves an ungrouped node as it is";
}

TEST_F(Groups, ClearingAGroupZeroesItsMembersThenAnnouncesIt)
{
    auto& dispatcher = Make();
    Params().mParams[1].mValue = 0.5f;
    Params().mParams[3].mValue = 0.5f;
    events.clear();
    CallSlot<void(int)>(dispatcher, "ClearGroupInt", 2);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FLOAT_EQ(Value(3), 0.0f);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "GroupIsEmpty 2");
    EXPECT_EQ(events.back(), "SelectGroup 0");
    // A group outside 0..4 is logged, not thrown into the signal that called the slot.
    EXPECT_NO_THROW(CallSlot<void(int)>(dispatcher, "ClearGroupInt", 7));
    EXPECT_TRUE(log.Contains("array::at"));
}

TEST_F(Groups, ARecountReportsEveryGroupInOrder)
{
    auto& dispatcher = Make();
    Params().mParams[1].mValue = 0.5f; // group 2
    Params().mParams[2].mValue = 1.0f; // group 4
    events.clear();
    CallSlot<void()>(dispatcher, "RefreshEmptyness");
    EXPECT_EQ(events,
              (std::vector<std::string>{"GroupIsEmpty 1", "GroupIsNonEmpty 2", "GroupIsEmpty 3", "GroupIsNonEmpty 4"}));
    events.clear();
    CallSlot<void(int)>(dispatcher, "RefreshGroup", 1);
    CallSlot<void(int)>(dispatcher, "RefreshGroup", 3);
    EXPECT_EQ(events, (std::vector<std::string>{"GroupChanged 1 4"}));
}

TEST_F(Groups, EditModeShowsUngroupedNodesWhiteAndLetsThemTakeClicks)
{
    auto& dispatcher = Make();
    CallSlot<void(int)>(dispatcher, "EditModeChanged", 1);
    EXPECT_FALSE(panels[0]->GetBorderPart().HasOwnColour()) << "switching on only records the mode";
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 1);
    EXPECT_TRUE(panels[0]->isEnabled());
    EXPECT_EQ(panels[0]->GetBorderPart().GetColour(), juce::Colour(0xffffffffu));
    CallSlot<void(int)>(dispatcher, "EditModeChanged", 0);
    EXPECT_FALSE(panels[0]->isEnabled());
    EXPECT_EQ(panels[0]->GetBorderPart().GetColour(), juce::Colour(GroupDispatcher::kUngroupedColour));
}

TEST_F(Groups, CreationErrorsNameTheNode)
{
    EXPECT_EQ(
        ThrownText([&]
                   { Build<GroupDispatcher>(R"(<group_dispatcher title="E"><node name="x"/></group_dispatcher>)"); }),
        "[Group Dispatcher] E : The node x does not have a parameter ");
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Build<GroupDispatcher>(
                    R"(<group_dispatcher title="E"><node name="x" param="N1"><component name="Nope"/></node></group_dispatcher>)");
            }),
        "[Group Dispatcher] E : Child component Nope of node x does not exist.");
}

namespace {

class LinkedGroups : public Testing::LinkActionFixture
{
protected:
    LinkedGroups()
    {
        AddParam(1, "A", 0.2f);
        AddParam(2, "B", 0.5f);
        AddParam(3, "C", 0.9f);
    }
    ViewLinkedGroup& Make(const std::string& inAttributes)
    {
        auto& linked = Build<ViewLinkedGroup>(
            R"(<view_linked_group title="VLG" )" + inAttributes +
            R"(><multiple_params param="A"/><multiple_params param="B"/><multiple_params param="C"/></view_linked_group>)");
        return linked;
    }
    void Move(ViewLinkedGroup& ioLinked, uint32_t inId, float inValue)
    {
        Params().mParams[inId].mValue = inValue;
        ioLinked.OnParamChanged(inId);
    }
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }
};

} // namespace

TEST_F(LinkedGroups, CopyModeLinksOnlyTheSameGroup)
{
    auto& linked = Make("");
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 0, 1);
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 1, 1);
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 2, 2);
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 3, 1);
    Move(linked, 1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.3f);
    EXPECT_FLOAT_EQ(Value(3), 0.9f);
    Move(linked, 1, 0.0f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f) << "a leader at 0 takes the others to 0";
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 0, 0);
    Move(linked, 1, 0.6f);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
}

TEST_F(LinkedGroups, OffsetModeKeepsDistancesBeyondTheEnds)
{
    auto& linked = Make(R"(mode="offset")");
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 0, 1);
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 1, 1);
    for (const auto& [leader, follower] : {std::pair{0.4f, 0.7f}, std::pair{0.8f, 1.0f}, std::pair{0.6f, 0.9f}})
    {
        Move(linked, 1, leader);
        EXPECT_NEAR(Value(2), follower, 1e-6f) << "leader " << leader;
    }
}

TEST_F(LinkedGroups, TheKeyAndTheSlotSuspendLinking)
{
    auto& linked = Make(R"(suspend-link="shift")");
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 0, 1);
    CallSlot<void(int, int)>(linked, "ChangeGroupValue", 1, 1);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    Move(linked, 1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    juce::ModifierKeys::currentModifiers = {};
    CallSlot<void(int)>(linked, "SuspendLinks", 1);
    Move(linked, 1, 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    CallSlot<void(int)>(linked, "SuspendLinks", -1);
    Move(linked, 1, 0.45f);
    EXPECT_FLOAT_EQ(Value(2), 0.45f);
    // On Linux the command key is Ctrl.
    auto& command = Build<ViewLinkedGroup>(
        R"(<view_linked_group title="K" suspend-link="ctrlcmd"><multiple_params param="A"/><multiple_params param="B"/></view_linked_group>)");
    CallSlot<void(int, int)>(command, "ChangeGroupValue", 0, 3);
    CallSlot<void(int, int)>(command, "ChangeGroupValue", 1, 3);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    Params().mParams[1].mValue = 0.8f;
    command.OnParamChanged(1);
    EXPECT_FLOAT_EQ(Value(2), 0.45f);
}

namespace {

class UnisonPoly : public Testing::LinkActionFixture
{
protected:
    UnisonPoly()
    {
        AddParam(1, "PolyMode", 1.0f);
        Params().mParams[2] = Testing::FakeParameter("Voices", {"1", "2", "3", "4"}, 0.0f);
        AddParam(3, "Poly", 0.0f, 10);
        AddParam(4, "Unison", 1.0f);
    }
    UnisonPolyConstrainer& Make(const std::string& inAttributes)
    {
        auto& constrainer = Build<UnisonPolyConstrainer>(
            R"(<unisonpolyconstrainer title="U" )" + inAttributes +
            R"(><multiple_params param="PolyMode"/><multiple_params param="Voices"/><multiple_params param="Poly"/><multiple_params param="Unison"/></unisonpolyconstrainer>)");
        SignalOf<void(int, int)>(constrainer, "DisableItem")
            ->connect([this](int inItem, int inOff)
                      { disabled.push_back(std::to_string(inItem) + ":" + std::to_string(inOff)); });
        return constrainer;
    }
    void Set(UnisonPolyConstrainer& ioConstrainer, uint32_t inId, float inValue)
    {
        Params().mParams[inId].mValue = inValue;
        ioConstrainer.OnParamChanged(inId);
    }
    std::vector<std::string> disabled;
};

} // namespace

TEST_F(UnisonPoly, FourVoicesLowerSixteenToEightAndGiveItBack)
{
    auto& constrainer = Make("");
    Set(constrainer, 3, 8.0f / 9.0f); // 16
    Set(constrainer, 2, 3.5f / 4.0f); // 4 voices
    EXPECT_NEAR(Value(3), 7.0f / 9.0f, 1e-6f);
    EXPECT_EQ(constrainer.GetSavedPoly(), 16);
    ASSERT_EQ(disabled.size(), 10u);
    EXPECT_EQ(disabled[8], "8:1");
    EXPECT_EQ(disabled[9], "9:1");
    EXPECT_EQ(disabled[7], "7:0");
    disabled.clear();
    Set(constrainer, 2, 0.0f); // back to 1 voice
    EXPECT_NEAR(Value(3), 8.0f / 9.0f, 1e-6f);
    EXPECT_EQ(disabled[9], "9:0");
}

TEST_F(UnisonPoly, OwnListsAreSortedAndLoadsOnlyRecord)
{
    auto& constrainer = Make(R"(poly-voices="8,4,16")");
    EXPECT_EQ(constrainer.GetPolyValues(), (std::vector<int32_t>{4, 8, 16}));
    Set(constrainer, 2, 1.5f / 4.0f); // 2 voices
    EXPECT_EQ(disabled, (std::vector<std::string>{"0:0", "1:0", "2:1"}));
    disabled.clear();
    TakeWrites();
    presets.mLoading = true;
    Set(constrainer, 2, 0.0f);
    EXPECT_TRUE(disabled.empty());
    EXPECT_TRUE(builder.generator.mWrites.empty());
}

TEST_F(UnisonPoly, ALimitBelowTheSmallestValueKeepsTheSmallest)
{
    AddParam(3, "Poly", 0.0f, 3);
    auto& constrainer = Make(R"(poly-voices="4,8,16")");
    Params().mParams[2] = Testing::FakeParameter("Voices", {"1", "8"}, 0.0f);
    constrainer.ReadUnisonVoiceCounts();
    Set(constrainer, 3, 0.5f); // 8
    Set(constrainer, 2, 1.0f); // 8 voices: 16 / 8 = 2, below 4
    EXPECT_FLOAT_EQ(Value(3), 0.0f) << "the smallest polyphony, not the largest";
    EXPECT_EQ(disabled, (std::vector<std::string>{"0:0", "1:1", "2:1"}));
}

TEST_F(UnisonPoly, CountsThatCannotDivideAreRefusedAtBuild)
{
    Params().mParams[2] = Testing::FakeParameter("Voices", {"1", "0"}, 0.0f);
    EXPECT_EQ(ThrownText([&] { Make(""); }), "[UnisonPolyConstrainer] Unison voices must be at least 1, found 0.");
    Params().mParams[2] = Testing::FakeParameter("Voices", {"1", "two"}, 0.0f);
    EXPECT_EQ(ThrownText([&] { Make(""); }), "[UnisonPolyConstrainer] Error converting unison voices parameter list to "
                                             "number, ensure strings can be cast to integers.");
    Params().mParams[2] = Testing::FakeParameter("Voices", {"1", "2"}, 0.0f);
    EXPECT_EQ(ThrownText([&] { Make(R"(poly-voices=" ")"); }),
              "[UnisonPolyConstrainer] U : poly-voices must list at least one polyphony value.");
    Params().mParams[2] = Testing::FakeParameter("Voices", {}, 0.0f);
    EXPECT_EQ(ThrownText([&] { Make(""); }), "[UnisonPolyConstrainer] Unison voices parameter must be discrete.");
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Build<UnisonPolyConstrainer>(
                    R"(<unisonpolyconstrainer title="T"><multiple_params param="PolyMode"/><multiple_params param="Voices"/></unisonpolyconstrainer>)");
            }),
        "[UnisonPolyConstrainer] T needs four parameters: poly mode, unison voices, polyphony and unison switch.");
}
