// The curve view over a data parameter and the drawing curve editor with its undo history.

#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"
#include "jucevelmoralib/src/widgets/curves/CurveSmallView.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::CurveEditor;
using JuceVelmoraLib::CurveSmallView;
using Testing::MakeMouseEvent;

namespace {

constexpr uint32_t kCurveId = 10;
constexpr uint32_t kRemanenceId = 11;
constexpr uint32_t kTrackingId = 12;
constexpr uint32_t kQuantizationId = 13;
constexpr uint32_t kActiveId = 14;

class CurveViews : public Testing::CurveFixture
{
protected:
    CurveViews()
    {
        generator.mStoreWrites = true;
        SetCurve(kCurveId, std::vector<float>(48, 0.0f));
        generator.mParams[kQuantizationId].mItems = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    }
    static std::string Params(const std::vector<std::string>& inTitles)
    {
        std::string xml;
        const std::vector<std::string> roles = {"Curve", "Remanence", "Tracking", "Quantization", "Active"};
        for (const std::string& title : inTitles)
        {
            const auto role = std::find(roles.begin(), roles.end(), title);
            // Unknown titles take the ids after the roles.
            const auto id = kCurveId + static_cast<uint32_t>(role - roles.begin());
            xml += "<multiple_params param=\"" + std::to_string(id) + "\" title=\"" + title + "\"/>";
        }
        return xml;
    }
    std::unique_ptr<CurveSmallView> View(const std::vector<std::string>& inTitles)
    {
        return Make<CurveSmallView>("<curve-small-view>" + Params(inTitles) + "</curve-small-view>", 96, 100);
    }
    std::unique_ptr<CurveEditor> Editor(const std::string& inAttributes = {})
    {
        auto editor =
            Make<CurveEditor>("<curve-editor " + inAttributes + ">" + Params({"Curve"}) + "</curve-editor>", 96, 100);
        editor->UpdateFromParam(static_cast<int>(kCurveId));
        return editor;
    }
    // Press at x0, one drag step to each x, release at the last; y 25 is the height 0.5.
    void Stroke(CurveEditor& ioEditor, float inFrom, const std::vector<float>& inTo, float inY = 25.0f)
    {
        const juce::Point<float> press(inFrom, inY);
        ioEditor.mouseDown(MakeMouseEvent(ioEditor, press, juce::ModifierKeys::leftButtonModifier, press));
        for (float x : inTo)
            ioEditor.mouseDrag(MakeMouseEvent(ioEditor, {x, inY}, juce::ModifierKeys::leftButtonModifier, press));
        const juce::Point<float> end(inTo.empty() ? inFrom : inTo.back(), inY);
        ioEditor.mouseUp(MakeMouseEvent(ioEditor, end, juce::ModifierKeys::leftButtonModifier, press));
    }
    void SetTool(CurveEditor& ioEditor, int inTool) { Testing::CallSlot<void(int)>(ioEditor, "SetActive", inTool); }
};

} // namespace

TEST_F(CurveViews, TheBlockGivesThePointCountAndQuantizationRepeatsRunsOfPoints)
{
    EXPECT_EQ(BuildError("<curve-small-view>" + Params({"Tracking"}) + "</curve-small-view>"), "");
    auto view = View({"Curve", "Remanence", "Tracking", "Quantization"});
    EXPECT_EQ(view->GetPointCount(), 48);
    struct Case
    {
        int index;
        int steps;
        std::vector<int> sampled; // of points 0, 5, 6, 11, 47
    };
    for (const Case& c : {Case{0, 0, {0, 5, 6, 11, 47}}, Case{3, 8, {0, 0, 6, 6, 42}}, Case{1, 16, {0, 3, 6, 9, 45}},
                          Case{8, 0, {0, 5, 6, 11, 47}}})
    {
        generator.mParams[kQuantizationId].mIndex = c.index;
        view->UpdateFromParam(static_cast<int>(kQuantizationId));
        EXPECT_EQ(view->GetQuantizationSteps(), c.steps) << c.index;
        std::vector<int> sampled;
        for (int i : {0, 5, 6, 11, 47})
            sampled.push_back(view->SampledIndex(i));
        EXPECT_EQ(sampled, c.sampled) << c.index;
    }
}

TEST_F(CurveViews, ACurveViewWithoutCurveIsRefusedAndBadNamesAreLogged)
{
    Testing::LogCapture log;
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString("<curve-small-view>" + Params({"Tracking", "Wobble"}) + "</curve-small-view>")));
    bool children = true;
    auto widget = DeclarativeUI::CreateCurveEditorWidget(*documents.back()->GetFirstElement(), "curve-small-view", "V",
                                                         shared, children);
    EXPECT_TRUE(log.Contains("[CurveSmallView] Invalid param name for curve view"));
    try
    {
        widget->InitAfterBuild();
        FAIL() << "no curve parameter";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Not curve param id for curve-small-view V");
    }
    auto view = View({"Curve"});
    SetCurve(kCurveId, std::vector<float>(47, 0.0f));
    view->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_TRUE(view->GetCurvePath().isEmpty());
    EXPECT_TRUE(log.Contains("[IsCurveParamDataValid] Data number incorrectCurve"));
}

TEST_F(CurveViews, TrackingAgesThePointsAndClearsWhatThePlaybackPassed)
{
    auto view = View({"Curve", "Tracking", "Active"});
    generator.mParams[kActiveId].mValue = 1.0f;
    generator.mParams[kTrackingId].mValue = 100.5f;
    view->UpdateFromParam(static_cast<int>(kTrackingId));
    EXPECT_EQ(view->GetTrackingDirection(), 1);
    EXPECT_EQ(view->GetLastTrackingIndex(), 35) << "roundf(1.5 x 23.5)";

    // From index 40 forwards to index 3: the playback wrapped past the end.
    generator.mParams[kTrackingId].mValue = 100.0f + 40.0f / 23.5f - 1.0f;
    view->UpdateFromParam(static_cast<int>(kTrackingId));
    ASSERT_EQ(view->GetLastTrackingIndex(), 40);
    for (int i = 0; i < 3; ++i)
        view->UpdateFromParam(static_cast<int>(kActiveId));
    generator.mParams[kTrackingId].mValue = 100.0f + 3.0f / 23.5f - 1.0f;
    view->UpdateFromParam(static_cast<int>(kTrackingId));
    const std::vector<int>& ages = view->GetTrackingAges();
    for (int i : {40, 47, 0, 2})
        EXPECT_EQ(ages[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(ages[3], 5) << "the position itself keeps its age";

    // Values from the engine that are not positions stay inside the curve.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f})
    {
        generator.mParams[kTrackingId].mValue = bad;
        view->UpdateFromParam(static_cast<int>(kTrackingId));
        EXPECT_GE(view->GetLastTrackingIndex(), 0);
        EXPECT_LE(view->GetLastTrackingIndex(), 47);
    }

    generator.mParams[kActiveId].mValue = 0.0f;
    view->UpdateFromParam(static_cast<int>(kActiveId));
    EXPECT_FALSE(view->IsActive());
    const juce::Image image = Testing::RenderComponent(*view);
    for (int y = 0; y < 100; ++y)
        ASSERT_EQ(image.getPixelAt(48, y).getAlpha(), 0) << "no curve while inactive";
}

TEST_F(CurveViews, RemanenceDrawsAMarkerPerVoiceAndTrailsFadingByAFifth)
{
    auto view = View({"Curve", "Remanence"});
    std::vector<float> voices(256, 0.0f);
    voices[0] = 10.0f; // voice 0: now at 10, before at 8 and 6
    voices[1] = 8.0f;
    voices[2] = 6.0f;
    voices[8] = 0.0f;   // voice 1: inactive
    voices[16] = 20.0f; // voice 2: damaged history
    voices[17] = std::numeric_limits<float>::quiet_NaN();
    voices[24] = 1e30f; // voice 3: no point of the curve
    SetCurve(kRemanenceId, voices, "Remanence");
    view->InitAfterBuild();
    EXPECT_EQ(view->GetTrailDepth(), 8);
    view->UpdateFromParam(static_cast<int>(kRemanenceId));
    const juce::Rectangle<float> markers = view->GetMarkerPath().getBounds();
    EXPECT_FLOAT_EQ(markers.getX(), 10.0f * 2.0f - 8.0f) << "the marker of voice 0 is the leftmost";
    EXPECT_FLOAT_EQ(markers.getRight(), 20.0f * 2.0f + 8.0f) << "voice 2 is drawn, voice 3 is not";
    ASSERT_EQ(view->GetTrailPaths().size(), 8u);
    EXPECT_TRUE(view->GetTrailPaths()[0].isEmpty());
    EXPECT_FLOAT_EQ(view->GetTrailPaths()[1].getBounds().getX(), 16.0f);
    EXPECT_FLOAT_EQ(view->GetTrailPaths()[2].getBounds().getX(), 12.0f);
    EXPECT_EQ(CurveSmallView::TrailAlphas(8), (std::vector<uint8_t>{255, 204, 163, 130, 104, 83, 66, 53}));
}

TEST(CurveBlocks, AWrongLengthIsRefusedAndNaNReadsZero)
{
    const std::vector<float> block = {0.5f, std::numeric_limits<float>::quiet_NaN(), -1.0f};
    EXPECT_EQ(JuceVelmoraLib::DecodeCurveBlock(block.data(), 12, 3), (std::vector<float>{0.5f, 0.0f, -1.0f}));
    EXPECT_FALSE(JuceVelmoraLib::DecodeCurveBlock(block.data(), 12, 4));
    EXPECT_FALSE(JuceVelmoraLib::DecodeCurveBlock(block.data(), 3, 0));
    EXPECT_FALSE(JuceVelmoraLib::DecodeCurveBlock(nullptr, 12, 3));
    const std::vector<float> voices(64, 2.0f);
    EXPECT_FALSE(JuceVelmoraLib::DecodeRemanenceBlock(voices.data(), 256, 1, 48)) << "depth 2 where 1 was built";
    EXPECT_EQ(JuceVelmoraLib::DecodeRemanenceBlock(voices.data(), 256, 2, 2)->front(), -1) << "index 2 of 2 points";
    EXPECT_EQ(JuceVelmoraLib::DecodeRemanenceBlock(voices.data(), 100, 0, 48), std::vector<int>()) << "no history kept";
}

// ---- The editor ----

TEST_F(CurveViews, AttributesAreReadAndPositionsMapToPointIndices)
{
    struct Case
    {
        std::string attributes;
        float glow;
        float alpha;
    };
    // As written: a reference to a constant is no number.
    shared.GetStringConstants()["GLOW"] = "4";
    for (const Case& c :
         {Case{"", 1.0f, 1.0f}, Case{R"(glow-size=" 2.5" alpha-value="0.5x")", 2.5f, 0.5f},
          Case{R"(glow-size="none" alpha-value="+3")", 0.0f, 3.0f}, Case{R"(glow-size="GLOW")", 0.0f, 1.0f}})
    {
        auto editor = Editor(c.attributes);
        EXPECT_FLOAT_EQ(editor->GetGlowSize(), c.glow) << c.attributes;
        EXPECT_FLOAT_EQ(editor->GetAlphaValue(), c.alpha) << c.attributes;
    }
    auto editor = Editor();
    EXPECT_EQ(editor->IndexOf(0.0f), 24);
    EXPECT_EQ(editor->IndexOf(-1.0f), 0);
    EXPECT_EQ(editor->IndexOf(1.0f), 47);
    EXPECT_EQ(editor->GetUndoHistory().size(), 1u) << "the first refresh records the curve";
}

TEST_F(CurveViews, AFreshEditorShowsAndTakesItsCurveBeforeAnyParameterChange)
{
    // Nothing notifies the parameters when the editor opens: the layout draws the curve it holds and
    // the first stroke edits it.
    SetCurve(kCurveId, std::vector<float>(48, 0.5f));
    auto editor = Make<CurveEditor>("<curve-editor>" + Params({"Curve"}) + "</curve-editor>", 96, 100);
    editor->LayoutChildren();
    EXPECT_FALSE(editor->GetCurvePath().isEmpty());
    EXPECT_FLOAT_EQ(editor->GetCurvePath().getBounds().getY(), 25.0f) << "the curve at 0.5";
    Stroke(*editor, 0.0f, {24.0f, 48.0f}, 0.0f);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[0], 1.0f);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[30], 0.5f);
}

TEST_F(CurveViews, TheFirstStrokeOfAFreshEditorCanBeUndone)
{
    // Nothing refreshes the editor when it opens, and a stroke records only what it leaves: the curve
    // the editor opened with must already be in the history.
    for (int tool : {CurveEditor::Pencil, CurveEditor::Eraser})
    {
        const std::vector<float> opened(48, 0.5f);
        SetCurve(kCurveId, opened);
        auto editor = Make<CurveEditor>("<curve-editor>" + Params({"Curve"}) + "</curve-editor>", 96, 100);
        SetTool(*editor, tool);
        Stroke(*editor, 0.0f, {48.0f}, 0.0f);
        ASSERT_NE(CurveOf(kCurveId), opened) << "tool " << tool;
        Testing::CallSlot<void()>(*editor, "Undo");
        EXPECT_EQ(CurveOf(kCurveId), opened) << "tool " << tool;
        EXPECT_EQ(editor->GetCurve(), opened) << "tool " << tool;
    }
}

TEST_F(CurveViews, APencilStrokeIsOneSnapshotAndEachChangingEraserStepIsOne)
{
    SetCurve(kCurveId, std::vector<float>(48, 0.5f));
    auto editor = Editor();
    Stroke(*editor, 0.0f, {24.0f, 48.0f}, 0.0f);
    EXPECT_EQ(editor->GetUndoHistory().size(), 2u);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[0], 1.0f);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[24], 1.0f);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[30], 0.5f);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 10", "end 10"}));

    SetTool(*editor, CurveEditor::Eraser);
    Stroke(*editor, 60.0f, {62.0f, 70.0f, 80.0f});
    EXPECT_EQ(editor->GetUndoHistory().size(), 5u);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[38], 0.0f);
    EXPECT_FLOAT_EQ(CurveOf(kCurveId)[28], 0.5f);

    // A purely vertical pencil step writes nothing and still sends the curve.
    SetTool(*editor, CurveEditor::Pencil);
    generator.mWrites.clear();
    Stroke(*editor, 90.0f, {90.0f});
    EXPECT_EQ(generator.mWrites.size(), 2u) << "the step and the release";
    EXPECT_EQ(editor->GetUndoHistory().size(), 5u);

    // A press and release without a drag changes and records nothing.
    generator.mGestures.clear();
    Stroke(*editor, 10.0f, {});
    EXPECT_EQ(editor->GetUndoHistory().size(), 5u);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 10", "end 10"}));
}

TEST_F(CurveViews, FeedbackArrivingDuringAnEraserStrokeKeepsWhatTheStrokeErased)
{
    // Playing voices move the remanence on every block; the erased values reach the curve only at the
    // release, so a refresh in between must not put the old curve back.
    SetCurve(kRemanenceId, std::vector<float>(256, 0.0f), "Remanence");
    auto editor = Make<CurveEditor>(
        "<curve-editor>" + Params({"Curve", "Remanence", "Quantization"}) + "</curve-editor>", 96, 100);
    SetTool(*editor, CurveEditor::Eraser);
    for (uint32_t feedback : {kRemanenceId, kQuantizationId})
    {
        SetCurve(kCurveId, std::vector<float>(48, 0.5f));
        editor->UpdateFromParam(static_cast<int>(kCurveId));
        const juce::Point<float> press(10.0f, 25.0f);
        editor->mouseDown(MakeMouseEvent(*editor, press, juce::ModifierKeys::leftButtonModifier, press));
        editor->mouseDrag(MakeMouseEvent(*editor, {30.0f, 25.0f}, juce::ModifierKeys::leftButtonModifier, press));
        editor->UpdateFromParam(static_cast<int>(feedback));
        EXPECT_FLOAT_EQ(editor->GetCurve()[8], 0.0f) << feedback << ": the erased part stays erased on screen";
        editor->mouseDrag(MakeMouseEvent(*editor, {50.0f, 25.0f}, juce::ModifierKeys::leftButtonModifier, press));
        editor->mouseUp(MakeMouseEvent(*editor, {50.0f, 25.0f}, juce::ModifierKeys::leftButtonModifier, press));
        const std::vector<float> curve = CurveOf(kCurveId);
        for (size_t i = 5; i <= 24; ++i)
            EXPECT_FLOAT_EQ(curve[i], 0.0f) << feedback << ": index " << i;
        EXPECT_FLOAT_EQ(curve[4], 0.5f) << feedback;
        EXPECT_FLOAT_EQ(curve[30], 0.5f) << feedback;
    }

    // A change of the curve itself still replaces the working copy.
    SetCurve(kCurveId, std::vector<float>(48, -0.25f));
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(editor->GetCurve(), std::vector<float>(48, -0.25f));
}

TEST_F(CurveViews, AfterARedoTwoUndosRestoreTheCurveBeforeTheEdit)
{
    SetCurve(kCurveId, std::vector<float>(48, 0.25f));
    auto editor = Editor();
    const std::vector<float> before = CurveOf(kCurveId);
    Testing::CallSlot<void()>(*editor, "Undo");
    Testing::CallSlot<void()>(*editor, "Redo");
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(editor->GetUndoHistory().size(), 2u) << "a redo of the only curve leaves two equal snapshots";
    Testing::CallSlot<void()>(*editor, "Undo");
    editor->UpdateFromParam(static_cast<int>(kCurveId));

    Stroke(*editor, 0.0f, {48.0f});
    const std::vector<float> edited = CurveOf(kCurveId);
    ASSERT_NE(edited, before);
    Testing::CallSlot<void()>(*editor, "Redo");
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(CurveOf(kCurveId), edited) << "a redo after an edit changes nothing";
    Testing::CallSlot<void()>(*editor, "Undo");
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(CurveOf(kCurveId), edited);
    Testing::CallSlot<void()>(*editor, "Undo");
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(CurveOf(kCurveId), before);
    EXPECT_EQ(editor->GetCurve(), before);

    // A change from outside is recorded at its refresh.
    SetCurve(kCurveId, std::vector<float>(48, -0.5f));
    const size_t count = editor->GetUndoHistory().size();
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    EXPECT_EQ(editor->GetUndoHistory().size(), count + 1);
    EXPECT_EQ(editor->GetUndoHistory().back(), std::vector<float>(48, -0.5f));
}

TEST_F(CurveViews, ShapeToolsPreviewAndCommitFromTheSecondIndex)
{
    auto editor = Editor();
    SetTool(*editor, CurveEditor::Sine);
    const juce::Point<float> press(0.0f, 25.0f);
    editor->mouseDown(MakeMouseEvent(*editor, press, juce::ModifierKeys::leftButtonModifier, press));
    editor->mouseDrag(MakeMouseEvent(*editor, {96.0f, 25.0f}, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_FALSE(editor->GetPreviewPath().getBounds().isEmpty());
    EXPECT_FLOAT_EQ(editor->GetCurve()[12], 0.0f) << "nothing committed before the release";
    editor->mouseUp(MakeMouseEvent(*editor, {96.0f, 25.0f}, juce::ModifierKeys::leftButtonModifier, press));
    const std::vector<float> sine = CurveOf(kCurveId);
    EXPECT_NEAR(sine[12], 0.5f * std::sin(12.0f * 6.2831855f / 47.0f), 1e-6f);
    EXPECT_NEAR(sine[47], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sine[0], 0.0f);

    // Dragged to the left of the press: the x order decides the ends.
    SetTool(*editor, CurveEditor::Square);
    Stroke(*editor, 18.0f, {0.0f});
    const std::vector<float> square = CurveOf(kCurveId);
    EXPECT_FLOAT_EQ(square[0], 0.0f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(square[static_cast<size_t>(i)], -0.5f) << i;
    for (int i = 5; i <= 9; ++i)
        EXPECT_FLOAT_EQ(square[static_cast<size_t>(i)], 0.5f) << i;
    EXPECT_FLOAT_EQ(square[10], sine[10]);

    // The noise starts from state 0, which adds nothing.
    SetCurve(kCurveId, std::vector<float>(48, 0.0f));
    editor->UpdateFromParam(static_cast<int>(kCurveId));
    SetTool(*editor, CurveEditor::Noise);
    Stroke(*editor, 0.0f, {4.0f});
    EXPECT_NEAR(CurveOf(kCurveId)[1], 907633515.0f * 0.5e-10f, 1e-6f);

    // "SetActive" 7 is the bend state, which the next press turns into the exponential tool.
    SetTool(*editor, CurveEditor::BendExponential);
    editor->mouseDown(MakeMouseEvent(*editor, press, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(editor->GetTool(), CurveEditor::Exponential);
    editor->mouseUp(MakeMouseEvent(*editor, press, juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_EQ(editor->GetTool(), CurveEditor::BendExponential);
}

TEST_F(CurveViews, UnderADisabledParentOnlyTheFaintCurveIsDrawn)
{
    SetCurve(kCurveId, std::vector<float>(48, 0.5f));
    DeclarativeUI::SmartComponent parent("parent");
    parent.setBounds(0, 0, 96, 100);
    auto editor = Editor();
    parent.addAndMakeVisible(*editor);
    parent.setEnabled(false);
    const juce::Image image = Testing::RenderComponent(*editor);
    int strongest = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 96; ++x)
            strongest = std::max(strongest, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    EXPECT_GT(strongest, 0);
    EXPECT_LE(strongest, 26) << "at most the faint stroke over the faint fill";
}
