// Argument lists and the adapters between signals and slots of any two usable signatures.

#include "jucevelmoralib/tests/core/DeclarativeUI/SignalTestSupport.h"

#include "basictools/testing/AllocationCounter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora::DeclarativeUI;
using namespace Velmora::DeclarativeUI::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::Testing::AllocationCounter;
using Velmora::Testing::LogCapture;

namespace {

// The slots that the argument-list examples name, each noting its calls.
class Named : public Slots
{
public:
    Named()
    {
        Add<>("Reset");
        Add<double>("SetValue");
        Add<int>("SetInt");
        Add<int, float>("SetValues");
        Add<const std::string&, double>("Show");
        Add<double, double>("Set2");
        Add<const std::string&>("Select");
        Add<const std::string&, int>("Pick");
        Add<int>("Set");
    }

    std::vector<std::string> mCalls;

private:
    template <class... Args> void Add(const std::string& inName)
    {
        RegisterSlot<void(Args...)>(inName, SignalTypeOf<void(Args...)>,
                                    [this, inName](Args... inArgs) { mCalls.push_back(CallText(inName, inArgs...)); });
    }
};

// A table row: the slot text, and either the calls that two emissions make or the message.
struct Row
{
    std::string mSlotText;
    std::vector<std::string> mCallsOrMessage;
};

} // namespace

TEST(SignalAdapters, ArgumentListsSplitIntoTokensOrGiveOneOfFourMessages)
{
    LogCapture capture;
    constexpr std::string_view kPrefix =
        "description error | Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: Set";
    const struct
    {
        std::string_view mText;
        std::vector<std::string_view> mTokens;
        std::string mMessage;
    } cases[] = {
        {"", {}, ""},
        {"   ", {}, ""},
        {"1, 2", {"1", "2"}, ""},
        {"  1 ,2  ", {"1", "2"}, ""},
        {"'a, b' , `c'd`", {"'a, b'", "`c'd`"}, ""},
        {"''", {"''"}, ""},
        {"$1,x", {"$1", "x"}, ""},
        {"1,\t2", {"1", "\t2"}, ""},
        {"it's, f(x)", {"it's", "f(x)"}, ""},
        {"1,", {}, "(1,): missing argument after last comma"},
        {" 'a, ", {}, "( 'a,): missing argument after last comma"},
        {",1", {}, "(,1): missing argument before comma."},
        {"1,,2", {}, "(1,,2): missing argument before comma."},
        {"1, ,2", {}, "(1, ,2): missing argument before comma."},
        {"'a", {}, "('a): mismatched ' quote."},
        {"`a'", {}, "(`a'): mismatched ` quote."},
        {"'a'b", {}, "('a'b): missing comma after 'a'"},
        {"  a b  ", {}, "(  a b): missing comma after a"},
    };
    for (const auto& test : cases)
    {
        capture.Clear();
        std::vector<std::string_view> tokens;
        const bool accepted = SignalConnector::TokenizeAdapterArgs(test.mText, tokens, "Set");
        EXPECT_EQ(accepted, test.mMessage.empty()) << '"' << test.mText << '"';
        if (accepted)
        {
            EXPECT_EQ(tokens, test.mTokens) << '"' << test.mText << '"';
        }
        else
        {
            EXPECT_THAT(LoggedLines(capture), ElementsAre(std::string(kPrefix) + test.mMessage));
        }
    }
}

TEST(SignalAdapters, AReferenceNeedsASignalArgumentOfTheVerySameType)
{
    LogCapture capture;
    // Per signal kind: its arity, then the references that int, float, double and string slot arguments
    // accept.
    const struct
    {
        SignalType mKind;
        size_t mArity;
        std::array<std::string_view, 4> mAccepted;
    } table[] = {
        {e_void_void, 0, {"", "", "", ""}},
        {e_void_int, 1, {"1", "", "", ""}},
        {e_void_int_int, 2, {"12", "", "", ""}},
        {e_void_int_int_int, 3, {"123", "", "", ""}},
        {e_void_int_float, 2, {"1", "2", "", ""}},
        {e_void_double, 1, {"", "", "1", ""}},
        {e_void_double_double, 2, {"", "", "12", ""}},
        {e_void_double_int, 2, {"2", "", "1", ""}},
        {e_void_string, 1, {"", "", "", "1"}},
        {e_void_string_string, 2, {"", "", "", "12"}},
        {e_void_string_int, 2, {"2", "", "", "1"}},
        {e_void_string_int_int, 3, {"23", "", "", "1"}},
        {e_void_string_double, 2, {"", "", "2", "1"}},
    };
    // One slot per argument type; the float argument is the second of e_void_int_float.
    const struct
    {
        std::string_view mSlot;
        std::string_view mBefore;
        int mIndex;
    } slots[] = {
        {"e_void_int", "", 1}, {"e_void_int_float", "0, ", 2}, {"e_void_double", "", 1}, {"e_void_string", "", 1}};

    for (const auto& row : table)
    {
        const std::string signal(SignalTypeName(row.mKind));
        for (size_t type = 0; type < 4; ++type)
        {
            for (const char position : {'1', '2', '3'})
            {
                AllSignals source;
                AllSlots destination;
                capture.Clear();
                const std::string token = std::string("$") + position;
                const std::string slot(slots[type].mSlot);
                const std::string slotText = slot + "(" + std::string(slots[type].mBefore) + token + ")";
                const bool accepted = row.mAccepted[type].find(position) != std::string_view::npos;
                SCOPED_TRACE(signal + " -> " + slotText);
                EXPECT_EQ(SignalConnector(source, destination).CheckConnection(signal, slotText), accepted);
                if (accepted)
                {
                    // The slot receives the signal's argument from that position.
                    source.EmitSamples(row.mKind);
                    const int n = position - '0';
                    const std::string expected = type == 0   ? CallText(slot, Sample<int>(n))
                                                 : type == 1 ? CallText(slot, 0, Sample<float>(n))
                                                 : type == 2 ? CallText(slot, Sample<double>(n))
                                                             : CallText(slot, Sample<std::string>(n));
                    EXPECT_THAT(destination.mCalls, ElementsAre(expected));
                    EXPECT_THAT(capture.Lines(), IsEmpty());
                    continue;
                }
                const std::string start = "description error | Can't connect argument " + token + " of signal " +
                                          signal + " to argument " + std::to_string(slots[type].mIndex) + " of slot " +
                                          slot;
                const bool beyond = static_cast<size_t>(position - '0') > row.mArity;
                EXPECT_THAT(LoggedLines(capture),
                            ElementsAre(start + (beyond ? ": signal has " + std::to_string(row.mArity) + " arguments."
                                                        : ": not the same type")));
                EXPECT_THAT(source.GetConnections(), IsEmpty());
            }
        }
    }
}

TEST(SignalAdapters, ConstantsAreTheStandardConversionsAndStringsNeedQuotes)
{
    LogCapture capture;
    // Each slot kind of one argument, fed by a void() signal, so that only constants can be given.
    const std::string kBadInt = "description error | Bad value '";
    // The bad-value message ends with the standard conversion's own text.
    const auto bad = [&](const std::string& inToken, int inIndex, const std::string& inSlot, const std::string& inType,
                         const std::string& inWhat)
    {
        return kBadInt + inToken + "' for argument " + std::to_string(inIndex) + " of slot " + inSlot +
               ". Expected a " + inType + ".\n(exception: " + inWhat + ")";
    };
    const Row rows[] = {
        {"e_void_int(+4)", {"e_void_int(4)"}},
        {"e_void_int(\t-5)", {"e_void_int(-5)"}},
        // The longest valid prefix counts.
        {"e_void_int(12abc)", {"e_void_int(12)"}},
        {"e_void_int(3.7)", {"e_void_int(3)"}},
        {"e_void_int(0x10)", {"e_void_int(0)"}},
        {"e_void_int(abc)", {bad("abc", 1, "e_void_int", "int", "stoi")}},
        {"e_void_int(99999999999)", {bad("99999999999", 1, "e_void_int", "int", "stoi")}},
        {"e_void_int($0)", {bad("$0", 1, "e_void_int", "int", "stoi")}},
        {"e_void_int($4)", {bad("$4", 1, "e_void_int", "int", "stoi")}},
        {"e_void_int('1')", {bad("'1'", 1, "e_void_int", "int", "stoi")}},
        {"e_void_double(1e3)", {"e_void_double(1000)"}},
        {"e_void_double(1.5)", {"e_void_double(1.5)"}},
        {"e_void_double(0x1p3)", {"e_void_double(8)"}},
        {"e_void_double(-inf)", {"e_void_double(-inf)"}},
        {"e_void_double(abc)", {bad("abc", 1, "e_void_double", "double", "stod")}},
        {"e_void_double(1e999)", {bad("1e999", 1, "e_void_double", "double", "stod")}},
        {"e_void_int_float(1, 0.25)", {"e_void_int_float(1,0.25)"}},
        {"e_void_int_float(1, 0x8)", {"e_void_int_float(1,8)"}},
        {"e_void_int_float(1, 1e39)", {bad("1e39", 2, "e_void_int_float", "float", "stof")}},
        {"e_void_string('hello, world')", {"e_void_string(hello, world)"}},
        {"e_void_string('')", {"e_void_string()"}},
        {"e_void_string('$1')", {"e_void_string($1)"}},
        {"e_void_string(`it's`)", {"e_void_string(it's)"}},
        {"e_void_string(hello)",
         {"description error | Bad value hello for argument 1 of slot e_void_string: Strings need to be between "
          "single quotes ' or back quotes `."}},
        {"e_void_string($4)",
         {"description error | Bad value $4 for argument 1 of slot e_void_string: Strings need to be between "
          "single quotes ' or back quotes `."}},
        {"e_void_string(it's)",
         {"description error | Bad value it's for argument 1 of slot e_void_string: Strings need to be between "
          "single quotes ' or back quotes `."}},
        // Only the first bad token is reported.
        {"e_void_string_int(x, y)",
         {"description error | Bad value x for argument 1 of slot e_void_string_int: Strings need to be between "
          "single quotes ' or back quotes `."}},
    };
    for (const Row& row : rows)
    {
        capture.Clear();
        AllSignals source;
        AllSlots destination;
        const bool connected = SignalConnector(source, destination).CheckConnection("e_void_void", row.mSlotText);
        source.EmitSamples(e_void_void);
        if (connected)
        {
            EXPECT_EQ(destination.mCalls, row.mCallsOrMessage) << row.mSlotText;
            EXPECT_THAT(capture.Lines(), IsEmpty()) << row.mSlotText;
        }
        else
        {
            EXPECT_EQ(LoggedLines(capture), row.mCallsOrMessage) << row.mSlotText;
        }
    }
}

// A text constant that cannot be copied for lack of memory is a bad value like any other: reported,
// not connected, and nothing thrown at the connector's caller.
TEST(SignalAdapters, AStringConstantThatCannotBeCopiedIsReportedAsABadValue)
{
    LogCapture capture;
    const std::string text(300, 'x');
    const std::string slotText = "e_void_string('" + text + "')";
    AllSignals source;
    AllSlots destination;
    SignalConnector connector(source, destination);
    bool connected = true;
    {
        const Velmora::Testing::FailNextLargeAllocation failure(text.size());
        EXPECT_NO_THROW(connected = connector.CheckConnection("e_void_string_double", slotText));
        EXPECT_TRUE(failure.HasFailed());
    }
    EXPECT_FALSE(connected);
    EXPECT_THAT(
        LoggedLines(capture),
        ElementsAre("description error | Bad value ''" + text +
                    "'' for argument 1 of slot e_void_string. Expected a string.\n(exception: std::bad_alloc)"));
    source.EmitSamples(e_void_string_double);
    EXPECT_THAT(destination.mCalls, IsEmpty());
}

TEST(SignalAdapters, ArgumentListsReorderRepeatDropAndFixArguments)
{
    LogCapture capture;
    struct Case
    {
        SignalType mSignal;
        std::string mSlotText;
        std::vector<std::string> mCallsOrMessage;
    };
    const Case cases[] = {
        {e_void_int_int, "e_void_int_int($2, $1)", {"e_void_int_int(12,11)"}},
        {e_void_int_int, "e_void_int_int($1, $1)", {"e_void_int_int(11,11)"}},
        {e_void_int_int, "e_void_int($2)", {"e_void_int(12)"}},
        {e_void_void, "e_void_int(5)", {"e_void_int(5)"}},
        {e_void_int, "e_void_void()", {"e_void_void()"}},
        {e_void_int, "e_void_void(  )", {"e_void_void()"}},
        {e_void_int, "e_void_int(7)", {"e_void_int(7)"}},
        {e_void_string_int_int, "e_void_string_int_int($1, 3, $3)", {"e_void_string_int_int(text1,3,13)"}},
        {e_void_double_int, "e_void_string_double('x', $1)", {"e_void_string_double(x,1.5)"}},
        {e_void_int,
         "e_void_void(1)",
         {"description error | Signals.cpp:# [ParseAdapterArgs] Bad number of arguments for slot e_void_void. "
          "Expected 0, got 1."}},
        {e_void_int,
         "e_void_int_int(1)",
         {"description error | Signals.cpp:# [ParseAdapterArgs] Bad number of arguments for slot e_void_int_int. "
          "Expected 2, got 1."}},
        {e_void_int,
         "e_void_double($1)",
         {"description error | Can't connect argument $1 of signal e_void_int to argument 1 of slot e_void_double: "
          "not the same type"}},
        // A list the tokenizer refuses writes its message alone.
        {e_void_int,
         "e_void_int_int($9, )",
         {"description error | Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: e_void_int_int($9,): missing "
          "argument after last comma"}},
    };
    for (const Case& test : cases)
    {
        capture.Clear();
        AllSignals source;
        AllSlots destination;
        const std::string signal(SignalTypeName(test.mSignal));
        const bool connected = SignalConnector(source, destination).CheckConnection(signal, test.mSlotText);
        source.EmitSamples(test.mSignal);
        EXPECT_EQ(connected ? destination.mCalls : LoggedLines(capture), test.mCallsOrMessage) << test.mSlotText;
        if (connected)
        {
            EXPECT_THAT(capture.Lines(), IsEmpty()) << test.mSlotText;
        }
    }
}

TEST(SignalAdapters, ATextAndNumberSignalDrivesEverySlotForm)
{
    LogCapture capture;
    const std::string kRefused = "description error | ";
    const Row rows[] = {
        {"Reset()", {"Reset()", "Reset()"}},
        {"Reset( )", {"Reset()", "Reset()"}},
        {"Reset(1)",
         {kRefused + "Signals.cpp:# [ParseAdapterArgs] Bad number of arguments for slot Reset. Expected 0, got 1."}},
        {"SetValue($2)", {"SetValue(0.75)", "SetValue(-2)"}},
        {"SetValue(0.25)", {"SetValue(0.25)", "SetValue(0.25)"}},
        {"SetInt($2)",
         {kRefused + "Can't connect argument $2 of signal Changed to argument 1 of slot SetInt: not the same type"}},
        {"SetValues(1, $2)",
         {kRefused + "Can't connect argument $2 of signal Changed to argument 2 of slot SetValues: not the same type"}},
        {"Show($1, $2)", {"Show(bank,0.75)", "Show(lead,-2)"}},
        {"Show($2, $1)",
         {kRefused + "Can't connect argument $2 of signal Changed to argument 1 of slot Show: not the same type"}},
        {"Set2($2, $2)", {"Set2(0.75,0.75)", "Set2(-2,-2)"}},
        {"Select('bank A')", {"Select(bank A)", "Select(bank A)"}},
        {"Select(`it's`)", {"Select(it's)", "Select(it's)"}},
        {"Select('')", {"Select()", "Select()"}},
        {"Select('$1')", {"Select($1)", "Select($1)"}},
        {"Select($1)", {"Select(bank)", "Select(lead)"}},
        {"Select(bank)",
         {kRefused + "Bad value bank for argument 1 of slot Select: Strings need to be between single quotes ' or "
                     "back quotes `."}},
        {"Set($3)",
         {kRefused + "Can't connect argument $3 of signal Changed to argument 1 of slot Set: signal has 2 arguments."}},
        {"Set($4)", {kRefused + "Bad value '$4' for argument 1 of slot Set. Expected a int.\n(exception: stoi)"}},
        // std::stoi's reading: 12 and 1.
        {"Set(12px)", {"Set(12)", "Set(12)"}},
        {"Set(1.9)", {"Set(1)", "Set(1)"}},
        {"Set(x)", {kRefused + "Bad value 'x' for argument 1 of slot Set. Expected a int.\n(exception: stoi)"}},
        {"Pick('a', 'b')",
         {kRefused + "Bad value ''b'' for argument 2 of slot Pick. Expected a int.\n(exception: stoi)"}},
        {"Pick($1, 2)", {"Pick(bank,2)", "Pick(lead,2)"}},
        {"Set(,1)",
         {kRefused + "Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: Set(,1): missing argument "
                     "before comma."}},
        {"Set('a)", {kRefused + "Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: Set('a): mismatched ' quote."}},
        {"Set(a b)",
         {kRefused + "Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: Set(a b): missing comma after a"}},
        {"Set(1,)",
         {kRefused + "Signals.cpp:# [TokenizeAdapterArgs] Bad argument list: Set(1,): missing argument "
                     "after last comma"}},
    };
    for (const Row& row : rows)
    {
        capture.Clear();
        boost::signals2::signal<void(const std::string&, double)> changed;
        Signals source;
        source.RegisterSignal("Changed", e_void_string_double, &changed);
        Named destination;
        const bool connected = SignalConnector(source, destination).CheckConnection("Changed", row.mSlotText);
        changed("bank", 0.75);
        changed("lead", -2.0);
        EXPECT_EQ(connected ? destination.mCalls : LoggedLines(capture), row.mCallsOrMessage) << row.mSlotText;
    }
}

TEST(SignalAdapters, AnEmissionAllocatesNothingAndHandsOverTheEmittedStringItself)
{
    boost::signals2::signal<void(const std::string&, int, int)> selected;
    Signals source;
    source.RegisterSignal("Selected", e_void_string_int_int, &selected);

    const std::string* received = nullptr;
    const std::string* constant = nullptr;
    int number = 0;
    Slots destination;
    destination.RegisterSlot<void(const std::string&, int)>("Take", e_void_string_int,
                                                            [&](const std::string& inText, int inNumber)
                                                            {
                                                                received = &inText;
                                                                number = inNumber;
                                                            });
    destination.RegisterSlot<void(const std::string&)>("Keep", e_void_string,
                                                       [&](const std::string& inText) { constant = &inText; });
    SignalConnector connector(source, destination);
    ASSERT_TRUE(connector.CheckConnection("Selected", "Take($1, $3)"));
    ASSERT_TRUE(connector.CheckConnection("Selected", "Keep('a constant text too long for any small buffer')"));

    const std::string text = "an emitted text too long for the small-string buffer";
    AllocationCounter counter;
    selected(text, 1, 2);
    EXPECT_EQ(counter.GetAllocations(), 0u);
    EXPECT_EQ(counter.GetDeallocations(), 0u);
    EXPECT_EQ(received, &text);
    EXPECT_EQ(number, 2);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(*constant, "a constant text too long for any small buffer");

    // The constant is the adapter's own, the same at every emission.
    const std::string* first = constant;
    selected(text, 3, 4);
    EXPECT_EQ(constant, first);
}
