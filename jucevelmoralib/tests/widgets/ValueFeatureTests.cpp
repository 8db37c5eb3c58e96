// The secondary parameter edited with a modifier, the ghost span, and the parameter sum.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/features/ValueFeatures.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class ValueFeatures : public Testing::SliderFixture
{
protected:
    ValueFeatures()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.25f, 0.5f, 0, 0, "250 Hz"};
        generator.mParams[2] = {"Resonance", {}, 0.5f, 0.0f, 0, 0, "50 %"};
    }

    std::unique_ptr<ISlider> Double(const std::string& inAttributes = {})
    {
        return Build(R"(<slider param="1" type="double" )" + inAttributes +
                     R"(><multiple_params param="2" title="secondary"/></slider>)");
    }
};

TEST_F(ValueFeatures, AModifiedDragEditsTheSecondaryParameter)
{
    auto slider = Double();
    Press(*slider, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(slider->mParamIdxToPaint, 1u);
    DragUp(*slider, 50.0f, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    // The release carries no modifier: the gesture begun on the secondary parameter still ends.
    Release(*slider, 50.0f);
    EXPECT_EQ(slider->mParamIdxToPaint, 0u);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 2", "end 2"}));

    // A plain drag edits the primary parameter.
    generator.mGestures.clear();
    Press(*slider);
    DragUp(*slider, 25.0f);
    Release(*slider, 25.0f);
    EXPECT_FLOAT_EQ(Value(1), 0.35f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(ValueFeatures, DoubleClicksAndFineDragsChooseTheirParameter)
{
    auto slider = Double(R"(show-both-params="true")");
    auto& secondary = dynamic_cast<WithSecondaryParam&>(*slider);
    uint32_t id = 1;
    secondary.HandleMouseEvent(ISlider::MouseEventKind::DoubleClick, MakeMouseEvent(*slider, kPress, {}), id);
    EXPECT_EQ(id, 1u);
    secondary.HandleMouseEvent(ISlider::MouseEventKind::DoubleClick,
                               MakeMouseEvent(*slider, kPress, juce::ModifierKeys::shiftModifier), id);
    EXPECT_EQ(id, 2u);
    // Showing both, a modified press keeps painting the primary.
    Press(*slider, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(slider->mParamIdxToPaint, 0u);
    Release(*slider);

    // The secondary keeps the plain sensitivity, except with ctrl, where the slider's rules apply.
    EXPECT_FLOAT_EQ(secondary.AdjustDrag(MakeMouseEvent(*slider, kPress, juce::ModifierKeys::shiftModifier), 2, 0.5f),
                    0.004f);
    EXPECT_FLOAT_EQ(secondary.AdjustDrag(MakeMouseEvent(*slider, kPress, juce::ModifierKeys::ctrlModifier), 2, 0.5f),
                    ISlider::kNoOverride);
    EXPECT_FLOAT_EQ(secondary.AdjustDrag(MakeMouseEvent(*slider, kPress, {}), 1, 0.5f), ISlider::kNoOverride);
}

TEST_F(ValueFeatures, TheTooltipListsTheSecondaryParameterUnlessHidden)
{
    std::vector<ParameterInfo> infos;
    Double()->GetParameterInfos(infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].mParamId, 2u);
    EXPECT_EQ(infos[1].mTitle, "Resonance");
    EXPECT_EQ(infos[1].mText, "50 %");
    Double(R"(hide-secondary-tooltip="true")")->GetParameterInfos(infos);
    EXPECT_EQ(infos.size(), 1u);
    EXPECT_EQ(ThrownText([&] { Build(R"(<slider param="1" type="double"/>)"); }),
              "(s) WithSecondaryParam requires a multiple-param with title \"secondary\" ");
    EXPECT_EQ(Testing::ThrownLocation([&] { Build(R"(<slider param="1" type="double"/>)"); }),
              "widgets/sliders/features/WithSecondaryParam");
}

// A view that records what the features ask it to paint.
class PaintRecorder : public ISlider
{
public:
    using ISlider::ISlider;
    static constexpr std::string_view kViewName = "recorder";

    void PaintValueSpan(juce::Graphics&, juce::Colour inColour, juce::Colour inOverlay, bool, float inFrom,
                        float inLength) override
    {
        std::ostringstream text;
        text << "span " << inColour.toDisplayString(true) << "/" << inOverlay.toDisplayString(true) << " " << inFrom
             << " " << inLength;
        mLog.push_back(text.str());
    }
    void PaintValueMarker(juce::Graphics&, juce::Colour inColour, juce::Colour inOverlay, uint32_t inId,
                          float inValue) override
    {
        std::ostringstream text;
        text << "marker " << inColour.toDisplayString(true) << "/" << inOverlay.toDisplayString(true) << " " << inId
             << " " << inValue;
        mLog.push_back(text.str());
    }

    std::vector<std::string> mLog;
};

struct GhostTag
{
    static constexpr std::string_view kType = "ghost";
};

TEST_F(ValueFeatures, TheGhostSpansFromTheValueToTheGhostValue)
{
    generator.mParams[1].mValue = 0.8f;
    SliderComposer<PaintRecorder, GhostTag, WithGhost> slider("g", ISliderAttribute{}, &generator, {1});
    slider.setSize(100, 20);
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Graphics graphics(image);
    slider.Paint(graphics);
    EXPECT_TRUE(slider.mLog.empty());
    slider.SetGhostValue(0.3f);
    slider.Paint(graphics);
    // Learning veils the span with the main parameter's learn colour.
    Testing::Learnable(slider).SetLearnModeOn(true);
    slider.Paint(graphics);
    const std::string learn = juce::Colour(MidiAssignable::kFreeColour).toDisplayString(true).toStdString();
    EXPECT_EQ(slider.mLog,
              (std::vector<std::string>{"span 3FFFFFFF/00FFFFFF 0.8 -0.5", "span 3FFFFFFF/" + learn + " 0.8 -0.5"}));
}

class ParameterSums : public ValueFeatures
{
protected:
    ParameterSums()
    {
        generator.mParams[1] = {"Result", {}, 0.0f};
        generator.mParams[2] = {"Base", {}, 0.3f};
        generator.mParams[3] = {"Offset", {}, 0.75f};
    }

    std::unique_ptr<ISlider> Sum(const std::string& inAttributes = {})
    {
        return Build(R"(<slider param="1" type="parametersum" )" + inAttributes + R"(>
                          <multiple_params param="2" title="sum-base"/>
                          <multiple_params param="3" title="sum-offset"/>
                          <multiple_params param="1" title="sum-result"/></slider>)");
    }
    // A parameter changed from outside, and the slider told of it.
    void Change(ISlider& ioSlider, uint32_t inId, float inValue)
    {
        generator.mParams[inId].mValue = inValue;
        ioSlider.UpdateFromParam(inId);
    }
};

TEST_F(ParameterSums, TheSumHoldsWhicheverPartChanges)
{
    auto slider = Sum();
    Change(*slider, 3, 0.75f);
    EXPECT_NEAR(Value(1), 0.8f, 1e-6f);
    Change(*slider, 1, 0.9f);
    EXPECT_NEAR(Value(3), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(Value(2), 0.3f);
    Change(*slider, 2, 0.5f);
    EXPECT_NEAR(Value(3), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(Value(1), 0.9f);
}

TEST_F(ParameterSums, OffsetTypesReadAndWriteAsInversePairs)
{
    struct Case
    {
        const char* mType;
        float mBase, mOffsetParam, mResult;
    };
    const Case cases[] = {
        // The sum is clamped into the range.
        {"positive", 0.7f, 0.6f, 1.0f},
        {"negative", 0.7f, 0.6f, 0.3f},
        {"bipolar", 0.7f, 0.25f, 0.2f},
    };
    for (const auto& test : cases)
    {
        auto slider = Sum(std::string("sum-offset-type=\"") + test.mType + "\"");
        generator.mParams[2].mValue = test.mBase;
        Change(*slider, 3, test.mOffsetParam);
        EXPECT_NEAR(Value(1), test.mResult, 1e-6f) << test.mType;
        // Writing the offset back gives the parameter it was read from.
        generator.mWrites.clear();
        slider->UpdateFromParam(2);
        if (test.mResult > 0.0f && test.mResult < 1.0f)
        {
            EXPECT_NEAR(Value(3), test.mOffsetParam, 1e-6f) << test.mType;
        }
    }
}

TEST_F(ParameterSums, BusyControllersAndBadConfigurations)
{
    const std::pair<const char*, const char*> errors[] = {
        {R"(<slider param="1" type="parametersum" sum-offset-type="Bipolar">
               <multiple_params param="2" title="sum-base"/><multiple_params param="3" title="sum-offset"/></slider>)",
         "(s) WithParamSum invalid offset type Bipolar"},
        {R"(<slider param="1" type="parametersum"><multiple_params param="2" title="sum-base"/></slider>)",
         "(s) WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\""},
    };
    for (const auto& [xml, message] : errors)
    {
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
        EXPECT_EQ(Testing::ThrownLocation([&, &xml = xml] { Build(xml); }), "widgets/sliders/features/WithParamSum")
            << xml;
    }

    // The result defaults to the first parameter.
    auto slider = Build(R"(<slider param="1" type="parametersum"><multiple_params param="2" title="sum-base"/>
                               <multiple_params param="3" title="sum-offset"/></slider>)");
    Change(*slider, 3, 0.75f);
    EXPECT_NEAR(Value(1), 0.8f, 1e-6f);

    // While the main parameter's controller is busy, only offset changes act.
    generator.mParams[1].mBusy = true;
    Change(*slider, 2, 0.1f);
    EXPECT_FLOAT_EQ(Value(3), 0.75f);
    Change(*slider, 3, 0.5f);
    EXPECT_NEAR(Value(1), 0.1f, 1e-6f);
}

} // namespace
