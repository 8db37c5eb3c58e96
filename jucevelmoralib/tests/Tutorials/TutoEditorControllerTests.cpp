#include "jucevelmoralib/src/Tutorials/TutoEditorController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora;
using namespace Velmora::Tutorials;

namespace {

class CountingObserver : public TutoCompObserver
{
public:
    void Refresh() override { ++mRefreshes; }
    int mRefreshes = 0;
};

std::vector<std::string> ScreenTitles(const rapidxml::xml_node<>* inRoot)
{
    std::vector<std::string> titles;
    for (auto* screen = inRoot->first_node("screen"); screen != nullptr; screen = screen->next_sibling("screen"))
        titles.emplace_back(screen->first_attribute("title")->value());
    return titles;
}

std::vector<std::string> StepTitles(const TutoEditorController& inController)
{
    std::vector<std::string> titles;
    for (const auto& step : inController.GetSteps())
        titles.push_back(step.mTitle);
    return titles;
}

class TutoEditorTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& inText)
    {
        const auto path = (folder / "01_T.xml").string();
        std::ofstream(path) << inText;
        return path;
    }
    Testing::TempFolder folder{"tutoeditor"};
    TutoEditorController controller;
    CountingObserver observer;
};

} // namespace

TEST_F(TutoEditorTest, MoveUpAndDownKeepDocumentAndListInStep)
{
    const auto path = Write(R"(<rootnode><category title="C"/><screen cond="next" title="1"/><screen cond="next" title="2"/>)"
                            R"(<screen cond="next" title="3"/></rootnode>)");
    controller.SetTutorialPaths({"/other.xml", path});
    controller.AddObserver(&observer);
    controller.LoadTutoFromPath(path);
    EXPECT_EQ(controller.GetTutoIndex(), std::optional<size_t>(1));
    controller.SelectStep(1);
    controller.MoveStepUp();
    EXPECT_EQ(StepTitles(controller), (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(ScreenTitles(controller.GetRootNode()), (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(controller.GetCurrentStep(), std::optional<size_t>(0));
    const int before = observer.mRefreshes;
    controller.MoveStepUp();
    EXPECT_EQ(observer.mRefreshes, before) << "the first step goes no higher";
    controller.SelectStep(1);
    controller.MoveStepDown();
    controller.MoveStepDown();
    EXPECT_EQ(StepTitles(controller), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(ScreenTitles(controller.GetRootNode()), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_STREQ(controller.GetRootNode()->first_node()->name(), "category") << "other children stay in place";
}

TEST_F(TutoEditorTest, NewStepsAreNumberedPastTheLargest)
{
    const auto path = Write(R"(<rootnode><screen cond="next" title="A"/><screen cond="next"><zone x="abc" y="1" w="2" h="3"/></screen>)"
                            R"(<screen cond="next" title="C" text="Plain"><zone x="1" y="2" w="3" h="4" id="2"/></screen></rootnode>)");
    Testing::LogCapture log;
    controller.LoadTutoFromPath(path);
    EXPECT_TRUE(log.Contains("[LoadTutoFromPath] Failed to load tutorial" + path + " : "));
    ASSERT_EQ(controller.GetSteps().size(), 2u);
    EXPECT_EQ(controller.GetSteps()[0].mIndex, 0u);
    EXPECT_EQ(controller.GetSteps()[1].mIndex, 2u);
    const auto& third = controller.GetSteps()[1];
    EXPECT_EQ(third.mBodyItems, (std::vector<TutoEditor::BodyItem>{{"Plain", 2}}));
    EXPECT_EQ(third.mScreenNode->first_attribute("text"), nullptr) << "the text attribute becomes a body item";
    ASSERT_EQ(third.mZones.size(), 1u);
    EXPECT_EQ(third.mZones[0].mRect, juce::Rectangle<int>(1, 2, 3, 4));

    controller.SelectStep(1);
    controller.AddStep();
    ASSERT_EQ(controller.GetSteps().size(), 3u);
    EXPECT_EQ(controller.GetSteps()[2].mIndex, 3u) << "not 2, which the third screen holds";
    EXPECT_EQ(controller.GetSteps()[2].mTitle, "No Title");
    const auto* added = controller.GetSteps()[2].mScreenNode;
    EXPECT_STREQ(added->first_attribute("cond")->value(), "next");
    EXPECT_EQ(added->parent(), controller.GetRootNode());
    EXPECT_EQ(controller.GetRootNode()->last_node(), added);
}

TEST_F(TutoEditorTest, MissingFileChangesNothing)
{
    const auto path = Write(R"(<rootnode><screen cond="next" title="A"/></rootnode>)");
    controller.LoadTutoFromPath(path);
    controller.LoadTutoFromPath((folder / "missing.xml").string());
    EXPECT_EQ(controller.GetSteps().size(), 1u);
    EXPECT_EQ(controller.GetTutoIndex(), std::nullopt);
}
