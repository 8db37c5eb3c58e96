// The modulable and the confirmation button: their build checks, what one click writes, and what
// the confirmation's "Ok" and "Cancel" do.

#include "jucevelmoralib/src/widgets/ConfirmationButton.h"
#include "jucevelmoralib/src/widgets/ModulableButton.h"

#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::MakeMouseEvent;

class ModulableButtons : public Testing::TipsFixture
{
protected:
    ModulableButtons()
    {
        Param(1) = Testing::FakeParameter("Power", {"Off", "On"});
        Param(2) = Testing::FakeParameter("Amount", {"Off", "On"});
        Param(3) = Testing::FakeParameter("Feedback", {"Off", "NA Off", "NA On", "On"});
        Param(4) = Testing::FakeParameter("Three", {"a", "b", "c"});
        Param(5) = Testing::FakeParameter("Two", {"a", "b"});
    }
    // A "modbutton" bound to the parameters in order.
    static std::string ModButton(const std::vector<int>& inIds, const std::string& inAttributes = "")
    {
        std::string xml = R"(<modbutton title="Mod" x="0" y="0" w="40" h="20" )" + inAttributes + ">";
        const char* titles[] = {"a", "b", "c"};
        for (size_t i = 0; i < inIds.size(); ++i)
            xml += "<multiple_params param=\"" + std::to_string(inIds[i]) + "\" title=\"" + titles[i] + "\"/>";
        return xml + "</modbutton>";
    }
    void Click(juce::Component& ioButton)
    {
        auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(&ioButton);
        smart->SimulateHover(true);
        ioButton.mouseDown(
            MakeMouseEvent(ioButton, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        ioButton.mouseUp(MakeMouseEvent(ioButton, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        smart->SimulateHover(false);
    }
};

TEST_F(ModulableButtons, TheModulableButtonChecksItsParameters)
{
    EXPECT_EQ(BuildError(R"(<modbutton title="M" x="0" y="0" w="9" h="9" param="1"/>)"),
              "ModulableButton need a param for the on/off value and a param for the modulation.");
    EXPECT_EQ(BuildError(ModButton({1, 4})), "ModulableButton: Mod Amount must be a On/Off parameter.");
    EXPECT_EQ(BuildError(ModButton({1, 2, 5})), "ModulableButton: Feedback param must have 4 discrete values: Off, "
                                                "Not Assigned Off, Note Assigned On, and On.");
}

TEST_F(ModulableButtons, WhileModulatingAClickSwitchesTheAmountOnly)
{
    Build(ModButton({1, 2, 3}, R"(mod-color="FF0000FF")"));
    auto& button = Get<ModulableButton>("Mod");
    Record(button, "HasModulation");
    EXPECT_EQ(button.GetModAmountParamIdx(), 1);
    EXPECT_EQ(button.GetNeutralAmount(), 0.0f);
    button.SetAssigning(true);
    Writes().clear();
    Click(button);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"learn 1 1", "value 2 1.000000"}));
    button.OnParamChanged(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"HasModulation 0", "HasModulation 1"}));
    // The amount shows in the modulation colour.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    juce::Graphics graphics(image);
    button.PaintBackground(graphics);
    EXPECT_EQ(image.getPixelAt(20, 10), juce::Colour(0xFF0000FFu));
    seen.clear();
    button.SetAssigning(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"HasModulation 0"}));
    // Back to normal, a click switches the button's own parameter.
    Writes().clear();
    Click(button);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"learn 1 1", "value 1 1.000000"}));
}

TEST_F(ModulableButtons, AnAssignSourceDisablesTheButtonAndSaysSo)
{
    Build(ModButton({1, 2, 3}));
    auto& button = Get<ModulableButton>("Mod");
    Param(3).mIndex = 2;
    button.OnParamChanged(3);
    EXPECT_EQ(button.GetFeedbackState(), 2);
    EXPECT_FALSE(button.isEnabled());
    std::vector<DeclarativeUI::ParameterInfo> records;
    button.GetParameterInfos(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mTitle, "Power");
    EXPECT_EQ(records[0].mText, "On (Controlled by an ASSIGN source)");
    // Modulation editing enables it again and adds the amount's record.
    button.SetAssigning(true);
    EXPECT_TRUE(button.isEnabled());
    button.GetParameterInfos(records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].mText, "On");
    EXPECT_EQ(records[1].mTitle, "Amount");
    EXPECT_EQ(records[1].mText, "Off");
    Param(3).mIndex = 3;
    button.OnParamChanged(3);
    button.SetAssigning(false);
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(ModulableButtons, AnAssignedButtonKeepsTheNameItsTooltipShows)
{
    Build(ModButton({1, 2, 3}, R"(param-tooltip-name="Sync")"));
    auto& button = Get<ModulableButton>("Mod");
    std::vector<DeclarativeUI::ParameterInfo> records;
    for (const int state : {0, 1, 2, 3})
    {
        Param(3).mIndex = state;
        button.OnParamChanged(3);
        button.GetParameterInfos(records);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].mTitle, "Sync") << "feedback state " << state;
    }
    // The amount's record names the amount.
    button.SetAssigning(true);
    button.GetParameterInfos(records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].mTitle, "Amount");
}

class Confirmations : public Testing::TipsFixture
{
protected:
    Confirmations() { Param(7) = Testing::FakeParameter("Reset", {}); }
    ConfirmationButton& Make(const std::string& inText)
    {
        Build(Testing::MessagePopupXml() +
              R"(<confirmationbutton title="Reset" x="60" y="0" w="40" h="20" param="7" info-text=")" + inText +
              R"("/>)");
        auto& button = Get<ConfirmationButton>("Reset");
        Record(button, "MouseDownVoid");
        Record(button, "MouseUpVoid");
        return button;
    }
    void Press(ConfirmationButton& ioButton)
    {
        ioButton.SimulateHover(true);
        ioButton.mouseDown(
            MakeMouseEvent(ioButton, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        ioButton.mouseUp(MakeMouseEvent(ioButton, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
        ioButton.SimulateHover(false);
    }
};

TEST_F(Confirmations, CancelDropsThePress)
{
    auto& button = Make("Reset everything?");
    auto& popup = Get<MessagePopup>("MessagePopup");
    Press(button);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mMessage->GetText(), "Reset everything?");
    EXPECT_TRUE(popup.mMessage->isVisible());
    EXPECT_EQ(popup.mTitle->GetText(), "Warning");
    ClickPopupButton(1);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(button.IsToggled());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "MouseDownVoid"), 0);
}

TEST_F(Confirmations, OkReplaysTheClickOnce)
{
    auto& button = Make("");
    auto& popup = Get<MessagePopup>("MessagePopup");
    Press(button);
    EXPECT_FALSE(popup.mMessage->isVisible());
    seen.clear();
    ClickPopupButton(0);
    // The replayed press asks the controller first, as any press does.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"learn 7 1", "value 7 1.000000"}));
    EXPECT_TRUE(button.IsToggled());
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDownVoid", "MouseUpVoid"}));
    EXPECT_FALSE(button.IsHoldingPress());
}

TEST_F(Confirmations, OkAfterTheButtonIsGoneDoesNothing)
{
    Build(Testing::MessagePopupXml() +
          R"(<component title="Holder" x="60" y="0" w="40" h="20">)"
          R"(<confirmationbutton title="Reset" x="0" y="0" w="40" h="20" param="7"/></component>)");
    Press(Get<ConfirmationButton>("Reset"));
    auto& holder = Get<DeclarativeUI::SmartComponent>("Holder");
    holder.DeleteChildEntry(holder.GetChild("Reset"));
    builder.GetShared().GetComponents().erase("Reset");
    ClickPopupButton(0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Confirmations, TheMessagePopupIsRequired)
{
    EXPECT_EQ(BuildError(R"(<confirmationbutton title="Reset" x="0" y="0" w="40" h="20" param="7"/>)"),
              "Mandatory component MessagePopup not found.");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
