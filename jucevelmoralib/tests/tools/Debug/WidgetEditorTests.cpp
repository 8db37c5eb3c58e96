// The widget editor over a temporary resources folder: its own XML, a small product GUI with a style
// chain, and the template folders the catalogue reads.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/product/ProductBuilderParts.h"
#include "jucevelmoralib/src/tools/Debug/DebugController.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditor.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorCatalogPanel.h"
#include "jucevelmoralib/src/tools/Debug/WidgetEditorPanel.h"

#include "jucevelmoralib/src/declarative/basics/BasicUIBuilder.h"
#include "jucevelmoralib/src/declarative/graphics/TextDrawable.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "basictools/stlutils/utils.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/TestData.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::Testing {
namespace {

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::Debug::DebugController;
using JuceVelmoraLib::Debug::WidgetEditor;
using JuceVelmoraLib::Debug::WidgetEditorAdvancedPanel;
using JuceVelmoraLib::Debug::WidgetEditorCatalogPanel;
using JuceVelmoraLib::Debug::WidgetEditorHost;
using JuceVelmoraLib::Debug::WidgetEditorWindow;
using JuceVelmoraLib::Debug::WidgetPreviewer;
using JuceVelmoraLib::Debug::WidgetTemplateComponent;

constexpr const char* kProductGui = R"(<rootnode syntax_version="2">
  <constants><string name="KNOBCOLOUR" value="#3060A0"/></constants>
  <predefined-styles>
    <predefined-style title="knob" w="40" h="40" bg-color="${KNOBCOLOUR}"/>
    <predefined-style title="knob-big:knob" w="60"/>
  </predefined-styles>
  <components x="0" y="0" w="300" h="200">
    <smartcomponent title="knob1" predefined-style="knob-big" x="10" y="10"/>
    <smartcomponent title="plain" x="100" y="10" w="20" h="20"/>
  </components>
</rootnode>
)";

// The attributes of an element, in order, as name=value.
std::vector<std::string> Attributes(const rapidxml::xml_node<>& inNode)
{
    std::vector<std::string> attributes;
    for (const auto* a = inNode.first_attribute(); a != nullptr; a = a->next_attribute())
        attributes.push_back(std::string(a->name(), a->name_size()) + "=" + std::string(a->value(), a->value_size()));
    return attributes;
}

TEST(WidgetPreviewText, TheWidgetIsCentredWithoutBoundsCheckInsideTheWrapper)
{
    struct Case
    {
        const char* mComponent;
        std::vector<std::string> mAttributes;
    };
    const Case cases[] = {
        {R"(<image title="a" x="10" y="5" w="20" h="20"/>)",
         {"title=a", "center-x=PW/2", "center-y=PH/2", "w=20", "h=20", "check-bounds=0"}},
        // The first attribute is never renamed; the bounds attribute goes before the first '>'.
        {R"(<image x="10" y="5" title="b"><smartcomponent title="c" x="1" y="2"/></image>)",
         {"x=10", "center-y=PH/2", "title=b", "check-bounds=0"}},
    };
    for (const Case& c : cases)
    {
        const std::string text = WidgetPreviewer::ComposeText(c.mComponent, {}, {}, nullptr);
        xml_tools::XmlDocumentHolder document = xml_tools::ParseString(text);
        rapidxml::xml_node<>* wrapper = document.GetFirstElement();
        EXPECT_EQ(Attributes(*wrapper), (std::vector<std::string>{"title=GUI", "x=0", "y=0", "w=PW", "h=PH"}));
        WidgetPreviewer::CentreFirstElement(*wrapper);
        EXPECT_EQ(Attributes(*wrapper->first_node()), c.mAttributes) << c.mComponent;
        // The hidden bottom bar closes every preview.
        EXPECT_EQ(Attributes(*wrapper->last_node())[0], "title=Toolbar_bottom_BG");
    }
    // Nothing left to show: the message instead.
    EXPECT_NE(WidgetPreviewer::ComposeText("", {}, {}, nullptr).find("No widget to show"), std::string::npos);
}

TEST(WidgetPreviewText, StylesAreExpandedChildFirstAndReferencesSubstituted)
{
    DeclarativeUI::BasicShared context;
    context.SetSyntaxVersion(2);
    context.GetStringConstants()["KNOBCOLOUR"] = "#3060A0";
    const std::vector<std::string> styles = {R"(<predefined-style title="knob-big:knob" w="60"/>)",
                                             R"(<predefined-style title="knob" h="40" bg-color="${KNOBCOLOUR}"/>)"};
    const std::string text = WidgetPreviewer::ComposeText(
        R"(<smartcomponent title="k" predefined-style="knob-big" text="${I}"/>)", styles, {{"I", "3"}}, &context);
    EXPECT_NE(text.find(R"(<smartcomponent title="k"  w="60" h="40" bg-color="#3060A0" text="3" check-bounds="0"/>)"),
              std::string::npos)
        << text;
}

// The plug-in's preset manager as this library sees it: its controller's builders are the stand-alone
// one here (the controller lives in a library above). It records what it was asked.
class PreviewPresetManager : public JuceVelmoraLib::IPresetManager
{
public:
    void CreateUIBuilder(int inSlot, SmartComponent& ioRoot,
                         std::unique_ptr<DeclarativeUI::UIBuilder>& outBuilder) override
    {
        mAsked.push_back({inSlot, &ioRoot});
        if (mFails)
            throw std::runtime_error("no builder today");
        outBuilder = std::make_unique<JuceVelmoraLib::BasicUIBuilder>(&ioRoot, inSlot);
    }

    struct Request
    {
        int mSlot;
        SmartComponent* mRoot;
        bool operator==(const Request&) const = default;
    };
    DeclarativeUI::UIBuilder* GetCurrentUIBuilder() const override { return mCurrentUIBuilder; }

    std::vector<Request> mAsked;
    bool mFails = false;
    DeclarativeUI::UIBuilder* mCurrentUIBuilder = nullptr;
};

// A resources folder of its own for each test, with the widget editor's XML and the product GUI.
class WidgetEditorTest : public ::testing::Test
{
protected:
    WidgetEditorTest()
    {
        DeclarativeUI::RegisterProductBuilderParts();
        mPreviousResources = Resources::GetInstance().GetResourcesFolder();
        const fs::path data = Velmora::Testing::TestDataFolder() / "widget-editor";
        fs::create_directories(mFolder / "gui_xml");
        fs::copy_file(data / "gui_xml" / WidgetEditorWindow::kGuiFileName,
                      mFolder / "gui_xml" / WidgetEditorWindow::kGuiFileName);
        Write("Widgety_gui.xml", kProductGui);
        Resources::GetInstance().SetResourcesFolder(mFolder.Path().string());
        mProductRoot.setSize(300, 200);
        mHost.mPluginName = "Widgety";
        mHost.mPresetManager = &mPresets;
    }
    ~WidgetEditorTest() override
    {
        mWindow.reset();
        mProductBuilder.reset();
        Resources::GetInstance().SetResourcesFolder(mPreviousResources);
    }

    void Write(const std::string& inRelative, const std::string& inText)
    {
        const fs::path path = mFolder / inRelative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inText;
    }
    static std::string Read(const fs::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The running editor: the product GUI built by the stand-alone builder.
    void BuildProduct()
    {
        mProductBuilder = std::make_unique<JuceVelmoraLib::BasicUIBuilder>(&mProductRoot, 0);
        mPresets.mCurrentUIBuilder = mProductBuilder.get();
        ASSERT_TRUE(mProductBuilder->BuildUIFromXML((mFolder / "Widgety_gui.xml").string(), nullptr))
            << mProductBuilder->GetLastError();
    }
    WidgetEditor& Open()
    {
        mWindow = std::make_unique<WidgetEditorWindow>(mHost);
        EXPECT_TRUE(mWindow->Build()) << mWindow->GetBuilder()->GetLastError();
        return *mWindow->GetEditor();
    }
    template <class T> T& Built(const char* inName)
    {
        auto* typed = dynamic_cast<T*>(mWindow->GetBuilder()->GetComponent(inName));
        EXPECT_NE(typed, nullptr) << inName;
        return *typed;
    }
    void Click(SmartComponent& ioComponent)
    {
        for (auto* listener : std::vector<DeclarativeUI::ISmartComponentListener*>(ioComponent.GetListeners().begin(),
                                                                                   ioComponent.GetListeners().end()))
            listener->onSmartComponentClicked(
                &ioComponent, MakeMouseEvent(ioComponent, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier));
    }
    // The box shows a text's final line break as the editor lays it out: only what precedes counts.
    static std::string EditorText(JuceVelmoraLib::CodeBox& inBox)
    {
        return inBox.GetEditor().getText().trimEnd().toStdString();
    }
    static std::string Trimmed(const std::string& inText) { return juce::String(inText).trimEnd().toStdString(); }

    DesktopLock mDesktop;
    TempFolder mFolder{"widget-editor"};
    std::string mPreviousResources;
    SmartComponent mProductRoot{"product"};
    std::unique_ptr<JuceVelmoraLib::BasicUIBuilder> mProductBuilder;
    PreviewPresetManager mPresets;
    WidgetEditorHost mHost;
    std::unique_ptr<WidgetEditorWindow> mWindow;
};

TEST_F(WidgetEditorTest, AMissingPanelFailsTheBuildAndTheControllerTriesAgainLater)
{
    const fs::path gui = mFolder / "gui_xml" / WidgetEditorWindow::kGuiFileName;
    const std::string whole = Read(gui);
    DebugController controller(nullptr, false);
    controller.SetWidgetEditorHost(mHost);
    // The editor's own look-up and a panel's, each at its place.
    const struct
    {
        const char* mName;
        const char* mError;
    } missing[] = {
        {"catalog-panel", R"(Component "catalog-panel" not found.(jucevelmoralib/src/debug/WidgetEditor:18))"},
        {"widget-previewer",
         R"(Component "widget-previewer" not found.(jucevelmoralib/src/debug/WidgetEditorPanel:27))"},
    };
    for (const auto& c : missing)
    {
        std::string broken = whole;
        ReplaceAll(broken, std::string("title=\"") + c.mName + "\"", std::string("title=\"") + c.mName + "-renamed\"");
        Write(std::string("gui_xml/") + WidgetEditorWindow::kGuiFileName, broken);
        LogCapture log;
        controller.OpenWidgetEditor();
        EXPECT_EQ(controller.GetWidgetEditorWindow(), nullptr) << c.mName;
        EXPECT_TRUE(log.Contains(c.mError)) << c.mName;
        EXPECT_TRUE(log.Contains("Build ui failed for file " + gui.string())) << c.mName;
    }

    // Mended, the next click opens it; a second click keeps the one window.
    Write(std::string("gui_xml/") + WidgetEditorWindow::kGuiFileName, whole);
    controller.OpenWidgetEditor();
    WidgetEditorWindow* window = controller.GetWidgetEditorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Widget Editor");
    EXPECT_TRUE(window->isVisible());
    controller.OpenWidgetEditor();
    EXPECT_EQ(controller.GetWidgetEditorWindow(), window);
    window->closeButtonPressed();
    EXPECT_EQ(controller.GetWidgetEditorWindow(), nullptr);
}

TEST_F(WidgetEditorTest, TheButtonsSwitchPanelsAndAMissingTemplatesFolderIsLoggedNotThrown)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    WidgetEditor& editor = Open();
    // No templates folder here: the catalogue's first showing failed, logged at error level.
    EXPECT_TRUE(log.Contains("Widget editor catalogue"));
    auto& catalog = Built<SmartComponent>("catalog-panel");
    auto& advanced = Built<SmartComponent>("advanced-editor-panel");
    EXPECT_TRUE(catalog.isVisible());
    EXPECT_FALSE(advanced.isVisible());
    EXPECT_FALSE(Built<SmartComponent>("side-panel").isVisible());

    Click(*editor.GetAdvancedButton());
    EXPECT_TRUE(advanced.isVisible());
    EXPECT_FALSE(catalog.isVisible());
    Click(*editor.GetTemplatesButton());
    EXPECT_TRUE(catalog.isVisible());
    EXPECT_FALSE(advanced.isVisible());
}

TEST_F(WidgetEditorTest, SelectingAWidgetLoadsItsNodeAndItsStyleChain)
{
    BuildProduct();
    WidgetEditor& editor = Open();
    WidgetEditorAdvancedPanel& panel = *editor.GetAdvancedPanel();
    auto& previewer = Built<SmartComponent>("widget-previewer");
    EXPECT_EQ(previewer.GetText(), "No widget to show");

    editor.SelectComponent(*mProductBuilder->GetComponent("knob1"));
    EXPECT_NE(panel.GetComponentText().find(R"(title="knob1")"), std::string::npos);
    ASSERT_EQ(panel.GetStyleTexts().size(), 2u);
    EXPECT_NE(panel.GetStyleTexts()[0].find("knob-big:knob"), std::string::npos);
    EXPECT_NE(panel.GetStyleTexts()[1].find(R"(title="knob")"), std::string::npos);
    EXPECT_EQ(Built<SmartComponent>("style-editor-button-notifications").GetText(), "2");
    for (const char* shown : {"style-editor-previous", "style-editor-next", "component-editor-save",
                              "style-editor-save", "erase-all-button", "style-editor-button-notifications"})
        EXPECT_TRUE(Built<SmartComponent>(shown).isVisible()) << shown;
    EXPECT_EQ(Built<SmartComponent>("component-editor-filename").GetText(), panel.GetComponentFile());
    EXPECT_EQ(EditorText(Built<JuceVelmoraLib::CodeBox>("component-editor")), Trimmed(panel.GetComponentText()));
    // The preview is built: the widget, centred in the previewer.
    SmartComponent* built = panel.GetPreviewer().GetPreviewBuilder() != nullptr
                                ? panel.GetPreviewer().GetPreviewBuilder()->GetComponent("knob1")
                                : nullptr;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getWidth(), 60);
    EXPECT_EQ(built->getBounds().getCentre(), previewer.getLocalBounds().getCentre());

    // Previous at the first and next at the last style stay put.
    Click(Built<SmartComponent>("style-editor-previous"));
    EXPECT_EQ(panel.GetCurrentStyle(), 0u);
    Click(Built<SmartComponent>("style-editor-next"));
    Click(Built<SmartComponent>("style-editor-next"));
    EXPECT_EQ(panel.GetCurrentStyle(), 1u);
    EXPECT_EQ(EditorText(Built<JuceVelmoraLib::CodeBox>("style-editor")), Trimmed(panel.GetStyleTexts()[1]));

    // A widget the GUI file does not describe: empty editors but the erase-all button.
    editor.SelectComponent(mProductRoot);
    EXPECT_TRUE(panel.GetComponentText().empty());
    EXPECT_TRUE(panel.GetStyleTexts().empty());
    EXPECT_TRUE(Built<SmartComponent>("erase-all-button").isVisible());
    EXPECT_FALSE(Built<SmartComponent>("style-editor-next").isVisible());
    EXPECT_EQ(previewer.GetText(), "No widget to show");
}

TEST_F(WidgetEditorTest, ReturnInAnEditorKeepsBothTextsAndPreviewsThem)
{
    BuildProduct();
    WidgetEditor& editor = Open();
    WidgetEditorAdvancedPanel& panel = *editor.GetAdvancedPanel();
    editor.SelectComponent(*mProductBuilder->GetComponent("knob1"));
    auto& styleEditor = Built<JuceVelmoraLib::CodeBox>("style-editor");
    styleEditor.GetEditor().setText(R"(<predefined-style title="knob-big:knob" w="70"/>)");
    panel.textEditorReturnKeyPressed(styleEditor.GetEditor());
    EXPECT_EQ(panel.GetStyleTexts()[0], R"(<predefined-style title="knob-big:knob" w="70"/>)");
    const auto* built = panel.GetPreviewer().GetPreviewBuilder()->GetComponent("knob1");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getWidth(), 70);
    EXPECT_EQ(built->getHeight(), 40);

    // A text that does not parse shows the parser's message instead of a preview.
    auto& componentEditor = Built<JuceVelmoraLib::CodeBox>("component-editor");
    componentEditor.GetEditor().setText(R"(<smartcomponent title="knob1" x=>)");
    panel.textEditorReturnKeyPressed(componentEditor.GetEditor());
    EXPECT_EQ(panel.GetPreviewer().GetPreviewBuilder(), nullptr);
    EXPECT_FALSE(Built<SmartComponent>("widget-previewer").GetText().empty());
    EXPECT_NE(Built<SmartComponent>("widget-previewer").GetText(), "No widget to show");
}

TEST_F(WidgetEditorTest, SaveReplacesOnlyThatNodeAndRefusesATitleFoundTwice)
{
    BuildProduct();
    WidgetEditor& editor = Open();
    WidgetEditorAdvancedPanel& panel = *editor.GetAdvancedPanel();
    editor.SelectComponent(*mProductBuilder->GetComponent("knob1"));
    auto& componentEditor = Built<JuceVelmoraLib::CodeBox>("component-editor");
    componentEditor.GetEditor().setText(R"(<smartcomponent title="knob1" predefined-style="knob-big" x="30" y="10"/>)");
    EXPECT_TRUE(panel.Save(false));
    const fs::path file = mFolder / "Widgety_gui.xml";
    std::string expected = kProductGui;
    ReplaceAll(expected, R"(predefined-style="knob-big" x="10")", R"(predefined-style="knob-big" x="30")");
    EXPECT_EQ(Read(file), expected);
    EXPECT_EQ(Built<SmartComponent>("component-editor-filename").GetText(), "Saved: " + panel.GetComponentFile());

    // A second node of that title: nothing is written, and the label says so.
    std::string twice = expected;
    ReplaceAll(twice, "</rootnode>", R"(<unused><smartcomponent title="knob1"/></unused></rootnode>)");
    Write("Widgety_gui.xml", twice);
    EXPECT_FALSE(panel.Save(false));
    EXPECT_EQ(Read(file), twice);
    EXPECT_NE(Built<SmartComponent>("component-editor-filename").GetText().find("Not saved"), std::string::npos);
    // A text that does not parse is refused the same way.
    componentEditor.GetEditor().setText("<smartcomponent title=");
    EXPECT_FALSE(panel.Save(false));
    EXPECT_EQ(Read(file), twice);
}

// Each preview asks the plug-in's preset manager for a new builder of slot 0 rooted at the previewer
// and owns it. A manager that gives none (the interface's answer, a plug-in without a controller),
// no manager, or a maker that throws: the previewer says the preview is not available.
TEST_F(WidgetEditorTest, ThePreviewsBuilderComesFromThePresetManagerOrThePreviewIsNotAvailable)
{
    BuildProduct();
    const std::string knob = R"(<smartcomponent title="k" x="0" y="0" w="30" h="30"/>)";
    SmartComponent target("widget-previewer");
    target.setSize(200, 100);
    {
        WidgetPreviewer previewer(mHost, &target);
        previewer.BuildPreview(knob, {}, {});
        previewer.BuildPreview(knob, {}, {});
        EXPECT_EQ(mPresets.mAsked, (std::vector<PreviewPresetManager::Request>{{0, &target}, {0, &target}}));
        ASSERT_NE(previewer.GetPreviewBuilder(), nullptr);
        EXPECT_EQ(previewer.GetPreviewBuilder()->GetShared().GetRootView(), &target);
        SmartComponent* built = previewer.GetPreviewBuilder()->GetComponent("k");
        ASSERT_NE(built, nullptr);
        EXPECT_TRUE(target.isParentOf(built));
        EXPECT_TRUE(target.GetText().empty());
    }

    JuceVelmoraLib::IPresetManager withoutController;
    PreviewPresetManager failing;
    failing.mFails = true;
    struct Case
    {
        const char* mWhat;
        JuceVelmoraLib::IPresetManager* mManager;
        bool mLogged;
    };
    const Case cases[] = {
        {"a manager without a controller", &withoutController, false},
        {"no manager", nullptr, false},
        {"a maker that throws", &failing, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        LogCapture log;
        WidgetEditorHost host = mHost;
        host.mPresetManager = c.mManager;
        WidgetPreviewer previewer(host, &target);
        previewer.BuildPreview(knob, {}, {});
        EXPECT_EQ(previewer.GetPreviewBuilder(), nullptr);
        EXPECT_EQ(target.GetText(), WidgetPreviewer::kNotAvailable);
        EXPECT_TRUE(target.GetChildEntries().empty());
        EXPECT_EQ(log.Contains("no builder today"), c.mLogged);
    }
}

// The catalogue over template folders written by the test.
class CatalogTest : public WidgetEditorTest
{
protected:
    WidgetEditorCatalogPanel& OpenCatalog() { return *Open().GetCatalogPanel(); }
    static std::string Shown(WidgetTemplateComponent& inTile)
    {
        return JuceVelmoraLib::TextDrawable::ApplyLetterCase(inTile.GetTitle().GetText(),
                                                             inTile.GetTitle().GetTextPart().GetLetterCase());
    }
    static constexpr const char* kBase = "gui_xml/widgetEditorTemplatesGenerated/";
};

TEST_F(CatalogTest, CategoriesOpenOnTheirTemplatesShownInUpperCase)
{
    Write(std::string(kBase) + "Knobs/Knob.xml",
          R"(<smartcomponent title="k" x="0" y="0" w="30" h="30" bg-color="#3060A0"/>)");
    Write(std::string(kBase) + "Knobs/Knob2.xml", R"(<smartcomponent title="k2" x="0" y="0" w="30" h="30"/>,
<predefined-style title="s" w="4"/>)");
    Write(std::string(kBase) + "Empty/notes.XML", "<a/>");
    WidgetEditorCatalogPanel& catalog = OpenCatalog();
    ASSERT_EQ(catalog.GetShownTiles().size(), 1u);
    EXPECT_EQ(Shown(*catalog.GetShownTiles()[0]), "KNOBS");
    EXPECT_FALSE(catalog.GetBackButton()->isVisible());

    Click(*catalog.GetShownTiles()[0]);
    ASSERT_EQ(catalog.GetShownTiles().size(), 2u);
    EXPECT_EQ(Shown(*catalog.GetShownTiles()[0]), "KNOB");
    EXPECT_TRUE(catalog.GetBackButton()->isVisible());
    // Two tiles in the 400-pixel container: 400 / 2 - 20.
    EXPECT_EQ(catalog.GetShownTiles()[0]->getBounds().getWidth(), 180);
    EXPECT_EQ(catalog.GetShownTiles()[0]->getHeight(), 180);
    EXPECT_EQ(catalog.GetShownTiles()[0]->GetTitle().getBounds(), juce::Rectangle<int>(30, 0, 120, 30));

    // A template hands its fragments to the advanced panel, which is shown instead.
    Click(*catalog.GetShownTiles()[1]);
    WidgetEditorAdvancedPanel& advanced = *mWindow->GetEditor()->GetAdvancedPanel();
    EXPECT_TRUE(Built<SmartComponent>("advanced-editor-panel").isVisible());
    EXPECT_FALSE(Built<SmartComponent>("catalog-panel").isVisible());
    EXPECT_NE(advanced.GetComponentText().find(R"(title="k2")"), std::string::npos);
    EXPECT_EQ(advanced.GetStyleTexts(), (std::vector<std::string>{R"(<predefined-style title="s" w="4"/>)"}));

    Click(*catalog.GetBackButton());
    EXPECT_EQ(catalog.GetCategory(), 0u);
}

TEST_F(CatalogTest, NineTemplatesPageAsEightAndOne)
{
    for (int i = 1; i <= 9; ++i)
        Write(std::string(kBase) + "Many/t" + std::to_string(i) + ".xml",
              R"(<smartcomponent title="t)" + std::to_string(i) + R"(" x="0" y="0" w="10" h="10"/>)");
    WidgetEditorCatalogPanel& catalog = OpenCatalog();
    Click(*catalog.GetShownTiles()[0]);
    ASSERT_EQ(catalog.GetShownTiles().size(), 8u);
    EXPECT_EQ(catalog.GetShownTiles()[0]->getWidth(), 80);
    EXPECT_FALSE(catalog.GetPreviousButton()->isVisible());
    EXPECT_TRUE(catalog.GetNextButton()->isVisible());
    Click(*catalog.GetNextButton());
    ASSERT_EQ(catalog.GetShownTiles().size(), 1u);
    EXPECT_EQ(catalog.GetShownTiles()[0]->GetEntry().mName, "t9");
    EXPECT_TRUE(catalog.GetPreviousButton()->isVisible());
    EXPECT_FALSE(catalog.GetNextButton()->isVisible());
    // Next on the last page stays there.
    Click(*catalog.GetNextButton());
    EXPECT_EQ(catalog.GetPage(), 1u);
    // Only the shown tiles are in the container.
    const SmartComponent& container = Built<SmartComponent>("catalog-templates");
    EXPECT_EQ(container.GetChildEntries().size(), 1u);
}

TEST_F(CatalogTest, HoverLightensTheTileAndLeavingRestoresIt)
{
    Write(std::string(kBase) + "Knobs/Knob.xml", R"(<smartcomponent title="k" x="0" y="0" w="30" h="30"/>)");
    WidgetTemplateComponent& tile = *OpenCatalog().GetShownTiles()[0];
    const auto colours = [&]
    {
        return std::vector<juce::uint32>{tile.GetBackground().GetColour().getARGB(),
                                         tile.GetBackground().GetEffectiveGradient().mStops.at(0).mColour.getARGB(),
                                         tile.GetBorderPart().GetColour().getARGB()};
    };
    EXPECT_EQ(colours(), (std::vector<juce::uint32>{0x553C3A45u, 0x22FFFFFFu, 0x33CCCCCCu}));
    const juce::MouseEvent event = MakeMouseEvent(tile, {5.0f, 5.0f}, {});
    tile.onSmartComponentMouseEnter(&tile, event);
    EXPECT_EQ(colours(), (std::vector<juce::uint32>{0x5573727Au, 0x22FFFFFFu, 0x33DADADAu}));
    tile.onSmartComponentMouseExit(&tile, event);
    EXPECT_EQ(colours(), (std::vector<juce::uint32>{0x553C3A45u, 0x22FFFFFFu, 0x33CCCCCCu}));
}

TEST_F(CatalogTest, LooksAsTheCataloguePageShowsIt)
{
    BuildProduct();
    Write(std::string(kBase) + "Knobs/Knob.xml",
          R"(<smartcomponent title="k" x="0" y="0" w="60" h="60" bg-color="#3060A0" rounded-corners-size="8"/>)");
    Write(std::string(kBase) + "Labels/Label.xml",
          R"(<smartcomponent title="l" x="0" y="0" w="100" h="30" bg-color="#40A060"/>)");
    OpenCatalog();
    EXPECT_TRUE(ComponentMatchesReferencePicture(Built<SmartComponent>("catalog-templates"), "widget-catalogue-page"));
}

} // namespace
} // namespace Velmora::Testing
