// Linked parameters (leader and followers) and exclusive comboboxes.

#include "jucevelmoralib/src/widgets/actions/ParamGroupActions.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::CallSlot;
using Testing::ThrownText;

namespace {

class LinkedParams : public Testing::DispatchFixture
{
protected:
    LinkedParams()
    {
        builder.generator.mStoreWrites = true;
        // "Lvl1" ... "Lvl3" and "Lvl1X" ... name ids 1 to 3 and 11 to 13.
        builder.GetShared().SetParamResolver(
            [](std::string_view, std::string_view inName, bool&) -> uint32_t
            {
                const std::string name(inName);
                const uint32_t base = name.back() == 'X' ? 10 : 0;
                return base + static_cast<uint32_t>(name[3] - '0');
            });
        for (uint32_t id : {1u, 2u, 3u, 11u, 12u, 13u})
            builder.generator.mParams[id] = Testing::FakeParameter("P" + std::to_string(id));
    }

    float& Value(uint32_t inId) { return builder.generator.mParams[inId].mValue; }

    LinkedComponentParamDispatcher& Make(const std::string& inAttributes)
    {
        Build("<linkedcompparamdispatcher title=\"L\" param_prefix=\"Lvl\" params_count=\"3\" " + inAttributes + "/>");
        return *Find<LinkedComponentParamDispatcher>("L");
    }

    void Status(LinkedComponentParamDispatcher& ioLinked, int inIndex, int inStatus)
    {
        CallSlot<void(int, int)>(ioLinked, "LinkedComponentParamDispatcherStatus", inIndex, inStatus);
    }
    void Lead(LinkedComponentParamDispatcher& ioLinked, uint32_t inId, float inValue)
    {
        Value(inId) = inValue;
        CallSlot<void(int, float)>(ioLinked, "lcpdParamChanged", static_cast<int>(inId), inValue);
    }
};

} // namespace

TEST_F(LinkedParams, FamilyNamesBindInOrder)
{
    auto& linked = Make(R"(param_suffix="X")");
    ASSERT_EQ(linked.GetParamSlots().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(linked.GetParamIdFromIdx(i), 11u + static_cast<uint32_t>(i));
    Build(R"(<linkedcompparamdispatcher title="E" param_prefix="Lvl" params_count="0"/>)");
    EXPECT_TRUE(Find<LinkedComponentParamDispatcher>("E")->GetParamSlots().empty());
    // The count is atoi's: the number the text starts with.
    Build(R"(<linkedcompparamdispatcher title="T" param_prefix="Lvl" params_count="2 params"/>)");
    EXPECT_EQ(Find<LinkedComponentParamDispatcher>("T")->GetParamSlots().size(), 2u);
}

TEST_F(LinkedParams, RelativeFollowersMoveByTheLeadersStepAndStopAtTheEnd)
{
    auto& linked = Make("");
    Value(1) = 0.5f;
    Value(2) = 0.2f;
    Status(linked, 0, 3);
    Status(linked, 1, 1);
    Lead(linked, 1, 0.6f);
    EXPECT_NEAR(Value(2), 0.3f, 1e-6f);
    Value(2) = 0.95f;
    Lead(linked, 1, 0.7f);
    EXPECT_EQ(Value(2), 1.0f);
    // Not the leader: ignored.
    builder.generator.mWrites.clear();
    CallSlot<void(int, float)>(linked, "lcpdParamChanged", 2, 0.1f);
    EXPECT_TRUE(builder.generator.mWrites.empty());
}

TEST_F(LinkedParams, KeptDifferenceFollowsTheUsersLastMove)
{
    auto& linked = Make(R"(keep_diff="1")");
    Value(1) = 0.5f;
    Value(2) = 0.2f;
    Status(linked, 0, 3);
    Status(linked, 1, 1);
    Lead(linked, 1, 0.9f);
    EXPECT_NEAR(Value(2), 0.6f, 1e-6f);
    Value(2) = 0.5f;
    linked.OnParamChanged(2);
    Lead(linked, 1, 0.8f);
    EXPECT_NEAR(Value(2), 0.4f, 1e-6f);
}

TEST_F(LinkedParams, AbsoluteLinksAndSignalMode)
{
    auto& absolute = Make(R"(absolute_link="1" keep_diff="1")");
    Value(1) = 0.5f;
    Value(3) = 0.1f;
    Status(absolute, 0, 3);
    Status(absolute, 2, 1);
    Lead(absolute, 1, 0.7f);
    EXPECT_EQ(Value(3), 0.7f);

    // Only the integer 1 turns an option on; in signal mode nothing is written.
    Build(
        R"(<linkedcompparamdispatcher title="S" param_prefix="Lvl" params_count="3" update-mode="signal" keep_diff="true"/>)");
    auto& signalled = *Find<LinkedComponentParamDispatcher>("S");
    std::vector<std::string> announced;
    Testing::SignalOf<void(int, float)>(signalled, "lcpd_updateparam")
        ->connect([&](int inId, float inValue)
                  { announced.push_back(std::to_string(inId) + "=" + std::to_string(inValue)); });
    Value(2) = 0.7f;
    Value(3) = 0.1f;
    Status(signalled, 0, 3);
    Status(signalled, 1, 1);
    Status(signalled, 2, 1);
    builder.generator.mWrites.clear();
    Lead(signalled, 1, 0.8f);
    EXPECT_TRUE(builder.generator.mWrites.empty());
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"2=0.800000", "3=0.200000"}));

    // Unlinking, and indexes outside the family.
    Status(signalled, 1, 0);
    {
        // A layout that names a member beyond the family is told so in the log.
        Testing::LogCapture log;
        Status(signalled, 7, 1);
        Status(signalled, -1, 3);
        const auto messages = log.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("Cannot find index 7 on the parameter controller list"), std::string::npos)
            << messages[0];
    }
    EXPECT_EQ(signalled.GetFollowers().size(), 1u);
    EXPECT_EQ(signalled.GetLeader(), 1u);

    EXPECT_EQ(ThrownText([&] { Build(R"(<linkedcompparamdispatcher title="F" params_count="3"/>)"); }),
              "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix");
    EXPECT_EQ(ThrownText([&] { Build(R"(<linkedcompparamdispatcher title="F" param_prefix="Lvl"/>)"); }),
              "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count");
}

// ---- Exclusive comboboxes ----

namespace {

class ExclusiveComboboxes : public Testing::DispatchFixture
{
protected:
    ExclusiveComboboxes()
    {
        for (uint32_t id : {1u, 2u, 3u})
            builder.generator.mParams[id] =
                Testing::FakeParameter("Slot" + std::to_string(id), {"none", "A", "B", "C"});
        builder.generator.mParams[4] = Testing::FakeParameter("Other", {"a", "b", "c", "d", "e"});
        for (uint32_t id : {1u, 2u, 3u})
        {
            const std::string name = "cb" + std::to_string(id);
            auto& combobox = *comboboxes.emplace_back(std::make_unique<JuceVelmoraLib::Combobox>(name, &builder, id));
            builder.GetShared().GetComponents()[name] = &combobox;
        }
        AddRecorder("plain");
        builder.GetShared().GetStringConstants()["PARAM_IDX"] = "";
    }

    // Each combobox's disabled items as a text of 0 and 1.
    std::vector<std::string> Disabled() const
    {
        std::vector<std::string> texts;
        for (const auto& combobox : comboboxes)
        {
            std::string bits;
            for (const bool bit : combobox->GetDisabledItems())
                bits += bit ? '1' : '0';
            texts.push_back(bits);
        }
        return texts;
    }

    void Choose(ExclusiveComboboxValue& ioAction, uint32_t inId, int inItem)
    {
        builder.generator.mParams[inId].mValue = static_cast<float>(inItem) / 3.0f;
        ioAction.OnParamChanged(inId);
    }

    std::vector<std::unique_ptr<JuceVelmoraLib::Combobox>> comboboxes;
};

} // namespace

TEST_F(ExclusiveComboboxes, ChosenItemsAreDisabledEverywhere)
{
    Build(
        R"(<exclusive_combobox title="X" multi-param="${PARAM_IDX}" param-idx-min="1" param-idx-max="3" non-excl-values="0">
               <combobox title="cb1"/><combobox title="cb2"/><combobox title="cb3"/><combobox title="plain"/>
             </exclusive_combobox>)");
    auto& action = *Find<ExclusiveComboboxValue>("X");
    Choose(action, 1, 1);
    EXPECT_EQ(Disabled(), (std::vector<std::string>{"0100", "0100", "0100"}));
    Choose(action, 1, 2);
    EXPECT_EQ(Disabled(), (std::vector<std::string>{"0010", "0010", "0010"}));
    Choose(action, 2, 0);
    EXPECT_EQ(Disabled(), (std::vector<std::string>{"0010", "0010", "0010"}));
    // Two holders of B, one leaves: B is offered again although the other still holds it.
    Choose(action, 3, 2);
    Choose(action, 3, 3);
    EXPECT_EQ(Disabled(), (std::vector<std::string>{"0001", "0001", "0001"}));

    // A deleted combobox is skipped afterwards.
    builder.GetShared().GetComponents().erase("cb1");
    comboboxes.erase(comboboxes.begin());
    Choose(action, 1, 1);
    EXPECT_EQ(Disabled(), (std::vector<std::string>{"0101", "0101"}));
}

TEST_F(ExclusiveComboboxes, NonExclusiveListsAreReadAsTheCLibraryReadsIntegers)
{
    // Each piece as atoi reads it: leading blanks skipped, no digits giving 0 (so an empty piece
    // between two commas inserts 0), the rest of a piece ignored.
    const std::vector<std::pair<std::string, std::set<int32_t>>> cases = {
        {"0,3", {0, 3}}, {"1,", {1}}, {" 4 ,2", {2, 4}}, {"4,x", {0, 4}}, {"2,,3", {0, 2, 3}}, {"1.5", {1}}};
    int n = 0;
    for (const auto& [list, expected] : cases)
    {
        const std::string title = "N" + std::to_string(n++);
        Build("<exclusive_combobox title=\"" + title + "\" param=\"1\" non-excl-values=\"" + list + "\"/>");
        EXPECT_EQ(Find<ExclusiveComboboxValue>(title)->GetNonExclusiveItems(), expected) << list;
    }
}

TEST_F(ExclusiveComboboxes, BuildFailures)
{
    builder.GetShared().GetStringConstants()["CB"] = "cb1";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<exclusive_combobox title="X" multi-param="${PARAM_IDX}" param-idx-min="3" param-idx-max="4"/>)",
         "[ExclusiveComboboxValue] Not all the parameters have the same number of items"},
        {R"(<exclusive_combobox title="X" param="1"><combobox title="ghost"/></exclusive_combobox>)",
         "The ExclusiveComboboxValue target component ghost has not been found."},
        // The title is the component's name as written.
        {R"(<exclusive_combobox title="X" param="1"><combobox title="${CB}"/></exclusive_combobox>)",
         "The ExclusiveComboboxValue target component ${CB} has not been found."},
        {R"(<exclusive_combobox title="X" param="1"><other/></exclusive_combobox>)",
         "[ExclusiveComboboxValue] Unknown node other"},
        {R"(<exclusive_combobox title="X" param="1"><combobox/></exclusive_combobox>)",
         "Attribute (title) required not defined"},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        const std::string text = ThrownText([&, &xml = xml] { Build(xml); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}
