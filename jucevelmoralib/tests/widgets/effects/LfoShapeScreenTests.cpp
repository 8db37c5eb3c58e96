// The LFO shape screen: roles, the drawn cycle as values, settings, drags and its declarations.

#include "jucevelmoralib/src/widgets/effects/LfoShapeScreen.h"

#include "jucevelmoralib/src/DeclarativeUI/SShared.h"

#include "jucevelmoralib/tests/DeclarativeUI/ParameterTestSupport.h"
#include "jucevelmoralib/tests/graphics/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>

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
    SShared shared{nullptr, 0, &generator};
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
        }
    }
}

TEST_F(LfoShapeScreenTest, DrawsBaselineCurveAndFade)
{
    auto screen = Make();
    Testing::CallSlot<void()>(*screen, "DisplayFadeCurve");
    EXPECT_TRUE(screen->mFadeShown);
    Testing::GLRecorder recorder;
    screen->RenderOpenGLWithinParentContext();
    EXPECT_EQ(recorder.CallsStartingWith("Ortho").front(), "Ortho(0,100,0,50,-10,10)");
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").front(), "Rectf(0,25.5,100,24.5)");
    EXPECT_EQ(recorder.CallsStartingWith("DrawArrays").size(), 1u);
    EXPECT_EQ(recorder.CallsStartingWith("Begin").size(), 1u) << "the fade quad";
    // A zero width draws no curve, still the baseline.
    screen->setSize(0, 50);
    screen->LayoutChildren();
    recorder.Clear();
    screen->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.CallsStartingWith("DrawArrays").empty());
    EXPECT_EQ(recorder.CallsStartingWith("Rectf").size(), 1u);
}

} // namespace
