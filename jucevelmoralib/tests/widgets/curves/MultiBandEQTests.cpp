// The multi-band EQ: bands from the element, the response curve and editing through the points.

#include "jucevelmoralib/src/widgets/curves/MultiBandEQ.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::Band;
using JuceVelmoraLib::MultiBandEQ;
using Testing::MakeMouseEvent;

namespace {

class MultiBandEQs : public Testing::CurveFixture
{
protected:
    // A band of the type with parameters first.. titled as given, default mappings unless told.
    static std::string BandXml(const std::string& inType, uint32_t inFirst, const std::vector<std::string>& inTitles,
                               bool inDefaultMappings = true)
    {
        std::string xml = "<band type=\"" + inType + "\"";
        if (inDefaultMappings)
            xml += R"( default-freq-mapping="true" default-gain-mapping="1" default-q-mapping="true")";
        return xml + ">" + ParamList(inFirst, inTitles.size(), inTitles) + "</band>";
    }
    std::unique_ptr<MultiBandEQ> Eq(const std::string& inBands, const std::string& inParams = {}, int inWidth = 300,
                                    int inHeight = 101)
    {
        return Make<MultiBandEQ>("<multibandeq>" + inParams + inBands + "</multibandeq>", inWidth, inHeight);
    }
    // The column whose frequency is nearest.
    static size_t ColumnOf(const MultiBandEQ& inEq, float inHz)
    {
        const auto& frequencies = inEq.GetFrequencies();
        size_t best = 0;
        for (size_t i = 0; i < frequencies.size(); ++i)
            if (std::abs(std::log(frequencies[i] / inHz)) < std::abs(std::log(frequencies[best] / inHz)))
                best = i;
        return best;
    }

    const std::vector<std::string> kAll{"Freq", "Gain", "Q", "Active"};
};

} // namespace

TEST_F(MultiBandEQs, TheElementIsChecked)
{
    const auto error = [this](const std::string& inBody)
    { return BuildError("<multibandeq>" + inBody + "</multibandeq>"); };
    EXPECT_EQ(error(BandXml("lowshelf", 200, kAll)), "[MultiBandEQ] Unknown band type : lowshelf.");
    EXPECT_EQ(error(BandXml("Peak", 200, {"Freq", "Gain", "Q", "Active", "FreqControl", "Other"})),
              "[MultiBandEQ] Too many parameters for a band.");
    EXPECT_EQ(error(BandXml("Peak", 200, {"Freq", "Gain", "Q", "Active", "Other"})), "");
    EXPECT_EQ(error(BandXml("Peak", 200, {"Gain"})), "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.");
    EXPECT_EQ(error(BandXml("HiShelf", 200, {"Freq"})), "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.");
    EXPECT_EQ(error("<band/>"), "Attribute (type) required not defined");
    generator.mParams[300].mItems = {"1", "2"};
    EXPECT_EQ(error(ParamList(300, 1, {"EditedBand"}) + BandXml("Peak", 200, kAll)),
              "multibandeq E: the number of bands (1) must match the number of values in the EditedBand param (2).");
    EXPECT_NE(error(ParamList(300, 1, {"Zoom"})).find(" : unsupported parameter Zoom"), std::string::npos);
}

TEST_F(MultiBandEQs, TheAxisRunsFromTenHertzToThirtyKilohertzWithDecadeLines)
{
    auto eq = Eq(BandXml("Peak", 200, kAll));
    const auto& frequencies = eq->GetFrequencies();
    ASSERT_EQ(frequencies.size(), 300u);
    EXPECT_FLOAT_EQ(frequencies.front(), 10.0f);
    EXPECT_NEAR(frequencies.back(), 30000.0f, 1.0f);
    ASSERT_EQ(eq->GetDecadeColumns().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(frequencies[eq->GetDecadeColumns()[i]], std::pow(10.0f, static_cast<float>(i + 2)));
    // No band changed from 0 dB: flat on the middle row.
    for (float y : eq->GetCurve())
        ASSERT_FLOAT_EQ(y, 50.0f);

    // A width below 2 has no axis and draws no curve.
    eq->setSize(1, 101);
    EXPECT_TRUE(eq->GetCurve().empty());
    (void)Testing::RenderComponent(*eq);
}

TEST_F(MultiBandEQs, APeakOfFifteenDecibelsTouchesTheTopAtItsFrequency)
{
    auto eq = Eq(BandXml("Peak", 200, kAll));
    Band& band = eq->GetBand(0);
    band.SetFrequencyAndGain(1000.0f, 15.0f);
    EXPECT_FLOAT_EQ(band.GetQ(), 0.7f);
    const size_t column = ColumnOf(*eq, 1000.0f);
    EXPECT_NEAR(eq->GetCurve()[column], 0.0f, 0.1f);
    band.SetFrequencyAndGain(1000.0f, -15.0f);
    EXPECT_NEAR(eq->GetCurve()[column], 100.0f, 0.1f);
    EXPECT_EQ(eq->GetPoint(0).GetCentre().y, 100) << "the point sits on its gain";
    // The point keeps where it sits as fractions of the widget: 1 kHz on the axis, -15 dB at the bottom.
    EXPECT_NEAR(eq->GetPoint(0).GetRelativePosition().x, (3.0f - 1.0f) / 3.4771214f * 299.0f / 300.0f, 1e-5f);
    EXPECT_NEAR(eq->GetPoint(0).GetRelativePosition().y, 100.0f / 101.0f, 1e-6f);

    // A low shelf of +6 dB lifts the low end by 6 dB and leaves the top at 0 dB.
    auto shelf = Eq(BandXml("LowShelf", 200, kAll));
    shelf->GetBand(0).SetFrequencyAndGain(1000.0f, 6.0f);
    EXPECT_NEAR(shelf->GetCurve().front(), 50.0f - 6.0f / 30.0f * 100.0f, 0.2f);
    EXPECT_NEAR(shelf->GetCurve().back(), 50.0f, 0.2f);
}

TEST_F(MultiBandEQs, DragsWriteFrequencyAndGainWithinTheBandsRanges)
{
    auto eq = Eq(BandXml("Peak", 200, kAll));
    auto& point = eq->GetPoint(0);
    const juce::Point<float> middle(32.0f, 32.0f);
    point.mouseDown(MakeMouseEvent(point, middle, juce::ModifierKeys::leftButtonModifier, middle));
    point.mouseDrag(MakeMouseEvent(point, middle + juce::Point<float>(2000.0f, -2000.0f),
                                   juce::ModifierKeys::leftButtonModifier, middle));
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetFrequency(), 20000.0f) << "30 kHz asked, the mapping's maximum kept";
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetGain(), 15.0f);
    EXPECT_EQ(WritesTo(200), (std::vector<float>{1.0f})) << "no FreqControl: Freq is written";
    EXPECT_EQ(WritesTo(201), (std::vector<float>{1.0f}));

    // A right drag moves the Q: down raises a boost.
    generator.mWrites.clear();
    point.mouseDown(MakeMouseEvent(point, middle, juce::ModifierKeys::rightButtonModifier, middle));
    point.mouseDrag(
        MakeMouseEvent(point, middle.translated(0.0f, 60.0f), juce::ModifierKeys::rightButtonModifier, middle));
    const float normalQ = (0.7f - 0.1f) / 1.9f;
    ASSERT_EQ(WritesTo(202).size(), 1u);
    EXPECT_NEAR(WritesTo(202)[0], normalQ + 0.1f, 1e-5f);

    // A double click puts the gain back to 0 dB.
    point.mouseDoubleClick(MakeMouseEvent(point, middle));
    EXPECT_FLOAT_EQ(eq->GetBand(0).GetGain(), 0.0f);
    EXPECT_FLOAT_EQ(WritesTo(201).back(), 0.5f);

    // No Q parameter: the wheel does nothing.
    auto plain = Eq(BandXml("Peak", 200, {"Freq", "Gain"}));
    generator.mWrites.clear();
    plain->GetPoint(0).mouseWheelMove(MakeMouseEvent(plain->GetPoint(0), middle),
                                      juce::MouseWheelDetails{0.0f, 0.2f, false, false, false});
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(MultiBandEQs, ParametersMoveTheBandsAndAHalfActiveBandIsOff)
{
    generator.mParams[300].mItems = {"0", "1"};
    auto eq = Eq(BandXml("Peak", 200, kAll) + BandXml("HiShelf", 210, kAll), ParamList(300, 1, {"EditedBand"}));
    Band& band = eq->GetBand(1);
    generator.mParams[213].mValue = 0.5f;
    band.OnParamValueChanged(213);
    EXPECT_FALSE(band.IsActive());
    EXPECT_FALSE(eq->GetPoint(1).isVisible());
    generator.mParams[213].mValue = 0.51f;
    band.OnParamValueChanged(213);
    EXPECT_TRUE(eq->GetPoint(1).isVisible());

    generator.mParams[211].mValue = 1.0f;
    band.OnParamValueChanged(211);
    EXPECT_FLOAT_EQ(band.GetGain(), 15.0f);
    EXPECT_NEAR(eq->GetCurve().back(), 0.0f, 0.5f) << "a high shelf lifts the top end";

    // Pressing a point makes its band the edited one.
    eq->GetPoint(1).mouseDown(MakeMouseEvent(eq->GetPoint(1), {1.0f, 1.0f}));
    EXPECT_EQ(WritesTo(300), (std::vector<float>{1.0f}));
    generator.mParams[300].mIndex = 1;
    eq->UpdateFromParam(300);
    EXPECT_TRUE(eq->GetPoint(1).IsPointSelected());
    EXPECT_FALSE(eq->GetPoint(0).IsPointSelected());

    Testing::CallSlot<void(const std::string&)>(*eq, "SetPointsColor", std::string("FF00FF00"));
    EXPECT_EQ(eq->GetPoint(0).GetColour().getARGB(), 0xFF00FF00u);
    Testing::CallSlot<void(const std::string&)>(*eq, "SetAlphaColor", std::string("0x80102030"));
    EXPECT_EQ(eq->GetAlphaColour().getARGB(), 0x80102030u);
}

TEST_F(MultiBandEQs, HoverAndDisabledLooksLeaveTheColoursAlone)
{
    auto eq = Make<MultiBandEQ>(R"(<multibandeq line-thickness="6">)" + BandXml("Peak", 200, kAll) + "</multibandeq>",
                                300, 101);
    // An inactive band: a flat curve on the middle row and no point over it.
    generator.mParams[203].mValue = 0.0f;
    eq->GetBand(0).OnParamValueChanged(203);
    eq->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF102030u));
    eq->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF00FF00u));
    for (auto* look : {&eq->GetHoverDrawable(), &eq->GetDisableDrawable()})
    {
        look->GetBackground().SetColour(juce::Colour(0xFFFF0000u));
        look->GetForeground().SetColour(juce::Colour(0xFFFF00FFu));
    }
    for (const bool disabled : {false, true})
    {
        eq->SimulateHover(!disabled, nullptr);
        eq->setEnabled(!disabled);
        const juce::Image picture = Testing::RenderComponent(*eq);
        // Column 0 has no grid line; the curve, 6 pixels thick, covers rows 47 to 52.
        EXPECT_EQ(picture.getPixelAt(0, 10).getARGB(), 0xFF102030u) << disabled;
        EXPECT_EQ(picture.getPixelAt(150, 47).getARGB(), 0xFF00FF00u) << disabled;
    }
}
