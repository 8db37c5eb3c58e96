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
