// The slider factory and compositions: views and types, the recorded kinds, how feature hooks
// combine, the two notification features, and the curve slope view with its picture.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/WidgetAttributeReader.h"
#include "jucevelmoralib/src/widgets/sliders/CurveSlopeSlider.h"
#include "jucevelmoralib/src/widgets/sliders/SliderComposer.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class SliderCompositions : public Testing::SliderFixture
{
protected:
    SliderCompositions()
    {
        generator.mParams[1] = {"Main", {}, 0.2f, 0.25f};
        generator.mParams[2] = {"Other", {}, 0.0f, 0.0f};
        generator.mParams[3] = {"Third", {}, 0.0f, 0.0f};
    }
};

TEST_F(SliderCompositions, ViewsAndTypesNameTheComposition)
{
    // element, view name, type name, recorded kind
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {R"(<slider param="1"/>)", "slider", "", "slider"},
        {R"(<slider param="1" type=""/>)", "slider", "", "slider"},
        {R"(<slider param="1" type="slider"/>)", "slider", "", "slider_slider"},
        {R"(<slider param="1" view="curveslopeslider" type="slider"/>)", "curveslopeslider", "",
         "slider_curveslopeslider"},
        {R"(<curveslopeslider param="1" view="slider"/>)", "curveslopeslider", "", "curveslopeslider"},
        {R"(<slider param="1" type="mousedownparam"><multiple_params param="2" title="mouse-down-param"/></slider>)",
         "slider", "mousedownparam", "mousedownparam_slider"},
    };
    for (const auto& [xml, view, type, kind] : cases)
    {
        shared.mRecordUsedTags = true;
        shared.mUsedTags.clear();
        auto slider = Build(xml);
        EXPECT_EQ(slider->GetViewName(), view) << xml;
        EXPECT_EQ(slider->GetTypeName(), type) << xml;
        EXPECT_EQ(shared.mUsedTags, (std::set<std::string, std::less<>>{"ISlider", kind})) << xml;
    }
    // Nothing is recorded for an element that fails.
    shared.mUsedTags.clear();
    EXPECT_FALSE(ThrownText([&] { Build(R"(<slider param="1" type="fader"/>)"); }).empty());
    EXPECT_TRUE(shared.mUsedTags.empty());
}

TEST_F(SliderCompositions, APlainSliderPaintsNothing)
{
    auto slider = Build(R"(<slider param="1"/>)", 20, 20);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colours::red);
    const juce::Image image = Testing::RenderComponent(*slider);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

// Features that record what reaches them and answer as told.
struct Probe
{
    std::vector<std::string>* mLog = nullptr;
    bool mHandles = false;
    bool mHit = true;
    float mAdjust = ISlider::kNoOverride;
    float mValue = -1.0f;
    bool mFlag = false;
    juce::Point<int> mAnchor = SliderFeature::kNoTooltipAnchor;
};

template <int N> class ProbeFeature : public SliderFeature
{
public:
    bool HandleMouseEvent(int inKind, const juce::MouseEvent&, uint32_t& ioParamId)
    {
        mProbe.mLog->push_back("feature" + std::to_string(N) + " " + std::to_string(inKind));
        if (mProbe.mHandles)
            ioParamId = 2;
        return mProbe.mHandles;
    }
    float AdjustDrag(const juce::MouseEvent&, uint32_t, float) const { return mProbe.mAdjust; }
    NewValue ComputeNewValue(uint32_t, float, float) const { return {mProbe.mValue, mProbe.mFlag}; }
    bool HitTest(int, int) const
    {
        mProbe.mLog->push_back("hit" + std::to_string(N));
        return mProbe.mHit;
    }
    juce::Point<int> GetTooltipAnchor() const override { return mProbe.mAnchor; }
    void Paint(juce::Graphics&) const { mProbe.mLog->push_back("paint" + std::to_string(N)); }

    Probe mProbe;

protected:
    ~ProbeFeature()
    {
        if (mProbe.mLog != nullptr)
            mProbe.mLog->push_back("~feature" + std::to_string(N));
    }
};

struct ProbeTag
{
    static constexpr std::string_view kType = "probe";
};

using Probed = SliderComposer<ISlider, ProbeTag, ProbeFeature<1>, ProbeFeature<2>>;

// A view that logs its teardown and its own mouse step, behind a gate the test opens or closes.
class ProbeView : public ISlider
{
public:
    using ISlider::ISlider;
    ~ProbeView() override
    {
        if (mLog != nullptr)
            mLog->push_back("~view");
    }
    bool CanFeaturesHandleMouse() const override { return mGateOpen; }
    bool HandleMouseEvent(int, const juce::MouseEvent&, uint32_t&) override
    {
        mLog->push_back("view");
        return false;
    }

    std::vector<std::string>* mLog = nullptr;
    bool mGateOpen = true;
};

using ThreeProbes = SliderComposer<ProbeView, ProbeTag, ProbeFeature<1>, ProbeFeature<2>, ProbeFeature<3>>;

class ComposedChains : public SliderCompositions
{
protected:
    ComposedChains()
    {
        mSlider = std::make_unique<ThreeProbes>("p", ISliderAttribute{}, &generator, std::vector<uint32_t>{1, 2});
        mSlider->mLog = &mLog;
        for (Probe* probe : Probes())
            probe->mLog = &mLog;
        mSlider->setSize(10, 10);
    }
    std::array<Probe*, 3> Probes()
    {
        return {&static_cast<ProbeFeature<1>&>(*mSlider).mProbe, &static_cast<ProbeFeature<2>&>(*mSlider).mProbe,
                &static_cast<ProbeFeature<3>&>(*mSlider).mProbe};
    }

    std::vector<std::string> mLog;
    std::unique_ptr<ThreeProbes> mSlider;
};

TEST_F(ComposedChains, DragAndValueAnswersFoldAsTheRulesSay)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto event = MakeMouseEvent(*mSlider, {1, 1});
    // Answers of the three probes, and the result: the first that is not exactly 1000 (NaN counts
    // as 1000); with none, exactly 1000.
    const std::pair<std::array<float, 3>, float> drags[] = {{{1000.0f, -1000.0f, 0.3f}, -1000.0f},
                                                            {{1000.0f, nan, 1000.0f}, 1000.0f},
                                                            {{nan, 0.3f, 0.5f}, 0.3f},
                                                            {{0.25f, 0.5f, 0.75f}, 0.25f},
                                                            {{1000.0f, 1000.0f, 1000.0f}, 1000.0f}};
    for (const auto& [answers, result] : drags)
    {
        for (size_t i = 0; i < 3; ++i)
            Probes()[i]->mAdjust = answers[i];
        EXPECT_EQ(mSlider->AdjustDrag(event, 1, 0.5f), result) << answers[0] << " " << answers[1];
    }

    // The first value that is not -1 (nor NaN) with its flag; else start + delta, no re-anchor.
    struct ValueCase
    {
        std::array<float, 3> mValues;
        std::array<bool, 3> mFlags;
        NewValue mResult;
    };
    const ValueCase values[] = {
        {{-1.0f, 0.3f, 0.9f}, {false, true, false}, {0.3f, true}},
        {{-1.0f, -1.0f, -1.0f}, {true, true, true}, {0.6f, false}},
        {{nan, -1.0f, 0.2f}, {true, true, false}, {0.2f, false}},
        {{0.0f, 0.3f, 0.9f}, {false, true, true}, {0.0f, false}},
    };
    for (const auto& test : values)
    {
        for (size_t i = 0; i < 3; ++i)
        {
            Probes()[i]->mValue = test.mValues[i];
            Probes()[i]->mFlag = test.mFlags[i];
        }
        const NewValue result = mSlider->ComputeNewValue(1, 0.5f, 0.1f);
        EXPECT_FLOAT_EQ(result.value, test.mResult.value) << test.mValues[0];
        EXPECT_EQ(result.reanchor, test.mResult.reanchor) << test.mValues[0];
    }
}

TEST_F(ComposedChains, TheLastAnchorWinsAndTeardownIsReversed)
{
    Probes()[0]->mAnchor = {1, 1};
    Probes()[2]->mAnchor = {3, 3};
    EXPECT_EQ(mSlider->GetTooltipPosition(), juce::Point<int>(3, 3));
    Probes()[2]->mAnchor = SliderFeature::kNoTooltipAnchor;
    EXPECT_EQ(mSlider->GetTooltipPosition(), juce::Point<int>(1, 1));

    mSlider.reset();
    EXPECT_EQ(mLog, (std::vector<std::string>{"~feature3", "~feature2", "~feature1", "~view"}));
}

TEST_F(ComposedChains, EveryHitHookIsAskedUnlessTheWholeAreaShortcutAnswers)
{
    Probes()[0]->mHit = false;
    EXPECT_FALSE(mSlider->hitTest(2, 2));
    EXPECT_EQ(mLog, (std::vector<std::string>{"hit1", "hit2", "hit3"}));

    // "alpha-hit-test" off: every point hits, no hook is asked, whatever the click flags say.
    mLog.clear();
    JuceVelmoraLib::SetAlphaHitTested(*mSlider, false);
    EXPECT_TRUE(mSlider->hitTest(2, 2));
    mSlider->setInterceptsMouseClicks(false, false);
    EXPECT_TRUE(mSlider->hitTest(2, 2));
    EXPECT_TRUE(mLog.empty());
}

TEST_F(ComposedChains, TheViewsGateKeepsMouseEventsFromTheFeatures)
{
    const auto event = MakeMouseEvent(*mSlider, {1, 1});
    uint32_t id = 1;
    Probes()[1]->mHandles = true;
    EXPECT_TRUE(mSlider->HandleMouseEvent(ISlider::MouseEventKind::Down, event, id));
    EXPECT_EQ(mLog, (std::vector<std::string>{"feature1 0", "feature2 0"}));

    mLog.clear();
    Probes()[1]->mHandles = false;
    EXPECT_FALSE(mSlider->HandleMouseEvent(ISlider::MouseEventKind::Move, event, id));
    EXPECT_EQ(mLog, (std::vector<std::string>{"feature1 6", "feature2 6", "feature3 6", "view"}));

    mLog.clear();
    mSlider->mGateOpen = false;
    Probes()[0]->mHandles = true;
    EXPECT_FALSE(mSlider->HandleMouseEvent(ISlider::MouseEventKind::Down, event, id));
    EXPECT_EQ(mLog, (std::vector<std::string>{"view"}));
}

TEST_F(SliderCompositions, FeatureHooksCombineInTheirOrder)
{
    std::vector<std::string> log;
    Probed slider("p", ISliderAttribute{}, &generator, {1, 2});
    auto& first = static_cast<ProbeFeature<1>&>(slider).mProbe;
    auto& second = static_cast<ProbeFeature<2>&>(slider).mProbe;
    first.mLog = second.mLog = &log;
    const auto event = MakeMouseEvent(slider, {1, 1});

    // The first feature that handles an event stops it, and chooses the parameter.
    first.mHandles = true;
    uint32_t id = 1;
    EXPECT_TRUE(slider.HandleMouseEvent(ISlider::MouseEventKind::Down, event, id));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"feature1 0"}));
    first.mHandles = false;
    log.clear();
    EXPECT_FALSE(slider.HandleMouseEvent(ISlider::MouseEventKind::Up, event, id));
    EXPECT_EQ(log, (std::vector<std::string>{"feature1 1", "feature2 1"}));

    // Drag sensitivity: 1000 passes on; -1000 keeps the default and inverts it.
    struct AdjustCase
    {
        float mFirst, mSecond, mSensitivity;
    };
    for (const auto& test : {AdjustCase{1000.0f, 1000.0f, 0.004f}, AdjustCase{1000.0f, -1000.0f, -0.004f},
                             AdjustCase{0.5f, 0.25f, 0.5f}, AdjustCase{1000.0f, 0.25f, 0.25f}})
    {
        first.mAdjust = test.mFirst;
        second.mAdjust = test.mSecond;
        EXPECT_FLOAT_EQ(slider.GetDragSensitivity(event, 1, 0.2f), test.mSensitivity) << test.mFirst;
    }

    // New values: -1 passes on; with no answer the view's start + delta.
    struct ValueCase
    {
        float mFirst, mSecond, mResult;
    };
    for (const auto& test : {ValueCase{-1.0f, -1.0f, 0.3f}, ValueCase{-1.0f, 0.9f, 0.9f}, ValueCase{0.1f, 0.9f, 0.1f}})
    {
        first.mValue = test.mFirst;
        second.mValue = test.mSecond;
        EXPECT_FLOAT_EQ(slider.ComputeNewValue(1, 0.2f, 0.1f).value, test.mResult) << test.mFirst;
    }

    // The last feature that gives a tooltip anchor wins; none gives the component's own.
    EXPECT_EQ(slider.GetTooltipPosition(), SliderFeature::kNoTooltipAnchor);
    first.mAnchor = {1, 2};
    second.mAnchor = {3, 4};
    EXPECT_EQ(slider.GetTooltipPosition(), juce::Point<int>(3, 4));
    second.mAnchor = SliderFeature::kNoTooltipAnchor;
    EXPECT_EQ(slider.GetTooltipPosition(), juce::Point<int>(1, 2));

    // Features paint after the view; display state 1 leaves the view out, not them.
    log.clear();
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics graphics(image);
    slider.mDisplayState = 1;
    slider.Paint(graphics);
    EXPECT_EQ(log, (std::vector<std::string>{"paint1", "paint2"}));

    // The attribute map is the view's with the type as a constant.
    EXPECT_EQ(slider.GetAttributesMap().GetName(), "slider");
}

TEST_F(SliderCompositions, TheMouseUpNotifierWritesTheSecondaryParameterOnceAtRelease)
{
    auto slider =
        Build(R"(<slider param="1" type="mouseupnotifier"><multiple_params param="2" title="secondary"/></slider>)");
    Press(*slider);
    DragUp(*slider, 50);
    DragUp(*slider, 100); // 0.2 + 0.4
    EXPECT_TRUE(WritesTo(2).empty());
    Release(*slider, 100);
    const auto writes = WritesTo(2);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NEAR(writes[0], 0.6f, 1e-5f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // A double-click gives the secondary parameter the default, and the slider resets itself.
    slider->mouseDoubleClick(MakeMouseEvent(*slider, {50, 100}));
    EXPECT_FLOAT_EQ(Value(2), 0.25f);
    EXPECT_FLOAT_EQ(Value(1), 0.25f);

    // Reversed, the target still receives the default itself.
    auto reversed = Build(
        R"(<slider param="1" reverse="true" type="mouseupnotifier"><multiple_params param="2" title="secondary"/></slider>)");
    reversed->mouseDoubleClick(MakeMouseEvent(*reversed, {50, 100}));
    EXPECT_FLOAT_EQ(Value(2), 0.25f);

    EXPECT_EQ(ThrownText([&] { Build(R"(<slider param="1" type="mouseupnotifier"/>)"); }),
              "(s) WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

TEST_F(SliderCompositions, TheMouseDownParameterIsOneWhileTheButtonIsDown)
{
    auto slider = Build(R"(<slider param="1" type="mousedownparam"><multiple_params param="2" title="a"/>
        <multiple_params param="3" title="mouse-down-param"/></slider>)");
    Press(*slider);
    EXPECT_EQ(WritesTo(3), (std::vector<float>{1.0f}));
    DragUp(*slider, 10);
    Release(*slider, 10);
    EXPECT_EQ(WritesTo(3), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_TRUE(WritesTo(2).empty());
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    generator.mWrites.clear();
    slider->mouseEnter(MakeMouseEvent(*slider, {1, 1}, {}));
    slider->mouseMove(MakeMouseEvent(*slider, {2, 2}, {}));
    slider->mouseDoubleClick(MakeMouseEvent(*slider, {2, 2}));
    slider->mouseExit(MakeMouseEvent(*slider, {2, 2}, {}));
    EXPECT_TRUE(WritesTo(3).empty());

    // Reversed, the parameter still reads 1 while the button is down.
    auto reversed = Build(R"(<slider param="1" reverse="true" type="mousedownparam">
        <multiple_params param="3" title="mouse-down-param"/></slider>)");
    generator.mWrites.clear();
    Press(*reversed);
    Release(*reversed);
    EXPECT_EQ(WritesTo(3), (std::vector<float>{1.0f, 0.0f}));

    EXPECT_EQ(ThrownText([&] { Build(R"(<slider param="1" type="mousedownparam"/>)"); }),
              "(s) WithNotifyOnMouseUp requires a multiple-param with title \"mouse-down-param\" ");
}

TEST_F(SliderCompositions, TheCurveSlopeDrawsInACentredSquare)
{
    auto slider = Build(R"(<curveslopeslider param="1" reverse="false"/>)", 100, 60);
    auto& curve = dynamic_cast<CurveSlopeSlider&>(*slider);
    // Rising replaces "reverse".
    EXPECT_TRUE(curve.mReverse);
    generator.mParams[1].mValue = 0.0f; // v' = 1: bent towards the top-left corner
    auto geometry = curve.ComputeGeometry();
    EXPECT_EQ(geometry.mStart, juce::Point<float>(26, 54));
    EXPECT_EQ(geometry.mEnd, juce::Point<float>(74, 6));
    EXPECT_EQ(geometry.mControl, juce::Point<float>(26, 6));
    EXPECT_FLOAT_EQ(geometry.mStroke, 4.0f);

    auto falling = Build(R"(<curveslopeslider param="1" rising="false" reverse="true" margin="40"/>)", 100, 60);
    auto& fallingCurve = dynamic_cast<CurveSlopeSlider&>(*falling);
    EXPECT_FALSE(fallingCurve.mReverse);
    // A margin beyond half the side mirrors the square through the centre.
    geometry = fallingCurve.ComputeGeometry();
    EXPECT_EQ(geometry.mStart, juce::Point<float>(60, 40));
    EXPECT_EQ(geometry.mEnd, juce::Point<float>(40, 20));
    EXPECT_EQ(geometry.mControl, juce::Point<float>(60, 20));

    // Built, it keeps its height, and a disabled slider shows the normal cursor.
    slider->InitAfterBuild();
    EXPECT_EQ(slider->mBuildHeight, 60);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    slider->setEnabled(false);
    EXPECT_EQ(slider->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(SliderCompositions, TheCurveTakesTheComponentsTextColourInEveryState)
{
    auto slider = Build(R"(<curveslopeslider param="1"/>)", 100, 60);
    auto& curve = dynamic_cast<CurveSlopeSlider&>(*slider);
    // No text colour anywhere: the curve is invisible.
    EXPECT_EQ(curve.CurveColour(), juce::Colour(0x00000000u));
    slider->SetTextColour(juce::Colour(0xFF40C0F0u));
    slider->GetDisableDrawable().SetTextColour(juce::Colour(0xFFFF0000u));
    slider->setEnabled(false);
    EXPECT_EQ(curve.CurveColour(), juce::Colour(0xFF40C0F0u));
}

TEST_F(SliderCompositions, CurveSlopePicture)
{
    generator.mParams[1].mValue = 0.25f;
    auto slider = Build(R"(<curveslopeslider param="1"/>)", 100, 60);
    slider->SetTextColour(juce::Colour(0xFF40C0F0u));
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF202020u));
    slider->InitAfterBuild();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "curve-slope-slider"));
}

TEST(SliderElements, TheBuilderBuildsSliderElementsThroughTheFactory)
{
    JuceVelmoraLib::IPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root("root");
    root.setSize(200, 100);
    Testing::WithFakeParameters<UIBuilder> builder(presets, midi, &root, 0);
    builder.generator.mParams[1] = {"Main", {}, 0.5f, 0.0f};
    builder.generator.mParams[2] = {"Other"};
    builder.GetShared().SetSyntaxVersion(2);
    builder.GetShared().mRecordUsedTags = true;
    auto document = xml_tools::ParseString(R"(<components>
        <slider title="notify" param="1" type="mouseupnotifier" x="0" y="0" w="20" h="50">
            <multiple_params param="2" title="secondary"/></slider>
        <curveslopeslider title="curve" param="1" x="20" y="0" w="40" h="30"/>
        </components>)");
    builder.BuildComponentsNode(*document.GetFirstElement(), root, 0);

    auto* notify = dynamic_cast<ISlider*>(builder.GetComponent("notify"));
    auto* curve = dynamic_cast<CurveSlopeSlider*>(builder.GetComponent("curve"));
    ASSERT_NE(notify, nullptr);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(notify->GetTypeName(), "mouseupnotifier");
    EXPECT_EQ(notify->GetParamSlots().size(), 2u);
    // Built: the height the views scale with is kept.
    EXPECT_EQ(notify->mBuildHeight, 50);
    EXPECT_EQ(curve->mBuildHeight, 30);
    for (const char* kind : {"ISlider", "mouseupnotifier_slider", "curveslopeslider"})
        EXPECT_EQ(builder.GetShared().mUsedTags.count(kind), 1u) << kind;
}

} // namespace
