// The polyline editor and the velocity curve editor built on it.

#include "jucevelmoralib/src/widgets/curves/BasicCurveEditor.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::BasicCurveEditor;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::VelocityCurveEditor;
using Testing::MakeMouseEvent;

namespace {

const juce::ModifierKeys kLeftButton = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kRightButton = juce::ModifierKeys::rightButtonModifier;

class Polylines : public Testing::CurveFixture
{
protected:
    void Click(BasicCurveEditor& ioEditor, juce::Point<float> inAt, juce::ModifierKeys inMods = kLeftButton)
    {
        ioEditor.mouseDown(MakeMouseEvent(ioEditor, inAt, inMods, inAt));
        ioEditor.mouseUp(MakeMouseEvent(ioEditor, inAt, inMods, inAt));
    }
    void PressPoint(DraggablePoint& ioPoint, juce::ModifierKeys inMods)
    {
        ioPoint.mouseDown(MakeMouseEvent(ioPoint, {5.0f, 5.0f}, inMods, {5.0f, 5.0f}));
    }
    std::vector<int> CentreXs(const BasicCurveEditor& inEditor)
    {
        std::vector<int> xs;
        for (size_t i = 0; i < inEditor.GetNumPoints(); ++i)
            xs.push_back(inEditor.GetPoint(i).GetCentre().x);
        return xs;
    }
};

} // namespace

TEST_F(Polylines, ClicksAddUpToThirtyTwoPointsAndRightClicksRemoveMiddleOnes)
{
    auto editor = Make<BasicCurveEditor>(R"(<basiccurveeditor firstxaxisfixed="2" lastxaxisfixed="1"/>)", 200, 100);
    EXPECT_FALSE(editor->GetFlags().mFirstXAxisFixed) << "only 1 turns a flag on";
    // Read with atoi: "true" is 0, the flag off; "1 = fixed" is 1.
    EXPECT_EQ(BuildError(R"(<basiccurveeditor firstxaxisfixed="true"/>)"), "");
    const auto fixed = Make<BasicCurveEditor>(R"(<basiccurveeditor firstxaxisfixed="1 = fixed"/>)", 200, 100);
    EXPECT_TRUE(fixed->GetFlags().mFirstXAxisFixed);
    EXPECT_TRUE(editor->GetFlags().mLastXAxisFixed);
    ASSERT_EQ(editor->GetNumPoints(), 2u);
    EXPECT_EQ(editor->GetPoint(1).GetCentre(), juce::Point<int>(200, 0)) << "the last point stays on the right edge";
    for (int i = 0; i < 40; ++i)
        Click(*editor, {static_cast<float>(5 + 4 * i), 50.0f});
    EXPECT_EQ(editor->GetNumPoints(), 32u);
    EXPECT_EQ(editor->GetPoint(7).GetIndex(), 7);

    PressPoint(editor->GetPoint(0), kRightButton);
    PressPoint(editor->GetPoint(31),
               juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(editor->GetNumPoints(), 32u) << "the ends are never removed";
    const int third = editor->GetPoint(3).GetCentre().x;
    PressPoint(editor->GetPoint(2), kLeftButton);
    EXPECT_EQ(editor->GetNumPoints(), 32u) << "a plain press removes nothing";
    PressPoint(editor->GetPoint(2), kRightButton);
    ASSERT_EQ(editor->GetNumPoints(), 31u);
    EXPECT_EQ(editor->GetPoint(2).GetCentre().x, third) << "the curve closes over the removed point";
    EXPECT_EQ(editor->GetPoint(2).GetIndex(), 2);
}

TEST_F(Polylines, ADraggedPointStaysBetweenItsNeighboursAndInside)
{
    auto editor = Make<BasicCurveEditor>(R"(<basiccurveeditor/>)", 200, 100);
    for (float x : {60.0f, 120.0f})
        Click(*editor, {x, 50.0f});
    EXPECT_EQ(CentreXs(*editor), (std::vector<int>{0, 1, 60, 120})) << "new points go in x order";
    DraggablePoint& middle = editor->GetPoint(2);
    const juce::Point<float> at(middle.getWidth() / 2.0f, middle.getWidth() / 2.0f);
    middle.mouseDown(MakeMouseEvent(middle, at, kLeftButton, at));
    middle.mouseDrag(MakeMouseEvent(middle, at + juce::Point<float>(300.0f, -300.0f), kLeftButton, at));
    EXPECT_EQ(middle.GetCentre(), juce::Point<int>(120, 0));
    middle.mouseDrag(MakeMouseEvent(
        middle, at + juce::Point<float>(-40.0f, 0.0f),
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), at));
    EXPECT_EQ(middle.GetCentre(), juce::Point<int>(50, 50)) << "a quarter of the mouse with Ctrl";

    // A click drags the point it adds until the release.
    editor->mouseDown(MakeMouseEvent(*editor, {150.0f, 20.0f}, kLeftButton, {150.0f, 20.0f}));
    editor->mouseDrag(MakeMouseEvent(*editor, {170.0f, 30.0f}, kLeftButton, {150.0f, 20.0f}));
    EXPECT_EQ(editor->GetPoint(4).GetCentre(), juce::Point<int>(170, 30));
}

TEST_F(Polylines, GapsShortenEverySegmentAndAResizeScalesThePoints)
{
    auto editor = Make<BasicCurveEditor>(R"(<basiccurveeditor gap-size="5"/>)", 200, 100);
    Click(*editor, {100.0f, 1.0f});
    const juce::Rectangle<float> bounds = editor->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getRight(), 95.0f) << "5 pixels left free before the last point";
    EXPECT_EQ(editor->GetPoint(0).getWidth(), 50) << "no background image: a point size of 50";
    editor->setSize(400, 200);
    EXPECT_EQ(editor->GetPoint(2).GetCentre(), juce::Point<int>(200, 2));
    EXPECT_EQ(editor->GetPoint(2).getWidth(), 100);
}

// ---- The velocity curve editor ----

namespace {

constexpr uint32_t kCount = 2000;
constexpr uint32_t kFirstPair = 3000;

class Velocities : public Testing::CurveFixture
{
protected:
    // 128 notes (ids 1000...), the count and N pairs.
    std::string Xml(size_t inPairIds, const std::string& inAttributes = {})
    {
        return "<velocitycurveeditor " + inAttributes + ">" + ParamList(1000, 128) + ParamList(kCount, 1) +
               ParamList(kFirstPair, inPairIds) + "</velocitycurveeditor>";
    }
    // Four pairs; the count parameter shows inPoints points made of the pairs given.
    std::unique_ptr<VelocityCurveEditor> Make3(int inPoints, const std::vector<std::pair<float, float>>& inPairs,
                                               int inSize = 254)
    {
        generator.mParams[kCount].mItems = {"0", "1", "2", "3", "4"};
        generator.mParams[kCount].mIndex = inPoints;
        for (size_t i = 0; i < inPairs.size(); ++i)
        {
            generator.mParams[kFirstPair + 2 * static_cast<uint32_t>(i)].mValue = inPairs[i].first;
            generator.mParams[kFirstPair + 2 * static_cast<uint32_t>(i) + 1].mValue = inPairs[i].second;
        }
        return Make<VelocityCurveEditor>(Xml(8), inSize, inSize);
    }
};

} // namespace

TEST_F(Velocities, TheParameterListIsChecked)
{
    EXPECT_EQ(BuildError(Xml(7)), "Velocity curve editor - Wrong number of curve parameters");
    EXPECT_NE(BuildError("<velocitycurveeditor>" + ParamList(1000, 128) + "</velocitycurveeditor>")
                  .find("Velocity curve editor - Not enough parameters"),
              std::string::npos);
    EXPECT_EQ(BuildError(Xml(8)), "");
}

TEST_F(Velocities, TheCurveIsReadFromTheParametersAndWrittenInStepsOf127)
{
    auto editor = Make3(3, {{0.3f, 0.0f}, {0.5f, 0.5f}, {0.2f, 1.0f}});
    EXPECT_EQ(editor->GetMaxCurvePoints(), 4u);
    ASSERT_EQ(editor->GetNumPoints(), 3u);
    EXPECT_EQ(editor->GetPoint(0).GetCentre(), juce::Point<int>(0, 254)) << "the first point on x 0";
    EXPECT_EQ(editor->GetPoint(1).GetCentre(), juce::Point<int>(127, 127));
    EXPECT_EQ(editor->GetPoint(2).GetCentre(), juce::Point<int>(254, 0)) << "the last point on the right edge";

    generator.mWrites.clear();
    editor->SendValues();
    EXPECT_EQ(WritesTo(kCount), (std::vector<float>{0.75f}));
    EXPECT_FLOAT_EQ(WritesTo(kFirstPair + 2).at(0), 64.0f / 127.0f) << "round(63.5) = 64";
    EXPECT_FLOAT_EQ(WritesTo(kFirstPair + 3).at(0), 64.0f / 127.0f);
    EXPECT_TRUE(generator.mGestures.empty());

    // A point count of 1, or the current count, rebuilds nothing.
    const DraggablePoint* middle = &editor->GetPoint(1);
    for (int count : {1, 3})
    {
        generator.mParams[kCount].mIndex = count;
        editor->UpdateFromParam(kCount);
        EXPECT_EQ(&editor->GetPoint(1), middle) << count;
    }
    // A count above the pairs is held to them.
    generator.mParams[kCount].mIndex = 9;
    editor->UpdateFromParam(kCount);
    EXPECT_EQ(editor->GetNumPoints(), 4u);
}

TEST_F(Velocities, ARightClickRemovesAMiddlePointAndWritesTheCurve)
{
    auto editor = Make3(3, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    generator.mWrites.clear();
    DraggablePoint& middle = editor->GetPoint(1);
    middle.mouseDown(MakeMouseEvent(middle, {1.0f, 1.0f}, kLeftButton, {1.0f, 1.0f}));
    EXPECT_TRUE(generator.mWrites.empty()) << "a plain press writes nothing";
    middle.mouseDown(MakeMouseEvent(middle, {1.0f, 1.0f}, kRightButton, {1.0f, 1.0f}));
    EXPECT_EQ(editor->GetNumPoints(), 2u);
    EXPECT_EQ(WritesTo(kCount), (std::vector<float>{0.5f}));
}

TEST_F(Velocities, PlayedNotesFadeOutOverTwentyTicks)
{
    auto editor = Make3(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 100);
    generator.mParams[1000 + 60].mValue = 0.0f;
    editor->UpdateFromParam(1000 + 60);
    EXPECT_FALSE(editor->IsFading()) << "0 is no hit";
    generator.mParams[1000 + 60].mValue = 1.0f;
    editor->UpdateFromParam(1000 + 60);
    EXPECT_EQ(editor->GetHitCounter(60), 20);
    EXPECT_TRUE(editor->IsFading());
    // A fresh hit is opaque, at x = w - a / 2 (a = 100 x 50 / 100).
    juce::Image image = Testing::RenderComponent(*editor);
    EXPECT_EQ(juce::Colour(image.getPixelAt(75, 99).getARGB()).getAlpha(), 255);
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetHitCounter(60), 1);
    editor->timerCallback();
    EXPECT_EQ(editor->GetHitCounter(60), 0);
    EXPECT_FALSE(editor->IsFading());
}
