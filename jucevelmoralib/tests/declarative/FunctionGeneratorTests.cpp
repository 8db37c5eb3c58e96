// The function generator's creation checks and the values it writes, its timer ticked by hand.

#include "jucevelmoralib/src/declarative/FunctionGenerator.h"

#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class FunctionGenerators : public Testing::ActionFixture
{
protected:
    FunctionGenerators()
    {
        builder.generator.mParams[3] = Testing::FakeParameter("Target");
        builder.generator.mParams[4] = Testing::FakeParameter("Rate", {}, 1.0f);
    }

    FunctionGenerator& Build(const std::string& inAttributes)
    {
        return BuildAction<FunctionGenerator>(R"(<function-generator title="fg" param="3" )" + inAttributes + "/>");
    }

    // The values the next ticks write.
    std::vector<float> Tick(FunctionGenerator& ioGenerator, int inCount)
    {
        std::vector<float> values;
        for (int i = 0; i < inCount; ++i)
        {
            ioGenerator.timerCallback();
            values.push_back(ioGenerator.GetCurrentValue());
        }
        return values;
    }
};

TEST_F(FunctionGenerators, CreationChecksTimesTypesAndRanges)
{
    const struct
    {
        const char* attributes;
        const char* error;
    } refused[] = {
        {R"(increment-time="50" function-time="100" function-type="sine")", "Invalid increment time for this action"},
        {R"(increment-time="50" function-time="101" function-type="sine")", "Invalid increment time for this action"},
        {R"(increment-time="0" function-time="100" function-type="sine")", "Invalid increment time for this action"},
        {R"(increment-time="10" function-time="100" function-type="saw")", "Invalid function type : saw"},
        {R"(increment-time="10" function-time="100" function-type="sine" min-val="0.8" max-val="0.2")",
         "Invalid range : min is higher than max"},
        {R"(increment-time="10" function-time="100" function-type="sine" reverse="yes")", ""},
        {R"(function-time="100" function-type="sine")", "Attribute (increment-time) required not defined"},
    };
    for (const auto& c : refused)
    {
        const std::string text = ThrownText([&] { Build(c.attributes); });
        if (*c.error != 0)
            EXPECT_EQ(text, c.error) << c.attributes;
        else
            EXPECT_FALSE(text.empty()) << c.attributes;
    }
    auto& accepted = Build(R"(increment-time="50" function-time="102" function-type="linear")");
    EXPECT_EQ(accepted.GetStepCount(), 2);
    EXPECT_TRUE(accepted.isTimerRunning());
    EXPECT_EQ(accepted.getTimerInterval(), 50);
}

TEST_F(FunctionGenerators, BoundsAreHeldInsideZeroToOne)
{
    auto& wide = BuildAction<FunctionGenerator>(R"(<function-generator title="w" param="3" increment-time="10"
        function-time="100" function-type="linear" min-val="-0.5" max-val="2"/>)");
    EXPECT_EQ(wide.GetMinValue(), 0.0f);
    EXPECT_EQ(wide.GetMaxValue(), 1.0f);
    auto& onlyMax = BuildAction<FunctionGenerator>(R"(<function-generator title="m" param="3" increment-time="10"
        function-time="100" function-type="linear" max-val="0.3"/>)");
    EXPECT_EQ(onlyMax.GetMaxValue(), 1.0f);
    // The pure shapes swing below 0; the written value does not.
    auto& pure = BuildAction<FunctionGenerator>(R"(<function-generator title="p" param="3" increment-time="10"
        function-time="40" function-type="pure-sine"/>)");
    for (float value : Tick(pure, 5))
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
}

TEST_F(FunctionGenerators, ASineStartsInTheMiddleWithTwentyStepsPerPeriod)
{
    auto& sine = Build(R"(increment-time="50" function-time="1000" function-type="sine")");
    ASSERT_EQ(sine.GetStepCount(), 20);
    const std::vector<float> values = Tick(sine, 22);
    for (int step = 0; step <= 20; ++step)
        EXPECT_NEAR(values[size_t(step)], 0.5f + 0.5f * std::sin(float(step) * 6.2831855f / 20.0f), 1e-6f) << step;
    EXPECT_FLOAT_EQ(values[21], 0.5f);
    EXPECT_EQ(builder.generator.mWrites.front(), "value 3 0.500000");
}

TEST_F(FunctionGenerators, ASquareAlternatesAndARandomShapeFollowsItsSeed)
{
    auto& square = Build(R"(increment-time="10" function-time="1000" function-type="square")");
    EXPECT_EQ(Tick(square, 4), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));

    auto& random = BuildAction<FunctionGenerator>(R"(<function-generator title="r" param="3" increment-time="10"
        function-time="40" function-type="random" min-val="0.2" max-val="0.6"/>)");
    juce::Random seeded(42);
    random.SetRandomGenerator(&seeded);
    const std::vector<float> values = Tick(random, 5);
    juce::Random same(42);
    // Step 0 through 4; step 5 starts a new period at the minimum.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(values[i], 0.2f + 0.4f * same.nextFloat()) << i;
    EXPECT_FLOAT_EQ(Tick(random, 1).front(), 0.2f);
}

TEST_F(FunctionGenerators, ASecondParameterSetsThePeriod)
{
    auto& fast = BuildAction<FunctionGenerator>(R"(<function-generator title="two" increment-time="10"
        function-time="100" function-type="linear" max-time="1000"><multiple_params param="3"/>
        <multiple_params param="4"/></function-generator>)");
    // Rate 1: the period is one increment, too short for anything but a square.
    EXPECT_EQ(fast.GetFunctionTime(), 10);
    EXPECT_EQ(fast.GetShape(), FunctionGenerator::Shape::Square);
    builder.generator.mParams[4].mValue = 0.0f;
    fast.timerCallback();
    EXPECT_EQ(fast.GetFunctionTime(), 1000);
    EXPECT_EQ(fast.GetStepCount(), 100);
    EXPECT_EQ(fast.GetShape(), FunctionGenerator::Shape::Linear);
}

} // namespace
