// The pads and strips: the XY pad and its pin, the gliding parameter pin, the ribbon, the vocal
// filter's disc and the modulation curve's handles.

#include "jucevelmoralib/src/widgets/curves/ModulationCurve.h"
#include "jucevelmoralib/src/widgets/curves/VocalFilter.h"
#include "jucevelmoralib/src/widgets/curves/XYPad.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::ModulationCurve;
using JuceVelmoraLib::Ribbon;
using JuceVelmoraLib::VocalFilterComponentXY;
using JuceVelmoraLib::XYPad;
using JuceVelmoraLib::XYParameterPin;

namespace {

class Pads : public Testing::DirectEditorFixture
{
protected:
    // A 20 x 20 pin; X is parameter 1, Y parameter 2, Lock parameter 3 when asked for.
    std::unique_ptr<XYPad> Pad(const std::string& inAttributes, bool inWithLock = false)
    {
        std::string xml = "<xypad title=\"P\" " + inAttributes + R"(>
            <multiple_params param="1" title="XYPad X"/><multiple_params param="2" title="XYPad Y"/>)";
        if (inWithLock)
            xml += R"(<multiple_params param="3" title="XYPad Lock"/>)";
        xml += R"(<smartcomponent title="P Pin" x="0" y="0" w="20" h="20"/></xypad>)";
        return Make<XYPad>(xml, 200, 100);
    }
};

} // namespace

TEST_F(Pads, APressPutsThePinsCentreUnderTheMouseWithoutAGesture)
{
    struct Case
    {
        juce::Point<float> mAt;
        float mX, mY;
        juce::Point<int> mPin;
    };
    const Case cases[] = {
        {{100.0f, 50.0f}, 0.5f, 0.5f, {90, 40}},
        {{5.0f, 95.0f}, 0.0f, 0.0f, {0, 80}},
        {{250.0f, -10.0f}, 1.0f, 1.0f, {180, 0}},
    };
    for (const Case& c : cases)
    {
        auto pad = Pad("");
        Press(*pad, c.mAt);
        EXPECT_FLOAT_EQ(Value(1), c.mX) << c.mAt.toString();
        EXPECT_FLOAT_EQ(Value(2), c.mY) << c.mAt.toString();
        EXPECT_EQ(pad->GetPin()->getPosition(), c.mPin) << c.mAt.toString();
        Release(*pad, c.mAt, c.mAt);
    }
    EXPECT_TRUE(generator.mGestures.empty()) << "the pad writes without gestures";
}

TEST_F(Pads, WithoutJumpToMouseOnlyAPressOnThePinDrags)
{
    SetValue(1, 0.5f);
    SetValue(2, 0.5f);
    auto pad = Pad(R"(jump-to-mouse="false")");
    pad->LayoutChildren();
    Press(*pad, {10.0f, 10.0f});
    Drag(*pad, {10.0f, 10.0f}, {40.0f, 10.0f});
    EXPECT_TRUE(generator.mWrites.empty()) << "a press beside the pin moves nothing";
    Release(*pad, {10.0f, 10.0f}, {40.0f, 10.0f});
    Press(*pad, {100.0f, 50.0f});
    Drag(*pad, {100.0f, 50.0f}, {190.0f, 50.0f});
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
}

TEST_F(Pads, ThePinHidesOnlyWhenNotForcedAndTheLockIsBoundAndOff)
{
    {
        auto pad = Pad(R"(force-lock="0")");
        EXPECT_FALSE(pad->GetPin()->isVisible()) << "hidden after loading";
        Press(*pad, {100.0f, 50.0f});
        Release(*pad, {100.0f, 50.0f}, {100.0f, 50.0f});
        EXPECT_TRUE(pad->GetPin()->isVisible()) << "no lock parameter: it stays";
    }
    SetValue(3, 0.0f);
    auto pad = Pad(R"(force-lock="0")", true);
    Press(*pad, {100.0f, 50.0f});
    EXPECT_TRUE(pad->GetPin()->isVisible());
    Release(*pad, {100.0f, 50.0f}, {100.0f, 50.0f});
    EXPECT_FALSE(pad->GetPin()->isVisible()) << "unlocked: hidden at the release";
    SetValue(3, 1.0f);
    pad->UpdateFromParam(3);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    SetValue(3, 0.0f);
    Testing::CallSlot<void(int)>(*pad, "ForceLock", 0);
    EXPECT_FALSE(pad->GetPin()->isVisible());
    Testing::CallSlot<void(int)>(*pad, "ForceLock", 1);
    EXPECT_TRUE(pad->GetPin()->isVisible());
    Testing::CallSlot<void(int)>(*pad, "OpenOrClosePin", 0);
    EXPECT_TRUE(pad->GetPin()->isVisible()) << "forced: it stays";
    EXPECT_NE(BuildError(R"(<xypad title="P"><multiple_params param="1" title="XYPad X"/></xypad>)"), "");
    EXPECT_EQ(BuildError(R"(<xypad title="P"><multiple_params param="1" title="XYPad X"/>
                            <multiple_params param="2" title="XYPad Y"/></xypad>)"),
              "XYPad P: needs to have a Pin smartcomponent called \"P Pin\" inside it.");
}

TEST_F(Pads, APadWithoutAHoverOverlayWarnsWithItsSourcePosition)
{
    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kWarning);
    auto pad = Pad("");
    const std::string expected = "XYPad P has no hovered pin overlay, if you want to add one, put a smartcomponent "
                                 "called \"P Pin Hover\"";
    const auto lines = log.Lines();
    const auto hit =
        std::find_if(lines.begin(), lines.end(),
                     [&](const std::string& inLine) { return inLine.find(expected) != std::string::npos; });
    ASSERT_NE(hit, lines.end());
    EXPECT_NE(hit->find("XYPad.cpp:"), std::string::npos) << *hit;
    EXPECT_NE(hit->find("[UpdateAfterChildrenLoading] "), std::string::npos) << *hit;
}

TEST_F(Pads, AParameterPinGlidesAndLandsExactlyWhenItsTimeIsUp)
{
    auto area = Make<DeclarativeUI::SmartComponent>(
        R"(<smartcomponent title="area"><xyparameterpin title="pin" x="0" y="0" w="20" h="20" time-ms="200">
               <multiple_params param="1"/><multiple_params param="2"/></xyparameterpin></smartcomponent>)",
        200, 100);
    auto* pin = dynamic_cast<XYParameterPin*>(area->GetChild("pin", false));
    ASSERT_NE(pin, nullptr);
    auto now = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
    pin->SetClock([&] { return now; });
    pin->UpdateFromParam(1);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 80)) << "the first placement is immediate";
    SetValue(1, 1.0f);
    pin->UpdateFromParam(1);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 80));
    ASSERT_TRUE(pin->GetTimer()->isTimerRunning());
    now += std::chrono::milliseconds(100);
    pin->GetTimer()->timerCallback();
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(90, 80));
    now += std::chrono::milliseconds(100);
    pin->GetTimer()->timerCallback();
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(180, 80));
    EXPECT_FALSE(pin->GetTimer()->isTimerRunning());
}

TEST_F(Pads, AParameterPinDraggedPastTheEdgeStaysAtIt)
{
    auto area = Make<DeclarativeUI::SmartComponent>(
        R"(<smartcomponent title="area"><xyparameterpin title="pin" x="0" y="0" w="20" h="20">
               <multiple_params param="1"/><multiple_params param="2"/></xyparameterpin></smartcomponent>)",
        200, 100);
    auto* pin = dynamic_cast<XYParameterPin*>(area->GetChild("pin", false));
    ASSERT_NE(pin, nullptr);
    pin->InitAfterAllGUILoaded(shared);
    pin->UpdateFromParam(1);
    Press(*pin, {5.0f, 5.0f});
    Drag(*pin, {5.0f, 5.0f}, {305.0f, 5.0f});
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(180, 80));
    std::vector<DeclarativeUI::ParameterInfo> infos;
    pin->GetParameterInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mText, "X:1.000, Y:0.000");
}

TEST_F(Pads, TheRibbonSpringsBackToTheCentreAndHidesASecondLater)
{
    auto ribbon = Make<Ribbon>(R"(<ribbon param="1" image=""/>)", 201, 20);
    Press(*ribbon, {100.0f, 10.0f});
    Drag(*ribbon, {100.0f, 10.0f}, {150.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(1), 0.625f);
    Release(*ribbon, {100.0f, 10.0f}, {150.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(1), 0.5f) << "released: back at the centre";
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    ribbon->UpdateFromParam(1);
    EXPECT_TRUE(ribbon->IsShown());
    ribbon->timerCallback();
    EXPECT_FALSE(ribbon->IsShown());

    Press(*ribbon, {2.0f, 10.0f});
    Drag(*ribbon, {2.0f, 10.0f}, {230.0f, 10.0f});
    EXPECT_FLOAT_EQ(Value(1), 1.0f) << "a press in the left 2 % counts as the edge";
    Release(*ribbon, {2.0f, 10.0f}, {230.0f, 10.0f});

    auto narrow = Make<Ribbon>(R"(<ribbon param="2" image=""/>)", 1, 20);
    SetValue(2, 0.5f);
    Press(*narrow, {0.0f, 10.0f});
    Drag(*narrow, {0.0f, 10.0f}, {0.0f, 10.0f});
    EXPECT_EQ(WritesTo(2), std::vector<float>{}) << "a one-pixel ribbon has no span to slide over";
    EXPECT_NE(BuildError(R"(<ribbon param="1"/>)"), "");
}

TEST_F(Pads, TheVocalFilterHoldsThePointInsideItsDisc)
{
    Testing::DesktopLock lock;
    struct Case
    {
        int mWidth, mHeight;
        juce::Point<float> mTo;
        float mX, mYParam;
    };
    const Case cases[] = {
        {200, 200, {190.0f, 100.0f}, 0.95f, 0.5f},
        {200, 200, {200.0f, 200.0f}, 0.85355f, 0.14645f},
        // Past the shorter side the point leaves 0..1, and the parameter is given it as it is.
        {300, 100, {150.0f, 200.0f}, 0.5f, -0.366025f},
    };
    for (const Case& c : cases)
    {
        auto filter = Make<VocalFilterComponentXY>(
            R"(<vocalfilter><multiple_params param="1"/><multiple_params param="2"/></vocalfilter>)", c.mWidth,
            c.mHeight);
        filter->addToDesktop(0);
        filter->setVisible(true);
        Press(*filter, {100.0f, 100.0f});
        Drag(*filter, {100.0f, 100.0f}, c.mTo);
        EXPECT_NEAR(Value(1), c.mX, 1e-4f) << c.mTo.toString();
        EXPECT_NEAR(Value(2), c.mYParam, 1e-4f) << c.mTo.toString();
        Release(*filter, {100.0f, 100.0f}, c.mTo);
        filter->removeFromDesktop();
    }
}

TEST_F(Pads, TheVocalFilterShowsThePointItsParametersHoldWhenItsPanelIsShown)
{
    // A panel shown or hidden tells its own component, not the filter inside it.
    Testing::DesktopLock lock;
    DeclarativeUI::SmartComponent panel("panel");
    panel.setBounds(0, 0, 200, 200);
    auto filter = Make<VocalFilterComponentXY>(
        R"(<vocalfilter><multiple_params param="1"/><multiple_params param="2"/></vocalfilter>)", 200, 200);
    panel.addAndMakeVisible(*filter);
    panel.addToDesktop(0);
    panel.setVisible(false);
    SetValue(1, 0.2f);
    SetValue(2, 0.9f);
    filter->UpdateFromParam(1);
    panel.setVisible(true);
    ASSERT_TRUE(filter->isShowing());
    EXPECT_FLOAT_EQ(filter->GetX(), 0.2f);
    EXPECT_FLOAT_EQ(filter->GetY(), 1.0f - 0.9f);
    panel.removeFromDesktop();
}

TEST_F(Pads, InitCurrentXYMovesOnlyAFreshPointOffTheCentre)
{
    SetValue(1, 0.5f);
    SetValue(2, 0.5f);
    auto filter = Make<VocalFilterComponentXY>(
        R"(<vocalfilter><multiple_params param="1"/><multiple_params param="2"/></vocalfilter>)", 200, 200);
    Testing::CallSlot<void()>(*filter, "initcurrentxy");
    EXPECT_FLOAT_EQ(Value(1), 0.6f);
    EXPECT_FLOAT_EQ(Value(2), 0.4f);
    generator.mWrites.clear();
    Testing::CallSlot<void()>(*filter, "initcurrentxy");
    EXPECT_TRUE(generator.mWrites.empty());

    // A preset loaded while the filter was not on screen set the point: it is not fresh.
    auto hidden = Make<VocalFilterComponentXY>(
        R"(<vocalfilter><multiple_params param="1"/><multiple_params param="2"/></vocalfilter>)", 200, 200);
    ASSERT_FALSE(hidden->isShowing());
    SetValue(1, 0.2f);
    SetValue(2, 0.9f);
    hidden->UpdateFromParam(1);
    generator.mWrites.clear();
    Testing::CallSlot<void()>(*hidden, "initcurrentxy");
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
}

TEST_F(Pads, InitCurrentXYWaitsWhileTheBuildersPresetManagerLoads)
{
    struct LoadingPresets : JuceVelmoraLib::IPresetManager
    {
        bool IsLoading() const override { return mLoading; }
        bool mLoading = true;
    } presets;
    Testing::FakeMidiAssignmentManager midi;
    DeclarativeUI::SmartComponent root("root");
    Testing::WithFakeParameters<DeclarativeUI::UIBuilder> builder(presets, midi, &root, 0);
    builder.generator.mStoreWrites = true;
    builder.generator.mParams[1].mValue = 0.5f;
    builder.generator.mParams[2].mValue = 0.5f;
    VocalFilterComponentXY filter("vf", {1, 2}, &builder);
    Testing::CallSlot<void()>(filter, "initcurrentxy");
    EXPECT_TRUE(builder.generator.mWrites.empty()) << "a preset or state is being loaded";
    presets.mLoading = false;
    Testing::CallSlot<void()>(filter, "initcurrentxy");
    EXPECT_FLOAT_EQ(builder.generator.mParams[1].mValue, 0.6f);
    EXPECT_FLOAT_EQ(builder.generator.mParams[2].mValue, 0.4f);
}

TEST_F(Pads, TheModulationCurveWindowPlacesItsHandlesOnTheirRoundedPixels)
{
    auto curve = Make<ModulationCurve>("<modulation-curve>" + ParamList(1, 4) + "</modulation-curve>", 111, 121);
    // (1 + 0.055) x 110 / 1.1 is 105.5, which rounds up to 106.
    EXPECT_EQ(curve->ToPixels({1.0f, 0.5f}).x, 106);
    EXPECT_EQ(curve->ToPixels({0.0f, 0.5f}).x, 6);
}

TEST_F(Pads, TheModulationCurveReportsTheFirstFaultyColourInItsOrder)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(line-color="nosuch1" background-color="nosuch2" arrow-color="nosuch3")", "nosuch1"},
        {R"(background-color="nosuch2" arrow-color="nosuch3")", "nosuch2"},
    };
    for (const auto& [attributes, named] : cases)
    {
        const std::string error =
            BuildError(std::string("<modulation-curve ") + attributes + ">" + ParamList(1, 4) + "</modulation-curve>");
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

TEST_F(Pads, TheModulationCurveGrabsTheNearestHandleAndClampsItsDrags)
{
    for (uint32_t i = 1; i <= 4; ++i)
        SetValue(i, 0.5f);
    // 110 x 120 pixels make one pixel 0.01 curve units: x = -0.055 + px / 100, y = 1.1 - py / 100.
    auto curve = Make<ModulationCurve>("<modulation-curve>" + ParamList(1, 4) + "</modulation-curve>", 110, 120);
    const auto pixel = [&](float inX, float inY)
    { return juce::Point<float>(std::round((inX + 0.055f) * 100.0f), std::round((1.1f - inY) * 100.0f)); };
    Press(*curve, pixel(0.5f, 0.9f));
    EXPECT_EQ(curve->GetGrabbedHandle(), -1) << "0.4 from the control point";
    Release(*curve, pixel(0.5f, 0.9f), pixel(0.5f, 0.9f));
    EXPECT_TRUE(generator.mWrites.empty());

    Press(*curve, pixel(1.0f, 0.6f));
    EXPECT_EQ(curve->GetGrabbedHandle(), 3);
    EXPECT_NEAR(Value(4), 0.6f, 0.01f) << "the handle jumps to the pointer";
    Drag(*curve, pixel(1.0f, 0.6f), {pixel(1.0f, 0.6f).x, -30.0f});
    EXPECT_FLOAT_EQ(Value(4), 1.0f) << "above the curve space is 1";
    Release(*curve, pixel(1.0f, 0.6f), {pixel(1.0f, 0.6f).x, -30.0f});
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 4", "end 4"}));

    SetValue(4, 0.95f);
    curve->UpdateFromParam(4);
    Press(*curve, pixel(1.0f, 1.08f));
    EXPECT_EQ(curve->GetGrabbedHandle(), 3);
    EXPECT_NEAR(Value(4), 1.08f, 1e-5f) << "a press in the top margin writes the pointer unclamped";
    Drag(*curve, pixel(1.0f, 1.08f), pixel(1.0f, 1.05f));
    EXPECT_FLOAT_EQ(Value(4), 1.0f) << "the drag that follows clamps";
    Release(*curve, pixel(1.0f, 1.08f), pixel(1.0f, 1.05f));
}

// The four values are read back as the parameters hold them; only the pixel conversion keeps to the
// int range.
TEST_F(Pads, TheModulationCurveReadsItsValuesUnclamped)
{
    auto curve = Make<ModulationCurve>("<modulation-curve>" + ParamList(1, 4) + "</modulation-curve>", 110, 120);
    SetValue(1, 1.25f);
    SetValue(2, -0.5f);
    SetValue(3, 2.0f);
    SetValue(4, std::numeric_limits<float>::quiet_NaN());
    curve->UpdateFromParam(1);
    EXPECT_FLOAT_EQ(curve->GetStart(), 1.25f);
    EXPECT_FLOAT_EQ(curve->GetControl().x, -0.5f);
    EXPECT_FLOAT_EQ(curve->GetControl().y, 2.0f);
    EXPECT_TRUE(std::isnan(curve->GetEnd()));
    EXPECT_EQ(curve->ToPixels({1.0f, curve->GetEnd()}).y, 0);
    EXPECT_EQ(curve->ToPixels({1e30f, -1e30f}), juce::Point<int>(2147483520, 2147483520));
    juce::Image image(juce::Image::ARGB, 110, 120, true);
    juce::Graphics g(image);
    curve->paintEntireComponent(g, false);
}
