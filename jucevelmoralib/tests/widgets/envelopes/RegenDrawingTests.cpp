// The regeneration, drawing and range-erase gestures over both multi-segment editors.

#include "jucevelmoralib/src/widgets/envelopes/MsegRegenDrawingFeature.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmora;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::IMultiPointEnvelopeEditor;
using JuceVelmoraLib::RegenDrawingLoopableMultiSegment;
using JuceVelmoraLib::RegenDrawingMultiSegment;
using Testing::MakeMouseEvent;

namespace {

class RemovalOrder : public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    void OnPointAdded(int) override {}
    bool OnPointRemoving(int inIndex) override
    {
        mRemoving.push_back(inIndex);
        return true;
    }
    void OnPointMoved(DraggablePoint*, int) override {}
    std::vector<int> mRemoving;
};

class RegenDrawing : public Testing::EnvelopeFixture
{
protected:
    // inCount of inMax points spread evenly, with the three feature roles (and a grid when inGrid > 0).
    template <class Editor = RegenDrawingMultiSegment>
    std::unique_ptr<Editor> Build(int inCount, int inMax, int inGrid = 0,
                                  const std::string& inTag = "regen-drawing_multisegment",
                                  const std::string& inAttributes = {})
    {
        SpreadPoints(inCount, inMax);
        Declare("Regen On");
        Declare("Env 1 Regen Amount");
        Declare("Drawing Tool", 4);
        std::vector<std::string> roles{"Regen On", "Env 1 Regen Amount", "Drawing Tool"};
        std::string attributes = inAttributes;
        if (inGrid > 0)
        {
            Declare("Env Snap To Grid");
            roles.push_back("Env Snap To Grid");
            attributes += " grid-size=\"" + std::to_string(inGrid) + "\"";
        }
        auto editor = Counted<Editor>(inTag, inCount, inMax, attributes, roles);
        editor->setVisible(true);
        return editor;
    }

    template <class Editor> void Set(Editor& ioEditor, const std::string& inName, float inValue)
    {
        SetValue(inName, inValue);
        ioEditor.UpdateFromParam(Id(inName));
    }
    template <class Editor> void Tool(Editor& ioEditor, int inTool)
    {
        SetIndex("Drawing Tool", inTool);
        ioEditor.UpdateFromParam(Id("Drawing Tool"));
    }
    template <class Editor>
    void Stroke(Editor& ioEditor, juce::Point<float> inFrom, juce::Point<float> inTo,
                juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioEditor.mouseDown(MakeMouseEvent(ioEditor, inFrom, inMods, inFrom));
        ioEditor.mouseDrag(MakeMouseEvent(ioEditor, inTo, inMods, inFrom));
        ioEditor.mouseUp(MakeMouseEvent(ioEditor, inTo, inMods, inFrom));
    }
    static std::vector<int> CentresX(const IMultiPointEnvelopeEditor& inEditor)
    {
        std::vector<int> xs;
        for (int i = 0; i < inEditor.GetNumPoints(); ++i)
            xs.push_back(inEditor.CentreOf(i).x);
        return xs;
    }
};

} // namespace

TEST_F(RegenDrawing, EditorsBuiltAlikeDrawTheSameTargetsFromTheFixedSeed)
{
    auto first = Build(4, 8);
    auto second = Build<RegenDrawingLoopableMultiSegment>(4, 8, 0, "regen-drawing_loopablemultisegment");
    Set(*first, "Regen On", 1.0f);
    Set(*second, "Regen On", 1.0f);
    ASSERT_TRUE(first->IsRegenActive());
    ASSERT_EQ(first->GetRegenTargets().size(), 4u);
    EXPECT_EQ(first->GetRegenTargets(), second->GetRegenTargets());
    // The first output of the standard generator seeded 5489.
    EXPECT_FLOAT_EQ(first->GetRegenTargets()[0], 0.25f - 1.0f + 3499211612.0f * 0x1p-31f);
}

TEST_F(RegenDrawing, AmountBlendsBetweenSavedLevelsAndTargets)
{
    auto editor = Build(4, 8);
    const std::vector<float> saved(editor->GetLevels().begin(), editor->GetLevels().begin() + 4);
    Set(*editor, "Regen On", 1.0f);
    Set(*editor, "Env 1 Regen Amount", 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(editor->GetLevels()[static_cast<size_t>(i)],
                        std::clamp(editor->GetRegenTargets()[static_cast<size_t>(i)], 0.0f, 1.0f))
            << i;
    ASSERT_FALSE(WritesTo("L1").empty());
    EXPECT_NEAR(WritesTo("L1").back(), editor->GetLevels()[1], 1e-5f);
    Set(*editor, "Env 1 Regen Amount", 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(editor->GetLevels()[static_cast<size_t>(i)], saved[static_cast<size_t>(i)]) << i;
}

TEST_F(RegenDrawing, SwitchingOnAgainContinuesTheSequenceAndHiddenEditorsIgnoreRegen)
{
    auto editor = Build(3, 8);
    Set(*editor, "Regen On", 1.0f);
    const std::vector<float> firstTargets = editor->GetRegenTargets();
    Set(*editor, "Regen On", 0.0f);
    Set(*editor, "Regen On", 1.0f);
    EXPECT_NE(editor->GetRegenTargets(), firstTargets);

    auto hidden = Build(3, 8);
    hidden->setVisible(false);
    Set(*hidden, "Regen On", 1.0f);
    EXPECT_FALSE(hidden->IsRegenActive());
}

TEST_F(RegenDrawing, LinkedLastPointFollowsTheFirst)
{
    auto editor = Build(3, 3, 0, "regen-drawing_multisegment", "link-first-last=\"true\"");
    Set(*editor, "Regen On", 1.0f);
    Set(*editor, "Env 1 Regen Amount", 0.6f);
    EXPECT_FLOAT_EQ(editor->GetLevels()[2], editor->GetLevels()[0]);
}

TEST_F(RegenDrawing, SnapshotFollowsInsertsAndRemovals)
{
    auto editor = Build(3, 8);
    Set(*editor, "Regen On", 1.0f);
    const int added = editor->InsertPoint(100, 40, 0.5f, 0.5f, true);
    ASSERT_GE(added, 0);
    const float addedLevel = editor->GetLevels()[static_cast<size_t>(added)];
    EXPECT_EQ(editor->GetRegenTargets().size(), 4u);
    Set(*editor, "Env 1 Regen Amount", 1.0f);
    // A point added since switch-on has no random target: it keeps its level.
    EXPECT_FLOAT_EQ(editor->GetLevels()[static_cast<size_t>(added)], addedLevel);
    editor->RemovePoint(1, true);
    EXPECT_EQ(editor->GetRegenTargets().size(), 3u);
    Set(*editor, "Env 1 Regen Amount", 0.5f);
    EXPECT_EQ(editor->GetNumPoints(), 3);
}

TEST_F(RegenDrawing, RightDragErasesTheRangeFromTheHighestPointAndKeepsTheFirst)
{
    auto editor = Build(6, 8);
    RemovalOrder order;
    editor->AddEnvelopeListener(&order);
    ASSERT_EQ(editor->GetPointCentres().size(), 6u);
    const int end = editor->GetPointCentres()[3].x + 2;
    const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
    editor->mouseDown(MakeMouseEvent(*editor, {0.0f, 50.0f}, right, {0.0f, 50.0f}));
    editor->mouseDrag(MakeMouseEvent(*editor, {static_cast<float>(end), 50.0f}, right, {0.0f, 50.0f}));
    EXPECT_EQ(editor->GetSelection().getWidth(), end);
    editor->mouseUp(MakeMouseEvent(*editor, {static_cast<float>(end), 50.0f}, right, {0.0f, 50.0f}));
    EXPECT_EQ(order.mRemoving, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(editor->GetNumPoints(), 3);
    EXPECT_EQ(editor->GetSelection().getWidth(), 0);
    EXPECT_EQ(editor->GetPointCentres(),
              (std::vector<juce::Point<int>>{editor->CentreOf(0), editor->CentreOf(1), editor->CentreOf(2)}));
}

TEST_F(RegenDrawing, ToolsDrawTheirShapeInAnEmptyCell)
{
    struct Case
    {
        int mTool;
        bool mFirstAtMouse;
        bool mSecondAtMouse;
    };
    for (const Case& c : {Case{1, true, true}, Case{2, false, true}, Case{3, true, false}})
    {
        SCOPED_TRACE(c.mTool);
        auto editor = Build(2, 16, 16);
        Tool(*editor, c.mTool);
        // Cells of 20 pixels: the stroke stays in cell 7, 140..160.
        Stroke(*editor, {150.0f, 70.0f}, {152.0f, 80.0f});
        ASSERT_EQ(editor->GetNumPoints(), 6);
        EXPECT_EQ(CentresX(*editor), (std::vector<int>{0, 140, 140, 160, 160, 320}));
        // The middle points follow the mouse or sit at the bottom, below it.
        const int mouse = 80;
        for (const auto& [index, atMouse] : {std::pair{2, c.mFirstAtMouse}, std::pair{3, c.mSecondAtMouse}})
            if (atMouse)
                EXPECT_EQ(editor->CentreOf(index).y, mouse) << index;
            else
                EXPECT_GT(editor->CentreOf(index).y, mouse) << index;
        EXPECT_EQ(editor->GetPointCentres().size(), 6u);
    }
}

TEST_F(RegenDrawing, CrowdedCellKeepsFourPointsAndNoGridDrawsNothing)
{
    auto crowded = Build(2, 16, 16);
    for (int x : {142, 146, 150, 154, 158})
        crowded->InsertPoint(x, 60, 0.5f, 0.5f, true);
    ASSERT_EQ(crowded->GetNumPoints(), 7);
    Tool(*crowded, 1);
    crowded->mouseDown(
        MakeMouseEvent(*crowded, {150.0f, 80.0f}, juce::ModifierKeys::leftButtonModifier, {150.0f, 80.0f}));
    crowded->mouseUp(
        MakeMouseEvent(*crowded, {150.0f, 80.0f}, juce::ModifierKeys::leftButtonModifier, {150.0f, 80.0f}));
    // Five points and the one the press added: two are removed, four stay in the cell.
    EXPECT_EQ(crowded->GetNumPoints(), 6);

    auto gridless = Build(2, 16);
    Tool(*gridless, 1);
    Stroke(*gridless, {150.0f, 70.0f}, {152.0f, 80.0f});
    // Only the press's own point: no cell is drawn.
    EXPECT_EQ(gridless->GetNumPoints(), 3);

    auto full = Build(3, 4, 16);
    Tool(*full, 1);
    Stroke(*full, {150.0f, 70.0f}, {152.0f, 80.0f});
    // No room for four points: the cell is left as it is.
    EXPECT_EQ(full->GetNumPoints(), 4);
}

TEST_F(RegenDrawing, CursorsAreGlyphImagesPointingAtTheirBottomLeftCorner)
{
    auto editor = Build(2, 8, 0, "regen-drawing_multisegment", "cursor-color=\"FFFF0000\"");
    EXPECT_EQ(editor->GetCursorColour(), juce::Colour(0xFFFF0000u));
    for (const juce::Image* image : {&editor->GetDrawCursorImage(), &editor->GetEraseCursorImage()})
    {
        ASSERT_TRUE(image->isValid());
        EXPECT_EQ(image->getWidth(), 30);
        EXPECT_EQ(image->getHeight(), 30);
    }
    EXPECT_EQ(RegenDrawingMultiSegment::kCursorHotSpot, juce::Point<int>(0, 29));
}
