// The time axes: the graduation's steps and labels, the time ruler's zoom state, slots, drags and
// steps list, the zoom ruler's window, the synced rulers' grid, and one picture of the family.

#include "jucevelmoralib/src/widgets/waveform/SyncedTimeRuler.h"
#include "jucevelmoralib/src/widgets/waveform/TimeGraduation.h"
#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"
#include "jucevelmoralib/src/widgets/waveform/ZoomRuler.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include "jucevelmoralib/tests/widgets/waveform/WaveformTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::vector<std::string> Labels(const std::vector<GraduationTick>& inTicks)
{
    std::vector<std::string> labels;
    for (const auto& tick : inTicks)
        labels.push_back(tick.mLabel.empty() ? "-" : tick.mLabel);
    return labels;
}

GraduationInput Input(int inLabelWidth, float inLast)
{
    GraduationInput input;
    input.mSteps = DefaultGraduationSteps();
    input.mPixelsPerUnit = 100.0f;
    input.mLabelWidth = inLabelWidth;
    input.mLast = inLast;
    input.mHeight = 20;
    return input;
}

class Axes : public Testing::WaveformFixture
{
protected:
    Axes()
    {
        mPreviousLookup =
            TimeRuler::SetDisplayLookup([](juce::Point<int>) { return juce::Rectangle<int>(0, 0, 1280, 1024); });
        strip.setBounds(0, 0, 100, 40);
    }
    ~Axes() override { TimeRuler::SetDisplayLookup(std::move(mPreviousLookup)); }

    std::unique_ptr<TimeRuler> Ruler(const std::string& inAttributes, int inWidth = 100)
    {
        auto ruler =
            Make<TimeRuler>("<timeruler max_time=\"20\" ruler_height=\"20\" " + inAttributes + "/>", inWidth, 40);
        strip.addAndMakeVisible(*ruler);
        log.Connect(*ruler, "ZoomChanged");
        return ruler;
    }

    juce::MouseEvent At(juce::Component& ioComponent, float inX, float inY, juce::Point<float> inDown)
    {
        return Testing::MakeMouseEvent(ioComponent, {inX, inY}, juce::ModifierKeys::leftButtonModifier, inDown);
    }

    DeclarativeUI::SmartComponent strip{"Strip"};
    Testing::EmissionLog log;
    TimeRuler::DisplayLookup mPreviousLookup;
};

} // namespace

TEST(TimeGraduation, StepsFollowTheLabelWidth)
{
    const auto wide = ChooseGraduationSteps(DefaultGraduationSteps(), 100.0f, 60);
    EXPECT_FLOAT_EQ(wide.mMinor, 0.5f);
    EXPECT_FLOAT_EQ(wide.mMajor, 1.0f);
    const auto narrow = ChooseGraduationSteps(DefaultGraduationSteps(), 100.0f, 40);
    EXPECT_FLOAT_EQ(narrow.mMinor, 0.25f);
    EXPECT_FLOAT_EQ(narrow.mMajor, 0.5f);
    const auto none = ChooseGraduationSteps({0.1f, 0.2f}, 100.0f, 60);
    EXPECT_FLOAT_EQ(none.mMinor, 1.0f);
    EXPECT_FLOAT_EQ(none.mMajor, 1.0f);
    EXPECT_FLOAT_EQ(ChooseGraduationSteps({0.5f}, 100.0f, 60).mMajor, 0.5f) << "the last step is its own major";
}

TEST(TimeGraduation, LabelsAndTicks)
{
    EXPECT_EQ(Labels(ComputeGraduationTicks(Input(60, 2.0f))), (std::vector<std::string>{"0", "-", "1", "-", "2"}));
    EXPECT_EQ(Labels(ComputeGraduationTicks(Input(40, 1.5f))),
              (std::vector<std::string>{"0", "-", "0.50", "-", "1", "-", "1.50"}));
    // Every tick has room: each is labelled, 0.125 with three decimals.
    GraduationInput every = Input(10, 0.25f);
    every.mPixelsPerUnit = 100.0f;
    EXPECT_EQ(Labels(ComputeGraduationTicks(every)), (std::vector<std::string>{"0", "0.125", "0.25"}));
    const auto ticks = ComputeGraduationTicks(Input(60, 1.0f));
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].mLength, 5) << "q = 20 / 4";
    EXPECT_EQ(ticks[1].mLength, 3) << "short ticks are 0.6 q";
    EXPECT_EQ(ticks[1].mX, 50);
    EXPECT_EQ(ticks[2].mLabelBox, juce::Rectangle<int>(70, 5, 60, 15));
    GraduationInput low = Input(60, 1.0f);
    low.mHeight = 3;
    for (const auto& tick : ComputeGraduationTicks(low))
        EXPECT_EQ(tick.mLength, 0) << "below 4 pixels there are no ticks";
}

TEST_F(Axes, NewZoomTakesTheWindowWithoutEcho)
{
    auto ruler = Ruler("");
    log.mSeen.clear();
    Testing::CallSlot<void(double, double)>(*ruler, "NewZoom", 0.25, 0.5);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 4.0f);
    EXPECT_EQ(ruler->getWidth(), 400);
    EXPECT_EQ(ruler->getX(), -200);
    EXPECT_TRUE(log.mSeen.empty());
    Testing::CallSlot<void(double)>(*ruler, "AutoZoom", 0.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 1.0f);
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"ZoomChanged(1,0)"}));
    Testing::CallSlot<void(double)>(*ruler, "AutoZoom", 0.5);
    EXPECT_NEAR(ruler->GetZoom(), 1.0f / 0.525f, 1e-5f) << "half the span in about 95 % of the view";
    EXPECT_EQ(ruler->getX(), 0);
    // A double-click resets only with "zoom_reset"; with "auto_zoom_reset" it asks another widget.
    log.mSeen.clear();
    ruler->mouseDoubleClick(At(*ruler, 5.0f, 5.0f, {5.0f, 5.0f}));
    EXPECT_TRUE(log.mSeen.empty());
    auto delegating = Ruler("zoom_reset=\"1\" auto_zoom_reset=\"true\"");
    log.Connect(*delegating, "AutoZoomReset");
    log.mSeen.clear();
    delegating->mouseDoubleClick(At(*delegating, 5.0f, 5.0f, {5.0f, 5.0f}));
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"AutoZoomReset()", "ZoomChanged(1,0)"}));
}

TEST_F(Axes, TheMaximumTimeLimitsTheZoomThroughTheMinimumInterval)
{
    auto ruler = Ruler("min-time-interval=\"0.5\"");
    EXPECT_EQ(ruler->GetMaxZoom(), 40);
    ruler->NewZoom(1.0 / 30.0, 0.0);
    Testing::CallSlot<void(double)>(*ruler, "SetMaxValue", 10.0);
    EXPECT_EQ(ruler->GetMaxZoom(), 20);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 20.0f);
    ruler->SetMaxValue(20.0);
    ruler->NewZoom(1.0 / 12.0, 0.0);
    ruler->SetMaxValue(10.0);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 12.0f);
    EXPECT_NE(BuildError(R"(<timeruler max_time="1" ruler_height="2" max-zoom-factor="4" min-time-interval="1"/>)")
                  .find("TimeRuler 'W': max-zoom-factor and min-time-interval are mutually exclusive."),
              std::string::npos);
    EXPECT_NE(BuildError(R"(<timeruler ruler_height="2"/>)").find("Time Ruler - undefined max time value"),
              std::string::npos);
    EXPECT_EQ(Ruler("max-zoom-factor=\"0.5\"")->GetMaxZoom(), 1) << "a maximum below 1 is raised to 1";
}

// The rulers' creation errors are located at each ruler's own source.
TEST_F(Axes, CreationErrorsNameTheRulersSource)
{
    const std::pair<const char*, const char*> rows[] = {
        {R"(<timeruler ruler_height="2"/>)", " @ jucevelmoralib/src/widgets/TimeRuler:"},
        {R"(<timeruler max_time="1"/>)", " @ jucevelmoralib/src/widgets/TimeRuler:"},
        {R"(<syncedtimeruler ruler_height="10" resolution="16"/>)", " @ jucevelmoralib/src/widgets/SyncedTimeRuler:"},
        {R"(<syncedtimeruler ruler_height="10" length="64"/>)", " @ jucevelmoralib/src/widgets/SyncedTimeRuler:"},
    };
    for (const auto& [xml, location] : rows)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        const auto& node = *documents.back()->GetFirstElement();
        EXPECT_NE(Testing::ThrownTextAt(
                      [&] { DeclarativeUI::CreateWaveformWidget(node, xml_tools::NameOf(node), "W", shared, nullptr); })
                      .find(location),
                  std::string::npos)
            << xml;
    }
}

TEST_F(Axes, SpecificZoomLevels)
{
    struct Case
    {
        const char* text;
        std::vector<float> steps;
    };
    for (const Case& c : {Case{"1, 2.5,10", {1.0f, 2.5f, 10.0f}}, Case{"1,2.5,10", {1.0f, 2.5f, 10.0f}},
                          Case{"1;2", DefaultGraduationSteps()}, Case{"-1,2", DefaultGraduationSteps()},
                          Case{"1,2,", DefaultGraduationSteps()}})
        EXPECT_EQ(Ruler(std::string("specific-zoom-levels=\"") + c.text + "\"")->GetGraduationSteps(), c.steps)
            << c.text;
}

TEST_F(Axes, DragsScrollThenZoomAfterTheDeadZone)
{
    auto ruler = Ruler("");
    ruler->NewZoom(0.5, 0.0);
    log.mSeen.clear();
    const juce::Point<float> down{50.0f, 5.0f};
    ruler->mouseDown(At(*ruler, 50.0f, 5.0f, down));
    ruler->mouseDrag(At(*ruler, 40.0f, 5.0f, down));
    EXPECT_EQ(ruler->getX(), -10) << "a sideways drag scrolls";
    ruler->mouseDrag(At(*ruler, 40.0f, 9.0f, down));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 2.0f) << "the step reaching half the band does not zoom yet";
    ruler->mouseDrag(At(*ruler, 40.0f, 19.0f, down));
    EXPECT_NEAR(ruler->GetZoom(), 2.2f, 1e-5f) << "then 1 % a pixel";
    EXPECT_EQ(log.mSeen.size(), 3u);
    ruler->mouseUp(At(*ruler, 40.0f, 19.0f, down));
    // Below the band nothing happens.
    const float zoom = ruler->GetZoom();
    ruler->mouseDown(At(*ruler, 50.0f, 30.0f, {50.0f, 30.0f}));
    ruler->mouseDrag(At(*ruler, 50.0f, 39.0f, {50.0f, 30.0f}));
    EXPECT_FLOAT_EQ(ruler->GetZoom(), zoom);
}

TEST_F(Axes, TrackpadGesturesScrollAndZoomWhenAsked)
{
    auto plain = Ruler("");
    plain->NewZoom(0.5, 0.0);
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = -0.1f;
    plain->mouseWheelMove(At(*plain, 50.0f, 5.0f, {50.0f, 5.0f}), wheel);
    EXPECT_EQ(plain->getX(), 0) << "without trackpad-scroll the wheel only reaches the parent";
    auto ruler = Ruler("trackpad-scroll=\"1\" trackpad-zoom=\"true\"");
    ruler->NewZoom(0.5, 0.0);
    log.mSeen.clear();
    ruler->mouseWheelMove(At(*ruler, 50.0f, 5.0f, {50.0f, 5.0f}), wheel);
    EXPECT_EQ(ruler->getX(), -30);
    ruler->mouseMagnify(At(*ruler, 130.0f, 5.0f, {130.0f, 5.0f}), 2.0f);
    EXPECT_FLOAT_EQ(ruler->GetZoom(), 4.0f);
    EXPECT_EQ(ruler->getX(), -160) << "the time under the pointer stays in place";
    EXPECT_EQ(log.mSeen.size(), 2u);
}

// The one drag through the real display look-up: the strip on the virtual display.
TEST_F(Axes, ADragOnScreenFindsItsDisplay)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display";
    const auto seam = TimeRuler::SetDisplayLookup({});
    auto ruler = Ruler("");
    ruler->NewZoom(0.5, 0.0);
    strip.addToDesktop(0);
    strip.setTopLeftPosition(40, 40);
    strip.setVisible(true);
    EXPECT_TRUE(TimeRuler::FindDisplay(ruler->localPointToGlobal(juce::Point<int>(50, 5))).has_value());
    const juce::Point<float> down{50.0f, 5.0f};
    ruler->mouseDown(At(*ruler, 50.0f, 5.0f, down));
    ruler->mouseDrag(At(*ruler, 30.0f, 5.0f, down));
    EXPECT_EQ(ruler->getX(), -20);
    ruler->mouseUp(At(*ruler, 30.0f, 5.0f, down));
    strip.removeChildComponent(ruler.get());
    strip.removeFromDesktop();
    TimeRuler::SetDisplayLookup(seam);
}

TEST_F(Axes, ZoomRulerWindow)
{
    auto ruler = Make<ZoomRuler>(R"(<zoomruler display-mouse="1"/>)", 100, 20);
    log.Connect(*ruler, "ZoomChanged");
    Testing::CallSlot<void(double, double)>(*ruler, "NewZoom", 0.5, 0.75);
    EXPECT_DOUBLE_EQ(ruler->GetStart(), 0.75);
    EXPECT_DOUBLE_EQ(ruler->GetEnd(), 1.25);
    EXPECT_TRUE(log.mSeen.empty());
    ruler->ResetZoom();
    const juce::Point<float> down{50.0f, 0.0f};
    ruler->mouseDown(At(*ruler, 50.0f, 0.0f, down));
    for (int y = 20; y < 2000; y += 20)
        ruler->mouseDrag(At(*ruler, 50.0f, static_cast<float>(y), down));
    EXPECT_NEAR(ruler->GetEnd() - ruler->GetStart(), 1.0 / 512.0, 1e-12);
    EXPECT_NEAR((ruler->GetEnd() + ruler->GetStart()) / 2.0, 0.5, 1e-9) << "around the press point";
    // Dragging to the right pulls the window toward the beginning.
    ruler->NewZoom(0.5, 0.5);
    ruler->mouseDown(At(*ruler, 50.0f, 0.0f, down));
    ruler->mouseDrag(At(*ruler, 70.0f, 0.0f, down));
    EXPECT_DOUBLE_EQ(ruler->GetStart(), 0.4);
    EXPECT_DOUBLE_EQ(ruler->GetEnd(), 0.9);
    // Sideways at [0, 1] the window cannot move.
    ruler->ResetZoom();
    ruler->mouseDown(At(*ruler, 50.0f, 0.0f, down));
    log.mSeen.clear();
    ruler->mouseDrag(At(*ruler, 10.0f, 0.0f, down));
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"ZoomChanged(1,0)"}));
}

TEST(SyncedGrid, LevelsAndLabels)
{
    const std::vector<std::pair<int, std::string>> r16{{0, "1"}, {4, "1.2"}, {5, "1.2.2"}, {16, "2"}};
    for (const auto& [step, label] : r16)
        EXPECT_EQ(SyncedTimeRuler::StepLabel(step, 16), label) << step;
    EXPECT_EQ(SyncedTimeRuler::StepLabel(1, 32), "");
    EXPECT_EQ(SyncedTimeRuler::StepLabel(2, 32), "1.1.2");
    EXPECT_EQ(SyncedTimeRuler::StepLabel(8, 32), "1.2");
    EXPECT_EQ(SyncedTimeRuler::StepLabel(3, 8), "");
    EXPECT_EQ(SyncedTimeRuler::LevelOf(3, 8), 2) << "odd eighths have lines but no label";
    EXPECT_EQ(SyncedTimeRuler::LevelOf(1, 32), 4);
    EXPECT_EQ(SyncedTimeRuler::LevelOf(2, 32), 3);
    EXPECT_EQ(SyncedTimeRuler::LevelOf(8, 32), 1);
}

TEST_F(Axes, SyncedRulersByTheirParameters)
{
    generator.mParams[3] = {"res", {"32", "24", "16", "12", "8", "6", "4"}, 2.0f / 7.0f};
    auto controlled =
        Make<SyncedTimeRulerControlled>(R"(<syncedtimeruler ruler_height="10" length="64" param="3"/>)", 200, 20);
    EXPECT_EQ(controlled->GetResolution(), 16);
    EXPECT_FLOAT_EQ(controlled->GetMaxTime(), 32.0f);
    generator.mParams[3].mValue = 6.0f / 7.0f;
    controlled->OnParamChanged(3);
    EXPECT_FLOAT_EQ(controlled->GetMaxTime(), 8.0f);
    generator.mParams[3].mItems.resize(9, "x");
    generator.mParams[3].mValue = 0.99f;
    controlled->OnParamChanged(3);
    EXPECT_EQ(controlled->GetResolution(), 4) << "an index past the table is held to its end";

    EXPECT_EQ(BuildError(R"(<syncedtimeruler length="64" resolution="16"/>)"), "Time Ruler - undefined ruler height");
    EXPECT_EQ(BuildError(R"(<syncedtimeruler ruler_height="10" resolution="16"/>)"),
              "Synced Time Ruler - undefined length");
    EXPECT_EQ(BuildError(R"(<syncedtimeruler ruler_height="10" length="64"/>)"),
              "Synced Time Ruler - undefined resolution");
    EXPECT_NE(BuildError(R"(<syncedtimeruler ruler_height="10" length="64" resolution="2"/>)")
                  .find("unsupported resolution 2"),
              std::string::npos);

    generator.mParams[4] = {"sync", {"off", "on"}, 0.0f};
    auto syncable = Make<SyncableTimeRuler>(
        R"(<syncedtimeruler ruler_height="10" length="64" resolution="16"><multiple_params param="4"/><multiple_params param="3"/></syncedtimeruler>)",
        200, 20);
    EXPECT_FALSE(syncable->IsSynced());
    syncable->OnParamChanged(3);
    EXPECT_FALSE(syncable->IsSynced()) << "only the first parameter switches";
    generator.mParams[4].mValue = 0.75f;
    syncable->OnParamChanged(4);
    EXPECT_TRUE(syncable->IsSynced());
}

TEST_F(Axes, SyncedLevelsGrowWithTheWidth)
{
    auto ruler = Make<SyncedTimeRuler>(R"(<syncedtimeruler ruler_height="10" length="64" resolution="16"/>)", 100, 20);
    EXPECT_TRUE(ruler->GetLineLevels()[0]);
    EXPECT_FALSE(ruler->GetLineLevels()[1]);
    ruler->NewZoom(1.0 / 64.0, 0.0);
    EXPECT_TRUE(ruler->GetLineLevels()[1]);
    EXPECT_TRUE(ruler->GetLineLevels()[3]);
    EXPECT_TRUE(ruler->GetLabelLevels()[1]);
}

TEST_F(Axes, TimeAxesPicture)
{
    DeclarativeUI::SmartComponent row{"Row"};
    row.setSize(200, 60);
    auto time = Make<TimeRuler>(
        R"(<timeruler max_time="2" ruler_height="20" bg-color="FF202020" text-color="FFE0E0E0" marker-line-color="FF80C0FF"/>)",
        200, 20);
    auto zoom = Make<ZoomRuler>(R"(<zoomruler max-value="2" bg-color="FF303030" text-color="FFFFD080"/>)", 200, 20);
    auto grid = Make<SyncedTimeRuler>(
        R"(<syncedtimeruler ruler_height="10" length="32" resolution="16" bg-color="FF282828" text-color="FFFFFFFF" marker-line-color="FF60FF60"/>)",
        200, 20);
    for (auto* part : std::initializer_list<juce::Component*>{time.get(), zoom.get(), grid.get()})
        row.addAndMakeVisible(*part);
    zoom->setTopLeftPosition(0, 20);
    grid->setTopLeftPosition(0, 40);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(row, "waveform-time-axes"));
}
