// The compositions over the image knob and the sliding knob: what the knob changes in the
// composer's rules (the hit disc after JUCE's click rule, the closed centre), the views' own
// construction errors, their maps, teardown through every polymorphic base, the ghost span and the
// paint order over a knob that records them, tooltip marking, and one picture.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"
#include "jucevelmoralib/tests/widgets/SliderOracle.h"

#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::Released;
using Testing::ReleasedView;
using Testing::ReleaseLog;
using Testing::ThrownText;

namespace {

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr const char* kKnobs[] = {"softimageknob", "slidingknob"};

// The hooks the logged features were asked, in order.
std::vector<std::string>& HookLog()
{
    static std::vector<std::string> log;
    return log;
}

// A feature that notes each hit-test and mouse hook it is asked before answering as itself.
template <class Feature> class Logged : public Feature
{
public:
    bool HitTest(int inX, int inY) const requires SliderHooks::HitTests<Feature>
    {
        HookLog().push_back(std::string(kSliderFeatureName<Feature>) + " hit");
        return Feature::HitTest(inX, inY);
    }
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent,
                          uint32_t& ioParamId) requires SliderHooks::HandlesMouse<Feature>
    {
        HookLog().emplace_back(kSliderFeatureName<Feature>);
        return Feature::HandleMouseEvent(inKind, inEvent, ioParamId);
    }
};

// A knob that notes what the features ask it to draw: its own paint, value spans, value markers and
// handle placements (those its own paint makes are left out).
template <class View> class TracedKnob : public View
{
public:
    using View::View;

    void Paint(juce::Graphics& ioGraphics) override
    {
        mLog.emplace_back("view");
        mInView = true;
        View::Paint(ioGraphics);
        mInView = false;
    }
    void PaintValueSpan(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, bool inSplit,
                        float inStart, float inSpan) override
    {
        if (!mInView)
        {
            std::ostringstream text;
            text << "span " << inStart << " " << inSpan;
            mLog.push_back(text.str());
        }
        View::PaintValueSpan(ioGraphics, inColour, inOverlay, inSplit, inStart, inSpan);
    }
    void PaintValueMarker(juce::Graphics& ioGraphics, juce::Colour inColour, juce::Colour inOverlay, uint32_t inParamId,
                          float inValue) override
    {
        if (!mInView)
            mLog.emplace_back("marker");
        View::PaintValueMarker(ioGraphics, inColour, inOverlay, inParamId, inValue);
    }
    juce::Rectangle<float> GetHandleBounds(float inValue, float inSize) const override
    {
        if (!mInView)
            mLog.emplace_back("handle");
        return View::GetHandleBounds(inValue, inSize);
    }

    // What one paint asked for.
    std::vector<std::string> PaintLog()
    {
        mLog.clear();
        juce::Image image(juce::Image::ARGB, this->getWidth(), this->getHeight(), true);
        juce::Graphics graphics(image);
        this->Paint(graphics);
        return mLog;
    }

    mutable std::vector<std::string> mLog;
    bool mInView = false;
};

class KnobCompositions : public Testing::SliderInterplay
{
protected:
    // A knob element: the image knob gets its centre image.
    static std::string Knob(const std::string& inView, const std::string& inType, const std::string& inAttributes = {},
                            const std::string& inChildren = {})
    {
        const std::string centre = inView == "softimageknob" ? " center-image=\"knob/centre.png\"" : "";
        return "<" + inView + " param=\"1\" type=\"" + inType + "\" fader-size=\"10\"" + centre + " " + inAttributes +
               ">" + inChildren + "</" + inView + ">";
    }

    // As the builder builds an element: placed, sized, its component attributes applied.
    std::unique_ptr<ISlider> Built(const std::string& inXml, int inWidth = 100, int inHeight = 60)
    {
        return Testing::BuildLikeTheBuilder<ISlider>(
            inXml, inWidth, inHeight, shared, documents,
            [&](const rapidxml::xml_node<>& inNode, std::string_view)
            { return std::unique_ptr<SmartComponent>(CreateSlider(inNode, "k", nullptr, shared)); });
    }

    // One composition class of the test's own, built as the factory builds a registry row.
    template <class Composition>
    std::unique_ptr<Composition> Composed(const std::string& inXml, int inWidth = 100, int inHeight = 60)
    {
        auto slider = Testing::BuildLikeTheBuilder<ISlider>(
            inXml, inWidth, inHeight, shared, documents,
            [&](const rapidxml::xml_node<>& inNode, std::string_view)
            {
                return std::unique_ptr<SmartComponent>(
                    BuildComposedSlider(&SliderCompositionDetail::Allocate<Composition>, inNode, "k", nullptr, shared));
            });
        return std::unique_ptr<Composition>(dynamic_cast<Composition*>(slider.release()));
    }

    std::string ThrownBy(const std::string& inXml)
    {
        return ThrownText(
            [&]
            {
                documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
                CreateSlider(*documents.back()->GetFirstElement(), "k", nullptr, shared);
            });
    }
};

TEST_F(KnobCompositions, TheHitDiscComesAfterJucesClickRuleAndTheFaderIsAlwaysAsked)
{
    struct Row
    {
        int mX, mY;
        bool mHit;
    };
    // A 100 x 60 knob: the disc of radius 30 around (50, 30), the distance floored first.
    const Row unit[] = {{80, 30, true},  {81, 30, false}, {71, 52, true},
                        {72, 52, false}, {0, 0, false},   {50, 30, true}};
    const Row half[] = {{65, 30, true}, {66, 30, false}, {50, 45, true}, {50, 46, false}};
    for (const char* view : kKnobs)
    {
        auto knob = Built(Knob(view, "fader", R"(hittest-radius="1")"));
        for (const auto& row : unit)
            EXPECT_EQ(knob->hitTest(row.mX, row.mY), row.mHit) << view << " " << row.mX << "," << row.mY;
        auto small = Built(Knob(view, "fader", R"(hittest-radius="0.5")"));
        for (const auto& row : half)
            EXPECT_EQ(small->hitTest(row.mX, row.mY), row.mHit) << view << " " << row.mX << "," << row.mY;
        // No radius: the whole bounds.
        EXPECT_TRUE(Built(Knob(view, "feedback"))->hitTest(0, 0)) << view;
    }

    using LoggedFader = SliderComposer<SlidingKnob, Fader, Logged<WithFader>>;
    // Clicks not taken: every point misses, and the fader is still asked.
    auto closed = Composed<LoggedFader>(Knob("slidingknob", "fader", R"(intercept-mouse="false")"));
    HookLog().clear();
    EXPECT_FALSE(closed->hitTest(50, 30));
    EXPECT_FALSE(closed->hitTest(0, 0));
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"WithFader hit", "WithFader hit"}));
    // Shape tests off: everything hits and no hook is asked.
    for (const char* attributes :
         {R"(hittest-radius="1" alpha-hit-test="false")", R"(alpha-hit-test="false" intercept-mouse="false")"})
    {
        auto whole = Composed<LoggedFader>(Knob("slidingknob", "fader", attributes));
        HookLog().clear();
        EXPECT_TRUE(whole->hitTest(0, 0)) << attributes;
        EXPECT_TRUE(HookLog().empty()) << attributes;
    }

    // Clicks passed to the children: a visible child over the left half lets a point through to the
    // disc; the right half and an invisible child miss.
    auto parent = Built(
        Knob("softimageknob", "fader", R"(hittest-radius="1" intercept-mouse="false" allow-click-on-children="true")"));
    juce::Component child;
    child.setBounds(0, 0, 50, 60);
    parent->addAndMakeVisible(child);
    EXPECT_TRUE(parent->hitTest(25, 30));
    EXPECT_FALSE(parent->hitTest(2, 2)) << "on the child, off the disc";
    EXPECT_FALSE(parent->hitTest(70, 30)) << "beside the child";
    child.setVisible(false);
    EXPECT_FALSE(parent->hitTest(25, 30));
    // A transformed child is asked where it is drawn: moved over the right half, it lets the right
    // half through and no longer the left.
    child.setVisible(true);
    child.setTransform(juce::AffineTransform::translation(50.0f, 0.0f));
    EXPECT_TRUE(parent->hitTest(75, 30)) << "on the moved child";
    EXPECT_FALSE(parent->hitTest(25, 30)) << "where the child was";
    parent->removeChildComponent(&child);
}

TEST_F(KnobCompositions, FeaturesPaintInTheirOrderOverTheViewAndTheGhostSpansFromTheValue)
{
    generator.mParams[1].mValue = 0.3f;
    using TracedDoubleModFader = SliderComposer<TracedKnob<SlidingKnob>, DoubleModulationFader, WithModulationDisplay,
                                                WithFader, WithSecondaryParam>;
    auto order = Composed<TracedDoubleModFader>(
        MatrixElement("slidingknob", "doublemodfader", R"(show-both-params="true" mod-color="FFE88723")"), 80, 80);
    SetAssigning(*order, true);
    generator.mParams[5].mValue = 0.75f;
    order->UpdateFromParam(5);
    const auto log = order->PaintLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "view");
    // The modulation's span, then the fader's handle, then the secondary value's marker.
    std::vector<std::string> kinds;
    for (const auto& entry : log)
        if (kinds.empty() || entry.substr(0, 4) != kinds.back().substr(0, 4))
            kinds.push_back(entry.substr(0, entry.find(' ')));
    EXPECT_EQ(kinds, (std::vector<std::string>{"view", "span", "handle", "marker"}));
    EXPECT_EQ(order->ParticipantsOf(SliderOp::kPaint),
              (std::vector<std::string_view>{"WithModulationDisplay", "WithFader", "WithSecondaryParam"}));

    using TracedGhost = SliderComposer<TracedKnob<SoftImageKnob>, Ghost, WithGhost>;
    using TracedSlidingGhost = SliderComposer<TracedKnob<SlidingKnob>, Ghost, WithGhost>;
    const auto spans = [&](auto& ioKnob, float inGhost)
    {
        ioKnob.SetGhostValue(inGhost);
        auto entries = ioKnob.PaintLog();
        std::erase(entries, "view");
        return entries;
    };
    using Log = std::vector<std::string>;
    for (const char* attributes : {"", R"(reverse="true")"})
    {
        const Log expected = std::string(attributes).empty() ? Log{"span 0.3 0.5"} : Log{"span 0.7 0.1"};
        auto image = Composed<TracedGhost>(Knob("softimageknob", "ghost", attributes));
        EXPECT_EQ(spans(*image, 0.8f), expected) << attributes;
        EXPECT_TRUE(spans(*image, -1.0f).empty());
        auto sliding = Composed<TracedSlidingGhost>(Knob("slidingknob", "ghost", attributes));
        EXPECT_EQ(spans(*sliding, 0.8f), expected) << attributes;
    }
    generator.mParams[1].mValue = 0.6f;
    auto down = Composed<TracedGhost>(Knob("softimageknob", "ghost"));
    EXPECT_EQ(spans(*down, 0.2f), (Log{"span 0.6 -0.4"}));
}

TEST_F(KnobCompositions, OverADrawnCentreTheFeaturesSitOutUnlessTheKnobLetsThemIn)
{
    using LoggedMagneticModFader = SliderComposer<SoftImageKnob, MagneticModFader, Logged<WithMagnetism>,
                                                  Logged<WithModulationDisplay>, Logged<WithFader>>;
    struct Row
    {
        const char* mAttributes;
        bool mOverCentre;
        std::vector<std::string> mHooks;
        std::string mEdited;
    };
    const std::vector<std::string> all = {"WithMagnetism", "WithModulationDisplay", "WithFader"};
    const Row rows[] = {
        {R"(center-color="FF404850")", true, {}, "1"},
        // Let in, the features are asked; the centre still edits the main parameter.
        {R"(center-color="FF404850" features-intercept-center="true")", true, all, "1"},
        // Off the centre the amount modifiers edit the amount.
        {R"(center-color="FF404850")", false, all, "5"},
        {"", false, all, "5"},
    };
    for (const auto& row : rows)
    {
        auto knob = Composed<LoggedMagneticModFader>(MatrixElement(
            "softimageknob", "magneticmodfader", std::string(R"(mod-amount-click="ctrl" )") + row.mAttributes));
        SetAssigning(*knob, true);
        if (row.mOverCentre)
            PointAtCentre(*knob);
        HookLog().clear();
        generator.mGestures.clear();
        knob->mouseDown(MakeMouseEvent(*knob, {50.0f, 30.0f}, kLeft | kCtrl, {50.0f, 30.0f}));
        EXPECT_EQ(HookLog(), row.mHooks) << row.mAttributes << " centre " << row.mOverCentre;
        EXPECT_EQ(Begun(), (std::vector<std::string>{row.mEdited})) << row.mAttributes << " centre " << row.mOverCentre;
        knob->mouseUp(MakeMouseEvent(*knob, {50.0f, 30.0f}, kLeft | kCtrl, {50.0f, 30.0f}));
    }
}

TEST_F(KnobCompositions, TheViewsRefuseWhatTheyCannotShow)
{
    struct Row
    {
        std::string mXml;
        std::string mMessage;
    };
    const Row rows[] = {
        {R"(<softimageknob param="1" type="fader"/>)", "Can't find center-hover-image  for component k"},
        {R"(<softimageknob param="1" type="ghostfader" center-image="knob/missing.png"/>)",
         "Can't find center-image knob/missing.png for component k"},
        {R"(<softimageknob param="1" type="ghost" center-image="knob/centre.png" center-hover-image="knob/gone.png"/>)",
         "Can't find center-hover-image knob/gone.png for component k"},
        {R"(<softimageknob param="1" type="autofold" center-image="knob/centre.png" span-hover-image="knob/gone.png"/>)",
         "Can't find span-hover-image knob/gone.png for component k"},
        {R"(<slidingknob param="1" type="fader" bipolar="true"/>)", "k: SlidingKnob can't be bipolar."},
        {R"(<slidingknob param="1" type="ghost" thumb-position="centred"/>)", "k: thumb-position unknown: 'centred'."},
        {R"(<slidingknob param="1" type="autofade" thumb-position="Left"/>)", "k: thumb-position unknown: 'Left'."},
        {R"(<slider view="Slidingknob" param="1" type="fader"/>)",
         "ISlider: slider unknown. view:'Slidingknob', type='fader'"},
        {R"(<slidingknob param="1" type="Ghost"/>)", "ISlider: slider unknown. view:'slidingknob', type='Ghost'"},
        {R"(<softimageknob param="1" type="ghostfader " center-image="knob/centre.png"/>)",
         "ISlider: slider unknown. view:'softimageknob', type='ghostfader '"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ThrownBy(row.mXml), row.mMessage) << row.mXml;
}

TEST_F(KnobCompositions, TheViewsReadTheirOwnAttributes)
{
    // The centre image alone is the hover image too; the relative rectangle starts from (0, 0, w, 1).
    auto image = Build(Knob("softimageknob", "ghostfader", R"(center-image-relative-w="0.5")"));
    EXPECT_EQ(image->GetImageAttribute("center-hover-image"), image->GetImageAttribute("center-image"));
    EXPECT_FALSE(image->GetImageAttribute("center-image").empty());
    const auto& centred = dynamic_cast<SoftImageKnob&>(*image);
    EXPECT_TRUE(centred.mRelativePlacement);
    EXPECT_EQ(juce::Rectangle<float>(centred.mCenterImageX, centred.mCenterImageY, centred.mCenterImageW,
                                     centred.mCenterImageH),
              juce::Rectangle<float>(0.0f, 0.0f, 0.5f, 1.0f));
    auto fader = Build(Knob("softimageknob", "fader"));
    const auto& absolute = dynamic_cast<SoftImageKnob&>(*fader);
    EXPECT_FALSE(absolute.mRelativePlacement);
    EXPECT_FLOAT_EQ(absolute.mCenterImageW, -1.0f);
    EXPECT_FLOAT_EQ(absolute.mCenterImageH, -1.0f);
    // The ghost colour and the discretization of the untouched node.
    EXPECT_EQ(dynamic_cast<WithGhost&>(*image).mGhostColour.getARGB(), 0x3FFFFFFFu);
    EXPECT_EQ(dynamic_cast<WithDiscretization&>(*image).mSteps, -1);

    // The sliding knob keeps its thumb angle when the node gives none.
    auto plain = Build(Knob("slidingknob", "fader"));
    const auto& thumb = dynamic_cast<SlidingKnob&>(*plain);
    EXPECT_EQ(thumb.mThumbAngle, 0.15707964f);
    EXPECT_EQ(thumb.mThumbPosition, SlidingKnob::ThumbPosition::Standard);
    auto set = Build(Knob("slidingknob", "autofold", R"(thumb-angle="0.5" thumb-position="centered")"));
    EXPECT_FLOAT_EQ(dynamic_cast<SlidingKnob&>(*set).mThumbAngle, 0.5f);
    EXPECT_EQ(dynamic_cast<SlidingKnob&>(*set).mThumbPosition, SlidingKnob::ThumbPosition::Centered);
}

TEST_F(KnobCompositions, MapsAddTheTypeAndTheFeaturesBlocksToTheViewsMap)
{
    // The same hand count for every view, the image-text view included.
    for (const char* view : {"softimageknob", "slidingknob", "imagetextslider"})
    {
        const size_t viewSize = Matrix(view, "")->GetAttributesMap().GetDefinitions().size() - 1;
        for (const auto& [type, count] : Testing::SliderOracle::FeatureAttributeCounts())
        {
            auto slider = Matrix(view, std::string(type));
            EXPECT_EQ(slider->GetAttributesMap().GetDefinitions().size(), viewSize + 1 + count)
                << view << " / " << type;
            EXPECT_EQ(slider->GetAttributesMap().GetName(), view) << type;
        }
    }
    // One type text behind both views' maps and names.
    auto image = Matrix("softimageknob", "fader");
    auto sliding = Matrix("slidingknob", "fader");
    EXPECT_NE(&image->GetAttributesMap(), &sliding->GetAttributesMap());
    const auto text = [](const ISlider& inSlider) {
        return static_cast<std::string_view>(inSlider.GetAttributesMap().GetAttribute("type").mGetter(inSlider)).data();
    };
    EXPECT_EQ(text(*image), text(*sliding));
    EXPECT_EQ(text(*image), sliding->GetTypeName().data());
    // Through the drawable base, the same map object.
    const JuceVelmoraLib::ADrawable& drawable = *image;
    EXPECT_EQ(&drawable.GetAttributesMap(), &image->GetAttributesMap());
}

TEST_F(KnobCompositions, MapSettersConvertOrRefuseAndCopiesSkipTheType)
{
    for (const char* view : kKnobs)
    {
        // "switch-on-state": any true value switches on at 1.0.
        auto knob = Matrix(view, "magneticfaderswitch");
        const auto& state = knob->GetAttributesMap().GetAttribute("switch-on-state");
        const auto& feature = dynamic_cast<WithSwitch&>(*knob);
        const std::tuple<float, float, float> states[] = {{3.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}};
        for (const auto& [given, on, off] : states)
        {
            state.mSetter(*knob, JuceVelmoraLib::AttributeValue(given));
            EXPECT_FLOAT_EQ(feature.mOnValue, on) << view << " " << given;
            EXPECT_FLOAT_EQ(feature.mOffValue, off) << view << " " << given;
            EXPECT_FLOAT_EQ(JuceVelmoraLib::AttributeCast<float>(state.mGetter(*knob)), on) << view;
        }

        // "steps" given text: the slot's guard logs the conversion error and the count stays.
        auto fader = Matrix(view, "ghostfader");
        auto& steps = dynamic_cast<WithDiscretization&>(*fader).mSteps;
        ASSERT_EQ(steps, 5);
        {
            Testing::LogCapture log;
            EXPECT_NO_THROW(Testing::CallSlot<void(const std::string&, const std::string&)>(
                *fader, "SetAttributeStr", std::string("steps"), std::string("many")));
            const auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u) << view;
            EXPECT_NE(lines.front().find("| gui "), std::string::npos) << lines.front();
            EXPECT_NE(lines.front().find(": slot SetAttributeStr failed: "), std::string::npos) << lines.front();
        }
        EXPECT_EQ(steps, 5) << view;
        EXPECT_ANY_THROW(fader->GetAttributesMap().GetAttribute("steps").mSetter(
            *fader, JuceVelmoraLib::AttributeValue(std::string("many"))));
        EXPECT_EQ(steps, 5) << view;

        // "feedback-data-type" takes its words only.
        auto feedback = Matrix(view, "magneticfeedback");
        const auto& dataType = feedback->GetAttributesMap().GetAttribute("feedback-data-type");
        EXPECT_EQ(ThrownText([&] { dataType.mParser("bytes", "k"); }), "k: feedback-data-type unknown: bytes");
        EXPECT_NO_THROW(dataType.mParser("byte", "k"));

        // Between two ghost faders: the 31 feature attributes are copied, "type" never.
        const auto& map = fader->GetAttributesMap();
        const auto viewNames = Matrix(view, "")->GetAttributesMap().GetDefinitions();
        std::vector<std::string> copied;
        for (const auto& [name, definition] : map.GetDefinitions())
            if (viewNames.find(name) == viewNames.end() &&
                !HasFlag(definition.mFlags, JuceVelmoraLib::AttributeFlags::NotCopied))
                copied.push_back(name);
        EXPECT_EQ(copied.size(), 31u) << view;
        EXPECT_TRUE(HasFlag(map.GetAttribute("type").mFlags, JuceVelmoraLib::AttributeFlags::NotCopied));
        auto target = Matrix(view, "ghostfader", R"(steps="3")");
        map.GetAttribute("ghost-color").mSetter(*fader, JuceVelmoraLib::AttributeValue(juce::Colour(0xFF102030u)));
        map.GetAttribute("fader-color").mSetter(*fader, JuceVelmoraLib::AttributeValue(juce::Colour(0xFF405060u)));
        target->CopyAttributesFrom(*fader);
        EXPECT_EQ(dynamic_cast<WithGhost&>(*target).mGhostColour.getARGB(), 0xFF102030u) << view;
        EXPECT_EQ(
            JuceVelmoraLib::AttributeCast<juce::Colour>(map.GetAttribute("fader-color").mGetter(*target)).getARGB(),
            0xFF405060u)
            << view;
        EXPECT_EQ(dynamic_cast<WithDiscretization&>(*target).mSteps, 5) << view;
        EXPECT_EQ(target->GetTypeName(), "ghostfader");
    }
}

using ReleasedImageKnobSwitch = SliderComposer<ReleasedView<SoftImageKnob>, MagneticFaderSwitch,
                                               Released<WithMagnetism>, Released<WithFader>, Released<WithSwitch>>;

TEST_F(KnobCompositions, DeletingThroughAnyPolymorphicBaseReleasesEveryPartOnceFeaturesFirst)
{
    const std::string element = MatrixElement("softimageknob", "magneticfaderswitch", "");
    const std::vector<std::string> order = {"WithSwitch", "WithFader", "WithMagnetism", "softimageknob"};
    const std::vector<std::function<void(ReleasedImageKnobSwitch*)>> bases = {
        [](auto* inKnob) { delete static_cast<IViewControlled*>(inKnob); },
        [](auto* inKnob) { delete static_cast<JuceVelmoraLib::ADrawable*>(inKnob); },
        [](auto* inKnob) { delete static_cast<JuceVelmoraLib::IDrawable::RepaintHandler*>(inKnob); },
        [](auto* inKnob) { delete static_cast<Slots*>(inKnob); },
        [](auto* inKnob) { delete static_cast<Signals*>(inKnob); },
        [](auto* inKnob) { delete static_cast<juce::Component*>(inKnob); },
    };
    for (size_t i = 0; i < bases.size(); ++i)
    {
        auto knob = Composed<ReleasedImageKnobSwitch>(element);
        ReleaseLog().clear();
        bases[i](knob.release());
        EXPECT_EQ(ReleaseLog(), order) << "base " << i;
    }

    // A folding knob's timer runs in a part that goes before the view; nothing fires afterwards.
    struct FoldRecord : Released<WithAutoFoldFader>
    {
    protected:
        ~FoldRecord() { ReleaseLog().push_back(IsFoldAnimating() ? "animating" : "still"); }
    };
    using ReleasedFold = SliderComposer<ReleasedView<SlidingKnob>, AutoFold, FoldRecord>;
    auto fold = Composed<ReleasedFold>(Knob("slidingknob", "autofold", R"(fold-animation-duration-ms="400")"));
    fold->StartFold(true);
    ASSERT_TRUE(fold->IsFoldAnimating());
    ReleaseLog().clear();
    fold.reset();
    EXPECT_EQ(ReleaseLog(), (std::vector<std::string>{"animating", "WithAutoFoldFader", "slidingknob"}));
    Testing::PumpFor(std::chrono::milliseconds(40));

    // A fading knob whose attributes were never read has no timer to release.
    auto allocated = SliderCompositionDetail::Allocate<SliderComposer<SlidingKnob, AutoFade, WithAutoFade>>(
        "k", ISliderAttribute{}, &generator, {1});
    EXPECT_EQ(dynamic_cast<WithAutoFade&>(*allocated.mSlider).mFadeTimer, nullptr);
    allocated.mSlider.reset();
    auto faded = Build(Knob("slidingknob", "autofade"));
    EXPECT_NE(dynamic_cast<WithAutoFade&>(*faded).mFadeTimer, nullptr);
}

TEST_F(KnobCompositions, TheTooltipMarksTheEntryOfTheParameterUnderThePointer)
{
    for (const char* view : kKnobs)
    {
        auto fader = Build(Knob(view, "fader"));
        std::vector<ParameterInfo> infos;
        fader->GetParameterInfos(infos);
        ASSERT_EQ(infos.size(), 1u) << view;
        EXPECT_FALSE(infos.front().mFlag) << view << ": no parameter under the pointer yet";
        fader->mouseMove(MakeMouseEvent(*fader, {50.0f, 30.0f}, {}));
        ASSERT_EQ(fader->mMouseParamId, 1u);
        infos.clear();
        fader->GetParameterInfos(infos);
        EXPECT_TRUE(infos.front().mFlag) << view;

        // A secondary gesture flags the secondary entry alone.
        auto twin = Build(Knob(view, "double", "", R"(<multiple_params param="2" title="secondary"/>)"));
        twin->mouseDown(MakeMouseEvent(*twin, {50.0f, 30.0f}, kLeft | kShift, {50.0f, 30.0f}));
        ASSERT_EQ(twin->mMouseParamId, 2u) << view;
        infos.clear();
        static_cast<IViewControlled&>(*twin).GetParameterInfos(infos);
        ASSERT_EQ(infos.size(), 2u) << view;
        EXPECT_EQ(infos[0].mParamId, 1u);
        EXPECT_FALSE(infos[0].mFlag) << view;
        EXPECT_EQ(infos[1].mParamId, 2u);
        EXPECT_TRUE(infos[1].mFlag) << view;
        twin->mouseUp(MakeMouseEvent(*twin, {50.0f, 30.0f}, kLeft | kShift, {50.0f, 30.0f}));
    }
}

TEST_F(KnobCompositions, SlidingGhostFaderPicture)
{
    generator.mParams[1].mValue = 0.3f;
    auto knob = Built(Knob("slidingknob", "ghostfader",
                           R"(fader-size="8" fader-color="FFE0E0E0" ghost-color="FFFF8000" thumb-angle="0.6")"),
                      80, 80);
    knob->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    knob->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    knob->SetGhostValue(0.8f);
    // The track, the thumb at 0.3, the ghost span to 0.8 and the handle over them.
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*knob, "sliding-knob-ghost-fader"));
}

} // namespace
