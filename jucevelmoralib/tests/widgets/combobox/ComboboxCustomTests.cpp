// The custom drop-down: a panel of item buttons opened against the combobox, picks written to the
// parameter, the ways it closes, and its placement checked once built.

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/combobox/ComboboxCustom.h"

#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

namespace Velmora::JuceVelmoraLib {
namespace {

using DeclarativeUI::ButtonBase;
using DeclarativeUI::SmartComponent;

class CustomComboboxes : public Testing::PopupFixture
{
protected:
    CustomComboboxes()
    {
        builder.generator.mStoreWrites = true;
        builder.generator.mParams[1] = Testing::FakeParameter("Wave", {"Saw", "Square", "Noise"}, 0.0f);
    }
    // A 60 x 30 panel of three items and a close button, and the combobox below it.
    ComboboxCustom& BuildBox(const std::string& inAttributes, int inPanelHeight = 30)
    {
        Build("<toplevel title=\"panel\" x=\"0\" y=\"0\" w=\"60\" h=\"" + std::to_string(inPanelHeight) + R"(" hide="1">
                 <button title="panel_Item1" x="0" y="0" w="20" h="10"/>
                 <button title="panel_Item2" x="20" y="0" w="20" h="10"/>
                 <button title="panel_Item3" x="40" y="0" w="20" h="10"/>
                 <button title="panel_Close" x="0" y="20" w="10" h="10"/></toplevel>
               <combobox-custom title="c" x="20" y="60" w="40" h="10" param="1" custom-comp="panel" )" +
              inAttributes + "/>");
        auto& box = Get<ComboboxCustom>("c");
        signals.Connect(box, "ClickOnItem");
        return box;
    }
    ButtonBase& Item(int inNumber) { return Get<ButtonBase>("panel_Item" + std::to_string(inNumber)); }
    ATopLevelComponent& Panel() { return Get<ATopLevelComponent>("panel"); }
    void Open(ComboboxCustom& ioBox) { Testing::CallSlot<void()>(ioBox, "OpenCustomCompVoid"); }
    // Opens the panel of a combobox inside a container, then destroys the container.
    void OpenThenDestroyTheOpener(const std::string& inPlacement)
    {
        Build(R"(<toplevel title="panel" x="0" y="0" w="60" h="30">
                   <button title="panel_Item1" x="0" y="0" w="20" h="10"/></toplevel>
                 <smartcomponent title="holder" x="0" y="40" w="101" h="60">
                   <smartcomponent title="frame" x="0" y="0" w="101" h="20"/>
                   <combobox-custom title="c" x="20" y="20" w="40" h="10" param="1" custom-comp="panel" )" +
              inPlacement + "/></smartcomponent>");
        Open(Get<ComboboxCustom>("c"));
        ASSERT_TRUE(Panel().isVisible());
        ASSERT_FALSE(Panel().GetReferencePosition().mReferences.empty());
        root.DeleteChildEntry(&Get<SmartComponent>("holder"));
        EXPECT_TRUE(Panel().GetReferencePosition().mReferences.empty());
        root.setSize(150, 120);
        EXPECT_TRUE(Panel().isVisible()) << "still open where it was placed";
    }

    Testing::SignalRecorder signals;
};

TEST_F(CustomComboboxes, PickingAnItemWritesItsValueHidesThePanelAndTellsTheIndex)
{
    ComboboxCustom& box = BuildBox("");
    ASSERT_EQ(box.GetItemButtons().size(), 3u);
    EXPECT_FALSE(Panel().isVisible());
    Open(box);
    EXPECT_TRUE(box.IsOpened());
    EXPECT_TRUE(Panel().isVisible());
    // No placement: centred on the combobox, inside the parent.
    EXPECT_EQ(Panel().getPosition(), juce::Point<int>(10, 50));
    EXPECT_TRUE(Item(1).IsToggled());
    EXPECT_FALSE(Item(2).IsToggled());
    Click(Item(2));
    EXPECT_EQ(builder.generator.mWrites, std::vector<std::string>{"value 1 0.500000"});
    EXPECT_TRUE(builder.generator.mGestures.empty()) << "no edit gesture";
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_FALSE(box.IsOpened());
    EXPECT_EQ(signals.mSeen, std::vector<std::string>{"ClickOnItem 1"});
    // Closed, the items are ignored.
    Click(Item(3));
    EXPECT_EQ(builder.generator.mWrites.size(), 1u);
}

TEST_F(CustomComboboxes, WithDoubleClickClosingASingleClickKeepsThePanelOpen)
{
    ComboboxCustom& box = BuildBox("close-on-double-click=\"1\"");
    Open(box);
    Click(Item(3));
    EXPECT_TRUE(Panel().isVisible());
    box.OnParamChanged(1); // the parameter reports back
    EXPECT_TRUE(Item(3).IsToggled()) << "refreshed with the new value";
    EXPECT_FALSE(Item(1).IsToggled());
    box.onSmartComponentDoubleClicked(&Item(2), Testing::MakeMouseEvent(Item(2), {1.0f, 1.0f}));
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"ClickOnItem 2", "ClickOnItem 1"}));
    EXPECT_EQ(builder.generator.mWrites, (std::vector<std::string>{"value 1 1.000000", "value 1 0.500000"}));
}

// The panel's options are read in their order: of two bad ones, the earlier reports.
TEST_F(CustomComboboxes, OptionsAreReadInTheirOrder)
{
    EXPECT_NE(Testing::ThrownText([&] { BuildBox(R"(set-item-text="maybe" close-on-double-click="nope")"); })
                  .find("attribute set-item-text"),
              std::string::npos);
}

TEST_F(CustomComboboxes, TheBackgroundClosesOnlyWhenAskedAndTheCloseButtonAlways)
{
    ComboboxCustom& box = BuildBox("close-on-click=\"0\"");
    Open(box);
    Click(Panel());
    EXPECT_TRUE(Panel().isVisible());
    Click(Get<ButtonBase>("panel_Close"));
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_FALSE(box.IsOpened());
}

TEST_F(CustomComboboxes, APanelHiddenElsewhereEndsTheOpeningAndExcludedValuesHideTheirButtons)
{
    ComboboxCustom& box = BuildBox("exclude-elements=\"Noise\" close-on-click=\"1\"");
    Open(box);
    EXPECT_FALSE(Item(3).isVisible());
    Panel().Hide();
    EXPECT_FALSE(box.IsOpened());
    Click(Item(2));
    EXPECT_TRUE(builder.generator.mWrites.empty());
    Open(box);
    Click(Panel());
    EXPECT_FALSE(Panel().isVisible());
}

TEST_F(CustomComboboxes, APressThatMidiLearnTakesOpensNothing)
{
    ComboboxCustom& box = BuildBox("");
    box.mouseDown(Testing::MakeMouseEvent(box, {2.0f, 2.0f}));
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(builder.generator.mWrites, std::vector<std::string>{"learn 1 1"});
}

TEST_F(CustomComboboxes, PlacementIsCheckedOnceBuilt)
{
    EXPECT_EQ(BuildError(R"(<toplevel title="tall" x="0" y="0" w="60" h="70"/>
                            <combobox-custom title="c" x="20" y="60" w="40" h="10" param="1" custom-comp="tall"/>)")
                  .rfind("Component not well positionned - y:", 0),
              0u);
    EXPECT_EQ(BuildError(R"(<label title="l" x="0" y="0" w="5" h="5"/>
                            <combobox-custom title="d" x="20" y="60" w="40" h="10" param="1" custom-comp="none"/>)"),
              "The custom component none has not been found.");
    EXPECT_EQ(BuildError(R"(<combobox-custom title="e" x="20" y="60" w="40" h="10" param="1"/>)"),
              "Attribute (custom-comp) required not defined");
    EXPECT_EQ(BuildError(R"(<label title="plain" x="0" y="0" w="5" h="5"/>
                            <combobox-custom title="f" x="20" y="60" w="40" h="10" param="1" custom-comp="plain"/>)"),
              "The window associated to ComboboxCustom f needs to be a ReferencePositionHandler.");
}

TEST_F(CustomComboboxes, AnAlignmentPlacesThePanelAgainstTheCombobox)
{
    ComboboxCustom& box = BuildBox("rf-alignment=\"BO\" rf-padding-alignment=\"4\"");
    Open(box);
    // Below the combobox's bottom (70) less the padding, centred on it.
    EXPECT_EQ(Panel().getPosition(), juce::Point<int>(10, 66));
    Panel().Hide();
    EXPECT_TRUE(Panel().GetReferencePosition().mReferences.empty()) << "the panel takes its own position back";
}

// A combobox destroyed while its panel is open (its container rebuilt): the panel's next layout
// must not measure against it, nor against the container it was placed against.
TEST_F(CustomComboboxes, AnOpenerGoneWhileItsPanelIsOpenLeavesThePanelNothingToMeasure)
{
    OpenThenDestroyTheOpener("");
}

TEST_F(CustomComboboxes, AnOpenerGoneWhileItsPanelIsOpenTakesItsContainerOutOfThePanelToo)
{
    OpenThenDestroyTheOpener("rf-container-ref=\"frame\"");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
