// The scale and resize corners: limits, ratio, the nearest resolution and the room below the parent.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/status/Corners.h"
#include "jucevelmoralib/src/widgets/status/StatusWidgets.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

class FakeResizer : public ButtonBase, public IWindowResizer
{
public:
    FakeResizer(int inExtra, bool inOn) : ButtonBase("resizer"), mOn(inOn) { mWidthResize = inExtra; }
    bool IsToggled() const override { return mOn; }
    void SetToggled(bool inOn) override { mOn = inOn; }
    // The corners read only the extra width and the toggle.
    void timerCallback() override {}
    void ApplyIfToggled() override {}
    bool mOn;
};

class Corners : public ::testing::Test
{
protected:
    Corners()
    {
        CornerBase::SetScreenBottom([this] { return screenBottom; });
        editor.setBounds(0, 0, 1000, 600);
    }
    ~Corners() override { CornerBase::SetScreenBottom({}); }

    template <class Corner> Corner& Add(const std::string& inXml)
    {
        auto corner =
            Testing::BuildLikeTheBuilder<Corner>(inXml, 20, 20, shared, documents,
                                                 [this](const rapidxml::xml_node<>& inNode, std::string_view inTag)
                                                 { return CreateStatusWidget(inNode, inTag, "corner", shared); });
        Corner& made = *corner;
        editor.AddSmartChild(std::move(corner));
        editor.addAndMakeVisible(made);
        made.InitAfterBuild();
        made.PlaceInCorner();
        return made;
    }
    // A drag of the corner by the offset, then the release.
    void Drag(SmartComponent& ioCorner, int inDx, int inDy, bool inRelease = false)
    {
        const juce::Point<float> start(10.0f, 10.0f);
        ioCorner.mouseDown(Testing::MakeMouseEvent(ioCorner, start, juce::ModifierKeys::leftButtonModifier, start));
        ioCorner.mouseDrag(Testing::MakeMouseEvent(ioCorner, start + juce::Point<float>(float(inDx), float(inDy)),
                                                   juce::ModifierKeys::leftButtonModifier, start));
        if (inRelease)
            ioCorner.mouseUp(Testing::MakeMouseEvent(ioCorner, start, {}, start));
    }

    int screenBottom = 100000;
    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    SmartComponent editor{"editor"};
};

TEST_F(Corners, LimitsTable)
{
    CornerSizeLimits limits;
    limits.mMinWidth = 250;
    limits.mMaxWidth = 1000;
    limits.mMinHeight = 150;
    limits.mMaxHeight = 600;
    limits.mRatio = 1000.0 / 600.0;
    const juce::Rectangle<int> current(0, 0, 1000, 600);
    struct Case
    {
        juce::Rectangle<int> request, result;
    };
    const Case cases[] = {{{0, 0, 2000, 2000}, {0, 0, 1000, 600}},
                          {{0, 0, 10, 10}, {0, 0, 250, 150}},
                          {{0, 0, 500, 600}, {0, 0, 1000, 600}}, // narrower than now: the height leads
                          {{0, 0, 900, 300}, {0, 0, 900, 540}},  // wider than now: the width leads
                          {{5, 7, 600, 360}, {5, 7, 600, 360}}};
    for (const Case& c : cases)
        EXPECT_EQ(limits.Apply(c.request, current), c.result) << c.request.toString();
    CornerSizeLimits free;
    EXPECT_EQ(free.Apply({0, 0, 123, 45}, current), juce::Rectangle<int>(0, 0, 123, 45));

    // A minimum above the maximum (a "min-scale" of 2 at the start size): the minimum wins, also when
    // the ratio clamps again.
    CornerSizeLimits crossed;
    crossed.mMinWidth = 2000;
    crossed.mMinHeight = 1200;
    crossed.mMaxHeight = 600;
    crossed.mRatio = 1000.0 / 600.0;
    EXPECT_EQ(crossed.Apply({0, 0, 1100, 700}, current), juce::Rectangle<int>(0, 0, 2000, 1200));
    EXPECT_EQ(crossed.Apply({0, 0, 2400, 1440}, current), juce::Rectangle<int>(0, 0, 2000, 1200));
}

TEST_F(Corners, TheScaleCornerKeepsTheRatioBetweenAQuarterAndTheStart)
{
    auto& corner = Add<ScaleCornerComponent>("<scalecornercomponent/>");
    EXPECT_EQ(corner.getBounds(), juce::Rectangle<int>(980, 580, 20, 20));
    Drag(corner, -900, -900);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 250, 150));
    EXPECT_EQ(corner.getBounds().getBottomRight(), juce::Point<int>(250, 150));
    editor.setBounds(0, 0, 1000, 600);
    Drag(corner, 500, 500);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1000, 600));
    // The room below the editor bounds the height.
    screenBottom = 400;
    Drag(corner, 0, 0);
    EXPECT_EQ(editor.getHeight(), 400);
    EXPECT_EQ(editor.getWidth(), 667);
}

TEST_F(Corners, ReleasePicksTheNearestResolutionWithTheTenPixelRequest)
{
    auto& corner = Add<ScaleCornerComponent>("<scalecornercomponent/>");
    corner.mResolutionWidths = {1000, 800, 600};
    std::vector<int> switched;
    corner.mSwitchResolution = [&](int inIndex) { switched.push_back(inIndex); };
    Drag(corner, -190, -114, true); // 810 wide: nearest 800, ten less
    EXPECT_EQ(switched, (std::vector<int>{1}));
    EXPECT_EQ(editor.getWidth(), 800);
    editor.setBounds(0, 0, 950, 570);
    Drag(corner, 0, 0, true); // nearest the first: ten more, within the limits
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched.back(), 0);
    EXPECT_EQ(editor.getWidth(), 950);

    // A resizer that is on widens the reference.
    FakeResizer on(200, true), off(300, false);
    corner.mResolutionWidths = {1000, 800, 1200};
    editor.setBounds(0, 0, 1200, 600);
    corner.mResizers = {&off};
    EXPECT_EQ(corner.NearestResolution(), 2);
    corner.mResizers = {&on, &off};
    EXPECT_EQ(corner.NearestResolution(), 0);
}

TEST_F(Corners, TheResizableCornerKeepsItsDirection)
{
    auto& vertical =
        Add<ResizableCornerComponent>(R"(<resizablecornercomponent mode="vertical" resize-min-height="100"/>)");
    EXPECT_EQ(vertical.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::BottomEdgeResizeCursor));
    Drag(vertical, 50, -550);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1000, 100));
    screenBottom = 700;
    Drag(vertical, 50, 5000);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));

    editor.setBounds(0, 0, 1000, 600);
    auto& horizontal = Add<ResizableCornerComponent>(R"(<resizablecornercomponent mode="horizontal"/>)");
    Drag(horizontal, -300, 80);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 700, 600));
    // Both corners followed the resize.
    EXPECT_EQ(vertical.getBounds().getBottomRight(), juce::Point<int>(700, 600));
    EXPECT_EQ(horizontal.getBounds().getBottomRight(), juce::Point<int>(700, 600));
}

TEST_F(Corners, TheResizableCornerReadsItsLimitsAsWholeNumbers)
{
    struct Case
    {
        const char* limit;
        int dy, height;
    };
    // The editor starts 1000 x 600 and has all the room below it.
    const Case cases[] = {{R"(resize-min-height="250/3")", -1000, 83},
                          {R"(resize-min-height="PH/4")", -1000, 150},
                          {R"(resize-max-height="2147483647")", 100, 700}};
    shared.GetDoubleConstants()["PH"] = 600.0;
    for (const Case& c : cases)
    {
        editor.setBounds(0, 0, 1000, 600);
        auto& corner =
            Add<ResizableCornerComponent>(std::string("<resizablecornercomponent mode=\"vertical\" ") + c.limit + "/>");
        Drag(corner, 0, c.dy);
        EXPECT_EQ(editor.getHeight(), c.height) << c.limit;
    }
    // A limit no int holds is refused with the attribute's name, not wrapped into a negative one.
    try
    {
        Add<ResizableCornerComponent>(R"(<resizablecornercomponent resize-max-height="1e10"/>)");
        ADD_FAILURE() << "a limit of 1e10 was taken";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("resize-max-height too big"), std::string::npos) << e.what();
    }
}

} // namespace
