// The source editor: its attributes, layout, colours, signals and drop zones, over its slot and
// matrix forms.

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::string Knobs(const std::string& inEditor, int inCount, bool inSidechains)
{
    std::string xml;
    for (int k = 1; k <= inCount; ++k)
    {
        const std::string n = std::to_string(k);
        xml += "<softknob title=\"" + inEditor + " Amount " + n + "\" param=\"" + std::to_string(900 + k) +
               "\" x=\"0\" y=\"0\" w=\"60\" h=\"60\" ring-thickness=\"0.3\"/>";
        if (inSidechains)
            xml += "<softknob title=\"" + inEditor + " Sidechain " + n + "\" param=\"" + std::to_string(950 + k) +
                   "\" x=\"0\" y=\"0\" w=\"30\" h=\"30\" ring-thickness=\"0.3\"/>";
    }
    return xml;
}

const char* kColours = R"(src-colors="FFFF0000,FF00FF00,FF0000FF,FFFFFF00")";
const char* kEightColours = R"(src-colors="FFFF0000,FF00FF00,FF0000FF,FFFFFF00,FFFF00FF,FF00FFFF,FF808080,FFFFFFFF")";

// Slots: 4 sources, 3 destinations of 2 slots; destination d's first slot is amount 100 + 10 d,
// selector 200 + 10 d.
std::string SlotEditor(const std::string& inAttributes = "", int inKnobs = 2)
{
    return std::string(R"(<source-editor-with-slots title="E" x="0" y="0" w="170" h="110" nb-src="4" nb-dest="3"
                  src-limit="2" )") +
           kColours + " " + inAttributes + R"(>
          <multiple_params param="100" title="dest0-amount-first"/><multiple_params param="200" title="dest0-src-first"/>
          <multiple_params param="110" title="dest1-amount-first"/><multiple_params param="210" title="dest1-src-first"/>
          <multiple_params param="120" title="dest2-amount-first"/><multiple_params param="220" title="dest2-src-first"/>
          <smartcomponent title="E Background" x="0" y="0" w="170" h="110">)" +
           Knobs("E", inKnobs, false) + "</smartcomponent></source-editor-with-slots>";
}

// Matrix: 8 sources, 3 destinations (from "current-mod-dest"), cells from 1000, sidechain selectors
// from 2000, sidechain amounts from 3000.
std::string MatrixEditor(int inKnobs, bool inSidechains, const std::string& inAttributes = "")
{
    return std::string(R"(<source-editor-with-matrix title="M" x="0" y="0" w="300" h="200" nb-src="8" nb-dest="7" )") +
           "src-limit=\"" + std::to_string(inKnobs) + "\" " + kEightColours + " " + inAttributes + R"(>
          <multiple_params param="1000" title="first-amount"/><multiple_params param="2000" title="first-sidechain"/>
          <multiple_params param="3000" title="first-sidechain-amount"/>
          <multiple_params param="50" title="current-mod-src"/><multiple_params param="51" title="current-mod-dest"/>
          <smartcomponent title="M Background" x="0" y="0" w="300" h="200">)" +
           Knobs("M", inKnobs, inSidechains) + "</smartcomponent></source-editor-with-matrix>";
}

std::string Dest(const std::string& inName, int inIndex, const std::string& inEditor, int inX, int inY)
{
    return "<modulation_drag_dest title=\"" + inName + "\" dest-index=\"" + std::to_string(inIndex) +
           "\" source-editor-name=\"" + inEditor + "\" x=\"" + std::to_string(inX) + "\" y=\"" + std::to_string(inY) +
           "\" w=\"30\" h=\"30\"/>";
}

class SourceEditor : public Testing::ModulationFixture
{
protected:
    SourceEditor()
    {
        // The matrix's destinations: "current-mod-dest" has 4 items.
        Selector(50, 9, 0);
        Selector(51, 4, 0);
        for (uint32_t id = 1000; id < 1024; ++id)
            Param(id) = Testing::FakeParameter("cell", {}, 0.5f);
        for (uint32_t id = 2000; id < 2024; ++id)
            Selector(id, 9, 0);
        for (uint32_t id = 3000; id < 3024; ++id)
            Param(id) = Testing::FakeParameter("sc", {}, 0.5f);
        for (uint32_t d = 0; d < 3; ++d)
            for (uint32_t k = 0; k < 2; ++k)
            {
                Param(100 + 10 * d + k) = Testing::FakeParameter("amount", {}, 0.5f);
                Selector(200 + 10 * d + k, 5, 0);
            }
    }

    SourceEditorWithSlots& Slots(const std::string& inAttributes = "", int inKnobs = 2)
    {
        Build(SlotEditor(inAttributes, inKnobs) + Dest("D1", 1, "E", 100, 250) + Dest("D0", 0, "E", 100, 20));
        return Get<SourceEditorWithSlots>("E");
    }
    SourceEditorWithMatrix& Matrix(int inKnobs, bool inSidechains = false, const std::string& inAttributes = "")
    {
        Build(MatrixEditor(inKnobs, inSidechains, inAttributes) + Dest("MD0", 0, "M", 100, 20));
        return Get<SourceEditorWithMatrix>("M");
    }
    // Source s modulates slot k of destination d.
    void Assign(uint32_t inDest, uint32_t inSlot, int32_t inSource, float inAmount = 0.7f)
    {
        Selector(200 + 10 * inDest + inSlot, 5, inSource + 1);
        Param(100 + 10 * inDest + inSlot).mValue = inAmount;
    }
    void Show(IModulationEditor& ioEditor, const std::string& inOwner)
    {
        ioEditor.SetOwner(Get<ModulationDragDestComponent>(inOwner));
        ioEditor.Refresh();
    }
    static juce::Colour Fill(SoftKnob& inKnob) { return inKnob.GetNormalDrawable().GetForeground().GetColour(); }
    static juce::Rectangle<int> At(juce::Component& inComponent) { return inComponent.getBounds(); }
};

TEST_F(SourceEditor, AttributeErrors)
{
    const struct
    {
        std::string attributes;
        std::string message;
    } cases[] = {
        {R"(nb-src="4" src-colors="FFFF0000,FF00FF00,FF0000FF")",
         "[SourceEditorBase] must define a color for each source through the attribute src-colors"},
        {std::string(R"(nb-src="4" src-bipolar="1,5" )") + kColours, "[SourceEditorBase] source index 5 out of range"},
        {std::string(R"(nb-src="4" src-tooltips="a,b" )") + kColours,
         "[SourceEditorBase] if defined, src-tooltips must declare a tooltip text for each source"},
        {std::string(R"(nb-src="4" max-knob-per-row="0" )") + kColours,
         "[SourceEditorBase] max-knob-per-row must be at least 1"},
        {std::string(R"(nb-src="4" max-knob-per-row="256" )") + kColours, "too big"},
    };
    for (const auto& entry : cases)
    {
        const std::string error = BuildError(R"(<source-editor-with-matrix title="X" )" + entry.attributes +
                                             R"(><multiple_params param="1000" title="first-amount"/>
                                                </source-editor-with-matrix>)");
        EXPECT_NE(error.find(entry.message), std::string::npos) << error;
    }
}

TEST_F(SourceEditor, DefaultsAndDisplayedSources)
{
    auto& editor = Matrix(2, false, R"(src-bipolar="1,7")");
    EXPECT_EQ(editor.mSrcDisplayed, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(editor.mKnobSize, 60);
    EXPECT_EQ(editor.mMaxKnobPerRow, 4);
    EXPECT_EQ(editor.mSidechainZoneBgColor, juce::Colour(0xFF2B2B2Bu));
    EXPECT_EQ(editor.mSrcBipolar, (std::vector<bool>{false, true, false, false, false, false, false, true}));
    // The destinations come from "current-mod-dest".
    EXPECT_EQ(editor.mNbDest, 3);
    // Colour slot with an index past the colours: nothing.
    Testing::CallSlot<void(const std::string&, int)>(editor, "SetSrcColor", std::string("FF123456"), 8);
    Testing::CallSlot<void(const std::string&, int)>(editor, "SetSrcColor", std::string("FF123456"), 7);
    EXPECT_EQ(editor.mSrcColors.back(), juce::Colour(0xFF123456u));
}

TEST_F(SourceEditor, TwoEntriesMakeA170By110EditorAboveALowOwner)
{
    Assign(1, 0, 0);
    Assign(1, 1, 2);
    auto& editor = Slots(R"(src-tooltips="Env,LFO,Vel,Mod")");
    Show(editor, "D1");
    ASSERT_TRUE(editor.isVisible());
    // Centred on the owner at (100, 250, 30, 30); no room below it in the 300 high parent.
    EXPECT_EQ(At(editor), juce::Rectangle<int>(30, 141, 170, 110));
    EXPECT_EQ(editor.getBottom() - 1, 250);
    EXPECT_EQ(At(*editor.GetBackground()), juce::Rectangle<int>(15, 15, 140, 80));
    auto& first = *editor.GetAmountKnobs()[0];
    auto& second = *editor.GetAmountKnobs()[1];
    EXPECT_EQ(At(first), juce::Rectangle<int>(10, 10, 60, 60));
    EXPECT_EQ(At(second), juce::Rectangle<int>(70, 10, 60, 60));
    EXPECT_EQ(first.GetParamIdFromIdx(0), 110u);
    EXPECT_EQ(second.GetParamIdFromIdx(0), 111u);
    EXPECT_EQ(Fill(first), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(Fill(second), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(first.mStandardTooltipText, "Env: @");
    EXPECT_EQ(second.mStandardTooltipText, "Vel: @");

    // Room below an owner high in the parent: below it, overlapping by the margin and one pixel.
    Assign(0, 0, 1);
    Show(editor, "D0");
    EXPECT_EQ(At(editor), juce::Rectangle<int>(60, 20 + 30 - 15 - 1, 110, 110));
    EXPECT_FALSE(second.isVisible());
}

TEST_F(SourceEditor, RowsOfFourCentreTheLastRow)
{
    const struct
    {
        int entries;
        std::vector<juce::Point<int>> at;
        juce::Rectangle<int> size;
    } cases[] = {
        {3, {{10, 10}, {70, 10}, {130, 10}}, {0, 0, 200 + 30, 80 + 30}},
        {5, {{10, 10}, {70, 10}, {130, 10}, {190, 10}, {100, 70}}, {0, 0, 260 + 30, 140 + 30}},
        {6, {{10, 10}, {70, 10}, {130, 10}, {190, 10}, {70, 70}, {130, 70}}, {0, 0, 260 + 30, 140 + 30}},
    };
    auto& editor = Matrix(6);
    for (const auto& entry : cases)
    {
        for (uint32_t s = 0; s < 8; ++s)
            Param(1000 + s).mValue = s < static_cast<uint32_t>(entry.entries) ? 0.8f : 0.5f;
        Show(editor, "MD0");
        ASSERT_EQ(editor.GetEntries().size(), static_cast<size_t>(entry.entries));
        EXPECT_EQ(editor.getLocalBounds(), entry.size) << entry.entries;
        for (size_t i = 0; i < entry.at.size(); ++i)
            EXPECT_EQ(editor.GetAmountKnobs()[i]->getPosition(), entry.at[i]) << entry.entries << " knob " << i;
        for (size_t i = entry.at.size(); i < 6; ++i)
            EXPECT_FALSE(editor.GetAmountKnobs()[i]->isVisible());
    }
}

TEST_F(SourceEditor, NothingToShowHidesAndExtraEntriesAreDropped)
{
    auto& editor = Matrix(2);
    editor.setVisible(true);
    Show(editor, "MD0");
    EXPECT_FALSE(editor.isVisible());
    // Three modulations, two knobs: the first two are shown.
    for (uint32_t s = 0; s < 3; ++s)
        Param(1000 + s).mValue = 0.9f;
    Show(editor, "MD0");
    EXPECT_EQ(editor.GetEntries().size(), 2u);
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(SourceEditor, ASourceBeyondTheKnobsIsNotPreviewedOverItsModulation)
{
    auto& editor = Matrix(2);
    for (uint32_t s = 0; s < 3; ++s)
        Param(1000 + s).mValue = 0.9f;
    auto& dest = Get<ModulationDragDestComponent>("MD0");
    // Source 2 modulates the destination but has no knob left: dragging it over and away, or
    // dropping it, keeps its amount.
    Testing::FakeDragSource dragged(2);
    dest.itemDragEnter(Testing::DragOf(dragged));
    EXPECT_EQ(editor.GetEntries().size(), 2u);
    EXPECT_FALSE(editor.mPendingModulation);
    dest.itemDragExit(Testing::DragOf(dragged));
    EXPECT_EQ(Param(1002).mValue, 0.9f);
    dest.itemDragEnter(Testing::DragOf(dragged));
    dest.itemDropped(Testing::DragOf(dragged));
    EXPECT_EQ(Param(1002).mValue, 0.9f);
    // A source that modulates nothing there is still previewed.
    Testing::FakeDragSource other(3);
    dest.itemDragEnter(Testing::DragOf(other));
    EXPECT_EQ(editor.mPendingModulation, std::optional<uint32_t>(1003));
    EXPECT_EQ(Param(1003).mValue, 0.625f);
}

TEST_F(SourceEditor, SourcesWithoutAColourAreNotShown)
{
    auto& editor = Slots();
    // Slot 0 names source 5 (item 6 of 7), past the four colours; slot 1 source 1.
    Selector(210, 7, 6);
    Param(110).mValue = 0.7f;
    Assign(1, 1, 1);
    Show(editor, "D1");
    ASSERT_EQ(editor.GetEntries().size(), 1u);
    EXPECT_EQ(editor.GetEntries()[0].mSource, 1);
    EXPECT_EQ(editor.GetEntries()[0].mAmountId, 111u);
}

// Without a cell the matrix previews the identifier -1: nothing is written, and removing that preview
// writes nothing either.
TEST_F(SourceEditor, MatrixPreviewWithoutACellAnswersMinusOneAndWritesNothing)
{
    Testing::LogCapture log;
    auto& editor = Matrix(2);
    TakeWrites();
    EXPECT_EQ(editor.PreviewModulation(8, 0), std::optional<uint32_t>(IViewControlled::kNoParamId));
    EXPECT_EQ(editor.PreviewModulation(0, 3), std::optional<uint32_t>(IViewControlled::kNoParamId));
    editor.RemovePreview(IViewControlled::kNoParamId);
    EXPECT_TRUE(TakeWrites().empty());
    EXPECT_TRUE(log.Contains("SourceEditorWithMatrix: out of range dest index."));
    // A destination beyond the matrix: the sidechain's selector is -1 too.
    EXPECT_EQ(editor.PreviewSidechain(1, 9, 2, std::nullopt), std::optional<uint32_t>(IViewControlled::kNoParamId));
    EXPECT_TRUE(TakeWrites().empty());
}

TEST_F(SourceEditor, SlotPreviewTakesTheFirstFreeSlot)
{
    auto& editor = Slots();
    // Slot 0 of destination 0 names a source but has no amount: it is free.
    Selector(200, 5, 3);
    TakeWrites();
    ASSERT_EQ(editor.PreviewModulation(2, 0), std::optional<uint32_t>(100));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(200, 0.75f), Write(100, 0.625f)}));
    EXPECT_TRUE(editor.GetDestModulations(2).empty());

    // Both slots of destination 1 in use: nothing.
    Assign(1, 0, 0);
    Assign(1, 1, 1);
    EXPECT_EQ(editor.PreviewModulation(3, 1), std::nullopt);
    EXPECT_TRUE(TakeWrites().empty());
    EXPECT_EQ(editor.GetDestModulations(1).size(), 2u);

    editor.RemovePreview(111);
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(111, 0.5f), Write(211, 0.0f)}));
}

TEST_F(SourceEditor, MatrixCellsAndTheirOrder)
{
    Testing::LogCapture log;
    auto& editor = Matrix(2, false, R"(src-displayed="2,0,9")");
    EXPECT_EQ(editor.Cell(SourceEditorWithMatrix::kFirstAmount, 3, 2), 1019u);
    Param(1000 + 0 + 8).mValue = 0.9f;
    Param(1000 + 2 + 8).mValue = 0.2f;
    Param(1000 + 1 + 8).mValue = 0.2f;
    const auto records = editor.GetDestModulations(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].mSource, 2);
    EXPECT_EQ(records[0].mAmountId, 1010u);
    EXPECT_EQ(records[1].mSource, 0);
    // "first-activated" is not declared: none, and every modulation is active.
    EXPECT_EQ(records[0].mActivationId, std::optional<uint32_t>(IViewControlled::kNoParamId));
    EXPECT_TRUE(editor.IsModulationActive(2, 1));
    EXPECT_TRUE(log.Contains("SourceEditorWithMatrix: out of range src index."));
}

TEST_F(SourceEditor, MatrixSidechains)
{
    auto& editor = Matrix(2, true);
    TakeWrites();
    ASSERT_EQ(editor.PreviewSidechain(1, 2, 4, std::nullopt), std::optional<uint32_t>(2017));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(3017, 0.75f), Write(2017, 0.625f)}));
    Param(1017).mValue = 0.7f;
    const auto records = editor.GetDestModulations(2);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0].mSidechain);
    EXPECT_EQ(records[0].mSidechain->mSource, 4);
    EXPECT_EQ(records[0].mSidechain->mAmountId, 3017u);

    // The sidechain survives with both amounts away from 0.5; an unused modulation loses it.
    editor.ClearUnusedSidechain(1, 2, std::nullopt);
    EXPECT_TRUE(TakeWrites().empty());
    Param(1017).mValue = 0.5f;
    editor.ClearUnusedSidechain(1, 2, std::nullopt);
    EXPECT_EQ(TakeWrites(), std::vector<std::string>{Write(2017, 0.0f)});
}

TEST_F(SourceEditor, ASelectedSourceOrDestinationFreezesTheMatrixEditor)
{
    auto& editor = Matrix(2);
    Param(1000).mValue = 0.9f;
    Show(editor, "MD0");
    ASSERT_TRUE(editor.isVisible());
    Param(50).mValue = 0.25f;
    editor.UpdateFromParam(50);
    EXPECT_TRUE(editor.mFrozen);
    EXPECT_FALSE(editor.isVisible());
    editor.Refresh();
    EXPECT_FALSE(editor.isVisible());
    Param(50).mValue = 0.0f;
    Param(51).mValue = 0.5f;
    editor.UpdateFromParam(50);
    EXPECT_TRUE(editor.mFrozen);
    Param(51).mValue = 0.0f;
    editor.UpdateFromParam(51);
    EXPECT_FALSE(editor.mFrozen);
    editor.Refresh();
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(SourceEditor, APendingModulationDimsTheOthers)
{
    auto& editor = Matrix(4);
    Param(1000).mValue = 0.8f;
    Param(1001).mValue = 0.3f;
    Testing::FakeDragSource source(5);
    auto& dest = Get<ModulationDragDestComponent>("MD0");
    dest.itemDragEnter(Testing::DragOf(source));
    ASSERT_EQ(editor.mPendingModulation, std::optional<uint32_t>(1005));
    ASSERT_EQ(editor.GetEntries().size(), 3u);
    EXPECT_EQ(Fill(*editor.GetAmountKnobs()[0]), juce::Colour(0x33FF0000u));
    EXPECT_EQ(Fill(*editor.GetAmountKnobs()[1]), juce::Colour(0x3300FF00u));
    EXPECT_EQ(Fill(*editor.GetAmountKnobs()[2]), juce::Colour(0xFF00FFFFu));
}

TEST_F(SourceEditor, HoveringAKnobPublishesTheModulation)
{
    Assign(1, 0, 2);
    auto& editor = Slots();
    for (const char* signal : {"SrcAssignedToCurrentDst", "OneAmountIsHovered", "EditedModAmountId",
                               "EditedModAmountDestId", "EditedModAmountSrc"})
        Record(editor, signal);
    auto& knob = *editor.GetAmountKnobs()[0];
    const auto event = Testing::MakeMouseEvent(knob, {5.0f, 5.0f});
    // No owner yet: nothing.
    editor.onSmartComponentMouseEnter(&knob, event);
    EXPECT_TRUE(TakeEmitted().empty());
    Show(editor, "D1");
    editor.onSmartComponentMouseEnter(&knob, event);
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"SrcAssignedToCurrentDst(0,0)", "SrcAssignedToCurrentDst(0,1)",
                                                       "OneAmountIsHovered(1)", "EditedModAmountId(110,1)",
                                                       "EditedModAmountDestId(1,1)", "EditedModAmountSrc(2)"}));
    EXPECT_TRUE(editor.isTimerRunning(SourceEditorBase::kAssignDisplayTimer));
    editor.onSmartComponentMouseExit(&knob, event);
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"EditedModAmountDestId(0,1)"});
    EXPECT_FALSE(editor.isTimerRunning(SourceEditorBase::kAssignDisplayTimer));
}

TEST_F(SourceEditor, SrcIsEditedFollowsVisibility)
{
    Assign(1, 1, 3);
    auto& editor = Slots();
    Record(editor, "SrcIsEdited");
    Show(editor, "D1");
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"SrcIsEdited(0,0)", "SrcIsEdited(0,1)", "SrcIsEdited(0,2)",
                                                       "SrcIsEdited(1,3)"}));
    editor.Hide();
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"SrcIsEdited(0,0)", "SrcIsEdited(0,1)", "SrcIsEdited(0,2)",
                                                       "SrcIsEdited(0,3)"}));
}

TEST_F(SourceEditor, ADragOntoTheEditorKeepsTheKnobsInPlace)
{
    auto& editor = Matrix(2, true);
    Param(1000).mValue = 0.8f;
    auto& dest = Get<ModulationDragDestComponent>("MD0");
    Testing::FakeDragSource dragged(1);
    dest.itemDragEnter(Testing::DragOf(dragged));
    ASSERT_EQ(editor.GetEntries().size(), 2u);
    auto& first = *editor.GetAmountKnobs()[0];
    const juce::Point<int> firstAt = first.getPosition();
    // Entries without a sidechain get a zone, except the pending one.
    EXPECT_TRUE(editor.GetDropZones()[0]->isVisible());

    // From the destination onto the editor: the preview goes, the knobs stay where they were.
    dragged.mOver.insert(&editor);
    dest.itemDragExit(Testing::DragOf(dragged));
    EXPECT_EQ(Param(1001).mValue, 0.5f);
    EXPECT_TRUE(editor.mAssignMode);
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetEntries().size(), 1u);
    EXPECT_EQ(first.getPosition(), firstAt);
    EXPECT_TRUE(editor.GetDropZones()[0]->isVisible());
    EXPECT_EQ(editor.GetDropZones()[0]->getPosition(), firstAt);
    EXPECT_FALSE(editor.GetAmountKnobs()[1]->isVisible());
    EXPECT_FALSE(editor.GetDropZones()[1]->isVisible());

    // Leaving the editor while still over the editor: nothing; back onto the owner: the grid again.
    editor.itemDragExit(Testing::DragOf(dragged));
    EXPECT_TRUE(editor.mAssignMode);
    dragged.mOver = {&dest};
    editor.itemDragExit(Testing::DragOf(dragged));
    EXPECT_FALSE(editor.mAssignMode);
    EXPECT_TRUE(editor.isVisible());
    // Elsewhere: hidden, and the drag flags cleared.
    dragged.mOver.clear();
    editor.itemDragExit(Testing::DragOf(dragged));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.mIsDraggingOverDest);
}

TEST_F(SourceEditor, EditorHoverTimers)
{
    Assign(1, 0, 1);
    auto& editor = Slots();
    Record(editor, "SrcAssignedToCurrentDst");
    Record(editor, "OneAmountIsHovered");
    Show(editor, "D1");
    editor.mHighlightedSrc = 1;
    const auto event = Testing::MakeMouseEvent(editor, {5.0f, 5.0f});
    editor.OnMouseEnterGroup(event);
    EXPECT_TRUE(editor.isTimerRunning(SourceEditorBase::kSrcAssignedTimer));
    editor.timerCallback(SourceEditorBase::kSrcAssignedTimer);
    // The sidechain highlight starts at source 0 until a knob is hovered.
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"SrcAssignedToCurrentDst(1,0)", "SrcAssignedToCurrentDst(1,1)",
                                                       "OneAmountIsHovered(1)"}));
    editor.OnMouseExitGroup(Testing::MakeMouseEvent(editor, {-50.0f, -50.0f}));
    EXPECT_FALSE(editor.isTimerRunning(SourceEditorBase::kSrcAssignedTimer));
    editor.timerCallback(SourceEditorBase::kAmountHoverEndTimer);
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"OneAmountIsHovered(0)"});
}

// ---- Drop zones ----

TEST_F(SourceEditor, ADropZoneDrawsAScaledDisc)
{
    std::vector<juce::Colour> colours{juce::Colour(0xFF00FF00u), juce::Colour(0xFF102030u)};
    SidechainDropZone zone("Z", nullptr, 20, juce::Colour(0xFF2B2B2Bu), colours);
    SetScale(zone, 1.5f);
    zone.setBounds(0, 0, 40, 50);
    zone.setVisible(true);
    auto& disc = zone.GetDisc();
    EXPECT_EQ(disc.getBounds(), juce::Rectangle<int>(5, 20, 30, 30));
    EXPECT_FLOAT_EQ(disc.GetRoundedCornersSize(), 15.0f);
    EXPECT_FLOAT_EQ(disc.GetBorderPart().GetThickness(), 1.5f);
    EXPECT_TRUE(disc.HasBorder());
    EXPECT_EQ(disc.GetRoundedCorners(), ADrawable::kAllSides);
    EXPECT_EQ(disc.GetBackground().GetColour(), juce::Colour(0xFF2B2B2Bu));
}

TEST_F(SourceEditor, ADropZonePreviewsRemovesAndKeepsTheSidechain)
{
    auto& editor = Matrix(2, true);
    Param(1000).mValue = 0.8f;
    Testing::FakeDragSource dragged(0);
    auto& dest = Get<ModulationDragDestComponent>("MD0");
    dest.itemDragEnter(Testing::DragOf(dragged));
    ASSERT_EQ(editor.GetDropZones().size(), 2u);
    auto& zone = *editor.GetDropZones()[0];
    EXPECT_TRUE(zone.isVisible());
    EXPECT_EQ(zone.mEntrySourceIndex, 0);
    Testing::FakeDragSource second(1);
    TakeWrites();
    zone.itemDragEnter(Testing::DragOf(second));
    EXPECT_EQ(zone.GetDisc().GetBackground().GetColour(), juce::Colour(0x8000FF00u));
    EXPECT_EQ(editor.mPendingSidechain, std::optional<uint32_t>(2000));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(3000, 0.75f), Write(2000, 0.25f)}));
    zone.itemDragExit(Testing::DragOf(second));
    EXPECT_EQ(TakeWrites(), std::vector<std::string>{Write(2000, 0.0f)});
    EXPECT_FALSE(editor.mPendingSidechain);
    EXPECT_EQ(zone.GetDisc().GetBackground().GetColour(), zone.GetIdleColour());

    zone.itemDragEnter(Testing::DragOf(second));
    zone.itemDropped(Testing::DragOf(second));
    EXPECT_FALSE(editor.mPendingSidechain);
    EXPECT_FALSE(editor.mIsDraggingOverDest);
    EXPECT_FALSE(zone.isVisible());
    const auto records = editor.GetDestModulations(0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].mSidechain);

    // An entry that already has its sidechain only changes colour.
    editor.RebuildEntries();
    TakeWrites();
    zone.itemDragEnter(Testing::DragOf(second));
    zone.itemDragExit(Testing::DragOf(second));
    EXPECT_TRUE(TakeWrites().empty());
}

} // namespace
