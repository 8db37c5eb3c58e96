// The read-only screens: the room box, the graduation ruler and the distortion curve.

#include "jucevelmoralib/src/widgets/curves/CurveScreens.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/DirectEditorTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;
using JuceVelmoraLib::DistortionScreen;
using JuceVelmoraLib::GraduationComponent;
using JuceVelmoraLib::ReverbScreen;

namespace {

using Screens = Testing::DirectEditorFixture;

std::vector<float> PositionsOf(const GraduationComponent& inRuler)
{
    std::vector<float> positions;
    for (const auto& graduation : inRuler.GetGraduations())
        positions.push_back(graduation.mPosition);
    return positions;
}

} // namespace

TEST_F(Screens, TheRoomBoxFollowsTheSizeAndTheFill)
{
    struct Case
    {
        float mSize, mFill;
        juce::Rectangle<int> mFront, mBack;
        uint8_t mAlpha;
    };
    const Case cases[] = {
        {1.0f, 1.0f, {0, 20, 180, 180}, {38, 0, 162, 162}, 128},
        {0.0f, 0.5f, {50, 60, 90, 90}, {69, 50, 81, 81}, 64},
        {1.0f, 0.0f, {0, 20, 180, 180}, {38, 0, 162, 162}, 0},
    };
    for (const Case& c : cases)
    {
        SetValue(1, c.mSize);
        SetValue(2, c.mFill);
        auto screen = Make<ReverbScreen>("<reverb-screen>" + ParamList(1, 2) + "</reverb-screen>", 200, 200);
        const ReverbScreen::Box box = screen->ComputeBox();
        EXPECT_EQ(box.mFront, c.mFront) << c.mSize;
        EXPECT_EQ(box.mBack, c.mBack) << c.mSize;
        EXPECT_EQ(screen->FillAlpha(), c.mAlpha) << c.mFill;
    }
    EXPECT_NE(BuildError(R"(<reverb-screen param="1"/>)"), "") << "a box needs both parameters";
}

TEST_F(Screens, GraduationsKeepTheirDistanceAndEndOnTheRange)
{
    struct Case
    {
        std::string mAttributes;
        std::vector<float> mPositions;
        std::vector<float> mSubPositions;
    };
    const Case cases[] = {
        {"", {100, 80, 60, 40, 20, 0}, {}},
        {R"(graduation-step="0.3")", {100, 70, 40, 0}, {}},
        {R"(sub-graduation-step="0.1")", {100, 80, 60, 40, 20, 0}, {90, 70, 50, 30, 10}},
        {R"(style="top-to-bottom")", {0, 20, 40, 60, 80, 100}, {}},
    };
    for (const Case& c : cases)
    {
        auto ruler = Make<GraduationComponent>("<graduation " + c.mAttributes + "/>", 40, 100);
        const auto positions = PositionsOf(*ruler);
        ASSERT_EQ(positions.size(), c.mPositions.size()) << c.mAttributes;
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR(positions[i], c.mPositions[i], 1e-3f) << c.mAttributes << " " << i;
        ASSERT_EQ(ruler->GetSubGraduations().size(), c.mSubPositions.size()) << c.mAttributes;
        for (size_t i = 0; i < c.mSubPositions.size(); ++i)
            EXPECT_NEAR(ruler->GetSubGraduations()[i], c.mSubPositions[i], 1e-3f) << c.mAttributes << " " << i;
    }
    auto labelled = Make<GraduationComponent>(R"(<graduation factor="100" graduation-line-width="10"/>)", 40, 100);
    EXPECT_FLOAT_EQ(labelled->GetGraduations().back().mValue, 100.0f);
    EXPECT_FLOAT_EQ(labelled->GetLineDistance(), 5.0f);
}

TEST_F(Screens, GraduationAttributesThatCannotMakeARulerAreRefused)
{
    const auto error = [&](const std::string& inXml)
    {
        try
        {
            Make<GraduationComponent>(inXml, 40, 100);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return std::string();
    };
    EXPECT_EQ(error(R"(<graduation title="G" param="1" mapping-max="5"/>)"),
              "Graduation component G: can't define mapping-type, mapping-min or mapping-max if param is defined.");
    // The mapping's attributes are read, in their order, before they are refused beside "param".
    const std::pair<const char*, const char*> faults[] = {
        {R"x(param="1" mapping-min="(" mapping-max=")")x", "expression:\n("},
        {R"x(param="1" mapping-max=")")x", "expression:\n)"},
    };
    for (const auto& [attributes, named] : faults)
    {
        const std::string faulty = error(std::string("<graduation title=\"G\" ") + attributes + "/>");
        EXPECT_NE(faulty.find(named), std::string::npos) << faulty;
    }
    EXPECT_EQ(error(R"(<graduation title="G" style="sideways"/>)"),
              "Graduation component G: unknown style 'sideways'.");
    EXPECT_NE(error(R"(<graduation title="G" graduation-step="0"/>)"), "");
    EXPECT_NE(error(R"(<graduation title="G" graduation-step="-0.1"/>)"), "");
    auto tiny = Make<GraduationComponent>(R"(<graduation graduation-step="0.000001" min-distance="0"/>)", 40, 100);
    EXPECT_LE(tiny->GetGraduations().size(), 1001u) << "ticks are capped";
    EXPECT_NEAR(tiny->GetGraduations().back().mPosition, 0.0f, 1e-3f) << "and still end on the range";
}

// Steps far below their range, or below the float's precision where the sum stops moving, offer
// billions of values too close to draw: the ruler looks at a bounded number and still ends on the range.
TEST_F(Screens, GraduationStepsFarBelowTheRangeEnd)
{
    for (const std::string attributes : {R"(graduation-step="1000000" sub-graduation-step="0.001")",
                                         R"(mapping-max="1000000" graduation-step="0.001")",
                                         R"(mapping-max="1000000" graduation-step="1" sub-graduation-step="0.00001")"})
    {
        auto ruler = Make<GraduationComponent>("<graduation " + attributes + "/>", 40, 100);
        ASSERT_GE(ruler->GetGraduations().size(), 2u) << attributes;
        EXPECT_NEAR(ruler->GetGraduations().front().mPosition, 100.0f, 1e-3f) << attributes;
        EXPECT_NEAR(ruler->GetGraduations().back().mPosition, 0.0f, 1e-3f) << attributes;
    }
}

TEST_F(Screens, TheDriveFollowsTheTableAndTheCrossStaysUnpainted)
{
    struct Case
    {
        float mValue, mDrive;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.5f, 2.6f}, Case{0.95f, 5.725f}, Case{1.0f, 6.0f}, Case{3.0f, 6.0f},
                         Case{-0.5f, 1.0f}, Case{std::nanf(""), 6.0f}})
        EXPECT_NEAR(DistortionScreen::DriveOf(c.mValue), c.mDrive, 1e-5f) << c.mValue;

    SetValue(1, 0.95f);
    auto screen = Make<DistortionScreen>(R"(<distortion-screen param="1"/>)", 41, 41);
    screen->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF203040u));
    screen->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0x00000000u));
    const juce::Image image = Testing::RenderComponent(*screen);
    EXPECT_EQ(image.getPixelAt(20, 5).getAlpha(), 0) << "the vertical bar of the cross";
    EXPECT_EQ(image.getPixelAt(5, 20).getAlpha(), 0) << "the horizontal bar";
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(0xFF203040u));
}
