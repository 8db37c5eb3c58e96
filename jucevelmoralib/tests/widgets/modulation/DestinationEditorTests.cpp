// The destination editors: rows found by name, destination groups, placement under the source, the
// published edits, hiding and renaming destinations, over the matrix and slot forms.

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"

#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::string Row(const std::string& inEditor, int inRow, int inY)
{
    const std::string prefix = inEditor + " Dest " + std::to_string(inRow);
    return "<smartcomponent title=\"" + prefix + " Container\" x=\"0\" y=\"" + std::to_string(inY) +
           "\" w=\"90\" h=\"20\"><label title=\"" + prefix + " Text\" x=\"0\" y=\"0\" w=\"40\" h=\"20\"/>" +
           "<softbar title=\"" + prefix + " Amount\" param=\"99" + std::to_string(inRow) +
           "\" x=\"45\" y=\"4\" w=\"40\" h=\"12\"/></smartcomponent>";
}

// Matrix: 4 sources, 6 destinations, cells from 1000 (source-major within a destination).
std::string MatrixEditor(const std::string& inRows, const std::string& inAttributes = "",
                         const std::string& inName = "DE")
{
    return "<destination-editor-with-matrix title=\"" + inName + R"(" x="0" y="0" w="90" h="70" nb-src="4" nb-dest="6"
                 dest-names="Cutoff,Pitch,Pan,Drive,Reso,Mix" offset-x-from-source="20" )" +
           inAttributes + R"(><multiple_params param="1000" title="first-amount"/>
             <content>
               <dest-group name="Filter" dests="1,3" dest-from="4" dest-to="5"/>
               <dest-group name="Empty" dest-from="5" dest-to="5" dest-from2="0" dest-to2="2"/>
               <dest-group id="10" name="Ten" dest-from="4000" dest-to="2000000000"/>
               <dest-group name="Eleven" dests="4" parent="1"/>
             </content>)" +
           inRows + "</destination-editor-with-matrix>";
}

class DestinationEditor : public Testing::ModulationFixture
{
protected:
    DestinationEditor()
    {
        for (uint32_t id = 1000; id < 1024; ++id)
            Param(id) = Testing::FakeParameter("cell", {}, 0.5f);
    }
    DestinationEditorWithMatrix& Matrix(const std::string& inAttributes = "")
    {
        Build(MatrixEditor(Row("DE", 1, 0) + Row("DE", 2, 25) + Row("DE", 4, 50), inAttributes));
        return Get<DestinationEditorWithMatrix>("DE");
    }
    // Source s modulates destination d.
    float& Cell(uint32_t inSource, uint32_t inDest) { return Param(1000 + inSource + 4 * inDest).mValue; }
    void ShowFor(IModulationEditor& ioEditor, Testing::StubOwner& ioOwner)
    {
        ioEditor.SetOwner(ioOwner);
        ioEditor.Refresh();
    }
};

TEST_F(DestinationEditor, RowsEndAtTheFirstMissingOne)
{
    auto& editor = Matrix();
    ASSERT_EQ(editor.GetRows().size(), 2u);
    EXPECT_EQ(editor.GetRows()[1].container->getName(), "DE Dest 2 Container");
    EXPECT_EQ(editor.GetRows()[0].onOff, nullptr);
    EXPECT_EQ(editor.GetSourceOnOffView(), nullptr);
}

TEST_F(DestinationEditor, GroupsFromListsRangesAndParents)
{
    auto& editor = Matrix();
    const auto& names = editor.GetGroupNames();
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at(0), "Filter");
    EXPECT_EQ(names.at(1), "Empty");
    EXPECT_EQ(names.at(10), "Ten");
    EXPECT_EQ(names.at(11), "Eleven");
    struct Case
    {
        int32_t mDest;
        std::set<uint8_t> mGroups;
    };
    const Case cases[] = {
        {1, {0}},
        {3, {0}},
        {4, {0, 1, 11}},
        {5, {0}},
        // "Ten" holds its whole range, to its last destination.
        {3999, {}},
        {4000, {10}},
        {4096, {10}},
        {2000000000, {10}},
        {2000000001, {}},
        // "Empty": 5..5 is no range, and the ranges stop there.
        {0, {}},
        {2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor.GroupsOf(c.mDest), c.mGroups) << c.mDest;
}

TEST_F(DestinationEditor, PlacedUnderTheSourceAtTheScaledOffset)
{
    auto& editor = Matrix();
    SetScale(editor, 1.5f);
    Cell(1, 2) = 0.8f;
    Cell(1, 4) = 0.3f;
    Testing::StubOwner owner(1, {100, 40, 30, 30});
    ShowFor(editor, owner);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.getPosition(), juce::Point<int>(130, 70));
    ASSERT_EQ(editor.GetModulations().size(), 2u);
    EXPECT_EQ(editor.GetModulations()[0].destName, "Pan");
    EXPECT_EQ(editor.GetRows()[0].text->GetText(), "Pan");
    EXPECT_EQ(editor.GetRows()[1].text->GetText(), "Reso");
    EXPECT_EQ(editor.GetRows()[0].amount->GetParamIdFromIdx(0), 1009u);
    EXPECT_EQ(editor.GetRows()[1].amount->GetParamIdFromIdx(0), 1017u);
    // A third modulation finds no row.
    Cell(1, 5) = 0.9f;
    ShowFor(editor, owner);
    EXPECT_EQ(editor.GetModulations().size(), 2u);

    Testing::StubOwner left(1, {-35, 40, 30, 30});
    ShowFor(editor, left);
    EXPECT_EQ(editor.getX(), 0);
    // Nothing for source 3: hidden, rows unchanged.
    Testing::StubOwner none(3, {100, 40, 30, 30});
    ShowFor(editor, none);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.GetRows()[0].text->GetText(), "Pan");
}

TEST_F(DestinationEditor, ShowingScrollsItsZoomableListsToTheirTargets)
{
    // The rows sit in a scrolled list whose target is the marker below them.
    Build(MatrixEditor(R"(<zoomablecomponent title="DE List" x="0" y="0" w="90" h="40" attached_comp="DE Rows"
                             show-scrollbar="false" target_comp="DE End">
                             <smartcomponent title="DE Rows" check-bounds="false" x="0" y="0" w="90" h="100">)" +
                       Row("DE", 1, 0) + Row("DE", 2, 25) +
                       R"(<smartcomponent title="DE End" x="0" y="80" w="90" h="20"/></smartcomponent>
                           </zoomablecomponent>)"));
    auto& editor = Get<DestinationEditorWithMatrix>("DE");
    ASSERT_EQ(editor.GetRows().size(), 2u);
    auto& list = Get<ZoomableComponent>("DE List");
    ASSERT_EQ(list.GetViewport().getViewPositionY(), 0);
    Cell(1, 2) = 0.8f;
    Testing::StubOwner owner(1, {10, 10, 30, 30});
    ShowFor(editor, owner);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(list.GetViewport().getViewPositionY(), 60) << "the target's bottom meets the list's";
    // Nothing to show: hidden, the list stays where it is.
    list.GetViewport().SetViewPosition({0, 0});
    Testing::StubOwner none(3, {10, 10, 30, 30});
    ShowFor(editor, none);
    EXPECT_EQ(list.GetViewport().getViewPositionY(), 0);
}

TEST_F(DestinationEditor, HoveringAnAmountPublishesItsDestinationAndGroups)
{
    auto& editor = Matrix();
    Cell(2, 4) = 0.8f;
    Testing::StubOwner owner(2, {100, 40, 30, 30});
    for (const char* signal : {"AmountIsHovered", "GrouptIsEdited", "DestIsEdited", "DestSwitchModId"})
        Record(editor, signal);
    ShowFor(editor, owner);
    const auto shown = TakeEmitted();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "DestIsEdited(1,4)");
    EXPECT_EQ(shown[1], "DestSwitchModId(1018,4)");
    EXPECT_EQ(std::set<std::string>(shown.begin() + 2, shown.begin() + 5),
              (std::set<std::string>{"GrouptIsEdited(1,0)", "GrouptIsEdited(1,1)", "GrouptIsEdited(1,11)"}));
    EXPECT_EQ(shown.back(), "AmountIsHovered(0,4)");

    auto& bar = *editor.GetRows()[0].amount;
    editor.onSmartComponentMouseEnter(&bar, Testing::MakeMouseEvent(bar, {1.0f, 1.0f}));
    const auto hovered = TakeEmitted();
    ASSERT_EQ(hovered.size(), 8u);
    EXPECT_EQ(std::set<std::string>(hovered.begin(), hovered.begin() + 4),
              (std::set<std::string>{"GrouptIsEdited(0,0)", "GrouptIsEdited(0,1)", "GrouptIsEdited(0,10)",
                                     "GrouptIsEdited(0,11)"}));
    EXPECT_EQ(hovered[4], "AmountIsHovered(1,4)");
    EXPECT_EQ(std::set<std::string>(hovered.begin() + 5, hovered.end()),
              (std::set<std::string>{"GrouptIsEdited(1,0)", "GrouptIsEdited(1,1)", "GrouptIsEdited(1,11)"}));

    editor.Hide();
    const auto hidden = TakeEmitted();
    // Every destination and group cleared, then the hover.
    EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(),
                            [](const std::string& inText) { return inText.rfind("DestIsEdited(0,", 0) == 0; }),
              6);
    EXPECT_EQ(hidden.back(), "AmountIsHovered(0,4)");
}

TEST_F(DestinationEditor, HiddenDestinationsAreLeftOut)
{
    Testing::LogCapture log;
    auto& editor = Matrix(R"(allow-hiding-dests="true")");
    ASSERT_EQ(editor.GetHiddenDests().size(), 6u);
    Cell(0, 3) = 0.9f;
    EXPECT_EQ(editor.GetModulationsOfSource(0).size(), 1u);
    Testing::CallSlot<void(int, int)>(editor, "HideDest", 3, 1);
    EXPECT_TRUE(editor.GetModulationsOfSource(0).empty());
    Testing::CallSlot<void(int, int)>(editor, "HideDest", 3, 256);
    EXPECT_EQ(editor.GetModulationsOfSource(0).size(), 1u);
    Testing::CallSlot<void(int, int)>(editor, "HideDest", 6, 1);
    EXPECT_TRUE(log.Contains("[DestinationEditorWithMatrix] Slot HideDest used with an invalid index 6"));
    // Without the attribute there is no slot.
    SignalInfo info;
    Build(MatrixEditor(Row("DF", 1, 0), "", "DF"));
    EXPECT_FALSE(Get<DestinationEditorWithMatrix>("DF").GetSlot("HideDest", info));
}

TEST_F(DestinationEditor, RenamingChecksTheIndex)
{
    Testing::LogCapture log;
    auto& editor = Matrix();
    Testing::CallSlot<void(const std::string&, int)>(editor, "SetDestName", std::string("Tone"), 2);
    Testing::CallSlot<void(const std::string&, int)>(editor, "SetDestName", std::string("X"), -1);
    Testing::CallSlot<void(const std::string&, int)>(editor, "SetDestName", std::string("X"), 6);
    EXPECT_EQ(editor.mDestNames[2], "Tone");
    EXPECT_EQ(editor.mDestNames.size(), 6u);
    EXPECT_TRUE(log.Contains("[DestinationEditorBase] Slot SetDestNameused with an invalid index -1"));
    EXPECT_TRUE(log.Contains("[DestinationEditorBase] Slot SetDestNameused with an invalid index 6"));
    Cell(0, 2) = 0.9f;
    Testing::StubOwner owner(0, {0, 0, 10, 10});
    ShowFor(editor, owner);
    EXPECT_EQ(editor.GetRows()[0].text->GetText(), "Tone");
}

TEST_F(DestinationEditor, DeclarationErrors)
{
    EXPECT_EQ(
        BuildError(
            R"(<destination-editor-with-matrix title="A" x="0" y="0" w="9" h="9" nb-src="2" nb-dest="3" dest-names="x,y">
                              <multiple_params param="1000" title="first-amount"/></destination-editor-with-matrix>)"),
        "[DestinationEditorBase] dest-names: Must declare 3 destination names. Only 2 destination names are "
        "declared");
    EXPECT_EQ(
        BuildError(
            R"(<destination-editor-with-matrix title="B" x="0" y="0" w="9" h="9" nb-src="2" nb-dest="1" dest-names="x">
                              <multiple_params param="1000" title="first-amount"/>
                              <smartcomponent title="B Dest 1 Container" x="0" y="0" w="9" h="9"/>
                            </destination-editor-with-matrix>)"),
        "[DestinationEditorBase] must define a Text component and an Amount Slider");
    EXPECT_EQ(BuildError(R"(<destination-editor-with-matrix title="C" x="0" y="0" w="9" h="9" nb-src="2" nb-dest="2">
                              <multiple_params param="1000" title="first-amount"/></destination-editor-with-matrix>)"),
              "[DestinationEditorBase] wrong number of destination names defined 0 (param) vs 2 (gui attribute)");
}

TEST_F(DestinationEditor, SlotFormListsTheSourcesAssignments)
{
    // 2 destinations of 2 slots, 3 sources, activation parameters: sources' switches 300..302.
    for (uint32_t d = 0; d < 2; ++d)
        for (uint32_t k = 0; k < 2; ++k)
        {
            Param(100 + 10 * d + k) = Testing::FakeParameter("amount", {}, 0.5f);
            Param(200 + 10 * d + k) = Testing::FakeParameter("src", {"none", "A", "B", "C"});
        }
    Build(R"(<destination-editor-with-slots title="DS" x="0" y="0" w="90" h="40" nb-src="3" nb-dest="2" src-limit="2"
                dest-names="Cutoff,Pitch">
               <multiple_params param="300" title="src0-activated"/><multiple_params param="301" title="src1-activated"/>
               <multiple_params param="302" title="src2-activated"/>
               <multiple_params param="100" title="dest0-amount-first"/><multiple_params param="200" title="dest0-src-first"/>
               <multiple_params param="400" title="dest0-activated-first"/>
               <multiple_params param="110" title="dest1-amount-first"/><multiple_params param="210" title="dest1-src-first"/>
               <multiple_params param="410" title="dest1-activated-first"/>)" +
          Row("DS", 1, 0) + Row("DS", 2, 20) + "</destination-editor-with-slots>");
    auto& editor = Get<DestinationEditorWithSlots>("DS");
    Param(211).mIndex = 2;
    Param(111).mValue = 0.2f;
    Param(200).mIndex = 2;
    Param(100).mValue = 0.6f;
    const auto modulations = editor.GetModulationsOfSource(1);
    ASSERT_EQ(modulations.size(), 2u);
    EXPECT_EQ(modulations[0].destName, "Cutoff");
    EXPECT_EQ(modulations[0].amountParamId, 100);
    EXPECT_EQ(modulations[0].activationParamId, 400);
    EXPECT_EQ(modulations[1].amountParamId, 111);
    EXPECT_EQ(modulations[1].activationParamId, 411);
    EXPECT_EQ(editor.GetSourceOnOffParamId(2), 302u);
}

} // namespace
