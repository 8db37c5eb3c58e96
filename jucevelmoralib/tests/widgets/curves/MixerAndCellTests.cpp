// The diamond envelope mixer and the on/off cell grids.

#include "jucevelmoralib/src/widgets/curves/MatrixLine.h"
#include "jucevelmoralib/src/widgets/curves/VocalFilter.h"

#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::EnvelopeMixer;
using JuceVelmoraLib::MatrixHighlight;
using JuceVelmoraLib::MatrixLine;

namespace {

class Mixers : public Testing::DirectEditorFixture
{
protected:
    // Points k at (X, Y) = (0.2 k, 0.2 k) on parameters 1 to 10, weights on 11 to 14.
    Mixers()
    {
        for (uint32_t k = 0; k < 5; ++k)
        {
            SetValue(1 + 2 * k, 0.2f * static_cast<float>(k));
            SetValue(2 + 2 * k, 0.2f * static_cast<float>(k));
        }
    }
    std::unique_ptr<EnvelopeMixer> Mixer(const std::string& inAttributes = {}, size_t inParams = 14, int inSize = 117)
    {
        return Make<EnvelopeMixer>("<envelopemixer " + inAttributes + ">" + ParamList(1, inParams) + "</envelopemixer>",
                                   inSize, inSize);
    }
    static juce::Point<float> PixelOf(const EnvelopeMixer& inMixer, float inX, float inY)
    {
        return inMixer.ToPixels({inX, inY}).toFloat();
    }
};

} // namespace

TEST_F(Mixers, DraggingAPointWritesItsPositionAndItsCornerWeights)
{
    auto mixer = Mixer(R"(compute-coeff="true")");
    const juce::Point<float> press = PixelOf(*mixer, 0.4f, 0.4f);
    Press(*mixer, press);
    EXPECT_EQ(mixer->GetGrabbedPoint(), 3);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 5", "begin 6"}));
    Drag(*mixer, press, PixelOf(*mixer, 0.25f, 0.5f));
    // A pixel is about a hundredth of the value space here.
    EXPECT_NEAR(Value(5), 0.25f, 0.02f);
    EXPECT_NEAR(Value(6), 0.5f, 0.02f);
    const float x = Value(5);
    const float y = Value(6);
    EXPECT_FLOAT_EQ(Value(11), (1.0f - x) * (1.0f - y));
    EXPECT_FLOAT_EQ(Value(12), x * (1.0f - y));
    EXPECT_FLOAT_EQ(Value(13), x * y);
    EXPECT_FLOAT_EQ(Value(14), (1.0f - x) * y);
    Release(*mixer, press, PixelOf(*mixer, 0.25f, 0.5f));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 5", "begin 6", "end 5", "end 6"}));
}

TEST_F(Mixers, TheWeightsOfAQuarterAcrossAndHalfwayUp)
{
    // Large enough for a pixel to be about a thousandth of the value space.
    auto mixer = Mixer(R"(compute-coeff="1")", 14, 1161);
    const juce::Point<float> press = PixelOf(*mixer, 0.0f, 0.0f);
    Press(*mixer, press);
    ASSERT_EQ(mixer->GetGrabbedPoint(), 1);
    Drag(*mixer, press, PixelOf(*mixer, 0.25f, 0.5f));
    const float weights[] = {0.375f, 0.125f, 0.125f, 0.375f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Value(11 + i), weights[i], 0.005f) << i;
    Release(*mixer, press, PixelOf(*mixer, 0.25f, 0.5f));
}

TEST_F(Mixers, AFarClickGrabsNothingAndFinePrecisionMovesAFifth)
{
    auto mixer = Mixer();
    const juce::Point<float> far = PixelOf(*mixer, 0.9f, 0.1f);
    Press(*mixer, far);
    EXPECT_EQ(mixer->GetGrabbedPoint(), -1);
    Drag(*mixer, far, PixelOf(*mixer, 0.5f, 0.5f));
    EXPECT_TRUE(generator.mWrites.empty());
    Release(*mixer, far, far);

    const juce::ModifierKeys fine(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::Point<float> press = PixelOf(*mixer, 0.4f, 0.4f);
    Press(*mixer, press, fine);
    EXPECT_EQ(mixer->GetCurrentPrecision(), -5);
    const juce::Point<float> start = mixer->ToValues(press.toInt());
    const juce::Point<float> to = PixelOf(*mixer, start.x + 0.5f, start.y);
    Drag(*mixer, press, to, fine);
    EXPECT_NEAR(Value(5), 0.4f + (mixer->ToValues(to.toInt()).x - start.x) / 5.0f, 1e-4f);
    Release(*mixer, press, to, fine);
}

TEST_F(Mixers, CreationNamesTheMissingRoleAndHighlightsOneSegment)
{
    EXPECT_EQ(BuildError("<envelopemixer>" + ParamList(1, 9) + "</envelopemixer>"),
              "EnvelopeMixer::Create : unable to find parameter attached to Y4");
    EXPECT_EQ(BuildError("<envelopemixer></envelopemixer>"),
              "EnvelopeMixer::Create : unable to find parameter attached to X0");
    EXPECT_NE(BuildError(R"(<envelopemixer compute-coeff="true">)" + ParamList(1, 10) + "</envelopemixer>"), "");
    auto mixer = Mixer("", 10);
    Testing::CallSlot<void()>(*mixer, "segment-2-hl");
    Testing::CallSlot<void()>(*mixer, "segment-3-hl");
    EXPECT_EQ(mixer->HighlightedSegment(), 2);
    Testing::CallSlot<void()>(*mixer, "segment-2-no-hl");
    EXPECT_EQ(mixer->HighlightedSegment(), 3);
    EXPECT_EQ(mixer->ToPixels({0.5f, 0.5f}), juce::Point<int>(58, 58)) << "the centre of the diamond";
}

TEST_F(Mixers, AMaskKeepsTheLowColumnBitsAndAClickTogglesOne)
{
    EXPECT_EQ(MatrixLine::CutMask(0xFF, 8), 0xFF);
    EXPECT_EQ(MatrixLine::CutMask(0xFF, 4), 0xF);
    EXPECT_EQ(MatrixLine::CutMask(0x7FFFFFF, 24), 0xFFFFFF);
    auto line = Make<MatrixLine>(R"(<matrixline param="1" nb-column="4" mask="0xFF"/>)", 80, 20);
    EXPECT_EQ(line->GetMask(), 0xF);

    SetValue(1, 5.0f);
    auto cells = Make<MatrixLine>(R"(<matrixline param="1" nb-column="3" mask="7"/>)", 60, 20);
    cells->LayoutChildren();
    ASSERT_FLOAT_EQ(cells->GetSpacing(), 20.0f);
    Press(*cells, {25.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(1), 7.0f) << "column 1 turned on";
    Press(*cells, {5.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(1), 6.0f) << "column 0 turned off";

    auto masked = Make<MatrixLine>(R"(<matrixline param="1" nb-column="3" mask="0x5"/>)", 60, 20);
    masked->LayoutChildren();
    generator.mWrites.clear();
    Press(*masked, {25.0f, 10.0f});
    EXPECT_TRUE(generator.mWrites.empty()) << "a column outside the mask takes no click";
}

TEST_F(Mixers, AMaskThatReadsAsZeroIsLoggedWithItsSourcePosition)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("description", CLog::kWarning);
    auto line = Make<MatrixLine>(R"(<matrixline param="1" nb-column="4" mask="none"/>)", 80, 20);
    EXPECT_EQ(line->GetMask(), 0);
    const auto lines = log.Lines();
    const auto hit =
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& inLine) { return inLine.find("unknown mask :none") != std::string::npos; });
    ASSERT_NE(hit, lines.end());
    EXPECT_NE(hit->find("MatrixLine.cpp:"), std::string::npos) << *hit;
    log.Clear();
    Make<MatrixLine>(R"(<matrixline param="1" nb-column="4"/>)", 80, 20);
    EXPECT_FALSE(log.Contains("unknown mask")) << "an absent mask is not logged";
}

TEST_F(Mixers, ColumnCountsOutsideTwoToTwentyFourAreRefused)
{
    for (const char* count : {"1", "0", "25", "x"})
    {
        EXPECT_NE(BuildError(std::string(R"(<matrixline param="1" nb-column=")") + count + "\"/>"), "") << count;
        EXPECT_NE(BuildError(std::string(R"(<matrixhighlight columns=")") + count + "\"/>"), "") << count;
    }
    EXPECT_EQ(BuildError(R"(<matrixline param="1" nb-column="24"/>)"), "");
    EXPECT_EQ(BuildError(R"(<matrixhighlight columns="2"/>)"), "");
}

TEST_F(Mixers, TheHighlightFollowsTheRowsItsLinesReport)
{
    auto grid = Make<MatrixHighlight>(R"(<matrixhighlight columns="3">
            <matrixline title="r0" x="0" y="0" w="60" h="20" param="1" nb-column="3" mask="7"/>
            <matrixline title="r1" x="0" y="20" w="60" h="20" param="2" nb-column="3" mask="7"/>
            <matrixline title="r2" x="0" y="40" w="60" h="20" param="3" nb-column="3" mask="7"/></matrixhighlight>)",
                                      60, 60);
    EXPECT_EQ(grid->GetRowY(), (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(grid->GetColumnX(), (std::vector<int>{10, 30, 50}));
    auto* row = grid->GetChild("r1", false);
    ASSERT_NE(row, nullptr);
    row->mouseMove(Testing::MakeMouseEvent(*row, {32.0f, 10.0f}));
    EXPECT_EQ(grid->GetHoveredColumn(), 1);
    EXPECT_EQ(grid->GetHoveredRowY(), 20);
    row->mouseEnter(Testing::MakeMouseEvent(*row, {32.0f, 10.0f}));
    EXPECT_TRUE(grid->IsHighlightHovered());
}
