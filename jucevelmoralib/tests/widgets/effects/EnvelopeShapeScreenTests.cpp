// The grain and trance-gate shape screens: their shapes as values, the shape order, drags, and the
// OpenGL drawing as recorded calls.

#include "jucevelmoralib/src/widgets/effects/EnvelopeShapeScreens.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <juce_opengl/juce_opengl.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::EnvelopeShapeScreen;
using JuceVelmoraLib::GrainShapeScreen;
using JuceVelmoraLib::TranceGateShapeScreen;

namespace {

TEST(EnvelopeShapes, GrainValues)
{
    struct Case
    {
        int mShape;
        float mAmount;
        std::vector<std::pair<float, float>> mValues; // t, v
    };
    const Case cases[] = {
        // A triangle at amount 1.
        {1, 1.0f, {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}}},
        // A full-height rectangle at amount 0.
        {1, 0.0f, {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}}},
        {2, 0.0f, {{0.01f, 1.0f}, {0.99f, 1.0f}}},
        {2, 1.0f, {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}}},
        {0, 0.0f, {{0.001f, 1.0f}, {0.5f, 0.5005f}}},
        {0, 1.0f, {{0.999f, 1.0f}}},
        {3, 1.0f, {{0.5f, 1.0f}, {0.25f, std::exp(-0.5f)}}},
        // The sinc is windowed to zero at the edges.
        {4, 0.0f, {{0.5f, 1.0f}, {0.0f, 0.0f}, {0.05f, 0.3493f}}},
        {5, 1.0f, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
        {6, 1.0f, {{0.0f, 1.0f}, {1.0f, 0.0f}}},
        // Linear and exponential parts join at a quarter.
        {7, 0.5f, {{0.2499f, 0.9996f}, {0.25f, 1.0f}, {1.0f, 0.0f}}},
        {8, 0.5f, {{0.7501f, 0.9996f}, {0.75f, 1.0f}, {0.0f, 0.0f}}},
        {9, 0.5f, {{0.5f, 0.0f}}},
    };
    for (const auto& c : cases)
        for (const auto& [t, v] : c.mValues)
            EXPECT_NEAR(GrainShapeScreen::Value(c.mShape, c.mAmount, t), v, 2e-3f)
                << "shape " << c.mShape << " amount " << c.mAmount << " t " << t;
    EXPECT_LT(GrainShapeScreen::Value(4, 0.5f, 0.5f + 1.0f / 5.5f * 1.5f), 0.0f) << "the sinc dips below zero";
}

TEST(EnvelopeShapes, TranceGateValues)
{
    // The square gate is open over 10 % at amount 0 and 85 % at amount 1.
    for (const auto& [amount, open] : {std::pair{0.0f, 0.1f}, std::pair{1.0f, 0.85f}})
    {
        EXPECT_EQ(TranceGateShapeScreen::Value(4, amount, open - 0.001f), 1.0f) << amount;
        EXPECT_EQ(TranceGateShapeScreen::Value(4, amount, open + 0.001f), 0.0f) << amount;
    }
    EXPECT_NEAR(TranceGateShapeScreen::Value(3, 0.0f, 0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(TranceGateShapeScreen::Value(3, 0.0f, 0.25f), 0.5f, 1e-6f);
    EXPECT_NEAR(TranceGateShapeScreen::Value(3, 1.0f, 0.05f), 0.5f, 1e-5f);
    EXPECT_EQ(TranceGateShapeScreen::Value(3, 1.0f, 0.5f), 1.0f);
    EXPECT_NEAR(TranceGateShapeScreen::Value(0, 0.0f, 0.001f), 1.0f, 1e-4f);
    EXPECT_NEAR(TranceGateShapeScreen::Value(0, 1.0f, 0.991f), 1.0f, 1e-4f);
    // Shapes 1 and 2 mirror each other at every amount.
    for (const float amount : {0.0f, 0.3f, 0.5f, 1.0f})
        for (const float t : {0.0f, 0.2f, 0.7f, 1.0f})
            EXPECT_NEAR(TranceGateShapeScreen::Value(1, amount, t), TranceGateShapeScreen::Value(2, amount, 1.0f - t),
                        1e-6f);
    EXPECT_EQ(TranceGateShapeScreen::Value(5, 0.5f, 0.5f), 0.0f);
}

class EnvelopeShapeScreenTest : public ::testing::Test
{
protected:
    EnvelopeShapeScreenTest()
    {
        generator.mStoreWrites = true;
        generator.mParams[1] = {"Type", {"a", "b", "c"}};
        generator.mParams[2] = {"Amount", {}, 0.0f};
        generator.mParams[3] = {"Control", {}, 0.5f};
    }

    template <class Screen> std::unique_ptr<Screen> Make(const std::string& inTag, const std::string& inOrder = {})
    {
        document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            "<" + inTag + " " + inOrder + R"(><multiple_params param="1" title="env-type"/>)" +
            R"(<multiple_params param="2" title="env-param"/><multiple_params param="3" title="env-param-cont"/></)" +
            inTag + ">"));
        auto screen = Screen::Create(*document->GetFirstElement(), "screen", shared);
        screen->setSize(100, 50);
        screen->LayoutChildren();
        return screen;
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::unique_ptr<xml_tools::XmlDocumentHolder> document;
};

TEST_F(EnvelopeShapeScreenTest, ShapeOrders)
{
    auto grain = Make<GrainShapeScreen>("grainshapescreen", R"(shape-order="3, 0")");
    EXPECT_EQ(grain->mShapeOrder, (std::vector<int>{3, 0}));
    generator.mParams[1].mIndex = 0;
    grain->UpdateFromParam(1);
    EXPECT_EQ(grain->mShape, 3);
    // An index past the order is ignored.
    generator.mParams[1].mIndex = 2;
    grain->UpdateFromParam(1);
    EXPECT_EQ(grain->mShape, 3);
    EXPECT_EQ(Make<GrainShapeScreen>("grainshapescreen", R"(shape-order="0,1,2,3,4,5,6,7,8")")->mShapeOrder.size(), 9u);
    EXPECT_EQ(Make<TranceGateShapeScreen>("trancegateshapescreen", R"(shape-order="4,0")")->mShapeOrder,
              (std::vector<int>{4, 0}));
    const std::pair<const char*, const char*> refused[] = {
        {"grainshapescreen", R"(shape-order="0,1,2,3,4,5,6,7,8,0")"},
        {"trancegateshapescreen", R"(shape-order="0,1,2,3,4,0")"},
        {"trancegateshapescreen", R"(shape-order="")"},
    };
    for (const auto& [tag, order] : refused)
    {
        try
        {
            if (std::string(tag) == "grainshapescreen")
                Make<GrainShapeScreen>(tag, order);
            else
                Make<TranceGateShapeScreen>(tag, order);
            ADD_FAILURE() << order;
        }
        catch (const CException& inError)
        {
            const std::string expected = std::string(tag) == "grainshapescreen"
                                             ? "[GrainShapeScreen] grainshapescreen should declare at most 9 shape "
                                               "indexes separated by ',' in the shape-order attribute"
                                             : "[TranceGateShapeScreen] TranceGateShapeScreen should declare at most 5 "
                                               "shape indexes separated by ',' in the shape-order attribute";
            EXPECT_NE(std::string(inError.what()).find(expected), std::string::npos) << inError.what();
        }
    }
}

TEST_F(EnvelopeShapeScreenTest, VerticalDragsMoveTheControl)
{
    auto screen = Make<TranceGateShapeScreen>("trancegateshapescreen");
    screen->mouseDown(Testing::MakeMouseEvent(*screen, {50, 40}, juce::ModifierKeys::leftButtonModifier, {50, 40}));
    generator.mStoreWrites = true;
    screen->mouseDrag(Testing::MakeMouseEvent(*screen, {50, -20}, juce::ModifierKeys::leftButtonModifier, {50, 40}));
    EXPECT_NEAR(generator.mParams[3].mValue, 0.6f, 1e-6f);
    screen->mouseDrag(Testing::MakeMouseEvent(*screen, {50, 2000}, juce::ModifierKeys::leftButtonModifier, {50, 40}));
    EXPECT_EQ(generator.mParams[3].mValue, 0.0f) << "clamped";
    EXPECT_EQ(screen->mAmount, 0.0f) << "the screen follows the amount, not the control";
}

TEST_F(EnvelopeShapeScreenTest, DrawsTheLineOverAFadingFill)
{
    auto screen = Make<GrainShapeScreen>("grainshapescreen");
    generator.mParams[2].mValue = 1.0f;
    screen->UpdateFromParam(2);
    generator.mParams[1].mIndex = 1;
    screen->UpdateFromParam(1);
    Testing::GLRecorder recorder;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.Calls().empty()) << "nothing without an OpenGL context";
    JuceVelmoraLib::VelmoraContext context;
    screen->SetContext(&context);
    screen->RenderOpenGLWithinParentContext();
    ASSERT_EQ(screen->mPoints.size(), 101u);
    // A triangle between the margins, peaking mid-way at 0.9 H.
    EXPECT_FLOAT_EQ(screen->mPoints[50].y, 45.0f);
    EXPECT_FLOAT_EQ(screen->mPoints[0].y, 5.0f);
    EXPECT_EQ(recorder.CallsStartingWith("Ortho").front(), "Ortho(0,100,0,50,-1,1)");
    EXPECT_EQ(recorder.CallsStartingWith("Begin").front(), "Begin(" + std::to_string(juce::gl::GL_QUAD_STRIP) + ")");
    const auto draws = recorder.CallsStartingWith("DrawArrays");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0], "DrawArrays(" + std::to_string(juce::gl::GL_TRIANGLE_FAN) + ",0,102)");
    EXPECT_EQ(draws[1].rfind("DrawArrays(" + std::to_string(juce::gl::GL_TRIANGLE_STRIP) + ",0,", 0), 0u);
    EXPECT_NE(std::find_if(recorder.Calls().begin(), recorder.Calls().end(),
                           [](const std::string& inCall)
                           { return inCall.find("Color4f") == 0 && inCall.find(",0.298039)") != std::string::npos; }),
              recorder.Calls().end());
}

TEST_F(EnvelopeShapeScreenTest, TheSoftwarePaintDrawsNothing)
{
    // The curve's colour is the look's background: painted in software it would cover the screen.
    auto grain = Make<GrainShapeScreen>("grainshapescreen");
    auto gate = Make<TranceGateShapeScreen>("trancegateshapescreen");
    const auto document =
        xml_tools::ParseString(R"(<grainshapescreen x="0" y="0" bg-color="FF40C0F0" fg-color="FFF0A040"/>)");
    for (EnvelopeShapeScreen* screen : std::initializer_list<EnvelopeShapeScreen*>{grain.get(), gate.get()})
    {
        SmartComponent::SetAttributes(document.GetFirstElement(), *screen, shared);
        screen->setSize(100, 50);
        juce::Image image(juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics graphics(image);
            screen->PaintBackground(graphics);
        }
        for (const juce::Point<int> at : {juce::Point<int>{50, 25}, {0, 0}, {99, 49}})
            EXPECT_EQ(image.getPixelAt(at.x, at.y).getAlpha(), 0) << screen->getName() << " " << at.toString();
    }
}

} // namespace
