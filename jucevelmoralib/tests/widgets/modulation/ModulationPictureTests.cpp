// One picture per editor family: a source editor during a drag (two knobs and their sidechain drop
// zones) and a destination editor (two rows of destinations in groups).

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;

namespace {

std::string Knob(const std::string& inName, int inParam, int inSize)
{
    return "<softknob title=\"" + inName + "\" param=\"" + std::to_string(inParam) + "\" x=\"0\" y=\"0\" w=\"" +
           std::to_string(inSize) + "\" h=\"" + std::to_string(inSize) +
           "\" ring-thickness=\"0.3\" bg-color=\"FF505050\" center-size=\"0.5\" center-color=\"FF303030\"/>";
}

class ModulationPictures : public Testing::ModulationFixture
{
};

TEST_F(ModulationPictures, SourceEditorDuringADrag)
{
    for (uint32_t id = 1000; id < 1016; ++id)
        Param(id) = Testing::FakeParameter("cell", {}, 0.5f);
    for (uint32_t id = 2000; id < 2016; ++id)
        Param(id) = Testing::FakeParameter("sc", {"none", "a", "b", "c", "d"});
    Param(1000).mValue = 0.8f;
    Param(1001).mValue = 0.3f;
    Build(std::string(R"(<source-editor-with-matrix title="M" x="0" y="0" w="300" h="200" nb-src="4" nb-dest="2"
              src-limit="2" src-colors="FFE04040,FF40C0E0,FF60E060,FFE0C040" sidechain-knob-size="30">
            <multiple_params param="1000" title="first-amount"/><multiple_params param="2000" title="first-sidechain"/>
            <multiple_params param="3000" title="first-sidechain-amount"/>
            <smartcomponent title="M Background" x="0" y="0" w="300" h="200" bg-color="FF1C1C20"
                rounded-corners-size="8" border="1" border-thickness="2" border-color="FF606060">)") +
          Knob("M Amount 1", 901, 60) + Knob("M Sidechain 1", 951, 30) + Knob("M Amount 2", 902, 60) +
          Knob("M Sidechain 2", 952, 30) +
          R"(</smartcomponent></source-editor-with-matrix>
          <modulation_drag_dest title="MD0" dest-index="0" source-editor-name="M" x="150" y="20" w="30" h="30"/>)");
    auto& editor = Get<SourceEditorWithMatrix>("M");
    Testing::FakeDragSource dragged(0);
    Get<ModulationDragDestComponent>("MD0").itemDragEnter(Testing::DragOf(dragged));
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetEntries().size(), 2u);
    EXPECT_EQ(editor.getLocalBounds(), juce::Rectangle<int>(0, 0, 170, 140));
    EXPECT_TRUE(editor.GetDropZones()[1]->isVisible());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(editor, "modulation-source-editor"));
}

TEST_F(ModulationPictures, DestinationEditorRows)
{
    for (uint32_t id = 1000; id < 1012; ++id)
        Param(id) = Testing::FakeParameter("cell", {}, 0.5f);
    Param(1000 + 1 + 3 * 0).mValue = 0.75f;
    Param(1000 + 1 + 3 * 2).mValue = 0.3f;
    std::string rows;
    for (int row = 1; row <= 3; ++row)
    {
        const std::string prefix = "DE Dest " + std::to_string(row);
        rows += "<smartcomponent title=\"" + prefix + " Container\" x=\"4\" y=\"" + std::to_string(4 + 22 * (row - 1)) +
                "\" w=\"112\" h=\"20\"><label title=\"" + prefix +
                " Text\" x=\"0\" y=\"0\" w=\"56\" h=\"20\" text-color=\"FFE0E0E0\" text-fontsize=\"12\"/>"
                "<softbar title=\"" +
                prefix + " Amount\" param=\"99" + std::to_string(row) +
                "\" x=\"60\" y=\"6\" w=\"48\" h=\"8\" bg-color=\"FF404040\" fg-color=\"FFE0C040\"/></smartcomponent>";
    }
    Build(R"(<destination-editor-with-matrix title="DE" x="0" y="0" w="120" h="70" nb-src="3" nb-dest="4"
                dest-names="Cutoff,Pitch,Drive,Mix" bg-color="FF1C1C20">
               <multiple_params param="1000" title="first-amount"/>
               <content><dest-group name="Filter" dests="0,2"/><dest-group name="Out" dests="3"/></content>)" +
          rows + "</destination-editor-with-matrix>");
    auto& editor = Get<DestinationEditorWithMatrix>("DE");
    editor.mOwnerIndex = 1;
    editor.Refresh();
    ASSERT_EQ(editor.GetModulations().size(), 2u);
    EXPECT_FALSE(editor.GetRows()[2].container->isVisible());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(editor, "modulation-destination-editor"));
}

} // namespace
