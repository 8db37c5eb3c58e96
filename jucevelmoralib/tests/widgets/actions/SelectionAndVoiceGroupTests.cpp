// Sweep selection over a row of buttons, and voices grouped for editing through a menu.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/widgets/actions/ClickAndDragSelector.h"
#include "jucevelmoralib/src/widgets/actions/GroupVoiceManager.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/combobox/Combobox.h"
#include "jucevelmoralib/tests/widgets/actions/LinkActionTestSupport.h"

#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using DeclarativeUI::ModulationManager;
using DeclarativeUI::SmartComponent;
using JuceVelmoraLib::Button;
using JuceVelmoraLib::ClickAndDragSelector;
using JuceVelmoraLib::Combobox;
using JuceVelmoraLib::GroupVoiceManager;
using Testing::CallSlot;
using Testing::SignalOf;
using Testing::ThrownText;

namespace {

juce::MouseEvent EventAt(juce::Component& ioComponent, juce::Point<float> inPosition, juce::Point<float> inDown,
                         juce::ModifierKeys inMods = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inPosition, inMods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &ioComponent, &ioComponent,
                            juce::Time(), inDown, juce::Time(), 1, false);
}

class Sweep : public Testing::LinkActionFixture
{
protected:
    Sweep() : row("Row")
    {
        row.setBounds(0, 0, 400, 50);
        row.setVisible(true);
        builder.GetShared().GetComponents()["Row"] = &row;
        for (int i = 0; i < 4; ++i)
        {
            auto owned = std::make_unique<Button>("B" + std::to_string(i), true);
            auto* button = buttons.emplace_back(owned.get());
            button->setBounds(i * 100, 0, 100, 50);
            button->SetTriggerOnMouseDown(true);
            // An opaque face: buttons take the pointer only where they paint.
            button->GetBackground().SetColour(juce::Colours::grey);
            row.AddSmartChild(std::move(owned));
            row.addAndMakeVisible(button);
            builder.GetShared().GetComponents()[button->getName().toStdString()] = button;
        }
    }

    ClickAndDragSelector& Make()
    {
        return Build<ClickAndDragSelector>(R"(<click_and_drag_selector title="S" parent-name="Row">
            <children component="B0"/><children component="B1"/><children component="B2"/><children component="B3"/>
            </click_and_drag_selector>)");
    }

    SmartComponent row;
    // Owned by the row.
    std::vector<Button*> buttons;
};

} // namespace

TEST_F(Sweep, ASweepFromAnOffToggleTurnsTheRowOn)
{
    auto& selector = Make();
    buttons[0]->SetToggled(true);
    selector.onSmartComponentClicked(buttons[0], EventAt(*buttons[0], {50, 25}, {50, 25}));
    EXPECT_EQ(selector.GetTargetValue(), 1.0f);
    for (float x : {150.0f, 250.0f, 350.0f})
        selector.onSmartComponentMouseDrag(buttons[0], EventAt(*buttons[0], {x, 25}, {50, 25}));
    for (Button* button : buttons)
        EXPECT_TRUE(button->IsToggled()) << button->getName();
    selector.onSmartComponentMouseUp(buttons[0], EventAt(*buttons[0], {350, 25}, {50, 25}));
    EXPECT_EQ(selector.GetTargetValue(), -1.0f);

    // From an on button the sweep turns the others off; those already off are left alone.
    buttons[3]->SetToggled(false);
    selector.onSmartComponentClicked(buttons[3], EventAt(*buttons[3], {50, 25}, {50, 25}));
    for (float x : {-50.0f, -150.0f})
        selector.onSmartComponentMouseDrag(buttons[3], EventAt(*buttons[3], {x, 25}, {50, 25}));
    EXPECT_FALSE(buttons[2]->IsToggled());
    EXPECT_FALSE(buttons[1]->IsToggled());
    EXPECT_TRUE(buttons[0]->IsToggled());
}

TEST_F(Sweep, ChildrenMustReportClicksOnThePress)
{
    buttons[2]->SetTriggerOnMouseDown(false);
    EXPECT_EQ(ThrownText([&] { Make(); }),
              "Button B2 should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector");
    EXPECT_EQ(
        ThrownText([&] { Build<ClickAndDragSelector>(R"(<click_and_drag_selector title="T" parent-name="Nope"/>)"); }),
        "Parentcomponent Nope not found for ClickAndDragSelector T");
    EXPECT_EQ(
        ThrownText(
            [&]
            {
                Build<ClickAndDragSelector>(
                    R"(<click_and_drag_selector title="T" parent-name="Row"><children component="B9"/></click_and_drag_selector>)");
            }),
        "Child component B9 not found for ClickAndDragSelector T");
}

namespace {

class VoiceGroups : public Testing::LinkActionFixture
{
protected:
    VoiceGroups()
    {
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kNotice);
        previous = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                shown.clear();
                for (juce::PopupMenu::MenuItemIterator item(inMenu); item.next();)
                {
                    const auto& entry = item.getItem();
                    shown.push_back(entry.isSectionHeader ? "[" + entry.text.toStdString() + "]"
                                    : entry.isSeparator
                                        ? std::string("-")
                                        : std::to_string(entry.itemID) + ":" + entry.text.toStdString());
                }
                pending = std::move(inDone);
            });
        AddParam(50, "Edited", 0.0f, 4);
        for (uint32_t voice = 0; voice < 4; ++voice)
        {
            AddParam(10 + voice, "Group" + std::to_string(voice), 0.0f, 4);
            auto& combobox = *comboboxes.emplace_back(
                std::make_unique<Combobox>("Cb" + std::to_string(voice), &builder, 10 + voice));
            auto& button = *buttons.emplace_back(std::make_unique<Button>("Edit" + std::to_string(voice), true));
            builder.GetShared().GetComponents()[combobox.getName().toStdString()] = &combobox;
            builder.GetShared().GetComponents()[button.getName().toStdString()] = &button;
        }
        presets.SetPresetParamWrapper(std::make_unique<Testing::RecordingParamWrapper>());
    }
    ~VoiceGroups() override { JuceVelmoraLib::SetMenuPickRunner(previous); }

    void SetGroups(const std::vector<int>& inGroups)
    {
        for (size_t voice = 0; voice < inGroups.size(); ++voice)
        {
            Params().mParams[static_cast<uint32_t>(10 + voice)].mValue = static_cast<float>(inGroups[voice]) / 3.0f;
            comboboxes[voice]->OnParamChanged(static_cast<uint32_t>(10 + voice));
        }
    }

    GroupVoiceManager& Make(int inChildren = 4, const std::string& inPrefix = "")
    {
        std::string xml = R"(<groupvoicemanager title="V" nb-voices="2 * 2" param="Edited" )" + inPrefix + ">";
        for (int voice = 0; voice < inChildren; ++voice)
            xml += "<children group_component=\"Cb" + std::to_string(voice % 4) + "\" edit_component=\"Edit" +
                   std::to_string(voice % 4) + "\"/>";
        auto& manager = Build<GroupVoiceManager>(xml + "</groupvoicemanager>");
        SignalOf<void(int)>(manager, "CurrentEditedGroupChanged")
            ->connect([this](int inGroup) { edited.push_back(inGroup); });
        return manager;
    }

    void Press(GroupVoiceManager& ioManager, SmartComponent& ioComponent)
    {
        ioManager.onSmartComponentClicked(&ioComponent, EventAt(ioComponent, {1, 1}, {1, 1}));
    }

    JuceVelmoraLib::MenuPickRunner previous;
    std::vector<std::string> shown;
    std::function<void(int)> pending;
    std::vector<std::unique_ptr<Combobox>> comboboxes;
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<int> edited;
};

} // namespace

TEST_F(VoiceGroups, TheMenuOffersTheGroupsInUseAndANewOneCopiedFromTheEdited)
{
    SetGroups({0, 0, 1, 1});
    auto& manager = Make();
    manager.onAllGUILoaded();
    EXPECT_EQ(manager.GetEditedGroup(), 0);
    Press(manager, *comboboxes[3]);
    EXPECT_EQ(shown, (std::vector<std::string>{"[Assign To]", "1:G1", "2:G2", "-", "5:Create New group"}));
    ASSERT_TRUE(pending);
    pending(5);
    EXPECT_EQ(presets.mCalls, (std::vector<std::string>{"loading 1 0", "copy 0 2 0 0", "loading 0 0"}));
    EXPECT_TRUE(log.Contains("Assign Voice 3 to NEW group 2"));
    EXPECT_EQ(manager.GetVoiceGroupIdx(3), 2);
    EXPECT_EQ(manager.GetEditedGroup(), 2);
    EXPECT_TRUE(buttons[3]->IsToggled());
    EXPECT_FALSE(buttons[0]->IsToggled());
}

TEST_F(VoiceGroups, ADismissedMenuChangesNothing)
{
    SetGroups({0, 1, 2, 3});
    auto& manager = Make(4, R"(group-prefix="Layer ")");
    manager.onAllGUILoaded();
    Press(manager, *comboboxes[1]);
    EXPECT_EQ(shown, (std::vector<std::string>{"[Assign To]", "1:Layer 1", "2:Layer 2", "3:Layer 3", "4:Layer 4"}));
    pending(0);
    EXPECT_TRUE(log.Contains("Assign Voice 1 to group -1"));
    EXPECT_EQ(manager.GetVoiceGroupIdx(1), 1);
    EXPECT_TRUE(presets.mCalls.empty());
}

TEST_F(VoiceGroups, WithoutAWrapperNoGroupIsCreatedAndNoLoadMarkStays)
{
    SetGroups({0, 0, 1, 1});
    presets.SetPresetParamWrapper(nullptr);
    auto& manager = Make();
    manager.onAllGUILoaded();
    Press(manager, *comboboxes[3]);
    pending(5);
    EXPECT_TRUE(presets.mCalls.empty());
    EXPECT_EQ(manager.GetVoiceGroupIdx(3), 1);
}

TEST_F(VoiceGroups, AFailedCopyLowersTheLoadMarkAndMovesNoVoice)
{
    SetGroups({0, 0, 1, 1});
    presets.mPartLoadFails = true;
    auto& manager = Make();
    manager.onAllGUILoaded();
    Press(manager, *comboboxes[3]);
    pending(5);
    EXPECT_EQ(presets.mCalls, (std::vector<std::string>{"loading 1 0", "copy 0 2 0 0", "loading 0 0"}));
    EXPECT_EQ(manager.GetVoiceGroupIdx(3), 1);
    EXPECT_TRUE(log.Contains("part load failed"));
}

TEST_F(VoiceGroups, EditButtonsLightTheirGroup)
{
    SetGroups({0, 1, 1, 0});
    auto& manager = Make();
    Press(manager, *buttons[2]);
    EXPECT_EQ(edited, std::vector<int>{1});
    EXPECT_FALSE(buttons[0]->IsToggled());
    EXPECT_TRUE(buttons[1]->IsToggled());
    EXPECT_TRUE(buttons[2]->IsToggled());
    Params().mParams[50].mValue = 0.3f; // group 1 again
    manager.OnParamChanged(50);
    EXPECT_EQ(edited.size(), 1u) << "the edited group again emits nothing";
    CallSlot<void()>(manager, "EditGroup1");
    EXPECT_EQ(edited, (std::vector<int>{1, 0}));
}

TEST_F(VoiceGroups, MoreChildrenThanVoicesAreRefused)
{
    EXPECT_EQ(ThrownText([&] { Make(5); }), "Too many children [5] for component V_Listener[Max=4]");
}
