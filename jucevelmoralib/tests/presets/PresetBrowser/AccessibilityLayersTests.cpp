// Accessibility layers built from declarations: the tree, the Tab order through it, shortcuts and
// texts, and the real keyboard focus in a window on the virtual display.

#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/ActionTestSupport.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

class Layers : public Testing::ActionFixture
{
protected:
    Layers()
    {
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        {
            auto componentOwned = std::make_unique<SmartComponent>(name);
            auto* component = componentOwned.get();
            component->setBounds(0, 0, 20, 20);
            root.addAndMakeVisible(component);
            root.AddSmartChild(std::move(componentOwned));
            builder.GetShared().GetComponents()[name] = component;
            widgets[name] = component;
        }
    }

    AccessibilityLayersManager& Manager() { return builder.GetAccessibilityLayersManager(); }

    void Declare(const std::string& inXml)
    {
        documents.push_back(xml_tools::ParseString("<actions>" + inXml + "</actions>"));
        builder.BuildActionsNode(*documents.back().GetFirstElement());
    }

    void Build(const std::string& inXml)
    {
        Declare(inXml);
        Manager().BuildLayers(builder.GetShared());
    }

    AccessibilityLayer& Layer(const std::string& inName) { return *Manager().GetLayers().at(inName); }

    std::map<std::string, SmartComponent*> widgets;
};

const char* const kTree = R"(
    <accessibilitylayer title="Main Layer"><smartcomponent title="a"/><smartcomponent title="b"/>
      <accessibilitylayer title="C"><smartcomponent title="c"/></accessibilitylayer>
      <accessibilitylayer title="A"><smartcomponent title="d"/></accessibilitylayer>
      <accessibilitylayer title="B" keep-focus="1"><smartcomponent title="e"/><smartcomponent title="f"/>
      </accessibilitylayer>
    </accessibilitylayer>
    <accessibilitylayer title="Other"><accessibilitylayer title="Orphan"><smartcomponent title="g"/>
    </accessibilitylayer></accessibilitylayer>)";

TEST_F(Layers, NestedLayersKeepTheirDeclarationOrderAndOnlyTheMainLayerRootsATree)
{
    Build(kTree);
    std::vector<std::string> names;
    for (const auto& [name, layer] : Manager().GetLayers())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Main Layer", "Orphan"}));
    AccessibilityLayer& main = Layer("Main Layer");
    EXPECT_EQ(Manager().GetRootLayer(), &main);
    ASSERT_EQ(main.GetChildLayers().size(), 3u);
    EXPECT_EQ(main.GetChildLayers()[0], &Layer("C"));
    EXPECT_EQ(main.GetChildLayers()[1], &Layer("A"));
    EXPECT_EQ(main.GetChildLayers()[2], &Layer("B"));
    EXPECT_EQ(Layer("B").GetParentLayer(), &main);
    EXPECT_TRUE(Layer("B").KeepsFocus());
    EXPECT_EQ(Layer("Orphan").GetParentLayer(), nullptr);
    // Registered as named actions, the undeclared top level not.
    EXPECT_EQ(builder.GetShared().GetActions().at("Orphan"), &Layer("Orphan"));
    EXPECT_FALSE(builder.GetShared().GetActions().contains("Other"));
    // Members want the focus and answer to their layer.
    EXPECT_TRUE(widgets["c"]->getWantsKeyboardFocus());
    EXPECT_EQ(widgets["c"]->GetAccessibilityLayer(), &Layer("C"));
    EXPECT_EQ(AccessibilityLayersManager::FindEdgeComponent(&main, true), widgets["a"]);
    EXPECT_EQ(AccessibilityLayersManager::FindEdgeComponent(&main, false), widgets["b"]);
    EXPECT_EQ(AccessibilityLayersManager::FindEdgeComponent(nullptr, true), nullptr);
}

TEST_F(Layers, TheTabOrderWalksThroughChildrenParentsAndBackToTheRoot)
{
    Build(kTree);
    // Each step: the component focused before, the direction, the component expected.
    const struct
    {
        const char* from;
        bool forward;
        const char* to;
    } steps[] = {
        {"a", true, "b"},
        // The first child that had the focus is C: leaving b goes on into the child after it.
        {"b", true, "d"},
        {"c", true, "d"},
        {"d", true, "e"},
        {"e", true, "f"},
        // B keeps the focus only while one of its components shows: headless, it lets go.
        {"f", true, "a"},
        {"e", false, "a"},
        {"a", false, "d"},
        // Without a parent the traversal ends at the edge of the root's tree.
        {"g", true, "a"},
        {"g", false, "b"},
    };
    for (const auto& step : steps)
    {
        SmartComponent* from = widgets[step.from];
        auto* layer = dynamic_cast<AccessibilityLayer*>(from->GetAccessibilityLayer());
        ASSERT_NE(layer, nullptr) << step.from;
        layer->onSmartComponentFocusGained(from);
        EXPECT_EQ(layer->GetNextComponent(step.forward), widgets[step.to])
            << step.from << (step.forward ? " forward" : " backward");
    }
    // Nothing shows headless: a search that rejects every candidate ends.
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(widgets["a"], true), nullptr);
}

TEST_F(Layers, DeclarationsMergeAsTheyArrive)
{
    Build(R"(<accessibilitylayer title="Main Layer"><accessibilitylayer title="P">
        <accessibilitylayer title="L"><smartcomponent title="a"/></accessibilitylayer></accessibilitylayer>
        <accessibilitylayer title="T"><smartcomponent title="b"/></accessibilitylayer></accessibilitylayer>
        <accessibilitylayer title="L" keep-focus="true"><smartcomponent title="c"/></accessibilitylayer>
        <accessibilitylayer title="Main Layer"><accessibilitylayer title="T2"/></accessibilitylayer>)");
    // Nested first, then top level: the parent stays, the components are the later ones.
    EXPECT_EQ(Layer("L").GetParentLayer(), &Layer("P"));
    EXPECT_EQ(Layer("L").GetComponents(), (std::vector<SmartComponent*>{widgets["c"]}));
    EXPECT_TRUE(Layer("L").KeepsFocus());
    // A top-level repeat replaces the root's components (none here) and adds a child.
    EXPECT_TRUE(Layer("Main Layer").GetComponents().empty());
    EXPECT_EQ(Layer("T2").GetParentLayer(), &Layer("Main Layer"));
}

TEST_F(Layers, ShortcutsAndTextsAreGivenToTheDeclaredComponents)
{
    Testing::LogCapture log;
    Build(R"(<accessibilitylayer title="Main Layer">
        <smartcomponent title="a" name="Save" description="Saves the preset" help="Writes it" shortcut="Ctrl+S"/>
        <smartcomponent title="b" shortcut="Ctrl+Foo+S"/></accessibilitylayer>)");
    EXPECT_EQ(Manager().FindShortcut("Ctrl+s"), widgets["a"]);
    EXPECT_EQ(Manager().GetShortcuts().at("Ctrl+s").text, "Ctrl+S");
    EXPECT_EQ(Manager().FindShortcut("Ctrl+Foo+s"), widgets["b"]);
    EXPECT_TRUE(log.Contains("Foo : invalid token while parsing Ctrl+Foo+S as a shorcut string"));
    EXPECT_EQ(widgets["a"]->getTitle(), "Save");
    EXPECT_EQ(widgets["a"]->getDescription(), "Saves the preset");
    EXPECT_EQ(widgets["a"]->getHelpText(), "Shortcut: Ctrl+S . Writes it");
    EXPECT_EQ(widgets["b"]->getHelpText(), "Shortcut: Ctrl+Foo+S . ");

    // Modifiers in the order Ctrl, Shift, Alt; the command flag is Ctrl's own here.
    using juce::ModifierKeys;
    EXPECT_EQ(
        AccessibilityLayersManager::MakeShortcutKey(ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 'S'),
        "Ctrl+Shift+s");
    EXPECT_EQ(AccessibilityLayersManager::MakeShortcutKey(ModifierKeys::altModifier | ModifierKeys::shiftModifier, 'k'),
              "Shift+Alt+k");
    EXPECT_EQ(AccessibilityLayersManager::MakeShortcutKey(0, 0), "");
    EXPECT_TRUE(log.Contains("0 : Invalid key code, cannot create a shortcut string"));
}

// A text field is read through the editor it types into: the declared texts reach that editor too.
TEST_F(Layers, ATextFieldsEditorReadsTheDeclaredTexts)
{
    JuceVelmoraLib::TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    auto boxOwned = std::make_unique<JuceVelmoraLib::TextBox>("presetname", attributes);
    auto* box = boxOwned.get();
    box->setBounds(0, 0, 100, 20);
    root.addAndMakeVisible(box);
    root.AddSmartChild(std::move(boxOwned));
    builder.GetShared().GetComponents()["presetname"] = box;
    Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="presetname" name="Preset name"
        description="The name it is saved under" help="Type a name" shortcut="Ctrl+N"/></accessibilitylayer>)");
    EXPECT_EQ(box->getTitle(), "Preset name");
    box->StartEditing();
    juce::TextEditor* editor = box->GetLiveEditor();
    ASSERT_NE(editor, nullptr);
    // Its title is the text being typed, as the box has it; description and help are the declared ones.
    EXPECT_EQ(editor->getDescription(), "The name it is saved under");
    EXPECT_EQ(editor->getHelpText(), "Shortcut: Ctrl+N . Type a name");
}

// A tile component takes the declaration's arrow-key switch and the text its tiles' accessible titles
// end with; a plain component ignores both attributes.
TEST_F(Layers, ATileComponentTakesItsArrowKeysAndTitleEndFromItsDeclaration)
{
    auto tilesOwned = std::make_unique<JuceVelmoraLib::SimpleFilledComponent>(
        "tiles", JuceVelmoraLib::SimpleFilledComponent::SFilledComponentData{});
    auto* tiles = tilesOwned.get();
    root.addAndMakeVisible(tiles);
    root.AddSmartChild(std::move(tilesOwned));
    builder.GetShared().GetComponents()["tiles"] = tiles;
    ASSERT_TRUE(tiles->HasArrowKeyNavigation());
    Build(R"(<accessibilitylayer title="Main Layer">
        <smartcomponent title="tiles" simplefilled-arrow-keys-navigation="0"
            simplefilled-accessibility-title-end=", a type"/>
        <smartcomponent title="a" simplefilled-arrow-keys-navigation="0"/></accessibilitylayer>)");
    EXPECT_FALSE(tiles->HasArrowKeyNavigation());
    tiles->SetNames({"Bass", "Pad"}, 0, false);
    ASSERT_EQ(tiles->GetItems().size(), 2u);
    EXPECT_EQ(tiles->GetItems()[1]->getTitle(), "Pad, a type");
}

TEST_F(Layers, BadDeclarationsAreRefused)
{
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Declare(R"(<accessibilitylayer title="x"><smartcomponent title="a" shortcut="Ctrl+S"/>
                      <smartcomponent title="b" shortcut="Ctrl+S"/></accessibilitylayer>)");
                  }),
              "[AccessibilityLayersManager] The shortcut Ctrl+S is already used ");
    EXPECT_EQ(ThrownText([&] { Declare(R"(<accessibilitylayer title="y"><button/></accessibilitylayer>)"); }),
              "[AccessibilityLayersManager] Unknown node button ");
    try
    {
        Declare(R"(<accessibilitylayer title="y"><button/></accessibilitylayer>)");
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/actions/AccessibilityLayersManager");
    }
    EXPECT_EQ(ThrownText([&] { Declare(R"(<accessibilitylayer title="y"><smartcomponent/></accessibilitylayer>)"); }),
              "Attribute (title) required not defined");
}

TEST_F(Layers, ALayerUnderItsOwnDescendantIsRefused)
{
    EXPECT_EQ(ThrownText(
                  [&]
                  {
                      Build(R"(<accessibilitylayer title="Main Layer"><accessibilitylayer title="X">
                      <accessibilitylayer title="Y"/></accessibilitylayer></accessibilitylayer>
                      <accessibilitylayer title="Y"><accessibilitylayer title="X"/></accessibilitylayer>)");
                  }),
              "[AccessibilityLayersManager] The layer Y cannot be a child of its own descendant X");
}

TEST_F(Layers, AnUnknownComponentFailsTheBuildAndTheRootViewIsFoundByName)
{
    Declare(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="root"/></accessibilitylayer>)");
    Manager().BuildLayers(builder.GetShared());
    EXPECT_EQ(Layer("Main Layer").GetComponents(), (std::vector<SmartComponent*>{&root}));
    EXPECT_EQ(ThrownText([&] { Manager().BuildLayers(builder.GetShared()); }),
              "[AccessibilityLayersManager] The name Main Layer is already taken by an other layer ");

    AccessibilityLayersManager other;
    auto doc = xml_tools::ParseString(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="zz"/>
        </accessibilitylayer>)");
    other.LoadAttributes(doc.GetFirstElement(), "Main Layer", builder.GetShared(), {}, 0);
    EXPECT_EQ(ThrownText([&] { other.BuildLayers(builder.GetShared()); }),
              "[AccessibilityLayer] The component zz, child of the accessibility layer Main Layer has not been found.");
}

TEST_F(Layers, AddingAndDeletingKeepThePosition)
{
    Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a"/><smartcomponent title="b"/>
        <smartcomponent title="c"/></accessibilitylayer>)");
    AccessibilityLayer& main = Layer("Main Layer");
    EXPECT_FALSE(main.AddComponent(nullptr, 0));
    EXPECT_FALSE(main.AddComponent(widgets["d"], -1));
    EXPECT_FALSE(main.AddComponent(widgets["d"], 4));
    EXPECT_EQ(ThrownText([&] { main.AddComponent(widgets["a"], 0); }),
              "[AccessibilityLayer] The component a is already a child of Main Layer");
    try
    {
        main.AddComponent(widgets["a"], 0);
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/actions/AccessibilityLayer");
    }

    // Each append landed on the position, so before any focus it stands past the end: forward
    // leaves the layer for the root tree's first component.
    EXPECT_EQ(main.GetCurrentIndex(), 3);
    EXPECT_EQ(main.GetNextComponent(true), widgets["a"]);

    main.onSmartComponentFocusGained(widgets["b"]);
    ASSERT_TRUE(main.AddComponent(widgets["d"], 1));
    EXPECT_EQ(main.GetComponents()[size_t(main.GetCurrentIndex())], widgets["b"]);
    EXPECT_TRUE(main.AddComponent(widgets["e"], 4));

    // Deleting a component before the position keeps the position on its component.
    main.onSmartComponentFocusGained(widgets["e"]);
    root.DeleteChildEntry(widgets["a"]);
    EXPECT_EQ(main.GetComponents().size(), 4u);
    EXPECT_EQ(main.GetComponents()[size_t(main.GetCurrentIndex())], widgets["e"]);
    EXPECT_EQ(main.GetNextComponent(false), widgets["c"]);
    // Deleting the last two leaves a position inside the list.
    root.DeleteChildEntry(widgets["e"]);
    root.DeleteChildEntry(widgets["c"]);
    EXPECT_EQ(main.GetNextComponent(false), widgets["d"]);
}

// The real focus needs a window on the virtual display.
class FocusedLayers : public Layers
{
    Testing::DesktopLock desktopLock;

protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        root.setBounds(0, 0, 300, 60);
        int x = 0;
        for (auto& [name, widget] : widgets)
            widget->setBounds(x += 25, 0, 20, 20);
        root.addToDesktop(0);
        root.setVisible(true);
    }
    void TearDown() override
    {
        if (root.isOnDesktop())
            root.removeFromDesktop();
    }

    bool Focused(const char* inName) { return widgets[inName]->hasKeyboardFocus(false); }
};

TEST_F(FocusedLayers, TabMovesTheRealFocusAndADeletedFocusedComponentPassesItOn)
{
    Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a"/><smartcomponent title="b"/>
        <smartcomponent title="c" name="Save" description="Saves the preset" help="Writes it" shortcut="Ctrl+S"/>
        <accessibilitylayer title="K" keep-focus="1"><smartcomponent title="d"/><smartcomponent title="e"/>
        </accessibilitylayer></accessibilitylayer>)");
    // No Linux accessibility backend: the texts are read from the handler, which needs a window.
    const juce::AccessibilityHandler* handler = widgets["c"]->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getTitle(), "Save");
    EXPECT_EQ(handler->getDescription(), "Saves the preset");
    EXPECT_EQ(handler->getHelp(), "Shortcut: Ctrl+S . Writes it");

    widgets["a"]->grabKeyboardFocus();
    ASSERT_TRUE(Testing::PumpUntil([&] { return Focused("a"); }, std::chrono::seconds(2)));
    EXPECT_TRUE(widgets["a"]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(Focused("b"));

    // The focused component goes: the focus moves on first.
    root.DeleteChildEntry(widgets["b"]);
    widgets.erase("b");
    EXPECT_TRUE(Focused("c"));

    // The root's last component leads on to the child after the one that had the focus: there is
    // none, so the traversal starts again at the root's first.
    EXPECT_TRUE(widgets["c"]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(Focused("a"));

    // Inside the keep-focus child the order wraps while it shows.
    widgets["d"]->grabKeyboardFocus();
    ASSERT_TRUE(Testing::PumpUntil([&] { return Focused("d"); }, std::chrono::seconds(2)));
    EXPECT_TRUE(widgets["d"]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(Focused("e"));
    EXPECT_TRUE(widgets["e"]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(Focused("d"));

    // A shortcut pressed on any member moves the focus to its component.
    EXPECT_TRUE(widgets["d"]->keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(Focused("c"));

    // Every candidate of the wrapping layer refused: the search ends without one.
    widgets["d"]->setEnabled(false);
    widgets["e"]->setEnabled(false);
    auto* inner = dynamic_cast<AccessibilityLayer*>(widgets["d"]->GetAccessibilityLayer());
    inner->onSmartComponentFocusGained(widgets["d"]);
    EXPECT_EQ(SmartComponent::FindNextFocusTarget(widgets["d"], true), nullptr);
}

// A component that goes leaves its shortcut reaching nothing: the key is not taken and the focus stays.
TEST_F(FocusedLayers, AShortcutToADeletedComponentMovesNothing)
{
    Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a"/>
        <smartcomponent title="b" shortcut="Ctrl+S"/><smartcomponent title="c" shortcut="Ctrl+K"/>
        </accessibilitylayer>)");
    widgets["a"]->grabKeyboardFocus();
    ASSERT_TRUE(Testing::PumpUntil([&] { return Focused("a"); }, std::chrono::seconds(2)));
    root.DeleteChildEntry(widgets["b"]);
    widgets.erase("b");
    EXPECT_FALSE(widgets["a"]->keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(Focused("a"));
    EXPECT_TRUE(widgets["a"]->keyPressed(juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(Focused("c"));
}

// Inside a disabled ancestor only a widget that acts there takes the focus, and never one that is
// disabled itself.
TEST_F(FocusedLayers, AWidgetDisabledItselfNeverTakesTheFocus)
{
    Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a"/><smartcomponent title="b"/>
        <smartcomponent title="c"/></accessibilitylayer>)");
    const struct
    {
        const char* mWhat;
        bool mRootEnabled;
        bool mEnabled;
        bool mActsWhenDisabled;
        const char* mExpected; // after a, or none
    } cases[] = {
        {"disabled itself, acting when disabled", true, false, true, "c"},
        {"inside a disabled ancestor, acting when disabled", false, true, true, "b"},
        {"disabled itself inside a disabled ancestor, acting when disabled", false, false, true, nullptr},
        {"inside a disabled ancestor", false, true, false, nullptr},
    };
    SmartComponent* b = widgets["b"];
    auto* layer = dynamic_cast<AccessibilityLayer*>(widgets["a"]->GetAccessibilityLayer());
    ASSERT_NE(layer, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        b->setEnabled(c.mEnabled);
        b->SetReactToMouseWhenDisabled(c.mActsWhenDisabled);
        root.setEnabled(c.mRootEnabled);
        layer->onSmartComponentFocusGained(widgets["a"]);
        EXPECT_EQ(SmartComponent::FindNextFocusTarget(widgets["a"], true),
                  c.mExpected != nullptr ? widgets[c.mExpected] : nullptr);
    }
    root.setEnabled(true);
    b->setEnabled(true);
}

// A popup that closes without a component to give the focus back to gives it to the first
// component of its layer tree.
class LayeredPopups : public Testing::PopupFixture
{
};

TEST_F(LayeredPopups, HideWithoutARememberedFocusGoesToTheTreesFirstComponent)
{
    Testing::DesktopLock desktopLock;
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    Build(Testing::MessagePopupXml() + R"(<label title="field" x="0" y="90" w="20" h="10"/>)");
    auto actions = xml_tools::ParseString(R"(<actions><accessibilitylayer title="Main Layer">
        <smartcomponent title="field"/><smartcomponent title="MessagePopup"/></accessibilitylayer></actions>)");
    builder.BuildActionsNode(*actions.GetFirstElement());
    builder.GetAccessibilityLayersManager().BuildLayers(builder.GetShared());
    auto& popup = Get<JuceVelmoraLib::MessagePopup>("MessagePopup");
    auto& field = Get<SmartComponent>("field");
    root.addToDesktop(0);
    root.setVisible(true);
    popup.Show();
    ASSERT_EQ(popup.GetFocusToRestore(), nullptr);
    popup.Hide();
    EXPECT_TRUE(Testing::PumpUntil([&] { return field.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    root.removeFromDesktop();
}

} // namespace
