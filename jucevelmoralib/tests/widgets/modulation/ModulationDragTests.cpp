// Drag sources, destinations and drag targets: the hover protocol, drag timing, the preview, removal
// and keeping of a dragged modulation, and the targets' delayed signal.

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"

#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftKnob.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

// Slots: 4 sources, 2 destinations of 2 slots; destination d's first slot is amount 100 + 10 d and
// selector 200 + 10 d. Two knobs, no sidechains.
const char* kEditor = R"(<source-editor-with-slots title="E" x="0" y="0" w="170" h="110" nb-src="4" nb-dest="2"
      src-limit="2" src-colors="FFFF0000,FF00FF00,FF0000FF,FFFFFF00">
    <multiple_params param="100" title="dest0-amount-first"/><multiple_params param="200" title="dest0-src-first"/>
    <multiple_params param="110" title="dest1-amount-first"/><multiple_params param="210" title="dest1-src-first"/>
    <softknob title="E Amount 1" param="901" x="0" y="0" w="60" h="60"/>
    <softknob title="E Amount 2" param="902" x="0" y="0" w="60" h="60"/>
  </source-editor-with-slots>)";

const char* kDestinationEditor = R"(<destination-editor-with-matrix title="DE" x="0" y="0" w="80" h="40" nb-src="4"
      nb-dest="2" dest-names="Cutoff,Pitch"><multiple_params param="1000" title="first-amount"/>
    <smartcomponent title="DE Dest 1 Container" x="0" y="0" w="80" h="20">
      <label title="DE Dest 1 Text" x="0" y="0" w="40" h="20"/>
      <softbar title="DE Dest 1 Amount" param="990" x="40" y="0" w="40" h="20"/></smartcomponent>
  </destination-editor-with-matrix>)";

class Drags : public Testing::ModulationFixture
{
protected:
    Drags()
    {
        for (uint32_t d = 0; d < 2; ++d)
            for (uint32_t k = 0; k < 2; ++k)
            {
                Param(100 + 10 * d + k) = Testing::FakeParameter("amount", {}, 0.5f);
                Selector(200 + 10 * d + k, 5, 0);
            }
        for (uint32_t id = 1000; id < 1008; ++id)
            Param(id) = Testing::FakeParameter("cell", {}, 0.5f);
    }

    void BuildScene(const std::string& inSources = "")
    {
        Build(std::string(kEditor) + kDestinationEditor +
              R"(<modulation_drag_dest title="D1" dest-index="1" source-editor-name="E" x="100" y="200" w="30" h="30">
                   <softknob title="Modulated" param="500" x="0" y="0" w="30" h="30"/></modulation_drag_dest>
                 <draggable_modulation_container title="Box" x="0" y="250" w="400" h="50">)" +
              inSources + "</draggable_modulation_container>");
    }
    SourceEditorWithSlots& Editor() { return Get<SourceEditorWithSlots>("E"); }
    ModulationDragDestComponent& Dest() { return Get<ModulationDragDestComponent>("D1"); }
};

TEST_F(Drags, EnterExitAndDropPreviewRemoveAndKeep)
{
    BuildScene();
    auto& editor = Editor();
    auto& dest = Dest();
    Testing::FakeDragSource source(2);
    EXPECT_TRUE(dest.isInterestedInDragSource(Testing::DragOf(source)));
    juce::Component other;
    EXPECT_FALSE(dest.isInterestedInDragSource(Testing::DragOf(other)));
    dest.itemDragEnter(Testing::DragOf(other));
    EXPECT_TRUE(TakeWrites().empty());

    dest.itemDragEnter(Testing::DragOf(source));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(210, 0.75f), Write(110, 0.625f)}));
    EXPECT_EQ(editor.mPendingModulation, std::optional<uint32_t>(110));
    EXPECT_EQ(editor.mOwner, &dest);
    EXPECT_EQ(editor.mOwnerIndex, 1u);
    EXPECT_TRUE(editor.mIsDraggingOverDest);
    EXPECT_EQ(editor.mDraggedSrc, 2);

    // Out again, and not onto the editor: removed, and the editor hides.
    dest.itemDragExit(Testing::DragOf(source));
    EXPECT_EQ(TakeWrites(), (std::vector<std::string>{Write(110, 0.5f), Write(210, 0.0f)}));
    EXPECT_FALSE(editor.mPendingModulation);
    EXPECT_FALSE(editor.isVisible());

    // In again, and dropped: kept.
    dest.itemDragEnter(Testing::DragOf(source));
    TakeWrites();
    dest.itemDropped(Testing::DragOf(source));
    EXPECT_TRUE(TakeWrites().empty());
    EXPECT_FALSE(editor.mPendingModulation);
    EXPECT_FALSE(editor.mIsDraggingOverDest);
    ASSERT_EQ(editor.GetEntries().size(), 1u);
    EXPECT_EQ(editor.GetEntries()[0].mSource, 2);

    // The source now modulates the destination: a second drop previews nothing.
    dest.itemDragEnter(Testing::DragOf(source));
    dest.itemDropped(Testing::DragOf(source));
    EXPECT_TRUE(TakeWrites().empty());
}

TEST_F(Drags, LeavingOntoTheEditorKeepsItOpen)
{
    BuildScene();
    auto& editor = Editor();
    auto& dest = Dest();
    Testing::FakeDragSource source(1);
    dest.itemDragEnter(Testing::DragOf(source));
    ASSERT_TRUE(editor.isVisible());
    // Without per-entry widgets the drag never counts as over the editor.
    source.mOver.insert(&editor);
    dest.itemDragExit(Testing::DragOf(source));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.mAssignMode);
}

TEST_F(Drags, DestinationsBindTheirDisplaysAndShareIndices)
{
    BuildScene(R"(<modulation_drag_dest title="D1b" dest-index="1" source-editor-name="E" x="0" y="0" w="30" h="30">
                    <softknob title="Modulated2" param="501" x="0" y="0" w="30" h="30"/></modulation_drag_dest>
                  <modulation_drag_dest title="Bare" dest-index="0" source-editor-name="E" x="40" y="0" w="30" h="30"/>)");
    auto& editor = Editor();
    // Plain knobs have no modulation display: neither registers.
    EXPECT_TRUE(editor.mDestsByIndex.empty());
    EXPECT_TRUE(Dest().GetModulationDisplays().empty());
    // A bare destination still previews.
    Testing::FakeDragSource source(0);
    Get<ModulationDragDestComponent>("Bare").itemDragEnter(Testing::DragOf(source));
    EXPECT_EQ(editor.mPendingModulation, std::optional<uint32_t>(100));
}

TEST_F(Drags, HoveredEntriesShowOnTheDestinationsDisplays)
{
    Param(500) = Testing::FakeParameter("target", {}, 0.4f);
    BuildScene(R"(<modulation_drag_dest title="D1m" dest-index="1" source-editor-name="E" x="0" y="0" w="40" h="40">
                    <slider title="Shown" param="500" type="modulation" x="0" y="0" w="40" h="40">
                      <multiple_params param="4" title="mod-amount"/></slider></modulation_drag_dest>)");
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("D1m");
    ASSERT_EQ(dest.GetModulationDisplays().size(), 1u);
    WithModulationDisplay& display = *dest.GetModulationDisplays()[0];
    auto& view = dynamic_cast<IViewControlled&>(display);
    ASSERT_EQ(editor.mDestsByIndex.at(1), std::vector<ModulationDragDest*>{&dest});

    // Source 2 in slot 1 of destination 1.
    Selector(211, 5, 3);
    Param(111).mValue = 0.8f;
    editor.SetOwner(dest);
    editor.Refresh();
    auto& knob = *editor.GetAmountKnobs()[0];
    editor.onSmartComponentMouseEnter(&knob, Testing::MakeMouseEvent(knob, {1.0f, 1.0f}));
    editor.timerCallback(SourceEditorBase::kAssignDisplayTimer);
    EXPECT_TRUE(display.mAssigning);
    EXPECT_EQ(view.GetParamIdFromIdx(display.GetModAmountParamIdx()), 111u);
    EXPECT_EQ(display.mModColour, juce::Colour(0xFF0000FFu));
    editor.onSmartComponentMouseExit(&knob, Testing::MakeMouseEvent(knob, {1.0f, 1.0f}));
    EXPECT_FALSE(display.mAssigning);

    // A destination editor asks for one modulation by its destination index.
    editor.UpdateDestDisplays(1, 1, 110);
    EXPECT_TRUE(display.mAssigning);
    EXPECT_EQ(view.GetParamIdFromIdx(display.GetModAmountParamIdx()), 110u);
    EXPECT_EQ(display.mModColour, juce::Colour(0xFF00FF00u));
    dest.EndAssignDisplay();
    EXPECT_FALSE(display.mAssigning);
}

TEST_F(Drags, AnOwnerThatGoesFirstLeavesNoDanglingPointer)
{
    BuildScene(R"(<modulation_drag_dest title="Gone" dest-index="0" source-editor-name="E" x="0" y="0" w="40" h="40">
                    <slider title="Shown" param="500" type="modulation" x="0" y="0" w="40" h="40">
                      <multiple_params param="4" title="mod-amount"/></slider></modulation_drag_dest>
                  <modulation_drag_source title="S" source-index="0" destination-editor-name="DE" x="50" y="0" w="30" h="30"/>)");
    auto& editor = Editor();
    auto& box = Get<DraggableModulationContainer>("Box");
    auto& dest = Get<ModulationDragDestComponent>("Gone");
    editor.SetOwner(dest);
    ASSERT_EQ(editor.mDestsByIndex.at(0).size(), 1u);
    box.DeleteChildEntry(&dest);
    EXPECT_EQ(editor.mOwner, nullptr);
    EXPECT_TRUE(editor.mDestsByIndex.at(0).empty());

    auto& destinations = Get<DestinationEditorWithMatrix>("DE");
    auto& source = Get<ModulationDragSource>("S");
    source.mouseEnter(Testing::MakeMouseEvent(source, {1.0f, 1.0f}));
    ASSERT_EQ(destinations.mOwner, &source);
    box.DeleteChildEntry(&source);
    EXPECT_EQ(destinations.mOwner, nullptr);
    destinations.timerCallback(IModulationEditor::kShowTimer);
}

TEST_F(Drags, DestinationErrors)
{
    EXPECT_NE(BuildError(R"(<modulation_drag_dest title="X" x="0" y="0" w="3" h="3"/>)").find("source-editor-name"),
              std::string::npos);
    EXPECT_NE(BuildError(R"(<modulation-drag-target title="T" view="slider"/>)")
                  .find("[ModulationDragTarget] Unsupported view: slider. You might need to implement it in "
                        "ModulationDragTarget file first."),
              std::string::npos);
}

TEST_F(Drags, TargetsEmitAfterTheirDelay)
{
    Build(R"(<modulation-drag-target title="Now" timer-delay="0" x="0" y="0" w="10" h="10"/>
             <modulation-drag-target title="Later" x="0" y="0" w="10" h="10"/>
             <modulation-drag-target title="Plain" view="smartcomponentmousegroup" x="0" y="0" w="10" h="10"/>)");
    auto& now = Get<ModulationDragTargetT<Button>>("Now");
    auto& later = Get<ModulationDragTargetT<Button>>("Later");
    EXPECT_TRUE(later.IsToggleable());
    EXPECT_EQ(later.GetTimerDelay(), 300);
    EXPECT_NE(dynamic_cast<ModulationDragTargetT<SmartComponentMouseGroup>*>(builder.GetComponent("Plain")), nullptr);
    Record(now, "IsDraggedOverByASource");
    Record(later, "IsDraggedOverByASource");
    Testing::FakeDragSource source(0);
    juce::Component other;
    now.itemDragEnter(Testing::DragOf(other));
    EXPECT_TRUE(TakeEmitted().empty());
    now.itemDragEnter(Testing::DragOf(source));
    now.itemDragEnter(Testing::DragOf(source));
    EXPECT_EQ(TakeEmitted().size(), 2u);

    later.itemDragEnter(Testing::DragOf(source));
    EXPECT_TRUE(later.isTimerRunning());
    later.itemDragExit(Testing::DragOf(source));
    EXPECT_FALSE(later.isTimerRunning());
    later.itemDragEnter(Testing::DragOf(source));
    later.timerCallback();
    EXPECT_FALSE(later.isTimerRunning());
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"IsDraggedOverByASource()"});
}

// ---- Drag sources ----

TEST_F(Drags, SourceIndexIsEightBits)
{
    Build(R"(<modulation_drag_source title="S255" source-index="255" x="0" y="0" w="10" h="10"/>)");
    EXPECT_EQ(Get<ModulationDragSource>("S255").GetSourceIndex(), 255);
    EXPECT_NE(BuildError(R"(<modulation_drag_source title="S256" source-index="256" x="0" y="0" w="10" h="10"/>)")
                  .find("too big"),
              std::string::npos);
    EXPECT_NE(BuildError(R"(<modulation_drag_source title="S" x="0" y="0" w="10" h="10"/>)").find("source-index"),
              std::string::npos);
}

// The container finds its sources through the components' own child lists: a source out of the
// toolkit's tree (as a page not shown holds it) still learns its container.
TEST_F(Drags, TheContainerFindsItsSourcesInTheChildLists)
{
    BuildScene(R"(<smartcomponent title="Page" x="0" y="0" w="400" h="50">
                    <modulation_drag_source title="S3" source-index="3" x="0" y="0" w="30" h="30"/></smartcomponent>)");
    auto& box = Get<DraggableModulationContainer>("Box");
    auto& source = Get<ModulationDragSource>("S3");
    ASSERT_EQ(source.GetContainer(), &box);
    source.SetContainer(nullptr);
    source.getParentComponent()->removeChildComponent(&source);
    box.UpdateAfterChildrenLoading();
    EXPECT_EQ(source.GetContainer(), &box);
}

TEST_F(Drags, OneDisplayAtMost)
{
    BuildScene(R"(<modulation_drag_source title="S0" source-index="0" x="0" y="0" w="30" h="30">
                    <smartcomponent title="G" x="0" y="0" w="30" h="30">
                      <modulation_drag_source_display title="S0 Display" x="0" y="0" w="30" h="30"/></smartcomponent>
                  </modulation_drag_source>
                  <modulation_drag_source title="S1" source-index="1" x="40" y="0" w="30" h="30"/>)");
    auto& withDisplay = Get<ModulationDragSource>("S0");
    ASSERT_NE(withDisplay.GetDisplay(), nullptr);
    EXPECT_FALSE(withDisplay.GetDisplay()->isVisible());
    EXPECT_EQ(withDisplay.GetDisplay()->GetSourceIndex(), 0);
    EXPECT_EQ(Get<ModulationDragSource>("S1").GetDisplay(), nullptr);
    // The container took both sources.
    EXPECT_EQ(withDisplay.GetContainer(), &Get<DraggableModulationContainer>("Box"));
    EXPECT_NE(Get<ModulationDragSource>("S1").GetContainer(), nullptr);
    EXPECT_EQ(BuildError(R"(<modulation_drag_source title="S2" source-index="2" x="0" y="0" w="30" h="30">
                  <modulation_drag_source_display title="A" x="0" y="0" w="3" h="3"/>
                  <smartcomponent title="H" x="0" y="0" w="30" h="30">
                    <modulation_drag_source_display title="B" x="0" y="0" w="3" h="3"/></smartcomponent>
                </modulation_drag_source>)"),
              "[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the dragsource. "
              "There must be only one");
}

TEST_F(Drags, ANewSourceOwnerHidesTheDestinationEditorOnce)
{
    BuildScene(
        R"(<modulation_drag_source title="A" source-index="0" destination-editor-name="DE" x="0" y="0" w="30" h="30"/>
                  <modulation_drag_source title="B" source-index="1" destination-editor-name="DE" x="40" y="0" w="30" h="30"/>)");
    auto& editor = Get<DestinationEditorWithMatrix>("DE");
    auto& a = Get<ModulationDragSource>("A");
    auto& b = Get<ModulationDragSource>("B");
    ASSERT_EQ(a.GetDestinationEditor(), &editor);
    Record(editor, "OwnerChanged");
    const auto event = Testing::MakeMouseEvent(a, {1.0f, 1.0f});
    a.mouseEnter(event);
    EXPECT_EQ(TakeEmitted().size(), 1u);
    EXPECT_EQ(editor.mOwner, &a);
    // In the editor's parent (the root): the container is at y 250.
    EXPECT_EQ(editor.mOwnerBounds, juce::Rectangle<int>(0, 250, 30, 30));
    EXPECT_TRUE(editor.isTimerRunning(IModulationEditor::kShowTimer));
    a.mouseExit(event);
    EXPECT_TRUE(editor.isTimerRunning(IModulationEditor::kHideTimer));
    a.mouseEnter(event);
    EXPECT_TRUE(TakeEmitted().empty());
    editor.setVisible(true);
    b.mouseEnter(Testing::MakeMouseEvent(b, {1.0f, 1.0f}));
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"OwnerChanged()"});
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.mOwnerIndex, 1u);
}

TEST_F(Drags, APressWithoutDragStartsNothing)
{
    BuildScene(R"(<modulation_drag_source title="S" source-index="3" x="0" y="0" w="30" h="30"/>)");
    auto& source = Get<ModulationDragSource>("S");
    for (const char* signal : {"IsDragging", "StartDragging", "StopDragging"})
        Record(source, signal);
    source.mouseDown(Testing::MakeMouseEvent(source, {2.0f, 2.0f}));
    source.mouseUp(Testing::MakeMouseEvent(source, {2.0f, 2.0f}));
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"IsDragging(0)", "StopDragging()"}));
    EXPECT_FALSE(source.IsDragging());
}

TEST_F(Drags, TheDragStartsOneDelayAfterTheFirstDragEvent)
{
    BuildScene(
        R"(<modulation_drag_source title="S" source-index="3" destination-editor-name="DE" x="0" y="0" w="30" h="30"/>)");
    auto& source = Get<ModulationDragSource>("S");
    // Without a desktop drag: the container stays out, the state and signals are the same.
    source.SetContainer(nullptr);
    auto& editor = Get<DestinationEditorWithMatrix>("DE");
    editor.setVisible(true);
    Record(source, "IsDragging");
    Record(source, "StartDragging");
    source.mouseDown(Testing::MakeMouseEvent(source, {2.0f, 2.0f}));
    const auto dragAt = [&](int inStep)
    {
        source.mouseDrag(Testing::MakeMouseEvent(source, {2.0f + float(inStep % 20), 2.0f},
                                                 juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));
    };
    dragAt(0);
    EXPECT_EQ(source.getTimerInterval(ModulationDragSource::kStartDragTimer), 150);
    EXPECT_FALSE(source.IsDragging());
    // Drag events every 10 ms for 600 ms: a delay restarted by each of them would end only after
    // the last one.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::milliseconds startedAfter{-1};
    for (int i = 1; i <= 60; ++i)
    {
        Testing::PumpFor(std::chrono::milliseconds(10));
        if (source.IsDragging() && startedAfter.count() < 0)
            startedAfter =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        dragAt(i);
    }
    ASSERT_TRUE(source.IsDragging());
    EXPECT_GE(startedAfter.count(), 0);
    EXPECT_LT(startedAfter.count(), 450);
    EXPECT_EQ(TakeEmitted(), (std::vector<std::string>{"IsDragging(1)", "StartDragging()"}));
    EXPECT_FALSE(editor.isVisible());
    // While dragging, the position is kept: over the destination editor's area or not.
    EXPECT_TRUE(source.IsDraggedOver(source));
    source.mouseUp(Testing::MakeMouseEvent(source, {2.0f, 2.0f}));
    EXPECT_FALSE(source.IsDragging());
    EXPECT_FALSE(source.IsDraggedOver(source));
}

TEST_F(Drags, ASourceHeldOverAnotherEmitsOnce)
{
    BuildScene(R"(<modulation_drag_source title="S" source-index="3" x="0" y="0" w="30" h="30"/>)");
    auto& source = Get<ModulationDragSource>("S");
    Record(source, "IsDraggedOverByASource");
    Testing::FakeDragSource other(1);
    EXPECT_TRUE(source.isInterestedInDragSource(Testing::DragOf(other)));
    source.itemDragEnter(Testing::DragOf(other));
    EXPECT_EQ(source.getTimerInterval(ModulationDragSource::kDraggedOverTimer), 300);
    source.itemDragExit(Testing::DragOf(other));
    EXPECT_FALSE(source.isTimerRunning(ModulationDragSource::kDraggedOverTimer));
    Testing::PumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(TakeEmitted().empty());
    source.itemDragEnter(Testing::DragOf(other));
    EXPECT_TRUE(Testing::PumpUntil([&] { return !emitted.empty(); }, std::chrono::milliseconds(2000)));
    Testing::PumpFor(std::chrono::milliseconds(400));
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"IsDraggedOverByASource()"});
}

} // namespace
