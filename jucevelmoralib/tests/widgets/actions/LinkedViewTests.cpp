// Linked views: one change of a linked parameter written to the others by mode, the link switched
// by a slot or a control parameter, affinities, resets and the ignore-updates condition.

#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::ViewLinked;
using JuceVelmoraLib::ViewLinkedControlled;
using Testing::CallSlot;
using Testing::ThrownText;

namespace {

class LinkedViews : public Testing::LinkActionFixture
{
protected:
    LinkedViews()
    {
        AddParam(1, "A", 0.2f);
        AddParam(2, "B", 0.5f);
        AddParam(3, "C", 0.8f);
    }

    // A, B and C, linked in that order.
    ViewLinked& Make(const std::string& inAttributes, const std::string& inTitle = "L")
    {
        return Build<ViewLinked>(
            R"(<view_linked title=")" + inTitle + "\" " + inAttributes +
            R"(><multiple_params param="A"/><multiple_params param="B"/><multiple_params param="C"/></view_linked>)");
    }

    void Move(ViewLinked& ioLinked, uint32_t inId, float inValue)
    {
        Params().mParams[inId].mValue = inValue;
        TakeWrites();
        ioLinked.OnParamChanged(inId);
    }
};

} // namespace

TEST_F(LinkedViews, NotifiedModeWritesTheMovedValueToEachOtherOnce)
{
    auto& linked = Make("");
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "creation writes nothing";
    Move(linked, 2, 0.7f);
    EXPECT_FLOAT_EQ(Value(1), 0.7f);
    EXPECT_FLOAT_EQ(Value(3), 0.7f);
    EXPECT_EQ(WritesOf(1), 1u);
    EXPECT_EQ(WritesOf(3), 1u);
    EXPECT_EQ(WritesOf(2), 0u);
}

TEST_F(LinkedViews, IncreasingModeRaisesTheFollowersAndLowersTheOnesBefore)
{
    auto& linked = Make(R"(mode="increasing")");
    Move(linked, 1, 0.6f);
    EXPECT_FLOAT_EQ(Value(2), 0.6f);
    EXPECT_FLOAT_EQ(Value(3), 0.8f);
    EXPECT_EQ(WritesOf(3), 0u);
    Move(linked, 3, 0.1f);
    EXPECT_FLOAT_EQ(Value(1), 0.1f);
    EXPECT_FLOAT_EQ(Value(2), 0.1f);
}

TEST_F(LinkedViews, DiscreteIncreasingWritesTheIndexOverEachMembersCount)
{
    AddParam(1, "A", 5.5f / 8.0f, 8);
    AddParam(2, "B", 3.5f / 8.0f, 8);
    AddParam(3, "C", 1.5f / 8.0f, 8);
    auto& linked = Make(R"(mode="discrete-increasing")");
    Move(linked, 2, 3.5f / 8.0f);
    EXPECT_FLOAT_EQ(Value(3), 0.375f);
    EXPECT_FLOAT_EQ(Value(1), 0.375f);
    AddParam(3, "C", 0.0f);
    EXPECT_EQ(ThrownText([&] { Make(R"(mode="discrete-increasing")", "D"); }),
              "Trying to use the discrete inscreasing mode with non discrete parameters");
}

TEST_F(LinkedViews, NothingPropagatesWhileAPresetLoadsOrAnInactiveMemberMoves)
{
    auto& linked = Make("");
    presets.mLoading = true;
    Move(linked, 2, 0.7f);
    EXPECT_TRUE(builder.generator.mWrites.empty());
    presets.mLoading = false;
    CallSlot<void(int, int)>(linked, "Parameter_NotifyIdx", 1, 0);
    Move(linked, 2, 0.9f);
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "an inactive member does not drive";
    Move(linked, 1, 0.4f);
    EXPECT_FLOAT_EQ(Value(3), 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f) << "nor is it written in notified mode";
}

TEST_F(LinkedViews, AffinityChoosesTheValueTheGroupTakesWhenLinked)
{
    struct Case
    {
        const char* affinity;
        float expected;
    };
    for (const Case& c : {Case{R"(link-affinity="min")", 0.1f}, Case{R"(link-affinity="max")", 0.9f}, Case{"", 0.4f}})
    {
        documents.clear();
        builder.GetShared().GetActions().clear();
        AddParam(1, "A", 0.4f);
        AddParam(2, "B", 0.1f);
        AddParam(3, "C", 0.9f);
        auto& linked = Make(std::string(R"(start-as-unlinked="true" )") + c.affinity);
        EXPECT_FALSE(linked.IsLinked());
        CallSlot<void(int)>(linked, "ToggleLinkedViewActive", 1);
        for (uint32_t id : {1u, 2u, 3u})
            EXPECT_FLOAT_EQ(Value(id), c.expected) << c.affinity << " id " << id;
    }
}

TEST_F(LinkedViews, ResetsOnUnlinkAndResetAffinityWriteDefaults)
{
    Params().mParams[1].mDefault = 0.11f;
    Params().mParams[3].mDefault = 0.33f;
    auto& linked = Make(R"(rst-on-unlink="0;2")");
    TakeWrites();
    linked.SetLinked(0);
    EXPECT_FLOAT_EQ(Value(1), 0.11f);
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    EXPECT_FLOAT_EQ(Value(3), 0.33f);
    TakeWrites();
    linked.SetLinked(0);
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "the same state again does nothing";

    auto& reset = Make(R"(link-affinity="reset")", "R");
    TakeWrites();
    reset.SetLinked(0);
    EXPECT_EQ(WritesOf(1), 1u);
    EXPECT_EQ(WritesOf(2), 1u);
    EXPECT_EQ(WritesOf(3), 1u);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
}

TEST_F(LinkedViews, TheConditionSuspendsOnlyForItsOwnIndex)
{
    auto& linked = Make(R"(ignore-updates-condition="1" idx="4" start-as-unlinked="1")");
    std::vector<int> emitted;
    Testing::SignalOf<void(int)>(linked, "IsLinkedAlready")->connect([&](int inIndex) { emitted.push_back(inIndex); });
    linked.SetLinked(1);
    CallSlot<void(int, int)>(linked, "CheckLink", 3, 1);
    EXPECT_FALSE(linked.IsIgnoringUpdates());
    CallSlot<void(int, int)>(linked, "CheckLink", 4, 1);
    Move(linked, 2, 0.7f);
    EXPECT_TRUE(builder.generator.mWrites.empty());
    linked.SetLinked(0);
    EXPECT_EQ(emitted, (std::vector<int>{4, 4}));
}

TEST_F(LinkedViews, CreationErrors)
{
    EXPECT_EQ(ThrownText([&] { Make(R"(mode="sideways")"); }), "Unknown mode sideways for ViewLinked");
    EXPECT_EQ(ThrownText([&] { Make(R"(link-affinity="middle")"); }), "Unknown affinity middle for ViewLinked");
    EXPECT_EQ(ThrownText([&] { Make(R"(rst-on-unlink="3")"); }),
              "[ViewLinked] Resettable idx bigger than param list size.");
    EXPECT_EQ(ThrownText([&] { Make(R"(ignore-updates-condition="0")"); }),
              "[ViewLinked] L have ignore-updates-condition attribute set to 1 but no idx is set. ");
    EXPECT_NO_THROW(Make(R"(ignore-updates-condition="0" idx="2")", "K"));
    EXPECT_THROW(ViewLinked::Create(nullptr, "N", presets, builder.GetShared()), std::runtime_error);
}

TEST_F(LinkedViews, TheControlParameterSwitchesTheLinkAlsoWhileLoading)
{
    AddParam(9, "Link", 0.0f);
    auto& linked = Build<ViewLinkedControlled>(
        R"(<view_linked_controlled title="VC" param="Link"><multiple_params param="A"/><multiple_params param="B"/></view_linked_controlled>)");
    EXPECT_EQ(linked.GetControlParamId(), 9u);
    EXPECT_EQ(linked.GetLinkedIds(), (std::vector<uint32_t>{1, 2}));
    presets.mLoading = true;
    Params().mParams[9].mValue = 0.0f;
    linked.OnParamChanged(9);
    EXPECT_FALSE(linked.IsLinked());
    Params().mParams[9].mValue = 1.0f;
    linked.OnParamChanged(9);
    EXPECT_TRUE(linked.IsLinked());
    presets.mLoading = false;
    Move(linked, 1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.3f);
    try
    {
        Build<ViewLinkedControlled>(
            R"(<view_linked_controlled title="NoControl"><multiple_params param="A"/></view_linked_controlled>)");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::runtime_error& inError)
    {
        EXPECT_STREQ(inError.what(), "ViewLinkedControlled requires a paramId");
    }
}
