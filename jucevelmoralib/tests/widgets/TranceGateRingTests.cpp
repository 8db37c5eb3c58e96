// The trance-gate step ring: its arcs and runs, hit test, clicks, the fill, tie and erase drags
// with their rewind, what a commit writes, and its picture.

#include "jucevelmoralib/src/widgets/trancegate/TranceGateSequencerEditor.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

constexpr uint32_t kSteps = 10;
constexpr uint32_t kTies = 11;
constexpr uint32_t kCount = 12;
constexpr uint32_t kCurrent = 13;

class TranceGateRing : public ::testing::Test
{
protected:
    TranceGateRing()
    {
        generator.mStoreWrites = true;
        generator.mParams[kSteps] = {"Steps", {}, 0.0f, 0.0f, 32};
        generator.mParams[kTies] = {"Ties", {}, 0.0f, 0.0f, 32};
        generator.mParams[kCount] = {"Step count", {}, 0.0f};
        generator.mParams[kCurrent] = {"Current", {"a", "b"}, 0.0f};
    }

    std::unique_ptr<TranceGateSequencerEditor> Editor(int inSteps, std::vector<uint8_t> inOn = {},
                                                      std::vector<uint8_t> inTies = {})
    {
        generator.mParams[kCount].mValue = (static_cast<float>(inSteps) - 1.5f) / 31.0f;
        inOn.resize(32);
        inTies.resize(32);
        generator.mParams[kSteps].mData.assign(inOn.begin(), inOn.end());
        generator.mParams[kTies].mData.assign(inTies.begin(), inTies.end());
        document = std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(
            R"(<trance-gate-sequencer-editor><multiple_params param="10" title="steps"/>)"
            R"(<multiple_params param="11" title="ties"/><multiple_params param="12" title="nb-steps"/>)"
            R"(<multiple_params param="13" title="current-step"/></trance-gate-sequencer-editor>)"));
        auto editor = TranceGateSequencerEditor::Create(*document->GetFirstElement(), "gate", shared);
        editor->setSize(200, 200);
        editor->LayoutChildren();
        generator.mWrites.clear();
        return editor;
    }

    // The middle of step i's arc on a ring of n steps (outer radius 98 around the centre).
    static juce::Point<float> Middle(int inStep, int inCount)
    {
        const float angle =
            (static_cast<float>(inStep) + 0.5f) * juce::MathConstants<float>::twoPi / static_cast<float>(inCount);
        return {100.0f + 88.0f * std::sin(angle), 100.0f - 88.0f * std::cos(angle)};
    }

    static std::vector<int> On(const std::array<uint8_t, 32>& inFlags)
    {
        std::vector<int> on;
        for (int i = 0; i < 32; ++i)
            if (inFlags[static_cast<size_t>(i)] != 0)
                on.push_back(i);
        return on;
    }

    static void Press(TranceGateSequencerEditor& ioEditor, juce::Point<float> inAt, bool inRight = false)
    {
        const auto mods = inRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        ioEditor.mouseMove(Testing::MakeMouseEvent(ioEditor, inAt, juce::ModifierKeys()));
        ioEditor.mouseDown(Testing::MakeMouseEvent(ioEditor, inAt, mods, inAt));
    }
    static void DragTo(TranceGateSequencerEditor& ioEditor, juce::Point<float> inAt, bool inRight = false)
    {
        const auto mods = inRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        ioEditor.mouseDrag(Testing::MakeMouseEvent(ioEditor, inAt, mods));
    }
    static void Release(TranceGateSequencerEditor& ioEditor, juce::Point<float> inAt, bool inRight = false)
    {
        const auto mods = inRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        ioEditor.mouseUp(Testing::MakeMouseEvent(ioEditor, inAt, mods));
    }

    Testing::FakeParameterGenerator generator;
    SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::unique_ptr<xml_tools::XmlDocumentHolder> document;
};

TEST_F(TranceGateRing, StepCountNotificationsAndCommitsAgree)
{
    auto editor = Editor(8);
    const std::pair<float, int> values[] = {{0.0f, 2}, {0.5f, 17}, {1.0f, 32}};
    for (const auto& [value, count] : values)
    {
        generator.mParams[kCount].mValue = value;
        editor->OnParamChanged(kCount);
        EXPECT_EQ(editor->mParamStepCount, count) << value;
        EXPECT_EQ(editor->mStepCount, count) << value;
    }
    // A continuous count parameter gets the value that reads back as the count, never raw bytes.
    for (int count = 2; count <= 32; ++count)
    {
        editor->mStepCount = count;
        generator.mWrites.clear();
        editor->WritePattern();
        ASSERT_EQ(generator.mWrites.size(), 3u);
        EXPECT_EQ(generator.mWrites[2].rfind("value 12 ", 0), 0u) << generator.mWrites[2];
        EXPECT_EQ(TranceGateSequencerEditor::StepCountFromValue(generator.mParams[kCount].mValue), count);
    }
    // One declared as data takes the count as 4 bytes.
    generator.mParams[kCount].mDataSize = 4;
    editor->mStepCount = 17;
    generator.mWrites.clear();
    editor->WritePattern();
    EXPECT_EQ(generator.mWrites.back(), "data 12 11000000");
}

TEST_F(TranceGateRing, ArcsRunsAndHitTest)
{
    auto editor = Editor(16, {0, 0, 1, 1}, {0, 0, 1});
    EXPECT_FALSE(editor->mArcs[2].mTiePath.isEmpty());
    EXPECT_TRUE(editor->mArcs[3].mTiePath.isEmpty()) << "step 3 lies inside the run of step 2";
    EXPECT_TRUE(editor->mArcs[2].mTiePath.contains(Middle(3, 16)));
    EXPECT_FALSE(editor->mArcs[2].mStepPath.contains(Middle(3, 16)));

    // Clearing step 3 splits the run.
    generator.mParams[kSteps].mData[3] = 0;
    editor->OnParamChanged(kSteps);
    EXPECT_FALSE(editor->mArcs[3].mTiePath.isEmpty());
    EXPECT_FALSE(editor->mArcs[2].mTiePath.contains(Middle(3, 16)));

    // The last step's tie never reaches step 0.
    generator.mParams[kSteps].mData[15] = generator.mParams[kSteps].mData[0] = 1;
    generator.mParams[kTies].mData[15] = 1;
    editor->OnParamChanged(kSteps);
    editor->OnParamChanged(kTies);
    EXPECT_FALSE(editor->mArcs[15].mTiePath.contains(Middle(0, 16)));

    const std::pair<juce::Point<int>, bool> hits[] = {
        {Middle(5, 16).toInt(), true}, {{100, 100}, false}, {{1, 1}, false}, {{100, 8}, false} /* a gap */};
    for (const auto& [point, hit] : hits)
        EXPECT_EQ(editor->hitTest(point.x, point.y), hit) << point.toString();
    EXPECT_EQ(editor->StepAtAngle(juce::MathConstants<float>::twoPi + 0.001f), 15) << "past the end: the last step";
}

TEST_F(TranceGateRing, ClicksToggleSteps)
{
    auto editor = Editor(8, {1, 1, 1}, {1, 1});
    // A press on an off-step turns it on at once.
    Press(*editor, Middle(5, 8));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 1, 2, 5}));
    Release(*editor, Middle(5, 8));
    // A click on an on-step turns it off at release, with its ties.
    Press(*editor, Middle(1, 8));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 1, 2, 5}));
    Release(*editor, Middle(1, 8));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(On(editor->mLinkFlags), (std::vector<int>{}));
    EXPECT_EQ(generator.mWrites[generator.mWrites.size() - 3].rfind("data 10 010001000001", 0), 0u);
    // The right button turns an on-step off at the press.
    Press(*editor, Middle(2, 8), true);
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 5}));
    Release(*editor, Middle(2, 8), true);
    // Released on another step: nothing.
    Press(*editor, Middle(0, 8));
    Release(*editor, Middle(4, 8));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 5}));
}

TEST_F(TranceGateRing, FillDragPaintsAndRewinds)
{
    auto editor = Editor(16, {0, 0, 0, 0, 0, 1});
    Press(*editor, Middle(0, 16));
    for (int step : {1, 2, 3})
        DragTo(*editor, Middle(step, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 1, 2, 3, 5}));
    for (int step : {2, 1, 0})
        DragTo(*editor, Middle(step, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 5})) << "back to the state at the drag's start";
    // Back on the pressed step, going on clockwise paints again.
    DragTo(*editor, Middle(1, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 1, 5}));
    Release(*editor, Middle(1, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 1, 5})) << "a drag is no click";
    EXPECT_EQ(editor->mDragMode, TranceGateSequencerEditor::kNoDrag);
}

TEST_F(TranceGateRing, JumpsChangeNothingButMoveTheReference)
{
    auto editor = Editor(16);
    Press(*editor, Middle(0, 16));
    DragTo(*editor, Middle(3, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0}));
    DragTo(*editor, Middle(4, 16));
    EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 4}));
}

TEST_F(TranceGateRing, TieAndEraseDrags)
{
    {
        // From an on-step clockwise: each new step tied to the one before.
        auto editor = Editor(16, {0, 0, 0, 0, 1});
        Press(*editor, Middle(4, 16));
        DragTo(*editor, Middle(5, 16));
        DragTo(*editor, Middle(6, 16));
        Release(*editor, Middle(6, 16));
        EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{4, 5, 6}));
        EXPECT_EQ(On(editor->mLinkFlags), (std::vector<int>{4, 5}));
        EXPECT_TRUE(editor->mArcs[5].mTiePath.isEmpty()) << "one arc for the run";
    }
    {
        // Counter-clockwise: each new step tied to the one after.
        auto editor = Editor(16, {0, 0, 0, 0, 1});
        Press(*editor, Middle(4, 16));
        DragTo(*editor, Middle(3, 16));
        DragTo(*editor, Middle(2, 16));
        EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(On(editor->mLinkFlags), (std::vector<int>{2, 3}));
    }
    {
        // The right button erases and unties.
        auto editor = Editor(16, {1, 1, 1, 1, 1}, {1, 1, 1, 1});
        Press(*editor, Middle(1, 16), true);
        DragTo(*editor, Middle(2, 16), true);
        DragTo(*editor, Middle(3, 16), true);
        Release(*editor, Middle(3, 16), true);
        EXPECT_EQ(On(editor->mStepFlags), (std::vector<int>{0, 4}));
        EXPECT_EQ(On(editor->mLinkFlags), (std::vector<int>{}));
    }
}

TEST_F(TranceGateRing, CurrentStepOutsideTheStepsIsIgnored)
{
    auto editor = Editor(8);
    generator.mParams[kCurrent].mIndex = 3;
    editor->OnParamChanged(kCurrent);
    EXPECT_EQ(editor->mCurrentStep, 3);
    for (const int index : {32, 1000, -1})
    {
        generator.mParams[kCurrent].mIndex = index;
        editor->OnParamChanged(kCurrent);
        EXPECT_EQ(editor->mCurrentStep, 3) << index;
    }
    // Beyond the drawn steps it is kept but not drawn (no arc to fill).
    generator.mParams[kCurrent].mIndex = 20;
    editor->OnParamChanged(kCurrent);
    EXPECT_FALSE(Testing::RenderComponent(*editor).isNull());
}

TEST_F(TranceGateRing, Picture)
{
    auto editor = Editor(8, {1, 1, 0, 1, 0, 0, 1}, {1});
    editor->setSize(64, 64);
    editor->LayoutChildren();
    generator.mParams[kCurrent].mIndex = 3;
    editor->OnParamChanged(kCurrent);
    editor->mouseMove(Testing::MakeMouseEvent(*editor,
                                              {32.0f + 26.0f * std::sin(0.5f * 0.785398f + 5 * 0.785398f),
                                               32.0f - 26.0f * std::cos(0.5f * 0.785398f + 5 * 0.785398f)},
                                              juce::ModifierKeys()));
    EXPECT_TRUE(editor->mHovering);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*editor, "trance-gate-ring"));
}

} // namespace
