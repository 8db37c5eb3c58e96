// The slider core: attributes, drags, gestures, value writing, resets, the wheel, value texts and
// tooltips, on sliders built from GUI elements over fake parameters.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

using Mods = juce::ModifierKeys;

class Sliders : public Testing::SliderFixture
{
protected:
    Sliders()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.3f, 0.5f};
        generator.mParams[2] = {"Second", {}, 0.2f, 0.75f};
        generator.mParams[5] = {"Shape", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f};
        generator.mParams[3] = {"Three", {"x", "y", "z"}, 0.0f, 0.0f};
    }

    // Connects a recorder to one of the slider's signals by name.
    template <class Signature, class F> void Listen(ISlider& ioSlider, const std::string& inName, F inRecord)
    {
        SignalInfo info;
        ASSERT_TRUE(ioSlider.GetSignal(inName, info)) << inName;
        connections.push_back(boost::any_cast<boost::signals2::signal<Signature>*>(info.value)->connect(inRecord));
    }

    std::vector<boost::signals2::scoped_connection> connections;
};

TEST_F(Sliders, AnElementWithoutSliderAttributesHasTheDefaults)
{
    auto slider = Build(R"(<slider param="1"/>)");
    EXPECT_EQ(slider->mDragDirection, ISliderAttribute::DragDirection::kVertical);
    EXPECT_FALSE(slider->mReverse);
    EXPECT_FLOAT_EQ(slider->mSensitivity, 0.004f);
    EXPECT_FLOAT_EQ(slider->mFineSensitivity, 0.00025f);
    EXPECT_TRUE(slider->mFineTune);
    EXPECT_TRUE(slider->mUnboundedDrag);
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::kClick);
    EXPECT_EQ(slider->mSnapToPrecision, ISliderAttribute::SnapToPrecision::kAll);
    EXPECT_TRUE(slider->mSliderTooltip);
    EXPECT_FALSE(slider->mHasOwnMapping);
    EXPECT_FALSE(slider->mHasCustomResetValue);
    EXPECT_EQ(slider->mMappingPrecision, -1);
    EXPECT_EQ(slider->GetViewName(), "slider");
    EXPECT_EQ(slider->GetTypeName(), "");
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.3f);
    EXPECT_FLOAT_EQ(slider->mGuiOldValueNormalized, 0.3f);
}

TEST_F(Sliders, AttributesComeFromTheElementOrItsStyle)
{
    auto style = xml_tools::ParseString(R"(<s horizontal="true" mapping-precision="2" sensitivity="0.01"/>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    shared.GetDoubleConstants()["ON"] = 1.0;
    auto slider = Build(R"(<slider param="1" predefined-style="S" reverse="ON" hover-animation="2"
        drag-release-pos="value" snap-to-precision="main" custom-reset-value="0.25"
        mapping="linear" mapping-min="20" mapping-max="x" show-standard-tooltip="Cut: @"/>)");
    EXPECT_TRUE(slider->IsHorizontal());
    EXPECT_TRUE(slider->mReverse);
    EXPECT_TRUE(slider->mHoverAnimation);
    EXPECT_FLOAT_EQ(slider->mSensitivity, 0.01f);
    EXPECT_FLOAT_EQ(slider->mFineSensitivity, 0.01f * 0.0625f);
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::kValue);
    EXPECT_EQ(slider->mSnapToPrecision, ISliderAttribute::SnapToPrecision::kMain);
    EXPECT_TRUE(slider->mHasCustomResetValue);
    EXPECT_FLOAT_EQ(slider->mCustomResetValue, 0.25f);
    EXPECT_TRUE(slider->mHasOwnMapping);
    EXPECT_TRUE(slider->mHasOwnPrecision);
    // A number that is no plain decimal reads as 0.
    EXPECT_FLOAT_EQ(slider->mMapping.GetMin(), 20.0f);
    EXPECT_FLOAT_EQ(slider->mMapping.GetMax(), 0.0f);
    EXPECT_EQ(slider->mMapping.GetPrecision(), 2);
    EXPECT_EQ(slider->mStandardTooltipText, "Cut: @");

    EXPECT_FALSE(Build(R"(<slider param="1" hover-animation="0.0"/>)")->mHoverAnimation);
}

TEST_F(Sliders, BadElementsFailWithTheirTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<slider param="1" snap-to-precision="ALL"/>)", "Unknown value for snap-to-precision: ALL"},
        {R"(<slider param="1" drag-release-pos="x"/>)", "slider: unknown drag-release-pos : 'x'"},
        {R"(<curveslopeslider param="1" drag-release-pos="Click"/>)",
         "curveslopeslider: unknown drag-release-pos : 'Click'"},
        {R"(<slider param="1" mapping="linear"/>)", "Attribute (mapping-min) required not defined"},
        {R"(<slider param="1" mapping-min="0"/>)", "Attribute (mapping-max) required not defined"},
        {R"(<slider param="1" view="knobx"/>)", "ISlider: view unknown:'knobx'"},
        {R"(<slider param="1" view="CurveSlopeSlider"/>)", "ISlider: view unknown:'CurveSlopeSlider'"},
        {R"(<slider param="1" type="randomfaderandtooltip"/>)",
         "ISlider: slider unknown. view:'slider', type='randomfaderandtooltip'"},
        // Every view tag has its row now; the image view asks for its strip.
        {R"(<imageslider param="1"/>)", "s: Attribute (image) required not defined"},
        // Several faults: the one read first is told, in the order of the settings.
        {R"(<slider param="1" horizontal="sideways" reverse="maybe"/>)",
         "Invalid argument for attribute horizontal in node slider: required one of 0, false, 1, true instead of : "
         "sideways"},
        {R"(<slider param="1" fine-sensitivity="fine" value-wrap="maybe"/>)",
         "Unknown constant: fine in expression:\nfine\n^\n"},
        {R"(<slider param="1" mapping="linear" automatic-reset-ms="soon"/>)",
         "Attribute (mapping-min) required not defined"},
        {R"(<slider param="1" snap-to-precision="ALL" discrete-value-offset="x"/>)",
         "Unknown value for snap-to-precision: ALL"},
    };
    for (const auto& [xml, text] : cases)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), text) << xml;
}

// Pointer travel upwards from the press, and the value after each step.
struct DragCase
{
    const char* mName;
    const char* mXml;
    float mStart;
    std::vector<std::pair<float, float>> mSteps;
};

TEST_F(Sliders, DragTable)
{
    const DragCase cases[] = {
        {"unbounded", R"(<slider param="1"/>)", 0.3f, {{100, 0.7f}, {200, 1.0f}, {190, 0.96f}}},
        {"bounded",
         R"(<slider param="1" unbounded-drag="false"/>)",
         0.3f,
         {{100, 0.7f}, {200, 1.0f}, {190, 1.0f}, {170, 0.98f}}},
        {"absolute drags come back", R"(<slider param="1"/>)", 0.3f, {{50, 0.5f}, {-25, 0.2f}, {0, 0.3f}}},
        {"reversed raises the slider value", R"(<slider param="1" reverse="true"/>)", 0.3f, {{25, 0.2f}}},
        {"wrap", R"(<slider param="1" value-wrap="true" unbounded-drag="false"/>)", 0.9f, {{50, 0.1f}, {0, 0.9f}}},
        {"follow mouse", R"(<slider param="1" follow-mouse="true" sensitivity="1"/>)", 0.3f, {{20, 0.4f}}},
    };
    for (const auto& test : cases)
    {
        generator.mParams[1].mValue = test.mStart;
        auto slider = Build(test.mXml);
        Press(*slider);
        for (const auto& [pixels, expected] : test.mSteps)
        {
            DragUp(*slider, pixels);
            EXPECT_NEAR(Value(1), expected, 1e-5f) << test.mName << " at " << pixels;
        }
        Release(*slider);
    }
}

TEST_F(Sliders, TheFineModifierSwitchesSensitivityWithoutAJump)
{
    for (const auto fine : {Mods(Mods::leftButtonModifier | Mods::ctrlModifier), Mods(Mods::rightButtonModifier)})
    {
        generator.mParams[1].mValue = 0.3f;
        auto slider = Build(R"(<slider param="1"/>)");
        Press(*slider);
        DragUp(*slider, 40);
        EXPECT_NEAR(Value(1), 0.46f, 1e-5f);
        DragUp(*slider, 50, fine);
        EXPECT_NEAR(Value(1), 0.46f + 10 * 0.00025f, 1e-5f) << fine.getRawFlags();
        // Released again, the drag stays incremental: 10 more pixels at the normal rate.
        DragUp(*slider, 60);
        EXPECT_NEAR(Value(1), 0.4625f + 0.04f, 1e-5f);
        Release(*slider);
    }
}

TEST_F(Sliders, ListParametersStepByTheirNumberOfValues)
{
    // 0.02 / 4 per pixel: 50 pixels between two values, each value's bin 40 pixels wide.
    auto slider = Build(R"(<slider param="5"/>)");
    Press(*slider);
    const std::pair<float, float> steps[] = {{39, 0.0f}, {41, 0.25f}, {79, 0.25f}, {81, 0.5f}, {200, 1.0f}};
    for (const auto& [pixels, expected] : steps)
    {
        DragUp(*slider, pixels);
        EXPECT_FLOAT_EQ(Value(5), expected) << pixels;
    }
    Release(*slider);

    generator.mParams[6] = {"Many", std::vector<std::string>(100, "v")};
    auto many = Build(R"(<slider param="6"/>)");
    EXPECT_FLOAT_EQ(many->GetDragSensitivity(MakeMouseEvent(*many, {}), 6, 0.0f), 0.0666667f / 99.0f);
}

TEST_F(Sliders, EachDragIsOneHostGesture)
{
    auto slider = Build(R"(<slider param="1"/>)");
    Press(*slider);
    DragUp(*slider, 10);
    DragUp(*slider, 20);
    Release(*slider, 20);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Disabled during the drag: the release still ends the gesture, and writes nothing more.
    generator.mGestures.clear();
    Press(*slider);
    DragUp(*slider, 30);
    slider->setEnabled(false);
    const float before = Value(1);
    DragUp(*slider, 60);
    EXPECT_EQ(Value(1), before);
    Release(*slider, 60);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    slider->setEnabled(true);

    // Deleted while pressed.
    generator.mGestures.clear();
    Press(*slider);
    slider.reset();
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
}

// While a kind of assignment the parameter accepts has its mode on, the press and the drag belong
// to it and the value stays.
TEST_F(Sliders, AnAssignmentModeTakesThePressAndTheDrag)
{
    for (const Testing::AssignmentModeCase& c : Testing::kAssignmentModes)
    {
        generator.mParams[1].mValue = 0.3f;
        auto slider = Build(R"(<slider param="1"/>)");
        MidiAssignable& record = Testing::Learnable(*slider);
        (record.*c.mSwitch)(true);
        Press(*slider);
        DragUp(*slider, 50);
        Release(*slider, 50);
        EXPECT_EQ(Value(1) == 0.3f, c.mTaken) << c.mName;
        (record.*c.mSwitch)(false);
        generator.mParams[1].mValue = 0.3f;
        Press(*slider);
        DragUp(*slider, 50);
        Release(*slider, 50);
        EXPECT_NE(Value(1), 0.3f) << c.mName << " off";
    }
}

TEST_F(Sliders, ReleaseWarpsThePointerByTheReleasePosition)
{
    // A slider 150 high pressed at (50, 100).
    const std::tuple<const char*, float, juce::Point<int>, bool> cases[] = {
        {"click", 50, {50, 100}, true},
        {"middle", 50, {50, 75}, true},
        {"clip-to-bounds", 50, {50, 100}, false},
        // Less than 4 pixels: back to the press.
        {"value", 3, {50, 100}, true},
        // The handle at 0.7: thickness 150 * 8 / 150, centre y (150 - 8) * 0.3 + 4.
        {"value", 100, {50, 47}, true},
    };
    for (const auto& [where, pixels, position, use] : cases)
    {
        generator.mParams[1].mValue = 0.3f;
        auto slider = Build(std::string(R"(<slider param="1" drag-release-pos=")") + where + "\"/>", 100, 150);
        slider->InitAfterBuild();
        slider->setTopLeftPosition(10, 20);
        warps.clear();
        Press(*slider);
        DragUp(*slider, pixels);
        Release(*slider, pixels);
        ASSERT_EQ(warps.size(), 1u) << where;
        EXPECT_EQ(warps[0].mUsePosition, use) << where;
        if (use)
        {
            EXPECT_EQ(warps[0].mPosition, position.translated(10, 20)) << where << " " << pixels;
        }
    }
    // Never built (height 0 kept), the handle still scales with the current height.
    generator.mParams[1].mValue = 0.3f;
    auto unbuilt = Build(R"(<slider param="1" drag-release-pos="value"/>)", 100, 150);
    warps.clear();
    Press(*unbuilt);
    DragUp(*unbuilt, 100);
    Release(*unbuilt, 100);
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].mPosition, juce::Point<int>(50, 47));

    // Without a drag the pointer goes back where it was pressed.
    auto slider = Build(R"(<slider param="1" drag-release-pos="middle"/>)");
    warps.clear();
    Press(*slider);
    Release(*slider);
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_FALSE(warps[0].mUsePosition);
}

TEST_F(Sliders, WritesSnapToTheDisplayPrecisionAndKeepTheFineDigits)
{
    auto& cutoff = generator.mParams[1];
    cutoff.mMapping.SetRange(0.0f, 100.0f);
    cutoff.mMapping.SetPrecision(1, 3);
    cutoff.mValue = 0.1234f; // 12.34: 0.04 below the display precision
    auto slider = Build(R"(<slider param="1"/>)");
    Press(*slider);
    EXPECT_NEAR(slider->GetFineRemainder(), 0.04f, 1e-5f);
    slider->ApplyMainValue(0.5f);
    EXPECT_NEAR(Value(1) * 100.0f, 50.04f, 1e-3f);

    // A drag at the normal sensitivity writes at the fine precision.
    DragUp(*slider, 10); // 0.1234 + 0.04
    EXPECT_NEAR(Value(1) * 100.0f, 16.34f, 1e-3f);
    Release(*slider);

    // A double-click clears the remainder and writes the default at the display precision.
    cutoff.mDefault = 0.4567f;
    slider->mouseDoubleClick(MakeMouseEvent(*slider, {50, 100}));
    EXPECT_EQ(slider->GetFineRemainder(), 0.0f);
    EXPECT_NEAR(Value(1) * 100.0f, 45.7f, 1e-3f);

    auto plain = Build(R"(<slider param="1" snap-to-precision="none"/>)");
    plain->ApplyMainValue(0.12345f);
    EXPECT_FLOAT_EQ(Value(1), 0.12345f);
}

TEST_F(Sliders, DiscreteWritesRoundToAnIndexAndSayWhichOne)
{
    auto slider = Build(R"(<slider param="3"/>)");
    std::vector<int> indexes;
    Listen<void(int)>(*slider, "DiscreteParameterValueChanged", [&](int inIndex) { indexes.push_back(inIndex); });
    std::vector<std::pair<double, double>> scaled;
    Listen<void(double, double)>(*slider, "ValueScaledChanged",
                                 [&](double inId, double inValue) { scaled.emplace_back(inId, inValue); });
    EXPECT_FLOAT_EQ(slider->ApplyValue(3, slider->mMapping, false, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(slider->ApplyValue(3, slider->mMapping, false, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(slider->ApplyValue(3, slider->mMapping, false, 0.1f), 0.0f);
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(WritesTo(3), (std::vector<float>{0.5f, 1.0f, 0.0f}));
    ASSERT_EQ(scaled.size(), 3u);
    EXPECT_EQ(scaled[1], (std::pair<double, double>{3.0, 1.0}));
}

TEST_F(Sliders, AutomaticResetGlidesToTheDefaultWithoutAGesture)
{
    generator.mParams[1].mValue = 0.3f;
    auto slider = Build(R"(<slider param="1" automatic-reset-ms="100"/>)");
    Press(*slider);
    DragUp(*slider, 100); // 0.7
    Release(*slider, 100);
    generator.mWrites.clear();
    generator.mGestures.clear();
    std::vector<int> intervals{slider->mResetTimer.getTimerInterval()};
    for (int tick = 0; tick < 10; ++tick)
    {
        ASSERT_TRUE(slider->mResetTimer.isTimerRunning()) << tick;
        slider->mResetTimer.timerCallback();
        intervals.push_back(slider->mResetTimer.isTimerRunning() ? slider->mResetTimer.getTimerInterval() : 0);
    }
    const auto writes = WritesTo(1);
    ASSERT_EQ(writes.size(), 10u);
    EXPECT_NEAR(writes.front(), 0.5f + 0.9f * 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(writes.back(), 0.5f);
    EXPECT_EQ(intervals, (std::vector<int>{10, 1, 10, 10, 10, 10, 10, 10, 10, 10, 0}));
    EXPECT_TRUE(generator.mGestures.empty());
    // Reversed, the glide still ends at the parameter's own default.
    generator.mParams[2].mValue = 0.2f;
    auto reversed = Build(R"(<slider param="2" reverse="true" automatic-reset-ms="30"/>)");
    Press(*reversed);
    DragUp(*reversed, 50);
    Release(*reversed, 50);
    while (reversed->mResetTimer.isTimerRunning())
        reversed->mResetTimer.timerCallback();
    EXPECT_FLOAT_EQ(Value(2), 0.75f);
}

TEST_F(Sliders, APressDuringTheAutomaticResetTakesTheValueOver)
{
    generator.mParams[1].mValue = 0.3f;
    auto slider = Build(R"(<slider param="1" automatic-reset-ms="100"/>)");
    Press(*slider);
    DragUp(*slider, 100); // 0.7
    Release(*slider, 100);
    slider->mResetTimer.timerCallback();
    slider->mResetTimer.timerCallback();
    const float held = Value(1);
    ASSERT_NEAR(held, 0.5f + 0.8f * 0.2f, 1e-5f);
    // Grabbed again mid-glide: the glide stops, and the drag goes on from where the hand took it.
    generator.mWrites.clear();
    Press(*slider);
    for (int tick = 0; tick < 10 && slider->mResetTimer.isTimerRunning(); ++tick)
        slider->mResetTimer.timerCallback();
    EXPECT_FLOAT_EQ(Value(1), held);
    DragUp(*slider, 10);
    EXPECT_NEAR(Value(1), held + 0.04f, 1e-5f);
    EXPECT_EQ(WritesTo(1).size(), 1u);
    Release(*slider, 10);
}

TEST_F(Sliders, TheWheelDragsTwentyPixelsPerUnitAfterAnAnchoringNotch)
{
    generator.mParams[1].mValue = 0.3f;
    auto slider = Build(R"(<slider param="1" use-wheel="true"/>)");
    std::vector<int> directions;
    Listen<void(int)>(*slider, "MouseWheelMove", [&](int inUp) { directions.push_back(inUp); });
    slider->mouseEnter(MakeMouseEvent(*slider, {50, 100}, Mods()));
    juce::MouseWheelDetails notch{0.0f, 0.2f, false, false, false};
    int64_t time = 1000;
    const auto turn = [&](float inDelta)
    {
        notch.deltaY = inDelta;
        slider->mouseWheelMove(MakeMouseEvent(*slider, {50, 100}, Mods(), {50, 100}, ++time), notch);
    };
    turn(0.2f);
    EXPECT_FLOAT_EQ(Value(1), 0.3f);
    turn(0.2f);
    EXPECT_NEAR(Value(1), 0.316f, 1e-6f);
    turn(-0.2f);
    EXPECT_NEAR(Value(1), 0.3f, 1e-6f);
    EXPECT_EQ(directions, (std::vector<int>{1, 1, 0}));
    // The same event twice and inertial events are ignored.
    slider->mouseWheelMove(MakeMouseEvent(*slider, {50, 100}, Mods(), {50, 100}, time), notch);
    notch.isInertial = true;
    turn(0.2f);
    EXPECT_EQ(directions.size(), 3u);

    // A discrete wheel on a list moves one item.
    auto list = Build(R"(<slider param="5" use-wheel="true" discrete-wheel="true"/>)");
    notch.isInertial = false;
    notch.deltaY = 0.5f;
    list->mouseWheelMove(MakeMouseEvent(*list, {50, 100}, Mods(), {50, 100}, ++time), notch);
    EXPECT_FLOAT_EQ(Value(5), 0.25f);
}

TEST_F(Sliders, MappedValuesKeepOnlyTheFineDigitsThatAreNotZero)
{
    // precision, fine precision, value, text
    const std::tuple<int, int, float, const char*> cases[] = {
        {1, 3, 12.5f, "12.5"},    {1, 3, 12.537f, "12.537"}, {1, 3, 12.5004f, "12.5"},
        {-1, -1, 0.25f, "0.250"}, {0, 2, 3.0f, "3"},         {2, 1, 3.14159f, "3.14"},
    };
    for (const auto& [precision, fine, value, text] : cases)
    {
        MappingTools::PotardMappingVariant mapping;
        mapping.SetPrecision(precision, fine);
        EXPECT_EQ(ISlider::FormatMappedValue(mapping, 2, value), text) << value;
    }
}

TEST_F(Sliders, ValueTextsOfListsAndTooltipTemplates)
{
    generator.mParams[3].mValue = 0.5f;
    generator.mParams[3].mIndex = 1;
    auto slider = Build(R"(<slider param="3" discrete-value-offset="1"/>)");
    EXPECT_EQ(slider->GetValueText(3), "2");
    EXPECT_EQ(slider->GetDisplayText(3, true, true, 2), "y");
    EXPECT_FLOAT_EQ(slider->GetMappedValue(3), 2.0f);
    generator.mParams[3].mValue = 0.0f;
    EXPECT_EQ(Build(R"(<slider param="3" reverse="true"/>)")->GetValueText(3), "2");

    generator.mParams[1].mValue = 0.25f;
    generator.mParams[1].mValueText = "1.2 kHz";
    const std::pair<const char*, std::vector<std::string>> tooltips[] = {
        {R"(<slider param="1" show-standard-tooltip="Cutoff: @"/>)", {"Cutoff: 1.2 kHz"}},
        {R"(<slider param="1" show-standard-tooltip="@ and @"/>)", {"1.2 kHz and @"}},
        {R"(<slider param="1" show-standard-tooltip="no sign"/>)", {"1.2 kHz"}},
        {R"(<slider param="1" show-standard-tooltip="Cutoff: @" slider-tooltip="false"/>)", {}},
    };
    for (const auto& [xml, texts] : tooltips)
    {
        std::vector<ParameterInfo> infos;
        Build(xml)->GetParameterInfos(infos);
        std::vector<std::string> actual;
        for (const auto& info : infos)
            actual.push_back(info.mText);
        EXPECT_EQ(actual, texts) << xml;
    }
    EXPECT_EQ(Build(R"(<slider param="1"/>)")->GetDisplayText(IViewControlled::kNoParamId, true, true, 3), "0.250");
}

TEST_F(Sliders, MovingInTheParentFollowsTheRawValue)
{
    // element, raw value, expected top-left in a 200 x 100 parent, from (77, 33)
    const std::tuple<const char*, float, juce::Point<int>> cases[] = {
        {R"(<slider param="1" move-in-parent="true" horizontal="true"/>)", 0.25f, {45, 33}},
        {R"(<slider param="1" move-in-parent="true" horizontal="true" reverse="true"/>)", 0.0f, {0, 33}},
        {R"(<slider param="1" move-in-parent="true"/>)", 0.25f, {77, 60}},
    };
    for (const auto& [xml, raw, position] : cases)
    {
        SmartComponent parent("parent");
        parent.setSize(200, 100);
        generator.mParams[1].mValue = 0.9f;
        auto slider = Build(xml, 20, 20);
        parent.addAndMakeVisible(*slider);
        slider->setTopLeftPosition(77, 33);
        generator.mParams[1].mValue = raw;
        slider->UpdateFromParam(1);
        EXPECT_EQ(slider->getPosition(), position) << xml;
        parent.removeChildComponent(slider.get());
    }
}

TEST_F(Sliders, AMovedSliderKeepsItsPlaceWhenTheParentLaysOutAgain)
{
    // element, placement mode, expected top-left in a 200 x 100 parent at UI scale 1.5, from (77, 33)
    const std::tuple<const char*, int32_t, juce::Point<int>> cases[] = {
        {R"(<slider param="1" move-in-parent="true" horizontal="true"/>)", kRelative, {45, 33}},
        {R"(<slider param="1" move-in-parent="true" horizontal="true"/>)", kUIScaled, {45, 33}},
        {R"(<slider param="1" move-in-parent="true"/>)", kUIScaled, {77, 60}},
    };
    for (const auto& [xml, mode, position] : cases)
    {
        SCOPED_TRACE(std::string(xml) + (mode == kUIScaled ? " by the UI scale" : " relative"));
        JuceVelmoraLib::VelmoraContext context;
        context.mUIScale = 1.5f;
        SmartComponent parent("parent");
        parent.SetContext(&context);
        parent.setSize(200, 100);
        generator.mParams[1].mValue = 0.9f;
        auto built = Build(xml, 20, 20);
        built->setTopLeftPosition(77, 33);
        built->SetPlacementMode(mode);
        ISlider* slider = parent.AddSmartChild(std::move(built));
        parent.addAndMakeVisible(*slider);
        ChildEntry& entry = parent.GetChildEntries().front();
        entry.mRelative = {77.0 / 200.0, 33.0 / 100.0, 20.0 / 200.0, 20.0 / 100.0};
        entry.mUnscaled = {77.0 / 1.5, 33.0 / 1.5, 20.0 / 1.5, 20.0 / 1.5};
        generator.mParams[1].mValue = 0.25f;
        slider->UpdateFromParam(1);
        ASSERT_EQ(slider->getPosition(), position);
        parent.LayoutChildren();
        EXPECT_EQ(slider->getPosition(), position) << "after the parent's next layout";
    }
}

TEST_F(Sliders, HoverFadesInAndOutInSevenTicks)
{
    auto slider = Build(R"(<slider param="1" hover-animation="1"/>)");
    const auto run = [&]
    {
        int ticks = 0;
        while (slider->mHoverTimer.isTimerRunning() && ticks < 20)
        {
            slider->mHoverTimer.timerCallback();
            ++ticks;
        }
        return ticks;
    };
    slider->mouseEnter(MakeMouseEvent(*slider, {1, 1}, Mods()));
    EXPECT_EQ(run(), 7);
    EXPECT_FLOAT_EQ(slider->mHoverAmount, 1.0f);
    slider->mouseExit(MakeMouseEvent(*slider, {1, 1}, Mods()));
    EXPECT_EQ(run(), 7);
    EXPECT_FLOAT_EQ(slider->mHoverAmount, 0.0f);
}

TEST_F(Sliders, TheAttributeMapReadsAndWritesTheFields)
{
    auto slider = Build(R"(<slider param="1"/>)");
    const auto& map = slider->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "slider");
    const auto set = [&](std::string_view inName, const std::string& inText)
    {
        const auto& definition = map.GetAttribute(inName);
        definition.mSetter(*slider, definition.mParser ? definition.mParser(inText, "s")
                                                       : JuceVelmoraLib::AttributeValue(inText));
    };
    set("drag-release-pos", "middle");
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::kMiddle);
    EXPECT_EQ(ThrownText([&] { set("drag-release-pos", "Middle"); }), "s: unknown drag-release-pos : 'Middle'");
    set("horizontal", "true");
    EXPECT_TRUE(slider->IsHorizontal());
    set("show-standard-tooltip", "Q: @");
    EXPECT_EQ(slider->mStandardTooltipText, "Q: @");
    EXPECT_EQ(JuceVelmoraLib::AttributeCast<bool>(map.GetAttribute("unbounded-drag").mGetter(*slider)), true);
    // Compositions add the type as a constant on top of their view's map.
    auto curve = Build(R"(<curveslopeslider param="1"/>)");
    const auto& curveMap = curve->GetAttributesMap();
    EXPECT_EQ(curveMap.GetName(), "curveslopeslider");
    EXPECT_EQ(JuceVelmoraLib::AttributeCast<std::string>(curveMap.GetAttribute("type").mGetter(*curve)), "");
    EXPECT_EQ(JuceVelmoraLib::AttributeCast<float>(curveMap.GetAttribute("margin").mGetter(*curve)), 6.0f);
    EXPECT_NO_THROW(curveMap.GetAttribute("drag-release-pos"));
}

TEST_F(Sliders, SlotsChangeSettingsAndSurviveBadIndexes)
{
    auto slider = Build(R"(<slider param="1" use-wheel="true"/>)");
    const auto call = [&](const std::string& inSlot, int inValue)
    {
        SignalInfo info;
        ASSERT_TRUE(slider->GetSlot(inSlot, info)) << inSlot;
        boost::any_cast<std::function<void(int)>>(info.value)(inValue);
    };
    call("DisableWheel", 1);
    EXPECT_FALSE(slider->mUseWheel);
    call("Reverse", 1);
    EXPECT_TRUE(slider->mReverse);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.3f);
    // An index past the list is logged, and the slider keeps its painted value.
    call("SetParamIdxToPaint", -1);
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.3f);
    // Called directly, the missing controller reaches the caller; an update for another id only returns.
    const auto badIndex = static_cast<size_t>(static_cast<int64_t>(-1));
    EXPECT_EQ(ThrownText([&] { slider->SetParamIdxToPaint(badIndex); }),
              "IViewControlled: out of range ParameterController index " + std::to_string(badIndex));
    EXPECT_NO_THROW(slider->UpdateFromParam(1));
    EXPECT_FLOAT_EQ(slider->mPaintedValue, 0.3f);
}

} // namespace
