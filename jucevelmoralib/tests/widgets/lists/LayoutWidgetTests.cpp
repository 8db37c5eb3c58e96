// The flex box's animated length and scaled limits, the draggable slot container, the window
// resizer buttons, the custom shaped component and the rich text layout, built from GUI elements.

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/CustomShapedComponent.h"
#include "jucevelmoralib/src/widgets/DraggableSlotContainer.h"
#include "jucevelmoralib/src/widgets/Flex.h"
#include "jucevelmoralib/src/widgets/TextLayout.h"
#include "jucevelmoralib/src/widgets/WindowResizerButton.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

template <class Root> using Built = Testing::BuiltGui<Root>;

// ---- flex box ----

using FlexLength = Built<ViewComp>;

TEST_F(FlexLength, TheClockDrivesAResizeToItsTargetAndAChildResizeStopsIt)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="1"
                animate-resize="true" animation-duration="100">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
            <smartcomponent title="b" x="0" y="0" w="20" h="20"/>
            <smartcomponent title="c" x="0" y="0" w="30" h="20"/>
        </flex-horizontal>)");
    auto& flex = Get<Flex>("f");
    double now = 1000.0;
    flex.SetClock([&] { return now; });
    FinishBuild();
    ASSERT_TRUE(flex.IsAnimating());
    EXPECT_EQ(flex.getWidth(), 300) << "the resize waits for the clock";
    now += 50.0;
    flex.AnimationStep();
    // OutCubic at one half is 0.875 of the way from 300 to 61.
    EXPECT_EQ(flex.getWidth(), 300 - 209);
    now += 50.0;
    flex.AnimationStep();
    EXPECT_EQ(flex.getWidth(), 61);
    EXPECT_FALSE(flex.IsAnimating());

    // Hiding a child starts the way back to 31; a child's resize notice stops that animation and
    // lays out again from the length it reached.
    builder.GetComponent("c")->setVisible(false);
    ASSERT_TRUE(flex.IsAnimating());
    now += 30.0;
    flex.AnimationStep();
    const int midway = flex.getWidth();
    EXPECT_LT(midway, 61);
    EXPECT_GT(midway, 31);
    flex.onSmartComponentResized(builder.GetComponent("a"));
    ASSERT_TRUE(flex.IsAnimating());
    flex.AnimationStep();
    EXPECT_EQ(flex.getWidth(), midway) << "the new animation starts from the current length";
    now += 100.0;
    flex.AnimationStep();
    EXPECT_EQ(flex.getWidth(), 31);
}

TEST_F(FlexLength, WithoutDurationTheLengthChangesAtOnceAndWithoutFramesTheBuildFails)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20" adapt-to-children-length="1"
                animate-resize="true" animation-duration="0">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
        </flex-horizontal>)");
    FinishBuild();
    EXPECT_EQ(Get<Flex>("f").getWidth(), 11);
    EXPECT_FALSE(Get<Flex>("f").IsAnimating());
    for (const char* frames : {"0", "-5"})
        EXPECT_NE(ThrownText(
                      [&]
                      {
                          Build(std::string(R"(<flex-vertical title="g" x="0" y="0" w="10" h="10" )") +
                                "animation-frames-per-second=\"" + frames + "\"/>");
                      })
                      .find("animation-frames-per-second"),
                  std::string::npos)
            << frames;
}

TEST_F(FlexLength, LimitsFollowTheScaleAndMinusOneStaysUnassigned)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20">
            <smartcomponent title="a" x="0" y="0" w="10" h="20" flex="1" max-width="100" flex-margin-left="4"/>
            <smartcomponent title="b" x="0" y="0" w="10" h="20"/>
        </flex-horizontal>)");
    auto& flex = Get<Flex>("f");
    VelmoraContext context;
    context.mUIScale = 1.5f;
    flex.SetContext(&context);
    FinishBuild();
    ASSERT_EQ(flex.mFlexBox.items.size(), 2);
    EXPECT_FLOAT_EQ(flex.mFlexBox.items[0].maxWidth, 150.0f);
    EXPECT_FLOAT_EQ(flex.mFlexBox.items[0].margin.left, 6.0f);
    EXPECT_FLOAT_EQ(flex.mFlexBox.items[1].maxWidth, -1.0f);
    EXPECT_EQ(builder.GetComponent("a")->getWidth(), 150);
    flex.SetContext(nullptr);
}

TEST_F(FlexLength, ADisplayChangeLaysOutBeforeTheChildrenHearOfIt)
{
    Build(R"(<flex-horizontal title="f" x="0" y="0" w="300" h="20">
            <smartcomponent title="a" x="0" y="0" w="10" h="20"/>
            <smartcomponent title="b" x="0" y="0" w="20" h="20"/>
        </flex-horizontal>)");
    FinishBuild();
    auto& flex = Get<Flex>("f");
    // The attribute setters change the member only.
    flex.mAdaptToChildrenLength = true;
    EXPECT_EQ(flex.getWidth(), 300);
    flex.UpdateForDisplayScale();
    EXPECT_EQ(flex.getWidth(), 31);
}

// ---- draggable slots ----

class Slots : public Built<SmartComponent>
{
protected:
    Slots()
    {
        auto& params = builder.generator.mParams;
        params[10] = Testing::FakeParameter("order", {}, 0.0f, 0.0f, 4);
        params[10].mData = {0, 1, 2, 3};
        for (uint32_t id = 11; id <= 14; ++id)
            params[id] = Testing::FakeParameter("position", {"1", "2", "3", "4"});
        params[20] = Testing::FakeParameter("short order", {}, 0.0f, 0.0f, 3);
    }
    DraggableSlotContainer& Container(const std::string& inParams = R"(<multiple_params param="10"/>
            <multiple_params param="11"/><multiple_params param="12"/><multiple_params param="13"/>
            <multiple_params param="14"/>)")
    {
        std::string slots;
        for (int i = 0; i < 4; ++i)
            slots += "<draggable_slot title=\"s" + std::to_string(i) +
                     "\" x=\"0\" y=\"0\" w=\"50\" h=\"20\" slot-index=\"" + std::to_string(i) + "\"/>";
        Build(R"(<draggable_slot_container title="chain" x="0" y="0" w="200" h="20" nb-slots="4">)" + inParams + slots +
              "</draggable_slot_container>");
        FinishBuild();
        return Get<DraggableSlotContainer>("chain");
    }
    std::vector<int> Shown(const DraggableSlotContainer& inContainer)
    {
        std::vector<int> indexes;
        for (const DraggableSlot* slot : inContainer.GetSlots())
            indexes.push_back(slot->GetSlotIndex());
        return indexes;
    }
    DraggableSlot& Slot(int inIndex) { return Get<DraggableSlot>("s" + std::to_string(inIndex)); }
    void Enter(DraggableSlot& ioTarget, DraggableSlot& inSource)
    {
        ioTarget.itemDragEnter(juce::DragAndDropTarget::SourceDetails(juce::var(""), &inSource, {}));
    }
};

TEST_F(Slots, OrderBytesPlaceTheSlotsAndWriteTheirPositions)
{
    auto& container = Container();
    builder.generator.mParams[10].mData = {2, 0, 3, 1};
    container.OnParamChanged(10);
    EXPECT_EQ(Shown(container), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_LT(Slot(2).getX(), Slot(0).getX());
    const std::pair<uint32_t, float> expected[] = {{13, 0.0f}, {11, 1.0f / 3.0f}, {14, 2.0f / 3.0f}, {12, 1.0f}};
    for (const auto& [id, value] : expected)
    {
        const auto written = Testing::ValuesWrittenTo(builder.generator, id);
        ASSERT_EQ(written.size(), 1u) << id;
        EXPECT_NEAR(written[0], value, 1e-5f) << id;
    }
}

TEST_F(Slots, AnInvalidOrderIsRepairedAndWrittenBack)
{
    auto& container = Container();
    // A repeat, a byte not below the size, and a short block with a byte not below its own size:
    // each is replaced by the identity as long as the block. A block longer than the 256 positions a
    // byte can name gets the identity of those 256 (its own length would repeat them).
    std::string identity256 = "data 10 ";
    for (int i = 0; i < 256; ++i)
        identity256 += juce::String::toHexString(i).paddedLeft('0', 2).toStdString();
    const struct
    {
        std::vector<char> mBytes;
        std::string mWritten;
    } cases[] = {
        {{0, 0, 1, 2}, "data 10 00010203"},
        {{0, 1, 2, 4}, "data 10 00010203"},
        {{0, 1, 3}, "data 10 000102"},
        {std::vector<char>(300, 0), identity256},
    };
    for (const auto& c : cases)
    {
        builder.generator.mWrites.clear();
        builder.generator.mParams[10].mData = c.mBytes;
        container.OnParamChanged(10);
        EXPECT_EQ(builder.generator.mWrites, (std::vector<std::string>{c.mWritten}));
        EXPECT_EQ(Shown(container), (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST_F(Slots, AShortOrderPlacesTheSlotsItNamesFirst)
{
    auto& container = Container();
    builder.generator.mWrites.clear();
    builder.generator.mParams[10].mData = {1, 0};
    container.OnParamChanged(10);
    EXPECT_EQ(Shown(container), (std::vector<int>{1, 0, 2, 3}));
    for (const std::string& write : builder.generator.mWrites)
        EXPECT_NE(write.rfind("data 10", 0), 0u) << "a valid order is not written back";
    const std::pair<uint32_t, float> expected[] = {{12, 0.0f}, {11, 1.0f / 3.0f}, {13, 2.0f / 3.0f}, {14, 1.0f}};
    for (const auto& [id, value] : expected)
    {
        const auto written = Testing::ValuesWrittenTo(builder.generator, id);
        ASSERT_EQ(written.size(), 1u) << id;
        EXPECT_NEAR(written[0], value, 1e-5f) << id;
    }
}

TEST_F(Slots, ADraggedSlotTakesThePlaceOfTheSlotItEnters)
{
    auto& container = Container();
    Enter(Slot(2), Slot(0));
    EXPECT_EQ(Shown(container), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(builder.generator.mWrites.front(), "data 10 01020003");
    Enter(Slot(1), Slot(3));
    EXPECT_EQ(Shown(container), (std::vector<int>{3, 1, 2, 0}));
    Enter(Slot(3), Slot(3));
    EXPECT_EQ(Shown(container), (std::vector<int>{3, 1, 2, 0})) << "a slot over itself changes nothing";

    // A slot of another container is no drag source here.
    DraggableSlot stranger("stranger", 0, {}, builder.GetShared());
    const juce::DragAndDropTarget::SourceDetails foreign(juce::var(""), &stranger, {});
    EXPECT_FALSE(Slot(1).isInterestedInDragSource(foreign));
    Slot(1).itemDragEnter(foreign);
    EXPECT_EQ(Shown(container), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_TRUE(Slot(1).isInterestedInDragSource(juce::DragAndDropTarget::SourceDetails(juce::var(""), &Slot(0), {})));
}

TEST_F(Slots, ASlotNoByteNamesStaysAtTheEnd)
{
    std::string slots;
    for (int index : {0, 1, 2, 5})
        slots += "<draggable_slot title=\"s" + std::to_string(index) +
                 "\" x=\"0\" y=\"0\" w=\"50\" h=\"20\" slot-index=\"" + std::to_string(index) + "\"/>";
    Build(R"(<draggable_slot_container title="chain" x="0" y="0" w="200" h="20" nb-slots="4">
            <multiple_params param="10"/>)" +
          slots + "</draggable_slot_container>");
    FinishBuild();
    auto& container = Get<DraggableSlotContainer>("chain");
    // Byte 3 names no slot; slot 5 is named by no byte and must not vanish.
    builder.generator.mParams[10].mData = {3, 2, 1, 0};
    container.OnParamChanged(10);
    EXPECT_EQ(Shown(container), (std::vector<int>{2, 1, 0, 5}));
}

TEST_F(Slots, AnOrderParameterAloneWritesNoPositions)
{
    auto& container = Container(R"(<multiple_params param="10"/>)");
    Enter(Slot(3), Slot(0));
    EXPECT_EQ(Shown(container), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(builder.generator.mWrites, (std::vector<std::string>{"data 10 01020300"}));
}

// A slot's index is its expression truncated and kept in one byte; a value beyond an int is held at
// its end first, so no conversion is left undefined.
TEST_F(Slots, ASlotIndexIsTruncatedIntoOneByte)
{
    Build(R"(<draggable_slot title="a" x="0" y="0" w="10" h="10" slot-index="2.9"/>
             <draggable_slot title="b" x="0" y="0" w="10" h="10" slot-index="258"/>
             <draggable_slot title="c" x="0" y="0" w="10" h="10" slot-index="1e300"/>)");
    FinishBuild();
    EXPECT_EQ(Get<DraggableSlot>("a").GetSlotIndex(), 2);
    EXPECT_EQ(Get<DraggableSlot>("b").GetSlotIndex(), 2);
    EXPECT_EQ(Get<DraggableSlot>("c").GetSlotIndex(), 255);
}

TEST_F(Slots, ConstructionChecksTheParameters)
{
    const struct
    {
        std::string mXml;
        std::string mMessage;
    } cases[] = {
        {R"(nb-slots="3"><multiple_params param="10"/>)", "data size > number of slot. Should be 3 bytes."},
        {R"(nb-slots="4"><multiple_params param="11"/>)", "the first parameter must be a data (processing order)."},
        {R"(nb-slots="4"><multiple_params param="10"/><multiple_params param="11"/><multiple_params param="12"/>)",
         "the number of slot defined in the xml attribute (4) is different than the number of parameters( 3)."},
        {R"(nb-slots="4">)", "missing mandatory parameter (processing order)."},
        {R"(nb-slots="300"><multiple_params param="10"/>)", "nb-slots: 300 is beyond the limit of 256"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        const std::string text = ThrownText(
            [&]
            {
                Build("<draggable_slot_container title=\"bad" + std::to_string(index++) +
                      "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" " + c.mXml + "</draggable_slot_container>");
            });
        EXPECT_NE(text.find("DraggableSlotContainer: " + c.mMessage), std::string::npos) << text;
    }
    // An order parameter shorter than the positions is accepted.
    EXPECT_NO_THROW(Build(R"(<draggable_slot_container title="short" x="0" y="0" w="10" h="10" nb-slots="4">
            <multiple_params param="20"/></draggable_slot_container>)"));
    EXPECT_NE(ThrownText(
                  [&]
                  {
                      Build(R"(<smartcomponent title="a" x="0" y="0" w="10" h="10"/>
                               <draggable_slot title="h" x="0" y="0" w="10" h="10" slot-index="0" drag-handles="a, b"/>)");
                  })
                  .find("[DraggableSlot] component  b not found"),
              std::string::npos);
}

// ---- window resizer ----

TEST(WindowResizers, TheEnlargementIsScaledAndTakenBack)
{
    const struct
    {
        int mWidth, mHeight;
        float mScale;
        int mWidthAdded, mHeightAdded;
    } cases[] = {{0, 200, 1.5f, 0, 300}, {101, 0, 0.5f, 50, 0}, {0, 0, 1.0f, 0, 0}};
    for (const auto& c : cases)
    {
        ViewComp view("view");
        view.SetSizeKeepingPosition(400, 300);
        VelmoraContext context;
        context.mUIScale = c.mScale;
        context.mRootComponent = &view;
        WindowResizerButton button("resizer", true);
        button.mWidthResize = c.mWidth;
        button.mHeightResize = c.mHeight;
        button.SetContext(&context);
        SShared shared(nullptr, 0);
        button.InitAfterAllGUILoaded(shared);
        button.SetToggled(true);
        EXPECT_EQ(view.getWidth(), 400 + c.mWidthAdded) << c.mWidth << " at " << c.mScale;
        EXPECT_EQ(view.GetRequestedHeight(), 300 + c.mHeightAdded) << c.mHeight << " at " << c.mScale;
        button.SetToggled(false);
        EXPECT_EQ(view.getWidth(), 400);
        EXPECT_EQ(view.GetRequestedHeight(), 300);
        button.SetContext(nullptr);
    }
}

TEST(WindowResizers, AToggleBeforeTheRootViewWaitsForIt)
{
    ViewComp view("view");
    view.SetSizeKeepingPosition(400, 300);
    VelmoraContext context;
    WindowResizerButton button("resizer", true);
    button.mHeightResize = 50;
    button.SetContext(&context);
    SShared shared(nullptr, 0);
    button.InitAfterAllGUILoaded(shared);
    button.SetToggled(true);
    EXPECT_TRUE(button.IsPending());
    EXPECT_TRUE(button.isTimerRunning());
    button.timerCallback();
    EXPECT_TRUE(button.IsPending()) << "still no root view";
    context.mRootComponent = &view;
    button.timerCallback();
    EXPECT_FALSE(button.IsPending());
    EXPECT_FALSE(button.isTimerRunning());
    EXPECT_EQ(view.GetRequestedHeight(), 350);
    // After a resolution change the builder applies it again to the restored base size.
    view.SetSizeKeepingPosition(400, 300);
    button.ApplyIfToggled();
    EXPECT_EQ(view.GetRequestedHeight(), 350);
    button.SetContext(nullptr);
}

// ---- shapes ----

using Shapes = Built<SmartComponent>;

std::vector<juce::Point<float>> PathPoints(const juce::Path& inPath)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(inPath); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
        else if (it.elementType == juce::Path::Iterator::cubicTo)
        {
            points.emplace_back(it.x1, it.y1);
            points.emplace_back(it.x2, it.y2);
            points.emplace_back(it.x3, it.y3);
        }
    }
    return points;
}

TEST_F(Shapes, ATriangleStretchesWithTheComponent)
{
    Build(R"(<custom-shaped-component title="s" x="0" y="0" w="100" h="50">
            <point x="0" y="0"/><point x="100" y="0"/><point x="100" y="50"/>
        </custom-shaped-component>)");
    auto& shape = Get<CustomShapedComponent>("s");
    shape.setSize(200, 100);
    const std::vector<juce::Point<float>> expected{{0, 0}, {200, 0}, {200, 100}};
    EXPECT_EQ(PathPoints(shape.GetScaledPath()), expected);
    EXPECT_TRUE(shape.GetShape().mPath.isEmpty() == false);
}

TEST(ShapeCorners, TheCubicCornerOfARectangle)
{
    const std::vector<juce::Point<float>> rectangle{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const auto points = PathPoints(CustomShapedComponent::BuildCubicPath(rectangle, true, 10.0f));
    // The corner (100, 0): a line to (90, 0), then a curve through (95.5, 0) and (100, 4.5) to (100, 10).
    const std::vector<juce::Point<float>> corner{{90, 0}, {95.5f, 0}, {100, 4.5f}, {100, 10}};
    const auto found = std::search(points.begin(), points.end(), corner.begin(), corner.end());
    EXPECT_NE(found, points.end());

    // A point making no turn continues in a straight line through it.
    const std::vector<juce::Point<float>> straight{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}};
    const auto through = PathPoints(CustomShapedComponent::BuildCubicPath(straight, true, 10.0f));
    EXPECT_NE(std::find(through.begin(), through.end(), juce::Point<float>(50, 0)), through.end());
}

TEST_F(Shapes, BuildErrorsNameTheComponent)
{
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<custom-shaped-component title="s" x="0" y="0" w="10" h="10" closed-shape="false"
                                    end-cap-style="round"><point x="0" y="0"/><point x="5" y="5"/><point x="9" y="0"/>
                               </custom-shaped-component>)");
                  }),
              "CustomShapedComponent s has invalid end-cap-style : round");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<custom-shaped-component title="t" x="0" y="0" w="10" h="10">
                                   <point x="0" y="0"/><point x="5" y="5"/></custom-shaped-component>)");
                  }),
              "CustomShapedComponent t needs at least 2 points to be drawn, 3 points if closed");
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<custom-shaped-component title="v" x="0" y="0" w="10" h="10">
                                   <point x="0" y="0"/><point x="5"/><point x="9" y="0"/></custom-shaped-component>)");
                  }),
              "Attribute (y) required not defined");
    // x is read before y, whatever order the compiler gives a call's arguments.
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<custom-shaped-component title="w" x="0" y="0" w="10" h="10">
                                   <point x="0" y="0"/><point/><point x="9" y="0"/></custom-shaped-component>)");
                  }),
              "Attribute (x) required not defined");
    Build(R"(<custom-shaped-component title="u" x="0" y="0" w="10" h="10" end-cap-style="round">
                 <point x="0" y="0"/><point x="5" y="5"/><point x="9" y="0"/></custom-shaped-component>)");
    EXPECT_TRUE(Get<CustomShapedComponent>("u").IsClosed());
}

// ---- text layout ----

TEST(TextLayoutText, SourceNewlinesNeverBreakLines)
{
    EXPECT_EQ(TextLayout::ProcessCharacterData("  a\n   b \n c"), "  ab c");
    EXPECT_EQ(TextLayout::ProcessCharacterData("two words"), "two words");
    EXPECT_EQ(TextLayout::ProcessCharacterData("\n x\n\ny"), "xy");
}

using RichText = Built<SmartComponent>;

TEST_F(RichText, RunsFollowTheElementsAndParametersShowTheirValues)
{
    builder.generator.mParams[5] = Testing::FakeParameter("cutoff", {}, 0.5f, 0.0f, 0, 0, "50 %");
    Build(R"(<text-layout title="t" x="0" y="0" w="200" h="60">
            <content>one</content><content>two<br/><font text-color="FFFF0000">a<param param="5"/></font>b</content>
        </text-layout>)");
    auto& text = Get<TextLayout>("t");
    EXPECT_EQ(text.GetLaidOutString().getText(), "onetwo\na50 %b");
    const auto& runs = text.GetRuns();
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[3].mColour, juce::Colour(0xFFFF0000u));
    EXPECT_EQ(runs[4].mColour, juce::Colour(0xFFFF0000u)) << "the parameter inherits the font element's colour";
    EXPECT_FALSE(runs[5].mColour.has_value());
    EXPECT_EQ(std::get<uint32_t>(runs[4].mContent), 0u);

    builder.generator.mParams[5].mValueText = "60 %";
    text.OnParamChanged(5);
    EXPECT_EQ(text.GetLaidOutString().getText(), "onetwo\na60 %b");
}

TEST_F(RichText, TextBetweenElementsKeepsItsPlaceThroughConditions)
{
    Build(R"(<text-layout title="t" x="0" y="0" w="200" h="60">
            <content>a<if constant="1"><br/>in</if>b<if constant="0">x<br/></if>c</content>
        </text-layout>)");
    EXPECT_EQ(Get<TextLayout>("t").GetLaidOutString().getText(), "a\ninbc");
}

TEST_F(RichText, FontSizesScaleAndUnknownNodesFail)
{
    Build(R"(<text-layout title="t" x="0" y="0" w="200" h="60">
            <content><font fontsize="12">big</font></content>
        </text-layout>)");
    auto& text = Get<TextLayout>("t");
    VelmoraContext context;
    context.mUIScale = 2.0f;
    text.SetContext(&context);
    text.UpdateTextLayout();
    ASSERT_EQ(text.GetLaidOutString().getNumAttributes(), 1);
    EXPECT_NEAR(text.GetLaidOutString().getAttribute(0).font.getHeightInPoints(), 24.0f, 0.01f);
    text.SetContext(nullptr);

    EXPECT_EQ(
        ThrownText(
            [&] { Build(R"(<text-layout title="u" x="0" y="0" w="9" h="9"><content><x/></content></text-layout>)"); }),
        "[TextLayout] found unknown node <x> !");
    EXPECT_EQ(
        ThrownText(
            [&] {
                Build(R"(<text-layout title="v" x="0" y="0" w="9" h="9"><content><br>hi</br></content></text-layout>)");
            }),
        "[TextLayout] node <br> can't have child nodes ! (Found hi)");
}

// A text keeps an "item_list(...)" form as written; the missing "param" names the text layout's own
// source; without a parameter resolver a parameter run fails as calling an empty function does.
TEST_F(RichText, TextsAreNotListsAndBuildErrorsAreTheWidgets)
{
    builder.generator.mParams[5] = Testing::FakeParameter("mode", {"saw", "square"});
    Build(R"xml(<text-layout title="t" x="0" y="0" w="200" h="60">
            <content>item_list(5)<font text-color="FFFF0000">!</font></content>
        </text-layout>)xml");
    EXPECT_EQ(Get<TextLayout>("t").GetLaidOutString().getText(), "item_list(5)!");

    EXPECT_EQ(
        Testing::ThrownLocation(
            [&]
            { Build(R"(<text-layout title="u" x="0" y="0" w="9" h="9"><content><param/></content></text-layout>)"); }),
        "jucevelmoralib/src/widgets/TextLayout");

    SShared unresolved(nullptr, 0);
    const auto document =
        xml_tools::ParseString(R"(<text-layout><content>a<param param="5"/></content></text-layout>)");
    EXPECT_THROW(TextLayout::Create(*document.GetFirstElement(), "v", unresolved), std::bad_function_call);
}

// A text rectangle of no size is the area the text is laid out in: the words wrap one by one instead
// of taking the component's width.
TEST_F(RichText, AnEmptyTextRectangleStaysEmpty)
{
    Build(R"(<text-layout title="t" x="0" y="0" w="200" h="60" text-x="10" text-y="10" text-w="0" text-h="0">
            <content>one two three</content>
        </text-layout>)");
    EXPECT_EQ(Get<TextLayout>("t").GetLayout().getNumLines(), 3);
    Build(R"(<text-layout title="u" x="0" y="0" w="200" h="60"><content>one two three</content></text-layout>)");
    EXPECT_EQ(Get<TextLayout>("u").GetLayout().getNumLines(), 1);
}

// ---- picture ----

using ShapePicture = Built<SmartComponent>;

TEST_F(ShapePicture, AShapeBesideATextLayout)
{
    Build(R"(<smartcomponent title="frame" x="0" y="0" w="200" h="80" bg-color="FF202428">
            <custom-shaped-component title="s" x="10" y="10" w="80" h="60" bg-color="FF3A7050" border="1"
                    border-thickness="2" border-color="FFFFD080" rounded-corners-size="8" cubic-rounded-corners="true">
                <point x="0" y="0"/><point x="80" y="0"/><point x="80" y="60"/><point x="0" y="60"/>
            </custom-shaped-component>
            <text-layout title="t" x="100" y="10" w="90" h="60" text-color="FFE0E0E0">
                <content>Cut <font text-color="FFFFD080" font="DejaVu Sans" fontsize="14">off</font><br/>Res</content>
            </text-layout>
        </smartcomponent>)");
    FinishBuild();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*builder.GetComponent("frame"), "shape_and_text_layout"));
}

} // namespace
