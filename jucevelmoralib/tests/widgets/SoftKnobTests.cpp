// The knob view: its attributes and their derived sizes, the reader's faults, the named slots, the
// attribute map, and the pointer zones, hit area and handle placement.

#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/modulation/RealPointer.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/widgets/sliders/views/SlidingKnob.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftImageKnob.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "basictools/testing/ThrownText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::MakeMouseEvent;
using Testing::ThrownText;

namespace {

constexpr juce::uint32 kUnset = SoftKnob::kUnset;

class SoftKnobs : public Testing::SliderFixture
{
protected:
    SoftKnobs()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.3f, 0.5f};
        generator.mParams[2] = {"Depth", {}, 0.6f, 0.0f};
    }

    std::unique_ptr<SoftKnob> Knob(const std::string& inXml, int inWidth = 100, int inHeight = 100)
    {
        auto slider = Build(inXml, inWidth, inHeight);
        auto* knob = dynamic_cast<SoftKnob*>(slider.get());
        EXPECT_NE(knob, nullptr) << inXml;
        slider.release();
        return std::unique_ptr<SoftKnob>(knob);
    }

    // A knob over a blue track with a red span, rendered at the painted value.
    juce::Image Render(SoftKnob& ioKnob)
    {
        ioKnob.GetNormalDrawable().GetBackground().SetColour(juce::Colour(kTrack));
        ioKnob.GetNormalDrawable().GetForeground().SetColour(juce::Colour(kSpan));
        ioKnob.InitAfterBuild();
        return Testing::RenderComponent(ioKnob);
    }
    static juce::uint32 PixelAt(const juce::Image& inImage, const SoftKnob& inKnob, float inValue, float inRadius)
    {
        const auto point = inKnob.PointAt(inKnob.Theta(inValue), inRadius).roundToInt();
        return inImage.getPixelAt(point.x, point.y).getARGB();
    }
    static constexpr juce::uint32 kTrack = 0xFF0000FFu;
    static constexpr juce::uint32 kSpan = 0xFFFF0000u;

    const rapidxml::xml_node<>& Node(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return *documents.back()->GetFirstElement();
    }
};

TEST_F(SoftKnobs, SizesFollowTheRingAndCentreRule)
{
    struct Case
    {
        const char* mXml;
        float mRing, mCenter, mHoverRing, mHoverCenter;
    };
    const Case cases[] = {
        {R"(<softknob param="1"/>)", 0.4f, 0.54f, 0.4f, 0.54f},
        {R"(<softknob param="1" ring-thickness="0" center-size="0.7"/>)", 0.24f, 0.7f, 0.24f, 0.7f},
        {R"(<softknob param="1" ring-thickness="0.3"/>)", 0.3f, 0.64f, 0.3f, 0.64f},
        {R"(<softknob param="1" hover-ring-thickness="0.2"/>)", 0.4f, 0.54f, 0.2f, 0.74f},
        {R"(<softknob param="1" center-size="0.5" hover-center-size="0.6"/>)", 0.4f, 0.5f, 0.4f, 0.6f},
    };
    for (const auto& c : cases)
    {
        auto knob = Knob(c.mXml);
        EXPECT_NEAR(knob->mRingThickness, c.mRing, 1e-6f) << c.mXml;
        EXPECT_NEAR(knob->mCenterSize, c.mCenter, 1e-6f) << c.mXml;
        EXPECT_NEAR(knob->mHoverRingThickness, c.mHoverRing, 1e-6f) << c.mXml;
        EXPECT_NEAR(knob->mHoverCenterSize, c.mHoverCenter, 1e-6f) << c.mXml;
    }
}

TEST_F(SoftKnobs, AbsentAttributesTakeTheirDefaultsOrTheValueJustRead)
{
    auto plain = Knob(R"(<softknob param="1"/>)");
    EXPECT_FLOAT_EQ(plain->mAngle, 2.670354f);
    EXPECT_FLOAT_EQ(plain->mLeftAngle, 2.670354f);
    EXPECT_FLOAT_EQ(plain->mBackgroundSpanMin, 0.0f);
    EXPECT_FLOAT_EQ(plain->mBackgroundSpanMax, 1.0f);
    EXPECT_FALSE(plain->mCenterColoursSet);
    EXPECT_EQ(plain->mCenterPosition, SoftKnob::CenterLayerPosition::OverOutlinesRing);
    EXPECT_TRUE(plain->mCenterOutline.mGradient);
    EXPECT_FALSE(plain->mOuterOutline.mGradient);

    auto knob = Knob(R"(<softknob param="1" angle="2" radius="0.8" center-color="FF102030" span-glow="3"
        center-value-color="FF00FF00" center-shadow="true" shadow-color="FF000000"
        center-outer-outline-gradient-start-color="FF112233" center-outline-color="FF445566"
        center-position="over-outlines"/>)");
    EXPECT_FLOAT_EQ(knob->mLeftAngle, 2.0f);
    EXPECT_FLOAT_EQ(knob->mHoverRadius, 0.8f);
    EXPECT_FLOAT_EQ(knob->mSpanHoverGlow, 3.0f);
    EXPECT_EQ(knob->mCenterHoverColour, juce::Colour(0xFF102030u));
    EXPECT_EQ(knob->mCenterValueMinColour, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(knob->mCenterValueMaxColour, juce::Colour(0xFF00FF00u));
    EXPECT_TRUE(knob->mCenterHoverShadow);
    EXPECT_EQ(knob->mShadowHoverColour, juce::Colour(0xFF000000u));
    EXPECT_EQ(knob->mCenterOutline.mHoverColour, juce::Colour(0xFF445566u));
    // The extra ring's gradient start falls back to the outer ring's.
    EXPECT_EQ(knob->mExtraOutline.mGradientStart, juce::Colour(0xFF112233u));
    EXPECT_EQ(knob->mCenterPosition, SoftKnob::CenterLayerPosition::OverOutlines);
    EXPECT_TRUE(knob->mCenterColoursSet);

    // A second read keeps what the element does not state, except the attributes with named defaults.
    knob->SetSpecificAttributes(Node(R"(<softknob bipolar="true"/>)"), shared);
    EXPECT_TRUE(knob->mBipolar);
    EXPECT_FLOAT_EQ(knob->mAngle, 2.0f);
    EXPECT_FLOAT_EQ(knob->mRadius, 0.8f);
    EXPECT_EQ(knob->mCenterColour, juce::Colour(0xFF102030u));
    EXPECT_FLOAT_EQ(knob->mSpanGlow, 0.0f);
    EXPECT_FALSE(knob->mCenterShadow);
    EXPECT_EQ(knob->mCenterPosition, SoftKnob::CenterLayerPosition::OverOutlinesRing);
}

TEST_F(SoftKnobs, BadAttributesThrowWithTheElementName)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(bipolar="true" reverse-ring-drawing="true")",
         "k: bipolar and reverse-ring-drawing can't be used at the same time."},
        {R"(background-value-span-min="1")", "k: value of background-value-span-min should be in [0;1["},
        {R"(background-value-span-min="-0.1")", "k: value of background-value-span-min should be in [0;1["},
        {R"(background-value-span-max="0")", "k: value of background-value-span-max should be in ]0;1]"},
        {R"(background-value-span-min="0.5" background-value-span-max="0.5")",
         "k: value of background-value-span-min should be strictly less than value of background-value-span-max"},
        {R"(ring-outline-3D="true" background-value-span-max="0.9")",
         "k: background-value-span-min and background-value-span-max can't be used with ring-outline-3D"},
        {R"(center-position="Over-Outlines")", "k: unknown center-shadow-position : 'Over-Outlines'"},
        {R"(center-shadow-position="over")", "k: unknown center-shadow-position : 'over'"},
        {R"(ring-drop-shadow-position="front")", "k: unknown ring shadow position : 'front'"},
    };
    for (const auto& [attributes, message] : cases)
    {
        const std::string xml = std::string(R"(<softknob name="k" param="1" )") + attributes + "/>";
        EXPECT_EQ(ThrownText([&] { Build(xml); }), message) << xml;
    }
    EXPECT_THAT(ThrownText([&] { Build(R"(<softknob name="k" param="1" center-noise="true"/>)"); }),
                ::testing::HasSubstr("center-noise-texture"));
    // Without the switch the texture is not required.
    EXPECT_NO_THROW(Build(R"(<softknob name="k" param="1" center-noise="false"/>)"));
}

TEST_F(SoftKnobs, NamedSlotsStoreTheirArgumentAndColourTextsMayUnset)
{
    auto knob = Knob(R"(<softknob param="1"/>)");
    const auto text = [&](const std::string& inSlot, const std::string& inArgument)
    {
        SignalInfo info;
        ASSERT_TRUE(knob->GetSlot(inSlot, info)) << inSlot;
        boost::any_cast<std::function<void(const std::string&)>>(info.value)(inArgument);
    };
    text("SetCenterValueColor", "FF00FF00");
    for (const auto colour : {knob->mCenterValueColour, knob->mCenterValueMinColour, knob->mCenterValueMaxColour})
        EXPECT_EQ(colour, juce::Colour(0xFF00FF00u));
    text("SetCenterValueColor", "xyz");
    for (const auto colour : {knob->mCenterValueColour, knob->mCenterValueMinColour, knob->mCenterValueMaxColour})
        EXPECT_EQ(colour.getARGB(), kUnset);

    const std::pair<const char*, juce::Colour SoftKnob::*> colourSlots[] = {
        {"SetRingHoverColor", &SoftKnob::mRingHoverColour},
        {"SetCenterTextColor", &SoftKnob::mCenterTextColour},
        {"SetBorderHoverColor", &SoftKnob::mBorderHoverColour},
    };
    for (const auto& [slot, member] : colourSlots)
    {
        text(slot, "0x80ff0000");
        EXPECT_EQ(((*knob).*member).getARGB(), 0x80FF0000u) << slot;
    }
    text("SetCenterOuterOutlineColor", "FF010203");
    text("SetCenterOuterOutlineHoverColor", "FF040506");
    EXPECT_EQ(knob->mOuterOutline.mColour, juce::Colour(0xFF010203u));
    EXPECT_EQ(knob->mOuterOutline.mHoverColour, juce::Colour(0xFF040506u));
    text("SetCenterText", "Hz");
    EXPECT_EQ(knob->mCenterText, "Hz");

    SignalInfo info;
    ASSERT_TRUE(knob->GetSlot("ShowSpanOutline", info));
    boost::any_cast<std::function<void(int)>>(info.value)(2);
    EXPECT_TRUE(knob->mShowSpanOutline);
    // The slider's own slots are still there.
    EXPECT_TRUE(knob->GetSlot("Reverse", info));
}

TEST_F(SoftKnobs, TheAttributeMapReachesTheMembers)
{
    auto knob = Knob(R"(<softknob param="1"/>)");
    const auto& map = knob->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "softknob");
    const auto set = [&](std::string_view inName, const std::string& inText)
    {
        const auto& definition = map.GetAttribute(inName);
        definition.mSetter(*knob, definition.mParser ? definition.mParser(inText, "k")
                                                     : JuceVelmoraLib::AttributeValue(inText));
    };
    const auto get = [&](std::string_view inName) { return map.GetAttribute(inName).mGetter(*knob); };

    // A centre colour makes the knob split, and unsetting it again undoes that.
    map.GetAttribute("center-color").mSetter(*knob, JuceVelmoraLib::AttributeValue(juce::Colour(0xFF102030u)));
    EXPECT_TRUE(knob->mCenterColoursSet);
    map.GetAttribute("center-color").mSetter(*knob, JuceVelmoraLib::AttributeValue(juce::Colour(kUnset)));
    EXPECT_FALSE(knob->mCenterColoursSet);

    set("center-position", "under-everything");
    EXPECT_EQ(knob->mCenterPosition, SoftKnob::CenterLayerPosition::UnderEverything);
    EXPECT_EQ(ThrownText([&] { set("ring-inner-shadow-position", "All"); }), "k: unknown ring shadow position : 'All'");
    map.GetAttribute("center-extra-outline-contrast").mSetter(*knob, JuceVelmoraLib::AttributeValue(0.3f));
    EXPECT_FLOAT_EQ(knob->mExtraOutline.mContrast, 0.3f);
    EXPECT_TRUE(JuceVelmoraLib::AttributeCast<bool>(get("center-outline-gradient")));
    EXPECT_FLOAT_EQ(JuceVelmoraLib::AttributeCast<float>(get("angle")), 2.670354f);
    EXPECT_NO_THROW(map.GetAttribute("ring-gradient-color"));
    EXPECT_NO_THROW(map.GetAttribute("drag-release-pos"));
    // Attributes only the XML sets.
    EXPECT_THROW(map.GetAttribute("left-angle"), std::out_of_range);
    EXPECT_THROW(map.GetAttribute("hittest-radius"), std::out_of_range);
}

TEST_F(SoftKnobs, HitAreaAndHandleFollowTheRing)
{
    auto whole = Knob(R"(<softknob param="1"/>)", 100, 60);
    EXPECT_TRUE(whole->hitTest(0, 0));
    auto round = Knob(R"(<softknob param="1" hittest-radius="0.5"/>)", 100, 60);
    EXPECT_TRUE(round->hitTest(50, 30));
    EXPECT_TRUE(round->hitTest(65, 30));
    EXPECT_TRUE(round->hitTest(50, 45));
    EXPECT_FALSE(round->hitTest(66, 30));
    EXPECT_FALSE(round->hitTest(0, 0));

    auto knob = Knob(R"(<softknob param="1"/>)");
    // 12 o'clock at the middle value, 0.8 of the radius out.
    EXPECT_FLOAT_EQ(knob->Theta(0.5f), 0.0f);
    const auto top = knob->GetHandleBounds(0.5f, 6.0f);
    EXPECT_NEAR(top.getCentreX(), 50.0f, 1e-4f);
    EXPECT_NEAR(top.getCentreY(), 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(top.getWidth(), 6.0f);
    // Values past the range stay on it.
    const auto low = knob->GetHandleBounds(-1.0f, 4.0f);
    EXPECT_NEAR(low.getCentreX(), 50.0f - 40.0f * std::sin(2.670354f), 1e-3f);
    EXPECT_NEAR(low.getCentreY(), 50.0f - 40.0f * std::cos(2.670354f), 1e-3f);
    EXPECT_FLOAT_EQ(knob->ClampedTheta(1.5f), 2.670354f);
}

TEST_F(SoftKnobs, TheSpanGrowsFromItsStartToTheValue)
{
    struct Case
    {
        const char* mXml;
        float mValue;
        std::vector<std::pair<float, juce::uint32>> mSamples; // value along the ring, colour there
    };
    const Case cases[] = {
        {R"(<softknob param="1"/>)", 0.5f, {{0.05f, kSpan}, {0.48f, kSpan}, {0.52f, kTrack}, {0.95f, kTrack}}},
        {R"(<softknob param="1" bipolar="true"/>)",
         0.25f,
         {{0.1f, kTrack}, {0.3f, kSpan}, {0.45f, kSpan}, {0.6f, kTrack}}},
        {R"(<softknob param="1" reverse-ring-drawing="true"/>)",
         0.75f,
         {{0.7f, kTrack}, {0.8f, kSpan}, {0.97f, kSpan}}},
        {R"(<softknob param="1" background-value-span-min="0.2"/>)", 0.0f, {{0.1f, 0u}, {0.3f, kTrack}}},
    };
    for (const auto& c : cases)
    {
        generator.mParams[1].mValue = c.mValue;
        auto knob = Knob(c.mXml);
        const auto image = Render(*knob);
        // The ring lies between radius 30 and 50: sample its middle.
        for (const auto& [along, colour] : c.mSamples)
            EXPECT_EQ(PixelAt(image, *knob, along, 40.0f), colour) << c.mXml << " at " << along;
    }
}

TEST_F(SoftKnobs, ADiscreteRingLightsTheDotsUpToTheValue)
{
    generator.mParams[1].mValue = 0.6f;
    auto knob = Knob(R"(<softknob param="1" ring-discrete="true" ring-discrete-nb-values="5"
                                  ring-discrete-values-radius="8"/>)");
    const auto image = Render(*knob);
    // Dots of 8 px centred on the ring's outer edge; just inside it.
    for (const auto& [along, colour] :
         {std::pair{0.0f, kSpan}, {0.25f, kSpan}, {0.5f, kSpan}, {0.75f, kTrack}, {1.0f, kTrack}})
        EXPECT_EQ(PixelAt(image, *knob, along, 48.0f), colour) << along;
    // Between the dots nothing is drawn.
    EXPECT_EQ(PixelAt(image, *knob, 0.125f, 48.0f), 0u);
    // A ring of no values draws no dot.
    auto none = Knob(R"(<softknob param="1" ring-discrete="true"/>)");
    EXPECT_EQ(PixelAt(Render(*none), *none, 0.0f, 48.0f), 0u);
}

// Offsets and sizes beyond the int range are held at its ends: the centre's shadow lands off the
// picture, which shows the knob as it is without one.
TEST_F(SoftKnobs, ACentreShadowBeyondTheIntRangeLeavesTheKnobAsDrawn)
{
    const std::string centre = R"(<softknob param="1" center-color="FF102030" shadow-color="FF000000" )";
    auto plainKnob = Knob(centre + "/>");
    const juce::Image plain = Render(*plainKnob);
    ASSERT_EQ(plain.getPixelAt(50, 50), juce::Colour(0xFF102030u));
    for (const char* shadow :
         {R"(shadow-offset-x-factor="1e20" shadow-offset-y-factor="1e20")",
          R"(center-shadow-size="1e20" shadow-offset-x-factor="-1e20" shadow-offset-y-factor="1e20")"})
    {
        auto knob = Knob(centre + R"(center-shadow="true" )" + shadow + "/>");
        EXPECT_TRUE(Testing::SamePicture(Render(*knob), plain)) << shadow;
    }
}

TEST_F(SoftKnobs, OutlineGradientsDeriveTheirEndsFromTheBase)
{
    SoftKnob::Outline outline;
    const juce::Colour grey(0xFF808080u);
    auto [light, dark] = SoftKnob::OutlineGradientColours(outline, grey);
    EXPECT_EQ(light.getARGB(), 0xFF8B8B8Bu);
    EXPECT_EQ(dark.getARGB(), 0xFF747474u);
    outline.mContrast = 0.0f;
    std::tie(light, dark) = SoftKnob::OutlineGradientColours(outline, grey);
    EXPECT_EQ(light, grey);
    EXPECT_EQ(dark, grey);
    // Stated colours win, and the base's alpha is kept.
    outline.mGradientStart = juce::Colour(0xFF00FF00u);
    std::tie(light, dark) = SoftKnob::OutlineGradientColours(outline, juce::Colour(0x80808080u));
    EXPECT_EQ(light.getARGB(), 0xFF00FF00u);
    EXPECT_EQ(dark.getAlpha(), 0x80);
}

TEST_F(SoftKnobs, KnobPicture)
{
    generator.mParams[1].mValue = 0.6f;
    auto knob = Knob(R"(<softknob param="1" ring-discrete="true" ring-discrete-nb-values="5"
        ring-discrete-values-radius="9" center-color="FF404850" center-outline="0.08"
        center-value-color="FFF0F0F0" center-value-width="0.5"/>)");
    knob->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    knob->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    knob->InitAfterBuild();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*knob, "soft-knob"));
}

} // namespace

namespace {
using Testing::Learnable;

// Channel by channel within the renderer's rounding of a blend.
::testing::AssertionResult NearColour(juce::uint32 inActual, juce::Colour inExpected)
{
    const juce::Colour actual(inActual);
    const auto far = [](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) > 2; };
    if (far(actual.getAlpha(), inExpected.getAlpha()) || far(actual.getRed(), inExpected.getRed()) ||
        far(actual.getGreen(), inExpected.getGreen()) || far(actual.getBlue(), inExpected.getBlue()))
        return ::testing::AssertionFailure()
               << actual.toDisplayString(true) << " is not near " << inExpected.toDisplayString(true);
    return ::testing::AssertionSuccess();
}

TEST_F(SoftKnobs, TheLearnOverlayFollowsTheRecordsState)
{
    auto knob = Knob(R"(<softknob param="1"/>)");
    MidiAssignable& record = Learnable(*knob);
    EXPECT_EQ(record.GetOverlayColour(), juce::Colour(kUnset)) << "no learn mode";
    record.SetLearnModeOn(true);
    EXPECT_EQ(record.GetOverlayColour(), juce::Colour(MidiAssignable::kFreeColour));
    record.SetAssignedCc(7, 0);
    EXPECT_EQ(record.GetOverlayColour(), juce::Colour(MidiAssignable::kTakenColour));
    knob->setEnabled(false);
    EXPECT_EQ(record.GetOverlayColour(), juce::Colour(kUnset)) << "disabled";
}

TEST_F(SoftKnobs, HoverAndLearnOverlaysVeilTheRingAndTheCentre)
{
    generator.mParams[1].mValue = 0.5f;
    auto knob = Knob(R"(<softknob param="1" center-color="FF000000"/>)");
    knob->GetHoverDrawable().GetBackground().SetColour(juce::Colour(0xFF00FF00u));
    EXPECT_EQ(knob->GetHoverColour(), juce::Colour(0xFF00FF00u));
    // Not hovered: the span and the track show.
    auto image = Render(*knob);
    EXPECT_EQ(PixelAt(image, *knob, 0.2f, 40.0f), kSpan);
    // Hovered away from the centre: the hover colour covers the whole ring.
    knob->SimulateHover(true);
    image = Render(*knob);
    EXPECT_EQ(PixelAt(image, *knob, 0.2f, 40.0f), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, *knob, 0.8f, 40.0f), 0xFF00FF00u);
    // Over the centre the ring keeps its own colours; so does a ring that opts out.
    knob->mPointerZone = SoftKnob::PointerZone::Center;
    EXPECT_EQ(PixelAt(Render(*knob), *knob, 0.8f, 40.0f), kTrack);
    knob->mPointerZone = SoftKnob::PointerZone::Ring;
    knob->mHoverColourOnRing = false;
    EXPECT_EQ(PixelAt(Render(*knob), *knob, 0.8f, 40.0f), kTrack);
    knob->SimulateHover(false);

    // Learning: half the learn colour over the ring and over the disc.
    Learnable(*knob).SetLearnModeOn(true);
    const juce::Colour learn = juce::Colour(MidiAssignable::kFreeColour);
    image = Render(*knob);
    EXPECT_TRUE(NearColour(PixelAt(image, *knob, 0.8f, 40.0f), juce::Colour(kTrack).overlaidWith(learn)));
    EXPECT_TRUE(NearColour(image.getPixelAt(50, 50).getARGB(), juce::Colours::black.overlaidWith(learn)));

    // Disabled: no learn overlay; the disabled colour alone veils the ring.
    knob->SetDisableColour(juce::Colour(0x80FFFFFFu));
    knob->setEnabled(false);
    image = Render(*knob);
    EXPECT_TRUE(
        NearColour(PixelAt(image, *knob, 0.8f, 40.0f), juce::Colour(kTrack).overlaidWith(juce::Colour(0x80FFFFFFu))));
    EXPECT_TRUE(
        NearColour(image.getPixelAt(50, 50).getARGB(), juce::Colours::black.overlaidWith(juce::Colour(0x80FFFFFFu))));
}

TEST_F(SoftKnobs, GlowsHaloTheSpanAndTheRegion)
{
    generator.mParams[1].mValue = 0.5f;
    // The ring lies between radius 30 and 50; a 20 pixel glow reaches 10 pixels inside it.
    auto plain = Knob(R"(<softknob param="1"/>)");
    auto glowing = Knob(R"(<softknob param="1" span-glow="20"/>)");
    EXPECT_EQ(PixelAt(Render(*plain), *plain, 0.25f, 25.0f), 0u);
    const juce::Colour halo(PixelAt(Render(*glowing), *glowing, 0.25f, 25.0f));
    EXPECT_GT(halo.getAlpha(), 0);
    EXPECT_GT(halo.getRed(), 4 * (halo.getGreen() + halo.getBlue())) << "the glow takes the span's colour";
    EXPECT_EQ(PixelAt(Render(*glowing), *glowing, 0.75f, 25.0f), 0u) << "no glow beyond the span";
    // Twice the height, twice the glow: 15 pixels inside a ring that now starts at radius 60.
    glowing->setSize(200, 200);
    EXPECT_GT(juce::Colour(PixelAt(Testing::RenderComponent(*glowing), *glowing, 0.25f, 45.0f)).getAlpha(), 0);

    // A glowing region lights the ring's width well beyond its inner band.
    auto knob = Knob(R"(<softknob param="1"/>)");
    const auto region = [&](bool inGlow)
    {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics graphics(image);
        knob->PaintRegion(graphics, juce::Colour(kSpan), juce::Colour(kUnset), false, inGlow, 0.2f, 0.4f);
        return PixelAt(image, *knob, 0.3f, 45.0f);
    };
    EXPECT_EQ(region(false), 0u);
    EXPECT_GT(juce::Colour(region(true)).getAlpha(), 0);
}

TEST_F(SoftKnobs, TheCentreTextAndTheIconSitInTheirBoxes)
{
    // The text box spans the width, centred vertically; a negative size takes the width as height.
    EXPECT_EQ(Knob(R"(<softknob param="1"/>)")->CenterTextBox(), juce::Rectangle<float>(0, 40, 100, 20));
    EXPECT_EQ(Knob(R"(<softknob param="1" center-text-size="-1"/>)", 80, 60)->CenterTextBox(),
              juce::Rectangle<float>(0, -10, 80, 80));

    // The icon's square is centred on the value's angle at the indicator radius (0.54 * 1.05 * 50).
    auto knob = Knob(R"(<softknob param="1" center-value-icon-size="10" center-value-icon-position="0.5"/>)");
    const float rv = 0.54f * 1.05f * 50.0f * 0.5f;
    struct Case
    {
        float mValue;
        juce::Point<float> mCentre;
    };
    const Case cases[] = {{0.5f, {50.0f, 50.0f - rv}},
                          {1.0f, knob->PointAt(knob->mAngle, rv)},
                          {1.5f, knob->PointAt(knob->mAngle, rv)}}; // clamped to the ring's end
    for (const auto& c : cases)
    {
        const auto box = knob->CenterIconBox(c.mValue);
        EXPECT_NEAR(box.getCentreX(), c.mCentre.x, 1e-3f) << c.mValue;
        EXPECT_NEAR(box.getCentreY(), c.mCentre.y, 1e-3f) << c.mValue;
        EXPECT_EQ(box.getWidth(), 10.0f);
    }

    // A displayed text is drawn inside its box (with a stand-in face: the skin has no such font).
    auto shown = Knob(R"(<softknob param="1" center-text-display="true" center-text="WW" center-text-color="FFFF0000"
                                    center-text-font="none.ttf"/>)");
    const auto image = Render(*shown);
    int red = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 30; x < 70; ++x)
            red += image.getPixelAt(x, y).getRed() > 128 && image.getPixelAt(x, y).getGreen() < 64 ? 1 : 0;
    EXPECT_GT(red, 0);
}

TEST_F(SoftKnobs, TheCentreTextShowsItsTextOrTheValueWithoutUnit)
{
    generator.mParams[1].mUnit = "Hz";
    EXPECT_EQ(Knob(R"(<softknob param="1" center-text="Cut"/>)")->CenterTextToShow(), "Cut");
    // The unit switch is stored but never reaches the painted text.
    auto knob = Knob(R"(<softknob param="1" center-text="Cut" center-text-display-value="true"
                                center-text-value-display-mapping="true" center-text-value-unit-display="true"/>)");
    EXPECT_EQ(knob->CenterTextToShow(), knob->GetValueText(knob->GetMainParamId()));
    EXPECT_EQ(knob->CenterTextToShow().find("Hz"), std::string::npos);
    // Without the mapping switch the painted value is written with two decimals.
    EXPECT_EQ(
        Knob(R"(<softknob param="1" center-text-display-value="true" center-text-value-display-mapping="false"/>)")
            ->CenterTextToShow(),
        "0.30");
}

TEST_F(SoftKnobs, AnAngularRingGradientBendsAlongTheSpan)
{
    // Red to blue along the span, whichever way it is drawn: the sweep starts where the span does.
    struct Case
    {
        const char* mXml;
        float mNearStart, mNearEnd;
    };
    const Case cases[] = {
        {R"(<softknob param="1"/>)", 0.04f, 0.46f},
        {R"(<softknob param="1" reverse-ring-drawing="true"/>)", 0.96f, 0.54f},
    };
    generator.mParams[1].mValue = 0.5f;
    for (const auto& c : cases)
    {
        auto knob = Knob(c.mXml);
        knob->mRingGradient.mType = JuceVelmoraLib::Gradient::Type::Angular;
        knob->mRingGradient.mStops = {{0.0f, juce::Colour(0xFFFF0000u)}, {1.0f, juce::Colour(0xFF0000FFu)}};
        knob->GetNormalDrawable().GetForeground().SetUseGradient(true);
        ASSERT_TRUE(knob->mRingGradientFit);
        const auto image = Render(*knob);
        const juce::Colour start(PixelAt(image, *knob, c.mNearStart, 40.0f));
        const juce::Colour end(PixelAt(image, *knob, c.mNearEnd, 40.0f));
        EXPECT_GT(start.getRed(), 200) << c.mXml;
        EXPECT_LT(start.getBlue(), 55) << c.mXml;
        EXPECT_GT(end.getBlue(), 200) << c.mXml;
        EXPECT_LT(end.getRed(), 55) << c.mXml;
    }
}

// A feature layer drawn alone on a 100 by 100 knob.
juce::Image PaintLayer(SoftKnob& ioKnob, const std::function<void(juce::Graphics&)>& inPaint)
{
    juce::Image image(juce::Image::ARGB, ioKnob.getWidth(), ioKnob.getHeight(), true);
    juce::Graphics graphics(image);
    inPaint(graphics);
    return image;
}

TEST_F(SoftKnobs, FeatureLayersDrawSpansRegionsAndRanges)
{
    auto knob = Knob(R"(<softknob param="1" bipolar-side-opacity="0.5"/>)");
    const juce::Colour red(0xFFFF0000u);
    const juce::Colour none(kUnset);
    // A split span from 0.3 over 0.2 covers 0.3125 to 0.5; its mirror 0.1 to 0.2875 at half opacity.
    auto image = PaintLayer(*knob, [&](juce::Graphics& g) { knob->PaintValueSpan(g, red, none, true, 0.3f, 0.2f); });
    const float inner = 40.5f; // the inner ring's middle
    EXPECT_EQ(PixelAt(image, *knob, 0.4f, inner), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, *knob, 0.3f, inner), 0u);
    EXPECT_EQ(PixelAt(image, *knob, 0.2f, inner) >> 24, 0x80u);
    EXPECT_EQ(PixelAt(image, *knob, 0.05f, inner), 0u);
    EXPECT_EQ(PixelAt(image, *knob, 0.55f, inner), 0u);
    // An overlay over a colour without alpha gives the overlay.
    image = PaintLayer(
        *knob, [&](juce::Graphics& g)
        { knob->PaintValueSpan(g, juce::Colour(0x00000000u), juce::Colour(0xFF00FF00u), false, 0.0f, 0.5f); });
    EXPECT_EQ(PixelAt(image, *knob, 0.25f, inner), 0xFF00FF00u);

    // A region ending before it starts draws nothing.
    image = PaintLayer(*knob, [&](juce::Graphics& g) { knob->PaintRegion(g, red, none, true, false, 0.6f, 0.4f); });
    bool drawn = false;
    for (int y = 0; y < 100 && !drawn; ++y)
        for (int x = 0; x < 100 && !drawn; ++x)
            drawn = image.getPixelAt(x, y).getAlpha() != 0;
    EXPECT_FALSE(drawn);

    // A range: its value marker at full colour, its arc faint towards the ends.
    FeedbackRange range;
    range.mMin = 0.2f;
    range.mMax = 0.8f;
    range.mAverage = 0.5f;
    range.mMinRecency = 0.0f;
    range.mMaxRecency = 0.0f;
    image = PaintLayer(*knob, [&](juce::Graphics& g) { knob->PaintRange(g, range, red, none, 1); });
    EXPECT_EQ(PixelAt(image, *knob, 0.5f, 40.0f) >> 24, 0xFFu);
    EXPECT_LT(PixelAt(image, *knob, 0.21f, 40.0f) >> 24, 0x40u);
    EXPECT_EQ(PixelAt(image, *knob, 0.1f, 40.0f), 0u);
}

TEST_F(SoftKnobs, AFeatureSpanGlowsWithTheHoverGlowOnTheRingOfAnActiveKnob)
{
    auto knob = Knob(R"(<softknob param="1"/>)");
    knob->mSpanGlow = 0.0f;
    knob->mSpanHoverGlow = 20.0f;
    const auto span = [&]
    {
        const auto image =
            PaintLayer(*knob, [&](juce::Graphics& g)
                       { knob->PaintValueSpan(g, juce::Colour(kSpan), juce::Colour(kUnset), false, 0.0f, 0.5f); });
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
        return lit;
    };
    const int plain = span();
    knob->mPointerZone = SoftKnob::PointerZone::Ring;
    const int hovered = span();
    EXPECT_GT(hovered, plain);
    // A disabled knob that still reacts to the mouse is active: its span glows the same.
    knob->setEnabled(false);
    knob->SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(span(), hovered);
    knob->SetReactToMouseWhenDisabled(false);
    EXPECT_EQ(span(), plain);
}

TEST_F(SoftKnobs, PartialRepaintsCoverOnlyTheTouchedArcs)
{
    auto knob = Knob(R"(<softknob param="1"/>)", 200, 200);
    // The marker at 0.5 sits at the top, on the ring's centre line (radius 80), widened by the ring (40).
    const auto marker = knob->ValueMarkerArea(0.5f);
    EXPECT_EQ(marker.getY(), 0);
    EXPECT_TRUE(marker.contains(100, 20));
    EXPECT_LT(marker.getWidth(), 100);
    // A range over the top includes the arc's highest point, not only its ends.
    FeedbackRange range;
    range.mMin = 0.4f;
    range.mMax = 0.6f;
    const auto area = knob->RangeArea(range);
    EXPECT_EQ(area.getY(), 0);
    EXPECT_EQ(area.getBottom(), 52);
    EXPECT_EQ(area.getX(), 39);
    EXPECT_EQ(area.getRight(), 161);
    range.mMin = 0.7f;
    EXPECT_TRUE(knob->RangeArea(range).isEmpty());
}

// A knob whose feature offers the second parameter wherever the pointer is.
class OfferingKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    bool HandleMouseEvent(int inKind, const juce::MouseEvent& inEvent, uint32_t& ioParamId) override
    {
        if (inKind == MouseEventKind::Move && mPointerZone == PointerZone::None)
            ioParamId = 2;
        return SoftKnob::HandleMouseEvent(inKind, inEvent, ioParamId);
    }
};

TEST_F(SoftKnobs, ASplitKnobSwitchesZoneAtTheMeanRadius)
{
    OfferingKnob knob("k", ISliderAttribute{}, &generator, {1, 2});
    knob.setBounds(0, 0, 100, 100);
    const auto move = [&](float inX, float inY) { knob.mouseMove(MakeMouseEvent(knob, {inX, inY}, {})); };

    // Without centre colours nothing is split.
    move(50.0f, 5.0f);
    EXPECT_EQ(knob.mPointerZone, SoftKnob::PointerZone::None);
    EXPECT_FALSE(knob.IsMouseOverView());

    knob.mCenterColoursSet = true;
    knob.mCenterSize = knob.mHoverCenterSize = 0.54f;
    // Ring inner radius 30, centre radius 27: the boundary lies at 28.5.
    move(50.0f, 50.0f - 28.0f);
    EXPECT_EQ(knob.mPointerZone, SoftKnob::PointerZone::Center);
    EXPECT_EQ(knob.mMouseParamId, 1u);
    EXPECT_FALSE(knob.CanFeaturesHandleMouse());
    move(50.0f, 50.0f - 29.0f);
    EXPECT_EQ(knob.mPointerZone, SoftKnob::PointerZone::Ring);
    EXPECT_EQ(knob.mMouseParamId, 2u);
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    EXPECT_TRUE(knob.IsMouseOverView());
    EXPECT_TRUE(knob.CanFeaturesHandleMouse());
    // Below the gap the centre keeps the pointer, however far out.
    move(50.0f, 95.0f);
    EXPECT_EQ(knob.mPointerZone, SoftKnob::PointerZone::Center);
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
    knob.mFeaturesInterceptCenter = true;
    EXPECT_TRUE(knob.CanFeaturesHandleMouse());
    // In the centre the main parameter is the one a handler edits.
    uint32_t id = 2;
    knob.SoftKnob::HandleMouseEvent(ISlider::MouseEventKind::Down, MakeMouseEvent(knob, {50.0f, 50.0f}), id);
    EXPECT_EQ(id, 1u);

    knob.mouseExit(MakeMouseEvent(knob, {120.0f, 50.0f}, {}));
    EXPECT_EQ(knob.mPointerZone, SoftKnob::PointerZone::None);
}

TEST_F(SoftKnobs, ADragReleasedOverTheKnobKeepsItsHoverLook)
{
    using namespace std::chrono_literals;
    Testing::DesktopLock lock;
    if (!Testing::RealPointer::Available())
        GTEST_SKIP() << "no display with the XTest extension";
    // The knob has no split: its ring zone never holds the pointer, which is over it all the same.
    auto knob = Knob(R"(<softknob param="1" hover-animation="1" unbounded-drag="false"/>)", 80, 80);
    knob->InitAfterBuild();
    knob->setTopLeftPosition(Testing::TopLeftAwayFromPointerWarps(80, 80));
    knob->addToDesktop(0);
    knob->setVisible(true);
    ASSERT_TRUE(Testing::PumpUntil([&] { return knob->isShowing(); }, 2000ms));
    const juce::Point<int> centre = knob->getScreenBounds().getCentre();
    Testing::RealPointer::MoveTo(centre.x, centre.y);
    ASSERT_TRUE(Testing::PumpUntil([&] { return knob->isMouseOver(false); }, 2000ms));
    ASSERT_FALSE(knob->IsMouseOverView());

    Press(*knob);
    DragUp(*knob, 10.0f);
    Release(*knob, 10.0f);
    EXPECT_TRUE(knob->isMouseOver(false));
    EXPECT_FALSE(knob->mHoverTimer.isTimerRunning() && !knob->mHoverTimer.mEntering)
        << "the hover look fades out under the pointer";
    knob->removeFromDesktop();
}

TEST_F(SoftKnobs, TheFactoryBuildsKnobsWithTheirTags)
{
    auto knob = Knob(
        R"(<slider param="1" view="softknob" type="mouseupnotifier"><multiple_params param="2" title="secondary"/></slider>)");
    EXPECT_EQ(knob->GetViewName(), "softknob");
    EXPECT_EQ(knob->GetTypeName(), "mouseupnotifier");
}

} // namespace

namespace {

TEST_F(SoftKnobs, ASlidingKnobMovesAThumbOfFixedSize)
{
    auto slider = Build(R"(<slidingknob param="1"/>)", 100, 100);
    auto& knob = dynamic_cast<SlidingKnob&>(*slider);
    EXPECT_NEAR(knob.ThumbLength(), 1.0f / 34.0f, 1e-6f);
    const float l = knob.ThumbLength();
    struct Case
    {
        SlidingKnob::ThumbPosition mPosition;
        float mValue, mStart;
    };
    const Case cases[] = {
        {SlidingKnob::ThumbPosition::Standard, 0.0f, 0.0f},
        {SlidingKnob::ThumbPosition::Standard, 1.0f, 1.0f - l},
        {SlidingKnob::ThumbPosition::Centered, 0.5f, 0.5f - l / 2.0f},
        {SlidingKnob::ThumbPosition::Left, 0.5f, 0.5f - l},
        {SlidingKnob::ThumbPosition::Right, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        knob.mThumbPosition = c.mPosition;
        EXPECT_NEAR(knob.ThumbStart(c.mValue), c.mStart, 1e-6f) << static_cast<int>(c.mPosition) << " " << c.mValue;
    }
    // The thumb is drawn at the value, the rest of the ring in the track colour.
    generator.mParams[1].mValue = 0.5f;
    knob.mThumbPosition = SlidingKnob::ThumbPosition::Centered;
    const auto image = Render(knob);
    EXPECT_EQ(PixelAt(image, knob, 0.5f, 40.0f), kSpan);
    EXPECT_EQ(PixelAt(image, knob, 0.45f, 40.0f), kTrack);
    EXPECT_EQ(PixelAt(image, knob, 0.05f, 40.0f), kTrack);
    // Learning lays a third arc over the whole ring.
    Learnable(knob).SetLearnModeOn(true);
    const juce::Colour learn = juce::Colour(MidiAssignable::kFreeColour);
    EXPECT_TRUE(NearColour(PixelAt(Render(knob), knob, 0.05f, 40.0f), juce::Colour(kTrack).overlaidWith(learn)));

    const std::pair<const char*, const char*> errors[] = {
        {R"(<slidingknob param="1" bipolar="true" thumb-position="x"/>)", "s: SlidingKnob can't be bipolar."},
        {R"(<slidingknob param="1" thumb-position="Centered"/>)", "s: thumb-position unknown: 'Centered'."},
    };
    for (const auto& [xml, message] : errors)
        EXPECT_EQ(ThrownText([&, &xml = xml] { Build(xml); }), message) << xml;
    EXPECT_EQ(knob.GetAttributesMap().GetName(), "slidingknob");
}

} // namespace

namespace {

class SoftImageKnobs : public SoftKnobs
{
protected:
    SoftImageKnobs()
    {
        Testing::WriteFile(mTemp / "knob" / "centre.png", Testing::FlatPng(juce::Colour(0xFF20A040u), 30, 20));
        Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(mTemp.Path()).string());
    }
    Testing::TempFolder mTemp;
};

TEST_F(SoftImageKnobs, TheCentreImageIsPlacedAtTheBuiltHeight)
{
    EXPECT_EQ(ThrownText([&] { Build(R"(<softimageknob param="1"/>)"); }),
              "Can't find center-hover-image  for component s");
    EXPECT_EQ(ThrownText([&] { Build(R"(<softimageknob param="1" center-image="knob/none.png"/>)"); }),
              "Can't find center-image knob/none.png for component s");

    struct Case
    {
        const char* mXml;
        juce::Rectangle<float> mPlaced;
    };
    const Case cases[] = {
        // The image's own size when none is given.
        {R"(<softimageknob param="1" center-image="knob/centre.png" center-image-x="5" center-image-y="6"/>)",
         {5, 6, 30, 20}},
        // Any relative attribute switches all four to fractions of the component.
        {R"(<softimageknob param="1" center-image="knob/centre.png" center-image-relative-w="0.5" center-image-x="9"/>)",
         {0, 0, 40, 60}},
    };
    for (const auto& c : cases)
    {
        auto slider = Build(c.mXml, 80, 60);
        auto& knob = dynamic_cast<SoftImageKnob&>(*slider);
        knob.InitAfterBuild();
        EXPECT_EQ(knob.CenterImageRect(), c.mPlaced) << c.mXml;
        // The hover look shows the same image.
        EXPECT_TRUE(knob.GetImage("center-hover-image").isValid());
        // Grown to twice the height, every coordinate doubles.
        knob.setSize(160, 120);
        EXPECT_EQ(knob.CenterImageRect(), (c.mPlaced * 2.0f)) << c.mXml;
    }

    // An image path's text constants are substituted once: a constant's value naming another
    // constant stays as written.
    Testing::WriteFile(mTemp / "knob" / "DIR.png", Testing::FlatPng(juce::Colour(0xFFA02040u), 10, 10));
    XMLUtils::AddStringConstant(shared, "PIC", "knob/DIR.png", false);
    XMLUtils::AddStringConstant(shared, "DIR", "centre", false);
    const std::pair<const char*, const char*> substituted[] = {
        {R"(<softimageknob param="1" center-image="PIC"/>)", "center-image"},
        {R"(<softimageknob param="1" center-image="knob/centre.png" center-hover-image="PIC"/>)", "center-hover-image"},
        {R"(<softimageknob param="1" center-image="knob/centre.png" span-hover-image="PIC"/>)", "span-hover-image"},
    };
    for (const auto& [xml, image] : substituted)
        EXPECT_EQ(Build(xml)->GetImage(image).getWidth(), 10) << xml;

    // The centre image replaces the disc; the ring stays the knob's.
    generator.mParams[1].mValue = 0.5f;
    auto slider = Build(R"(<softimageknob param="1" center-image="knob/centre.png" center-image-x="35"
                                         center-image-y="40" center-color="FFFFFFFF"/>)");
    auto& knob = dynamic_cast<SoftImageKnob&>(*slider);
    const auto image = Render(knob);
    EXPECT_EQ(image.getPixelAt(50, 50).getARGB(), 0xFF20A040u);
    EXPECT_EQ(image.getPixelAt(50, 35).getARGB(), 0u);
    EXPECT_EQ(PixelAt(image, knob, 0.25f, 40.0f), kSpan);
    // Learning tints the image itself, not the space around it.
    Learnable(knob).SetLearnModeOn(true);
    const juce::Colour learn = juce::Colour(MidiAssignable::kFreeColour);
    const auto tinted = Render(knob);
    EXPECT_TRUE(NearColour(tinted.getPixelAt(50, 50).getARGB(), juce::Colour(0xFF20A040u).overlaidWith(learn)));
    EXPECT_EQ(tinted.getPixelAt(50, 35).getARGB(), 0u);
}

} // namespace
