#include "jucevelmoralib/src/Tutorials/TutoStepEditor.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

class StepEditor : public ::testing::Test
{
protected:
    StepEditor()
    {
        const auto path = (folder / "01_T.xml").string();
        std::ofstream(path) << R"(<rootnode><screen cond="next" title="Intro" text="Teh cat, sat."/></rootnode>)";
        controller.LoadTutoFromPath(path);
        editor.setSize(900, 600);
    }
    Testing::TempFolder folder{"tutostep"};
    TutoEditorController controller;
    TutoStepEditor editor{controller};
};

} // namespace

TEST_F(StepEditor, TitlesWithWrongCharactersAreNotStored)
{
    editor.Refresh();
    EXPECT_EQ(editor.GetTitleEditor().getText(), "Intro");
    const std::pair<const char*, const char*> cases[] = {
        {"Intro 2", "Intro 2"}, {"Intro!", "Intro 2"}, {"", ""}, {"(A) & [B]", "(A) & [B]"}};
    for (const auto& [typed, stored] : cases)
    {
        editor.GetTitleEditor().setText(typed, true);
        // The editor tells its change through the message loop.
        Testing::RunPostedMessages();
        EXPECT_EQ(controller.GetSteps()[0].mTitle, stored) << typed;
        EXPECT_STREQ(controller.GetSteps()[0].mScreenNode->first_attribute("title")->value(), stored) << typed;
    }
    editor.GetTitleEditor().setText("Intro!", true);
    Testing::RunPostedMessages();
    EXPECT_EQ(editor.GetTitleEditor().getText(), "Wrong character in step name !");
}

TEST_F(StepEditor, CheckSpellListsMisspelledWords)
{
    editor.CheckSpell();
    EXPECT_TRUE(editor.GetWarningLabels().empty()) << "no dictionary, nothing checked";
    auto checker = SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    if (checker == nullptr)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    controller.SetSpellChecker(std::move(checker));
    editor.CheckSpell();
    ASSERT_EQ(editor.GetWarningLabels().size(), 1u);
    const auto line = editor.GetWarningLabels()[0]->getText().toStdString();
    EXPECT_EQ(line.rfind("Teh -> ", 0), 0u) << line;
    EXPECT_GT(line.size(), std::string("Teh -> ").size()) << "with suggestions";
    EXPECT_EQ(controller.GetSpellWarnings().size(), 1u);
}

TEST_F(StepEditor, SubstepsEditTheirBodyItems)
{
    editor.Refresh();
    const auto items = [&] { return controller.GetSteps()[0].mBodyItems; };
    ASSERT_EQ(items().size(), 1u);
    ASSERT_EQ(editor.GetSubsteps().size(), 1u);
    auto* first = editor.GetSubsteps()[0].get();
    EXPECT_EQ(first->getName(), "Substep 0");
    EXPECT_EQ(first->GetTextEditor().getText(), "Teh cat, sat.");
    EXPECT_EQ(first->GetStyleBox().getNumItems(), 10) << "every style but the title";
    EXPECT_EQ(first->GetStyleBox().getItemText(0), "header");
    EXPECT_EQ(first->GetStyleBox().getItemId(9), 10);

    editor.GetAddTextButton().triggerClick();
    ASSERT_TRUE(Testing::PumpUntil([&] { return editor.GetSubsteps().size() == 2; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(items().back(), (TutoEditor::BodyItem{"", 1})) << "a new text is a header";
    auto* second = editor.GetSubsteps()[1].get();
    EXPECT_EQ(second->getName(), "Substep 1");
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(0, 65, 900 - 40, 60));
    second->GetTextEditor().setText("Turn it", true);
    second->GetStyleBox().setSelectedId(7, juce::sendNotificationSync);
    Testing::RunPostedMessages();
    EXPECT_EQ(items().back(), (TutoEditor::BodyItem{"Turn it", 7}));

    editor.GetSubsteps()[0]->GetRemoveButton().triggerClick();
    ASSERT_TRUE(Testing::PumpUntil([&] { return items().size() == 1; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(items()[0], (TutoEditor::BodyItem{"Turn it", 7}));
    ASSERT_EQ(editor.GetSubsteps().size(), 1u) << "rebuilt from the model";
    EXPECT_EQ(editor.GetSubsteps()[0]->GetTextEditor().getText(), "Turn it");
    controller.RemoveBodyItem(5);
    EXPECT_EQ(items().size(), 1u) << "an index out of range changes nothing";
}
