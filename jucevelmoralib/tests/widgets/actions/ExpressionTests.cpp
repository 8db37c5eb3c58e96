// Expressions: the variable store, results by type, text formulas, parameters and signals as
// variables, expressions feeding each other, and the refused cycles.

#include "jucevelmoralib/src/widgets/actions/Expression.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/DecimalCommaLocale.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::Expression;
using JuceVelmoraLib::ExpressionVariables;
using Testing::CallSlot;
using Testing::SignalOf;
using Testing::ThrownText;

TEST(ExpressionVariables, SettersAnswerWhetherTheStoredValueChanged)
{
    ExpressionVariables numbers;
    EXPECT_FALSE(numbers.SetNumber("x", 0.0)) << "a new variable compares against 0";
    EXPECT_TRUE(numbers.SetNumber("x", 1.0));
    EXPECT_FALSE(numbers.SetNumber("x", 1.0));
    EXPECT_FALSE(numbers.SetNumber("x", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(numbers.Numbers().at("x"), 1.0);
    EXPECT_FALSE(numbers.SetString("s", ""));
    EXPECT_TRUE(numbers.SetString("s", "a"));

    ExpressionVariables texts(true);
    EXPECT_TRUE(texts.SetNumber("x", 0.5));
    EXPECT_EQ(texts.Strings().at("x"), "0.500000");
    EXPECT_TRUE(texts.Numbers().empty());
}

namespace {

class Expressions : public Testing::LinkActionFixture
{
protected:
    Expression& Make(const std::string& inXml)
    {
        auto& expression = Build<Expression>(inXml);
        return expression;
    }
    // Every expression of the build completed, as the builder does at the end.
    void AllLoaded()
    {
        for (const auto& [name, action] : builder.GetShared().GetActions())
            if (auto* expression = dynamic_cast<Expression*>(action))
                expression->onAllGUILoaded();
    }
    // What "Result" sends from now on; the connection keeps the list alive.
    template <class T> std::vector<T>& Record(Expression& ioExpression)
    {
        auto sink = std::make_shared<std::vector<T>>();
        if constexpr (std::is_same_v<T, std::string>)
            SignalOf<void(const std::string&)>(ioExpression, "Result")
                ->connect([sink](const std::string& inText) { sink->push_back(inText); });
        else
            SignalOf<void(T)>(ioExpression, "Result")->connect([sink](T inValue) { sink->push_back(inValue); });
        return *sink;
    }
};

} // namespace

TEST_F(Expressions, ResultsFollowTheType)
{
    struct Case
    {
        const char* type;
        const char* formula;
        int expected;
    };
    int index = 0;
    for (const Case& c : {Case{"int", "x * 2.9", -2}, Case{"int", "2.9", 2}, Case{"bool", "0.4", 1},
                          Case{"bool", "-3", 0}, Case{"int", "2147483647 * 1000", std::numeric_limits<int>::max()}})
    {
        const std::string title = "E" + std::to_string(index++);
        auto& expression = Make("<expression title=\"" + title + "\" type=\"" + c.type + "\" evaluate=\"" + c.formula +
                                "\" x=\"-1\"/>");
        auto& sent = Record<int>(expression);
        CallSlot<void()>(expression, "Evaluate");
        EXPECT_EQ(sent, std::vector<int>{c.expected}) << c.type << " " << c.formula;
    }
    auto& real = Make(R"x(<expression title="D" type="double" evaluate="x / 4" x="1"/>)x");
    auto& sent = Record<double>(real);
    CallSlot<void()>(real, "Evaluate");
    EXPECT_EQ(sent, std::vector<double>{0.25});
}

TEST_F(Expressions, TextFormulasExpandTheirVariables)
{
    auto& expression = Make(R"x(<expression title="T" type="string" evaluate="${a}-${b}" a="x" b="y"/>)x");
    auto& sent = Record<std::string>(expression);
    CallSlot<void()>(expression, "Evaluate");
    EXPECT_EQ(sent, std::vector<std::string>{"x-y"});
    CallSlot<void(const std::string&)>(expression, "SetString_a", std::string("z"));
    EXPECT_EQ(sent.back(), "z-y");

    auto& unknown = Make(R"x(<expression title="U" type="string" evaluate="${c}"/>)x");
    auto& none = Record<std::string>(unknown);
    CallSlot<void()>(unknown, "Evaluate");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(log.Contains("[Expression]UFailed to evaluate expression ${c}. Error returned: "));
    // The exception's whole message, with the place that refused the formula.
    const std::vector<std::string> lines = log.Messages();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& inLine) {
                                return std::regex_search(inLine, std::regex(R"(Error returned: .+\(.+:[0-9]+\)\s*$)"));
                            }));
}

TEST_F(Expressions, SignalledValuesEvaluateOnlyWhenTheyChange)
{
    auto& expression = Make(R"x(<expression title="S" type="int" evaluate="v + 1"><v default="2"/></expression>)x");
    auto& sent = Record<int>(expression);
    CallSlot<void(int)>(expression, "SetInt_v", 2);
    EXPECT_TRUE(sent.empty()) << "the stored value again";
    CallSlot<void(int)>(expression, "SetInt_v", 5);
    CallSlot<void(double)>(expression, "SetDouble_v", 7.0);
    EXPECT_EQ(sent, (std::vector<int>{6, 8}));

    auto& manual =
        Make(R"x(<expression title="M" type="int" evaluate="v" evaluate-on-change="false"><v/></expression>)x");
    auto& quiet = Record<int>(manual);
    CallSlot<void(int)>(manual, "SetInt_v", 3);
    manual.onAllGUILoaded();
    EXPECT_TRUE(quiet.empty());
    CallSlot<void()>(manual, "Evaluate");
    EXPECT_EQ(quiet, std::vector<int>{3});
}

TEST_F(Expressions, ParametersAreVariablesAndEveryNotificationEvaluates)
{
    AddParam(5, "Cutoff", 0.25f);
    Params().mParams[6] = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 8);
    Params().mParams[6].mData = {'k', 'i', 'c', 'k', 0, 0, 0, 0};
    auto& number = Make(R"x(<expression title="P" type="double" evaluate="c * 2" c="normVal(Cutoff)"/>)x");
    auto& sent = Record<double>(number);
    number.OnParamChanged(5);
    number.OnParamChanged(5);
    EXPECT_EQ(sent, (std::vector<double>{0.5, 0.5}));

    auto& text =
        Make(R"x(<expression title="Q" type="string" evaluate="${n}/${c}" n="dataVal(Name)" c="normVal(Cutoff)"/>)x");
    EXPECT_EQ(text.GetVariables().Strings().at("c"), "0.000000");
    auto& texts = Record<std::string>(text);
    text.onAllGUILoaded();
    EXPECT_EQ(texts.back(), "kick/0.250000");

    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="R" type="int" evaluate="1" c="normVal(Missing)"/>)x"); }),
              "[Expression] Unknown parameter in attributenormVal(Missing)");
    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="R" type="string" evaluate="1" c="dataVal(Cutoff)"/>)x"); }),
              "[Expression] Parameter c has been defined as a data but is not actually a data.");
    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="R" type="int" evaluate="1" c="normVal(Name)"/>)x"); }),
              "[Expression] Parameter c has been not defined as a data but is actually a data.");
}

TEST_F(Expressions, AnExpressionFeedsAnotherWithItsTruncatedResult)
{
    auto& source =
        Make(R"x(<expression title="A" type="bool" evaluate="v"><v type="double" default="0.4"/></expression>)x");
    auto& target = Make(R"x(<expression title="B" type="int" evaluate="a * 10" a="exprVal(A)"/>)x");
    auto& sent = Record<int>(target);
    AllLoaded();
    EXPECT_EQ(target.GetVariables().Numbers().at("a"), 0.0) << "bool 0.4 feeds its truncated value";
    CallSlot<void(double)>(source, "SetDouble_v", -3.0);
    EXPECT_EQ(target.GetVariables().Numbers().at("a"), -3.0);
    EXPECT_EQ(sent.back(), -30);
}

TEST_F(Expressions, ExpressionsReferringToEachOtherAreRefused)
{
    Make(R"x(<expression title="X" type="int" evaluate="y" y="exprVal(Y)"/>)x");
    Make(R"x(<expression title="Y" type="int" evaluate="x" x="exprVal(X)"/>)x");
    const std::string text = ThrownText([&] { AllLoaded(); });
    EXPECT_NE(text.find("form a cycle"), std::string::npos) << text;
}

TEST_F(Expressions, SourcesConnectLateAndUnknownOnesFail)
{
    auto& expression =
        Make(R"x(<expression title="L" type="int" evaluate="v"><v src="Later" signal="Changed"/></expression>)x");
    auto& sent = Record<int>(expression);
    std::vector<std::string> ignored;
    Testing::SlotRecorder later(ignored, "Later");
    builder.GetShared().GetComponents()["Later"] = &later;
    expression.onAllGUILoaded();
    later.changed(4);
    EXPECT_EQ(sent.back(), 4);

    Make(R"x(<expression title="N" type="int" evaluate="v"><v src="Never" signal="Changed"/></expression>)x");
    EXPECT_EQ(
        ThrownText([&] { dynamic_cast<Expression&>(*builder.GetShared().GetActions().at("N")).onAllGUILoaded(); }),
        "[Expression] no component nor action found under the name Never");
    builder.GetShared().GetComponents().erase("Later");
}

TEST_F(Expressions, CreationErrors)
{
    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="E" type="float" evaluate="1"/>)x"); }),
              "[Expression] Invalid type float");
    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="E" type="int" evaluate="v" v="1"><v/></expression>)x"); }),
              "Argument v is already defined. Remove it from the standard value attributes");
    EXPECT_EQ(ThrownText([&] { Make(R"x(<expression title="E" type="int" evaluate="x" x="1" x="2"/>)x"); }),
              "attribute x is defined several times");
    builder.GetShared().GetDoubleConstants()["ON"] = 1.0;
    const std::string flag =
        ThrownText([&] { Make(R"x(<expression title="E" type="int" evaluate="1" evaluate-on-change="${ON}"/>)x"); });
    EXPECT_NE(flag.find("Invalid argument for attribute evaluate-on-change"), std::string::npos) << flag;
}

namespace {

// A host may set a C locale with a decimal comma: numbers a text expression stores keep their point.
TEST_F(Expressions, TextNumbersKeepTheirPointUnderAHostsDecimalComma)
{
    auto& expression = Make(R"x(<expression title="L" type="string" evaluate="${v}"><v/></expression>)x");
    auto& sent = Record<std::string>(expression);
    {
        Testing::DecimalCommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
        CallSlot<void(double)>(expression, "SetDouble_v", 0.5);
    }
    EXPECT_EQ(sent, std::vector<std::string>{"0.500000"});
}

} // namespace
