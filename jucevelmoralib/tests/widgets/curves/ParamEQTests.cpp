// The five-band parametric EQ editor: value mappings, response, grid and editing through its points.

#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::ParamEQ;
using Testing::MakeMouseEvent;

namespace {

constexpr uint32_t kFirst = 100;
constexpr uint32_t kSelection = 118;

class ParamEQs : public Testing::CurveFixture
{
protected:
    ParamEQs()
    {
        for (uint32_t i = 0; i < 18; ++i)
            generator.mParams[kFirst + i].mValue = 0.5f;
        for (uint32_t on : {2u, 6u, 10u, 14u, 17u})
            generator.mParams[kFirst + on].mValue = 1.0f;
        generator.mParams[kSelection].mItems = {"0", "1", "2", "3", "4"};
    }
    std::string Xml(size_t inIds, const std::string& inAttributes = {})
    {
        return "<param-eq " + inAttributes + ">" + ParamList(kFirst, inIds) + "</param-eq>";
    }
    std::unique_ptr<ParamEQ> Eq(size_t inIds = 18, const std::string& inAttributes = {}, int inWidth = 400,
                                int inHeight = 200)
    {
        return Make<ParamEQ>(Xml(inIds, inAttributes), inWidth, inHeight);
    }
    void DragPoint(DraggablePoint& ioPoint, juce::Point<float> inOffset, juce::ModifierKeys inMods)
    {
        const juce::Point<float> middle(5.0f, 5.0f);
        ioPoint.mouseDown(MakeMouseEvent(ioPoint, middle, inMods, middle));
        ioPoint.mouseDrag(MakeMouseEvent(ioPoint, middle + inOffset, inMods, middle));
    }
};

} // namespace

TEST_F(ParamEQs, FrequencyGainAndQValuesFollowTheirTables)
{
    auto eq = Eq();
    struct Case
    {
        float value;
        float hz;
    };
    for (const Case& c : {Case{0.0f, 20.0f}, Case{0.05f, 75.05f}, Case{0.25f, 490.74f}, Case{0.5f, 2018.0f},
                          Case{0.75f, 6612.85f}, Case{1.0f, 20000.0f}})
    {
        EXPECT_NEAR(eq->FreqValueToHz(0, c.value), c.hz, 0.01f) << c.value;
        EXPECT_NEAR(eq->HzToFreqValue(1, c.hz), c.value, 1e-5f) << c.hz;
    }
    for (const auto& [value, db] : std::vector<std::pair<float, float>>{
             {0.5f, 0.0f}, {0.25f, -5.19f}, {0.75f, 14.81f}, {0.0f, -20.0f}, {1.0f, 20.0f}})
        EXPECT_NEAR(ParamEQ::GainValueToDb(value), db, 0.01f) << value;
    for (const auto& [value, q] : std::vector<std::pair<float, float>>{{0.5f, 5.70f}, {0.0f, 0.95f}, {1.0f, 19.0f}})
        EXPECT_NEAR(eq->QValueToQ(value), q, 0.01f) << value;
    auto inverted = Eq(18, R"(inverted-q="1")");
    EXPECT_NEAR(inverted->QValueToQ(0.0f), 19.0f, 0.01f);

    // A frequency parameter with a range of its own carries the table onto it.
    generator.mParams[kFirst + 3].mMapping.SetRange(100.0f, 1000.0f);
    auto ranged = Eq();
    EXPECT_NEAR(ranged->FreqValueToHz(1, 0.5f), 190.0f, 0.01f);
}

TEST_F(ParamEQs, ThePlotSpansTheAxisLogarithmically)
{
    auto eq = Eq(18, {}, 400, 200);
    ASSERT_EQ(eq->PlotWidth(), 399);
    EXPECT_EQ(eq->FreqValueToX(0, 0.0f), 27);
    EXPECT_EQ(eq->FreqValueToX(0, eq->HzToFreqValue(0, 1000.0f)), 237);
    EXPECT_EQ(eq->FreqValueToX(0, 1.0f), 399);

    // Every band at 0 dB: the response is a line on the middle of the plot.
    const juce::Rectangle<float> flat = eq->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(flat.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ(flat.getY(), 200.0f - 199.0f / 2.0f);
    // Two broad peaks of +20 dB on one frequency pass +30 dB and run along the top of the plot.
    for (uint32_t id : {kFirst + 4, kFirst + 8})
        generator.mParams[id].mValue = 1.0f;
    for (uint32_t id : {kFirst + 5, kFirst + 9})
        generator.mParams[id].mValue = 0.0f;
    eq->UpdateFromParam(static_cast<int>(kFirst + 8));
    EXPECT_NEAR(eq->LevelAt(eq->FreqValueToHz(2, 0.5f)), 40.0, 0.05);
    EXPECT_FLOAT_EQ(eq->GetCurvePath().getBounds().getY(), 1.0f);
}

TEST_F(ParamEQs, TheGridLabelsAreCutToOneDecimal)
{
    auto eq = Eq(18, R"(freq-lines="10")");
    std::vector<std::string> texts;
    for (const auto& label : eq->GridLabels())
        texts.push_back(label.mText);
    EXPECT_EQ(texts, (std::vector<std::string>{"12Hz", "25.1", "52.9", "111", "233.2", "489.7", "1K", "2.1K", "4.5K",
                                               "9.5K", "20K"}));
    EXPECT_EQ(eq->GridLineXs().size(), 11u);
    EXPECT_EQ(Eq()->DbLineYs(), (std::vector<int>{150, 100, 50})) << "-15, 0 and +15 dB";
    auto four = Eq(18, R"(dB-lines="4")");
    ASSERT_EQ(four->DbLineYs().size(), 7u);
    EXPECT_EQ(four->DbLineYs()[2], static_cast<int>(std::floor(200.0 - 23.0 * 199.0 / 60.0)))
        << "steps of 30 div 4 = 7 dB";
}

// The whole numbers are read as written, as atoi reads them: the number the text starts with, no
// constant and no expression, and 0 for a text that starts with none.
TEST_F(ParamEQs, WholeNumbersAreReadAsAtoiReadsThem)
{
    shared.GetStringConstants()["LINES"] = "10";
    const struct
    {
        const char* attributes;
        size_t freqLines;
        size_t dbLines;
        int pointSide;
    } cases[] = {
        {R"(freq-lines="10 lines" dB-lines="4dB" point-size="12px")", 11, 7, 12},
        {R"(freq-lines="2*5" dB-lines=" 4" point-size="+8")", 3, 7, 8},
        {R"(dB-lines="DB" point-size="0x20")", 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto eq = Eq(18, c.attributes);
        EXPECT_EQ(eq->GridLineXs().size(), c.freqLines);
        EXPECT_EQ(eq->DbLineYs().size(), c.dbLines);
        EXPECT_EQ(eq->GetPoint(0).getWidth(), c.pointSide);
    }
    EXPECT_EQ(BuildError(Xml(18, R"(freq-lines="LINES")")), "mNumGridLines must be greater than 0. ParamEQEditor.cpp")
        << "a constant's name starts with no number";
}

TEST_F(ParamEQs, TheElementIsChecked)
{
    EXPECT_NE(BuildError(Xml(17)).find("18 parameters are needed, 17 given"), std::string::npos);
    EXPECT_EQ(BuildError(Xml(18, R"(dB-lines="0")")), "") << "no dB step is drawn, so none divides by 0";
    EXPECT_TRUE(Eq(18, R"(dB-lines="0")")->DbLineYs().empty());
    EXPECT_EQ(BuildError(Xml(18, R"(freq-lines="0")")), "mNumGridLines must be greater than 0. ParamEQEditor.cpp");
    EXPECT_THROW(Make<JuceVelmoraLib::ParamEQ>(Xml(18, R"(freq-lines="0")"), 100, 100), std::runtime_error);
    EXPECT_EQ(BuildError(Xml(18, R"(pin-image="nowhere.png")")), "Can't find image nowhere.png for param-eq ");
}

TEST_F(ParamEQs, DragsWriteFrequencyAndGainAndRightDragsOnlyTheQOfAPeak)
{
    auto eq = Eq();
    DraggablePoint& peak = eq->GetPoint(2);
    generator.mWrites.clear();
    DragPoint(peak, {0.0f, -40.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 109 0.701005"})) << "0.5 + 40 / 199";
    // The travel is rounded to the nearest whole pixel, halves away from zero: 40.5 pixels are 41.
    generator.mWrites.clear();
    generator.mParams[109].mValue = 0.5f;
    DragPoint(peak, {0.0f, -40.5f}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(WritesTo(109).size(), 1u);
    EXPECT_NEAR(WritesTo(109).front(), 0.5f + 41.0f / 199.0f, 1e-6f);
    generator.mWrites.clear();
    DragPoint(eq->GetPoint(0), {0.0f, -40.0f},
              juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE(generator.mWrites.empty()) << "no Q on a shelf";

    DragPoint(eq->GetPoint(4), {1000.0f, -1000.0f}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(WritesTo(kFirst + 15), (std::vector<float>{1.0f})) << "the right edge is 20000 Hz";
    EXPECT_EQ(WritesTo(kFirst + 16), (std::vector<float>{1.0f})) << "the top edge is +20 dB";

    generator.mWrites.clear();
    eq->GetPoint(3).mouseDoubleClick(
        MakeMouseEvent(eq->GetPoint(3), {1.0f, 1.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(generator.mWrites.empty());
    eq->GetPoint(3).mouseDoubleClick(MakeMouseEvent(eq->GetPoint(3), {1.0f, 1.0f}));
    EXPECT_EQ(WritesTo(kFirst + 12), (std::vector<float>{0.5f}));
}

TEST_F(ParamEQs, PressesSelectABandOnlyWithASelectionParameter)
{
    auto eq = Eq();
    generator.mWrites.clear();
    eq->GetPoint(3).mouseDown(MakeMouseEvent(eq->GetPoint(3), {1.0f, 1.0f}));
    EXPECT_TRUE(generator.mWrites.empty());
    auto selecting = Eq(19);
    selecting->GetPoint(3).mouseDown(MakeMouseEvent(selecting->GetPoint(3), {1.0f, 1.0f}));
    EXPECT_EQ(WritesTo(kSelection), (std::vector<float>{0.75f}));
    EXPECT_TRUE(selecting->GetPoint(3).IsPointSelected());
    generator.mParams[kSelection].mIndex = 1;
    selecting->UpdateFromParam(static_cast<int>(kSelection));
    EXPECT_FALSE(selecting->GetPoint(3).IsPointSelected());
    EXPECT_TRUE(selecting->GetPoint(1).IsPointSelected());

    // An "on" parameter of 0 hides the point; any fraction shows it.
    generator.mParams[kFirst + 6].mValue = 0.0f;
    generator.mParams[kFirst + 10].mValue = 0.1f;
    selecting->UpdateFromParam(-1);
    EXPECT_FALSE(selecting->GetPoint(1).isVisible());
    EXPECT_TRUE(selecting->GetPoint(2).isVisible());
}
