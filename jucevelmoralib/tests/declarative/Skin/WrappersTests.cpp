// The shadow and glow wrappers built from GUI XML: their single child, the shadow's toggle modes and
// visibility, sizes that follow the wrapper's height, the glow outline's rounded corners.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/Skin/Wrappers.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

class NoPresets : public IPresetManager
{
};

// The wrapped buttons are real buttons, built by the builder.
using ToggleBuilder = Testing::WithFakeParameters<UIBuilder>;

class Wrappers : public ::testing::Test
{
protected:
    Wrappers() { root.setSize(400, 300); }

    template <class T> T& Build(const std::string& inXml, const char* inName = "w")
    {
        document = xml_tools::ParseString("<components>" + inXml + "</components>");
        builder.BuildComponentsNode(*document.GetFirstElement(), root, 0);
        auto* wrapper = dynamic_cast<T*>(builder.GetComponent(inName));
        EXPECT_NE(wrapper, nullptr);
        return *wrapper;
    }

    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    ToggleBuilder builder{presets, midi, &root, 0};
    xml_tools::XmlDocumentHolder document;
};

TEST_F(Wrappers, ShadowFollowsTheToggleStateByMode)
{
    struct Case
    {
        int mode;
        bool shownWhenOff;
        bool shownWhenOn;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {-3, false, true}};
    for (const auto& c : cases)
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        ToggleBuilder fresh(presets, midi, &parent, 0);
        const auto xml = xml_tools::ParseString(
            "<components><shadower title=\"w\" x=\"0\" y=\"0\" w=\"50\" h=\"50\" toggle-mode=\"" +
            std::to_string(c.mode) +
            "\"><button title=\"b\" x=\"5\" y=\"5\" w=\"20\" h=\"20\"/></shadower></components>");
        fresh.BuildComponentsNode(*xml.GetFirstElement(), parent, 0);
        auto& shadower = dynamic_cast<Shadower&>(*fresh.GetComponent("w"));
        auto& button = dynamic_cast<JuceVelmoraLib::Button&>(*fresh.GetComponent("b"));
        button.SetToggled(true);
        EXPECT_EQ(shadower.IsShown(), c.shownWhenOn) << c.mode;
        EXPECT_EQ(shadower.GetShadow().has_value(), c.shownWhenOn) << c.mode;
        button.SetToggled(false);
        EXPECT_EQ(shadower.IsShown(), c.shownWhenOff) << c.mode;
    }
}

TEST_F(Wrappers, HidingTheChildHidesTheShadow)
{
    auto& shadower = Build<Shadower>(R"(<shadower title="w" x="0" y="0" w="50" h="50">
        <label title="c" x="5" y="5" w="20" h="20"/></shadower>)");
    SmartComponent& child = *builder.GetComponent("c");
    child.setVisible(false);
    EXPECT_FALSE(shadower.GetShadow().has_value());
    child.setVisible(true);
    EXPECT_TRUE(shadower.GetShadow().has_value());
}

TEST_F(Wrappers, ShadowSizesFollowTheWrapperHeight)
{
    auto& shadower = Build<Shadower>(R"(<shadower title="w" x="0" y="0" w="50" h="20" radius="4" off-x="2" off-y="-3"
        alpha="0.4"><label title="c" x="5" y="5" w="10" h="10"/></shadower>)");
    auto shadow = shadower.GetShadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->radius, 4);
    EXPECT_EQ(shadow->offset, juce::Point<int>(2, -3));
    EXPECT_EQ(shadow->colour, juce::Colour(0x66000000));
    shadower.setSize(50, 40);
    shadow = shadower.GetShadow();
    EXPECT_EQ(shadow->radius, 8);
    EXPECT_EQ(shadow->offset, juce::Point<int>(4, -6));
    // A radius that scales below one pixel still blurs by one.
    shadower.setSize(50, 4);
    EXPECT_EQ(shadower.GetShadow()->radius, 1);
}

TEST_F(Wrappers, ShadowAlphaIsClampedToOpaqueAndTransparent)
{
    const std::pair<const char*, uint8_t> cases[] = {{"1.5", 255}, {"1", 255}, {"-1", 0}, {"0", 0}, {"0.5", 128}};
    for (const auto& [alpha, expected] : cases)
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        ToggleBuilder fresh(presets, midi, &parent, 0);
        const auto xml = xml_tools::ParseString(
            std::string("<components><shadower title=\"w\" x=\"0\" y=\"0\" w=\"50\" "
                        "h=\"50\" alpha=\"") +
            alpha + "\"><label title=\"c\" x=\"1\" y=\"1\" w=\"1\" h=\"1\"/></shadower></components>");
        fresh.BuildComponentsNode(*xml.GetFirstElement(), parent, 0);
        const auto shadow = dynamic_cast<Shadower&>(*fresh.GetComponent("w")).GetShadow();
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->colour.getAlpha(), expected) << alpha;
        EXPECT_EQ(shadow->colour.withAlpha(uint8_t{255}), juce::Colours::black) << alpha;
    }
}

TEST_F(Wrappers, WrappersRefuseAnythingButOneChildAndNoHeight)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<shadower title="s" x="0" y="0" w="10" h="10"/>)", "Shadower component s must have only one child."},
        {R"(<shadower title="s" x="0" y="0" w="10" h="10"><label title="a" x="0" y="0" w="1" h="1"/>
            <label title="b" x="0" y="0" w="1" h="1"/></shadower>)",
         "Shadower component s must have only one child."},
        {R"(<glower title="g" x="0" y="0" w="10" h="10" glow-thickness="2" glow-color="#FF0000"/>)",
         "Glower component g must have only one child."},
    };
    for (const auto& [xml, error] : cases)
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        ToggleBuilder fresh(presets, midi, &parent, 0);
        const auto document = xml_tools::ParseString(std::string("<components>") + xml + "</components>");
        EXPECT_EQ(ThrownText([&] { fresh.BuildComponentsNode(*document.GetFirstElement(), parent, 0); }), error) << xml;
    }
    // The XML reader refuses a height of 0; a wrapper sized otherwise is refused when built, since its
    // sizes are divided by its height.
    Shadower shadower("s");
    Glower glower("g");
    for (SmartComponent* wrapper : {static_cast<SmartComponent*>(&shadower), static_cast<SmartComponent*>(&glower)})
    {
        wrapper->setSize(10, 0);
        wrapper->addAndMakeVisible(new SmartComponent("child"));
    }
    EXPECT_EQ(ThrownText([&] { shadower.InitAfterBuild(); }),
              "Shadower component s must have a height to scale its sizes with.");
    EXPECT_EQ(ThrownText([&] { glower.InitAfterBuild(); }),
              "Glower component g must have a height to scale its sizes with.");
    for (SmartComponent* wrapper : {static_cast<SmartComponent*>(&shadower), static_cast<SmartComponent*>(&glower)})
        delete wrapper->getChildComponent(0);

    // The glow's thickness and colour are required.
    for (const char* xml : {R"(<glower title="g" x="0" y="0" w="10" h="10" glow-color="#FF0000"/>)",
                            R"(<glower title="g" x="0" y="0" w="10" h="10" glow-thickness="2"/>)"})
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        ToggleBuilder fresh(presets, midi, &parent, 0);
        const auto document = xml_tools::ParseString(std::string("<components>") + xml + "</components>");
        EXPECT_NE(ThrownText([&] { fresh.BuildComponentsNode(*document.GetFirstElement(), parent, 0); })
                      .find("required not defined"),
                  std::string::npos)
            << xml;
    }
}

TEST_F(Wrappers, GlowOutlineRoundsTheCornersOfTheChildsRoundedSides)
{
    auto& glower = Build<Glower>(R"(<glower title="w" x="0" y="0" w="60" h="30" glow-thickness="3" glow-color="#00FF00">
        <label title="c" x="5" y="5" w="40" h="20"/></glower>)");
    EXPECT_EQ(glower.GetGlowColour(), juce::Colour(0xFF00FF00));
    EXPECT_FLOAT_EQ(glower.GetGlowSize(), 3.0f);
    auto& child = *builder.GetComponent("c");
    // Square without rounded sides.
    EXPECT_TRUE(glower.GetGlowOutline().contains(5.3f, 5.3f));
    child.SetRoundedCorners(ADrawable::kTop);
    child.SetRoundedCornersSize(6.0f);
    const juce::Path outline = glower.GetGlowOutline();
    EXPECT_EQ(outline.getBounds(), juce::Rectangle<float>(5, 5, 40, 20));
    EXPECT_FALSE(outline.contains(5.3f, 5.3f));
    EXPECT_FALSE(outline.contains(44.7f, 5.3f));
    EXPECT_TRUE(outline.contains(5.3f, 24.7f));
    EXPECT_TRUE(outline.contains(44.7f, 24.7f));
    // Doubling the height doubles the glow.
    glower.setSize(60, 60);
    EXPECT_FLOAT_EQ(glower.GetGlowSize(), 6.0f);
}

} // namespace
