// Shared components through whole builds: the tooltip display and the message manager (stand-ins,
// then the real classes), sample memories, the colour picker, and the state-refresh hook.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SharedObjects.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/ColorSelector.h"
#include "jucevelmoralib/src/widgets/status/AutoScrollLabel.h"
#include "jucevelmoralib/src/widgets/status/MessageManager.h"
#include "jucevelmoralib/src/widgets/status/Tooltips.h"
#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"
#include "jucevelmoralib/src/widgets/waveform/SampleViewers.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

// What the stand-ins saw. It outlives the builders and the roots, so that stand-ins destroyed with a
// root still leave their trace.
struct Journal
{
    std::vector<std::string> events;
};

class StandInMessageManager : public SmartComponent, public IHostedAware
{
public:
    StandInMessageManager(Journal& ioJournal, int inNumber)
        : SmartComponent("Message Manager"), mJournal(ioJournal), mNumber(inNumber)
    {
    }
    ~StandInMessageManager() override { mJournal.events.push_back("mm" + std::to_string(mNumber) + " destroyed"); }
    void SetHosted(bool inHosted) override { hosted = inHosted; }
    void RefreshState() override
    {
        mJournal.events.push_back(
            "mm" + std::to_string(mNumber) + " refreshed in " +
            (getParentComponent() != nullptr ? getParentComponent()->getName().toStdString() : "-"));
    }
    bool hosted = false;

private:
    Journal& mJournal;
    int mNumber;
};

class StandInTextTooltips : public ITextTooltipListener
{
public:
    explicit StandInTextTooltips(juce::Component& inDisplay)
        : ITextTooltipListener("Tooltip_Listener"), display(inDisplay)
    {
    }
    void Watch(SmartComponent& ioComponent) override { watched.insert(ioComponent.getName().toStdString()); }
    void HideTooltip() override { ++hidden; }
    juce::Component& display;
    std::set<std::string> watched;
    int hidden = 0;
};

class StandInMemory : public ISampleMemory
{
public:
    StandInMemory(std::string inTag, int32_t inIndex) : tag(std::move(inTag)), index(inIndex) {}
    int32_t GetMemoryIndex() const override { return index; }
    std::string tag;
    int32_t index;
};

// Creates the stand-ins; "probe" widgets record when their hooks run.
class SharedBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    SharedBuilder(Journal& ioJournal, JuceVelmoraLib::IPresetManager& inPresets,
                  JuceVelmoraLib::IMidiAssignmentManager& inMidi, SmartComponent* inRoot)
        : WithFakeParameters(inPresets, inMidi, inRoot, 0), journal(ioJournal)
    {
    }

    Journal& journal;
    bool textTooltips = true;
    int messageManagers = 0;

protected:
    // Test displays have no window manager, which a desktop window needs.
    ColorSelectorPart CreateColorSelector() override { return std::make_unique<JuceVelmoraLib::ColorSelector>(false); }
    std::unique_ptr<juce::Component> CreateTooltipDisplay() override
    {
        return std::make_unique<juce::Component>("Tooltip");
    }
    std::unique_ptr<ITextTooltipListener> CreateTextTooltipManager(juce::Component& inDisplay) override
    {
        return textTooltips ? std::make_unique<StandInTextTooltips>(inDisplay) : nullptr;
    }
    ParamTooltipManagerPart CreateParamTooltipManager(SmartComponent&) override
    {
        return std::make_unique<ParamTooltipManager>();
    }
    std::unique_ptr<SmartComponent> CreateMessageManager(const XmlNode& inNode) override
    {
        if (const auto* parent = inNode.first_attribute("parent"))
            SetMessageManagerParent(std::string(xml_tools::ValueOf(*parent)));
        return std::make_unique<StandInMessageManager>(journal, ++messageManagers);
    }
    std::unique_ptr<ISampleMemory> CreateSampleMemory(std::string_view inTag, const XmlNode& inNode) override
    {
        return std::make_unique<StandInMemory>(std::string(inTag),
                                               XMLUtils::GetIntAttribute("index", &inNode, 0, XMLUtils::kNoIntMaximum));
    }
    std::unique_ptr<SmartComponent> CreateProductWidget(const XmlNode& inNode, const std::string& inName) override;
};

class Probe : public SmartComponent
{
public:
    Probe(const std::string& inName, Journal& ioJournal) : SmartComponent(inName), mJournal(ioJournal) {}
    void InitAfterBuild() override { Record("built"); }
    void RefreshState() override { Record("refreshed"); }

private:
    void Record(const std::string& inWhat)
    {
        mJournal.events.push_back(getName().toStdString() + " " + inWhat + " with " +
                                  std::to_string(getNumChildComponents()) + " children");
    }
    Journal& mJournal;
};

std::unique_ptr<SmartComponent> SharedBuilder::CreateProductWidget(const XmlNode& inNode, const std::string& inName)
{
    if (xml_tools::NameOf(inNode) == "probe")
        return std::make_unique<Probe>(inName, journal);
    return UIBuilder::CreateProductWidget(inNode, inName);
}

class SharedComponents : public ::testing::Test
{
protected:
    SharedComponents()
    {
        folder = std::filesystem::canonical(temp.Path());
        Resources::GetInstance().AddNewResourcesPath(folder.string());
        builder.GetShared().mResourcesFolder = folder.string();
        root.setSize(400, 300);
    }

    // Builds a description with these shared components and components.
    bool Build(const std::string& inShared, const std::string& inComponents = {}, UIBuilder* ioBuilder = nullptr)
    {
        const auto path = folder / "gui.xml";
        std::ofstream(path, std::ios::binary) << R"(<rootnode syntax_version="2"><sharedcomponents>)" << inShared
                                              << R"(</sharedcomponents><components x="0" y="0" w="400" h="300">)"
                                              << inComponents << "</components></rootnode>";
        return (ioBuilder != nullptr ? *ioBuilder : builder).BuildUIFromXML(path.string(), nullptr);
    }

    StandInTextTooltips* TextTooltips() { return dynamic_cast<StandInTextTooltips*>(builder.GetTextTooltipManager()); }

    Testing::TempFolder temp{"sharedcomponents"};
    std::filesystem::path folder;
    Journal journal;
    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    SharedBuilder builder{journal, presets, midi, &root};
};

TEST_F(SharedComponents, TextTooltipAndMessageManagerInEitherOrder)
{
    ASSERT_FALSE(Build("<text_tooltip/><messagemanager/>"));
    EXPECT_NE(builder.GetLastError().find("Can't have both \"text_tooltip\" and \"messagemanager\"."),
              std::string::npos)
        << builder.GetLastError();

    // The other way round the tooltip display replaces the message manager's text tooltips; the
    // parameter tooltips stay with the message manager, which is placed, registered and refreshed.
    builder.GetShared().mHosted = true;
    ASSERT_TRUE(Build("<messagemanager/><text_tooltip/>")) << builder.GetLastError();
    auto* manager = dynamic_cast<StandInMessageManager*>(builder.GetMessageManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->hosted);
    EXPECT_EQ(manager->getParentComponent(), &root);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(root.GetChild("Message Manager", false), manager);
    EXPECT_EQ(builder.GetComponent("Message Manager"), manager);
    ASSERT_NE(TextTooltips(), nullptr);
    EXPECT_EQ(TextTooltips()->display.getName(), "Tooltip");
    EXPECT_EQ(builder.GetShared().mTextTooltipListener, TextTooltips());
    EXPECT_NE(builder.GetParamTooltipManager(), nullptr);
    EXPECT_EQ(builder.GetShared().mParamTooltipListener, builder.GetParamTooltipManager());
    EXPECT_EQ(builder.journal.events, (std::vector<std::string>{"mm1 refreshed in root"}));
}

TEST_F(SharedComponents, WidgetsWithATooltipTextAreWatched)
{
    ASSERT_TRUE(Build("<messagemanager/>", R"(<label title="a" x="0" y="0" w="10" h="10" tooltip="Cutoff"/>
        <label title="b" x="0" y="10" w="10" h="10"/>)"))
        << builder.GetLastError();
    ASSERT_NE(TextTooltips(), nullptr);
    EXPECT_EQ(TextTooltips()->display.getName(), "Message Manager");
    EXPECT_EQ(TextTooltips()->watched, (std::set<std::string>{"a"}));
    EXPECT_TRUE(builder.GetComponent("a")->GetListeners().contains(TextTooltips()));
    EXPECT_TRUE(builder.GetComponent("b")->GetListeners().empty());
}

TEST_F(SharedComponents, MessageManagerPlacementAndReplacement)
{
    // Under a named parent.
    ASSERT_TRUE(Build(R"(<messagemanager parent="panel"/>)", R"(<label title="panel" x="0" y="0" w="10" h="10"/>)"))
        << builder.GetLastError();
    EXPECT_EQ(builder.GetMessageManager()->getParentComponent(), builder.GetComponent("panel"));

    Journal otherJournal;
    SmartComponent other{"other"};
    SharedBuilder unknownParent(otherJournal, presets, midi, &other);
    ASSERT_FALSE(Build(R"(<messagemanager parent="nope"/>)", {}, &unknownParent));
    EXPECT_NE(unknownParent.GetLastError().find("Couldn't find component nope (parent of messagemanager)"),
              std::string::npos)
        << unknownParent.GetLastError();

    // Without text tooltips a second message manager is allowed: it replaces the first, and the
    // registry follows it.
    Journal thirdJournal;
    SmartComponent third{"third"};
    SharedBuilder twice(thirdJournal, presets, midi, &third);
    twice.textTooltips = false;
    ASSERT_TRUE(Build("<messagemanager/><messagemanager/>", {}, &twice)) << twice.GetLastError();
    EXPECT_EQ(twice.journal.events, (std::vector<std::string>{"mm1 destroyed", "mm2 refreshed in third"}));
    EXPECT_EQ(twice.GetComponent("Message Manager"), twice.GetMessageManager());
}

TEST_F(SharedComponents, TheMessageManagerTakesTheRootViewsScale)
{
    // At a larger resolution the help texts grow with the rest of the editor, wherever the manager is placed.
    JuceVelmoraLib::VelmoraContext context;
    context.mUIScale = 1.5f;
    for (const char* parent : {"", R"( parent="panel")"})
    {
        SmartComponent scaledRoot{"scaled"};
        scaledRoot.setSize(400, 300);
        scaledRoot.SetContext(&context);
        Testing::WithFakeParameters<UIBuilder> plain(presets, midi, &scaledRoot, 0);
        ASSERT_TRUE(
            Build(std::string(R"(<messagemanager x="0" y="0" w="400" h="20" text-fontsize="10")") + parent + "/>",
                  R"(<label title="panel" x="0" y="0" w="10" h="10"/>)", &plain))
            << plain.GetLastError();
        auto* manager = dynamic_cast<JuceVelmoraLib::MessageManager*>(plain.GetMessageManager());
        ASSERT_NE(manager, nullptr);
        EXPECT_FLOAT_EQ(manager->GetScale(), 1.5f) << parent;
        EXPECT_FLOAT_EQ(manager->GetTextPart().GetFontSize(), 15.0f) << parent;
    }
}

TEST_F(SharedComponents, AnUnplacedMessageManagerLeavesTheRegistryWithIt)
{
    const auto path = folder / "part.xml";
    std::ofstream(path)
        << R"(<rootnode><sharedcomponents><messagemanager/></sharedcomponents><components/></rootnode>)";
    auto given = xml_tools::ParseString(R"(<components x="0" y="0" w="400" h="300"/>)");
    // A given components element builds a part: the message manager is kept, not placed.
    ASSERT_TRUE(builder.BuildUIFromXML(path.string(), given.GetFirstElement())) << builder.GetLastError();
    EXPECT_EQ(builder.GetMessageManager()->getParentComponent(), nullptr);
    EXPECT_EQ(builder.GetComponent("Message Manager"), builder.GetMessageManager());

    ASSERT_TRUE(Build("")) << builder.GetLastError();
    EXPECT_EQ(builder.journal.events, (std::vector<std::string>{"mm1 destroyed"}));
    EXPECT_EQ(builder.GetComponent("Message Manager"), nullptr);
    EXPECT_EQ(builder.GetMessageManager(), nullptr);
    EXPECT_EQ(builder.GetTextTooltipManager(), nullptr);
    EXPECT_EQ(builder.GetShared().mTextTooltipListener, nullptr);
}

TEST_F(SharedComponents, SampleMemoriesInDocumentOrderFoundByIndex)
{
    ASSERT_TRUE(Build(R"(<multi_sample_memory index="1"/><swappable_sample_memory index="2"/>
        <multi_sample_memory index="2"/>)"))
        << builder.GetLastError();
    ASSERT_EQ(builder.GetShared().mSampleMemories.size(), 3u);

    struct Case
    {
        const char* element;
        const char* tag; // of the memory found; empty for none
        int32_t index;
    };
    const Case cases[] = {
        {R"(<v memory-index="1"/>)", "multi_sample_memory", 1},
        {R"(<v memory-index="1+1"/>)", "swappable_sample_memory", 2}, // the first with the index
        {R"(<v predefined-style="S"/>)", "multi_sample_memory", 1},
        {R"(<v memory-index="3"/>)", "", 0},
    };
    const auto style = xml_tools::ParseString(R"(<style memory-index="1"/>)");
    builder.GetShared().GetStyles()["S"] = style.GetFirstElement();
    for (const Case& c : cases)
    {
        const auto element = xml_tools::ParseString(c.element);
        const auto* memory = dynamic_cast<const StandInMemory*>(builder.GetSampleMemory(*element.GetFirstElement()));
        if (*c.tag == '\0')
            EXPECT_EQ(memory, nullptr) << c.element;
        else
        {
            ASSERT_NE(memory, nullptr) << c.element;
            EXPECT_EQ(memory->tag, c.tag) << c.element;
            EXPECT_EQ(memory->index, c.index) << c.element;
        }
    }
    const auto missing = xml_tools::ParseString("<v/>");
    EXPECT_NE(ThrownText([&] { builder.GetSampleMemory(*missing.GetFirstElement()); }).find("memory-index"),
              std::string::npos);
    builder.GetShared().GetStyles().clear();
}

TEST_F(SharedComponents, ThePlainBuilderMakesTheSampleMemories)
{
    SmartComponent plainRoot{"plain"};
    Testing::WithFakeParameters<UIBuilder> plain(presets, midi, &plainRoot, 0);
    plain.generator.mParams[21] = {"path", {}, 0.0f, 0.0f, 256};
    // "listen-slot" takes its text constants before "all" is recognised; its expression takes the
    // numeric ones.
    plain.GetShared().GetStringConstants()["EVERY_SLOT"] = "all";
    plain.GetShared().GetDoubleConstants()["ONE"] = 1.0;
    ASSERT_TRUE(Build(
        R"(<multi_sample_memory title="M" memory-index="4"><multiple_params param="21" title="sample-path-1"/></multi_sample_memory><dialog_midi_assign/>)",
        R"(<sampleviewer title="Outline" x="0" y="0" w="100" h="40" memory-index="4" listen-slot="0"/>
                         <discretesampleviewer title="Bars" x="0" y="40" w="100" h="40" memory-index="5" listen-slot="all"/>
                         <sampleviewer title="Every" x="0" y="80" w="100" h="40" memory-index="4" listen-slot="${EVERY_SLOT}"/>
                         <sampleviewer title="Second" x="0" y="120" w="100" h="40" memory-index="4" listen-slot="ONE*2-1"/>
                         <sampleviewer title="Far" x="0" y="160" w="100" h="40" memory-index="4" listen-slot="1e300"/>)",
        &plain))
        << plain.GetLastError();
    ASSERT_EQ(plain.GetShared().mSampleMemories.size(), 1u);
    auto* memory = dynamic_cast<JuceVelmoraLib::MultiSampleMemory*>(plain.GetShared().mSampleMemories[0]);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetMemoryIndex(), 4);
    // The viewers find their memory by its index; an index no memory has leaves a viewer without one.
    auto* outline = dynamic_cast<JuceVelmoraLib::SampleViewer*>(plain.GetComponent("Outline"));
    auto* bars = dynamic_cast<JuceVelmoraLib::DiscreteSampleViewer*>(plain.GetComponent("Bars"));
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(outline->GetMemory(), memory);
    EXPECT_EQ(outline->GetListenedSlot(), 0);
    EXPECT_EQ(bars->GetMemory(), nullptr);
    EXPECT_EQ(bars->GetListenedSlot(), -1);
    // A slot beyond an int is held at its end: it names no slot.
    for (const auto& [name, slot] :
         {std::pair{"Every", int64_t{-1}}, std::pair{"Second", int64_t{1}}, std::pair{"Far", int64_t{2147483647}}})
    {
        auto* viewer = dynamic_cast<JuceVelmoraLib::SampleViewer*>(plain.GetComponent(name));
        ASSERT_NE(viewer, nullptr) << name;
        EXPECT_EQ(viewer->GetListenedSlot(), slot) << name;
    }
}

TEST_F(SharedComponents, ThePlainBuilderMakesTheRealDisplaysAndManagers)
{
    SmartComponent plainRoot{"plain"};
    plainRoot.setSize(400, 300);
    Testing::WithFakeParameters<UIBuilder> plain(presets, midi, &plainRoot, 0);
    // The description mode is an int as the builder reads one: an expression.
    ASSERT_TRUE(Build(R"(<messagemanager x="0" y="280" w="400" h="20" show-description="1 + 1" popup-active="0"/>)", {},
                      &plain))
        << plain.GetLastError();
    auto* manager = dynamic_cast<JuceVelmoraLib::MessageManager*>(plain.GetMessageManager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getName(), "Message Manager");
    EXPECT_EQ(manager->getParentComponent(), &plainRoot);
    EXPECT_EQ(manager->GetDescriptionMode(), 2);
    EXPECT_FALSE(manager->IsPopupActive());
    EXPECT_EQ(plain.GetParamTooltipManager()->GetDisplay(), manager);
    EXPECT_NE(dynamic_cast<TextTooltipManager*>(plain.GetTextTooltipManager()), nullptr);

    // The description label is found once the whole GUI is built.
    SmartComponent labelRoot{"labelled"};
    labelRoot.setSize(400, 300);
    Testing::WithFakeParameters<UIBuilder> labelled(presets, midi, &labelRoot, 0);
    ASSERT_TRUE(Build(R"(<messagemanager x="0" y="0" w="400" h="20"/>)",
                      R"(<autoscroll-label title="Toolbar_bottom_Description" x="0" y="280" w="100" h="20"/>)",
                      &labelled))
        << labelled.GetLastError();
    auto* described = dynamic_cast<JuceVelmoraLib::MessageManager*>(labelled.GetMessageManager());
    ASSERT_NE(described, nullptr);
    ASSERT_NE(described->GetDescriptionLabel(), nullptr);
    described->SetMessage("Cutoff");
    EXPECT_EQ(described->GetDescriptionLabel()->GetText(), "Cutoff");

    SmartComponent bubbleRoot{"bubble"};
    Testing::WithFakeParameters<UIBuilder> bubble(presets, midi, &bubbleRoot, 0);
    ASSERT_TRUE(Build("<text_tooltip/>", {}, &bubble)) << bubble.GetLastError();
    auto* text = dynamic_cast<TextTooltipManager*>(bubble.GetTextTooltipManager());
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetBubble(), nullptr);
    EXPECT_EQ(bubble.GetMessageManager(), nullptr);
}

TEST_F(SharedComponents, RefreshStateRunsOnceTheChildrenAreBuilt)
{
    ASSERT_TRUE(Build("", R"(<probe title="outer" x="0" y="0" w="100" h="100">
        <probe title="inner" x="0" y="0" w="10" h="10"/><label title="l" x="0" y="20" w="10" h="10"/></probe>)"))
        << builder.GetLastError();
    EXPECT_EQ(builder.journal.events,
              (std::vector<std::string>{"inner built with 0 children", "inner refreshed with 0 children",
                                        "outer built with 2 children", "outer refreshed with 2 children"}));
}

TEST_F(SharedComponents, ColourPickerWindow)
{
    ASSERT_TRUE(Build("<color_selector/>")) << builder.GetLastError();
    JuceVelmoraLib::ColorSelector* picker = builder.GetColorSelector();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getName(), "Color Selector : MyColor");
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->isResizable());
    EXPECT_EQ(picker->getWidth(), 400);
    EXPECT_EQ(picker->getHeight(), 200);
    EXPECT_EQ(picker->GetSelector().getWidth(), 400);
    EXPECT_EQ(picker->GetSelector().getHeight(), 400);
    EXPECT_EQ(picker->getContentComponent(), &picker->GetSelector());
    EXPECT_EQ(picker->GetColours().size(), 1u);
    EXPECT_EQ(picker->GetCurrentIndex(), 0);
    DeclarativeUI::SignalInfo info;
    EXPECT_TRUE(picker->GetSignal("ColorChanged", info));
    EXPECT_EQ(info.type, DeclarativeUI::e_void_void);

    // A second element replaces the window.
    juce::Component::SafePointer<juce::Component> first(picker);
    ASSERT_TRUE(Build("<color_selector/>")) << builder.GetLastError();
    EXPECT_EQ(first.getComponent(), nullptr);
    EXPECT_NE(builder.GetColorSelector(), nullptr);
}

} // namespace
