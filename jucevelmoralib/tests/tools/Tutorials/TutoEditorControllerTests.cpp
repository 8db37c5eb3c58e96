#include "jucevelmoralib/src/tools/Tutorials/TutoEditorController.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/tools/Tutorials/TutoZoneSelection.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>

using namespace Velmora;
using namespace Velmora::Tutorials;
using DeclarativeUI::SmartComponent;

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
    const auto path =
        Write(R"(<rootnode><category title="C"/><screen cond="next" title="1"/><screen cond="next" title="2"/>)"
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
    const auto path = Write(
        R"(<rootnode><screen cond="next" title="A"/><screen cond="next"><zone x="abc" y="1" w="2" h="3"/></screen>)"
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

// A file the tutorial plays opens here too: "offset-y" reads as the coordinates do.
TEST_F(TutoEditorTest, ZoneOffsetsReadAsIntegers)
{
    struct Row
    {
        const char* zone;
        std::optional<int> offset; // none: the screen fails and has no step
    };
    const Row rows[] = {
        {R"(parent="P" offset-y="12px")", 12},
        {R"(parent="P" offset-y=" -3")", -3},
        {R"(offset-y="7")", 0},
        {R"(parent="P")", 0},
        {R"(parent="P" offset-y="abc")", std::nullopt},
        {R"(parent="P" offset-y="99999999999")", std::nullopt},
    };
    std::string text = "<rootnode>";
    for (const Row& row : rows)
        text += std::string(R"(<screen cond="next"><zone x="1" y="2" w="3" h="4" )") + row.zone + "/></screen>";
    const auto path = Write(text + "</rootnode>");
    controller.LoadTutoFromPath(path);
    std::map<size_t, int> loaded;
    for (const auto& step : controller.GetSteps())
        loaded[step.mIndex] = step.mZones.at(0).mOffsetY;
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const auto found = loaded.find(i);
        EXPECT_EQ(found != loaded.end() ? std::optional<int>(found->second) : std::nullopt, rows[i].offset)
            << rows[i].zone;
    }
}

TEST_F(TutoEditorTest, MissingFileChangesNothing)
{
    const auto path = Write(R"(<rootnode><screen cond="next" title="A"/></rootnode>)");
    controller.LoadTutoFromPath(path);
    controller.LoadTutoFromPath((folder / "missing.xml").string());
    EXPECT_EQ(controller.GetSteps().size(), 1u);
    EXPECT_EQ(controller.GetTutoIndex(), std::nullopt);
}

// A rebuild of the GUI ends the build context while the editor stays open: the editor then resolves
// no name instead of reading the context that went.
TEST_F(TutoEditorTest, ABuildContextThatWentResolvesNothing)
{
    SmartComponent root{"root"};
    SmartComponent knob{"Knob"};
    auto shared = std::make_unique<DeclarativeUI::SShared>(&root, 0);
    shared->GetComponents()["Knob"] = &knob;
    controller.InitAfterAllGUILoaded(*shared);
    controller.LoadTutoFromPath(Write(R"(<rootnode><screen cond="next" listeners="Knob"/>)"
                                      R"(<screen cond="next" listeners="Knob"/></rootnode>)"));
    controller.SelectStep(0);
    ASSERT_EQ(controller.GetCurrentComponents(), (std::vector<SmartComponent*>{&knob}));

    shared.reset();
    controller.SelectStep(1);
    EXPECT_TRUE(controller.GetCurrentComponents().empty());
    EXPECT_EQ(controller.GetSignalRowComponent(0), nullptr);

    // The next build's context is followed again.
    DeclarativeUI::SShared rebuilt{&root, 0};
    rebuilt.GetComponents()["Knob"] = &knob;
    controller.SetShared(&rebuilt);
    controller.SelectStep(0);
    EXPECT_EQ(controller.GetCurrentComponents(), (std::vector<SmartComponent*>{&knob}));
}

namespace {

// An edited GUI of 400x300: "Toolbar_Container" on top, "Main Viewport" in the middle with a knob, and
// "Toolbar_bottom_BG" below; the components a step names are found in the shared registry.
class TutoEditorGui : public TutoEditorTest
{
protected:
    TutoEditorGui()
    {
        root.addChildComponent(zones);
        shared.GetComponents()["Tuto Zones"] = &zones;
        zones.AddListener(&controller);
        controller.SetZoneSelection(&zones);
        controller.InitAfterAllGUILoaded(shared);
        controller.AddObserver(&observer);
        controller.LoadTutoFromPath(
            Write(R"(<rootnode><screen cond="next" title="A" listeners="Knob" components="Gone">)"
                  R"(<signal dest="Play" slot="SwitchOff"/></screen></rootnode>)"));
    }

    // Owned by its parent's placement records, through which named parents are found.
    template <class T, class... Args> T& Add(SmartComponent& ioParent, juce::Rectangle<int> inBounds, Args&&... inArgs)
    {
        auto childOwned = std::make_unique<T>(std::forward<Args>(inArgs)...);
        auto* child = childOwned.get();
        child->setBounds(inBounds);
        ioParent.addAndMakeVisible(child);
        ioParent.AddSmartChild(std::move(childOwned));
        shared.GetComponents()[child->getName().toStdString()] = child;
        // As the toolbar has the builder do while the editor is open.
        child->AddListener(&controller);
        return *child;
    }

    const TutoEditor::StepController& Step() const { return controller.GetSteps().at(0); }

    SmartComponent root{"root"};
    // Sized before its children: a later resize places them again from their records.
    bool rootSized = (root.setBounds(0, 0, 400, 300), true);
    DeclarativeUI::SShared shared{&root, 0};
    SmartComponent& top = Add<SmartComponent>(root, {0, 0, 400, 40}, "Toolbar_Container");
    SmartComponent& viewport = Add<SmartComponent>(root, {0, 40, 400, 220}, "Main Viewport");
    SmartComponent& knob = Add<SmartComponent>(viewport, {50, 20, 30, 30}, "Knob");
    SmartComponent& bottom = Add<SmartComponent>(root, {0, 260, 400, 40}, "Toolbar_bottom_BG");
    JuceVelmoraLib::Button& play = Add<JuceVelmoraLib::Button>(root, {10, 10, 20, 20}, "Play", true);
    JuceVelmoraLib::Button& stop = Add<JuceVelmoraLib::Button>(root, {40, 10, 20, 20}, "Stop", true);
    TutoZoneSelection zones{"Tuto Zones"};
};

} // namespace

// Zones drawn on the current step and not stored yet stay with that step when another step is added
// or removed, as when another step is selected.
TEST_F(TutoEditorGui, DrawnZonesStayWithTheirStepWhenStepsAreAddedOrRemoved)
{
    const auto zone = [](const std::string& inId)
    {
        TutoZone made;
        made.mId = inId;
        made.mRect = {1, 2, 3, 4};
        return made;
    };
    const auto ids = [](const std::vector<TutoZone>& inZones)
    {
        std::vector<std::string> result;
        for (const auto& entry : inZones)
            result.push_back(entry.mId);
        return result;
    };
    zones.SetZones({zone("1")});
    controller.AddStep();
    EXPECT_TRUE(zones.GetZones().empty()) << "the new step has no zones";
    controller.SelectStep(0);
    EXPECT_EQ(ids(zones.GetZones()), (std::vector<std::string>{"1"}));

    zones.SetZones({zone("1"), zone("2")});
    controller.RemoveStep(controller.GetSteps().at(1).mIndex);
    EXPECT_EQ(ids(zones.GetZones()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ids(Step().mZones), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TutoEditorGui, ComponentModeClicksAddAndRemoveTheStepsComponents)
{
    EXPECT_EQ(controller.GetListenerName(), "Tuto Editor Listener") << "the name the widgets' listener logs show";
    EXPECT_EQ(controller.GetCurrentComponents(), (std::vector<SmartComponent*>{&knob}))
        << "the unknown name resolves to nothing";
    controller.SetEditMode(1);
    controller.UpdateHighlights();
    EXPECT_TRUE(knob.IsSelected());

    // A resolved listener: off, and out of the listeners; again: on, and into the components.
    const std::pair<bool, std::vector<std::string>> clicks[] = {{false, {"Gone"}}, {true, {"Gone", "Knob"}}};
    for (const auto& [selected, components] : clicks)
    {
        const int refreshes = observer.mRefreshes;
        controller.OnComponentClicked(&knob);
        EXPECT_EQ(knob.IsSelected(), selected);
        EXPECT_EQ(Step().mComponents, components);
        EXPECT_TRUE(Step().mListeners.empty());
        EXPECT_EQ(observer.mRefreshes, refreshes + 1);
    }
    controller.SetEditMode(0);
    controller.UpdateHighlights();
    EXPECT_FALSE(knob.IsSelected());
    EXPECT_FALSE(zones.isVisible());
    controller.SetEditMode(2);
    controller.UpdateHighlights();
    EXPECT_TRUE(zones.isVisible()) << "zones mode shows the drawing tool";
}

TEST_F(TutoEditorGui, SignalModeBindsButtonsToTheSelectedRow)
{
    ASSERT_EQ(controller.GetSignalRowComponent(0), &play);
    controller.SetEditMode(3);
    controller.SetSelectedSignalRow(1);
    controller.UpdateHighlights();
    EXPECT_FALSE(play.IsSelected()) << "only the selected row is highlighted";

    controller.OnComponentClicked(&knob);
    EXPECT_EQ(controller.GetSignalRowComponent(1), nullptr) << "not a button";
    auto& paramButton =
        Add<JuceVelmoraLib::IButton>(root, {70, 10, 20, 20}, "ParamButton", nullptr, std::vector<uint32_t>{});
    controller.OnComponentClicked(&paramButton);
    EXPECT_EQ(controller.GetSignalRowComponent(1), nullptr) << "a button control, but no Button";
    controller.OnComponentClicked(&play);
    EXPECT_EQ(controller.GetSignalRowComponent(1), nullptr) << "already in a row";

    controller.OnComponentClicked(&stop);
    EXPECT_EQ(controller.GetSignalRowComponent(1), &stop);
    EXPECT_EQ(Step().mSignals, (std::map<std::string, int32_t>{{"Play", 2}, {"Stop", 1}}));
    EXPECT_TRUE(stop.IsSelected());
    controller.OnComponentClicked(&stop);
    EXPECT_EQ(controller.GetSignalRowComponent(1), nullptr);
    EXPECT_EQ(Step().mSignals, (std::map<std::string, int32_t>{{"Play", 2}}));
    EXPECT_FALSE(stop.IsSelected());

    // A deleted destination leaves its row.
    controller.onSmartComponentDeleted(&play);
    EXPECT_EQ(controller.GetSignalRowComponent(0), nullptr);
}

TEST_F(TutoEditorGui, ZonesGetParentsByNameOrPlace)
{
    const auto zone = [](juce::Rectangle<int> inRect, const std::string& inParent = {})
    {
        TutoZone made;
        made.mRect = inRect;
        made.mScaledRect = inRect;
        made.mParent = inParent;
        return made;
    };
    zones.SetZones({zone({60, 70, 10, 10}, "Knob"), zone({0, 5, 50, 10}), zone({0, 265, 50, 30}),
                    zone({0, 100, 50, 10}), zone({0, 0, 5, 5}, "Nowhere")});
    controller.ResolveZoneParents();
    const std::pair<SmartComponent*, int32_t> expected[] = {
        {&knob, 10}, {&top, 5}, {&bottom, 5}, {&viewport, 60}, {nullptr, 0}};
    const auto& resolved = Step().mZones;
    ASSERT_EQ(resolved.size(), std::size(expected)) << "stored into the current step";
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        EXPECT_EQ(resolved[i].mParentComponent, expected[i].first) << i;
        EXPECT_EQ(resolved[i].mOffsetY, expected[i].second) << i;
    }
    EXPECT_TRUE(resolved[1].mParent.empty()) << "a parent chosen by place keeps no name";
}

TEST_F(TutoEditorGui, ClosingTheEditorLeavesNoOverlay)
{
    auto owned = std::make_unique<TutoEditorController>();
    owned->SetZoneSelection(&zones);
    owned->InitAfterAllGUILoaded(shared);
    owned->LoadTutoFromPath(Write(R"(<rootnode><screen cond="next" components="Knob"/></rootnode>)"));
    owned->SetEditMode(1);
    owned->UpdateHighlights();
    zones.setVisible(true);
    ASSERT_TRUE(knob.IsSelected());
    owned.reset();
    EXPECT_FALSE(knob.IsSelected());
    EXPECT_FALSE(zones.isVisible());
}
