// The "components" element: the walk with its layout constants, the widget factory and its hooks,
// and GUI files placed as components.

#include "jucevelmoralib/src/core/DeclarativeUI/ComponentTemplate.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/declarative/BuilderParts.h"
#include "jucevelmoralib/src/declarative/ComponentVariants.h"
#include "jucevelmoralib/src/declarative/Skin/Wrappers.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"
#include "jucevelmoralib/src/widgets/BlurableComponent.h"
#include "jucevelmoralib/src/widgets/curves/ParamEQEditor.h"
#include "jucevelmoralib/src/widgets/legacy/Slider.h"
#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedParamEQ.h"

#include "jucevelmoralib/tests/declarative/MidiTestSupport.h"
#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class NoPresets : public JuceVelmoraLib::IPresetManager
{
};

// Records which hook was asked; "box" is the product's own widget, "slider" the slider framework's.
class HookBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using WithFakeParameters::WithFakeParameters;

    std::vector<std::string> asked;
    std::vector<std::string> actions;
    // The product makes its own preset toolbar.
    bool productToolbar = false;

protected:
    bool CreateSlider(std::unique_ptr<SmartComponent>& outWidget, const XmlNode&, std::string_view inTag,
                      const std::string& inName) override
    {
        asked.push_back("slider");
        if (inTag != "slider")
            return false;
        outWidget = std::make_unique<SmartComponent>(inName);
        return true;
    }
    std::unique_ptr<SmartComponent> CreateInstrumentFamilyWidget(const XmlNode& inNode, const std::string& inName,
                                                                 bool& ioBuildChildren) override
    {
        asked.push_back("family");
        return UIBuilder::CreateInstrumentFamilyWidget(inNode, inName, ioBuildChildren);
    }
    std::unique_ptr<SmartComponent> CreateProductWidget(const XmlNode& inNode, const std::string& inName) override
    {
        asked.push_back("product");
        const auto* type = inNode.first_attribute("component");
        if (xml_tools::NameOf(inNode) == "box" || (type != nullptr && xml_tools::ValueOf(*type) == "box") ||
            (productToolbar && xml_tools::NameOf(inNode) == "browser_toolbar_preset"))
            return std::make_unique<SmartComponent>(inName);
        return nullptr;
    }
    bool BuildActionNode(const XmlNode& inNode) override
    {
        actions.push_back(std::string(xml_tools::NameOf(inNode)));
        return true;
    }
};

class ComponentNodes : public ::testing::Test
{
protected:
    explicit ComponentNodes(int32_t inSlot = 0) : builder(presets, midi, &root, inSlot)
    {
        folder = std::filesystem::canonical(temp.Path());
        Resources::GetInstance().AddNewResourcesPath(folder.string());
        std::filesystem::create_directories(folder / "gui_xml");
        root.setSize(400, 300);
        builder.GetShared().SetSyntaxVersion(2);
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        std::ofstream(folder / inName, std::ios::binary) << inText;
    }

    // Builds the children of the text's root element into the root view.
    void Build(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString(inXml));
        builder.BuildComponentsNode(*documents.back().GetFirstElement(), root, 0);
    }

    juce::Rectangle<int> Bounds(std::string_view inName)
    {
        SmartComponent* component = builder.GetComponent(inName);
        return component != nullptr ? component->getBounds() : juce::Rectangle<int>{-1, -1, -1, -1};
    }

    Testing::TempFolder temp{"componentnodes"};
    std::filesystem::path folder;
    NoPresets presets;
    Testing::FakeMidiAssignmentManager midi;
    SmartComponent root{"root"};
    HookBuilder builder;
    std::vector<xml_tools::XmlDocumentHolder> documents;
};

class SecondaryPart : public ComponentNodes
{
protected:
    SecondaryPart() : ComponentNodes(1) {}
};

TEST(TagHash, IsDjb2OverSignedBytes)
{
    static_assert(UIBuilder::HashTag("knob") == 0x17C999EAFull);
    static_assert(UIBuilder::HashTag("label") == 0x310FD835A5ull);
    EXPECT_EQ(UIBuilder::HashTag(""), 5381u);
    // A byte above 0x7F counts as negative: 5381 * 33 - 1.
    EXPECT_EQ(UIBuilder::HashTag("\xFF"), 5381u * 33u - 1u);
    // Raising one byte by 1 and lowering the next by 33 keeps the hash.
    EXPECT_EQ(UIBuilder::HashTag("labfK"), UIBuilder::HashTag("label"));
}

TEST_F(ComponentNodes, LayoutConstantsFollowTheParentAndThePreviousSibling)
{
    // The <if> blocks read the constants between children, where no widget reader sets them.
    Build(R"x(<components>
        <label title="a" x="10" y="5" w="PW/4" h="20">
            <label title="a1" x="0" y="0" w="PW" h="PH"/>
        </label>
        <if constant="PW/400"><label title="b" x="PXE" y="PYE" w="PW-PXE" h="10"/></if>
        <if constant="(PXC-254)*(PYC-29)"><label title="c" x="PXB" y="PYB" w="1" h="1"/></if>
        <components><label title="nested" x="0" y="0" w="PW" h="PH"/></components>
        <params><label title="never"/></params>
    </components>)x");
    EXPECT_EQ(Bounds("a"), juce::Rectangle<int>(10, 5, 100, 20));
    EXPECT_EQ(Bounds("a1"), juce::Rectangle<int>(0, 0, 100, 20));
    EXPECT_EQ(Bounds("b"), juce::Rectangle<int>(110, 25, 290, 10));
    EXPECT_EQ(Bounds("c"), juce::Rectangle<int>(110, 25, 1, 1));
    // A nested "components" only groups: its children land in the same parent.
    EXPECT_EQ(Bounds("nested"), juce::Rectangle<int>(0, 0, 400, 300));
    EXPECT_EQ(root.GetChild("nested", false), builder.GetComponent("nested"));
    EXPECT_EQ(builder.GetComponent("never"), nullptr);
    EXPECT_EQ(builder.GetShared().GetDoubleConstants().at("PW"), 400);
}

TEST_F(ComponentNodes, TheFactoryBuildsKnownRowsAndAsksTheHooksForTheRest)
{
    Build(R"(<components>
        <smartcomponent title="s" x="0" y="0" w="10" h="10"/>
        <tuto_title title="t" x="0" y="0" w="10" h="10"/>
        <box title="product" x="0" y="0" w="10" h="10"><label title="inside" x="0" y="0" w="1" h="1"/></box>
        <slider title="slider" x="0" y="0" w="10" h="10"><label title="feature" x="0" y="0" w="1" h="1"/></slider>
        <shadower title="shadow" x="0" y="0" w="20" h="20"><label title="shadowed" x="2" y="2" w="8" h="8"/></shadower>
    </components>)");
    EXPECT_EQ(builder.asked, (std::vector<std::string>{"slider", "product", "slider"}));
    for (const char* name : {"s", "t", "product", "inside", "slider", "shadowed"})
        EXPECT_NE(builder.GetComponent(name), nullptr) << name;
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::Shadower*>(builder.GetComponent("shadow")), nullptr);
    // The slider framework reads its own children.
    EXPECT_EQ(builder.GetComponent("feature"), nullptr);
    EXPECT_TRUE(builder.GetComponentTimes().contains("shadower"));
    EXPECT_TRUE(builder.GetComponentTimes().contains("label"));
}

TEST_F(ComponentNodes, TheComponentVariantsAreBuiltWithTheirChildren)
{
    Build(R"(<components>
        <smartcomponentover title="over" x="0" y="0" w="20" h="20"><label title="under" x="0" y="0" w="5" h="5"/></smartcomponentover>
        <smartcomponentmousegroup title="group" x="0" y="0" w="20" h="20"><label title="member" x="0" y="0" w="5" h="5"/></smartcomponentmousegroup>
        <dropcomponentmousegroup title="drops" x="0" y="0" w="20" h="20"><label title="zone" x="0" y="0" w="5" h="5"/></dropcomponentmousegroup>
        <blurable-component title="page" x="0" y="0" w="20" h="20"/>
    </components>)");
    EXPECT_TRUE(builder.asked.empty());
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::BlurableComponent*>(builder.GetComponent("page")), nullptr);
    EXPECT_NE(dynamic_cast<SmartComponentOver*>(builder.GetComponent("over")), nullptr);
    EXPECT_NE(dynamic_cast<SmartComponentMouseGroup*>(builder.GetComponent("group")), nullptr);
    EXPECT_NE(dynamic_cast<DropComponentMouseGroup*>(builder.GetComponent("drops")), nullptr);
    const std::pair<const char*, const char*> children[] = {{"over", "under"}, {"group", "member"}, {"drops", "zone"}};
    for (const auto& [parent, child] : children)
    {
        ASSERT_NE(builder.GetComponent(child), nullptr) << child;
        EXPECT_EQ(builder.GetComponent(child)->getParentComponent(), builder.GetComponent(parent)) << child;
    }
}

TEST_F(ComponentNodes, AnInstrumentFamilyGetsItsOwnHook)
{
    const std::pair<uint32_t, const char*> cases[] = {{47, "family"}, {48, "product"}};
    for (const auto& [key, hook] : cases)
    {
        builder.asked.clear();
        builder.SetInstrumentName(JuceVelmoraLib::GetInstrumentNameFromKey(key, true));
        ASSERT_EQ(JuceVelmoraLib::GetInstrumentKeyFromName(JuceVelmoraLib::GetInstrumentNameFromKey(key, true)), key);
        ThrownText([&] { Build(R"(<components><unknown title="u" x="0" y="0" w="1" h="1"/></components>)"); });
        EXPECT_EQ(builder.asked, (std::vector<std::string>{"slider", hook})) << key;
    }
}

TEST_F(ComponentNodes, GenericTagTakesItsTypeFromTheElementOrItsStyle)
{
    documents.push_back(xml_tools::ParseString(R"(<predefined-style title="S" component="${KIND}"/>)"));
    builder.GetShared().GetStyles()["S"] = documents.back().GetFirstElement();
    builder.GetShared().GetStringConstants()["KIND"] = "shadower";
    builder.GetShared().mRecordUsedTags = true;
    Build(R"(<components>
        <component title="plain" x="0" y="0" w="10" h="10"/>
        <component component="box" title="boxed" x="0" y="0" w="10" h="10"/>
        <component predefined-style="S" title="styled" x="0" y="0" w="10" h="10"><label title="l" x="0" y="0" w="1" h="1"/></component>
        <graphics/><signals/><point/><lookandfeel/><content/><multiple_params/>
    </components>)");
    EXPECT_NE(builder.GetComponent("plain"), nullptr);
    EXPECT_NE(builder.GetComponent("boxed"), nullptr);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::Shadower*>(builder.GetComponent("styled")), nullptr);
    const auto& used = builder.GetShared().mUsedTags;
    EXPECT_TRUE(used.contains("smartcomponent") && used.contains("box") && used.contains("shadower") &&
                used.contains("graphics"));
    EXPECT_FALSE(used.contains("component"));
}

TEST_F(ComponentNodes, ErrorsNameTheNodeAndItsPlace)
{
    struct Case
    {
        const char* components;
        const char* error;
    };
    const Case cases[] = {
        {R"(<label title="a" x="0" y="0" w="10" h="10"><label title="b" x="0" y="0" w="5" h="5">
               <foo title="bar"/></label></label>)",
         "[XML]         (2) Node not existing foo title = bar"},
        {R"(<label x="0"/>)", "label: Attribute (title) required not defined. Parent: root"},
        {R"(<component component="" title="e"/>)",
         "Use of generic component tag <component/> but \" component\" attribute is left empty."},
        {R"(<label title="bar" x="0" y="0" w="1" h="1"/><label title="bar" x="0" y="0" w="1" h="1"/>)",
         "Component bar already found."},
    };
    for (const auto& c : cases)
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        HookBuilder fresh(presets, midi, &parent, 0);
        const auto document = xml_tools::ParseString(std::string("<components>") + c.components + "</components>");
        EXPECT_EQ(ThrownText([&] { fresh.BuildComponentsNode(*document.GetFirstElement(), parent, 0); }), c.error)
            << c.components;
    }
}

// The table's hash alone chooses: a tag of another text with a row's hash is built as that row, and
// one with a family tag's hash as that tag; the hooks are not asked.
TEST_F(ComponentNodes, ATagWithTheHashOfATableTagIsBuiltAsThatTag)
{
    static_assert(UIBuilder::HashTag("knpA") == UIBuilder::HashTag("knob"));
    Build(R"(<components>
        <labfK title="collides-with-label" x="0" y="0" w="10" h="10"/>
        <knpA title="collides-with-knob" x="0" y="0" w="10" h="10" param="1" image-nb="0"/>
    </components>)");
    SmartComponent* label = builder.GetComponent("collides-with-label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(typeid(*label), typeid(SmartComponent));
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::Slider*>(builder.GetComponent("collides-with-knob")), nullptr);
    EXPECT_TRUE(builder.asked.empty());
}

// Sliders with their features, editors with their points, meters with their colours: the widget
// reads its child elements, the builder builds none of them.
TEST_F(ComponentNodes, WidgetsThatReadTheirOwnChildrenGetNoChildPass)
{
    const auto params = [](int inFirst, int inCount)
    {
        std::string xml;
        for (int i = 0; i < inCount; ++i)
            xml += "<multiple_params param=\"" + std::to_string(inFirst + i) + "\"/>";
        return xml;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"knob", R"(param="1" image-nb="0")"},
        {"fader", R"(param="1" image-nb="0")"},
        {"opengl_knob", R"(param="1")"},
        {"double_knob", R"(param="1" image-nb="0")"},
        {"double_fader", R"(param="1" image-nb="0")"},
        {"softvumeter", R"(param="1")"},
        {"modulation-curve", ""},
        {"envelopeeditor", ""},
        {"multibandeq", ""},
        {"tuto_zones_selection", ""},
    };
    const std::map<std::string, std::string> children = {
        {"softvumeter", R"(<optionalcolor color="FF00FF00" threshold="0.5"/>)"},
        {"double_knob", R"(<multiple_params param="2"/>)"},
        {"double_fader", R"(<multiple_params param="2"/>)"},
        {"modulation-curve", params(1, 4)},
        {"envelopeeditor", params(10, 11)},
        {"multibandeq",
         R"(<band type="Peak"><multiple_params param="200" title="Freq"/><multiple_params param="201" title="Gain"/></band>)"},
    };
    for (const auto& [tag, attributes] : cases)
    {
        const auto own = children.find(tag);
        const std::string xml = "<components><" + tag + " title=\"" + tag + "\" x=\"0\" y=\"0\" w=\"100\" h=\"50\" " +
                                attributes + ">" + (own != children.end() ? own->second : std::string()) +
                                "<label title=\"" + tag + "-child\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></" + tag +
                                "></components>";
        EXPECT_NO_THROW(Build(xml)) << tag;
        EXPECT_NE(builder.GetComponent(tag), nullptr) << tag;
        EXPECT_EQ(builder.GetComponent(tag + "-child"), nullptr) << tag;
    }
}

TEST_F(SecondaryPart, PanelsOfTheMainPartBecomeEmptyPlaceholders)
{
    Build(R"(<components>
        <presetbrowser title="pb" x="0" y="0" w="10" h="10"><label title="never" x="0" y="0" w="1" h="1"/></presetbrowser>
        <preset-viewer title="pv" x="0" y="0" w="10" h="10"/>
        <toolbar_midiconfig title="tm" x="0" y="0" w="10" h="10"/>
    </components>)");
    for (const char* name : {"pb", "pv", "tm"})
    {
        SmartComponent* placeholder = builder.GetComponent(name);
        ASSERT_NE(placeholder, nullptr) << name;
        EXPECT_EQ(typeid(*placeholder), typeid(SmartComponent));
    }
    EXPECT_EQ(builder.GetComponent("never"), nullptr);
    EXPECT_TRUE(builder.asked.empty());
}

// The older two-part instrument's secondary parts: the four-band editors, and no save popup; the
// main part and other instruments build the current widgets.
TEST_F(SecondaryPart, TheOlderTwoPartInstrumentBuildsItsOwnEditorsAndNoSavePopup)
{
    const auto params = [](int inFirst, int inCount)
    {
        std::string xml;
        for (int i = 0; i < inCount; ++i)
            xml += "<multiple_params param=\"" + std::to_string(inFirst + i) + "\"/>";
        return xml;
    };
    builder.SetInstrumentName("Tavola Q");
    Build(
        R"(<components><param-eq title="peq" x="0" y="0" w="200" h="100">)" + params(100, 14) +
        R"(</param-eq><preset-save-popup title="save" x="0" y="0" w="10" h="10"><label title="never" x="0" y="0" w="1" h="1"/></preset-save-popup></components>)");
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::DeprecatedParamEQ*>(builder.GetComponent("peq")), nullptr);
    SmartComponent* save = builder.GetComponent("save");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(typeid(*save), typeid(SmartComponent));
    EXPECT_EQ(builder.GetComponent("never"), nullptr);

    SmartComponent main("main");
    main.setSize(400, 300);
    HookBuilder mainPart(presets, midi, &main, 0);
    mainPart.SetInstrumentName("Tavola Q");
    const auto document = xml_tools::ParseString(R"(<components><param-eq title="peq" x="0" y="0" w="200" h="100">)" +
                                                 params(100, 18) + "</param-eq></components>");
    mainPart.BuildComponentsNode(*document.GetFirstElement(), main, 0);
    EXPECT_NE(dynamic_cast<JuceVelmoraLib::ParamEQ*>(mainPart.GetComponent("peq")), nullptr);
}

// The main part's preset toolbar may be the product's; a secondary part's is always the library's.
TEST_F(ComponentNodes, TheProductIsAskedFirstForTheMainPartsPresetToolbar)
{
    builder.productToolbar = true;
    Build(R"(<components><browser_toolbar_preset title="toolbar" x="0" y="0" w="10" h="10"/></components>)");
    SmartComponent* toolbar = builder.GetComponent("toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(typeid(*toolbar), typeid(SmartComponent));
    EXPECT_EQ(builder.asked, (std::vector<std::string>{"product"}));
}

// The parts the factory, the action table and the shared components learn by registration.

// A builder that reads its own parts instead of the process's.
class OwnPartsBuilder : public Testing::WithFakeParameters<UIBuilder>
{
public:
    using UIBuilder::BuildSharedComponentsNode;
    using WithFakeParameters::WithFakeParameters;

    BuilderParts parts;

protected:
    const BuilderParts& GetParts() const override { return parts; }
};

TEST_F(ComponentNodes, WithNothingRegisteredEveryElementFailsAsUnknown)
{
    struct Case
    {
        const char* element;
        void (*build)(OwnPartsBuilder&, SmartComponent&, const UIBuilder::XmlNode&);
        const char* error;
    };
    const auto components = [](OwnPartsBuilder& ioBuilder, SmartComponent& ioRoot, const UIBuilder::XmlNode& inNode)
    { ioBuilder.BuildComponentsNode(inNode, ioRoot, 0); };
    const auto actions = [](OwnPartsBuilder& ioBuilder, SmartComponent&, const UIBuilder::XmlNode& inNode)
    { ioBuilder.BuildActionsNode(inNode); };
    const auto shared = [](OwnPartsBuilder& ioBuilder, SmartComponent&, const UIBuilder::XmlNode& inNode)
    { ioBuilder.BuildSharedComponentsNode(*inNode.first_node()); };
    const Case cases[] = {
        {R"(<label title="a" x="0" y="0" w="1" h="1"/>)", components, "[XML] (0) Node not existing label title = a"},
        {R"(<slider title="s" x="0" y="0" w="1" h="1"/>)", components, "[XML] (0) Node not existing slider title = s"},
        {R"(<layout title="l"/>)", actions, "Actions - Node not existing layout title = l"},
        {R"(<tuto_action title="t"/>)", actions, "Actions - Node not existing tuto_action title = t"},
        {"<color_selector/>", shared, "sharedcomponent - No colour selector registered"},
        {"<text_tooltip/>", shared, "sharedcomponent - No tooltip display registered"},
        {R"(<messagemanager x="0" y="0" w="1" h="1"/>)", shared, "sharedcomponent - No message manager registered"},
    };
    for (const auto& c : cases)
    {
        SmartComponent parent("root");
        parent.setSize(100, 100);
        OwnPartsBuilder empty(presets, midi, &parent, 0);
        const auto document = xml_tools::ParseString(std::string("<root>") + c.element + "</root>");
        EXPECT_EQ(ThrownText([&] { c.build(empty, parent, *document.GetFirstElement()); }), c.error) << c.element;
        EXPECT_EQ(parent.getNumChildComponents(), 0) << c.element;
    }
}

TEST_F(ComponentNodes, RowsAndTableTagsGoByHashAndFamiliesByOrder)
{
    SmartComponent parent("root");
    parent.setSize(100, 100);
    OwnPartsBuilder own(presets, midi, &parent, 0);
    std::vector<std::string> asked;
    const auto named = [](const WidgetRequest& inRequest) { return std::make_unique<SmartComponent>(inRequest.mName); };
    // "Ez" and "FY" share their hash.
    own.parts.AddWidgetRow("Ez", named);
    own.parts.AddWidgetRow("declines", [](const WidgetRequest&) { return std::unique_ptr<SmartComponent>(); });
    EXPECT_EQ(ThrownText([&] { own.parts.AddWidgetRow("FY", named); }), "Widget row FY has the hash of Ez");
    EXPECT_EQ(ThrownText([&] { own.parts.AddWidgetTag("FY"); }), "Widget tag FY has the hash of Ez");
    own.parts.AddWidgetTag("family-made");
    own.parts.AddWidgetTag("nobody-makes");
    own.parts.AddWidgetFamily(
        [&](const WidgetRequest& inRequest, std::unique_ptr<SmartComponent>&)
        {
            asked.push_back("first " + std::string(inRequest.mTag));
            return false;
        });
    own.parts.AddWidgetFamily(
        [&](const WidgetRequest& inRequest, std::unique_ptr<SmartComponent>& outWidget)
        {
            asked.push_back("second " + std::string(inRequest.mTag));
            if (inRequest.mTag == "family-made")
                outWidget = std::make_unique<SmartComponent>(inRequest.mName);
            return outWidget != nullptr;
        });
    own.parts.AddWidgetFamily(
        [&](const WidgetRequest& inRequest, std::unique_ptr<SmartComponent>&)
        {
            asked.push_back("third " + std::string(inRequest.mTag));
            return false;
        });
    const auto build = [&](const std::string& inXml)
    {
        const auto document = xml_tools::ParseString("<components>" + inXml + "</components>");
        own.BuildComponentsNode(*document.GetFirstElement(), parent, 0);
    };
    build(R"(<Ez title="row" x="0" y="0" w="1" h="1"/><FY title="collides" x="0" y="0" w="1" h="1"/>)");
    EXPECT_NE(own.GetComponent("row"), nullptr);
    EXPECT_NE(own.GetComponent("collides"), nullptr) << "a tag of the row's hash is built by the row";
    EXPECT_TRUE(asked.empty());
    // A row's none is the factory's answer: no family is asked.
    EXPECT_EQ(ThrownText([&] { build(R"(<declines title="x" x="0" y="0" w="1" h="1"/>)"); }),
              "[XML] (0) Node not existing declines title = x");
    EXPECT_TRUE(asked.empty());
    build(R"(<family-made title="family" x="0" y="0" w="1" h="1"/>)");
    EXPECT_NE(own.GetComponent("family"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"first family-made", "second family-made"}));
    asked.clear();
    EXPECT_EQ(ThrownText([&] { build(R"(<nobody-makes title="y" x="0" y="0" w="1" h="1"/>)"); }),
              "[XML] (0) Node not existing nobody-makes title = y");
    EXPECT_EQ(asked, (std::vector<std::string>{"first nobody-makes", "second nobody-makes", "third nobody-makes"}));
    asked.clear();
    // A tag the table does not hold goes to the hooks alone.
    EXPECT_EQ(ThrownText([&] { build(R"(<stranger title="z" x="0" y="0" w="1" h="1"/>)"); }),
              "[XML] (0) Node not existing stranger title = z");
    EXPECT_TRUE(asked.empty());
}

TEST(ProductBuilderParts, RegisteringAgainChangesNothing)
{
    RegisterProductBuilderParts();
    const BuilderParts& parts = BuilderParts::Global();
    const size_t families = parts.GetWidgetFamilies().size();
    const size_t actionFamilies = parts.GetActionFamilies().size();
    EXPECT_NO_THROW(RegisterProductBuilderParts());
    EXPECT_EQ(parts.GetWidgetFamilies().size(), families);
    EXPECT_EQ(parts.GetActionFamilies().size(), actionFamilies);
    ASSERT_NE(parts.FindWidgetRow(UIBuilder::HashTag("label")), nullptr);
    EXPECT_EQ(parts.FindWidgetRow(UIBuilder::HashTag("label"))->mTag, "label");
    ASSERT_NE(parts.FindActionRow(UIBuilder::HashTag("layout")), nullptr);
    EXPECT_TRUE(parts.mSlider && parts.mTutorialAction && parts.mColorSelector && parts.mDebugWindow);
}

// GUI files placed as components.

TEST_F(ComponentNodes, AnXmlFileComponentBuildsTheFileIntoItsPlace)
{
    Write("gui_xml/flat.xml", R"(<gui syntax_version="2"><constants><double name="FROM_FILE" value="7"/></constants>
        <templates><template id="T"><label title="from-template" x="0" y="0" w="1" h="1"/></template></templates>
        <components><label title="flat-child" x="1" y="2" w="3" h="4"/><template:T/></components>
        <actions><act/></actions></gui>)");
    Write("gui_xml/boxed.xml", R"(<gui syntax_version="2">
        <components x="10" y="20" w="50" h="60"><label title="boxed-child" x="0" y="2" w="PW" h="4"/></components></gui>)");
    builder.GetShared().GetStringConstants()["DIR"] = "gui_xml";
    Build(R"(<components>
        <xmlfile_component title="flat" filename="${DIR}/flat.xml"/>
        <xmlfile_component title="boxed" filename="gui_xml/boxed.xml"/>
    </components>)");
    // Without attributes on its "components" the file's widgets are the parent's own children.
    EXPECT_EQ(root.GetChild("flat-child", false), builder.GetComponent("flat-child"));
    EXPECT_NE(builder.GetComponent("from-template"), nullptr);
    EXPECT_EQ(builder.GetComponent("flat"), nullptr);
    // With attributes a container with the title holds them.
    SmartComponent* container = builder.GetComponent("boxed");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getBounds(), juce::Rectangle<int>(10, 20, 50, 60));
    EXPECT_EQ(container->GetChild("boxed-child", false), builder.GetComponent("boxed-child"));
    EXPECT_EQ(Bounds("boxed-child").getWidth(), 50);
    // Constants stay; the file's templates do not.
    EXPECT_EQ(builder.GetShared().GetDoubleConstants().at("FROM_FILE"), 7);
    EXPECT_TRUE(builder.GetShared().GetComponentTemplates().empty());
    EXPECT_EQ(builder.actions, std::vector<std::string>{"act"});
}

TEST_F(ComponentNodes, XmlFileComponentErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<xmlfile_component title="X" filename="gui_xml/none.xml"><label/></xmlfile_component>)",
         "XML File component X Should not have children"},
        {R"(<xmlfile_component title="X" filename="gui_xml/gui-macro-generated.xml"/>)",
         "template-xml-file: File gui_xml/gui-macro-generated.xml not found"},
        {R"(<xmlfile_component filename="gui_xml/none.xml"/>)", "Attribute (title) required not defined"},
        // A file placing itself stops instead of exhausting the stack.
        {R"(<xmlfile_component title="S" filename="gui_xml/self.xml"/>)",
         "Description files include each other too deeply: gui_xml/self.xml"},
    };
    Write("gui_xml/self.xml", R"(<gui syntax_version="2"><components>
        <xmlfile_component title="S" filename="gui_xml/self.xml"/></components></gui>)");
    for (const auto& [components, error] : cases)
        EXPECT_EQ(ThrownText([&, &components = components]
                             { Build(std::string("<components>") + components + "</components>"); })
                      .substr(0, std::string_view(error).size()),
                  error)
            << components;
}

TEST_F(SecondaryPart, SkipsGeneratedFilesOrTheirActions)
{
    Write("gui_xml/gui-toolbar-generated.xml", R"(<gui syntax_version="2">
        <templates><template id="T"><label title="t" x="0" y="0" w="1" h="1"/></template></templates>
        <components><label title="toolbar-child" x="0" y="0" w="1" h="1"/></components><actions><act/></actions></gui>)");
    Write("gui_xml/GUI-toolbar-generated.xml", R"(<gui syntax_version="2"><actions><other/></actions></gui>)");
    Build(R"(<components>
        <xmlfile_component title="macro" filename="gui_xml/gui-macro-generated.xml"/>
        <xmlfile_component title="toolbar" filename="gui_xml/gui-toolbar-generated.xml"/>
        <xmlfile_component title="cased" filename="gui_xml/GUI-toolbar-generated.xml"/>
    </components>)");
    // The missing macro file is never opened: an unregistered empty child takes its place.
    EXPECT_NE(root.GetChild("macro", false), nullptr);
    EXPECT_EQ(builder.GetComponent("macro"), nullptr);
    EXPECT_NE(builder.GetComponent("toolbar-child"), nullptr);
    EXPECT_NE(root.GetChild("toolbar", false), nullptr);
    // The listed file's actions are left out and its templates stay; the names compare exactly.
    EXPECT_EQ(builder.actions, std::vector<std::string>{"other"});
    EXPECT_TRUE(builder.GetShared().GetComponentTemplates().contains("T"));
}

} // namespace
