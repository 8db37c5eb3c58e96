// Developer tools: modes switched by marker files, the debug window's observer, and the search for
// the node that produced a component.

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLNodeSearch.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/tools/Debug/DebugWindow.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/indicators/AboutPanel.h"
#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

class Observer : public ISmartComponentListener
{
public:
    Observer() : ISmartComponentListener("observer") {}
    void SetSharedContext(SShared& ioShared) override { mShared = &ioShared; }
    SShared* mShared = nullptr;
};

class DeveloperTools : public ::testing::Test
{
protected:
    DeveloperTools()
    {
        for (const char* name : {"A", "B"})
        {
            auto& component = *components.emplace_back(std::make_unique<SmartComponent>(name));
            builder.GetShared().GetComponents()[name] = &component;
        }
    }

    size_t ListenersOf(const char* inName) { return builder.GetComponent(inName)->GetListeners().size(); }

    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    std::vector<std::unique_ptr<SmartComponent>> components;
    Testing::DeskBuilder builder{presets, midi, nullptr, 0};
};

TEST_F(DeveloperTools, ModesFollowTheirMarkerFiles)
{
    const std::filesystem::path folder =
        std::filesystem::path(Resources::GetInstance().GetProgramDataFolder()) / std::string(kVendorFolderName);
    ASSERT_FALSE(Resources::GetInstance().GetProgramDataFolder().empty());
    std::filesystem::create_directories(folder);
    const auto marker = folder / "i44checkmode.txt";
    std::filesystem::remove(marker);
    EXPECT_FALSE(UIBuilder::IsModeEnabled("i44check"));
    std::ofstream(marker).close();
    EXPECT_TRUE(UIBuilder::IsModeEnabled("i44check"));
    EXPECT_FALSE(UIBuilder::IsModeEnabled("i44chec"));
    std::filesystem::remove(marker);
    EXPECT_FALSE(UIBuilder::IsModeEnabled("i44check"));
}

TEST_F(DeveloperTools, TheDebugWindowObservesEveryComponentWhileOpen)
{
    builder.ToggleDebugWindow(true);
    ASSERT_NE(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(builder.GetDebugWindow()->getName(), "Debug Tool Window");
    EXPECT_EQ(builder.GetDebugWindow()->getBounds().getWidth(), 500);
    EXPECT_TRUE(builder.GetDebugWindow()->IsDeveloper());
    EXPECT_EQ(ListenersOf("A"), 1u);
    EXPECT_TRUE(builder.IsDebugObserved(builder.GetComponent("B")));

    builder.ToggleDebugWindow(false);
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(builder.GetDebugObserver(), nullptr);
    EXPECT_EQ(ListenersOf("A"), 0u);
    EXPECT_FALSE(builder.IsDebugObserved(builder.GetComponent("B")));

    // The window's close button closes it the same way.
    builder.OpenDebugWindow(false);
    builder.GetDebugWindow()->closeButtonPressed();
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);
    EXPECT_EQ(ListenersOf("B"), 0u);
}

TEST_F(DeveloperTools, TheAboutBoxIsTheGuisAboutPanelOrALoggedMiss)
{
    {
        Testing::LogCapture log;
        builder.OpenAboutBox();
        EXPECT_TRUE(log.Contains("[OpenAboutBox] No component called AboutPanel"));
    }
    // A component of that name that is no about panel is no about box either.
    SmartComponent impostor("AboutPanel");
    impostor.setVisible(false);
    builder.GetShared().GetComponents()["AboutPanel"] = &impostor;
    {
        Testing::LogCapture log;
        builder.OpenAboutBox();
        EXPECT_TRUE(log.Contains("No component called AboutPanel"));
        EXPECT_FALSE(impostor.isVisible());
    }
    // The about panel as the builder leaves a skin's: inside a smart parent, hidden ("hide") until shown.
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 200, 100);
    JuceVelmoraLib::AboutPanel about("AboutPanel");
    about.setBounds(0, 0, 100, 50);
    parent.addChildComponent(about);
    about.UpdateAfterChildrenLoading();
    ASSERT_FALSE(about.isVisible());
    builder.GetShared().GetComponents()["AboutPanel"] = &about;
    builder.OpenAboutBox();
    EXPECT_TRUE(about.isVisible());
    builder.GetShared().GetComponents().erase("AboutPanel");
}

TEST_F(DeveloperTools, AnAltClickOnAWatchedButtonLeavesItsStateAlone)
{
    JuceVelmoraLib::Button button("watched", true);
    button.setBounds(0, 0, 40, 20);
    button.SimulateHover(true);
    builder.GetShared().GetComponents()["watched"] = &button;
    const auto altUp = [&]
    {
        button.mouseUp(Velmora::Testing::MakeMouseEvent(button, {5.0f, 5.0f}, juce::ModifierKeys::altModifier));
        return button.IsToggled();
    };
    builder.OpenDebugWindow(false);
    EXPECT_FALSE(altUp());
    builder.ToggleDebugWindow(false);
    EXPECT_TRUE(altUp());
    builder.GetShared().GetComponents().erase("watched");
}

TEST_F(DeveloperTools, TheDebugWindowFollowsTheRootViewThatShowsTheTree)
{
    auto first = std::make_unique<BaseView>(&builder, nullptr, true);
    builder.OpenDebugWindow(false);
    ASSERT_NE(builder.GetDebugWindow(), nullptr);
    JuceVelmoraLib::Debug::DebugController& controller = builder.GetDebugWindow()->GetController();
    EXPECT_EQ(controller.GetBaseView(), first.get());

    // The host closes the editor and the debug window stays: its buttons then reach no view.
    first.reset();
    ASSERT_EQ(controller.GetBaseView(), nullptr);
    JuceVelmoraLib::Button& rebuild = controller.GetRebuildButton();
    controller.onSmartComponentClicked(&rebuild, Velmora::Testing::MakeMouseEvent(rebuild, {5.0f, 5.0f}));

    // The editor opened again shows the same tree: the window reaches the new view.
    BaseView second(&builder, nullptr, true);
    EXPECT_EQ(controller.GetBaseView(), &second);
    builder.ToggleDebugWindow(false);
}

TEST_F(DeveloperTools, ObserversAreExchangedNotAddedTwice)
{
    Observer first;
    Observer second;
    builder.SetComponentsObserver(&first);
    builder.SetComponentsObserver(&first);
    EXPECT_EQ(ListenersOf("A"), 1u);
    builder.SetComponentsObserver(&second);
    EXPECT_EQ(builder.GetComponent("A")->GetListeners(), (std::set<ISmartComponentListener*>{&second}));
    // The components observer works on the build's context; the debug observer is not handed it.
    EXPECT_EQ(second.mShared, &builder.GetShared());
    first.mShared = nullptr;
    builder.SetDebugObserver(&first);
    EXPECT_EQ(first.mShared, nullptr);
    EXPECT_EQ(ListenersOf("B"), 2u);
    EXPECT_FALSE(builder.IsDebugObserved(nullptr));
    builder.SetComponentsObserver(nullptr);
    builder.SetDebugObserver(nullptr);
    EXPECT_EQ(ListenersOf("B"), 0u);
}

// ---- Node search ----

class NodeSearch : public ::testing::Test
{
protected:
    NodeSearch()
    {
        folder = std::filesystem::canonical(temp.Path()).string() + "/";
        shared.SetSyntaxVersion(2);
        Write("main.xml", R"(<rootnode syntax_version="2"><constants/><components>
            <box title="knob:1"/><box/>
            <for src="I" from="1" to="3"><box title="row${I}"/></for>
            <for src="K" from="1" to="2"><for src="J" in="x,y"><box title="cell${K}${J}"/></for></for>
            <xmlfile_component filename="panel.xml"/><xmlfile_component filename="other.xml"/>
          </components></rootnode>)");
        Write(
            "panel.xml",
            R"(<rootnode><components><box title="inPanel"/><xmlfile_component filename="deep.xml"/></components></rootnode>)");
        Write("other.xml", R"(<rootnode><components><box title="inOther"/></components></rootnode>)");
        Write("deep.xml", R"(<rootnode><components><box title="deepest"/></components></rootnode>)");
    }

    void Write(const std::string& inName, const std::string& inText) { std::ofstream(folder + inName) << inText; }

    XMLUtils::FoundComponentNode Find(std::string_view inTitle, std::string_view inSection = "components")
    {
        return XMLUtils::FindComponentNodeInXMLFiles(folder, "main.xml", inTitle, inSection, holder, shared, false,
                                                     true);
    }

    Testing::TempFolder temp{"nodesearch"};
    std::string folder;
    xml_tools::XmlDocumentHolder holder;
    BasicShared shared;
};

TEST_F(NodeSearch, FindsTitlesDirectlyInLoopsAndInIncludedFiles)
{
    struct Case
    {
        std::string title;
        std::string raw;
        std::string file;
        std::map<std::string, std::string, std::less<>> loops;
    };
    const std::vector<Case> cases = {
        {"knob", "knob:1", "main.xml", {}},      {"row3", "row${I}", "main.xml", {{"I", "3"}}},
        {"inPanel", "inPanel", "panel.xml", {}}, {"inOther", "inOther", "other.xml", {}},
        {"deepest", "deepest", "deep.xml", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto found = Find(c.title);
        ASSERT_NE(found.node, nullptr);
        EXPECT_EQ(xml_tools::ValueOf(*found.node->first_attribute("title")), c.raw);
        EXPECT_EQ(found.fileName, c.file);
        EXPECT_EQ(found.loopValues, c.loops);
    }
    // Nested loops run on their own, so a title that needs both variables is never found; no loop
    // constant is left behind.
    EXPECT_EQ(Find("cell1x").node, nullptr);
    EXPECT_FALSE(shared.GetStringConstants().contains("J"));
    EXPECT_FALSE(shared.GetDoubleConstants().contains("I"));
    EXPECT_FALSE(shared.GetStringConstants().contains("I"));
    EXPECT_EQ(Find("nothing").node, nullptr);
    EXPECT_EQ(
        XMLUtils::FindComponentNodeInXMLFiles(folder, "missing.xml", "knob", "components", holder, shared, false, true)
            .node,
        nullptr);
}

TEST_F(NodeSearch, FilesThatIncludeEachOtherAreFollowedOnce)
{
    // A title that no file holds (a component made by code) ends the search instead of the host.
    Write(
        "ring-a.xml",
        R"(<rootnode><components><box title="inA"/><xmlfile_component filename="ring-b.xml"/></components></rootnode>)");
    Write(
        "ring-b.xml",
        R"(<rootnode><components><box title="inB"/><if constant="0"><xmlfile_component filename="ring-a.xml"/></if></components></rootnode>)");
    const auto search = [&](std::string_view inTitle)
    {
        return XMLUtils::FindComponentNodeInXMLFiles(folder, "ring-a.xml", inTitle, "components", holder, shared, false,
                                                     true);
    };
    EXPECT_EQ(search("View Component").node, nullptr);
    const auto found = search("inB");
    ASSERT_NE(found.node, nullptr);
    EXPECT_EQ(found.fileName, "ring-b.xml");
}

TEST_F(NodeSearch, SectionsAndEmptyTitles)
{
    // A section the file does not have searches the whole root; an empty title matches the first node
    // without one.
    EXPECT_NE(Find("knob", "nosuchsection").node, nullptr);
    const auto untitled = Find("");
    ASSERT_NE(untitled.node, nullptr);
    EXPECT_EQ(xml_tools::NameOf(*untitled.node), "components");
    const auto document = xml_tools::ParseString(R"(<a><b title="x"/><c><d title="x"/></c><d/></a>)");
    EXPECT_EQ(XMLUtils::FindAllNodesNamed(*document.GetFirstElement(), "d").size(), 2u);
    EXPECT_EQ(XMLUtils::FindNodeByTitle(document.GetFirstElement(), "x", shared),
              document.GetFirstElement()->first_node("b"));
}

} // namespace
