#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

juce::MouseEvent Event(juce::Component& inComponent, juce::Point<float> inAt, juce::ModifierKeys inMods,
                       juce::Point<float> inDown)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, inMods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &inComponent, &inComponent, juce::Time(), inDown, juce::Time(), 1, false);
}

class ZoneSelection : public ::testing::Test
{
protected:
    ZoneSelection()
    {
        selection.setBounds(0, 0, 400, 300);
        previous = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                ++menus;
                pending = std::move(inDone);
            });
    }
    ~ZoneSelection() override { JuceVelmoraLib::SetMenuPickRunner(previous); }

    void Press(juce::Point<float> inAt, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        down = inAt;
        selection.mouseDown(Event(selection, inAt, inMods, down));
    }
    void Drag(juce::Point<float> inAt)
    {
        selection.mouseDrag(Event(selection, inAt, juce::ModifierKeys::leftButtonModifier, down));
    }
    void Release(juce::Point<float> inAt, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        selection.mouseUp(Event(selection, inAt, inMods, down));
    }
    void Draw(juce::Rectangle<float> inRect)
    {
        Press(inRect.getTopLeft());
        Release(inRect.getBottomRight());
    }

    TutoZoneSelection selection{"Zones"};
    JuceVelmoraLib::MenuPickRunner previous;
    std::function<void(int)> pending;
    int menus = 0;
    juce::Point<float> down;
};

} // namespace

TEST_F(ZoneSelection, DrawingMakesZonesInEitherDirection)
{
    Press({10, 10});
    Release({10, 10});
    EXPECT_TRUE(selection.GetZones().empty()) << "the same pixel";
    Press({10, 10});
    Release({11, 10});
    ASSERT_EQ(selection.GetZones().size(), 1u);
    EXPECT_EQ(selection.GetZones()[0].mRect, juce::Rectangle<int>(10, 10, 1, 0));
    Press({80, 90});
    Release({20, 30});
    ASSERT_EQ(selection.GetZones().size(), 2u);
    EXPECT_EQ(selection.GetZones()[1].mRect, juce::Rectangle<int>(20, 30, 60, 60));
    EXPECT_EQ(selection.GetZones()[1].mScaledRect, juce::Rectangle<int>(20, 30, 60, 60));
    Press({200, 200}, juce::ModifierKeys::rightButtonModifier);
    Release({250, 250}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(selection.GetZones().size(), 2u) << "right releases are ignored";
}

TEST_F(ZoneSelection, EdgesAndMoves)
{
    struct Case
    {
        juce::Point<float> press;
        juce::Point<float> drag;
        juce::Rectangle<int> result;
    };
    const Case cases[] = {
        {{120, 120}, {130, 125}, {110, 105, 50, 40}}, // move
        {{150, 120}, {80, 120}, {100, 100, -20, 40}}, // right edge past the left one
        {{102, 102}, {102, 200}, {100, 198, 50, 0}},  // top edge (5 px inside the corner) past the bottom
    };
    for (const auto& entry : cases)
    {
        selection.SetZones({});
        Draw({100, 100, 50, 40});
        Press(entry.press);
        ASSERT_NE(selection.GetDragMode(), TutoZoneSelection::NoDrag) << entry.result.toString();
        Drag(entry.drag);
        Release(entry.drag);
        EXPECT_EQ(selection.GetZones()[0].mScaledRect, entry.result);
    }
}

TEST_F(ZoneSelection, CornerHoversLeftButPressesTop)
{
    Draw({100, 100, 50, 40});
    const auto& zone = selection.GetZones()[0];
    EXPECT_EQ(selection.RegionAt(zone, {102, 102}, false), TutoZoneSelection::LeftEdge);
    EXPECT_EQ(selection.RegionAt(zone, {102, 102}, true), TutoZoneSelection::TopEdge);
    // The cursor says the same: the hovered region, then the pressed one, then the normal one.
    selection.mouseMove(Event(selection, {102, 102}, {}, {102, 102}));
    EXPECT_TRUE(selection.getMouseCursor() == juce::MouseCursor::LeftEdgeResizeCursor);
    Press({102, 102});
    EXPECT_TRUE(selection.getMouseCursor() == juce::MouseCursor::TopEdgeResizeCursor);
    Release({102, 102});
    EXPECT_TRUE(selection.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

// A label's number is drawn in the component's own text font, at the label's size.
TEST_F(ZoneSelection, LabelsUseTheComponentsFont)
{
    Draw({10, 10, 100, 100});
    selection.ApplyMenuResult(0, 3);
    const auto paint = [&](const juce::Font& inFont)
    {
        selection.SetFont(inFont, false);
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        juce::Graphics graphics(image);
        selection.PaintBackground(graphics);
        return image;
    };
    const juce::Image serif = paint(juce::Font("DejaVu Serif", 12.0f, juce::Font::bold));
    const juce::Image mono = paint(juce::Font("DejaVu Sans Mono", 12.0f, juce::Font::plain));
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            differing += serif.getPixelAt(x, y) != mono.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20) << "the label follows the component's font";
}

// The overlay is drawn moved up by the viewport's scroll, read again when the viewport scrolls.
TEST(ZoneSelectionScroll, TheOverlayFollowsTheViewport)
{
    DeclarativeUI::SmartComponent root("root");
    DeclarativeUI::SShared shared(&root, 0);
    auto zoomableOwned =
        std::make_unique<JuceVelmoraLib::ZoomableComponent>("Main Viewport", "content", false, false, false, false);
    auto* zoomable = zoomableOwned.get();
    zoomable->setBounds(0, 0, 400, 200);
    root.addAndMakeVisible(zoomable);
    root.AddSmartChild(std::move(zoomableOwned));
    auto contentOwned = std::make_unique<DeclarativeUI::SmartComponent>("content");
    auto* content = contentOwned.get();
    content->setSize(400, 1000);
    zoomable->addAndMakeVisible(content);
    zoomable->AddSmartChild(std::move(contentOwned));
    zoomable->InitAfterBuild();
    shared.GetComponents()["Main Viewport"] = zoomable;
    const auto xml = xml_tools::ParseString(R"(<tuto_zones_selection viewport="Main Viewport"/>)");
    auto selection = TutoZoneSelection::Create(*xml.GetFirstElement(), "Zones", shared);
    selection->setBounds(0, 0, 400, 200);
    TutoZone zone;
    zone.mScaledRect = {100, 150, 50, 40};
    selection->SetZones({zone});

    const auto topEdgeAt = [&](int inY)
    {
        Testing::GLRecorder recorder;
        selection->RenderOpenGLWithinParentContext();
        const auto vertices = recorder.CallsStartingWith("Vertex2f");
        return std::find(vertices.begin(), vertices.end(), "Vertex2f(100," + std::to_string(inY) + ")") !=
               vertices.end();
    };
    EXPECT_TRUE(topEdgeAt(150));
    zoomable->GetViewport().setViewPosition(0, 100);
    DeclarativeUI::SignalInfo scrolling;
    ASSERT_TRUE(zoomable->GetSignal("IsScrolling", scrolling));
    (*boost::any_cast<boost::signals2::signal<void(int)>*>(scrolling.value))(1);
    EXPECT_TRUE(topEdgeAt(50)) << "moved up by the scroll";
}

TEST_F(ZoneSelection, MenuLabelsDeletesAndFallsThroughOnDismiss)
{
    Draw({100, 100, 50, 40});
    Press({170, 140});
    Release({120, 100});
    ASSERT_EQ(selection.GetZones().size(), 2u);
    Press({130, 120}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(menus, 1);
    pending(9);
    EXPECT_EQ(selection.GetZones()[0].mId, "7");
    Press({130, 120}, juce::ModifierKeys::rightButtonModifier);
    pending(0);
    ASSERT_EQ(menus, 3) << "dismissed: the second zone's menu follows";
    pending(2);
    EXPECT_EQ(selection.GetZones()[1].mId, "");
    Press({130, 120}, juce::ModifierKeys::rightButtonModifier);
    auto late = pending;
    selection.SetZones({});
    late(1);
    EXPECT_TRUE(selection.GetZones().empty()) << "a late answer for zones that are gone changes nothing";
    Draw({100, 100, 50, 40});
    Press({120, 120}, juce::ModifierKeys::rightButtonModifier);
    pending(1);
    EXPECT_TRUE(selection.GetZones().empty());
}

TEST_F(ZoneSelection, OverlayDarkensAroundTheZones)
{
    Draw({100, 100, 50, 40});
    Testing::GLRecorder recorder;
    selection.RenderOpenGLWithinParentContext();
    EXPECT_FALSE(recorder.CallsStartingWith("Rectf").empty());
    EXPECT_EQ(recorder.CallsStartingWith("Vertex2f").size(), 8u) << "four separate edges";
    const auto colours = recorder.CallsStartingWith("Color4f");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], "Color4f(0,0,0,0.490196)");
    EXPECT_EQ(colours[1], "Color4f(1,0,0,1)");
}
