// The small parameter displays: the live clock's hand and trail, the LED's lamp, the CPU meter's
// text, the about panel's fields and clicks, the drag-source display without a source, the
// viewport's wheel and the colour selector's file; one picture of the indicators.

#include "jucevelmoralib/src/widgets/ColorSelector.h"
#include "jucevelmoralib/src/widgets/PartialSelector.h"
#include "jucevelmoralib/src/widgets/actions/CopySelector.h"
#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"
#include "jucevelmoralib/src/widgets/indicators/CpuMeter.h"
#include "jucevelmoralib/src/widgets/indicators/Led.h"
#include "jucevelmoralib/src/widgets/indicators/LiveClock.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragSource.h"
#include "jucevelmoralib/src/widgets/status/VelmoraViewport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include "jucevelmoralib/tests/widgets/indicators/IndicatorTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class SmallIndicators : public Testing::IndicatorFixture
{
protected:
    SmallIndicators() { Params().mParams[1] = {"Phase", {}, 0.0f}; }

    LiveClock& Clock(int inWidth, int inHeight)
    {
        const std::string name = "clock" + std::to_string(++made);
        Build("<liveclock title=\"" + name + R"(" x="0" y="0" w=")" + std::to_string(inWidth) + R"(" h=")" +
              std::to_string(inHeight) + R"(" param="1" bg-color="FF202020" fg-color="FFFF0000"/>)");
        return Get<LiveClock>(name);
    }
    void Set(LiveClock& ioClock, float inValue)
    {
        Params().mParams[1].mValue = inValue;
        ioClock.OnParamChanged(1);
    }
    int made = 0;
};

TEST_F(SmallIndicators, ClockHandEndsOnTheDialsEllipse)
{
    auto& clock = Clock(100, 100);
    struct Case
    {
        float value;
        float x;
        float y;
    };
    for (const Case& c : {Case{0.25f, 90.0f, 50.0f}, Case{0.5f, 50.0f, 90.0f}, Case{0.0f, 50.0f, 10.0f}})
    {
        Set(clock, c.value);
        const auto end = clock.PointAt(clock.GetHistory().front());
        EXPECT_NEAR(end.x, c.x, 1e-3f) << c.value;
        EXPECT_NEAR(end.y, c.y, 1e-3f) << c.value;
    }
    // Twice as wide as high: the vertical radius is h / 2 - 0.1 w.
    auto& wide = Clock(200, 100);
    Set(wide, 0.5f);
    EXPECT_NEAR(wide.PointAt(wide.GetHistory().front()).y, 50.0f + 30.0f, 1e-3f);
}

TEST_F(SmallIndicators, ClockHistoryUnrollsWrapsAndKeepsSixteen)
{
    auto& clock = Clock(100, 100);
    Set(clock, 0.9f);
    Set(clock, 0.1f);
    ASSERT_EQ(clock.GetHistory().size(), 2u);
    EXPECT_NEAR(clock.GetHistory()[0], 0.6283f, 1e-4f);
    EXPECT_NEAR(clock.GetHistory()[1], -0.6283f, 1e-4f) << "the older angle goes one turn back";
    for (int i = 0; i < 17; ++i)
        Set(clock, 0.01f * static_cast<float>(i + 20));
    ASSERT_EQ(clock.GetHistory().size(), LiveClock::kMaxHistory);
    EXPECT_NEAR(clock.GetHistory().front(), 0.36f * LiveClock::kTurn, 1e-4f);
    EXPECT_NEAR(clock.GetHistory().back(), 0.21f * LiveClock::kTurn, 1e-4f) << "the oldest of the last 16";
}

TEST_F(SmallIndicators, ClockFaceHandAndTrailPixels)
{
    auto& clock = Clock(100, 100);
    juce::Image image = Testing::RenderComponent(clock);
    EXPECT_EQ(image.getPixelAt(80, 50), juce::Colour(0xFF202020u)) << "the face only before the first change";
    EXPECT_EQ(image.getPixelAt(50, 20), juce::Colour(0xFF161616u)) << "the zero mark, darkened";
    Set(clock, 0.25f);
    image = Testing::RenderComponent(clock);
    EXPECT_EQ(image.getPixelAt(80, 50), juce::Colour(0xFFFF0000u)) << "the hand at three o'clock";
    Set(clock, 0.375f);
    image = Testing::RenderComponent(clock);
    // The wedge between the two positions, at half the colour's alpha (1 of 2 angles).
    const juce::Colour trail = image.getPixelAt(75, 62);
    EXPECT_NEAR(trail.getRed(), (0xFF + 0x20) / 2, 3);
}

TEST_F(SmallIndicators, LedIsDarkUntilItsFirstChange)
{
    Params().mParams[1].mValue = 0.5f;
    Build(R"(<led title="led" x="0" y="0" w="20" h="10" param="1" bg-color="FF0000FF" fg-color="FF00FF00"/>)");
    auto& led = Get<Led>("led");
    juce::Image image = Testing::RenderComponent(led);
    EXPECT_EQ(image.getPixelAt(10, 5).getAlpha(), 0) << "not even its background";
    led.OnParamChanged(1);
    EXPECT_TRUE(led.IsLit());
    image = Testing::RenderComponent(led);
    // Inner ellipse (3, 3) of 14 x 4, its green at alpha 128 over the blue face.
    const juce::Colour inner = image.getPixelAt(10, 5);
    EXPECT_NEAR(inner.getGreen(), 128, 2);
    EXPECT_NEAR(inner.getBlue(), 127, 2);
    EXPECT_EQ(image.getPixelAt(10, 1), juce::Colour(0xFF0000FFu)) << "above the inner ellipse";
    EXPECT_EQ(image.getPixelAt(2, 5).getGreen(), 0) << "left of x = 3";
}

TEST_F(SmallIndicators, LedAlphaFollowsTheValueAndMissingImagesFail)
{
    struct Case
    {
        float value;
        int alpha;
    };
    Build(R"(<led title="led" x="0" y="0" w="20" h="20" param="1" fg-color="FFFFFFFF"/>)");
    auto& led = Get<Led>("led");
    for (const Case& c : {Case{0.0f, 0}, Case{-0.5f, 0}, Case{0.5f, 128}, Case{1.5f, 255}, Case{1.0f, 255}})
    {
        Params().mParams[1].mValue = c.value;
        led.OnParamChanged(1);
        EXPECT_NEAR(Testing::RenderComponent(led).getPixelAt(10, 10).getAlpha(), c.alpha, 1) << c.value;
    }
    EXPECT_EQ(BuildError(R"(<led title="bad" x="0" y="0" w="20" h="20" param="1" image="nowhere/none.png"/>)"),
              "Can't find image nowhere/none.png for Led bad");
}

TEST_F(SmallIndicators, CpuMeterShowsWholePercentagesOnce)
{
    Build(R"(<cpumeter title="cpu" x="0" y="0" w="40" h="20" param="1"/>)");
    auto& meter = Get<CpuMeter>("cpu");
    EXPECT_EQ(meter.GetShownPercentage(), -1);
    meter.OnParamChanged(1);
    EXPECT_EQ(meter.GetText(), "0%") << "the first notification always sets the text";
    for (const auto& [value, text] :
         std::vector<std::pair<float, std::string>>{{0.999f, "99%"}, {0.5f, "50%"}, {1.0f, "100%"}})
    {
        Params().mParams[1].mValue = value;
        meter.OnParamChanged(1);
        EXPECT_EQ(meter.GetText(), text) << value;
    }
    meter.SetText("kept");
    meter.OnParamChanged(1);
    EXPECT_EQ(meter.GetText(), "kept") << "the same percentage sets nothing";
}

TEST_F(SmallIndicators, AboutPanelFillsEmptyFieldsAndClosesOnAnyClick)
{
    Build(R"(<smartcomponent title="host" x="0" y="0" w="400" h="300">
               <aboutpanel title="About" x="0" y="0" w="300" h="200">
                 <smartcomponent title="About_Version" x="0" y="0" w="100" h="20" text="mine"/>
                 <smartcomponent title="About_Name" x="0" y="20" w="100" h="20"/>
                 <smartcomponent title="AboutPanel_Content" x="0" y="40" w="200" h="100">
                   <smartcomponent title="About_BuildArch" x="0" y="0" w="100" h="20"/>
                   <smartcomponent title="About_BuildTime" x="0" y="20" w="100" h="20"/>
                 </smartcomponent>
               </aboutpanel></smartcomponent>)");
    auto& panel = Get<AboutPanel>("About");
    EXPECT_EQ(panel.GetFlags(), 27);
    EXPECT_EQ(builder.GetComponent("About_Version")->GetText(), "mine");
    EXPECT_EQ(builder.GetComponent("About_Name")->GetText(), "Tessary V2");
    EXPECT_EQ(builder.GetComponent("About_BuildArch")->GetText(), "(x64)");
    const std::string time = builder.GetComponent("About_BuildTime")->GetText();
    EXPECT_EQ(time.size(), std::string("Dec 19 2026-14:31:52_6366").size()) << time;
    EXPECT_EQ(time.substr(time.size() - 5), "_6366");
    EXPECT_EQ(time[11], '-');
    panel.Show();
    ASSERT_TRUE(panel.isVisible());
    auto* content = builder.GetComponent("AboutPanel_Content");
    for (auto* listener : content->GetListeners())
        listener->onSmartComponentClicked(content, EventAt(*content, {5.0f, 5.0f}));
    EXPECT_FALSE(panel.isVisible()) << "a click on the content hides it";
}

TEST_F(SmallIndicators, DragSourceDisplayWithoutASource)
{
    ModulationDragSourceDisplay display("alone");
    juce::Component target;
    target.setSize(10, 10);
    EXPECT_EQ(display.GetSourceIndex(), 0);
    EXPECT_FALSE(display.IsDraggedOver(target));
    display.DragEnded();
}

TEST_F(SmallIndicators, ViewportWheelTakesItsAxisAndPassesTheRest)
{
    struct Case
    {
        const char* name;
        bool horizontalOnly;
        float dx;
        float dy;
        bool shift;
        juce::Point<int> moved;
        bool parentGetsIt;
    };
    for (const Case& c : {Case{"tiny x rounds up to a pixel", true, 0.001f, 0.0f, false, {-1, 0}, false},
                          Case{"shift turns y into x", true, 0.0f, 0.5f, true, {-112, 0}, false},
                          Case{"y on a horizontal view reaches the parent", true, 0.0f, 0.5f, false, {0, 0}, true},
                          Case{"both axes on a two-way view", false, 0.1f, -0.1f, false, {-22, 22}, false}})
    {
        struct WheelCounter : juce::Component
        {
            void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++mCount; }
            int mCount = 0;
        } parent;
        parent.setSize(200, 200);
        VelmoraViewport viewport("view");
        juce::Component content;
        content.setSize(1000, 1000);
        parent.addAndMakeVisible(viewport);
        viewport.setBounds(0, 0, 100, 100);
        viewport.SetViewedComponent(&content);
        viewport.SetScrollbarsShown(false, false, !c.horizontalOnly, true);
        viewport.setSingleStepSizes(16, 16);
        viewport.SetViewPosition({300, 300});
        juce::MouseWheelDetails wheel{c.dx, c.dy, false, false, false};
        const juce::ModifierKeys mods = c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys();
        viewport.mouseWheelMove(EventAt(viewport, {10.0f, 10.0f}, mods), wheel);
        EXPECT_EQ(viewport.getViewPosition() - juce::Point<int>(300, 300), c.moved) << c.name;
        EXPECT_EQ(parent.mCount > 0, c.parentGetsIt) << c.name;
    }
    EXPECT_EQ(VelmoraViewport::ScaledWheelDelta(0.0f, 16), 0);
    EXPECT_EQ(VelmoraViewport::ScaledWheelDelta(-0.001f, 16), -1);
    EXPECT_EQ(VelmoraViewport::ScaledWheelDelta(0.5f, 16), 112);
}

class ColourFile : public ::testing::Test
{
protected:
    std::string FileText()
    {
        std::ifstream file(ColorSelector::ColourFilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(ColourFile, LinesAreNameAndHexWithoutLeadingZeros)
{
    EXPECT_EQ(ColorSelector::ColourFileText({{juce::Colour(0xFFFF0000u), "MyColor"},
                                             {juce::Colour(0x00000000u), "Clear"},
                                             {juce::Colour(0x0A0B0C0Du), "Small"}}),
              "MyColor : ffff0000\nClear : 0\nSmall : a0b0c0d\n");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(ColorSelector::ColourFilePath(), std::string(home) + "/Desktop/color.txt");
}

TEST_F(ColourFile, TheFirstChangeMessageWritesTheFileAndSignals)
{
    std::filesystem::create_directories(std::filesystem::path(ColorSelector::ColourFilePath()).parent_path());
    std::filesystem::remove(ColorSelector::ColourFilePath());
    ColorSelector picker(false);
    int signals = 0;
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(picker.GetSignal("ColorChanged", info));
    boost::any_cast<boost::signals2::signal<void()>*>(info.value)->connect([&signals] { ++signals; });
    EXPECT_EQ(picker.getName(), "Color Selector : MyColor");
    ASSERT_TRUE(Testing::PumpUntil([&] { return signals > 0; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(FileText(), "MyColor : ffff0000\n");
    picker.GetSelector().setCurrentColour(juce::Colour(0x00000000u), juce::dontSendNotification);
    picker.ColourChanged();
    EXPECT_EQ(FileText(), "MyColor : 0\n");
}

TEST_F(ColourFile, KeysStepCyclically)
{
    ColorSelector picker(false);
    picker.HandleHeldKeys(true, false);
    EXPECT_EQ(picker.GetCurrentIndex(), 0) << "one colour: delete keeps it";
    picker.HandleHeldKeys(false, true);
    EXPECT_EQ(picker.GetCurrentIndex(), 0);
    picker.SetNamedColours(
        {{juce::Colour(0xFF010101u), "A"}, {juce::Colour(0xFF020202u), "B"}, {juce::Colour(0xFF030303u), "C"}});
    picker.HandleHeldKeys(true, false);
    EXPECT_EQ(picker.GetCurrentIndex(), 2) << "delete from the first selects the last";
    EXPECT_EQ(picker.getName(), "Color Selector : C");
    EXPECT_EQ(picker.GetSelector().getCurrentColour(), juce::Colour(0xFF030303u));
    picker.HandleHeldKeys(false, true);
    EXPECT_EQ(picker.GetCurrentIndex(), 0);
    picker.HandleHeldKeys(false, false);
    EXPECT_EQ(picker.GetCurrentIndex(), 0);
    EXPECT_TRUE(picker.keyStateChanged(true)) << "always handled";
}

} // namespace

namespace {

TEST_F(SmallIndicators, CopyIconIndexIsAnyTruncatedExpression)
{
    Build(R"(<copyicon title="c0" x="0" y="0" w="20" h="20" index="0" show-on-copy="1"/>)"
          R"(<copyicon title="c2" x="0" y="0" w="20" h="20" index="2.9" show-on-copy="1"/>)"
          R"(<copyicon title="cbig" x="0" y="0" w="20" h="20" index="1e30" show-on-copy="1"/>)");
    auto& second = Get<CopyIcon>("c2");
    second.setVisible(false);
    second.UpdateStatus(0, 3);
    EXPECT_FALSE(second.isVisible()) << "index 2 answers item 1 only";
    second.UpdateStatus(1, 3);
    EXPECT_TRUE(second.isVisible());
    auto& big = Get<CopyIcon>("cbig");
    big.setVisible(false);
    for (int item : {0, 1, 2})
        big.UpdateStatus(item, 3);
    EXPECT_FALSE(big.isVisible()) << "an index no item reaches";
    EXPECT_NO_THROW(Get<CopyIcon>("c0"));

    // Over the numeric constants; a text constant's name is no term of the expression.
    builder.GetShared().GetDoubleConstants()["TWO"] = 2.0;
    builder.GetShared().GetStringConstants()["TEXT_TWO"] = "2";
    Build(R"(<copyicon title="cconst" x="0" y="0" w="20" h="20" index="TWO+0.5" show-on-copy="1"/>)");
    auto& constant = Get<CopyIcon>("cconst");
    constant.setVisible(false);
    constant.UpdateStatus(1, 3);
    EXPECT_TRUE(constant.isVisible());
    EXPECT_EQ(BuildError(R"(<copyicon title="ctext" x="0" y="0" w="20" h="20" index="TEXT_TWO"/>)")
                  .rfind("Unknown constant: TEXT_TWO", 0),
              0u);
}

TEST_F(SmallIndicators, IndicatorsPicture)
{
    Params().mParams[2] = {"Cpu", {}, 0.42f};
    Params().mParams[3] = {"Active", {"none", "1", "2", "3"}, 0.0f, 0.0f, 0, 2};
    for (uint32_t id = 4; id <= 6; ++id)
        Params().mParams[id] = {"Sel" + std::to_string(id), {}, id == 4 ? 1.0f : 0.0f};
    Build(R"(<smartcomponent title="board" x="0" y="0" w="160" h="40" bg-color="FF303030">
               <liveclock title="clock" x="0" y="0" w="40" h="40" param="1" bg-color="FF606060" fg-color="FFFFC000"/>
               <led title="led" x="44" y="10" w="20" h="20" param="1" bg-color="FF000000" fg-color="FF00FF00"/>
               <cpumeter title="cpu" x="68" y="10" w="36" h="20" param="2" bg-color="FF000080" text-color="FFFFFFFF" font-size="10"/>
               <copyicon title="copy" x="108" y="10" w="20" h="20" index="1" default-color="FFFFFFFF" default-circle-color="FF800000" text="C" font-size="10"/>
               <partialselector title="PS" x="130" y="0" w="30" h="40" nb-partial="3" partial-default-color="FF404040" partial-selected-color="FF4080FF" partial-active-color="FFFF4040">
                 <multiple_params param="3"/><multiple_params param="4"/><multiple_params param="5"/><multiple_params param="6"/>
                 <smartcomponent title="PS_Item_1" x="0" y="0" w="30" h="12"/>
                 <smartcomponent title="PS_Item_2" x="0" y="14" w="30" h="12"/>
                 <smartcomponent title="PS_Item_3" x="0" y="28" w="30" h="12"/>
               </partialselector></smartcomponent>)");
    auto& clock = Get<LiveClock>("clock");
    for (float value : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f})
        Set(clock, value);
    Get<Led>("led").OnParamChanged(1);
    Get<CpuMeter>("cpu").OnParamChanged(2);
    Get<CopyIcon>("copy").UpdateStatus(0, 0);
    auto& partials = Get<PartialSelector>("PS");
    for (int i = 0; i < 3; ++i)
        partials.UpdateItem(i);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*builder.GetComponent("board"), "indicators"));
}

} // namespace
