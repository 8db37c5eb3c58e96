#include "jucevelmoralib/src/tools/Tutorials/TutoFocusComponent.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::Tutorials;
using DeclarativeUI::SmartComponent;

namespace {

// A 400x300 editor: a zoomable "Main Viewport" (0,100,400,200) over a 1000-high content, a "Knob" inside
// the content, and the overlay over everything.
class TutoFocus : public ::testing::Test
{
protected:
    TutoFocus() : shared(&root, 0)
    {
        root.setBounds(0, 0, 400, 300);
        auto zoomableOwned =
            std::make_unique<JuceVelmoraLib::ZoomableComponent>("Main Viewport", "content", false, false, false, false);
        zoomable = zoomableOwned.get();
        zoomable->setBounds(0, 100, 400, 200);
        root.addAndMakeVisible(zoomable);
        root.AddSmartChild(std::move(zoomableOwned));
        auto contentOwned = std::make_unique<SmartComponent>("content");
        content = contentOwned.get();
        content->setSize(400, 1000);
        zoomable->addAndMakeVisible(content);
        zoomable->AddSmartChild(std::move(contentOwned));
        zoomable->InitAfterBuild();
        auto knobOwned = std::make_unique<SmartComponent>("Knob");
        knob = knobOwned.get();
        knob->setBounds(50, 20, 30, 30);
        content->addAndMakeVisible(knob);
        content->AddSmartChild(std::move(knobOwned));
        auto overlayOwned = std::make_unique<TutoFocusComponent>("Tutorial_Focus", &shared);
        overlay = overlayOwned.get();
        overlay->setBounds(0, 0, 400, 300);
        root.addAndMakeVisible(overlay);
        root.AddSmartChild(std::move(overlayOwned));
        overlay->SetViewport(zoomable);
    }

    static TutoZone Zone(const std::string& inId, juce::Rectangle<int> inRect, const std::string& inParent = {})
    {
        TutoZone zone;
        zone.mId = inId;
        zone.mRect = inRect;
        zone.mParent = inParent;
        return zone;
    }

    SmartComponent root{"root"};
    DeclarativeUI::SShared shared;
    JuceVelmoraLib::ZoomableComponent* zoomable = nullptr;
    SmartComponent* content = nullptr;
    SmartComponent* knob = nullptr;
    TutoFocusComponent* overlay = nullptr;
};

std::vector<juce::Rectangle<int>> Rects(const juce::RectangleList<int>& inList)
{
    return {inList.begin(), inList.end()};
}

} // namespace

TEST(TutoFocusGeometry, MarginRuleKeepsTheOutlineInside)
{
    struct Case
    {
        juce::Rectangle<int> in;
        juce::Rectangle<int> out;
    };
    const Case cases[] = {
        {{0, 0, 400, 300}, {4, 4, 392, 292}},     {{3, 50, 20, 20}, {4, 50, 19, 20}},
        {{5, 5, 20, 20}, {5, 5, 20, 20}},         {{350, 250, 46, 20}, {350, 250, 42, 20}},
        {{100, 280, 10, 20}, {100, 280, 10, 16}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TutoFocusComponent::ApplyMarginRule(entry.in, 400, 300), entry.out) << entry.in.toString();
}

TEST(TutoFocusGeometry, ScalingAndLabelColours)
{
    EXPECT_EQ(TutoFocusComponent::ScaleRect({10, 10, 15, 5}, 1.5f), juce::Rectangle<int>(15, 15, 23, 8));
    EXPECT_EQ(TutoFocusComponent::ScaleRect({2000000000, 0, 2000000000, 1}, 2.0f).getX(), 2147483647);
    const std::pair<uint32_t, uint32_t> colours[] = {
        {0xFFFFFF00u, 0xFF000000u}, {0xFFFFFFFFu, 0xFF000000u}, {0xFFE5E5E5u, 0xFFFFFFFFu}, {0xFF0000E6u, 0xFF000000u}};
    for (const auto& [focus, text] : colours)
        EXPECT_EQ(TutoFocusComponent::LabelTextColourFor(focus), text) << std::hex << focus;
}

TEST_F(TutoFocus, WholeZoneOpensInsideTheMargin)
{
    overlay->setVisible(true);
    overlay->SetZones({Zone("", {0, 0, 400, 300})});
    EXPECT_EQ(Rects(overlay->GetOpenZones()), (std::vector<juce::Rectangle<int>>{{4, 4, 392, 292}}));
    EXPECT_FALSE(overlay->GetDimArea().containsPoint(juce::Point<int>(200, 150)));
    EXPECT_TRUE(overlay->GetDimArea().containsPoint(juce::Point<int>(1, 1)));
}

TEST_F(TutoFocus, ScrollLiftsParentlessZonesAndClipsViewportZones)
{
    overlay->setVisible(true);
    overlay->SetTooltips({{"1", {TutoTooltip{Zone("1", {100, 190, 80, 1}), "tip", false}}}});
    overlay->SetZones({Zone("1", {100, 150, 50, 40}), Zone("2", {200, 180, 50, 40}, "Main Viewport")});
    EXPECT_EQ(overlay->GetZones()[0].mClippedRect, juce::Rectangle<int>(100, 150, 50, 40));
    EXPECT_EQ(overlay->GetZones()[1].mClippedRect, juce::Rectangle<int>(200, 180, 50, 40));

    zoomable->GetViewport().setViewPosition(0, 100);
    overlay->UpdateFocus();
    EXPECT_EQ(overlay->GetZones()[0].mClippedRect, juce::Rectangle<int>(100, 50, 50, 40));
    EXPECT_EQ(overlay->GetTooltips().at("1")[0].mZone.mScaledRect.getY(), 90);
    // The viewport's zone follows the content and is cut at the viewport's top edge.
    EXPECT_EQ(overlay->GetZones()[1].mClippedRect, juce::Rectangle<int>(200, 100, 50, 20));

    // A second recompute at the same scroll moves nothing again.
    overlay->UpdateFocus();
    EXPECT_EQ(overlay->GetZones()[0].mClippedRect, juce::Rectangle<int>(100, 50, 50, 40));
}

TEST_F(TutoFocus, HitTestLetsClicksThroughOpenAreasAndShowsTooltips)
{
    overlay->setVisible(true);
    overlay->SetTooltips({{"1", {TutoTooltip{Zone("1", {}), "above", true}}}});
    overlay->SetZones({Zone("1", {100, 150, 50, 40})});
    EXPECT_FALSE(overlay->hitTest(120, 160)) << "open area";
    EXPECT_TRUE(overlay->AreTooltipsShown());
    EXPECT_EQ(overlay->GetHoveredZoneId(), "1");
    const auto box = overlay->GetTooltips().at("1")[0].mZone.mScaledRect;
    EXPECT_EQ(box.getBottom(), 150 - 20) << "half a badge above the zone";
    EXPECT_FALSE(overlay->GetDimArea().containsPoint(box.getCentre()));
    EXPECT_TRUE(overlay->hitTest(box.getCentreX(), box.getCentreY())) << "a tooltip is no open area";
    EXPECT_FALSE(overlay->AreTooltipsShown());
    EXPECT_TRUE(overlay->hitTest(300, 20)) << "dark area";
}

TEST_F(TutoFocus, FocusedComponentsOpenUntilDeleted)
{
    overlay->setVisible(true);
    overlay->SetFocusedComponents({knob});
    overlay->UpdateFocus();
    EXPECT_EQ(Rects(overlay->GetOpenZones()), (std::vector<juce::Rectangle<int>>{{50, 120, 30, 30}}));
    content->removeChildComponent(knob);
    content->DeleteChildEntry(knob);
    EXPECT_TRUE(overlay->GetFocusedComponents().empty());
    overlay->UpdateFocus();
    EXPECT_TRUE(overlay->GetOpenZones().isEmpty());
}

// The component a zone is placed in, rebuilt away during the step (a part's view rebuilt at a preset
// load): the zone stays, neither cut nor moved.
TEST_F(TutoFocus, AZoneWhoseParentIsDeletedIsNoLongerMeasuredAgainstIt)
{
    overlay->setVisible(true);
    overlay->SetZones({Zone("1", {100, 150, 50, 40}, "Knob")});
    ASSERT_EQ(overlay->GetZones()[0].mParentComponent, knob);
    content->removeChildComponent(knob);
    content->DeleteChildEntry(knob);
    EXPECT_EQ(overlay->GetZones()[0].mParentComponent, nullptr);
    overlay->UpdateFocus();
    EXPECT_EQ(overlay->GetZones()[0].mClippedRect, juce::Rectangle<int>(100, 150, 50, 40));
}

// The viewport rebuilt with the editor's view, a component of the same name focused afterwards: the
// viewport remembered for that name is gone with it.
TEST_F(TutoFocus, AViewportDeletedIsForgottenForTheNamesItHeld)
{
    overlay->setVisible(true);
    overlay->SetFocusedComponents({knob});
    overlay->UpdateFocus();
    root.removeChildComponent(zoomable);
    root.DeleteChildEntry(zoomable);
    auto rebuilt = std::make_unique<SmartComponent>("Knob");
    SmartComponent* again = rebuilt.get();
    again->setBounds(50, 20, 30, 30);
    root.addAndMakeVisible(again);
    root.AddSmartChild(std::move(rebuilt));
    overlay->SetFocusedComponents({again});
    overlay->UpdateFocus();
    EXPECT_EQ(Rects(overlay->GetOpenZones()), (std::vector<juce::Rectangle<int>>{{50, 20, 30, 30}}));
}

TEST_F(TutoFocus, RenderPassDrawsTheFinishedSnapshot)
{
    overlay->setVisible(true);
    overlay->SetZones({Zone("", {100, 100, 50, 50})});
    Testing::GLRecorder recorder;
    overlay->RenderOpenGLUnderTexture();
    const auto rects = recorder.CallsStartingWith("Rectf");
    EXPECT_EQ(rects.size(), overlay->GetDimArea().getNumRectangles());
    const auto colours = recorder.CallsStartingWith("Color4f");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_NE(colours[0].find("0.392"), std::string::npos) << colours[0] << ": alpha 100 of 255";
    EXPECT_FALSE(recorder.CallsStartingWith("DrawArrays").empty()) << "the outline band";
    // Hidden: nothing is recomputed.
    overlay->setVisible(false);
    overlay->SetZones({});
    EXPECT_FALSE(overlay->GetOpenZones().isEmpty());
}

// Without an OpenGL context (a host that offers none, the test host's pictures) the overlay's own
// paint draws what the render pass would: the editor dimmed around the open zone, and the outline
// in the focus colour just outside it.
TEST_F(TutoFocus, WithoutAContextItsPaintDimsAndOutlines)
{
    overlay->setVisible(true);
    overlay->SetFocusColour(0xFFF2A33Au);
    overlay->SetZones({Zone("", {100, 120, 50, 40})});
    ASSERT_EQ(overlay->GetCachedTexture(), nullptr);
    juce::Image picture(juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics graphics(picture);
        graphics.fillAll(juce::Colours::white);
        overlay->paintEntireComponent(graphics, false);
    }
    const juce::Colour dimmed = picture.getPixelAt(10, 10);
    EXPECT_NEAR(dimmed.getRed(), 155, 2) << "white under 100/255 of black";
    EXPECT_EQ(picture.getPixelAt(125, 140), juce::Colours::white) << "the open zone";
    for (const juce::Point<int> band :
         {juce::Point<int>(98, 140), juce::Point<int>(125, 118), juce::Point<int>(151, 140)})
    {
        const juce::Colour outline = picture.getPixelAt(band.x, band.y);
        EXPECT_EQ(outline.getRed(), 0xF2) << band.toString();
        EXPECT_EQ(outline.getGreen(), 0xA3) << band.toString();
        EXPECT_EQ(outline.getBlue(), 0x3A) << band.toString();
    }
    EXPECT_EQ(picture.getPixelAt(125, 110), dimmed) << "the band is three pixels wide";
}

namespace {

class TutoWidgetsBuilt : public Testing::PopupFixture
{
};

} // namespace

TEST_F(TutoWidgetsBuilt, FactoryBuildsThemAndTheOverlayDimsTheKeyboard)
{
    Build(R"(<smartcomponent title="Keyboard" x="0" y="80" w="100" h="20" bg-color="#3060A0"/>)"
          R"(<tuto_focus_component title="Tutorial_Focus" x="0" y="0" w="100" h="100"/>)"
          R"(<tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="100" h="50"/>)"
          R"(<tuto_zones_selection title="Tuto Zones" x="0" y="0" w="100" h="100"/>)");
    auto& overlay = Get<TutoFocusComponent>("Tutorial_Focus");
    Get<TutoTextDisplay>("Tutorial_TextDisplay");
    Get<TutoZoneSelection>("Tuto Zones");
    auto& keyboard = Get<SmartComponent>("Keyboard");
    const auto fill = [&] { return keyboard.GetNormalDrawable().GetBackground().GetColour().getARGB(); };
    const uint32_t own = fill();
    EXPECT_EQ(overlay.GetKeyboard(), &keyboard);
    EXPECT_EQ(overlay.GetKeyboardFillColour(), own);
    EXPECT_NE(own, TutoFocusComponent::kDimColour);
    ASSERT_TRUE(overlay.isVisible());
    for (const bool shown : {false, true, false})
    {
        overlay.setVisible(shown);
        EXPECT_EQ(fill(), shown ? TutoFocusComponent::kDimColour : own) << shown;
    }
}

// The overlay on a real context (Mesa on the virtual display): the dim colour over the dark area, the
// open zone untouched and its outline in the focus colour.
TEST(TutoFocusRealContext, DimAreaOpenZoneAndOutlineReadBack)
{
    Testing::DesktopLock desktopLock;
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    auto overlay = std::make_unique<TutoFocusComponent>("Tutorial_Focus", nullptr);
    overlay->setBounds(0, 0, 200, 100);
    overlay->setVisible(true);
    TutoZone zone;
    zone.mRect = {50, 25, 100, 50};
    overlay->SetZones({zone});
    const std::optional<juce::Image> picture = Testing::RenderWidgetFrame(std::move(overlay), 200, 100);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    const juce::Colour dim = picture->getPixelAt(10, 10);
    EXPECT_GT(dim.getAlpha(), 0) << "the dark area is drawn";
    EXPECT_EQ(dim.getRed(), 0);
    EXPECT_EQ(picture->getPixelAt(100, 50).getAlpha(), 0) << "the open zone shows what lies below";
    const juce::Colour outline = picture->getPixelAt(50, 50);
    EXPECT_GT(outline.getRed(), 0x80) << "the outline in the default yellow";
    EXPECT_GT(outline.getGreen(), 0x80);
    EXPECT_LT(outline.getBlue(), 0x40);
}

// A zone's badge reaches 3 pixels past the open area, over the rounded corner of the outline: the
// ordinary painting lies over the dim area there, undarkened.
TEST(TutoFocusRealContext, BadgesLieOverTheDimArea)
{
    Testing::DesktopLock desktopLock;
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    auto overlay = std::make_unique<TutoFocusComponent>("Tutorial_Focus", nullptr);
    overlay->setBounds(0, 0, 200, 120);
    overlay->setVisible(true);
    TutoZone zone;
    zone.mId = "1";
    zone.mRect = {50, 25, 100, 60};
    overlay->SetZones({zone});
    const std::optional<juce::Image> picture = Testing::RenderWidgetFrame(std::move(overlay), 200, 120);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    const juce::Colour corner = picture->getPixelAt(49, 23);
    EXPECT_GT(corner.getRed(), 0xF0) << "the badge's yellow, not darkened: " << corner.toDisplayString(true);
    EXPECT_GT(corner.getGreen(), 0xF0);
}
