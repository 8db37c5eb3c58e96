#include "jucevelmoralib/src/Debug/DebugEditors.h"

#include "jucevelmoralib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelmoralib/tests/DeclarativeUI/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velmora::Testing {
namespace {

using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::Debug::DebugComponentEditor;
using JuceVelmoraLib::Debug::SmartComponentMover;
using JuceVelmoraLib::Debug::SmartComponentParamEditor;

std::string Row(const DebugComponentEditor& inEditor, const char* inName)
{
    return inEditor.FindRow(inName)->GetTextEditor().getText().toStdString();
}

// A 300 × 200 smart parent with a 100 × 50 target at (10, 20), under the mover.
class MoverTest : public ::testing::Test
{
protected:
    MoverTest()
    {
        mParent.setBounds(0, 0, 300, 200);
        mTarget->setBounds(10, 20, 100, 50);
        mParent.AddSmartChild(mTarget);
        mParent.addAndMakeVisible(*mTarget);
        mMover.SetTarget(mTarget);
        mTarget->AddListener(&mMover);
        mMover.Refresh();
    }
    ~MoverTest() override { mTarget->RemoveListener(&mMover); }

    void ShiftDrag(float inByX, float inByY)
    {
        const juce::Point<float> down{5.0f, 5.0f};
        const auto shift = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier;
        mMover.onSmartComponentMouseDown(mTarget, MakeMouseEvent(*mTarget, down, shift, down));
        mMover.onSmartComponentMouseDrag(mTarget, MakeMouseEvent(*mTarget, down + juce::Point<float>(inByX, inByY), shift, down));
    }
    void Type(const char* inRow, const char* inText)
    {
        juce::TextEditor& editor = mMover.FindRow(inRow)->GetTextEditor();
        editor.setText(inText, false);
        mMover.textEditorReturnKeyPressed(editor);
    }

    SmartComponent mParent{"parent"};
    SmartComponent* mTarget = new SmartComponent("knob-big"); // the parent owns it
    SmartComponentMover mMover{"Component Mover"};
};

TEST_F(MoverTest, RowsShowTheTargetAndEmptyWithout)
{
    EXPECT_EQ(Row(mMover, "title"), "knob-big");
    EXPECT_EQ(Row(mMover, "x"), "10");
    EXPECT_EQ(Row(mMover, "y"), "20");
    EXPECT_EQ(Row(mMover, "w"), "100");
    EXPECT_EQ(Row(mMover, "h"), "50");
    mMover.setSize(500, 250);
    mMover.LayoutChildren();
    EXPECT_EQ(mMover.FindRow("h")->getBounds(), juce::Rectangle<int>(50, 210, 350, 40));
    mMover.SetTarget(nullptr);
    mMover.Refresh();
    for (const char* row : {"title", "x", "y", "w", "h"})
        EXPECT_EQ(Row(mMover, row), "") << row;
    EXPECT_FALSE(mMover.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
}

TEST_F(MoverTest, ShiftDragRoundsHalvesToEvenAndStaysInTheParent)
{
    struct Case
    {
        float mBy;
        int mX;
    };
    for (const Case& c : {Case{15.5f, 26}, Case{14.5f, 24}, Case{1000.0f, 200}, Case{-1000.0f, 0}})
    {
        mTarget->setTopLeftPosition(10, 20);
        ShiftDrag(c.mBy, 0.0f);
        EXPECT_EQ(mTarget->getX(), c.mX) << c.mBy;
        EXPECT_EQ(Row(mMover, "x"), std::to_string(c.mX));
    }
    // Wider than its parent: always at 0.
    mTarget->setBounds(10, 20, 400, 50);
    ShiftDrag(30.0f, 0.0f);
    EXPECT_EQ(mTarget->getX(), 0);
    // Without Shift nothing moves.
    mTarget->setBounds(10, 20, 100, 50);
    const juce::Point<float> down{5.0f, 5.0f};
    mMover.onSmartComponentMouseDrag(mTarget, MakeMouseEvent(*mTarget, down + juce::Point<float>(40.0f, 0.0f),
                                                              juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_EQ(mTarget->getX(), 10);
}

TEST_F(MoverTest, ArrowKeysStepAndJumpBackToTheLimit)
{
    struct Case
    {
        int mKey;
        juce::Point<int> mFrom;
        juce::Point<int> mTo;
    };
    for (const Case& c : {Case{juce::KeyPress::upKey, {10, 0}, {10, 0}},
                          Case{juce::KeyPress::upKey, {10, 180}, {10, 150}}, // 30 below the limit 150
                          Case{juce::KeyPress::downKey, {10, 150}, {10, 150}},
                          Case{juce::KeyPress::leftKey, {5, 20}, {4, 20}},
                          Case{juce::KeyPress::rightKey, {199, 20}, {200, 20}},
                          Case{juce::KeyPress::rightKey, {200, 20}, {200, 20}}})
    {
        mTarget->setTopLeftPosition(c.mFrom);
        EXPECT_TRUE(mMover.keyPressed(juce::KeyPress(c.mKey)));
        EXPECT_EQ(mTarget->getPosition(), c.mTo) << c.mKey << " from " << c.mFrom.toString();
    }
    EXPECT_FALSE(mMover.keyPressed(juce::KeyPress('a')));
}

TEST_F(MoverTest, TypedBoundsApplyAsExpressionsAndBadOnesLog)
{
    Type("title", "ignored");
    Type("x", "10+5");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(15, 20, 100, 50));
    Type("w", "");
    EXPECT_EQ(mTarget->getWidth(), 0);
    EXPECT_EQ(mTarget->getName(), "knob-big");

    LogCapture log;
    Type("w", "2*(");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(15, 20, 0, 50));
    EXPECT_TRUE(log.Contains("Component Mover: ")) << "the evaluator's error is logged, not thrown";
}

TEST(DebugComponentEditorRows, ValuesAreTruncatedExpressions)
{
    SmartComponentMover mover("Component Mover");
    struct Case
    {
        const char* mText;
        int mValue;
    };
    for (const Case& c : {Case{"2*(3+4)", 14}, Case{"", 0}, Case{"7.9", 7}, Case{"-7.9", -7}})
    {
        mover.SetRowText("x", c.mText);
        EXPECT_EQ(mover.GetRowValue("x"), c.mValue) << c.mText;
    }
    EXPECT_EQ(mover.GetRowValue("missing"), 0);
    mover.SetRowText("x", "2*(");
    EXPECT_THROW(mover.GetRowValue("x"), CException);
}

class KnobView : public SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    KnobView(DeclarativeUI::IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inIds)
        : SmartComponent("knob"), IViewControlled(inGenerator, inIds, this)
    {
    }
    void OnParamChanged(uint32_t) override {}
};

TEST(ParamEditor, ShowsTheMainParameterAndKeepsTypedDisplayNames)
{
    FakeParameterGenerator generator;
    generator.mParams.emplace(7u, FakeParameter("Cutoff", {}, 0.5f));
    KnobView knob(&generator, {7u});
    SmartComponent panel("panel");
    SmartComponentParamEditor editor("Component Param Editor");

    editor.SetTarget(&knob);
    editor.Refresh();
    EXPECT_EQ(Row(editor, "param"), "Cutoff");
    EXPECT_EQ(Row(editor, "val"), "0.5000");
    EXPECT_EQ(Row(editor, "display_name"), "Cutoff");

    juce::TextEditor& name = editor.FindRow("display_name")->GetTextEditor();
    name.setText("Brightness", false);
    editor.textEditorReturnKeyPressed(name);
    editor.SetTarget(&panel);
    editor.Refresh();
    for (const char* row : {"param", "val", "display_name"})
        EXPECT_EQ(Row(editor, row), "") << row;
    editor.SetTarget(&knob);
    editor.Refresh();
    EXPECT_EQ(Row(editor, "display_name"), "Brightness");
    name.setText("Tone", false);
    editor.textEditorFocusLost(name);
    editor.Refresh();
    EXPECT_EQ(Row(editor, "display_name"), "Tone");
    EXPECT_EQ(generator.mWrites.size(), 0u); // the parameter itself is never changed
}

} // namespace
} // namespace Velmora::Testing
