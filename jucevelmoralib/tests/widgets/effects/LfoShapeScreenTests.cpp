// The LFO shape screen: roles, the drawn cycle as values, settings, drags and its declarations.

#include "jucevelmoralib/src/widgets/effects/LfoShapeScreen.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using JuceVelmoraLib::LfoShapeScreen;

namespace {

class LfoShapeScreenTest : public ::testing::Test
{
protected:
    LfoShapeScreenTest()
    {
        generator.mStoreWrites = true;
        for (size_t role = 0; role < LfoShapeScreen::kRoleCount; ++role)
            generator.mParams[Id(role)] = {LfoShapeScreen::kRoleNames[role], {}, 0.0f};
        generator.mParams[Id(LfoShapeScreen::kSymmetry)].mValue = 0.5f;
        generator.mParams[Id(LfoShapeScreen::kShapeEdit)].mValue = 0.5f;
        generator.mParams[Id(LfoShapeScreen::kSymmetryEdit)].mValue = 0.5f;
        generator.mParams[Id(LfoShapeScreen::kSetting)].mItems = {"Smooth", "KeyTrack", "Fade"};
    }

    static uint32_t Id(size_t inRole) { return 70u + static_cast<uint32_t>(inRole); }

    // A 100-pixel screen bound to every role but the ones left out.
    std::unique_ptr<LfoShapeScreen> Make(std::vector<size_t> inUnbound = {})
    {
        std::vector<uint32_t> ids;
        std::vector<std::string> names;
        for (size_t role = 0; role < LfoShapeScreen::kRoleCount; ++role)
            if (std::find(inUnbound.begin(), inUnbound.end(), role) == inUnbound.end())
            {
                ids.push_back(Id(role));
                names.push_back(LfoShapeScreen::kRoleNames[role]);
            }
        auto screen = std::make_unique<LfoShapeScreen>("lfo", &generator, ids, names);
        screen->setSize(100, 50);
        screen->LayoutChildren();
        for (const uint32_t id : ids)
            screen->OnParamChanged(id);
        return screen;
    }

    void Set(LfoShapeScreen& ioScreen, size_t inRole, float inValue, int32_t inIndex = 0)
    {
        generator.mParams[Id(inRole)].mValue = inValue;
        generator.mParams[Id(inRole)].mIndex = inIndex;
        ioScreen.OnParamChanged(Id(inRole));
        ioScreen.RebuildCurve();
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
};

TEST_F(LfoShapeScreenTest, CyclesStartAtTheirRisingCrossing)
{
    auto screen = Make();
    screen->RebuildCurve();
    ASSERT_EQ(screen->mCurve.size(), 100u);
    constexpr float kTwoPi = 6.2831853f;
    for (const int j : {0, 10, 25, 60, 75, 99})
        EXPECT_NEAR(screen->mCurve[static_cast<size_t>(j)], std::sin(kTwoPi * static_cast<float>(j) / 100.0f), 1e-3f)
            << j;
    // "Phase" 0.5 shifts the cycle by half the width.
    Set(*screen, LfoShapeScreen::kPhase, 0.5f);
    for (const int j : {0, 10, 25, 60})
        EXPECT_NEAR(screen->mCurve[static_cast<size_t>(j)], -std::sin(kTwoPi * static_cast<float>(j) / 100.0f), 1e-3f)
            << j;
    Set(*screen, LfoShapeScreen::kPhase, 0.0f);
    // The default list: a third along is the triangle from its rising zero, two thirds the square.
    Set(*screen, LfoShapeScreen::kShape, 1.0f / 3.0f);
    EXPECT_NEAR(screen->mCurve[0], 0.0f, 1e-3f);
    EXPECT_NEAR(screen->mCurve[25], 1.0f, 1e-3f);
    EXPECT_NEAR(screen->mCurve[75], -1.0f, 1e-3f);
    Set(*screen, LfoShapeScreen::kShape, 2.0f / 3.0f);
    EXPECT_EQ(screen->mCurve[10], 1.0f);
    EXPECT_EQ(screen->mCurve[70], -1.0f);
    EXPECT_EQ(screen->mSampleAndHoldBlend, 0.0f);
    Set(*screen, LfoShapeScreen::kShape, 1.0f);
    EXPECT_EQ(screen->mSampleAndHoldBlend, 1.0f);
    // Symmetry 0.25: the first half of the square fills the first quarter.
    Set(*screen, LfoShapeScreen::kShape, 2.0f / 3.0f);
    Set(*screen, LfoShapeScreen::kSymmetry, 0.25f);
    EXPECT_EQ(screen->mCurve[20], 1.0f);
    EXPECT_EQ(screen->mCurve[30], -1.0f);
    // Vertices: x, y per pixel, then 128 spare zeros.
    EXPECT_EQ(screen->mVertices.size(), 200u + 128u);
    EXPECT_FLOAT_EQ(screen->mVertices[41], 45.0f);
}

TEST_F(LfoShapeScreenTest, SmoothingFollowsTheEditedSetting)
{
    auto screen = Make();
    Set(*screen, LfoShapeScreen::kShape, 2.0f / 3.0f);
    const float sharp = screen->mCurve[1];
    // On Fade, Smooth changes nothing.
    Set(*screen, LfoShapeScreen::kSetting, 1.0f, 2);
    Set(*screen, LfoShapeScreen::kSmooth, 0.5f);
    EXPECT_EQ(screen->mCurve[1], sharp);
    // Back on Smooth, its value rounds the square and the start rises from 0.
    Set(*screen, LfoShapeScreen::kSetting, 0.0f, 0);
    EXPECT_LT(screen->mCurve[1], sharp);
    EXPECT_GT(screen->mCurve[1], 0.0f);
}

TEST_F(LfoShapeScreenTest, DragsPickAnAxisOutsideTheDeadZone)
{
    auto screen = Make();
    const auto drag = [&](int inX, int inY)
    {
        screen->mouseDrag(Testing::MakeMouseEvent(*screen, {static_cast<float>(inX), static_cast<float>(inY)},
                                                  juce::ModifierKeys::leftButtonModifier, {50, 20}));
    };
    screen->mouseDown(Testing::MakeMouseEvent(*screen, {50, 20}, juce::ModifierKeys::leftButtonModifier, {50, 20}));
    generator.mWrites.clear();
    drag(65, 30);
    EXPECT_TRUE(generator.mWrites.empty()) << "inside the dead zone";
    drag(66, 30);
    EXPECT_TRUE(screen->mHorizontalDrag);
    EXPECT_FLOAT_EQ(generator.mParams[Id(LfoShapeScreen::kSymmetryEdit)].mValue, 0.5f) << "the step leaving it";
    drag(126, 30);
    EXPECT_NEAR(generator.mParams[Id(LfoShapeScreen::kSymmetryEdit)].mValue, 0.6f, 1e-6f);
    drag(126, -30);
    EXPECT_TRUE(screen->mVerticalDrag);
    EXPECT_NEAR(generator.mParams[Id(LfoShapeScreen::kShapeEdit)].mValue, 0.6f, 1e-6f);
    screen->mouseUp(Testing::MakeMouseEvent(*screen, {126, -30}, juce::ModifierKeys::leftButtonModifier, {50, 20}));
    EXPECT_FALSE(screen->mHorizontalDrag || screen->mVerticalDrag);

    // Without its edit role a drag writes nothing.
    auto unbound = Make({LfoShapeScreen::kSymmetryEdit, LfoShapeScreen::kShapeEdit});
    generator.mWrites.clear();
    unbound->mouseDown(Testing::MakeMouseEvent(*unbound, {50, 20}, juce::ModifierKeys::leftButtonModifier, {50, 20}));
    unbound->mouseDrag(Testing::MakeMouseEvent(*unbound, {80, 20}, juce::ModifierKeys::leftButtonModifier, {50, 20}));
    unbound->mouseDrag(Testing::MakeMouseEvent(*unbound, {110, 20}, juce::ModifierKeys::leftButtonModifier, {50, 20}));
    EXPECT_TRUE(generator.mWrites.empty());
}

TEST_F(LfoShapeScreenTest, Declarations)
{
    std::vector<uint32_t> ids(13, 80);
    try
    {
        LfoShapeScreen screen("lfo", &generator, ids, {});
        FAIL() << "thirteen parameters accepted";
    }
    catch (const CException& inError)
    {
        EXPECT_NE(std::string(inError.what()).find("[LfoShapeScreen] Too many parameters."), std::string::npos);
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/widgets/LfoShapeScreen");
    }
    auto screen = Make();
    const std::pair<const char*, const char*> cases[] = {
        {R"(<lfoscreen waveforms="Saw,Ramp"/>)", nullptr},
        {R"(<lfoscreen waveforms="Saw, Ramp"/>)", "lfo: waveforms: ' Ramp' not found."},
        {R"(<lfoscreen feedback-type="glow"/>)", "[FunctionEditor] Unknown feedback type glow"},
    };
    for (const auto& [text, error] : cases)
    {
        const auto document = xml_tools::ParseString(text);
        if (error == nullptr)
        {
            screen->SetWidgetAttributes(document.GetFirstElement(), nullptr, shared);
            EXPECT_EQ(screen->mShapeList, (std::vector<int32_t>{LfoShapeScreen::kSaw, LfoShapeScreen::kRamp}));
            continue;
        }
        try
        {
            screen->SetWidgetAttributes(document.GetFirstElement(), nullptr, shared);
            ADD_FAILURE() << text;
        }
        catch (const CException& inError)
        {
            EXPECT_NE(std::string(inError.what()).find(error), std::string::npos) << inError.what();
            EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/widgets/LfoShapeScreen");
        }
    }
}

TEST_F(LfoShapeScreenTest, LooksReadAgainReturnToTheirDefaultsButTheLineKeepsItsThickness)
{
    auto screen = Make();
    shared.GetDoubleConstants()["ON"] = 1.0;
    const auto style = xml_tools::ParseString(R"(<predefined-style draw-glow="false" line-thickness="3"/>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    const auto apply = [&](const char* inText)
    {
        const auto document = xml_tools::ParseString(inText);
        screen->SetWidgetAttributes(document.GetFirstElement(), nullptr, shared);
    };
    apply(R"(<lfoscreen predefined-style="S" unipolar="ON" draw-alpha="0" draw-snh="0" fade-color="FF102030"/>)");
    EXPECT_TRUE(screen->mUnipolar);
    EXPECT_FALSE(screen->mDrawAlpha);
    EXPECT_FALSE(screen->mDrawGlow) << "from the style";
    EXPECT_FALSE(screen->mDrawSampleAndHold);
    EXPECT_EQ(screen->mFadeColour, juce::Colour(0xFF102030u));
    EXPECT_FLOAT_EQ(screen->mLineThickness, 3.0f);

    apply("<lfoscreen/>");
    EXPECT_FALSE(screen->mUnipolar);
    EXPECT_TRUE(screen->mDrawAlpha);
    EXPECT_TRUE(screen->mDrawGlow);
    EXPECT_TRUE(screen->mDrawSampleAndHold);
    EXPECT_EQ(screen->mFadeColour, juce::Colour(0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(screen->mLineThickness, 3.0f) << "an absent thickness keeps the one read before";
}

TEST_F(LfoShapeScreenTest, DrawsBaselineCurveAndFade)
{
    auto screen = Make();
    JuceVelmoraLib::VelmoraContext context;
    screen->SetContext(&context);
    Testing::CallSlot<void()>(*screen, "DisplayFadeCurve");
    EXPECT_TRUE(screen->mFadeShown);
    Testing::GLRecorder recorder;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(recorder.CallsStartingWith("Ortho").front(), "Ortho(0,100,0,50,-10,10)");
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").front(), "Rectf(0,25.5,100,24.5)");
    // 100 points in chunks of 64: two strips through the shader, each one quad, then the fade quad.
    EXPECT_EQ(recorder.CallsStartingWith("Uniform1i(nb_segments").size(), 2u);
    EXPECT_EQ(recorder.CallsStartingWith("Begin").size(), 3u);
    EXPECT_EQ(recorder.CallsStartingWith("UseProgram").back(), "UseProgram(0)") << "the default program again";
    // A zero width draws no curve, still the baseline.
    screen->setSize(0, 50);
    screen->LayoutChildren();
    recorder.Clear();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.CallsStartingWith("Uniform1i(nb_segments").empty());
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").size(), 1u);
    // Without a context nothing can load the program: the rest is still drawn.
    screen->setSize(100, 50);
    screen->LayoutChildren();
    screen->SetContext(nullptr);
    recorder.Clear();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.CallsStartingWith("Uniform").empty());
    EXPECT_EQ(recorder.CallsStartingWith("Begin").size(), 1u);
}

TEST_F(LfoShapeScreenTest, TheShaderIsToldTheLook)
{
    struct Case
    {
        const char* mXml;
        float mScale;
        std::function<void(LfoShapeScreen&)> mSetUp;
        std::vector<std::string> mUniforms; // the last value set of each
    };
    const Case cases[] = {
        {R"(<lfoscreen x="0" y="0"/>)",
         1.0f,
         {},
         {"Uniform1i(looped,1)", "Uniform1f(thickness,3)", "Uniform1f(glow_size,6)", "Uniform1i(fill_under_curve,1)",
          "Uniform1i(alpha_fill,1)", "Uniform1i(bipolar,1)", "Uniform1i(curve_feedback,0)",
          "Uniform1i(fill_feedback,0)", "Uniform1i(feedback_type,0)", "Uniform1f(feedback_width,50)",
          "Uniform1f(feedback_x0,0)", "Uniform1i(stereo,0)", "Uniform1f(margin_bottom,5)"}},
        // The scanner sits at the engine's phase counted from the drawn phase.
        {R"(<lfoscreen x="0" y="0" feedback-type="smooth-scanner" feedback-width="30" fg-color="FF0000FF"/>)",
         1.0f,
         [this](LfoShapeScreen& ioScreen)
         {
             Set(ioScreen, LfoShapeScreen::kPhase, 0.25f);
             Set(ioScreen, LfoShapeScreen::kPhaseFeedback, 0.75f);
         },
         {"Uniform1i(curve_feedback,1)", "Uniform1i(fill_feedback,1)", "Uniform1i(feedback_type,0)",
          "Uniform1f(feedback_width,30)", "Uniform1f(feedback_x0,50)", "Uniform1f(feedback_x1,50)",
          "Uniform4f(color,0,0,1,1)", "Uniform4f(feedback_color,0,0,1,1)"}},
        {R"(<lfoscreen x="0" y="0" feedback-type="hard-scanner" feedback-color="FFFF0000" draw-glow="0"/>)",
         2.0f,
         [this](LfoShapeScreen& ioScreen)
         {
             Set(ioScreen, LfoShapeScreen::kUnipolar, 1.0f);
             Set(ioScreen, LfoShapeScreen::kPhase, 0.5f);
             Set(ioScreen, LfoShapeScreen::kPhaseFeedback, 0.25f);
         },
         {"Uniform1f(thickness,6)", "Uniform1f(glow_size,0)", "Uniform1i(bipolar,0)", "Uniform1i(feedback_type,1)",
          "Uniform1f(feedback_width,100)", "Uniform1f(feedback_x0,75)", "Uniform4f(feedback_color,1,0,0,1)"}},
        {R"(<lfoscreen x="0" y="0" feedback-type="vertical-bar" fg-color="FF00FF00"/>)",
         1.0f,
         [](LfoShapeScreen& ioScreen)
         {
             ioScreen.SetDisableColour(juce::Colour(0xFF0000FFu));
             ioScreen.setEnabled(false);
         },
         {"Uniform1i(feedback_type,2)", "Uniform4f(color,0,0,1,1)"}},
    };
    for (const Case& c : cases)
    {
        auto screen = Make();
        JuceVelmoraLib::VelmoraContext context;
        context.mUIScale = c.mScale;
        screen->SetContext(&context);
        const auto document = xml_tools::ParseString(c.mXml);
        SmartComponent::SetAttributes(document.GetFirstElement(), *screen, shared);
        if (c.mSetUp)
            c.mSetUp(*screen);
        Testing::GLRecorder recorder;
        screen->RenderOpenGLWithinParentContext();
        for (const std::string& expected : c.mUniforms)
        {
            const std::string name = expected.substr(0, expected.find(',') + 1);
            const auto calls = recorder.CallsStartingWith(name);
            ASSERT_FALSE(calls.empty()) << c.mXml << " " << name;
            EXPECT_EQ(calls.back(), expected) << c.mXml;
        }
        screen->SetContext(nullptr);
    }
}

TEST_F(LfoShapeScreenTest, AnUndrawnSampleAndHoldKeepsBaselineMarkerAndFade)
{
    auto screen = Make();
    const auto document = xml_tools::ParseString(R"(<lfoscreen draw-snh="0"/>)");
    screen->SetWidgetAttributes(document.GetFirstElement(), nullptr, shared);
    JuceVelmoraLib::VelmoraContext context;
    screen->SetContext(&context);
    Set(*screen, LfoShapeScreen::kShape, 1.0f);
    Set(*screen, LfoShapeScreen::kPhaseFeedback, 0.5f);
    Testing::CallSlot<void()>(*screen, "DisplayFadeCurve");
    Testing::GLRecorder recorder;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.CallsStartingWith("Uniform").empty()) << "no curve";
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").size(), 1u) << "the baseline";
    EXPECT_FALSE(recorder.CallsStartingWith("DrawArrays").empty()) << "the point marker";
    EXPECT_FALSE(recorder.CallsStartingWith("Begin(7)").empty()) << "the fade quad";
    screen->SetContext(nullptr);
}

TEST_F(LfoShapeScreenTest, TheSoftwarePaintLeavesAnOpenGLScreenToTheFrame)
{
    auto screen = Make();
    const auto document =
        xml_tools::ParseString(R"(<lfoscreen x="0" y="0" fg-color="FF40C0F0" border-color="FFA0A0A0"/>)");
    SmartComponent::SetAttributes(document.GetFirstElement(), *screen, shared);
    screen->setSize(100, 50);
    screen->LayoutChildren();
    JuceVelmoraLib::VelmoraContext context;
    juce::OpenGLContext unattached;
    context.mOpenGLContext = &unattached;
    screen->SetContext(&context);
    juce::Image image(juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics graphics(image);
        screen->PaintBackground(graphics);
    }
    screen->SetContext(nullptr);
    // The toolkit lays its software layer over the frame: a look painted there would hide the curve.
    for (const juce::Point<int> at : {juce::Point<int>{50, 25}, {2, 2}, {0, 0}, {99, 49}})
        EXPECT_EQ(image.getPixelAt(at.x, at.y).getAlpha(), 0) << at.toString();
}

TEST_F(LfoShapeScreenTest, RealContextPicture)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    ASSERT_TRUE(Testing::UseTheLibraryShaders());
    constexpr int kWidth = 160;
    constexpr int kHeight = 80;
    Testing::OnScreenView screen(kWidth, kHeight);
    DeclarativeUI::ViewComp& view = screen.view;
    auto made = Make();
    const auto document = xml_tools::ParseString(
        R"(<lfoscreen x="0" y="0" fg-color="FF40C0F0" border-color="FFA0A0A0" feedback-type="smooth-scanner" )"
        R"(feedback-color="FFF0A040" feedback-width="40" fade-color="30FFFFFF"/>)");
    SmartComponent::SetAttributes(document.GetFirstElement(), *made, shared);
    made->setBounds(0, 0, kWidth, kHeight);
    made->LayoutChildren();
    // Halfway from the sine to the triangle, a little asymmetric, the engine two thirds through.
    Set(*made, LfoShapeScreen::kShape, 1.0f / 6.0f);
    Set(*made, LfoShapeScreen::kSymmetry, 0.4f);
    Set(*made, LfoShapeScreen::kPhaseFeedback, 2.0f / 3.0f);
    Set(*made, LfoShapeScreen::kSetting, 1.0f, 2);
    Set(*made, LfoShapeScreen::kFade, 0.25f);
    Testing::CallSlot<void()>(*made, "DisplayFadeCurve");
    LfoShapeScreen* lfo = made.get();
    view.addAndMakeVisible(lfo);
    view.AddSmartChild(std::move(made));
    juce::OpenGLContext* context = screen.Open({lfo});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    ASSERT_TRUE(Testing::SwitchOpenGLRenderingOn(view));
    const juce::Image picture = Testing::RenderAndReadFrame(view, *context, kWidth, kHeight);
    const bool built = Testing::ProgramBuilt(view, "common/FunctionTracer");
    view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    EXPECT_TRUE(built) << "the curve's program compiles and links";
    // At symmetry 0.4 the rising half takes the first half of the width: the curve falls through the
    // middle there.
    EXPECT_GT(picture.getPixelAt(kWidth / 2, kHeight / 2).getGreen(), 0x80);
    // Under the first crest, the first two strips overlap from x = 51 to 57 (a margin of 6): the fill
    // there is blended once, as on either side.
    for (const int x : {48, 54, 60})
        EXPECT_EQ(picture.getPixelAt(x, 34), picture.getPixelAt(40, 34)) << x;
    EXPECT_TRUE(Testing::MatchesReferencePicture(picture, "lfo-screen"));
}

} // namespace
