// The end switch and the highlighted region (with a fake highlight container), and the picture of
// the fader family's painters in one frame.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/features/RangeFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class Switches : public Testing::SliderFixture
{
protected:
    Switches()
    {
        generator.mParams[1] = {"Level", {}, 0.1f};
        generator.mParams[2] = {"Power", {}, 0.0f};
    }

    std::unique_ptr<ISlider> Switch(const std::string& inAttributes = {})
    {
        return Build(R"(<slider param="1" type="switch" )" + inAttributes +
                     R"(><multiple_params param="2" title="Switch"/></slider>)");
    }
};

TEST_F(Switches, DraggingPastTheMinimumEngagesAndBackDisengages)
{
    auto slider = Switch();
    auto& feature = dynamic_cast<WithSwitch&>(*slider);
    EXPECT_FLOAT_EQ(feature.mSwitchSensitivity, 0.15f);
    Press(*slider);
    DragUp(*slider, -25.0f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    // Worth 0.1 beyond the end: not yet.
    DragUp(*slider, -50.0f);
    EXPECT_FALSE(feature.mEngaged);
    // 0.18 beyond it: engaged, and the view gives way to the switch image.
    DragUp(*slider, -70.0f);
    EXPECT_TRUE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    EXPECT_EQ(slider->mDisplayState, 1);
    DragUp(*slider, -100.0f);
    EXPECT_TRUE(feature.mEngaged);
    // Back by more than 0.15: disengaged, the value stays at the end.
    DragUp(*slider, -20.0f);
    EXPECT_FALSE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_EQ(slider->mDisplayState, 0);
    Release(*slider, -20.0f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 2", "begin 1", "end 2", "end 1"}));
}

TEST_F(Switches, ADragAfterAFaderJumpMeasuresFromThePress)
{
    // The fader before the switch takes a press beside its handle; the switch still measures the
    // drag from that press and wraps it in its own gesture.
    auto slider = Build(R"(<slider param="1" type="magneticfaderswitch" fader-size="20">)"
                        R"(<multiple_params param="2" title="Switch"/><magnet-values norm-values=""/></slider>)");
    const auto event = [&](float inY, float inDownY) {
        return MakeMouseEvent(*slider, {50.0f, inY}, juce::ModifierKeys::leftButtonModifier, {50.0f, inDownY});
    };
    // A first gesture on the handle (0.1 lies at y 162..182) ends 25 pixels up.
    slider->mouseDown(event(170.0f, 170.0f));
    slider->mouseDrag(event(145.0f, 170.0f));
    slider->mouseUp(event(145.0f, 170.0f));
    ASSERT_NEAR(Value(1), 0.2f, 1e-5f);
    generator.mGestures.clear();
    // A press beside the handle jumps to 0.75; 5 pixels up from there add 5 pixels' worth.
    slider->mouseDown(event(50.0f, 50.0f));
    ASSERT_FLOAT_EQ(Value(1), 0.75f);
    slider->mouseDrag(event(45.0f, 50.0f));
    EXPECT_NEAR(Value(1), 0.77f, 1e-5f);
    slider->mouseUp(event(45.0f, 50.0f));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));

    // A jumping click without a drag writes the switch's off value inside its gesture too.
    generator.mGestures.clear();
    generator.mParams[2].mValue = 0.5f;
    slider->mouseDown(event(180.0f, 180.0f));
    slider->mouseUp(event(180.0f, 180.0f));
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 2"}));
}

TEST_F(Switches, OutsideWritesEngageAndAClickDisengages)
{
    auto slider = Switch();
    auto& feature = dynamic_cast<WithSwitch&>(*slider);
    generator.mParams[1].mValue = 0.5f;
    generator.mParams[2].mValue = 1.0f;
    slider->UpdateFromParam(2);
    EXPECT_TRUE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    Press(*slider);
    Release(*slider);
    EXPECT_FALSE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(2), 0.0f);

    // A maximum switch engages only at 1, pushed towards the maximum.
    generator.mParams[1].mValue = 1.0f;
    auto maximum = Switch(R"(switch-on-max="true")");
    Press(*maximum);
    DragUp(*maximum, -50.0f);
    EXPECT_FALSE(dynamic_cast<WithSwitch&>(*maximum).mEngaged);
    generator.mParams[1].mValue = 1.0f;
    Release(*maximum, -50.0f);
    Press(*maximum);
    DragUp(*maximum, 50.0f);
    EXPECT_TRUE(dynamic_cast<WithSwitch&>(*maximum).mEngaged);
    Release(*maximum, 50.0f);
}

TEST_F(Switches, AClickWritesTheOffValueAndAReversedSliderSwitchesInItsOwnOrientation)
{
    // A click without movement writes the off value even when the switch is not engaged.
    auto slider = Switch(R"(switch-on-state="0.5")");
    generator.mParams[2].mValue = 0.3f;
    slider->UpdateFromParam(2);
    EXPECT_FALSE(dynamic_cast<WithSwitch&>(*slider).mEngaged);
    Press(*slider);
    Release(*slider);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);

    // Reversed, the switch value is read and written as the main value is: 1 - raw.
    generator.mParams[1].mValue = 0.5f;
    generator.mParams[2].mValue = 0.0f;
    auto reversed = Switch(R"(reverse="true" tooltip-on="Module on" tooltip-off="Module off")");
    auto& feature = dynamic_cast<WithSwitch&>(*reversed);
    reversed->UpdateFromParam(2);
    EXPECT_TRUE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(1), 1.0f); // the switch end of the reversed slider
    std::vector<ParameterInfo> infos;
    reversed->GetParameterInfos(infos);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().mText, "Module on");
    Press(*reversed);
    Release(*reversed);
    EXPECT_FALSE(feature.mEngaged);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
}

TEST_F(Switches, TooltipsAndBadConfigurations)
{
    auto slider = Switch(R"(tooltip-on="Module on" tooltip-off="Module off")");
    std::vector<ParameterInfo> infos;
    slider->GetParameterInfos(infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].mParamId, 2u);
    EXPECT_EQ(infos[0].mText, "Module off");
    generator.mParams[2].mValue = 1.0f;
    slider->GetParameterInfos(infos);
    EXPECT_EQ(infos[0].mText, "Module on");

    const std::pair<const char*, const char*> errors[] = {
        {R"(<slider param="1" type="switch" switch-on-min="true" switch-on-max="false">
               <multiple_params param="2" title="Switch"/></slider>)",
         "Can't have both switch-on-min & switch-on-max in Switch Slider s"},
        {R"(<slider param="1" type="switch"><multiple_params param="2" title="switch"/></slider>)",
         "Can't find switch parameter for component s"},
        // The image is named as written, not as its constant expands.
        {R"(<slider param="1" type="switch" switch-img="SWITCH_PICTURE"><multiple_params param="2" title="Switch"/></slider>)",
         "Can't find switch image SWITCH_PICTURE for component s"},
    };
    shared.GetStringConstants()["SWITCH_PICTURE"] = "no-such-switch.png";
    for (const auto& [xml, message] : errors)
    {
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
        EXPECT_EQ(Testing::ThrownLocation([&, &xml = xml] { Build(xml); }), "widgets/sliders/features/WithSwitch")
            << xml;
    }
}

std::vector<char> RegionBytes(float inLow, float inHigh)
{
    const float bounds[2] = {inLow, inHigh};
    std::vector<char> bytes(sizeof(bounds));
    std::memcpy(bytes.data(), bounds, sizeof(bounds));
    return bytes;
}

// The face a highlight container uses: it finds the slider's region parameter and adds a region.
struct FakeHighlightContainer
{
    explicit FakeHighlightContainer(juce::Component& ioSlider) : mTarget(dynamic_cast<Highlightable*>(&ioSlider))
    {
        if (mTarget != nullptr)
            mBoundParamId = mTarget->GetHighlightParamId();
    }
    void ClickAdd() { mTarget->AddHighlight(); }

    Highlightable* mTarget = nullptr;
    uint32_t mBoundParamId = 0;
};

class Highlights : public Testing::SliderFixture
{
protected:
    Highlights()
    {
        generator.mParams[1] = {"Level", {}, 0.9f};
        generator.mParams[3] = {"Region", {}, 0.0f, 0.0f, 8};
        generator.mParams[3].mData = RegionBytes(-1.0f, -1.0f);
        generator.mParams[4] = {"Edit", {}, 1.0f};
    }

    std::unique_ptr<ISlider> Highlight(
        const std::string& inExtra = R"(<multiple_params param="4" title="highlight-edit"/>)")
    {
        return Build(R"(<slider param="1" type="highlight"><multiple_params param="3" title="highlighted-region"/>)" +
                     inExtra + "</slider>");
    }
    WithHighlightedRegion::Region Region() const
    {
        float bounds[2] = {};
        std::memcpy(bounds, generator.mParams.at(3).mData.data(), sizeof(bounds));
        return {bounds[0], bounds[1]};
    }
    void SetRegion(ISlider& ioSlider, float inLow, float inHigh)
    {
        generator.mParams[3].mData = RegionBytes(inLow, inHigh);
        ioSlider.UpdateFromParam(3);
    }
    using Pair = WithHighlightedRegion::Region;
};

TEST_F(Highlights, TheContainerAddsTheDefaultRegionAtTheValue)
{
    auto slider = Highlight();
    FakeHighlightContainer container(*slider);
    ASSERT_NE(container.mTarget, nullptr);
    EXPECT_EQ(container.mBoundParamId, 3u);
    container.ClickAdd();
    EXPECT_EQ(Region(), Pair(0.9f, 1.0f));
    // A region exists: adding again writes nothing.
    generator.mWrites.clear();
    container.ClickAdd();
    EXPECT_TRUE(generator.mWrites.empty());
    slider->mouseDoubleClick(MakeMouseEvent(*slider, kPress));
    EXPECT_EQ(Region(), Pair(0.95f, 1.0f));

    generator.mParams[1].mValue = 0.97f;
    auto high = Highlight();
    SetRegion(*high, -1.0f, -1.0f);
    dynamic_cast<Highlightable&>(*high).AddHighlight();
    EXPECT_EQ(Region(), Pair(0.95f, 1.0f));

    // Removing writes (-1, -1) once.
    dynamic_cast<Highlightable&>(*high).RemoveHighlight();
    EXPECT_EQ(Region(), WithHighlightedRegion::kNoRegion);
    generator.mWrites.clear();
    Testing::CallSlot<void()>(*high, "RemoveHighlight");
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(Highlights, DraggedEndsKeepTheRegionAtLeastTheMinimumWide)
{
    auto slider = Highlight();
    SetRegion(*slider, 0.3f, 0.6f);
    // A plain drag moves the high end; past the low end it pushes it down, to (0, 0.05) at the bottom.
    Press(*slider);
    DragUp(*slider, -50.0f);
    EXPECT_NEAR(Region().second, 0.4f, 1e-6f);
    DragUp(*slider, -200.0f);
    EXPECT_EQ(Region(), Pair(0.0f, 0.05f));
    Release(*slider, -200.0f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 3", "end 3"}));
    EXPECT_FLOAT_EQ(Value(1), 0.9f);

    // Shift moves the low end; past the high end it pushes it up, to (0.95, 1) at the top.
    SetRegion(*slider, 0.3f, 0.6f);
    const auto shift = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier;
    Press(*slider, shift);
    DragUp(*slider, 25.0f, shift);
    EXPECT_NEAR(Region().first, 0.4f, 1e-6f);
    EXPECT_NEAR(Region().second, 0.6f, 1e-6f);
    DragUp(*slider, 300.0f, shift);
    EXPECT_NEAR(Region().first, 0.95f, 1e-6f);
    EXPECT_EQ(Region().second, 1.0f);
    // Switching ends mid-gesture restarts from the other end, where the pointer is.
    DragUp(*slider, 275.0f);
    EXPECT_EQ(Region().second, 1.0f);
    DragUp(*slider, 250.0f);
    EXPECT_NEAR(Region().second, 0.9f, 1e-6f);
    EXPECT_NEAR(Region().first, 0.85f, 1e-6f);
    Release(*slider, 250.0f);
}

TEST_F(Highlights, OnAReversedSliderTheSwitchesReadAsItsValueDoes)
{
    // Raw 1 on the edit switch reads 0 on a reversed slider: not editable, the drag edits the value.
    auto reversed = Build(R"(<slider param="1" type="highlight" reverse="true">
        <multiple_params param="3" title="highlighted-region"/><multiple_params param="4" title="highlight-edit"/></slider>)");
    SetRegion(*reversed, 0.3f, 0.6f);
    Press(*reversed);
    DragUp(*reversed, -25.0f);
    Release(*reversed, -25.0f);
    EXPECT_EQ(Region(), Pair(0.3f, 0.6f));
    EXPECT_NE(Value(1), 0.9f);
    // Raw 0 reads 1: the region's high end moves.
    generator.mParams[4].mValue = 0.0f;
    reversed->UpdateFromParam(4);
    Press(*reversed);
    DragUp(*reversed, 25.0f);
    Release(*reversed, 25.0f);
    EXPECT_NEAR(Region().second, 0.7f, 1e-6f);
}

TEST_F(Highlights, WithoutAnEditSwitchDragsEditTheValue)
{
    auto slider = Highlight("");
    SetRegion(*slider, 0.3f, 0.6f);
    Press(*slider);
    DragUp(*slider, -25.0f);
    Release(*slider, -25.0f);
    EXPECT_NEAR(Value(1), 0.8f, 1e-6f);
    EXPECT_EQ(Region(), Pair(0.3f, 0.6f));
}

TEST_F(Highlights, TheSignalReportsEditableRegionsAndBadParametersFail)
{
    auto slider = Highlight();
    auto& feature = dynamic_cast<WithHighlightedRegion&>(*slider);
    std::vector<int> reported;
    feature.mHasHighlightSignal.connect([&](int inState) { reported.push_back(inState); });
    SetRegion(*slider, 0.2f, 0.4f);
    SetRegion(*slider, 0.2f, 0.5f);
    SetRegion(*slider, -1.0f, -1.0f);
    EXPECT_EQ(reported, (std::vector<int>{1, 0}));

    generator.mParams[3].mDataSize = 4;
    EXPECT_EQ(ThrownText([&] { Highlight(); }),
              "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)s");
    EXPECT_EQ(ThrownText([&] { Build(R"(<slider param="1" type="highlight"/>)"); }),
              "WithHighlightedRegion: Can't find highlighted-region parameter for component s");
    EXPECT_EQ(Testing::ThrownLocation([&] { Build(R"(<slider param="1" type="highlight"/>)"); }),
              "widgets/sliders/features/WithHighlightedRegion");
}

struct PictureTag
{
    static constexpr std::string_view kType = "picture";
};

TEST_F(Highlights, FaderRandomBandAndRegionPicture)
{
    generator.mParams[1].mValue = 0.5f;
    generator.mParams[2] = {"Deviation", {}, 0.75f};
    generator.mParams[3].mData = RegionBytes(0.08f, 0.3f);
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<softbar param="1" horizontal="true" margin-height="6" fader-size="8" fader-color="FFE0E0E0"
                    fader-corners-size="2" rand-color="603080C0" rand-fader-color="FFF08030"
                    rand-default-value="0.25" highlight-color="FFFFFF00">
             <multiple_params param="2" title="deviation"/>
             <multiple_params param="3" title="highlighted-region"/>
             <multiple_params param="4" title="highlight-edit"/></softbar>)")));
    auto slider = BuildComposedSlider(
        &SliderCompositionDetail::Allocate<SliderComposer<SoftBar, PictureTag, WithFaderRandom, WithHighlightedRegion>>,
        *documents.back()->GetFirstElement(), "s", nullptr, shared);
    slider->setBounds(0, 0, 120, 24);
    slider->InitAfterBuild();
    slider->UpdateFromParam(2);
    slider->UpdateFromParam(3);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    slider->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "fader-random-highlight"));
}

} // namespace
