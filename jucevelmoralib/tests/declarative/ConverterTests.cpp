// Discrete converters: index to typed value, from a slot, a parameter or a constant.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::CallSlot;
using Testing::ThrownText;

namespace {

class Converters : public Testing::DispatchFixture
{
protected:
    Converters() { AddRecorder("T0"); }

    DiscreteSignalConverter& Make(const std::string& inXml)
    {
        Build(inXml);
        const auto* node = documents.back().GetFirstElement()->last_node();
        return *Find<DiscreteSignalConverter>(std::string(xml_tools::ValueOf(*node->first_attribute("title"))));
    }
};

} // namespace

TEST_F(Converters, IndexesPickChildrenAndSkipIgnoredOnes)
{
    auto& converter = Make(R"(<discrete_signal_converter title="C" type="int" slot="I" dest="T0">
                                <child int="10"/><child ignore="true"/><child int="30"/></discrete_signal_converter>)");
    for (const int index : {0, 1, 2, 3, -1})
        CallSlot<void(int)>(converter, "Convert", index);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(10)", "T0:I(30)"}));
    CallSlot<void()>(converter, "ConvertVoid");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(10)", "T0:I(30)"}));

    CallSlot<void(int)>(converter, "SetDisabled", 1);
    CallSlot<void(int)>(converter, "Convert", 0);
    EXPECT_TRUE(Take().empty());
    CallSlot<void(int)>(converter, "SetDisabled", -4);
    CallSlot<void(int, int)>(converter, "ChangeChildValue", 11, 0);
    // Outside the children: no child changes.
    CallSlot<void(int, int)>(converter, "ChangeChildValue", 99, 3);
    CallSlot<void(int, int)>(converter, "ChangeChildValue", 99, -1);
    CallSlot<void()>(converter, "ConvertVoid");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(11)", "T0:I(30)"}));
}

TEST_F(Converters, EveryTypeEmitsThroughItsOwnSignal)
{
    struct Case
    {
        std::string type;
        std::string child;
        std::string slot;
        std::string expected;
        std::string signal;
    };
    builder.GetShared().GetDoubleConstants()["TWO"] = 2;
    const std::vector<Case> cases = {
        {"string", R"(string="abc")", "S", "T0:S(abc)", "StringChanged"},
        {"color", R"(color="ff336699")", "S", "T0:S(FF336699)", "ColorChanged"},
        {"color", R"(color="red")", "S", "T0:S(FFFF0000)", "ColorChanged"},
        {"int", R"(int="TWO*3")", "I", "T0:I(6)", "IntChanged"},
        {"double", R"(double="0.25")", "D", "T0:D(0.25)", "DoubleChanged"},
        {"string_int", R"(string="a" int="4")", "SI", "T0:SI(a,4)", "StringIntChanged"},
        {"int_int", R"(int1="1" int2="2")", "II", "T0:II(1,2)", "IntIntChanged"},
        {"int_int_int", R"(int1="1" int2="2" int3="3")", "III", "T0:III(1,2,3)", "IntIntIntChanged"},
        {"double_double", R"(double1="0.5" double2="1.5")", "DD", "T0:DD(0.5,1.5)", "DoubleDoubleChanged"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type + " " + c.child);
        const std::string title = "C" + std::to_string(n++);
        auto& converter = Make("<discrete_signal_converter title=\"" + title + "\" type=\"" + c.type + "\" slot=\"" +
                               c.slot + "\" dest=\"T0\"><child " + c.child + "/></discrete_signal_converter>");
        EXPECT_EQ(DiscreteSignalConverter::GetSignalName(converter.GetType()), c.signal);
        CallSlot<void(int)>(converter, "Convert", 0);
        EXPECT_EQ(Take(), (std::vector<std::string>{c.expected}));
    }
    SignalInfo info;
    EXPECT_FALSE(Find<DiscreteSignalConverter>("C0")->GetSignal("Unknown", info));
}

TEST_F(Converters, StringConverterWithoutChildrenEmitsTheIndexItself)
{
    auto& converter = Make(R"(<discrete_signal_converter title="C" type="string" slot="S" dest="T0"/>)");
    CallSlot<void(int)>(converter, "SetDisabled", 1);
    CallSlot<void(int)>(converter, "Convert", 7);
    CallSlot<void(int)>(converter, "Convert", -2);
    CallSlot<void()>(converter, "ConvertVoid");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:S(7)", "T0:S(-2)"}));
}

TEST_F(Converters, InputsWithoutArgumentsDriveConvertVoid)
{
    auto& source = AddRecorder("Src");
    Make(R"(<discrete_signal_converter title="V" type="int" signal="Pressed" src="Src" slot="I" dest="T0">
              <child int="1"/><child int="2"/></discrete_signal_converter>
            <discrete_signal_converter title="N" type="int" signal="Changed" src="Src" slot="I" dest="T0">
              <child int="5"/><child int="6"/></discrete_signal_converter>)");
    source.pressed();
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(1)", "T0:I(2)"}));
    source.changed(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(6)"}));
}

TEST_F(Converters, ParamConverterFollowsItsParameter)
{
    builder.generator.mStoreWrites = true;
    auto& param = builder.generator.mParams[9] = Testing::FakeParameter("Mode", {"a", "b", "c", "d"});
    auto& converter = Make(R"(<discrete_param_converter title="P" param="9" type="int" slot="I" dest="T0"/>)");
    ASSERT_EQ(converter.GetChildren().size(), 4u);
    auto& paramConverter = dynamic_cast<DiscreteParamConverter&>(converter);
    for (const float value : {0.5f, 1.0f, 0.0f})
    {
        param.mValue = value;
        paramConverter.OnParamChanged(9);
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(2)", "T0:I(3)", "T0:I(0)"}));

    builder.generator.mWrites.clear();
    CallSlot<void(int)>(converter, "SetParamValue", 3);
    CallSlot<void(int)>(converter, "SetParamValue", 1);
    CallSlot<void()>(converter, "SetParamValue_2");
    CallSlot<void(int)>(converter, "SetParamValue", 4);
    CallSlot<void(int)>(converter, "SetParamValue", -1);
    EXPECT_EQ(builder.generator.mWrites,
              (std::vector<std::string>{"value 9 1.000000", "value 9 0.333333", "value 9 0.666667"}));

    // A string converter takes the item names; with signalling off only the explicit slot emits.
    param.mValue = 0.3f;
    auto& names = Make(R"(<discrete_param_converter title="Q" param="9" type="string" slot="S" dest="T0"
                            signal_on_param_changed="false"/>)");
    dynamic_cast<DiscreteParamConverter&>(names).OnParamChanged(9);
    dynamic_cast<DiscreteParamConverter&>(names).onAllGUILoaded();
    EXPECT_TRUE(Take().empty());
    CallSlot<void()>(names, "ConvertAndSignalParam");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:S(b)"}));

    builder.generator.mParams[10] = Testing::FakeParameter("One", {"only"});
    auto& single = Make(R"(<discrete_param_converter title="R" param="10" type="int"/>)");
    builder.generator.mWrites.clear();
    CallSlot<void(int)>(single, "SetParamValue", 0);
    EXPECT_EQ(builder.generator.mWrites, (std::vector<std::string>{"value 10 0.000000"}));
}

TEST_F(Converters, ConstantConverterEmitsOnConnection)
{
    Make(R"(<discrete_constant_converter title="K" type="int" constant="1" slot="I" dest="T0">
              <child int="10"/><child int="20"/></discrete_constant_converter>
            <discrete_constant_converter title="L" type="int" constant="2" slot="I" dest="T0">
              <child int="10"/><child int="20"/></discrete_constant_converter>
            <discrete_constant_converter title="M" type="string" constant="0" slot="S" dest="T0"/>)");
    EXPECT_EQ(Take(), (std::vector<std::string>{"T0:I(20)", "T0:S(0)"}));
}

TEST_F(Converters, BuildFailures)
{
    builder.generator.mParams[9] = Testing::FakeParameter("Mode", {"a", "b", "c"});
    builder.generator.mParams[11] = Testing::FakeParameter("Continuous");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<discrete_signal_converter title="X"/>)", "Attribute (type) required not defined"},
        {R"(<discrete_param_converter title="X" param="9" type="bool"/>)",
         "[discrete_<signal/param>_converter] Unknown type bool"},
        {R"(<discrete_constant_converter title="X" type="Int" constant="0"/>)",
         "[discrete_<signal/param>_converter] Unknown type Int"},
        {R"(<discrete_signal_converter title="X" type="int"><child ignore="1" int="3"/></discrete_signal_converter>)",
         "[discrete_<signal/param>_converter] ignored child can't have a value.X"},
        {R"(<discrete_signal_converter title="X" type="int"><child/></discrete_signal_converter>)",
         "Attribute (int) required not defined"},
        {R"(<discrete_param_converter title="X" param="9" type="int"><child int="1"/><child int="1"/><child int="1"/><child int="1"/></discrete_param_converter>)",
         "have 3 discrete values but this not match to the component nb values (4)"},
        {R"(<discrete_param_converter title="X" param="11" type="int"/>)", "should be discrete but isn't"},
        {R"(<discrete_constant_converter title="X" type="int" constant="3"><child int="1"/></discrete_constant_converter>)",
         "attribute constant too big: 3 (max 1)"},
        {R"(<discrete_constant_converter title="X" type="int" constant="-1"><child int="1"/></discrete_constant_converter>)",
         "X: attribute constant must be positive."},
    };
    for (const auto& [xml, expected] : cases)
    {
        SCOPED_TRACE(xml);
        const std::string text = ThrownText([&, &xml = xml] { Build(xml); });
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    // An ignored child's other value attributes are not looked at.
    EXPECT_NO_THROW(Build(
        R"(<discrete_signal_converter title="Y" type="double"><child ignore="true" double="x"/></discrete_signal_converter>)"));
}
