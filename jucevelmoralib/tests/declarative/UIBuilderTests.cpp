// The build driver: description files in the resources folder, constants and macros, templates and
// their files, components attached and registered, errors that keep what was built.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/Skin/VelmoraImageManager.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "jucevelmoralib/tests/declarative/BuilderTestSupport.h"
#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

using RecordingPresetManager = Testing::RecordingPreferences;

// A component that draws a view's OpenGL background.
class BackgroundBox : public SmartComponent, public IOpenGLBackgroundRenderer
{
public:
    using SmartComponent::SmartComponent;
    void Render() override {}
};

// Builds every "box" leaf of the components as a plain component, a "background" leaf as one that
// draws a background; a "fail" leaf throws.
class TestBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

    std::string GetProductName() const override { return "Product"; }

    std::vector<std::string> skins;
    std::vector<std::string> actions;

protected:
    void DiscoverSkins() override
    {
        for (const auto& skin : skins)
            GetShared().mSkins.push_back({skin, {}, {}});
    }
    bool BuildComponentsNode(const XmlNode& inNode, SmartComponent& ioParent, int32_t) override
    {
        UIBuilderUtils::ForEachNode(inNode, GetShared(), {},
                                    [&](const XmlNode& inChild)
                                    {
                                        if (xml_tools::NameOf(inChild) == "fail")
                                            VELMORA_THROW("reader failed");
                                        const std::string name =
                                            XMLUtils::GetStringAttribute(GetShared(), "name", &inChild, nullptr, "");
                                        std::unique_ptr<SmartComponent> widget;
                                        if (xml_tools::NameOf(inChild) == "background")
                                            widget = std::make_unique<BackgroundBox>(name);
                                        else
                                            widget = std::make_unique<SmartComponent>(name);
                                        AttachComponent(ioParent, std::move(widget), &inChild);
                                    });
        return true;
    }
    bool BuildActionNode(const XmlNode& inNode) override
    {
        actions.push_back(XMLUtils::GetStringAttribute(GetShared(), "title", &inNode, nullptr, ""));
        return true;
    }
};

class Builder : public ::testing::Test
{
protected:
    Builder()
    {
        folder = std::filesystem::canonical(temp.Path());
        Resources::GetInstance().AddNewResourcesPath(folder.string());
        std::filesystem::create_directories(folder / "gui");
        root.setSize(400, 300);
        builder.GetShared().mResourcesFolder = folder.string();
    }

    std::string Write(const std::string& inName, const std::string& inText)
    {
        const auto path = folder / inName;
        std::ofstream(path, std::ios::binary) << inText;
        return path.string();
    }

    // Reads the constants node of the text through the builder (predefined macros set).
    std::pair<bool, int32_t> Constants(const std::string& inXml, bool inPredefined = true)
    {
        document = xml_tools::ParseString(inXml);
        return builder.BuildConstantsAndMacrosNode(document.GetFirstElement(), inPredefined);
    }

    double Double(const std::string& inName) { return builder.GetShared().GetDoubleConstants().at(inName); }
    std::string Text(const std::string& inName) { return builder.GetShared().GetStringConstants().at(inName); }

    Testing::TempFolder temp{"uibuilder"};
    std::filesystem::path folder;
    RecordingPresetManager presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    TestBuilder builder{presets, midi, &root, 0};
    xml_tools::XmlDocumentHolder document;
};

TEST_F(Builder, ConstantsAreDefinedInDocumentOrder)
{
    builder.GetShared().SetSyntaxVersion(2);
    EXPECT_TRUE(Constants(R"(<constants><double name="W" value="100"/><double name="W2" value="W*2"/>
        <color name="C" value="#FF0000"/><string name="S" value="${PRODUCT_NAME}!" ignore-if-exists="1"/>
        <double name="W" value="5" ignore-if-exists="1"/><number name="N" value="1"/><double name="_3D" value="3"/>
        </constants>)")
                    .first == false);
    EXPECT_EQ(Double("W2"), 200);
    EXPECT_EQ(Double("W"), 100);
    EXPECT_EQ(Double("_3D"), 3);
    EXPECT_EQ(builder.GetShared().GetColourConstants().at("C"), 0xFFFF0000u);
    EXPECT_EQ(Double("__HOSTED__"), 0);
    EXPECT_FALSE(builder.GetShared().GetDoubleConstants().contains("INSTRUMENTS_NB"));
    presets.SetPresetBrowserController(std::make_unique<JuceVelmoraLib::PresetBrowserController>(
        "db.db3", &presets, std::vector<std::string>{"13", " 30"}));
    builder.GetShared().mHosted = true;
    Constants("<constants/>");
    EXPECT_EQ(Double("INSTRUMENTS_NB"), 3);
    EXPECT_EQ(Double("VARIATIONS_NB"), 2);
    EXPECT_EQ(Double("__HOSTED__"), 1);
    EXPECT_EQ(Text("PRODUCT_NAME"), "Product");
    EXPECT_EQ(Text("S"), "Product!");
    // A product's browser lists instrument names: they count as their keys, unknown names count nothing.
    presets.SetPresetBrowserController(std::make_unique<JuceVelmoraLib::PresetBrowserController>(
        "db.db3", &presets,
        std::vector<std::string>{std::string(JuceVelmoraLib::GetInstrumentNameFromKey(13, true)),
                                 std::string(JuceVelmoraLib::GetInstrumentNameFromKey(30, true)), "No Such Synth"}));
    Constants("<constants/>");
    EXPECT_EQ(Double("INSTRUMENTS_NB"), 4);
    EXPECT_EQ(Double("VARIATIONS_NB"), 2);

    struct Case
    {
        const char* node;
        const char* error;
    };
    const Case cases[] = {
        {R"(<double name="V2" value="V*2"/><double name="V" value="1"/>)", "Unknown constant: V"},
        {R"(<double name="W" value="1" ignore-if-exists="true"/>)", "Double constant Walready exists !"},
        {R"(<string name="BLOCK_IDX" value="1"/>)", "Constant BLOCK_IDX is reserved by ParamBlockSelector."},
        {R"(<string name="3D" value="1"/>)", "Constants can't begin with a '-' or a number: 3D"},
        {R"(<double name="-1" value="1"/>)", "Constants can't begin with a '-' or a number: -1"},
        {R"(<double value="1"/>)", "Attribute (name) required not defined"},
        {R"(<string name="T"/>)", "Attribute (value) required not defined"},
    };
    // The evaluator's message goes on with the expression; the beginning is what matters.
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText([&] { Constants(std::string("<constants>") + c.node + "</constants>"); })
                      .substr(0, std::string_view(c.error).size()),
                  c.error)
            << c.node;
    // The reserved name is exact in this syntax.
    Constants(R"(<constants><string name="IDX" value="i"/></constants>)");
    EXPECT_EQ(Text("IDX"), "i");
}

TEST_F(Builder, BareNamesMustNotContainEachOther)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<string name="PRODUCT" value="p"/>)",
         "Conflict in constant names (one is a substring of the other): PRODUCT vs PRODUCT_NAME "},
        {R"(<string name="IDX" value="i"/>)",
         "Constant IDX conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
        {R"(<string name="BLOCK_IDX" value="i"/>)",
         "Constant BLOCK_IDX conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
    };
    for (const auto& [node, error] : cases)
        EXPECT_EQ(ThrownText([&, &node = node] { Constants(std::string("<constants>") + node + "</constants>"); }),
                  error)
            << node;
    // Numbers have no such rule.
    Constants(R"(<constants><double name="IDX" value="1"/><double name="IDX2" value="2"/></constants>)");
    EXPECT_EQ(Double("IDX2"), 2);
}

TEST_F(Builder, ParameterChosenConstants)
{
    builder.GetShared().SetSyntaxVersion(2);
    builder.generator.mParams[3] = {"Mode", {"a", "b", "c"}, 0.0f, 0.0f, 0, 1};
    Constants(R"(<constants><double name="D" param="3"><v val="10"/><v val="20"/><v val="30"/></double>
                 <string name="S" param="3"><v val="x"/><v val="${PRODUCT_NAME}"/><v val="z"/></string></constants>)");
    EXPECT_EQ(Double("D"), 20);
    EXPECT_EQ(Text("S"), "Product");
    // A written string constant takes the value expansion: an item list becomes the items; a value
    // chosen by the parameter is substituted only.
    Constants(R"xml(<constants><string name="L" value="item_list(3)"/>
                 <string name="M" param="3"><v val="a"/><v val="item_list(3)"/><v val="c"/></string></constants>)xml");
    EXPECT_EQ(Text("L"), "a,b,c");
    EXPECT_EQ(Text("M"), "item_list(3)");
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Constants(
                    R"(<constants><double name="E" param="3"><v val="1"/><v val="2"/><v val="3"/><v val="4"/></double></constants>)");
            }),
        "Number of values node of constant E doesn't match with nb of discrete values of param Mode : 4 vs 3 ");
    EXPECT_EQ(
        ThrownText([&] { Constants(R"(<constants><double name="F" param="3"><v/><v/><v/></double></constants>)"); }),
        "Attribute (val) required not defined");
}

TEST_F(Builder, SkinAndSizeMacros)
{
    builder.GetShared().SetSyntaxVersion(2);
    {
        Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kNotice);
        Constants(R"(<constants><string name="__SKIN__" value="Dark"/></constants>)");
        EXPECT_TRUE(
            log.Contains("[UIBuilder] Found __SKIN__ macro definition but no skins are available. Let's ignore it."));
        EXPECT_FALSE(builder.GetShared().GetStringConstants().contains("__SKIN__"));
    }
    builder.GetShared().mSkins = {{"Dark", {}, {}}, {"Light", {}, {}}};
    EXPECT_EQ(ThrownText([&] { Constants(R"(<constants><string name="__SKIN__" value="Blue"/></constants>)"); }),
              "[UIBuilder] Default value for __SKIN__ macro is not a valid skin (Blue)");
    builder.GetShared().mCurrentSkin.clear();
    builder.GetShared().GetStringConstants().erase("__SKIN__");
    Constants(
        R"(<constants><string name="__SKIN__" value="Light"/><string name="__SKIN__" value="Blue"/></constants>)");
    EXPECT_EQ(Text("__SKIN__"), "Light");
    EXPECT_EQ(presets.mPreferences.at("0/__SKIN__"), "Light");

    builder.generator.mParams[12] = {"GUI Size", {"90%", "100%"}, 0.0f, 0.0f, 0, 1, "100%"};
    Constants(R"(<constants><string name="__SIZE__" param="12"/></constants>)");
    EXPECT_EQ(builder.GetCurrentSize(), "100%");
    EXPECT_EQ(builder.GetSizeParamId(), 12u);
    EXPECT_FALSE(builder.GetShared().GetStringConstants().contains("__SIZE__"));
}

TEST_F(Builder, BuildsADescriptionWithIncludedFilesAndTemplates)
{
    Write("gui/more.xml",
          R"(<rootnode syntax_version="2"><constants><double name="M" value="7"/></constants></rootnode>)");
    Write("gui/templates.xml",
          R"(<rootnode syntax_version="2"><constants><string name="FROM_FILE" value="f"/></constants>
        <templates><template id="pair"><attribute type="string" name="N"/><box name="${N}1" x="0" y="0" w="1" h="1"/><box name="${N}2" x="0" y="0" w="1" h="1"/></template></templates></rootnode>)");
    const std::string gui = Write("gui/main.xml", R"(<rootnode syntax_version="2">
        <constants><double name="W" value="10"/><xmlfile filename="gui/more.xml"/></constants>
        <templates><template-xml-file filename="gui/templates.xml"/></templates>
        <components x="0" y="0" w="400" h="300"><box name="a" x="0" y="0" w="W" h="M"/><for src="I" from="1" to="2"><box name="b${I}" x="0" y="0" w="1" h="1"/></for><template:pair N="t"/></components>
        <actions><for src="I" from="1" to="2"><act title="act${I}"/></for></actions></rootnode>)");
    builder.GetShared().mRecordUsedTags = true;
    builder.GetShared().mUsedTags = {"box", "knob"};
    ASSERT_TRUE(builder.BuildUI(gui, "", "", false, nullptr)) << builder.GetLastError();
    for (const char* name : {"a", "b1", "b2", "t1", "t2", "View Component"})
        EXPECT_NE(builder.GetComponent(name), nullptr) << name;
    EXPECT_EQ(root.getNumChildComponents(), 5);
    EXPECT_EQ(builder.GetComponent("a")->getBounds(), juce::Rectangle<int>(0, 0, 10, 7));
    EXPECT_EQ(builder.actions, (std::vector<std::string>{"act1", "act2"}));
    EXPECT_EQ(Text("FROM_FILE"), "f");
    EXPECT_TRUE(builder.GetShared().GetComponentTemplates().empty());
    EXPECT_TRUE(builder.GetCurrentFile().empty());
    std::ifstream used(folder / "gui" / "usedcomponents_main.csv");
    std::stringstream tags;
    tags << used.rdbuf();
    EXPECT_EQ(tags.str(), "box,knob,");
}

TEST_F(Builder, TimedStepsReportWholeMilliseconds)
{
    // The performance manager writes what it is given; the log line of each step shows whole ones.
    std::map<std::string, float, std::less<>> measures;
    builder.SetMeasureRecorder([&](std::string_view inName, std::string_view inUnit, float inValue)
                               { measures[std::string(inName) + " " + std::string(inUnit)] = inValue; });
    const std::string gui = Write("gui/timed.xml", R"(<rootnode syntax_version="2">
        <components x="0" y="0" w="400" h="300"><box name="a" x="0" y="0" w="1" h="1"/></components></rootnode>)");
    ASSERT_TRUE(builder.BuildUI(gui, "", "", false, nullptr)) << builder.GetLastError();
    for (const char* name : {"UIBuilder::BuildUI ms", "BuildComponentsNode ms", "InitAfterAllGUILoaded ms"})
    {
        ASSERT_TRUE(measures.contains(name)) << name;
        EXPECT_EQ(measures[name], std::trunc(measures[name])) << name;
    }
}

TEST_F(Builder, AFailingReaderKeepsWhatWasBuilt)
{
    const std::string gui = Write(
        "gui/fails.xml",
        R"(<rootnode><components x="0" y="0" w="400" h="300"><box name="kept" x="0" y="0" w="1" h="1"/><fail/><box name="never" x="0" y="0" w="1" h="1"/></components></rootnode>)");
    EXPECT_FALSE(builder.BuildUI(gui, "", "", false, nullptr));
    EXPECT_EQ(builder.GetLastError().rfind("[XML] Error on parse file gui/fails.xml : reader failed", 0), 0u)
        << builder.GetLastError();
    EXPECT_NE(builder.GetComponent("kept"), nullptr);
    EXPECT_EQ(builder.GetComponent("never"), nullptr);

    struct Case
    {
        const char* description;
        const char* error;
    };
    const Case cases[] = {
        {R"(<rootnode><templates><template id="c:A"/></templates><components/></rootnode>)",
         "template: trying to inherit from undefined template \"A\""},
        {R"(<rootnode><constants/></rootnode>)", "Node (components) required not defined "},
        {R"(<rootnode><components x="0" y="0" w="400" h="300"><box name="kept" x="0" y="0" w="1" h="1"/></components></rootnode>)",
         "Component kept already found."},
        {R"(<rootnode><templates><template-xml-file filename="gui/v2.xml"/></templates><components/></rootnode>)",
         "The file has an incompatible syntax version.\n  gui/errors.xml uses version 1.\n  gui/v2.xml uses version "
         "2.\n"},
        {R"(<rootnode><templates><template-xml-file filename="gui/self.xml"/></templates><components/></rootnode>)",
         "Description files include each other too deeply: gui/self.xml"},
        {R"(<rootnode><templates><template-xml-file filename="gui/none.xml"/></templates><components/></rootnode>)",
         "template-xml-file: File gui/none.xml not found"},
        {R"(<rootnode><constants><xmlfile filename="gui/empty.xml"/></constants><components/></rootnode>)",
         "Failed to read file "},
    };
    Write("gui/v2.xml", R"(<rootnode syntax_version="2"><templates/></rootnode>)");
    Write("gui/self.xml",
          R"(<rootnode><templates><template-xml-file filename="gui/self.xml"/></templates></rootnode>)");
    Write("gui/empty.xml", "");
    for (const auto& c : cases)
    {
        const std::string path = Write("gui/errors.xml", c.description);
        EXPECT_FALSE(builder.BuildUI(path, "", "", false, nullptr)) << c.description;
        EXPECT_NE(builder.GetLastError().find(c.error), std::string::npos) << builder.GetLastError();
        EXPECT_TRUE(builder.GetShared().GetComponentTemplates().empty());
    }

    EXPECT_FALSE(builder.BuildUI((folder / "missing.xml").string(), "", "", false, nullptr));
    EXPECT_EQ(builder.GetLastError(), "[XML] File not existing " + (folder / "missing.xml").string());
}

TEST_F(Builder, AGivenComponentsElementIsBuiltWithoutTheActions)
{
    const std::string gui = Write(
        "gui/part.xml",
        R"(<rootnode><components x="0" y="0" w="400" h="300"><box name="main" x="0" y="0" w="1" h="1"/></components><actions><act title="x"/></actions></rootnode>)");
    document = xml_tools::ParseString(
        R"(<components x="0" y="0" w="400" h="300"><box name="part" x="0" y="0" w="1" h="1"/></components>)");
    EXPECT_TRUE(builder.BuildUIFromXML(gui, document.GetFirstElement())) << builder.GetLastError();
    EXPECT_NE(builder.GetComponent("part"), nullptr);
    EXPECT_EQ(builder.GetComponent("main"), nullptr);
    EXPECT_TRUE(builder.actions.empty());
}

TEST_F(Builder, TheOpenGLBackgroundIsTheNamedComponentWhenItDrawsOne)
{
    struct Case
    {
        const char* name;
        bool drawn;
    };
    for (const Case& c : {Case{"Sky", true}, Case{"Plain", false}, Case{"Missing", false}})
    {
        SCOPED_TRACE(c.name);
        ViewComp view("View");
        view.setSize(400, 300);
        TestBuilder viewBuilder{presets, midi, &view, 0};
        const std::string gui = Write(
            "gui/background.xml",
            std::string(R"(<rootnode><components x="0" y="0" w="400" h="300" opengl-bg=")") + c.name +
                R"("><background name="Sky" x="0" y="0" w="1" h="1"/><box name="Plain" x="0" y="0" w="1" h="1"/></components></rootnode>)");
        ASSERT_TRUE(viewBuilder.BuildUIFromXML(gui, nullptr)) << viewBuilder.GetLastError();
        auto* sky = dynamic_cast<IOpenGLBackgroundRenderer*>(viewBuilder.GetComponent("Sky"));
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(view.GetOpenGLBackgroundRenderer(), c.drawn ? sky : nullptr);
    }
}

TEST_F(Builder, TheFirstSlotResetsTheSharedLookAndFeelsColoursWithoutALookAndFeelElement)
{
    // The toolkit's own colours of the shared look-and-feel follow the named colours on every first-slot
    // build: a combobox of a description without "lookandfeel" shows the skin's colours, not the toolkit's.
    auto& lookAndFeel = CSingleton<JuceVelmoraLib::ALookAndFeel>::GetInstance();
    const juce::Colour named = CSingleton<JuceVelmoraLib::AColour>::GetInstance().GetColour("combobox-bg");
    const juce::Colour stale = named.contrasting();
    const std::string gui = Write("gui/plain.xml", R"(<rootnode><components x="0" y="0" w="400" h="300"/></rootnode>)");
    for (const int32_t slot : {1, 0})
    {
        SCOPED_TRACE(slot);
        lookAndFeel.setColour(juce::ComboBox::backgroundColourId, stale);
        SmartComponent slotRoot{"slot"};
        TestBuilder slotBuilder{presets, midi, &slotRoot, slot};
        ASSERT_TRUE(slotBuilder.BuildUIFromXML(gui, nullptr)) << slotBuilder.GetLastError();
        EXPECT_EQ(lookAndFeel.findColour(juce::ComboBox::backgroundColourId), slot == 0 ? named : stale);
    }
}

TEST_F(Builder, RefusesAMidiManagerOfOtherDimensions)
{
    class OtherMidi : public Testing::FakeMidiAssignmentManager
    {
    public:
        bool CheckAssignmentDimensions(int, int) const override { return false; }
    } other;
    EXPECT_EQ(ThrownText([&] { TestBuilder refused(presets, other, &root, 0); }),
              "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
}

TEST_F(Builder, ANewBuilderPointsSharedImagesAtTheSharedFolder)
{
    // Skins name shared pictures "__SHARED__/...": the folder beside the resources folder.
    std::filesystem::create_directories(folder / "Resources");
    std::filesystem::create_directories(folder / "Shared");
    const std::string previous = Resources::GetInstance().GetResourcesFolder();
    Resources::GetInstance().SetResourcesFolder((folder / "Resources").string());
    {
        TestBuilder fresh(presets, midi, &root, 0);
    }
    Resources::GetInstance().SetResourcesFolder(previous);
    const auto& images = CSingleton<JuceVelmoraLib::VelmoraImageManager>::GetInstance();
    const std::string shared = (folder / "Resources").string() + "/../Shared";
    EXPECT_EQ(images.GetSharedFolder(), shared);
    EXPECT_EQ(images.ResolvePathVariables("__SHARED__/images/shot.png"), shared + "/images/shot.png");
}

} // namespace

namespace {

class LoadCounter : public ISmartComponentListener, public IGuiLoadedListener
{
public:
    LoadCounter() : ISmartComponentListener("counter") {}
    void onAllGUILoaded() override { ++loads; }
    int loads = 0;
};

} // namespace

TEST_F(Builder, ActionsHearOnceTheWholeDescriptionIsBuilt)
{
    LoadCounter counter;
    builder.GetShared().GetActions()["counter"] = &counter;
    const std::string gui = Write(
        "gui/loaded.xml",
        R"(<rootnode><components x="0" y="0" w="400" h="300"><box name="main" x="0" y="0" w="1" h="1"/></components></rootnode>)");
    ASSERT_TRUE(builder.BuildUI(gui, "", "", false, nullptr)) << builder.GetLastError();
    EXPECT_EQ(counter.loads, 1);
    // A components-only build builds no actions and tells none.
    document = xml_tools::ParseString(
        R"(<components x="0" y="0" w="400" h="300"><box name="part" x="0" y="0" w="1" h="1"/></components>)");
    EXPECT_TRUE(builder.BuildUIFromXML(gui, document.GetFirstElement())) << builder.GetLastError();
    EXPECT_EQ(counter.loads, 1);
    builder.GetShared().GetActions().erase("counter");
}
