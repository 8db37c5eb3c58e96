// The compositions over the image and the text slider: what the two views change in the composer's
// rules (the alpha test joined with the fader's, no ghost span on images, the text view's mouse
// gate and press step, its extra listener base), their maps and identity, the fader rules and
// anchors over them, rebinding through the slots, and one picture of each view.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"
#include "jucevelmoralib/tests/widgets/SliderOracle.h"

#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/ImageSlider.h"
#include "jucevelmoralib/src/widgets/sliders/views/TextSlider.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <typeinfo>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr const char* kViews[] = {"imageslider", "textslider"};

class ImageTextCompositions : public Testing::SliderInterplay
{
protected:
    ImageTextCompositions()
    {
        // halves_2: two 20 x 40 frames, the left half of alpha 63, the right half of alpha 64.
        WriteStrip("halves_2.png", 2, 20, 40,
                   [](int, int inX, int)
                   { return juce::Colour(0xFF2040C0u).withAlpha(juce::uint8(inX < 10 ? 63 : 64)); });
        WriteStrip("switch-red.png", 1, 4, 4, [](int, int, int) { return juce::Colour(0xFFFF0000u); });
    }

    void WriteStrip(const std::string& inName, int inFrames, int inWidth, int inHeight,
                    const std::function<juce::Colour(int, int, int)>& inPixel)
    {
        Testing::WriteImageStrip(mRoot, inName, inFrames, inWidth, inHeight, inPixel);
    }
    std::string Strip(const std::string& inName) const { return (mRoot / inName).string(); }

    // As the builder builds an element: the component's own attributes ("popup-position",
    // "alpha-hit-test", ...) applied after the factory.
    std::unique_ptr<ISlider> Built(const std::string& inXml, int inWidth = 100, int inHeight = 200)
    {
        return Testing::BuildLikeTheBuilder<ISlider>(
            inXml, inWidth, inHeight, shared, documents,
            [&](const rapidxml::xml_node<>& inNode, std::string_view inName)
            { return std::unique_ptr<SmartComponent>(CreateSlider(inNode, std::string(inName), nullptr, shared)); });
    }

    // The element of a view with an image strip for the image view.
    std::string Element(const std::string& inView, const std::string& inType, const std::string& inAttributes,
                        const std::string& inChildren = {}) const
    {
        const std::string image = inView == "imageslider" ? " image=\"" + Strip("halves_2.png") + "\"" : "";
        return "<" + inView + " param=\"1\" type=\"" + inType + "\"" + image + " " + inAttributes + ">" + inChildren +
               "</" + inView + ">";
    }

    static size_t MapSize(const ISlider& inSlider) { return inSlider.GetAttributesMap().GetDefinitions().size(); }
};

TEST_F(ImageTextCompositions, TypesSelectExactlyAndFailuresLeaveNothingBehind)
{
    EXPECT_EQ(ThrownText([&] { Small("imageslider", "Fader", "image=\"" + Strip("halves_2.png") + "\""); }),
              "ISlider: slider unknown. view:'imageslider', type='Fader'");
    EXPECT_EQ(ThrownText([&] { Small("textslider", "constrainedfader "); }),
              "ISlider: slider unknown. view:'textslider', type='constrainedfader '");

    // The view from a "slider" element's "view" is the view of its tag.
    auto tagged = Small("textslider", "autofold");
    auto viewed = Build(R"(<slider view="textslider" param="1" type="autofold" fader-size="10"/>)");
    ASSERT_TRUE(tagged != nullptr && viewed != nullptr);
    const auto& taggedSlider = *tagged;
    const auto& viewedSlider = *viewed;
    EXPECT_EQ(typeid(taggedSlider), typeid(viewedSlider));
    EXPECT_EQ(typeid(taggedSlider), typeid(SliderComposer<TextSlider, AutoFold, WithAutoFoldFader>));
    EXPECT_EQ(&tagged->GetAttributesMap(), &viewed->GetAttributesMap());
    EXPECT_EQ(tagged->GetTypeName().data(), viewed->GetTypeName().data());
    EXPECT_EQ(tagged->GetViewName(), "textslider");
    const auto constrained = Matrix("textslider", "constrainedfader");
    const auto magnetic = Matrix("textslider", "magneticconstrainedfader");
    ASSERT_TRUE(constrained != nullptr && magnetic != nullptr);
    const auto& constrainedSlider = *constrained;
    const auto& magneticSlider = *magnetic;
    EXPECT_EQ(typeid(constrainedSlider),
              typeid(SliderComposer<TextSlider, ConstrainedFader, WithParamConstrainer, WithFader>));
    EXPECT_EQ(
        typeid(magneticSlider),
        typeid(SliderComposer<TextSlider, MagneticConstrainedFader, WithMagnetism, WithParamConstrainer, WithFader>));

    // A magnet without a zone: the half-built slider is destroyed and its tooltip entry dropped.
    struct RecordingTooltips : ParamTooltipManager
    {
        void onSmartComponentDeleted(SmartComponent* inComponent) override
        {
            mDeleted.push_back(inComponent);
            ParamTooltipManager::onSmartComponentDeleted(inComponent);
        }
        std::vector<SmartComponent*> mDeleted;
    } tooltips;
    shared.mParamTooltipListener = &tooltips;
    for (const char* view : kViews)
    {
        tooltips.mDeleted.clear();
        EXPECT_EQ(ThrownText([&] { Build(Element(view, "magnetic", "")); }),
                  "(s) WithMagnetism: need at least one <zone>.")
            << view;
        ASSERT_EQ(tooltips.mDeleted.size(), 1u) << view;
        EXPECT_EQ(tooltips.GetView(tooltips.mDeleted.front()), nullptr) << view;
    }
    shared.mParamTooltipListener = nullptr;
}

TEST_F(ImageTextCompositions, MapsHoldTheViewTheTypeAndEachFeaturesOwnBlock)
{
    const auto& counts = Testing::SliderOracle::FeatureAttributeCounts();
    ASSERT_EQ(counts.size(), 45u);
    for (const char* view : kViews)
    {
        // The plain slider's map is the view's and "type".
        const size_t viewSize = MapSize(*Matrix(view, "")) - 1;
        for (const auto& [type, count] : counts)
        {
            auto slider = Matrix(view, std::string(type));
            EXPECT_EQ(MapSize(*slider), viewSize + 1 + count) << view << " / " << type;
            EXPECT_EQ(slider->GetAttributesMap().GetName(), view) << type;
        }
        auto fold = Matrix(view, "autofold");
        EXPECT_EQ(static_cast<uint64_t>(fold->GetAttributesMap().GetAttribute("fold-animation-duration-ms").mDefault),
                  500u);
        EXPECT_NE(&Matrix(view, "magneticswitch")->GetAttributesMap(),
                  &Matrix(view, "magneticdiscretized")->GetAttributesMap());

        auto random = Matrix(view, "randomfader");
        for (const std::string name : {"fader-color", "fader-size"})
        {
            std::string thrown;
            try
            {
                (void)random->GetAttributesMap().GetAttribute(name);
            }
            catch (const std::out_of_range& inError)
            {
                thrown = inError.what();
            }
            EXPECT_EQ(thrown, "attribute " + name + " not found.") << view;
        }
        EXPECT_EQ(Matrix(view, "fader")->GetAttributesMap().GetAttribute("fader-color").mType,
                  JuceVelmoraLib::AttributeType::Colour);

        auto fader = Matrix(view, "fader");
        const auto& shape = fader->GetAttributesMap().GetAttribute("fader-shape");
        EXPECT_EQ(static_cast<int32_t>(shape.mParser("circle", "s")), 1);
        EXPECT_EQ(ThrownText([&] { shape.mParser("Circle", "s"); }), "s: Fader shape Circle doesn't exist.");
        EXPECT_EQ(
            ThrownText([&] { Small(view, "fader", "image=\"" + Strip("halves_2.png") + "\" fader-shape=\"Circle\""); }),
            "s: Fader shape Circle doesn't exist.");

        auto modulation = Matrix(view, "modfader");
        const auto& base = modulation->GetAttributesMap().GetAttribute("mod-base-click");
        EXPECT_EQ(static_cast<int32_t>(base.mParser("shift+cmd", "s")), 9);

        // "type" refuses writes, logged under the slot's name.
        Testing::LogCapture log;
        Testing::CallSlot<void(const std::string&, const std::string&)>(*fader, "SetAttributeStr", std::string("type"),
                                                                        std::string("ghost"));
        EXPECT_TRUE(log.Contains("attribute 'type' is read only in component")) << view;
        EXPECT_EQ(fader->GetTypeName(), "fader");
        EXPECT_EQ(static_cast<std::string_view>(fader->GetAttributesMap().GetAttribute("type").mGetter(*fader)),
                  "fader");
    }
}

TEST_F(ImageTextCompositions, TheCommandWordIsCtrlWhenTheModifiersAreHeld)
{
    // "shift+cmd" keeps 9; held, shift and ctrl make that base click and keep the main parameter.
    for (const char* view : kViews)
    {
        auto slider =
            Matrix(view, "modulation", R"(mod-amount-click="shift" mod-base-click="shift+cmd" kbd-editable="false")");
        EXPECT_EQ(dynamic_cast<WithModulationDisplay&>(*slider).mBaseClick, 9);
        SetAssigning(*slider, true);
        for (const auto& [mods, id] : {std::pair{kShift, 5u}, std::pair{kShift | kCtrl, 1u}})
        {
            uint32_t edited = 1;
            EXPECT_FALSE(slider->HandleMouseEvent(ISlider::MouseEventKind::Down,
                                                  MakeMouseEvent(*slider, kPress, kLeft | mods), edited));
            EXPECT_EQ(edited, id) << view << " " << mods;
            uint32_t released = edited;
            slider->HandleMouseEvent(ISlider::MouseEventKind::Up, MakeMouseEvent(*slider, kPress, kLeft | mods),
                                     released);
        }
    }
}

TEST_F(ImageTextCompositions, TheImagesAlphaTestJoinsTheFadersHandleTest)
{
    generator.mParams[1].mValue = 0.25f;
    // The 20 px handle of 0.25 lies at y 135..155; x < 50 is the strip's alpha 63, x >= 50 alpha 64.
    auto feedback = Built(Element("imageslider", "feedback", R"(alpha-hit-test-threshold="0.9")"));
    EXPECT_FALSE(feedback->hitTest(25, 50)) << "alpha 63 misses";
    EXPECT_TRUE(feedback->hitTest(75, 50)) << "alpha 64 hits, whatever the threshold says";
    auto lowThreshold = Built(Element("imageslider", "feedback", R"(alpha-hit-test-threshold="0.01")"));
    EXPECT_FALSE(lowThreshold->hitTest(25, 50));

    auto fader =
        Built(Element("imageslider", "fader", R"(fader-size="20" fader-color="FF00FF00" enable-hit-test="true")"));
    EXPECT_TRUE(fader->hitTest(75, 145)) << "opaque, on the handle";
    EXPECT_FALSE(fader->hitTest(25, 145)) << "on the handle, alpha 63";
    EXPECT_FALSE(fader->hitTest(75, 50)) << "opaque, off the handle";
    // Without a frame image, the whole bounds as far as the view goes.
    auto& image = dynamic_cast<ImageSlider&>(*fader);
    const int32_t frame = image.mFrame;
    image.mFrame = 99;
    EXPECT_TRUE(fader->hitTest(25, 145));
    EXPECT_FALSE(fader->hitTest(25, 50));
    image.mFrame = frame;

    // "alpha-hit-test" off: everything, handle or not, also when the slider ignores clicks.
    auto whole =
        Built(Element("imageslider", "fader",
                      R"(fader-size="20" fader-color="FF00FF00" enable-hit-test="true" alpha-hit-test="false")"));
    EXPECT_TRUE(whole->hitTest(25, 50));
    whole->setInterceptsMouseClicks(false, false);
    EXPECT_TRUE(whole->hitTest(25, 50));

    // The text view hits its whole bounds; its fader narrows that to the handle.
    auto text = Built(Element("textslider", "feedback", ""));
    EXPECT_TRUE(text->hitTest(1, 1));
    text->setInterceptsMouseClicks(false, false);
    EXPECT_FALSE(text->hitTest(1, 1));
    auto textFader =
        Built(Element("textslider", "fader", R"(fader-size="20" fader-color="FF00FF00" enable-hit-test="true")"));
    EXPECT_TRUE(textFader->hitTest(10, 145));
    EXPECT_FALSE(textFader->hitTest(10, 50));
}

TEST_F(ImageTextCompositions, DisplayStateOneHidesTheViewNotTheFeatures)
{
    generator.mParams[1].mValue = 0.25f;
    for (const char* view : kViews)
    {
        auto slider = Small(view, "fader",
                            (std::string(view) == "imageslider" ? "image=\"" + Strip("halves_2.png") + "\" " : "") +
                                R"(fader-size="20" fader-color="FF00FF00")");
        slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
        const auto off = [&](int inState)
        {
            slider->mDisplayState = inState;
            const auto picture = Testing::RenderComponent(*slider);
            EXPECT_EQ(picture.getPixelAt(50, 145).getARGB(), 0xFF00FF00u) << view << " state " << inState;
            return picture.getPixelAt(75, 50);
        };
        EXPECT_GT(off(0).getAlpha(), 0) << view;
        EXPECT_EQ(off(2), off(0)) << view << ": the second state changes nothing here";
        EXPECT_EQ(off(1).getAlpha(), 0) << view;
    }
}

TEST_F(ImageTextCompositions, OnlyTheTextViewDrawsTheGhost)
{
    generator.mParams[1].mValue = 0.3f;
    for (const char* view : kViews)
    {
        auto slider = Small(view, "ghost",
                            (std::string(view) == "imageslider" ? "image=\"" + Strip("halves_2.png") + "\" " : "") +
                                R"(ghost-color="FFFF8000")");
        const auto before = Testing::RenderComponent(*slider);
        slider->SetGhostValue(0.7f);
        const auto after = Testing::RenderComponent(*slider);
        int changed = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                changed += before.getPixelAt(x, y) != after.getPixelAt(x, y);
        if (std::string(view) == "imageslider")
            EXPECT_EQ(changed, 0);
        else
        {
            EXPECT_GT(changed, 0);
            // From the centre towards the ghost's side, along the bottom.
            EXPECT_EQ(after.getPixelAt(60, 195).getARGB(), 0xFFFF8000u);
            EXPECT_EQ(after.getPixelAt(40, 195), before.getPixelAt(40, 195));
        }
    }
}

TEST_F(ImageTextCompositions, AnImageFaderJumpsInOneGestureAndDragRulesHold)
{
    generator.mParams[1].mValue = 0.25f;
    const std::string magnetic = Element("imageslider", "magneticfader", R"(fader-size="20" jump-to-mouse="true")",
                                         R"(<magnet-values norm-values="0.25,0.75"/>)");
    {
        auto slider = Build(magnetic);
        uint32_t id = 1;
        EXPECT_TRUE(
            slider->HandleMouseEvent(ISlider::MouseEventKind::Down, MakeMouseEvent(*slider, {50.0f, 50.0f}), id));
    }
    generator.mParams[1].mValue = 0.25f;
    generator.mGestures.clear();
    auto slider = Build(magnetic);
    slider->mouseDown(MakeMouseEvent(*slider, {50.0f, 50.0f}, kLeft, {50.0f, 50.0f}));
    EXPECT_FLOAT_EQ(Value(1), 0.75f);
    EXPECT_EQ(slider->mMouseParamId, IViewControlled::kNoParamId) << "the slider's own press did not run";
    slider->mouseUp(MakeMouseEvent(*slider, {50.0f, 50.0f}, kLeft, {50.0f, 50.0f}));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    for (const char* view : kViews)
    {
        // The amount of a reversed modulation fader without ctrl: -1000 ends the chain, and the
        // slider reverses its own sensitivity; with ctrl the fixed fine step, reversed; not
        // reversed, 1000 and the sensitivity as it is.
        const auto ctrl = MakeMouseEvent(*slider, kPress, kLeft | kCtrl);
        const auto plainPress = MakeMouseEvent(*slider, kPress, kLeft);
        auto reversed = Matrix(view, "modfader", R"(mod-reverse="true")");
        SetAssigning(*reversed, true);
        EXPECT_EQ(reversed->AdjustDrag(plainPress, 5, 0.5f), -1000.0f) << view;
        EXPECT_FLOAT_EQ(reversed->GetDragSensitivity(plainPress, 5, 0.5f), -0.004f) << view;
        EXPECT_FLOAT_EQ(reversed->AdjustDrag(ctrl, 5, 0.5f), -0.0026666667f) << view;
        auto forward = Matrix(view, "modfader");
        SetAssigning(*forward, true);
        EXPECT_EQ(forward->AdjustDrag(plainPress, 5, 0.5f), 1000.0f) << view;
        EXPECT_FLOAT_EQ(forward->GetDragSensitivity(plainPress, 5, 0.5f), 0.004f) << view;
        EXPECT_FLOAT_EQ(forward->GetDragSensitivity(ctrl, 5, 0.5f), 0.0026666667f) << view;

        auto mapped = Matrix(view, "mapped_sensitivity");
        const float plain = mapped->AdjustDrag(MakeMouseEvent(*slider, kPress, kLeft), 1, 0.5f);
        EXPECT_FLOAT_EQ(mapped->AdjustDrag(ctrl, 1, 0.5f), plain * 0.0625f) << view;
        EXPECT_FLOAT_EQ(
            mapped->AdjustDrag(MakeMouseEvent(*slider, kPress, juce::ModifierKeys::rightButtonModifier), 1, 0.5f),
            plain * 0.0625f)
            << view;
    }
}

TEST_F(ImageTextCompositions, TheFadersAnchorWinsOverThePopupPosition)
{
    generator.mParams[1].mValue = 0.25f;
    for (const char* view : kViews)
    {
        const std::string image = std::string(view) == "imageslider" ? "image=\"" + Strip("halves_2.png") + "\" " : "";
        // The 20 px handle of 0.25: its right edge, at the middle of its band.
        auto tracking = Built("<" + std::string(view) + " param=\"1\" type=\"fader\" fader-size=\"20\" " + image +
                              R"(fader-tooltip-tracking="true" popup-position="5,6"/>)");
        EXPECT_EQ(tracking->GetTooltipPosition(), juce::Point<int>(100, 145)) << view;
        auto placed = Built("<" + std::string(view) + " param=\"1\" type=\"fader\" fader-size=\"20\" " + image +
                            R"(popup-position="5,6"/>)");
        EXPECT_EQ(placed->GetTooltipPosition(), juce::Point<int>(5, 6)) << view;
        auto none = Built("<" + std::string(view) + " param=\"1\" type=\"fader\" fader-size=\"20\" " + image + "/>");
        EXPECT_EQ(none->GetTooltipPosition(), juce::Point<int>(INT_MAX, INT_MAX)) << view;
    }
}

TEST_F(ImageTextCompositions, RebindingThePaintedSlotCopiesItsMappingAndSurvivesAnUnboundId)
{
    generator.mParams[1].mMapping.SetRange(20.0f, 20000.0f);
    generator.mParams[2].mMapping.SetRange(0.0f, 10.0f);
    for (const char* view : kViews)
    {
        auto slider =
            Small(view, "fader", std::string(view) == "imageslider" ? "image=\"" + Strip("halves_2.png") + "\"" : "");
        EXPECT_FLOAT_EQ(ISlider::MapValue(slider->mMapping, 1.0f), 20000.0f) << view;
        Testing::CallSlot<void(int, int)>(*slider, "SetParamIdForIndex", 0, 2);
        EXPECT_EQ(slider->GetParamSlots().front().mParamId, 2u) << view;
        EXPECT_FLOAT_EQ(ISlider::MapValue(slider->mMapping, 1.0f), 10.0f) << view;

        // No parameter at the painted slot: logged, the mapping kept, nothing thrown out of the slot.
        Testing::LogCapture log;
        EXPECT_NO_THROW(Testing::CallSlot<void(int, int)>(*slider, "SetParamIdForIndex", 0, -1)) << view;
        EXPECT_TRUE(log.Contains(": SetParamIdForIndex failed")) << view;
        EXPECT_FLOAT_EQ(ISlider::MapValue(slider->mMapping, 1.0f), 10.0f) << view;
        (void)Testing::RenderComponent(*slider);
    }
}

// ---- the text view's mouse gate and press step ----

struct GateTag
{
    static constexpr std::string_view kType = "gate";
};

// Notes the kinds of the events that reach it.
class MouseKinds : public SliderFeature
{
public:
    bool HandleMouseEvent(int inKind, const juce::MouseEvent&, uint32_t&)
    {
        mKinds.push_back(inKind);
        return false;
    }
    std::vector<int> mKinds;

protected:
    ~MouseKinds() = default;
};

using GatedText = SliderComposer<TextSlider, GateTag, MouseKinds>;

TEST_F(ImageTextCompositions, APressOnTheValueTextKeepsTheFeaturesOutUntilAPressElsewhere)
{
    generator.mParams[1].mValue = 0.5f;
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<textslider param="1" precision-displayed="1" kbd-editable="false"/>)")));
    auto built = BuildComposedSlider(&SliderCompositionDetail::Allocate<GatedText>,
                                     *documents.back()->GetFirstElement(), "s", nullptr, shared);
    built->setBounds(0, 0, 100, 30);
    auto& slider = dynamic_cast<GatedText&>(*built);
    auto& kinds = static_cast<MouseKinds&>(slider).mKinds;
    const juce::Point<float> text{50.0f, 15.0f};
    const juce::Point<float> beside{2.0f, 2.0f};
    const auto gesture = [&](juce::Point<float> inAt)
    {
        slider.mouseDown(MakeMouseEvent(slider, inAt, kLeft, inAt));
        slider.mouseDrag(MakeMouseEvent(slider, inAt.translated(0.0f, -3.0f), kLeft, inAt));
        slider.mouseUp(MakeMouseEvent(slider, inAt.translated(0.0f, -3.0f), kLeft, inAt));
        slider.mouseMove(MakeMouseEvent(slider, inAt, {}));
        slider.mouseExit(MakeMouseEvent(slider, inAt, {}));
        slider.mouseEnter(MakeMouseEvent(slider, inAt, {}));
    };
    gesture(text);
    EXPECT_TRUE(kinds.empty());
    // The slider itself still dragged and ended its gesture.
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    gesture(beside);
    EXPECT_EQ(kinds, (std::vector<int>{ISlider::MouseEventKind::Down, ISlider::MouseEventKind::Drag,
                                       ISlider::MouseEventKind::Up, ISlider::MouseEventKind::Move,
                                       ISlider::MouseEventKind::EnterExit, ISlider::MouseEventKind::EnterExit}));

    // A notifier over the text: its release is not seen, so the slider ends the gesture itself.
    generator.mGestures.clear();
    auto notifier = Build(R"(<textslider param="1" type="mouseupnotifier" precision-displayed="1">
                               <multiple_params param="2" title="secondary"/></textslider>)",
                          100, 30);
    notifier->mouseDown(MakeMouseEvent(*notifier, text, kLeft, text));
    notifier->mouseUp(MakeMouseEvent(*notifier, text, kLeft, text));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    EXPECT_TRUE(WritesTo(2).empty());

    // The wheel has no gate: a magnet still jumps after a press on the text.
    generator.mParams[1].mValue = 0.2f;
    auto magnetic = Small("textslider", "magnetic", R"(use-wheel="true" kbd-editable="false" precision-displayed="1")",
                          R"(<zone val="0.2" size="0.1"/><zone val="0.5" size="0.1"/><zone val="0.8" size="0.1"/>)");
    magnetic->setBounds(0, 0, 100, 30);
    magnetic->mouseDown(MakeMouseEvent(*magnetic, text, kLeft, text));
    magnetic->mouseUp(MakeMouseEvent(*magnetic, text, kLeft, text));
    ASSERT_FALSE(magnetic->CanFeaturesHandleMouse());
    magnetic->mouseWheelMove(MakeMouseEvent(*magnetic, text, {}, text, 5000), {0.0f, 0.5f, false, false, false});
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
}

using Testing::Released;
using Testing::ReleaseLog;
using ReleasedMagneticFaderSwitch = SliderComposer<Testing::ReleasedView<TextSlider>, MagneticFaderSwitch,
                                                   Released<WithMagnetism>, Released<WithFader>, Released<WithSwitch>>;

TEST_F(ImageTextCompositions, DeletingThroughTheEditorListenerReleasesEveryPartOnce)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
        R"(<textslider param="1" fader-size="10"><multiple_params param="7" title="Switch"/>
             <magnet-values norm-values="0.25,0.75"/></textslider>)")));
    auto built = BuildComposedSlider(&SliderCompositionDetail::Allocate<ReleasedMagneticFaderSwitch>,
                                     *documents.back()->GetFirstElement(), "s", nullptr, shared);
    ReleaseLog().clear();
    juce::TextEditor::Listener* listener = dynamic_cast<juce::TextEditor::Listener*>(built.release());
    ASSERT_NE(listener, nullptr);
    delete listener;
    EXPECT_EQ(ReleaseLog(), (std::vector<std::string>{"WithSwitch", "WithFader", "WithMagnetism", "textslider"}));
}

// Pictures: a text ghost fader with its ghost, and a switched-on image magnetic fader switch.
TEST_F(ImageTextCompositions, TextGhostFaderPicture)
{
    generator.mParams[1].mValue = 0.3f;
    auto slider = Small("textslider", "ghostfader",
                        R"(horizontal="true" fader-size="6" fader-color="FFE0E0E0" ghost-color="FFFF8000"
                           precision-displayed="1" span-height="0.2")");
    slider->setBounds(0, 0, 80, 30);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    slider->SetTextColour(juce::Colour(0xFF40C0F0u));
    slider->InitAfterBuild();
    slider->SetGhostValue(0.7f);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "text-ghost-fader"));
}

TEST_F(ImageTextCompositions, ImageMagneticFaderSwitchPicture)
{
    auto slider = Matrix("imageslider", "magneticfaderswitch",
                         "switch-img=\"" + Strip("switch-red1.png") + "\" fader-color=\"FF3080F0\"");
    slider->setBounds(0, 0, 24, 24);
    generator.mParams[7].mValue = 1.0f;
    slider->UpdateFromParam(7);
    slider->InitAfterBuild();
    EXPECT_EQ(slider->mDisplayState, 1);
    const auto picture = Testing::RenderComponent(*slider);
    // The red switch image covers the view and the handle.
    for (const auto& point : {juce::Point<int>{1, 1}, juce::Point<int>{12, 12}, juce::Point<int>{22, 22}})
        EXPECT_EQ(picture.getPixelAt(point.x, point.y).getARGB(), 0xFFFF0000u);
    EXPECT_TRUE(Testing::MatchesReferencePicture(picture, "image-magnetic-fader-switch-on"));
}

// The press step needs a window: the slider takes the keyboard focus.
class TextCompositionFocus : public ImageTextCompositions
{
    Testing::DesktopLock desktopLock; // before any window, let go after them

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        window.setBounds(0, 0, 200, 240);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    juce::Component window;
};

TEST_F(TextCompositionFocus, APressEmptiesTheEditorOnceTakesTheFocusAndStillDrags)
{
    auto slider = Matrix("textslider", "magneticfaderswitch", R"(jump-to-mouse="false")");
    auto& text = dynamic_cast<TextSlider&>(*slider);
    window.addAndMakeVisible(*slider);
    slider->setWantsKeyboardFocus(true);
    text.GetEditor().setText("12", false);
    const juce::Point<float> beside{2.0f, 2.0f};
    generator.mGestures.clear();
    slider->mouseDown(MakeMouseEvent(*slider, beside, kLeft, beside));
    EXPECT_TRUE(text.GetEditor().isEmpty());
    EXPECT_TRUE(text.IsFocused());
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), slider.get());
    // The step answered false: the slider began its drag of the main parameter.
    EXPECT_EQ(slider->mMouseParamId, 1u);
    EXPECT_NE(std::find(generator.mGestures.begin(), generator.mGestures.end(), "begin 1"), generator.mGestures.end());
    slider->mouseUp(MakeMouseEvent(*slider, beside, kLeft, beside));

    // Pressed again while it holds the focus: the editor is left as it is.
    text.GetEditor().setText("34", false);
    slider->mouseDown(MakeMouseEvent(*slider, beside, kLeft, beside));
    EXPECT_EQ(text.GetEditor().getText(), "34");
    slider->mouseUp(MakeMouseEvent(*slider, beside, kLeft, beside));
    window.removeChildComponent(slider.get());
}

TEST_F(TextCompositionFocus, APressOnTheValueTextStillReachesThePressStep)
{
    generator.mParams[1].mValue = 0.5f;
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<textslider param="1" precision-displayed="1"/>)")));
    auto built = BuildComposedSlider(&SliderCompositionDetail::Allocate<GatedText>,
                                     *documents.back()->GetFirstElement(), "s", nullptr, shared);
    auto& slider = dynamic_cast<GatedText&>(*built);
    slider.setBounds(0, 0, 100, 30);
    window.addAndMakeVisible(slider);
    slider.setWantsKeyboardFocus(true);
    slider.GetEditor().setText("12", false);
    const juce::Point<float> text{50.0f, 15.0f};
    slider.mouseDown(MakeMouseEvent(slider, text, kLeft, text));
    EXPECT_TRUE(static_cast<MouseKinds&>(slider).mKinds.empty());
    EXPECT_TRUE(slider.GetEditor().isEmpty());
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), &slider);
    slider.mouseUp(MakeMouseEvent(slider, text, kLeft, text));
    window.removeChildComponent(&slider);
}

} // namespace
