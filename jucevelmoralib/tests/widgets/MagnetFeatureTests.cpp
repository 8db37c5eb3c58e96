// Magnet zones: the table read from <zone> and <magnet-values>, its build errors, and what the zones
// do to drags, wheel notches and tooltips.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/features/MagnetFeatures.h"

#include "basictools/mapping/MappingFactory.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

using Zones = std::vector<MagnetZone>;

std::string Describe(const MagnetZone& inZone)
{
    std::ostringstream text;
    text << "{" << inZone.dragFrom << ".." << inZone.dragTo << " : " << inZone.valueFrom << ".." << inZone.valueTo
         << (inZone.skipAtDragStart ? " skip" : "") << " '" << inZone.tooltip << "'}";
    return text.str();
}

void ExpectZones(const Zones& inActual, const Zones& inExpected, const std::string& inContext)
{
    ASSERT_EQ(inActual.size(), inExpected.size()) << inContext;
    for (size_t i = 0; i < inActual.size(); ++i)
    {
        const auto& a = inActual[i];
        const auto& e = inExpected[i];
        EXPECT_NEAR(a.dragFrom, e.dragFrom, 1e-6f) << inContext << " zone " << i << " " << Describe(a);
        EXPECT_NEAR(a.dragTo, e.dragTo, 1e-6f) << inContext << " zone " << i << " " << Describe(a);
        EXPECT_NEAR(a.valueFrom, e.valueFrom, 1e-6f) << inContext << " zone " << i << " " << Describe(a);
        EXPECT_NEAR(a.valueTo, e.valueTo, 1e-6f) << inContext << " zone " << i << " " << Describe(a);
        EXPECT_EQ(a.skipAtDragStart, e.skipAtDragStart) << inContext << " zone " << i << " " << Describe(a);
        EXPECT_EQ(a.tooltip, e.tooltip) << inContext << " zone " << i << " " << Describe(a);
    }
}

class Magnets : public Testing::SliderFixture
{
protected:
    Magnets()
    {
        generator.mParams[1] = {"Level", {}, 0.2f, 0.5f};
        generator.mParams[2] = {"Other", {}, 0.2f};
    }

    std::unique_ptr<ISlider> Magnetic(const std::string& inChildren, const std::string& inAttributes = {})
    {
        return Build(R"(<slider param="1" type="magnetic" )" + inAttributes + ">" + inChildren + "</slider>");
    }
    static WithMagnetism& Feature(ISlider& ioSlider) { return dynamic_cast<WithMagnetism&>(ioSlider); }
    Zones Table(const std::string& inChildren, const std::string& inAttributes = {})
    {
        return Feature(*Magnetic(inChildren, inAttributes)).mZones;
    }

    static constexpr const char* kTwoMagnets = R"(<magnet-values norm-values="0.25,0.75"/>)";
};

TEST_F(Magnets, MagnetListsGenerateTheirZones)
{
    const Zones five = {{0.0f, 0.25f, 0.0f, 0.25f, false, ""},
                        {0.25f, 0.35f, 0.25f, 0.25f, true, ""},
                        {0.35f, 0.85f, 0.25f, 0.75f, false, ""},
                        {0.85f, 0.95f, 0.75f, 0.75f, true, ""},
                        {0.95f, 1.2f, 0.75f, 1.0f, false, ""}};
    ExpectZones(Table(kTwoMagnets), five, "two magnets");
    Zones scaled = five;
    for (auto& zone : scaled)
    {
        zone.dragFrom /= 1.2f;
        zone.dragTo /= 1.2f;
    }
    ExpectZones(Table(kTwoMagnets, R"(normalize-drag="1")"), scaled, "normalized");
    // A table without travel is not stretched (no division by zero).
    ExpectZones(Table(R"(<zone val="0.5" size="0"/>)", R"(normalize-drag="1")"), {{0.0f, 0.0f, 0.5f, 0.5f, false, ""}},
                "no travel");

    struct Case
    {
        const char* mChildren;
        Zones mZones;
    };
    const Case cases[] = {
        // 0, 1 and a repeated value make no magnet.
        {R"(<magnet-values norm-values="0,1"/>)", {{0.0f, 1.0f, 0.0f, 1.0f, false, ""}}},
        {R"(<magnet-values norm-values="0.5,0.5,1" dead-zone-size="0.2"/>)",
         {{0.0f, 0.5f, 0.0f, 0.5f, false, ""},
          {0.5f, 0.7f, 0.5f, 0.5f, true, ""},
          {0.7f, 1.2f, 0.5f, 1.0f, false, ""}}},
        // A value above 1 makes its zones and no last one; an empty list and a trailing comma make none.
        {R"(<magnet-values norm-values="1.5"/>)",
         {{0.0f, 1.5f, 0.0f, 1.5f, false, ""}, {1.5f, 1.6f, 1.5f, 1.5f, true, ""}}},
        {R"(<magnet-values norm-values=""/>)", {{0.0f, 1.0f, 0.0f, 1.0f, false, ""}}},
        {R"(<magnet-values norm-values="0.5,"/>)",
         {{0.0f, 0.5f, 0.0f, 0.5f, false, ""},
          {0.5f, 0.6f, 0.5f, 0.5f, true, ""},
          {0.6f, 1.1f, 0.5f, 1.0f, false, ""}}},
        // Display values through the main parameter's mapping (0..100).
        {R"(<magnet-values mapped-values="50"/>)",
         {{0.0f, 0.5f, 0.0f, 0.5f, false, ""},
          {0.5f, 0.6f, 0.5f, 0.5f, true, ""},
          {0.6f, 1.1f, 0.5f, 1.0f, false, ""}}},
        // Without "use-tooltip-after" the zone up to a magnet shows it; the last one is forced after.
        {R"(<magnet-values norm-values="0.75" tooltip="b"/><magnet-values norm-values="0.25" tooltip="a"/>)",
         {{0.0f, 0.25f, 0.0f, 0.25f, false, "a"},
          {0.25f, 0.35f, 0.25f, 0.25f, true, "a"},
          {0.35f, 0.85f, 0.25f, 0.75f, false, "b"},
          {0.85f, 0.95f, 0.75f, 0.75f, true, "b"},
          {0.95f, 1.2f, 0.75f, 1.0f, false, "b"}}},
        {R"(<magnet-values norm-values="0.25" tooltip="a" use-tooltip-after="true"/>
            <magnet-values norm-values="0.75" tooltip="b"/>)",
         {{0.0f, 0.25f, 0.0f, 0.25f, false, "a"},
          {0.25f, 0.35f, 0.25f, 0.25f, true, "a"},
          {0.35f, 0.85f, 0.25f, 0.75f, false, "a"},
          {0.85f, 0.95f, 0.75f, 0.75f, true, "b"},
          {0.95f, 1.2f, 0.75f, 1.0f, false, "b"}}},
    };
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 100.0f, 1.0f, 0.5f);
    for (const auto& c : cases)
        ExpectZones(Table(c.mChildren), c.mZones, c.mChildren);
}

TEST_F(Magnets, ZoneElementsContinueFromOneAnother)
{
    auto style = xml_tools::ParseString(R"(<s><zone val-to="1"/></s>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    shared.GetDoubleConstants()["W"] = 0.25;
    struct Case
    {
        const char* mChildren;
        const char* mAttributes;
        Zones mZones;
    };
    const Case cases[] = {
        // A zone without values after one ending at 0.5 is a dead zone at 0.5; the style's zones follow.
        {R"(<zone val-to="0.5" tooltip="up"/><zone size="W"/>)",
         R"(predefined-style="S")",
         {{0.0f, 0.5f, 0.0f, 0.5f, false, "up"},
          {0.5f, 0.75f, 0.5f, 0.5f, false, ""},
          {0.75f, 1.25f, 0.5f, 1.0f, false, ""}}},
        // Explicit drag positions, a punctual dead zone, sorted by travel.
        {R"(<zone val="0.8" from="0.6" to="0.7" skip-at-drag-start="true"/><zone val="0.3" from="0" to="0"/>
            <zone val-from="0.3" val-to="0.8" from="0" to="0.6"/>)",
         "",
         {{0.0f, 0.0f, 0.3f, 0.3f, false, ""},
          {0.0f, 0.6f, 0.3f, 0.8f, false, ""},
          {0.6f, 0.7f, 0.8f, 0.8f, true, ""}}},
        // Display values, and zones written in a loop.
        {R"(<zone mapped-val-to="40"/><zone mapped-val="40" size="0.1"/>)",
         "",
         {{0.0f, 0.4f, 0.0f, 0.4f, false, ""}, {0.4f, 0.5f, 0.4f, 0.4f, false, ""}}},
        {R"(<for src="I" from="1" to="2"><zone val="I*0.25" size="0.1"/></for>)",
         "",
         {{0.0f, 0.1f, 0.25f, 0.25f, false, ""}, {0.1f, 0.2f, 0.5f, 0.5f, false, ""}}},
    };
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 100.0f, 1.0f, 0.5f);
    for (const auto& c : cases)
        ExpectZones(Table(c.mChildren, c.mAttributes), c.mZones, c.mChildren);

    // Any zone tooltip switches the slider's own tooltip off.
    EXPECT_FALSE(Magnetic(R"(<zone val-to="0.5" tooltip="up"/><zone val-to="1"/>)")->mSliderTooltip);
    EXPECT_TRUE(Magnetic(kTwoMagnets)->mSliderTooltip);
}

TEST_F(Magnets, BuildErrorsNameTheSlider)
{
    auto style = xml_tools::ParseString(R"(<s><zone val-to="1"/><magnet-values norm-values="0.5"/></s>)");
    shared.GetStyles()["Both"] = style.GetFirstElement();
    const std::pair<std::string, std::string> cases[] = {
        {R"(<zone val-to="1"/><magnet-values norm-values="0.5"/>)",
         "(s) WithMagnetism: <zone> and <magnet-values> are exclusive."},
        {R"(<style-ref/>)", "(s) WithMagnetism: need at least one <zone>."},
        {R"(<zone val-to="0.5"/><zone/>)",
         "(s) WithMagnetism: zones with val or mapped-val must have a size or from/to attributes"},
        {R"(<zone val-from="0.2" val-to="0.4" size="0"/>)",
         "(s) WithMagnetism: punctual zone can't have a val-from and a val-to"},
        {R"(<zone val-from="0.6" val-to="0.4"/>)",
         "(s) WithMagnetism: zone attribute 'to' must be greater than attribute 'from'."},
        {R"(<zone val-to="0.5" skip-at-drag-start="true"/>)",
         "(s) WithMagnetism: skip-at-drag-start is only for zones with a single 'val'."},
        {R"(<magnet-values/>)", "(s) magnet-values: needs either norm-values or mapped-values attribute."},
        {R"(<magnet-values norm-values="0.5" mapped-values="1"/>)",
         "(s) magnet-values: needs either norm-values or mapped-values attribute."},
    };
    for (const auto& [children, message] : cases)
        EXPECT_EQ(ThrownText([&, &children = children] { Magnetic(children); }), message) << children;
    EXPECT_EQ(ThrownText([&] { Magnetic("", R"(predefined-style="Both")"); }),
              "(s) WithMagnetism: <zone> and <magnet-values> are exclusive.");
    EXPECT_EQ(ThrownText([&] { Magnetic(kTwoMagnets, R"(normalize-drag="1e39")"); })
                  .rfind("attribute normalize-drag too big", 0),
              0u);
}

// Every refusal names the feature, the lists' refusals included.
TEST_F(Magnets, BuildErrorsNameTheFeature)
{
    for (const char* children : {R"(<zone val-from="0.6" val-to="0.4"/>)", R"(<magnet-values/>)"})
        EXPECT_EQ(Testing::ThrownLocation([&] { Magnetic(children); }), "widgets/sliders/features/WithMagnetism")
            << children;
}

TEST_F(Magnets, DragsStickToMagnets)
{
    auto slider = Magnetic(kTwoMagnets);
    struct Case
    {
        float mStart, mDelta, mValue;
    };
    // Inside the dead zone, then past it.
    for (const auto& c : {Case{0.2f, 0.1f, 0.25f}, Case{0.2f, 0.2f, 0.3f}, Case{0.5f, -0.2f, 0.3f}})
        EXPECT_NEAR(slider->ComputeNewValue(1, c.mStart, c.mDelta).value, c.mValue, 1e-6f) << c.mStart << c.mDelta;
    // Beyond the travel the drag position itself, for the slider to clamp.
    EXPECT_NEAR(slider->ComputeNewValue(1, 0.9f, 0.5f).value, 1.6f, 1e-6f);
    // Another parameter is not shaped.
    EXPECT_FLOAT_EQ(slider->ComputeNewValue(2, 0.2f, 0.1f).value, 0.3f);

    // A magnet written as a zone is entered in its middle.
    auto written = Magnetic(R"(<zone val-to="0.5"/><zone val="0.5" size="0.2"/><zone val-to="1"/>)");
    EXPECT_FLOAT_EQ(written->ComputeNewValue(1, 0.5f, 0.05f).value, 0.5f);
    EXPECT_NEAR(written->ComputeNewValue(1, 0.5f, 0.15f).value, 0.55f, 1e-6f);
    EXPECT_NEAR(written->ComputeNewValue(1, 0.5f, -0.15f).value, 0.45f, 1e-6f);

    // With "value-wrap" the travel wraps both ways.
    auto wrapping = Magnetic(kTwoMagnets, R"(value-wrap="true")");
    EXPECT_NEAR(wrapping->ComputeNewValue(1, 0.9f, 0.2f).value, 0.1f, 1e-6f);
    EXPECT_NEAR(wrapping->ComputeNewValue(1, 0.1f, -0.2f).value, 0.9f, 1e-6f);
}

TEST_F(Magnets, ADragFromAGeneratedMagnetLeavesItAtOnceAndReanchors)
{
    generator.mParams[1].mValue = 0.25f;
    auto slider = Magnetic(kTwoMagnets);
    Press(*slider);
    // 2.5 pixels are 0.01: the value leaves the magnet with the first pixels.
    DragUp(*slider, 2.5f);
    EXPECT_NEAR(Value(1), 0.26f, 1e-5f);
    EXPECT_TRUE(Feature(*slider).mAtDragStart);
    // The next event sees the value moved: it re-anchors, so later travel continues from there
    // instead of falling back into the magnet's middle.
    DragUp(*slider, 5.0f);
    EXPECT_TRUE(Feature(*slider).mLeftStartValue);
    EXPECT_NEAR(Value(1), 0.27f, 1e-5f);
    DragUp(*slider, 7.5f);
    EXPECT_FALSE(Feature(*slider).mLeftStartValue);
    EXPECT_NEAR(Value(1), 0.28f, 1e-5f);
    Release(*slider, 7.5f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(Magnets, WheelNotchesJumpBetweenMagnets)
{
    auto slider = Magnetic(R"(<zone val="0.2" size="0.1"/><zone val="0.5" size="0.1"/><zone val="0.8" size="0.1"/>)",
                           R"(use-wheel="true")");
    int64_t time = 1000;
    const auto notch = [&](ISlider& ioSlider, float inDelta)
    {
        const juce::MouseWheelDetails wheel{0.0f, inDelta, false, false, false};
        ioSlider.mouseWheelMove(MakeMouseEvent(ioSlider, kPress, {}, kPress, ++time), wheel);
    };
    const std::tuple<float, float, float> cases[] = {
        {0.2f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.2f}, {0.8f, 0.5f, 0.8f}, {0.2f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}};
    for (const auto& [from, delta, to] : cases)
    {
        generator.mParams[1].mValue = from;
        generator.mWrites.clear();
        notch(*slider, delta);
        EXPECT_FLOAT_EQ(Value(1), to) << from << " " << delta;
        // At the ends the notch is spent without a write.
        EXPECT_EQ(WritesTo(1).size(), from == to ? 0u : 1u) << from << " " << delta;
    }

    // Where the next zone starts at the value, the slider's own wheel steps (no jump to 0.75).
    generator.mParams[1].mValue = 0.5f;
    auto generated = Magnetic(kTwoMagnets, R"(use-wheel="true")");
    notch(*generated, 0.2f);
    notch(*generated, 0.2f);
    EXPECT_GT(Value(1), 0.5f);
    EXPECT_LT(Value(1), 0.6f);
}

TEST_F(Magnets, ZoneTooltipsReplaceTheirPlaceholders)
{
    generator.mParams[1].mMapping = MappingTools::CreatePotardMapping(1, -1, 0.0f, 100.0f, 1.0f, 0.5f);
    auto slider = Magnetic(R"(<zone val-to="0.5" tooltip="{zval*100:0}% ({mval:1}) of {nval}"/>
        <zone val="0.5" size="0.1" tooltip="{zval*100:0} at {mval"/>
        <zone val-to="0.8"/>
        <zone val-to="0.9" tooltip="{mval:x}"/>
        <zone val-to="1" tooltip="{nothing}"/>)");
    const auto tooltip = [&](float inValue)
    {
        generator.mParams[1].mValue = inValue;
        std::vector<ParameterInfo> infos;
        slider->GetParameterInfos(infos);
        return infos;
    };
    auto infos = tooltip(0.3f);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mText, "60% (30.0) of 0.300");
    EXPECT_EQ(infos[0].mTitle, "Level");
    EXPECT_EQ(infos[0].mParamId, 1u);
    // A "{" without "}" stays; a dead zone's position is 1.
    infos = tooltip(0.5f);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mText, "100 at {mval");
    // Where a zone has no tooltip, the slider's own tooltip is off too.
    EXPECT_TRUE(tooltip(0.7f).empty());
    // Decimals that cannot be read and failing expressions drop the entry, and say so.
    for (const float value : {0.85f, 0.95f})
    {
        Testing::LogCapture log;
        EXPECT_TRUE(tooltip(value).empty()) << value;
        EXPECT_TRUE(log.Contains("sFailed to evaluate expression {")) << value;
    }
}

} // namespace
