// The OpenGL knob: its angles for a value, its two attributes and the value it shows.

#include "jucevelmoralib/src/widgets/legacy/OpenGLSlider.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/LegacySliderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

float Degrees(float inRadians)
{
    return inRadians * 180.0f / 3.14159265358979f;
}

class OpenGLKnob : public Testing::LegacySliderFixture
{
protected:
    OpenGLKnob()
    {
        generator.mParams[1] = {"Cutoff", {}, 0.3f, 0.5f};
        generator.mParams[2] = {"Shape", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f};
    }
};

} // namespace

TEST(OpenGLKnobAngles, TheRangeSpansThreeHundredDegreesAndThePointerStaysInside)
{
    struct Case
    {
        float value;
        bool bipolar;
        float theta, pointerStart, pointerEnd;
        bool arc;
        float arcStart, arcEnd;
    };
    const Case cases[] = {
        {0.0f, false, 120.0f, 120.0f, 127.2f, false, 0.0f, 0.0f},
        {1.0f, false, 420.0f, 412.8f, 420.0f, true, 120.0f, 420.0f},
        {0.5f, false, 270.0f, 266.4f, 273.6f, true, 120.0f, 270.0f},
        {0.5f, true, 270.0f, 266.4f, 273.6f, false, 0.0f, 0.0f},
        {0.2f, true, 180.0f, 178.56f, 185.76f, true, 180.0f, 270.0f},
        {0.8f, true, 360.0f, 354.24f, 361.44f, true, 270.0f, 360.0f},
    };
    for (const Case& c : cases)
    {
        const auto angles = OpenGLSlider::ComputeAngles(c.value, c.bipolar);
        EXPECT_NEAR(Degrees(angles.theta), c.theta, 1e-3f) << c.value << c.bipolar;
        EXPECT_NEAR(Degrees(angles.pointerStart), c.pointerStart, 1e-3f) << c.value << c.bipolar;
        EXPECT_NEAR(Degrees(angles.pointerEnd), c.pointerEnd, 1e-3f) << c.value << c.bipolar;
        ASSERT_EQ(angles.hasArc, c.arc) << c.value << c.bipolar;
        if (c.arc)
        {
            EXPECT_NEAR(Degrees(angles.arcStart), c.arcStart, 1e-3f) << c.value << c.bipolar;
            EXPECT_NEAR(Degrees(angles.arcEnd), c.arcEnd, 1e-3f) << c.value << c.bipolar;
        }
    }
}

TEST_F(OpenGLKnob, AttributesAndTheShownValue)
{
    auto plain = Make<OpenGLSlider>(R"(<opengl_knob param="1"/>)");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetDiscColour(), juce::Colour(0x00000000u));
    EXPECT_FALSE(plain->IsBipolar());
    EXPECT_FLOAT_EQ(plain->GetShownValue(), 0.3f);

    auto coloured =
        Make<OpenGLSlider>(R"(<opengl_knob param="1" disc_color="FF20A0F0" bipolar="1" style-reverse="true"/>)");
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->GetDiscColour(), juce::Colour(0xFF20A0F0u));
    EXPECT_TRUE(coloured->IsBipolar());
    EXPECT_FLOAT_EQ(coloured->GetShownValue(), 0.7f);

    auto zero = Make<OpenGLSlider>(R"(<opengl_knob param="1" bipolar="0"/>)");
    EXPECT_FALSE(zero->IsBipolar());
    // Any value but 0 of the expression, even one too small for a float.
    EXPECT_TRUE(Make<OpenGLSlider>(R"(<opengl_knob param="1" bipolar="1e-60"/>)")->IsBipolar());

    // A parameter of five items shows the index of its value over the steps.
    generator.mParams[2].mValue = 0.65f;
    auto stepped = Make<OpenGLSlider>(R"(<opengl_knob param="2"/>)");
    EXPECT_FLOAT_EQ(stepped->GetShownValue(), 0.75f);
}

TEST_F(OpenGLKnob, BandsAndDotsHaveTheirSegmentCounts)
{
    generator.mParams[1].mValue = 0.0f;
    VelmoraContext context;
    for (const bool bipolar : {false, true})
    {
        SCOPED_TRACE(bipolar);
        auto knob = Make<OpenGLSlider>(std::string(R"(<opengl_knob param="1" disc_color="FF30C0F0" bipolar=")") +
                                       (bipolar ? "1" : "0") + "\"/>");
        knob->SetContext(&context);
        Testing::GLRecorder recorder;
        knob->RenderOpenGLWithinParentContext();
        // Vertices per immediate-mode group: ring and gap of 40 quads, two dots of 15 sectors, no
        // value arc at 0 (unipolar) or the value arc's two bands and the bottom dot (bipolar), then
        // the pointer of 2 quads.
        std::vector<int> groups;
        for (const std::string& call : recorder.Calls())
            if (call.rfind("Begin(", 0) == 0)
                groups.push_back(0);
            else if (call.rfind("Vertex2f(", 0) == 0 && !groups.empty())
                ++groups.back();
        const std::vector<int> expected =
            bipolar ? std::vector<int>{160, 160, 60, 60, 160, 160, 60, 8} : std::vector<int>{160, 160, 60, 60, 8};
        EXPECT_EQ(groups, expected);
        EXPECT_TRUE(recorder.CallsStartingWith("DrawArrays").empty());
    }
}

TEST_F(OpenGLKnob, RealContextDrawsRingGapArcAndPointer)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    constexpr int kSize = 64;
    generator.mParams[1].mValue = 0.6f;
    auto made = Make<OpenGLSlider>(R"(<opengl_knob param="1" disc_color="FF30C0F0"/>)", kSize, kSize);
    ASSERT_NE(made, nullptr);
    made->setBounds(0, 0, kSize, kSize);
    const std::optional<juce::Image> frame = Testing::RenderWidgetFrame(std::move(made), kSize, kSize);
    if (!frame)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    const juce::Image& picture = *frame;

    // The ring below the centre, at its mid radius, is the ring's own grey.
    const juce::Colour ring =
        picture.getPixelAt(32, kSize - 1 - static_cast<int>(0.53515625f * kSize - 0.28125f * kSize));
    EXPECT_NEAR(ring.getRed(), 0x25, 2);
    EXPECT_NEAR(ring.getGreen(), 0x25, 2);
    EXPECT_NEAR(ring.getBlue(), 0x25, 2);
    EXPECT_TRUE(Testing::MatchesReferencePicture(picture, "opengl-knob"));
}
