// The level meters: the VU scale, ballistics from the XML, the drawn meter's segments and slots, the
// image meter's frames and peak stack, the legacy meter's fall, the clip light and the readout.

#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Meters : public Testing::DisplayFixture
{
protected:
    Meters() { generator.mParams[1] = {"Level"}; }
    void SetLevel(float inValue) { generator.mParams[1].mValue = inValue; }

    // The picture of a meter whose level fell from 0.9 to 0.3 while its peak held at 0.9.
    template <class Meter> juce::Image PaintAfterAPeak(Meter& ioMeter)
    {
        SetLevel(0.9f);
        ioMeter.OnParamChanged(1);
        ioMeter.Tick();
        SetLevel(0.3f);
        ioMeter.OnParamChanged(1);
        ioMeter.Tick();
        EXPECT_FLOAT_EQ(ioMeter.GetPeak(), 0.9f);
        juce::Image picture(juce::Image::ARGB, ioMeter.getWidth(), ioMeter.getHeight(), true);
        juce::Graphics graphics(picture);
        ioMeter.paintEntireComponent(graphics, false);
        return picture;
    }
};

TEST(VuScale, LevelToPositionFollowsTheSegments)
{
    const struct
    {
        float level;
        float position;
    } cases[] = {{0.1f, 0.5f},    {0.001f, 0.05f},
                 {0.0003f, 0.0f}, {0.0f, 0.0f},
                 {1.0f, 1.0f},    {0.031622775f, 0.3f},
                 {0.01f, 0.15f},  {0.0031622776f, 0.075f},
                 {-1.0f, 0.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(IVuMeter::LevelToPosition(c.level), c.position, 1e-5f) << c.level;
    EXPECT_NEAR(IVuMeter::LevelToPosition(2.0f), 1.1505f, 1e-3f);
}

TEST_F(Meters, ReleaseTimesAndTheMappingComeFromTheXml)
{
    auto meter =
        Make<SoftVuMeter>(R"(<softvumeter param="1" release-time="399" peak-hold-time="400" peak-cursor-size="2"/>)");
    EXPECT_EQ(meter->GetReleaseTicks(), 9);
    EXPECT_EQ(meter->GetPeakReleaseTicks(), 9);
    EXPECT_EQ(meter->GetPeakHoldTicks(), 10);
    EXPECT_TRUE(meter->ShowsPeak());
    EXPECT_NEAR(meter->ThresholdToPosition(-6.0f), 0.85f, 1e-5f);
    // The times are read as doubles (expressions over the constants): just below 40 ms is no tick.
    for (const auto& [time, ticks] : std::vector<std::pair<std::string, int>>{{"39.999999999", 0}, {"1e3/25", 1}})
        EXPECT_EQ(Make<SoftVuMeter>(R"(<softvumeter param="1" release-time=")" + time + R"("/>)")->GetReleaseTicks(),
                  ticks)
            << time;

    const std::string error = BuildError(R"(<softvumeter param="1" vu-mapping="PPM"/>)");
    EXPECT_NE(error.find("argument for component M"), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("is not a valid vu-meter mapping.")) << error;
    EXPECT_EQ(BuildError(R"(<softvumeter param="1" vu-mapping="param"/>)"), "");
}

TEST_F(Meters, DisplayRisesAtOnceFallsOverTheReleaseAndThePeakHolds)
{
    auto meter =
        Make<SoftVuMeter>(R"(<softvumeter param="1" release-time="400" peak-hold-time="80" peak-cursor-size="2"/>)");
    SetLevel(1.0f);
    meter->OnParamChanged(1);
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->GetDisplayed(), 1.0f);
    SetLevel(0.0f);
    meter->OnParamChanged(1);
    meter->Tick();
    EXPECT_NEAR(meter->GetDisplayed(), 0.9f, 1e-6f);
    // Two ticks of hold, then the peak falls with the release.
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f);
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f);
    meter->Tick();
    EXPECT_NEAR(meter->GetPeak(), 0.9f, 1e-6f);
    for (int i = 0; i < 10; ++i)
        meter->Tick();
    EXPECT_FLOAT_EQ(meter->GetDisplayed(), 0.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), 0.0f);
}

// The 40 ms tick runs while the bar or the peak marker moves, stops once both rest, and a level
// change starts it again; a meter with neither release nor peak never ticks.
TEST_F(Meters, TheTickRunsOnlyWhileTheMeterMoves)
{
    auto meter =
        Make<SoftVuMeter>(R"(<softvumeter param="1" release-time="120" peak-hold-time="40" peak-cursor-size="2"/>)");
    EXPECT_TRUE(meter->isTimerRunning());
    meter->Tick();
    EXPECT_FALSE(meter->isTimerRunning()) << "nothing moves at silence";

    SetLevel(1.0f);
    meter->OnParamChanged(1);
    EXPECT_TRUE(meter->isTimerRunning());
    EXPECT_FLOAT_EQ(meter->GetDisplayed(), 0.0f) << "the level shows at the next tick";
    meter->Tick();
    EXPECT_FLOAT_EQ(meter->GetDisplayed(), 1.0f);
    EXPECT_FALSE(meter->isTimerRunning()) << "a steady level rests";

    SetLevel(0.0f);
    meter->OnParamChanged(1);
    int ticks = 0;
    while (meter->isTimerRunning() && ticks < 100)
    {
        meter->Tick();
        ++ticks;
    }
    EXPECT_FLOAT_EQ(meter->GetDisplayed(), 0.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), 0.0f);
    EXPECT_GE(ticks, 4) << "the release and the peak's hold and fall took their ticks";

    auto still = Make<SoftVuMeter>(R"(<softvumeter param="1" release-time="0" peak-hold-time="0"/>)");
    SetLevel(0.5f);
    still->OnParamChanged(1);
    EXPECT_FALSE(still->isTimerRunning());
    EXPECT_GT(still->GetDisplayed(), 0.0f) << "updated at once";
}

// A peak that fell onto a steady level holds again at the next drop, also once the tick rested
// in between: with and without a peak release.
TEST_F(Meters, APeakThatFellOntoTheLevelHoldsAtTheNextDrop)
{
    for (const char* xml : {R"(<softvumeter param="1" release-time="400" peak-hold-time="80" peak-cursor-size="2"/>)",
                            R"(<softvumeter param="1" release-time="0" peak-hold-time="80" peak-cursor-size="2"/>)"})
    {
        SCOPED_TRACE(xml);
        auto meter = Make<SoftVuMeter>(xml);
        const auto settle = [&]
        {
            for (int i = 0; i < 100 && meter->isTimerRunning(); ++i)
                meter->Tick();
            EXPECT_FALSE(meter->isTimerRunning());
        };
        SetLevel(1.0f);
        meter->OnParamChanged(1);
        meter->Tick();
        settle();
        // The peak holds at full scale, then falls onto the new level and rests there.
        SetLevel(0.5f);
        meter->OnParamChanged(1);
        settle();
        const float rested = meter->GetTarget();
        EXPECT_FLOAT_EQ(meter->GetPeak(), rested);
        EXPECT_FLOAT_EQ(meter->GetDisplayed(), rested);

        SetLevel(0.1f);
        meter->OnParamChanged(1);
        ASSERT_TRUE(meter->isTimerRunning());
        meter->Tick();
        EXPECT_FLOAT_EQ(meter->GetPeak(), rested) << "first tick of the hold";
        meter->Tick();
        EXPECT_FLOAT_EQ(meter->GetPeak(), rested) << "second tick of the hold";
        meter->Tick();
        EXPECT_LT(meter->GetPeak(), rested) << "the hold is over";
    }
}

TEST_F(Meters, SegmentsFollowTheBandsAndTheSlotsCheckTheirIndex)
{
    auto meter = Make<SoftVuMeter>(R"(<softvumeter param="1" vu-mapping="param" release-time="0">
        <optionalcolor color="ff00ff00"/><optionalcolor color="ffff0000"/></softvumeter>)");
    Testing::CallSlot<void(double, int)>(*meter, "SetOptionalColorThreshold", 0.5, 0);
    Testing::CallSlot<void(double, int)>(*meter, "SetOptionalColorThreshold", 0.8, 1);
    // Out of range: ignored.
    Testing::CallSlot<void(double, int)>(*meter, "SetOptionalColorThreshold", 0.1, 2);
    Testing::CallSlot<void(double, int)>(*meter, "SetOptionalColorThreshold", 0.1, -1);
    SetLevel(0.9f);
    meter->OnParamChanged(1);
    const auto segments = meter->ComputeSegments();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FLOAT_EQ(segments[0].mEnd, 0.5f);
    EXPECT_EQ(segments[1].mBand, 0);
    EXPECT_FLOAT_EQ(segments[1].mEnd, 0.8f);
    EXPECT_EQ(segments[2].mBand, 1);
    EXPECT_FLOAT_EQ(segments[2].mEnd, 0.9f);
    SetLevel(0.3f);
    meter->OnParamChanged(1);
    ASSERT_EQ(meter->ComputeSegments().size(), 1u);
    // A band or the clipping colour without its colour is refused with the colour reader's own text.
    for (const char* xml : {R"(<softvumeter param="1"><optionalcolor threshold="-6"/></softvumeter>)",
                            R"(<softvumeter param="1"><optionalclippingcolor threshold="0"/></softvumeter>)"})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        const auto& node = *documents.back()->GetFirstElement();
        try
        {
            DeclarativeUI::CreateSignalDisplayWidget(node, xml_tools::NameOf(node), "M", shared);
            ADD_FAILURE() << xml;
        }
        catch (const CException& inError)
        {
            EXPECT_STREQ(inError.what(), "Attribute (color) required not defined(jucevelmoralib/src/AColour:227)")
                << xml;
        }
    }
}

TEST_F(Meters, DrawnMeterFloatsAreAttributesByName)
{
    auto meter = Make<SoftVuMeter>(R"(<softvumeter param="1" glow="0.25" backlight="0.5"/>)");
    const auto& map = meter->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "softvumeter");
    const auto get = [&](const char* inName) { return AttributeCast<float>(map.GetAttribute(inName).mGetter(*meter)); };
    const struct
    {
        const char* name;
        float fromXml, defaultValue;
    } cases[] = {{"backlight", 0.5f, 0.0f},
                 {"glow", 0.25f, 0.0f},
                 {"glow-alpha", 0.2f, 0.2f},
                 {"separation-thickness", 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(get(c.name), c.fromXml);
        EXPECT_FLOAT_EQ(AttributeCast<float>(map.GetAttribute(c.name).mDefault), c.defaultValue);
        // A double written by a generic slot is stored as a float.
        map.GetAttribute(c.name).mSetter(*meter, AttributeValue(3.5));
        EXPECT_FLOAT_EQ(get(c.name), 3.5f);
    }
    // The component's own vocabulary is kept underneath.
    EXPECT_NO_THROW(map.GetAttribute("hover-color"));
}

TEST(ImageMeter, FramesDerivedNamesAndThePeakStack)
{
    EXPECT_EQ(ImageVuMeter::FrameFor(10, 0.35f), 4);
    EXPECT_EQ(ImageVuMeter::FrameFor(10, 0.0f), 1);
    EXPECT_EQ(ImageVuMeter::FrameFor(10, 1.0f), 10);
    EXPECT_EQ(ImageVuMeter::FrameFor(10, 1.7f), 10);
    EXPECT_EQ(ImageVuMeter::FrameFor(10, std::numeric_limits<float>::quiet_NaN()), 1);
    const struct
    {
        const char* foreground;
        int count;
        const char* peak;
    } names[] = {{"meter.png", 20, "meter20.png"},       {"meter.png", 1, "meter.png"}, {"", 20, "20"}, {"", 1, ""},
                 {"skin.v2/meter", 3, "skin.v2/meter3"}, {"meter", 4, "meter4"}};
    for (const auto& c : names)
        EXPECT_EQ(ImageVuMeter::DerivePeakName(c.foreground, c.count), c.peak) << c.foreground << " " << c.count;
    const auto strip = [](int inHeight) { return juce::Image(juce::Image::ARGB, 4, inHeight, true); };
    const auto stack = ImageVuMeter::LayOutPeakStack({strip(10), strip(10), strip(12)}, true, 2);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_FLOAT_EQ(stack[2].mOffset, 0.0f);
    EXPECT_FLOAT_EQ(stack[1].mOffset, 10.0f / 28.0f);
    EXPECT_FLOAT_EQ(stack[0].mOffset, 18.0f / 28.0f);
    EXPECT_FLOAT_EQ(stack[2].mSize, 12.0f / 28.0f);
}

TEST(ImageMeter, ThePeakImageSitsInItsSlotOrAtThePeak)
{
    const struct
    {
        int w, h, count, peakFrame, fgFrame;
        float peak;
        bool vertical;
        juce::Rectangle<int> area;
    } cases[] = {
        // A strip of 5: four slots of a quarter, counted from the bottom (vertical) or the left.
        {10, 100, 5, 1, 2, 0.5f, true, {0, 50, 10, 25}},
        {100, 10, 5, 2, 2, 0.8f, false, {75, 0, 25, 10}},
        {100, 10, 5, 0, 1, 0.3f, false, {25, 0, 25, 10}},
        // A slot not above the level's frame, or no slot yet, shows nothing.
        {10, 100, 5, 1, 3, 0.5f, true, {}},
        {10, 100, 5, -1, 1, 0.1f, true, {}},
        // A single foreground image: a cursor of a tenth at the peak.
        {10, 100, 1, -1, 1, 0.3f, true, {0, 70, 10, 10}},
        {100, 10, 0, -1, 1, 0.3f, false, {20, 0, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageVuMeter::PeakImageArea(c.w, c.h, c.count, c.peakFrame, c.fgFrame, c.peak, 0.1f, c.vertical),
                  c.area)
            << c.count << " " << c.peakFrame << " " << c.vertical;
}

TEST_F(Meters, ImageMeterDrawsItsSinglePeakImageAtThePeak)
{
    Testing::TempFolder folder;
    Testing::WriteFile(folder / "vu" / "level.png", Testing::FlatPng(juce::Colour(0xFF20C040u), 20, 100));
    Testing::WriteFile(folder / "vu" / "peak.png", Testing::FlatPng(juce::Colour(0xFFE03020u), 20, 100));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    auto meter = Make<ImageVuMeter>(R"(<imagevumeter param="1" vu-mapping="param" release-time="0"
        peak-hold-time="400" peak-cursor-size="10" fg-image="vu/level.png" peak-image="vu/peak.png"/>)");
    const juce::Image picture = PaintAfterAPeak(*meter);
    // A 10-pixel cursor from 1 - 0.9 down, the level's lower 30 pixels, nothing between.
    EXPECT_EQ(picture.getPixelAt(10, 9).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(10, 10).getARGB(), 0xFFE03020u);
    EXPECT_EQ(picture.getPixelAt(10, 19).getARGB(), 0xFFE03020u);
    EXPECT_EQ(picture.getPixelAt(10, 20).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(10, 69).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(10, 70).getARGB(), 0xFF20C040u);
}

// A meter given only its peak image (a peak light over a painted scale): the level part draws
// nothing, the peak still shows.
TEST_F(Meters, ImageMeterWithOnlyAPeakImageStillDrawsThePeak)
{
    Testing::TempFolder folder;
    Testing::WriteFile(folder / "vu" / "peak.png", Testing::FlatPng(juce::Colour(0xFFE03020u), 20, 100));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    auto meter = Make<ImageVuMeter>(R"(<imagevumeter param="1" vu-mapping="param" release-time="0"
        peak-hold-time="400" peak-cursor-size="10" peak-image="vu/peak.png"/>)");
    meter->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xff3060c0u));
    const juce::Image picture = PaintAfterAPeak(*meter);
    EXPECT_EQ(picture.getPixelAt(10, 10).getARGB(), 0xFFE03020u);
    EXPECT_EQ(picture.getPixelAt(10, 19).getARGB(), 0xFFE03020u);
    // No level image: neither the level nor the drawables.
    EXPECT_EQ(picture.getPixelAt(10, 5).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(10, 80).getAlpha(), 0);
}

TEST_F(Meters, ImageMeterWithoutItsImageFails)
{
    const std::string error = BuildError(R"(<imagevumeter param="1" image-nb="20" fg-image="meter.png"/>)");
    EXPECT_EQ(error.rfind("Can't find image strip meter.png for vumeter M", 0), 0u) << error;
    // Without any image the peak name is the frame count alone, which no image answers.
    EXPECT_EQ(BuildError(R"(<imagevumeter param="1" image-nb="20"/>)"), "Can't find image 20 for vumeter M");
    EXPECT_EQ(BuildError(R"(<vumeter param="1" image-nb="20"/>)"), "Can't find image 20 for vumeter M");
}

TEST_F(Meters, LegacyMeterPlacesItsPeakImageInTheStripSlot)
{
    Testing::TempFolder folder;
    const auto green = Testing::FlatPng(juce::Colour(0xFF20C040u), 20, 100);
    Testing::WriteFile(folder / "vu" / "level.astr", Testing::MakeStrip({green, green, green, green, green}, 20, 100));
    Testing::WriteFile(folder / "vu" / "peak.png", Testing::FlatPng(juce::Colour(0xFFE03020u), 20, 100));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    auto meter = Make<VuMeter>(R"(<vumeter param="1" use-param-mapping="1" go-back-to-zero="0" show-peak="1"
        image-nb="5" fg-image="vu/level.astr" peak-image="vu/peak.png"/>)");
    SetLevel(0.9f);
    meter->OnParamChanged(1);
    SetLevel(0.3f);
    meter->OnParamChanged(1);
    meter->OnParamChanged(1);
    ASSERT_FLOAT_EQ(meter->GetDisplayed(), 0.3f);
    ASSERT_FLOAT_EQ(meter->GetPeak(), 0.9f);
    juce::Image picture(juce::Image::ARGB, 20, 100, true);
    {
        juce::Graphics graphics(picture);
        meter->paintEntireComponent(graphics, false);
    }
    // A strip of 5: the peak's frame 4 has the top quarter as its slot, whatever the cursor size.
    EXPECT_EQ(picture.getPixelAt(10, 1).getARGB(), 0xFFE03020u);
    EXPECT_EQ(picture.getPixelAt(10, 24).getARGB(), 0xFFE03020u);
    EXPECT_EQ(picture.getPixelAt(10, 25).getARGB(), 0xFF20C040u);
}

TEST_F(Meters, LegacyMeterFallsToZeroAfterAJump)
{
    auto meter = Make<VuMeter>(R"(<vumeter param="1"/>)");
    EXPECT_EQ(meter->GetTimeToZeroTicks(), 10);
    SetLevel(std::pow(10.0f, -0.4f)); // position 0.8
    meter->OnParamChanged(1);
    EXPECT_NEAR(meter->GetDisplayed(), 0.72f, 1e-5f);
    // A steady input is shown one step below it; once it stops, the rest falls within the ticks.
    meter->Step(true);
    EXPECT_NEAR(meter->GetDisplayed(), 0.72f, 1e-5f);
    SetLevel(0.0f);
    for (int i = 0; i < 9; ++i)
        meter->Step(true);
    EXPECT_NEAR(meter->GetDisplayed(), 0.0f, 1e-5f);
    // "time-to-zero" 399 gives 9 ticks.
    EXPECT_EQ(Make<VuMeter>(R"(<vumeter param="1" time-to-zero="399"/>)")->GetTimeToZeroTicks(), 9);
}

// The legacy meter's booleans are literal: a constant's name is refused with the reader's text.
TEST_F(Meters, LegacyMeterBooleansAreLiteral)
{
    shared.GetDoubleConstants()["ON"] = 1.0;
    for (const char* attribute : {"horizontal", "invert", "go-back-to-zero", "show-peak", "use-param-mapping"})
    {
        SCOPED_TRACE(attribute);
        for (const std::string value : {"ON", "${ON}", "yes"})
            EXPECT_EQ(BuildError("<vumeter param=\"1\" " + std::string(attribute) + "=\"" + value + "\"/>"),
                      "Invalid argument for attribute " + std::string(attribute) +
                          " in node vumeter: required one of 0, false, 1, true instead of : " + value);
        EXPECT_EQ(BuildError("<vumeter param=\"1\" " + std::string(attribute) + "=\"true\"/>"), "");
    }
}

TEST_F(Meters, ClipLightsAtFullScaleAndResets)
{
    generator.mParams[2] = {"Reset", {"a", "b", "c", "d"}};
    auto clip = Make<VuMeterClip>(R"(<vumeterclip param="1"><multiple_params param="1" title="Peak"/>
        <multiple_params param="2" title="Reset Mode"/></vumeterclip>)");
    SetLevel(0.9989f);
    clip->OnParamChanged(1);
    EXPECT_FALSE(clip->IsClipped());
    SetLevel(0.999f);
    clip->OnParamChanged(1);
    EXPECT_TRUE(clip->IsClipped());
    EXPECT_TRUE(clip->IsToggled());
    Testing::CallSlot<void()>(*clip, "ResetClip");
    EXPECT_FALSE(clip->IsClipped());
    // Reset mode 3: automatic, 3000 ms.
    generator.mParams[2].mIndex = 3;
    clip->OnParamChanged(2);
    EXPECT_TRUE(clip->IsAutoReset());
    EXPECT_EQ(clip->GetResetTimeMs(), 3000);
    generator.mParams[2].mIndex = 1;
    clip->OnParamChanged(2);
    EXPECT_FALSE(clip->IsAutoReset());
    EXPECT_EQ(clip->GetResetTimeMs(), 0);

    // "reset-time" is an expression read as a double and cut to whole milliseconds.
    for (const auto& [text, ms] :
         std::vector<std::pair<std::string, int>>{{"0.9999999999", 0}, {"1000/3", 333}, {"1500.9", 1500}})
    {
        auto timed = Make<VuMeterClip>(R"(<vumeterclip param="1" reset-time=")" + text + R"("/>)");
        EXPECT_EQ(timed->GetResetTimeMs(), ms) << text;
        EXPECT_EQ(timed->IsAutoReset(), ms > 0) << text;
    }
}

TEST_F(Meters, ReadoutTexts)
{
    const struct
    {
        float level;
        bool db;
        const char* text;
    } cases[] = {{0.0f, true, "-inf"},
                 {1.0f, true, "CLIP"},
                 {0.5f, true, "-6.0 dB\n"},
                 {0.9995f, true, "-0.0 dB\n"},
                 {0.5f, false, "-6.0\n"},
                 {1.06f, true, "0.5 dB\n"},
                 {std::numeric_limits<float>::quiet_NaN(), true, "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(VuMeterPeakDisplay::TextForLevel(c.level, c.db), c.text) << c.level;

    generator.mParams[3] = {"Right"};
    auto readout = Make<VuMeterPeakDisplay>(
        R"(<vumeterpeak><multiple_params param="1"/><multiple_params param="3"/></vumeterpeak>)");
    EXPECT_EQ(readout->GetShownText(), "-inf");
    SetLevel(0.25f);
    generator.mParams[3].mValue = 0.5f;
    readout->timerCallback();
    EXPECT_EQ(readout->GetShownText(), "-6.0 dB\n");
    // Only "param": nothing to read levels from.
    EXPECT_NE(BuildError(R"(<vumeterpeak param="1"/>)"), "");
}

TEST_F(Meters, MetersLookRight)
{
    auto meter = Make<SoftVuMeter>(R"(<softvumeter param="1" vu-mapping="param" release-time="0"
        separation-thickness="2" peak-hold-time="400" peak-cursor-size="3">
        <optionalcolor color="ffe0c020" threshold="0.6"/><optionalcolor color="ffe03020" threshold="0.85"/>
        </softvumeter>)",
                                   16, 80);
    meter->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xff20c040u));
    meter->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xff202020u));
    SetLevel(0.95f);
    meter->OnParamChanged(1);
    meter->Tick();
    SetLevel(0.7f);
    meter->OnParamChanged(1);
    meter->Tick();
    ASSERT_FLOAT_EQ(meter->GetDisplayed(), 0.7f);
    ASSERT_FLOAT_EQ(meter->GetPeak(), 0.95f);
    auto legacy = Make<VuMeter>(R"(<vumeter param="1" horizontal="1" edge-color="ffffffff" edge-size="2"/>)", 80, 16);
    legacy->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xff3060c0u));
    legacy->LayoutChildren();
    SetLevel(std::pow(10.0f, -0.4f));
    legacy->OnParamChanged(1);
    Testing::PaintedComponent both(100, 80,
                                   [&](juce::Graphics& ioGraphics)
                                   {
                                       meter->paintEntireComponent(ioGraphics, false);
                                       ioGraphics.setOrigin(20, 0);
                                       legacy->paintEntireComponent(ioGraphics, false);
                                   });
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(both, "signal-meters"));
}

} // namespace
