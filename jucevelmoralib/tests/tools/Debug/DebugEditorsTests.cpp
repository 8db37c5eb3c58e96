#include "jucevelmoralib/src/tools/Debug/DebugController.h"
#include "jucevelmoralib/src/tools/Debug/DebugEditors.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace Velmora::Testing {
namespace {

using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::Debug::DebugComponentEditor;
using JuceVelmoraLib::Debug::DebugController;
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
        mParent.AddSmartChild(std::move(mOwnedTarget));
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
        mMover.onSmartComponentMouseDrag(
            mTarget, MakeMouseEvent(*mTarget, down + juce::Point<float>(inByX, inByY), shift, down));
    }
    void Type(const char* inRow, const char* inText)
    {
        juce::TextEditor& editor = mMover.FindRow(inRow)->GetTextEditor();
        editor.setText(inText, false);
        mMover.textEditorReturnKeyPressed(editor);
    }

    SmartComponent mParent{"parent"};
    std::unique_ptr<SmartComponent> mOwnedTarget =
        std::make_unique<SmartComponent>("knob-big"); // until the parent takes it
    SmartComponent* mTarget = mOwnedTarget.get();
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
    // From a place typed at the end of the int range the drag lands inside without wrapping.
    mTarget->setBounds(std::numeric_limits<int>::max(), 20, 0, 0);
    ShiftDrag(10.0f, 0.0f);
    EXPECT_EQ(mTarget->getX(), 300);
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
    for (const Case& c :
         {Case{juce::KeyPress::upKey, {10, 0}, {10, 0}},
          Case{juce::KeyPress::upKey, {10, 180}, {10, 150}}, // 30 below the limit 150
          Case{juce::KeyPress::downKey, {10, 150}, {10, 150}}, Case{juce::KeyPress::leftKey, {5, 20}, {4, 20}},
          Case{juce::KeyPress::rightKey, {199, 20}, {200, 20}}, Case{juce::KeyPress::rightKey, {200, 20}, {200, 20}}})
    {
        mTarget->setTopLeftPosition(c.mFrom);
        EXPECT_TRUE(mMover.keyPressed(juce::KeyPress(c.mKey)));
        EXPECT_EQ(mTarget->getPosition(), c.mTo) << c.mKey << " from " << c.mFrom.toString();
    }
    EXPECT_FALSE(mMover.keyPressed(juce::KeyPress('a')));

    // A place typed at the ends of the int range steps back inside without wrapping.
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    for (const Case& c :
         {Case{juce::KeyPress::leftKey, {kLowest, 20}, {0, 20}}, Case{juce::KeyPress::upKey, {10, kLowest}, {10, 0}},
          Case{juce::KeyPress::downKey, {10, kHighest}, {10, 200}},
          Case{juce::KeyPress::rightKey, {kHighest, 20}, {300, 20}}})
    {
        mTarget->setBounds(c.mFrom.x, c.mFrom.y, 0, 0);
        EXPECT_TRUE(mMover.keyPressed(juce::KeyPress(c.mKey)));
        EXPECT_EQ(mTarget->getPosition(), c.mTo) << c.mKey << " from " << c.mFrom.toString();
    }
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

TEST_F(MoverTest, TypedBoundsWhoseEdgeLiesPastTheIntRangeAreRefused)
{
    // Each value fits an int; the right or lower edge does not, and the component's own geometry would overflow.
    Type("x", "2000000000");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(2000000000, 20, 100, 50));
    LogCapture log;
    Type("w", "2000000000");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(2000000000, 20, 100, 50));
    Type("x", "10");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(10, 20, 2000000000, 50)) << "fits once x is back";
    Type("w", "99999999999");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(10, 20, 2000000000, 50));
    Type("w", "2000000000");
    Type("y", "-1000");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(10, -1000, 2000000000, 50));
    Type("y", "1");
    Type("h", "99999999999");
    EXPECT_EQ(mTarget->getBounds(), juce::Rectangle<int>(10, 1, 2000000000, 50));
    EXPECT_TRUE(log.Contains("Component Mover: ")) << "the refusal is logged";
}

TEST(DebugComponentEditorRows, ValuesAreTruncatedExpressions)
{
    SmartComponentMover mover("Component Mover");
    struct Case
    {
        const char* mText;
        int mValue;
    };
    for (const Case& c :
         {Case{"2*(3+4)", 14}, Case{"", 0}, Case{"7.9", 7}, Case{"-7.9", -7},
          Case{"99999999999", std::numeric_limits<int>::max()}, Case{"-99999999999", std::numeric_limits<int>::min()}})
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

// A 500 × 680 controller over a parent holding a parameter-bound knob at (10, 20, 100, 50), which
// reports to the controller as the builder's components do.
class ControllerTest : public ::testing::Test
{
protected:
    ControllerTest()
    {
        mGenerator.mParams.emplace(7u, FakeParameter("Cutoff", {}, 0.5f));
        mController.setSize(500, 680);
        mController.LayoutChildren();
        mParent.setBounds(0, 0, 300, 200);
        mKnob->setBounds(10, 20, 100, 50);
        mParent.AddSmartChild(std::move(mOwnedKnob));
        mParent.addAndMakeVisible(*mKnob);
        mKnob->AddListener(&mController);
    }

    void Click(SmartComponent& ioComponent, juce::ModifierKeys inMods)
    {
        mController.onSmartComponentClicked(&ioComponent, MakeMouseEvent(ioComponent, {5.0f, 5.0f}, inMods));
    }
    void AltClick(SmartComponent& ioComponent)
    {
        Click(ioComponent, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    }
    bool Overlaid(SmartComponent& ioComponent)
    {
        // The selection overlay shows in the component's own painting.
        const juce::Image plain = ioComponent.createComponentSnapshot(ioComponent.getLocalBounds());
        return !plain.isNull() && plain.getPixelAt(50, 25).getAlpha() > 0;
    }

    FakeParameterGenerator mGenerator;
    SmartComponent mParent{"parent"};
    std::unique_ptr<KnobView> mOwnedKnob =
        std::make_unique<KnobView>(&mGenerator, std::vector<uint32_t>{7u}); // until the parent takes it
    KnobView* mKnob = mOwnedKnob.get();
    DebugController mController{nullptr, false};
};

TEST_F(ControllerTest, ChildrenAndButtonsFollowTheLayout)
{
    EXPECT_EQ(mController.GetMover().getBounds(), juce::Rectangle<int>(0, 0, 500, 250));
    EXPECT_EQ(mController.GetParamEditor().getBounds(), juce::Rectangle<int>(0, 250, 500, 180));
    EXPECT_EQ(mController.GetLogLevelEditor().getBounds(), juce::Rectangle<int>(0, 430, 500, 180));
    struct Case
    {
        JuceVelmoraLib::Button& mButton;
        const char* mName;
        const char* mText;
        int mX;
    };
    for (const Case& c : {Case{mController.GetRebuildButton(), "Rebuild_Button", "Rebuild", 30},
                          Case{mController.GetRepaintButton(), "Debug Repaint", "Show Repaint Zones", 180},
                          Case{mController.GetWidgetEditorButton(), "Widget Editor", "Widget Editor", 330}})
    {
        EXPECT_EQ(c.mButton.getName(), c.mName);
        EXPECT_EQ(c.mButton.GetText(), c.mText);
        EXPECT_EQ(c.mButton.getBounds(), juce::Rectangle<int>(c.mX, 630, 140, 35)) << c.mName;
        EXPECT_EQ(c.mButton.getParentComponent(), &mController);
        EXPECT_TRUE(c.mButton.GetListeners().contains(&mController));
    }
    EXPECT_TRUE(mController.GetRepaintButton().IsToggleable());
    EXPECT_FALSE(mController.GetRebuildButton().IsToggleable());
    auto& log = mController.GetLogLevelEditor();
    EXPECT_EQ(log.GetCategoryRow().getBounds(), juce::Rectangle<int>(50, 50, 500, 40));
    EXPECT_EQ(log.GetLevelRow().getBounds(), juce::Rectangle<int>(50, 90, 500, 40));
    EXPECT_EQ(log.GetUpdateButton()->getBounds(), juce::Rectangle<int>(150, 130, 250, 40));
}

TEST_F(ControllerTest, AltClickSelectsFillsBothEditorsAndAgainDeselectsLater)
{
    Click(*mKnob, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(mController.GetSelected(), nullptr) << "a plain click only reaches the widget";

    AltClick(*mKnob);
    ASSERT_EQ(mController.GetSelected(), mKnob);
    EXPECT_TRUE(Overlaid(*mKnob));
    const std::pair<const char*, const char*> expected[] = {
        {"title", "knob"}, {"x", "10"}, {"y", "20"}, {"w", "100"}, {"h", "50"}};
    for (const auto& [row, text] : expected)
        EXPECT_EQ(Row(mController.GetMover(), row), text) << row;
    EXPECT_EQ(Row(mController.GetParamEditor(), "param"), "Cutoff");
    EXPECT_TRUE(mKnob->GetListeners().contains(&mController.GetMover()));
    EXPECT_TRUE(mKnob->GetListeners().contains(&mController.GetParamEditor()));

    // Alt-clicking it again lets it go once the 20 ms have passed.
    AltClick(*mKnob);
    EXPECT_EQ(mController.GetSelected(), mKnob);
    EXPECT_TRUE(PumpUntil([&] { return mController.GetSelected() == nullptr; }, std::chrono::milliseconds(1000)));
    EXPECT_FALSE(Overlaid(*mKnob));
    EXPECT_EQ(Row(mController.GetMover(), "title"), "");
    EXPECT_EQ(Row(mController.GetParamEditor(), "param"), "");
    EXPECT_FALSE(mKnob->GetListeners().contains(&mController.GetMover()));
    EXPECT_FALSE(mKnob->GetListeners().contains(&mController.GetParamEditor()));
}

TEST_F(ControllerTest, AnotherPickOrTheDeletionOfTheSelectedLeavesNoStaleTarget)
{
    auto otherOwned = std::make_unique<SmartComponent>("other");
    auto* other = otherOwned.get();
    other->setBounds(150, 20, 40, 40);
    mParent.AddSmartChild(std::move(otherOwned));
    mParent.addAndMakeVisible(*other);
    other->AddListener(&mController);

    AltClick(*mKnob);
    AltClick(*other);
    EXPECT_EQ(mController.GetSelected(), other);
    EXPECT_FALSE(Overlaid(*mKnob));
    EXPECT_EQ(Row(mController.GetMover(), "x"), "150");
    EXPECT_EQ(Row(mController.GetParamEditor(), "param"), "") << "not parameter-bound";

    mParent.DeleteChildEntry(other);
    EXPECT_EQ(mController.GetSelected(), nullptr);
    EXPECT_EQ(mController.GetMover().GetTarget(), nullptr);
    EXPECT_EQ(mController.GetParamEditor().GetTarget(), nullptr);
    EXPECT_EQ(Row(mController.GetMover(), "title"), "");
}

TEST_F(ControllerTest, TheLogLevelButtonSetsTheThresholdOnlyWithBothRows)
{
    CLog& log = CLog::GetInstance();
    const int before = log.GetCategoryLevel("gui");
    auto& editor = mController.GetLogLevelEditor();
    struct Case
    {
        const char* mCategory;
        const char* mLevel;
        int mExpected; // the "gui" threshold afterwards; -2 for unchanged
    };
    for (const Case& c : {Case{"gui", "", -2}, Case{"", "debug", -2}, Case{"gui", "debug", 0}})
    {
        log.SetCategoryLevel("gui", CLog::kError);
        editor.GetCategoryRow().GetTextEditor().setText(c.mCategory, false);
        editor.GetLevelRow().GetTextEditor().setText(c.mLevel, false);
        JuceVelmoraLib::Button& update = *editor.GetUpdateButton();
        // Only the update button acts.
        editor.onSmartComponentMouseDown(&mParent, MakeMouseEvent(mParent, {1.0f, 1.0f}));
        EXPECT_EQ(log.GetCategoryLevel("gui"), CLog::kError);
        editor.onSmartComponentMouseDown(&update, MakeMouseEvent(update, {5.0f, 5.0f}));
        EXPECT_EQ(log.GetCategoryLevel("gui"), c.mExpected == -2 ? CLog::kError : c.mExpected)
            << c.mCategory << "/" << c.mLevel;
    }
    log.SetCategoryLevel("gui", before);
}

TEST_F(ControllerTest, RepaintZonesFollowTheButtonAndRebuildWaitsForTheView)
{
    // Without a root view both buttons do nothing.
    Click(mController.GetRebuildButton(), juce::ModifierKeys::leftButtonModifier);
    mController.GetRepaintButton().SetToggled(true);
    Click(mController.GetRepaintButton(), juce::ModifierKeys::leftButtonModifier);

    DeclarativeUI::ViewComp view("View Component");
    DeclarativeUI::BaseView base(nullptr, &view, true);
    mController.SetBaseView(&base);
    Click(mController.GetRepaintButton(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(view.IsRepaintHighlight());
    EXPECT_EQ(mController.GetRepaintButton().GetBackground().GetColour(),
              juce::Colour(DebugController::kToggledColour));
    mController.GetRepaintButton().SetToggled(false);
    Click(mController.GetRepaintButton(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(view.IsRepaintHighlight());
    EXPECT_NE(mController.GetRepaintButton().GetBackground().GetColour(),
              juce::Colour(DebugController::kToggledColour));
    mController.SetBaseView(nullptr);
}

TEST_F(ControllerTest, LooksAsTheDebugWindowShowsIt)
{
    AltClick(*mKnob);
    // Over the window's own background.
    PaintedComponent window(500, 680,
                            [](juce::Graphics& ioGraphics) { ioGraphics.fillAll(juce::Colour(0xFF1B1B20u)); });
    window.addAndMakeVisible(mController);
    EXPECT_TRUE(ComponentMatchesReferencePicture(window, "debug-window"));
    window.removeChildComponent(&mController);
}

} // namespace
} // namespace Velmora::Testing

namespace Velmora::Testing {
namespace {

TEST(DebugSelection, AShiftClickOnTheSelectedButtonLeavesItsStateAlone)
{
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 100, 100);
    auto buttonOwned = std::make_unique<JuceVelmoraLib::Button>("toggle", false);
    auto* button = buttonOwned.get(); // the parent owns it
    button->setBounds(0, 0, 40, 20);
    parent.AddSmartChild(std::move(buttonOwned));
    parent.addAndMakeVisible(*button);
    button->SetToggleable(true);
    button->SimulateHover(true);
    DebugController controller(nullptr, false);
    const auto shiftUp = [&]
    {
        button->mouseUp(MakeMouseEvent(*button, {5.0f, 5.0f}, juce::ModifierKeys::shiftModifier));
        return button->IsToggled();
    };

    controller.onSmartComponentClicked(button, MakeMouseEvent(*button, {5.0f, 5.0f}, juce::ModifierKeys::altModifier));
    ASSERT_EQ(controller.GetSelected(), button);
    EXPECT_FALSE(shiftUp());
    controller.ClearSelection();
    EXPECT_TRUE(shiftUp());
}

} // namespace
} // namespace Velmora::Testing

namespace Velmora::Testing {
namespace {

// A slider at (50, 50) in a smart parent, Alt-selected by the debug tool.
class DebugSelectedSlider : public SliderFixture
{
protected:
    DebugSelectedSlider()
    {
        generator.mParams[1] = {"Level", {}, 0.25f, 0.5f};
        mParent.setBounds(0, 0, 400, 400);
        auto slider = Build(R"(<slider param="1"/>)");
        mSlider = slider.get(); // the parent owns it
        mSlider->setTopLeftPosition(50, 50);
        mParent.AddSmartChild(std::move(slider));
        mParent.addAndMakeVisible(*mSlider);
        const auto alt = juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier;
        mController.onSmartComponentClicked(mSlider, MakeMouseEvent(*mSlider, kPress, alt));
    }

    // Press, drag 20 right and 25 up, release, all with the given modifiers.
    void DragWith(juce::ModifierKeys inMods)
    {
        const juce::Point<float> to = kPress + juce::Point<float>(20.0f, -25.0f);
        mSlider->mouseDown(MakeMouseEvent(*mSlider, kPress, inMods, kPress));
        mSlider->mouseDrag(MakeMouseEvent(*mSlider, to, inMods, kPress));
        mSlider->mouseUp(MakeMouseEvent(*mSlider, to, inMods, kPress));
    }

    SmartComponent mParent{"parent"};
    DeclarativeUI::ISlider* mSlider = nullptr;
    DebugController mController{nullptr, false};
};

TEST_F(DebugSelectedSlider, AShiftDragMovesItWithoutTouchingItsValue)
{
    ASSERT_EQ(mController.GetSelected(), mSlider);
    const auto shift = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier;
    DragWith(shift);
    EXPECT_EQ(mSlider->getPosition(), juce::Point<int>(70, 25)) << "the mover takes the drag";
    EXPECT_TRUE(WritesTo(1).empty());
    EXPECT_FLOAT_EQ(Value(1), 0.25f);

    struct Case
    {
        const char* mWhat;
        bool mSelected;
        juce::ModifierKeys mMods;
    };
    for (const Case& c : {Case{"plain drag while selected", true, juce::ModifierKeys::leftButtonModifier},
                          Case{"Shift-drag once deselected", false, shift}})
    {
        if (!c.mSelected)
            mController.ClearSelection();
        generator.mParams[1].mValue = 0.25f;
        DragWith(c.mMods);
        EXPECT_FLOAT_EQ(Value(1), 0.35f) << c.mWhat;
    }
}

} // namespace
} // namespace Velmora::Testing
