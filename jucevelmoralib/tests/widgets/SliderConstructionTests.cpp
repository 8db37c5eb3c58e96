// The construction every composed slider shares: the main parameter put first, the defaults a
// slider starts with, a slider without a parameter, and a construction that fails half way.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/sliders/features/ValueFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

class SliderConstruction : public Testing::SliderFixture
{
protected:
    SliderConstruction()
    {
        generator.mParams[1] = {"Main", {}, 0.2f, 0.25f};
        generator.mParams[3] = {"Second", {}, 0.9f, 0.0f};
        generator.mParams[7] = {"Seventh", {}, 0.7f, 0.0f};
    }

    // An attribute of the slider's map, as the map's getter reads it.
    static JuceVelmoraLib::AttributeValue Read(const ISlider& inSlider, std::string_view inName)
    {
        return inSlider.GetAttributesMap().GetAttribute(inName).mGetter(inSlider);
    }
};

TEST_F(SliderConstruction, TheMainParameterComesFirst)
{
    struct Case
    {
        const char* mXml;
        std::vector<uint32_t> mIds;
        int32_t mSecondaryIndex;
        float mPainted;
    };
    const Case cases[] = {
        // Main 7 with a list of 3: 7 is put in front with an empty title.
        {R"(<slider param="7" type="double"><multiple_params param="3" title="secondary"/></slider>)", {7, 3}, 1, 0.7f},
        // The list already starts with the main parameter: unchanged.
        {R"(<slider param="3" type="double"><multiple_params param="3" title="first"/>
            <multiple_params param="7" title="secondary"/></slider>)",
         {3, 7},
         1,
         0.9f},
    };
    for (const auto& test : cases)
    {
        auto slider = Build(test.mXml);
        std::vector<uint32_t> ids;
        for (const auto& slot : slider->GetParamSlots())
            ids.push_back(slot.mParamId);
        EXPECT_EQ(ids, test.mIds) << test.mXml;
        EXPECT_EQ(dynamic_cast<WithSecondaryParam&>(*slider).mSecondaryIndex, test.mSecondaryIndex) << test.mXml;
        // The first update showed the main parameter before any parameter event.
        EXPECT_FLOAT_EQ(slider->mPaintedValue, test.mPainted) << test.mXml;
    }
}

TEST_F(SliderConstruction, EveryBoundParameterLearnsItsControllerWithOrWithoutAManager)
{
    Testing::FakeMidiAssignmentManager midi;
    // The second list names the main parameter again: put in front, 7 stands in two slots, and each
    // slot's own record learns its own controller.
    const struct
    {
        const char* mXml;
        size_t mSlots;
    } nodes[] = {
        {R"(<slider param="7" type="double"><multiple_params param="3" title="secondary"/></slider>)", 2},
        {R"(<slider param="7" type="double"><multiple_params param="3" title="secondary"/>
            <multiple_params param="7" title="again"/></slider>)",
         3},
    };
    for (const auto& node : nodes)
        for (JuceVelmoraLib::IMidiAssignmentManager* manager :
             {static_cast<JuceVelmoraLib::IMidiAssignmentManager*>(&midi),
              static_cast<JuceVelmoraLib::IMidiAssignmentManager*>(nullptr)})
        {
            documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(node.mXml)));
            auto slider = CreateSlider(*documents.back()->GetFirstElement(), "s", manager, shared);
            const auto& slots = slider->GetParamSlots();
            ASSERT_EQ(slots.size(), node.mSlots) << node.mXml;
            for (size_t index = 0; index < slots.size(); ++index)
            {
                const MidiAssignable& record = slider->GetMidiAssignableAt(index);
                EXPECT_EQ(record.GetOwner(), slider.get()) << node.mXml << " slot " << index;
                EXPECT_EQ(record.GetTarget(), slots[index].mController.get()) << node.mXml << " slot " << index;
                EXPECT_TRUE(record.IsMidiAssignable()) << node.mXml << " slot " << index;
                EXPECT_EQ(record.GetManager(), manager) << node.mXml << " slot " << index;
            }
        }
}

TEST_F(SliderConstruction, DefaultsOfTheCommonRecordAndTheViews)
{
    auto slider = Build(R"(<slider param="1" type="ghost"/>)");
    EXPECT_FLOAT_EQ(slider->mSensitivity, 0.004f);
    EXPECT_FLOAT_EQ(slider->mFineSensitivity, 0.00025f);
    EXPECT_EQ(slider->mWheelNbItemsOffset, 1);
    EXPECT_FLOAT_EQ(slider->mDiscreteWheelStepMapped, 0.1f);
    EXPECT_EQ(slider->mSnapToPrecision, ISliderAttribute::SnapToPrecision::kAll);
    EXPECT_EQ(slider->mMappingPrecision, -1);
    EXPECT_EQ(slider->mAutomaticResetMs, -1);
    EXPECT_TRUE(slider->mUnboundedDrag);
    EXPECT_TRUE(slider->mSliderTooltip);
    EXPECT_FALSE(slider->mHasCustomResetValue);

    // view, attribute, value
    const std::tuple<const char*, const char*, double> views[] = {
        {R"(<softknob param="1"/>)", "angle", 2.6703539},
        {R"(<softknob param="1"/>)", "ring-thickness", 0.4},
        {R"(<softknob param="1"/>)", "radius", 1.0},
        {R"(<curveslopeslider param="1"/>)", "margin", 6.0},
        {R"(<curveslopeslider param="1"/>)", "curve-size", 4.0},
    };
    for (const auto& [xml, name, value] : views)
        EXPECT_NEAR(static_cast<double>(Read(*Build(xml), name)), value, 1e-6) << xml << " " << name;
    EXPECT_TRUE(static_cast<bool>(Read(*Build(R"(<curveslopeslider param="1"/>)"), "rising")));
    // "left-angle" takes its default from "angle".
    EXPECT_NEAR(dynamic_cast<SoftKnob&>(*Build(R"(<softknob param="1"/>)")).mLeftAngle, 2.6703539f, 1e-6f);
    EXPECT_FLOAT_EQ(dynamic_cast<SoftKnob&>(*Build(R"(<softknob param="1" angle="2"/>)")).mLeftAngle, 2.0f);
}

// Without a parameter a slider takes no mapping from one: it needs its own, else its build fails
// with the controller's error and no slider comes out.
TEST_F(SliderConstruction, ASliderWithNeitherAParameterNorAMappingFailsAtItsBuild)
{
    const std::string error = "An IViewControlled does not have its IParameterController param_id 4294967295";
    for (const char* xml : {R"(<slider type="ghost"/>)", R"(<textslider/>)", R"(<imagetextslider/>)",
                            R"(<curveslopeslider/>)", R"(<softknob/>)"})
    {
        std::unique_ptr<ISlider> slider;
        EXPECT_EQ(ThrownText([&] { slider = Build(xml, 40, 40); }), error) << xml;
        EXPECT_EQ(slider, nullptr) << xml;
    }
}

TEST_F(SliderConstruction, ASliderWithoutAParameterButWithAMappingNeitherThrowsNorPaintsAValue)
{
    for (const char* xml : {R"(<softbar type="ghost" mapping-min="0" mapping-max="1"/>)",
                            R"(<softknob type="ghost" center-color="FF00FF00" mapping-min="0" mapping-max="1"/>)",
                            R"(<slider type="fader" fader-size="10" mapping-min="0" mapping-max="1"/>)"})
    {
        std::unique_ptr<ISlider> slider;
        ASSERT_NO_THROW(slider = Build(xml, 40, 40)) << xml;
        slider->SetGhostValue(0.5f);
        EXPECT_EQ(slider->mPaintedValue, -1.0f) << xml;
        (void)Testing::RenderComponent(*slider);
        slider->mouseEnter(MakeMouseEvent(*slider, {20, 20}, {}));
        slider->mouseMove(MakeMouseEvent(*slider, {20, 20}, {}));
        slider->mouseExit(MakeMouseEvent(*slider, {20, 20}, {}));
    }
}

// A knob or bar without a parameter raises the controller's error when the pointer is over its main
// part: a direct call gets it, and through the mouse handlers the guard logs it once, however often
// the pointer moves there.
TEST_F(SliderConstruction, AnUnboundSliderRaisesTheControllersErrorToTheMouseGuard)
{
    const std::string error = "An IViewControlled does not have its IParameterController param_id 4294967295";
    auto knobSlider = Build(R"(<softknob center-color="FF00FF00" mapping-min="0" mapping-max="1"/>)", 40, 40);
    auto& knob = dynamic_cast<SoftKnob&>(*knobSlider);
    const auto event = MakeMouseEvent(knob, {20, 20}, {});
    knob.mPointerZone = SoftKnob::PointerZone::Center;
    uint32_t id = 5;
    EXPECT_EQ(ThrownText([&] { knob.HandleMouseEvent(ISlider::MouseEventKind::Move, event, id); }), error);
    knob.mPointerZone = SoftKnob::PointerZone::Ring;
    EXPECT_FALSE(knob.HandleMouseEvent(ISlider::MouseEventKind::Move, event, id))
        << "only the centre asks for the controller";
    EXPECT_EQ(id, 5u);

    auto barSlider = Build(R"(<softbar mapping-min="0" mapping-max="1"/>)", 40, 40);
    auto& bar = dynamic_cast<SoftBar&>(*barSlider);
    bar.mPointerState = SoftBar::BarPointerState::OnBar;
    EXPECT_EQ(ThrownText([&] { bar.HandleMouseEvent(ISlider::MouseEventKind::Move, event, id); }), error);

    Velmora::Testing::LogCapture log;
    for (int i = 0; i < 5; ++i)
        EXPECT_NO_THROW(bar.mouseMove(event));
    EXPECT_EQ(log.Count("mouseMove failed: " + error), 1u) << "the same failure of the same handler is logged once";
}

// A tooltip manager that notes the components it is told are gone.
class RecordingTooltipManager : public ParamTooltipManager
{
public:
    void onSmartComponentDeleted(SmartComponent* inComponent) override
    {
        mDeleted.push_back(inComponent);
        ParamTooltipManager::onSmartComponentDeleted(inComponent);
    }
    std::vector<SmartComponent*> mDeleted;
};

TEST_F(SliderConstruction, AFailingFeatureDestroysTheBoundSlider)
{
    RecordingTooltipManager tooltips;
    Testing::FakeMidiAssignmentManager midi;
    shared.mParamTooltipListener = &tooltips;
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<slider param="1" type="switch"><multiple_params param="3" title="x"/></slider>)")));
    EXPECT_EQ(ThrownText([&] { CreateSlider(*documents.back()->GetFirstElement(), "s", &midi, shared); }),
              "Can't find switch parameter for component s");
    // The slider was registered and bound before its switch failed: it is gone, and the manager
    // heard of it and holds nothing for it.
    ASSERT_EQ(tooltips.mDeleted.size(), 1u);
    EXPECT_EQ(tooltips.GetView(tooltips.mDeleted.front()), nullptr);
}

// The typed walk's steps under their own names: a view step answers for any view, a tag step only
// for its view's tags from its first one on.
TEST_F(SliderConstruction, TheStepsOfTheTypedWalkBuildTheirOwnTags)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<slider param="1" fader-size="10"/>)")));
    const auto& node = *documents.back()->GetFirstElement();
    struct Case
    {
        const char* mStep;
        std::function<std::unique_ptr<ISlider>()> mBuild;
        std::string_view mView; // empty: nothing is built
        std::string_view mType;
    };
    const Case cases[] = {
        {"text slider", [&] { return CreateTextSlider("autofold", node, "s", nullptr, shared); }, "textslider",
         "autofold"},
        {"image-text slider, no such type", [&] { return CreateImageTextSlider("slider", node, "s", nullptr, shared); },
         "", ""},
        {"sliding knob from ghost", [&] { return CreateSlidingKnobComposition("ghost", node, "s", nullptr, shared); },
         "slidingknob", "ghost"},
        {"sliding knob, one of its first five",
         [&] { return CreateSlidingKnobComposition("fader", node, "s", nullptr, shared); }, "", ""},
        {"text slider from tag 38", [&] { return DispatchByTag<TextSlider, 38>("fader", node, "s", nullptr, shared); },
         "", ""},
        {"text slider from tag 38, its own",
         [&] { return DispatchByTag<TextSlider, 38>("autofade", node, "s", nullptr, shared); }, "textslider",
         "autofade"},
        {"view step", [&] { return DispatchByView("curveslopeslider", "ghost", node, "s", nullptr, shared); },
         "curveslopeslider", "ghost"},
        {"eleven-letter view step, a shorter view goes to the last view step",
         [&] { return CreateSliderForElevenLetterView("softbar", "fader", node, "s", nullptr, shared); }, "", ""},
        {"eleven-letter view step, a shorter view the last view step knows",
         [&] { return CreateSliderForElevenLetterView("textslider", "ghost", node, "s", nullptr, shared); },
         "textslider", "ghost"},
        {"unknown view", [&] { return DispatchByView("knob", "fader", node, "s", nullptr, shared); }, "", ""},
        {"eleven-letter view step, sliding knob's own tag",
         [&] { return CreateSliderForElevenLetterView("slidingknob", "feedback", node, "s", nullptr, shared); },
         "slidingknob", "feedback"},
        {"eleven-letter view step, sliding knob's type step",
         [&] { return CreateSliderForElevenLetterView("slidingknob", "autofold", node, "s", nullptr, shared); },
         "slidingknob", "autofold"},
        {"eleven-letter view step, image slider, no such type",
         [&] { return CreateSliderForElevenLetterView("imageslider", "nosuchtype", node, "s", nullptr, shared); }, "",
         ""},
        {"the last view step knows no eleven-letter view",
         [&] { return DispatchByView("slidingknob", "fader", node, "s", nullptr, shared); }, "", ""},
        {"typed walk to the eleven-letter step",
         [&] { return CreateTypedSlider("slidingknob", "fader", node, "s", nullptr, shared); }, "slidingknob", "fader"},
        {"typed walk, plain slider's own tag",
         [&] { return CreateTypedSlider("slider", "feedback", node, "s", nullptr, shared); }, "slider", "feedback"},
        {"typed walk, plain slider's last block",
         [&] { return CreateTypedSlider("slider", "autofold", node, "s", nullptr, shared); }, "slider", "autofold"},
        {"typed walk, soft bar's type step",
         [&] { return CreateTypedSlider("softbar", "ghostfader", node, "s", nullptr, shared); }, "softbar",
         "ghostfader"},
        {"typed walk, a view written like its class",
         [&] { return CreateTypedSlider("TextSlider", "fader", node, "s", nullptr, shared); }, "", ""},
        {"plain slider's second block, a tag of its third",
         [&] { return CreatePlainSliderBlock2("customreset", node, "s", nullptr, shared); }, "slider", "customreset"},
        {"plain slider's second block, a tag before it",
         [&] { return CreatePlainSliderBlock2("feedback", node, "s", nullptr, shared); }, "", ""},
        {"plain slider's third block, its first tag",
         [&] { return CreatePlainSliderBlock3("hiddenandvarying", node, "s", nullptr, shared); }, "slider",
         "hiddenandvarying"},
        {"plain slider's last block, a tag before it",
         [&] { return CreatePlainSliderBlock4("customreset", node, "s", nullptr, shared); }, "", ""},
        {"soft bar's type step, one of the first six",
         [&] { return CreateSoftBarByType("ghost", node, "s", nullptr, shared); }, "", ""},
        {"soft-knob view step, a soft knob",
         [&] { return CreateSliderByView("softknob", "fader", node, "s", nullptr, shared); }, "softknob", "fader"},
        {"soft-knob view step, the soft bar is not its view",
         [&] { return CreateSliderByView("softbar", "fader", node, "s", nullptr, shared); }, "", ""},
        {"soft image knob, a type none of its steps knows",
         [&] { return CreateSoftImageKnobByType("nosuchtype", node, "s", nullptr, shared); }, "", ""},
        {"soft image knob's composition step, one of the first six",
         [&] { return CreateSoftImageKnobComposition("ghost", node, "s", nullptr, shared); }, "", ""},
        {"soft knob, its last tag", [&] { return CreateSoftKnobByType("autofold", node, "s", nullptr, shared); },
         "softknob", "autofold"},
        {"untyped walk", [&] { return CreateUntypedSlider("softknob", "", node, "s", nullptr, shared); }, "softknob",
         ""},
        {"untyped walk, a type", [&] { return CreateUntypedSlider("softknob", "fader", node, "s", nullptr, shared); },
         "", ""},
        {"view step to the text slider's step",
         [&] { return DispatchByView("textslider", "fader", node, "s", nullptr, shared); }, "textslider", "fader"},
        {"view step to the image-text slider's step",
         [&] { return DispatchByView("imagetextslider", "nosuchtype", node, "s", nullptr, shared); }, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mStep);
        const std::unique_ptr<ISlider> slider = c.mBuild();
        if (c.mView.empty())
        {
            EXPECT_EQ(slider, nullptr);
            continue;
        }
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetViewName(), c.mView);
        EXPECT_EQ(slider->GetTypeName(), c.mType);
    }
}

// The knob views on their own keep the slider's answer; their compositions give the view's name.
TEST_F(SliderConstruction, BareKnobViewsAnswerSlider)
{
    const ISliderAttribute attributes;
    SoftKnob soft("k", attributes, &generator, {1});
    SlidingKnob sliding("k", attributes, &generator, {1});
    EXPECT_EQ(soft.GetViewName(), "slider");
    EXPECT_EQ(sliding.GetViewName(), "slider");
    EXPECT_EQ(Build(R"(<softknob param="1" type="fader" fader-size="10"/>)")->GetViewName(), "softknob");
    EXPECT_EQ(Build(R"(<slidingknob param="1" type="ghost"/>)")->GetViewName(), "slidingknob");
}

} // namespace
