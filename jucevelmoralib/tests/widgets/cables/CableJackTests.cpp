// The patch-bay jacks: what their elements declare, stacking limits, the highlight colour slot and
// the ring they draw.

#include "jucevelmoralib/src/widgets/cables/CableJacks.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class CableJackTest : public ::testing::Test
{
protected:
    std::unique_ptr<SmartComponent> Make(const std::string& inText)
    {
        const auto document = xml_tools::ParseString(inText);
        const auto& node = *document.GetFirstElement();
        return CreateCableJack(node, node.name(), "bay In 1", shared);
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
};

TEST_F(CableJackTest, Declarations)
{
    auto plain = Make(R"(<cableinput param="5" none-index="3"/>)");
    auto* input = dynamic_cast<CableInput*>(plain.get());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->mParamId, 5u);
    EXPECT_EQ(input->mNoneIndex, 3);
    EXPECT_EQ(input->mBypassIndex, -1);
    auto out = Make(R"(<cableoutput out-target="LFO 1"/>)");
    auto* output = dynamic_cast<CableOutput*>(out.get());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->mTarget, "LFO 1");
    EXPECT_EQ(output->mCableColour.getARGB(), 0u);
    auto stacked = Make(R"(<stackable_cableoutput out-target="Env" cable-color="FF112233" stack-max="1+1"/>)");
    auto* stack = dynamic_cast<StackableCableOutput*>(stacked.get());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->mStackMax, 2);
    EXPECT_EQ(stack->mCableColour.getARGB(), 0xFF112233u);
    EXPECT_EQ(Make(R"(<combobox/>)"), nullptr);
    for (const char* refused : {R"(<cableoutput/>)", R"(<stackable_cableinput param="5"/>)"})
        EXPECT_THROW(Make(refused), CException) << refused;
    auto twoIds = Make(R"(<stackable_cableinput param="5"><multiple_params param="6"/></stackable_cableinput>)");
    EXPECT_EQ(dynamic_cast<StackableCableInput&>(*twoIds).mSecondParamId, 6u);
}

TEST_F(CableJackTest, StacksStopAtTheirMaximum)
{
    StackableCableOutput output("out", "Env", 2);
    EXPECT_EQ(output.AddCable(), 0);
    EXPECT_EQ(output.AddCable(), 1);
    EXPECT_FALSE(output.CanAcceptCable());
    EXPECT_EQ(output.GetNbCables(), 2);
    output.RemoveCable();
    output.RemoveCable();
    output.RemoveCable();
    EXPECT_EQ(output.GetNbCables(), 0) << "never below none";
    EXPECT_EQ(output.AddCable(), 0);

    StackableCableInput input("in", 1, 2, -1, -1);
    EXPECT_TRUE(input.CanAcceptCable());
    EXPECT_EQ(input.AddCable(), 0);
    EXPECT_FALSE(input.CanAcceptCable());
    EXPECT_EQ(input.GetNbCables(), 1);
    input.RemoveCable();
    EXPECT_EQ(input.GetNbCables(), 0);
}

TEST_F(CableJackTest, HighlightColourAndRing)
{
    StackableCableOutput output("out", "Env", 1);
    const std::pair<const char*, juce::uint32> texts[] = {{"FF00FF00", 0xFF00FF00u}, {"green", 0x00FFFFFFu}};
    for (const auto& [text, argb] : texts)
    {
        Testing::CallSlot<void(const std::string&)>(output, "SetHighlightColor", std::string(text));
        EXPECT_EQ(output.mHighlightColour.getARGB(), argb) << text;
    }
    StackableCableInput input("in", 1, 2, -1, -1);
    input.setSize(30, 20);
    EXPECT_EQ(Testing::RenderComponent(input).getPixelAt(15, 3).getAlpha(), 0) << "nothing until highlighted";
    input.IStackableCableIO::mHighlighted = true;
    input.mHighlightColour = juce::Colours::red;
    const juce::Image ring = Testing::RenderComponent(input);
    // A circle of diameter 13.3 around (15, 10): its top edge near y = 3.3, nothing at the centre.
    EXPECT_GT(ring.getPixelAt(15, 3).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(15, 10).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(2, 10).getAlpha(), 0);
}

} // namespace
