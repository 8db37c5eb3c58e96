// The signal dispatcher: one table of kinds, each reaching its targets through child signals.

#include "jucevelmoralib/src/declarative/SignalDispatcher.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::CallSlot;
using Testing::ThrownLocation;
using Testing::ThrownText;

namespace {

struct KindCase
{
    std::string kind;
    int count;
    std::string arguments;
    // The slot of each target, "" for a placeholder; targets are named T0, T1, ...
    std::vector<std::string> targets;
    std::function<void(Slots&)> call;
    std::vector<std::string> expected;
    // The slots the kind registers besides "Enable".
    std::vector<std::string> slots;
};

std::string Xml(const KindCase& inCase)
{
    std::string xml = "<signal_dispatcher title=\"D\" slot_transfered=\"" + inCase.kind + "\"";
    if (inCase.count != 0)
        xml += " nb-generated-slots=\"" + std::to_string(inCase.count) + "\"";
    if (!inCase.arguments.empty())
        xml += " arguments=\"" + inCase.arguments + "\"";
    xml += ">";
    for (size_t i = 0; i < inCase.targets.size(); ++i)
        xml += inCase.targets[i].empty()
                   ? "<target/>"
                   : "<target title=\"T" + std::to_string(i) + "\" slot=\"" + inCase.targets[i] + "\"/>";
    return xml + "</signal_dispatcher>";
}

template <class Signature, class... Args> std::function<void(Slots&)> Call(std::string inSlot, Args... inArgs)
{
    return [=](Slots& ioSlots) { CallSlot<Signature>(ioSlots, inSlot, inArgs...); };
}

const std::string kText = "x";

const std::vector<KindCase> kKinds = {
    {"TransfertVoidToChildren",
     0,
     "",
     {"", "V"},
     Call<void(int)>("TransfertVoidToChildren", 1),
     {"T1:V()"},
     {"TransfertVoidToChildren"}},
    {"TransfertIntToChildren",
     0,
     "",
     {"I", "I"},
     Call<void(int, int)>("TransfertIntToChildren", 7, 1),
     {"T1:I(7)"},
     {"TransfertIntToChildren"}},
    {"TransfertStringToChildren",
     0,
     "",
     {"S"},
     Call<void(const std::string&, int)>("TransfertStringToChildren", kText, 0),
     {"T0:S(x)"},
     {"TransfertStringToChildren"}},
    {"Void_AddIdx",
     3,
     "",
     {"I"},
     Call<void()>("Void_AddIdx_2"),
     {"T0:I(2)"},
     {"Void_AddIdx_0", "Void_AddIdx_1", "Void_AddIdx_2"}},
    {"String_AddIdx",
     2,
     "",
     {"SI"},
     Call<void(const std::string&)>("String_AddIdx_1", kText),
     {"T0:SI(x,1)"},
     {"String_AddIdx_0", "String_AddIdx_1"}},
    {"Double_AddIdx",
     2,
     "",
     {"DI"},
     Call<void(double)>("Double_AddIdx_1", 0.5),
     {"T0:DI(0.5,1)"},
     {"Double_AddIdx_0", "Double_AddIdx_1"}},
    {"SignalAllVoid", 0, "", {"V", "V"}, Call<void()>("SignalAllVoid"), {"T0:V()", "T1:V()"}, {"SignalAllVoid"}},
    {"SignalAllInt",
     0,
     "",
     {"I", "I"},
     Call<void(int)>("SignalAllInt", 3),
     {"T0:I(3)", "T1:I(3)"},
     {"SignalAllInt", "Reemit"}},
    {"SignalAllString",
     0,
     "",
     {"S"},
     Call<void(const std::string&)>("SignalAllString", kText),
     {"T0:S(x)"},
     {"SignalAllString", "Reemit"}},
    {"SignalAllStringInt",
     0,
     "",
     {"SI"},
     Call<void(const std::string&, int)>("SignalAllStringInt", kText, 4),
     {"T0:SI(x,4)"},
     {"SignalAllStringInt", "Reemit"}},
    {"SignalAllDoubleDouble",
     0,
     "",
     {"DD"},
     Call<void(double, double)>("SignalAllDoubleDouble", 0.25, 0.5),
     {"T0:DD(0.25,0.5)"},
     {"SignalAllDoubleDouble", "Reemit"}},
    {"SignalAllDouble",
     0,
     "",
     {"D"},
     Call<void(double)>("SignalAllDouble", 0.25),
     {"T0:D(0.25)"},
     {"SignalAllDouble", "Reemit"}},
    // The first evaluation always signals, here false since input 1 is still 0.
    {"And", 2, "", {"I"}, Call<void(int)>("And_0", 1), {"T0:I(0)"}, {"And_0", "And_1", "AndNot_0", "AndNot_1"}},
    {"AndVoid", 1, "", {"V"}, Call<void(int)>("And_0", 1), {"T0:V()"}, {"And_0", "AndNot_0"}},
    {"Or", 2, "", {"I"}, Call<void(int)>("Or_1", 5), {"T0:I(1)"}, {"Or_0", "Or_1", "OrNot_0", "OrNot_1"}},
    {"OrVoid", 1, "", {"V"}, Call<void(int)>("OrNot_0", 0), {"T0:V()"}, {"Or_0", "OrNot_0"}},
    {"ReindexVoid", 0, "4,_,6", {"I"}, Call<void(int)>("ReindexVoid", 2), {"T0:I(6)"}, {"ReindexVoid"}},
    {"ReindexInt1", 0, "4,5", {"II"}, Call<void(int, int)>("ReindexInt1", 1, 9), {"T0:II(5,9)"}, {"ReindexInt1"}},
    {"ReindexInt2", 0, "4,5", {"II"}, Call<void(int, int)>("ReindexInt2", 9, 0), {"T0:II(9,4)"}, {"ReindexInt2"}},
    {"ReindexString",
     0,
     "4,5",
     {"SI"},
     Call<void(const std::string&, int)>("ReindexString", kText, 1),
     {"T0:SI(x,5)"},
     {"ReindexString"}},
    {"DropInt", 0, "", {"V"}, Call<void(int)>("DropInt", 3), {"T0:V()"}, {"DropInt"}},
    {"DropIntInt", 0, "", {"V"}, Call<void(int, int)>("DropIntInt", 3, 4), {"T0:V()"}, {"DropIntInt"}},
    {"DropString", 0, "", {"V"}, Call<void(const std::string&)>("DropString", kText), {"T0:V()"}, {"DropString"}},
    {"DropStringInt",
     0,
     "",
     {"V"},
     Call<void(const std::string&, int)>("DropStringInt", kText, 1),
     {"T0:V()"},
     {"DropStringInt"}},
};

class SignalDispatcherKinds : public Testing::DispatchFixture, public ::testing::WithParamInterface<KindCase>
{
};

class SignalDispatcherTest : public Testing::DispatchFixture
{
protected:
    SignalDispatcher& Make(const std::string& inXml, int inTargets = 1)
    {
        for (int i = 0; i < inTargets; ++i)
            AddRecorder("T" + std::to_string(i));
        Build(inXml);
        return *Find<SignalDispatcher>("D");
    }
};

} // namespace

TEST(SignalDispatcherTable, EveryKindHasOneCase)
{
    std::set<std::string> covered;
    for (const auto& kindCase : kKinds)
        covered.insert(kindCase.kind);
    const auto names = SignalDispatcher::KindNames();
    EXPECT_EQ(names.size(), 24u);
    EXPECT_EQ(covered, std::set<std::string>(names.begin(), names.end()));
}

TEST_P(SignalDispatcherKinds, RegistersItsSlotsAndReachesItsTargets)
{
    const KindCase& kind = GetParam();
    for (size_t i = 0; i < kind.targets.size(); ++i)
        AddRecorder("T" + std::to_string(i));
    Build(Xml(kind));
    auto* dispatcher = Find<SignalDispatcher>("D");
    ASSERT_NE(dispatcher, nullptr);
    SignalInfo info;
    for (const auto& slot : kind.slots)
        EXPECT_TRUE(dispatcher->GetSlot(slot, info)) << slot;
    EXPECT_TRUE(dispatcher->GetSlot("Enable", info));
    EXPECT_FALSE(dispatcher->GetSlot(kind.kind + "_" + std::to_string(kind.count), info));

    // Child signals are numbered over the real targets only: a placeholder takes an index, not a name.
    const size_t real =
        std::count_if(kind.targets.begin(), kind.targets.end(), [](const auto& s) { return !s.empty(); });
    for (size_t i = 1; i <= real; ++i)
        EXPECT_TRUE(dispatcher->GetSignal("__" + std::to_string(i), info)) << i;
    EXPECT_FALSE(dispatcher->GetSignal("__" + std::to_string(real + 1), info));

    kind.call(*dispatcher);
    EXPECT_EQ(Take(), kind.expected);

    // Disabled, nothing reaches the targets.
    CallSlot<void(int)>(*dispatcher, "Enable", 0);
    kind.call(*dispatcher);
    EXPECT_TRUE(Take().empty());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SignalDispatcherKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& inInfo) { return inInfo.param.kind; });

TEST_F(SignalDispatcherTest, RoutingSkipsThePlaceholderAndLogsUnknownIndexes)
{
    Testing::LogCapture capture;
    auto& dispatcher = Make(R"(<signal_dispatcher title="D" slot_transfered="TransfertVoidToChildren">
                                 <target/><target title="T0" slot="V"/></signal_dispatcher>)");
    CallSlot<void(int)>(dispatcher, "TransfertVoidToChildren", 0);
    CallSlot<void(int)>(dispatcher, "TransfertVoidToChildren", 1);
    CallSlot<void(int)>(dispatcher, "TransfertVoidToChildren", 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:V()"}));
    EXPECT_TRUE(capture.Contains("The SignalDispatcher D doesnt have children index 2"));
}

TEST_F(SignalDispatcherTest, OrSignalsOnlyChangesUnlessAlwaysEvaluating)
{
    auto& dispatcher = Make(R"(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="2">
                                 <target title="T0" slot="I"/></signal_dispatcher>)");
    CallSlot<void(int)>(dispatcher, "Or_0", 0);
    CallSlot<void(int)>(dispatcher, "Or_0", 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(0)"}));
    CallSlot<void(int)>(dispatcher, "Or_1", 5);
    CallSlot<void(int)>(dispatcher, "Or_0", 3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(1)"}));

    AddRecorder("T9");
    Build(R"(<signal_dispatcher title="A" slot_transfered="Or" nb-generated-slots="2" always-evaluate-and-signal="true">
               <target title="T9" slot="I"/></signal_dispatcher>)");
    auto& always = *Find<SignalDispatcher>("A");
    CallSlot<void(int)>(always, "Or_0", 0);
    CallSlot<void(int)>(always, "Or_0", 0);
    CallSlot<void(int)>(always, "Or_1", 5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T9:I(0)", "T9:I(0)", "T9:I(1)"}));
}

TEST_F(SignalDispatcherTest, NegatedAndNegativeInputsCountAsFalse)
{
    auto& dispatcher = Make(R"(<signal_dispatcher title="D" slot_transfered="And" nb-generated-slots="1"
                                 always-evaluate-and-signal="1"><target title="T0" slot="I"/></signal_dispatcher>)");
    CallSlot<void(int)>(dispatcher, "AndNot_0", -3);
    CallSlot<void(int)>(dispatcher, "And_0", -3);
    CallSlot<void(int)>(dispatcher, "AndNot_0", 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(0)", "T0:I(0)", "T0:I(1)"}));
}

TEST_F(SignalDispatcherTest, ReindexUsesTheNumbersConvertedAtCreation)
{
    Testing::LogCapture capture;
    auto& dispatcher = Make(R"(<signal_dispatcher title="D" slot_transfered="ReindexVoid" arguments="0,_,2">
                                 <target title="T0" slot="I"/></signal_dispatcher>)");
    for (const int index : {0, 1, 2, 3})
        CallSlot<void(int)>(dispatcher, "ReindexVoid", index);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(0)", "T0:I(2)"}));
    EXPECT_TRUE(capture.Contains("Index 3 out of range for SignalDispatcher D in Reindex mode."));
}

TEST_F(SignalDispatcherTest, ReemitReplaysTheLastValueOnceEnabled)
{
    auto& dispatcher = Make(
        R"(<signal_dispatcher title="D" slot_transfered="SignalAllInt"><target title="T0" slot="I"/></signal_dispatcher>)");
    CallSlot<void()>(dispatcher, "Reemit");
    EXPECT_TRUE(Take().empty());
    CallSlot<void(int)>(dispatcher, "Enable", 0);
    CallSlot<void(int)>(dispatcher, "SignalAllInt", 7);
    EXPECT_TRUE(Take().empty());
    CallSlot<void(int)>(dispatcher, "Enable", 1);
    CallSlot<void()>(dispatcher, "Reemit");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(7)"}));
}

TEST_F(SignalDispatcherTest, SourceConnectsToTheFullSlotTextWithItsArguments)
{
    auto& source = AddRecorder("Src");
    auto& dispatcher =
        Make(R"x(<signal_dispatcher title="D" slot_transfered="SignalAllInt($1)" signal="Changed" src="Src">
                                 <target title="T0" slot="I"/></signal_dispatcher>)x");
    EXPECT_EQ(dispatcher.GetKind(), "SignalAllInt");
    source.changed(12);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(12)"}));
}

// No count below the int index's limit is refused: 5000 slots, beyond any count a GUI has used.
TEST_F(SignalDispatcherTest, ALargeGeneratedCountRegistersEverySlot)
{
    auto& dispatcher = Make(R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="5000">
                                 <target title="T0" slot="I"/></signal_dispatcher>)");
    CallSlot<void()>(dispatcher, "Void_AddIdx_4999");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(4999)"}));
    SignalInfo info;
    EXPECT_FALSE(dispatcher.GetSlot("Void_AddIdx_5000", info));
}

TEST_F(SignalDispatcherTest, EmptyAddingKindRegistersNothing)
{
    auto& dispatcher = Make(
        R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx"><target title="T0" slot="I"/></signal_dispatcher>)");
    SignalInfo info;
    EXPECT_FALSE(dispatcher.GetSlot("Void_AddIdx_0", info));
}

TEST_F(SignalDispatcherTest, CreationRefusesWhatCannotWork)
{
    AddRecorder("T0");
    AddRecorder("T1");
    const std::string two = R"(<target title="T0" slot="V"/><target title="T1" slot="V"/>)";
    const std::string one = R"(<target title="T0" slot="I"/>)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(slot_transfered="Nope">)" + one, "The SignalDispatcher D cannot handle slot Nope"},
        {R"(slot_transfered="ReindexVoid" arguments="0, 2">)" + one,
         "SignalDispatcher D: bad argument \" 2\"  for ReindexVoid. Expected integer or \"_\"."},
        // Beyond 32 bits: refused here, not overflowed in a slot.
        {R"(slot_transfered="ReindexVoid" arguments="99999999999">)" + one,
         "SignalDispatcher D: argument \"99999999999\" for ReindexVoid: 99999999999 is beyond the limit of "
         "2147483647"},
        {R"(slot_transfered="ReindexVoid">)" + one,
         "SignalDispatcher D: must have an \"arguments\" attribute for slot ReindexVoid"},
        // An empty list is one empty piece, as every split list of a description reads.
        {R"(slot_transfered="ReindexVoid" arguments="">)" + one,
         "SignalDispatcher D: bad argument \"\"  for ReindexVoid. Expected integer or \"_\"."},
        {R"(slot_transfered="SignalAllInt" arguments="1">)" + one,
         "SignalDispatcher D: \"arguments\" are useless for slot SignalAllInt"},
        {R"(slot_transfered="SignalAllInt" arguments="">)" + one,
         "SignalDispatcher D: \"arguments\" are useless for slot SignalAllInt"},
        {R"(slot_transfered="DropStringInt" arguments="1"><target title="T0" slot="V"/>)",
         "SignalDispatcher D: \"arguments\" are useless for slot DropStringInt"},
        {R"(slot_transfered="DropStringInt">)" + two,
         "The SignalDispatcher D must have exactly one child for slot DropStringInt"},
        {R"(slot_transfered="DropInt" nb-generated-slots="1"><target title="T0" slot="V"/>)",
         "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="1"><target title="T0" slot="I"/><target title="T1" slot="I"/>)",
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {R"(slot_transfered="Or">)" + one, "SignalDispatcher D: slot Or requires a 'nb-generated-slots' attribute"},
        {R"(slot_transfered="Or" nb-generated-slots="2">)",
         "The SignalDispatcher D must have at least one child for slot Or"},
        {R"(slot_transfered="Or" nb-generated-slots="-1">)" + one, "'nb-generated-slots' must not be negative"},
        // Each generated slot passes its index as an int: 2^31 slots at most.
        {R"(slot_transfered="Or" nb-generated-slots="2147483649">)" + one,
         "SignalDispatcher D: 'nb-generated-slots': 2147483649 is beyond the limit of 2147483648"},
        {R"(slot_transfered="SignalAllVoid"><other/>)", "[SIGNAL DISPATCHER] Unknown node other"},
        {R"(slot_transfered="SignalAllVoid"><target slot="V"/>)",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {R"(slot_transfered="SignalAllVoid"><target title="Ghost" slot="V"/>)",
         "The SignalDispatcher target component \"Ghost\" has not been found."},
        {R"(slot_transfered="SignalAllVoid"><target title="T0" slot="Missing"/>)",
         "SignalDispatcher D: failed to connect to children slots."},
        {R"(slot_transfered="SignalAllVoid"><target title="T0"/>)", "Attribute (slot) required not defined"},
    };
    for (const auto& [body, expected] : cases)
    {
        SCOPED_TRACE(body);
        const std::string text =
            ThrownText([&, &body = body] { Build("<signal_dispatcher title=\"D\" " + body + "</signal_dispatcher>"); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(Find<SignalDispatcher>("D"), nullptr);
    }
    // The refusals name the action's own source.
    EXPECT_EQ(ThrownLocation(
                  [&]
                  { Build(R"(<signal_dispatcher title="D" slot_transfered="Nope">)" + one + "</signal_dispatcher>"); }),
              "jucevelmoralib/src/actions/SignalDispatcher");
}

TEST_F(SignalDispatcherTest, NamedDispatchersAreTargetsOfOthers)
{
    Make(
        R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="T0" slot="V"/></signal_dispatcher>)"
        R"(<signal_dispatcher title="E" slot_transfered="DropInt"><target title="D" slot="SignalAllVoid"/></signal_dispatcher>)");
    auto* drop = Find<SignalDispatcher>("E");
    ASSERT_NE(drop, nullptr);
    CallSlot<void(int)>(*drop, "DropInt", 4);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:V()"}));
}
