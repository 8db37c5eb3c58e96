// The text-input and progress popups and the status bars, built from small GUI descriptions: the
// name a validator receives, the input filter, Cancel's single run, and the controlled bar's states.

#include "jucevelmoralib/src/widgets/StatusBar.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/BrowserComboboxMessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/ProgressBarPopup.h"
#include "jucevelmoralib/src/widgets/dialogs/TextInputPopup.h"
#include "jucevelmoralib/src/widgets/textbox/TextBox.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include <gtest/gtest.h>

namespace Velmora::JuceVelmoraLib {
namespace {

using DeclarativeUI::SmartComponent;

std::string PopupXml(const std::string& inTag, const std::string& inName, const std::string& inBody)
{
    return "<" + inTag + " title=\"" + inName + "\" x=\"0\" y=\"0\" w=\"50\" h=\"40\">" + "<label title=\"" + inName +
           " Title\" x=\"0\" y=\"0\" w=\"50\" h=\"8\"/><label title=\"" + inName +
           " Message\" x=\"0\" y=\"8\" w=\"50\" h=\"8\"/>" + inBody + "<ibutton title=\"" + inName +
           " Buttons 1\" x=\"0\" y=\"30\" w=\"20\" h=\"8\"/><ibutton title=\"" + inName +
           " Buttons 2\" x=\"25\" y=\"30\" w=\"20\" h=\"8\"/></" + inTag + ">";
}

class TextInputPopups : public Testing::PopupFixture
{
protected:
    TextInputPopup& BuildPopup()
    {
        Build(PopupXml("text-input-popup", "TextInputPopup",
                       R"(<textbox title="TextInputPopup Text Entry" x="0" y="18" w="50" h="8" editable="1"/>)"));
        auto& popup = Get<TextInputPopup>("TextInputPopup");
        popup.Setup(
            [this](const std::string& inText)
            {
                received.push_back(inText);
                return accept;
            },
            "Default", "New tag", "\xEE\xAC\xAB", 32);
        return popup;
    }

    std::vector<std::string> received;
    bool accept = true;
};

TEST_F(TextInputPopups, OkTrimsTheTextAndReturnPassesItAsTyped)
{
    TextInputPopup& popup = BuildPopup();
    EXPECT_EQ(popup.GetFlags(), ATopLevelComponent::kDarkeningParent);
    EXPECT_EQ(popup.mTitle->GetNormalDrawable().GetText(), "New tag");
    EXPECT_EQ(popup.mTextBox->GetText(), "Default");
    EXPECT_EQ(popup.mButtons[0].mButton->GetNormalDrawable().GetText(), "Ok");
    EXPECT_EQ(popup.mButtons[1].mButton->GetNormalDrawable().GetText(), "Cancel");

    popup.Show();
    popup.mTextBox->SetTextBoxText("  abc ");
    Click(*popup.mButtons[0].mButton);
    EXPECT_EQ(received, std::vector<std::string>{"abc"});
    EXPECT_FALSE(popup.isVisible());

    popup.Show();
    juce::TextEditor& editor = popup.mTextBox->GetEditor();
    popup.mTextBox->SetEditing(true);
    editor.setText("  abc ", false);
    popup.mTextBox->textEditorReturnKeyPressed(editor);
    EXPECT_EQ(received.back(), "  abc ");
    EXPECT_FALSE(popup.isVisible());

    // Only blanks reach the validator as an empty text; a refusal keeps the popup open either way.
    accept = false;
    popup.Show();
    popup.mTextBox->SetTextBoxText(" \t ");
    Click(*popup.mButtons[0].mButton);
    EXPECT_EQ(received.back(), "");
    EXPECT_TRUE(popup.isVisible());
    popup.mTextBox->SetEditing(true);
    editor.setText("x", false);
    popup.mTextBox->textEditorReturnKeyPressed(editor);
    EXPECT_TRUE(popup.isVisible());
}

TEST_F(TextInputPopups, TheFilterHoldsTheLengthAndTheCharacters)
{
    TextInputPopup& popup = BuildPopup();
    juce::TextEditor& editor = popup.mTextBox->GetEditor();
    editor.setText("", false);
    editor.insertTextAtCaret(juce::String::repeatedString("a", 33));
    EXPECT_EQ(editor.getText().length(), 32);
    editor.setText("", false);
    editor.insertTextAtCaret("a/b:c (1) [x] {y} & it's_-.");
    EXPECT_EQ(editor.getText(), "abc (1) [x] {y} & it's_-.");
}

// The field's rule holds what is typed; the name a caller puts in comes in whole, whatever the last
// use allowed, so confirming it untouched hands back the same name.
TEST_F(TextInputPopups, TheDefaultNameComesInWholeWhateverTheLastUseAllowed)
{
    TextInputPopup& popup = BuildPopup();
    const auto validate = [this](const std::string& inText)
    {
        received.push_back(inText);
        return true;
    };
    const std::string longName = "A bank name longer than twenty-four";
    const struct
    {
        const char* mDefault;
        int mMaxLength;
        std::string_view mAllowed;
    } cases[] = {
        {"Live #1 + Dub", 256, ""},
        {"Live #1 + Dub", 24, kPopupNameCharacters},
        {longName.c_str(), 24, kPopupNameCharacters},
    };
    for (const auto& test : cases)
    {
        popup.Setup(validate, test.mDefault, "Rename", "", test.mMaxLength, test.mAllowed);
        EXPECT_EQ(popup.mTextBox->GetText(), test.mDefault);
        popup.Show();
        popup.timerCallback();
        EXPECT_EQ(popup.mTextBox->GetEditor().getText().toStdString(), test.mDefault);
        Click(*popup.mButtons[0].mButton);
        EXPECT_EQ(received.back(), test.mDefault) << test.mMaxLength;
    }
    // What is typed still keeps to the rule of the use.
    popup.Setup(validate, "", "Rename", "", 24, kPopupNameCharacters);
    juce::TextEditor& editor = popup.mTextBox->GetEditor();
    editor.insertTextAtCaret("a#b" + juce::String::repeatedString("c", 30));
    EXPECT_EQ(editor.getText(), "ab" + juce::String::repeatedString("c", 22));
}

TEST_F(TextInputPopups, EscapeAndCancelCloseWithoutTheValidator)
{
    TextInputPopup& popup = BuildPopup();
    int cancelled = 0;
    popup.SetCancelCallback([&] { ++cancelled; });
    popup.Show();
    EXPECT_TRUE(popup.mTextBox->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(cancelled, 0);
    popup.Show();
    Click(*popup.mButtons[1].mButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(popup.isVisible());
    // A new use forgets the previous cancel action.
    popup.Setup({}, "", "t", "", 32);
    popup.Show();
    Click(*popup.mButtons[1].mButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(received.empty());
    // A click on the box itself or on the panel leaves it open.
    popup.Show();
    popup.onSmartComponentClicked(popup.mTextBox, Testing::MakeMouseEvent(*popup.mTextBox, {1.0f, 1.0f}));
    Click(popup.GetTransparentPanel());
    EXPECT_TRUE(popup.isVisible());
}

TEST_F(TextInputPopups, TheBoxEntersEditingOnlyWhenTheDelayPasses)
{
    TextInputPopup& popup = BuildPopup();
    popup.Show();
    EXPECT_TRUE(popup.isTimerRunning());
    EXPECT_EQ(popup.getTimerInterval(), 500);
    popup.Hide();
    EXPECT_FALSE(popup.isTimerRunning());
    EXPECT_FALSE(popup.mTextBox->IsEditing());
    popup.Show();
    popup.timerCallback();
    EXPECT_FALSE(popup.isTimerRunning());
    EXPECT_TRUE(popup.mTextBox->IsEditing());
    EXPECT_EQ(popup.mTextBox->GetEditor().getCaretPosition(), 7);
}

TEST_F(TextInputPopups, TheBoxMustBeNamedWithoutThePopupsName)
{
    const std::string xml = PopupXml("text-input-popup", "My TextInputPopup",
                                     R"(<textbox title="My TextInputPopup TextInputPopup Text Entry" x="0" y="18" w="50"
                                      h="8"/>)");
    EXPECT_EQ(BuildErrorAt(xml),
              "Missing mandatory TextBox in TextInputPopup @ jucevelmoralib/src/dialogs/TextInputPopup:99");
}

// ---- Progress popup ----

class ProgressPopups : public Testing::PopupFixture
{
protected:
    ProgressBarPopup& BuildPopup()
    {
        Build(PopupXml("progressbar-popup", "ProgressBarPopup",
                       R"(<statusbar title="ProgressBarPopup ProgressBar" x="0" y="18" w="50" h="8"/>)"));
        return Get<ProgressBarPopup>("ProgressBarPopup");
    }
};

TEST_F(ProgressPopups, CancelSetsTheFlagCallsBackOnceAndHidesOnce)
{
    ProgressBarPopup& popup = BuildPopup();
    ASSERT_NE(popup.mProgressBar, nullptr);
    EXPECT_EQ(popup.mButtons[0].mButton->GetNormalDrawable().GetText(), "Cancel");
    Testing::SignalRecorder signals;
    signals.Connect(popup, "IsNotVisible");
    int called = 0;
    popup.mCancelCallback = [&] { ++called; };
    for (int i = 1; i <= 2; ++i)
    {
        popup.Show();
        Click(*popup.mButtons[0].mButton);
        EXPECT_TRUE(popup.mCancelled);
        EXPECT_EQ(called, i);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(signals.mSeen.size(), static_cast<size_t>(i)) << "hidden once per click";
    }
    // A caller's kind replaces Cancel with the plain Ok.
    popup.mCancelled = false;
    popup.SetPopupType(IMessagePopup::kErrorKind);
    EXPECT_EQ(popup.mButtons[0].mButton->GetNormalDrawable().GetText(), "Ok");
    popup.Show();
    Click(*popup.mButtons[0].mButton);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.mCancelled);
    EXPECT_EQ(called, 2);
}

TEST_F(ProgressPopups, TheBarMustBeAStatusBar)
{
    EXPECT_EQ(BuildErrorAt(PopupXml("progressbar-popup", "Save ProgressBarPopup",
                                    R"(<label title="Save ProgressBarPopup ProgressBar" x="0" y="18" w="50" h="8"/>)")),
              "Missing mandatory ProgressBar in ProgressBarPopup @ jucevelmoralib/src/dialogs/ProgressBarPopup:37");
}

// ---- Status bars ----

class StatusBars : public Testing::PopupFixture
{
protected:
    StatusBars()
    {
        builder.generator.mParams[1] = Testing::FakeParameter("Progress");
        Testing::FakeParameter status("Status", {}, 0.0f, 0.0f, 16);
        builder.generator.mParams[2] = status;
        builder.generator.mParams[3] = Testing::FakeParameter("Other");
    }
    template <class T = StatusBarControlled<StatusBar>>
    T& BuildBar(const std::string& inAttributes, const std::string& inParams = "")
    {
        Build("<statusbar title=\"s\" x=\"0\" y=\"0\" w=\"50\" h=\"10\" " + inAttributes + ">" + Params(inParams) +
              "</statusbar>");
        return Get<T>("s");
    }
    // "1,2" as multiple_params children.
    static std::string Params(const std::string& inIds)
    {
        std::string xml;
        for (const auto& id : juce::StringArray::fromTokens(inIds, ",", ""))
            xml += "<multiple_params param=\"" + id.toStdString() + "\"/>";
        return xml;
    }
    void SetProgress(StatusBarControlled<StatusBar>& ioBar, float inValue)
    {
        builder.generator.mParams[1].mValue = inValue;
        ioBar.OnParamChanged(1);
    }
    void SetStatus(StatusBarControlled<StatusBar>& ioBar, const std::string& inText)
    {
        builder.generator.mParams[2].mData.assign(inText.begin(), inText.end());
        builder.generator.mParams[2].mData.resize(16, '\0');
        ioBar.OnParamChanged(2);
    }
};

TEST_F(StatusBars, SetProgressShowsThePercentageAndReplacesTheBar)
{
    auto& bar = BuildBar<StatusBar>("");
    EXPECT_FALSE(bar.IsRunning());
    Testing::CallSlot<void(double)>(bar, "SetProgress", 0.3);
    ASSERT_TRUE(bar.IsRunning());
    const juce::ProgressBar* first = bar.GetToolkitBar();
    EXPECT_TRUE(bar.ShowsPercentage());
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 1, 49, 8));
    EXPECT_EQ(bar.mProgress, 0.3);
    Testing::CallSlot<void(double)>(bar, "SetProgress", 0.6);
    EXPECT_NE(bar.GetToolkitBar(), nullptr);
    EXPECT_EQ(bar.getNumChildComponents(), 1);
    EXPECT_TRUE(bar.isVisible());
    bar.Stop();
    EXPECT_FALSE(bar.IsRunning());
    EXPECT_TRUE(bar.isVisible()) << "a plain bar never closes on hide";
}

TEST_F(StatusBars, AControlledBarFollowsProgressAndStatusAndStopsAfterTheDelay)
{
    auto& bar = BuildBar("time-to-hide=\"50\" close-on-hide=\"true\"", "1,2");
    EXPECT_EQ(bar.GetProgressParamId(), 1u);
    EXPECT_EQ(bar.GetStatusParamId(), 2u);
    SetProgress(bar, 0.5f);
    EXPECT_TRUE(bar.IsRunning());
    EXPECT_TRUE(bar.ShowsPercentage()) << "inside (0, 1) the percentage wins over a status";
    SetStatus(bar, "Loading");
    EXPECT_TRUE(bar.ShowsPercentage());
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kHideTimer));
    SetProgress(bar, 1.0f);
    EXPECT_FALSE(bar.ShowsPercentage());
    EXPECT_EQ(bar.GetShownStatus(), "Loading");
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_EQ(bar.getTimerInterval(IStatusBar::kHideTimer), 50);
    bar.timerCallback(IStatusBar::kHideTimer);
    EXPECT_FALSE(bar.IsRunning());
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_FALSE(bar.isVisible());
    // Hidden, it ignores changes.
    SetProgress(bar, 0.5f);
    EXPECT_FALSE(bar.IsRunning());
}

TEST_F(StatusBars, ZeroWithoutStatusArmsTheTimerAndWithAStatusShowsIt)
{
    auto& bar = BuildBar("", "1,2");
    SetProgress(bar, 0.0f);
    EXPECT_FALSE(bar.IsRunning());
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_EQ(bar.getTimerInterval(IStatusBar::kHideTimer), 1000);
    bar.timerCallback(IStatusBar::kHideTimer);
    SetStatus(bar, "Waiting");
    EXPECT_TRUE(bar.IsRunning());
    EXPECT_EQ(bar.GetShownStatus(), "Waiting");
    EXPECT_FALSE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_TRUE(bar.isVisible()) << "close-on-hide is off by default";
}

// A notice without a parameter (-1) changes no value but shows what the bar holds: with progress 0
// and no status the hide timer starts.
TEST_F(StatusBars, ANoticeWithoutAParameterShowsTheHeldValues)
{
    auto& bar = BuildBar("time-to-hide=\"40\"", "1");
    ASSERT_EQ(bar.GetStatusParamId(), DeclarativeUI::IViewControlled::kNoParamId);
    builder.generator.mParams[1].mValue = 0.5f; // not told: the bar keeps its 0
    bar.UpdateViewFromModel(DeclarativeUI::IViewControlled::kNoParamId);
    EXPECT_EQ(bar.mProgress, 0.0);
    EXPECT_TRUE(bar.mStatus.empty()) << "no status parameter is read";
    EXPECT_FALSE(bar.IsRunning());
    EXPECT_TRUE(bar.isTimerRunning(IStatusBar::kHideTimer));
    EXPECT_EQ(bar.getTimerInterval(IStatusBar::kHideTimer), 40);
}

// The background is the drawable's fill, a gradient as a gradient, and the hover form's while the
// pointer is over the bar.
TEST_F(StatusBars, TheBackgroundIsTheFillOfTheDrawableInUse)
{
    auto& bar = BuildBar<StatusBar>(R"(bg-gradient="1" bg-gradient-direction="0,0,1,0"
                                       bg-gradient-color="0,FFFF0000;1,FF0000FF")");
    const juce::Image gradient = Testing::RenderComponent(bar);
    EXPECT_GT(gradient.getPixelAt(2, 5).getRed(), 0xC0);
    EXPECT_LT(gradient.getPixelAt(2, 5).getBlue(), 0x40);
    EXPECT_GT(gradient.getPixelAt(47, 5).getBlue(), 0xC0);
    EXPECT_LT(gradient.getPixelAt(47, 5).getRed(), 0x40);

    Build(R"(<statusbar title="h" x="0" y="0" w="50" h="10" bg-color="FFFF0000" hover-bg-color="FF00FF00"/>)");
    auto& hover = Get<StatusBar>("h");
    hover.SimulateHover(true);
    const juce::Image hovered = Testing::RenderComponent(hover);
    hover.SimulateHover(false);
    for (const int x : {2, 25, 47})
        EXPECT_EQ(hovered.getPixelAt(x, 5), juce::Colour(0xFF00FF00u)) << x;
}

TEST_F(StatusBars, ParameterKindsAreCheckedAndAThirdIdBindsNoStatus)
{
    EXPECT_EQ(BuildError("<statusbar title=\"s\" x=\"0\" y=\"0\" w=\"50\" h=\"10\" param=\"2\"/>"),
              "StatusBar first param should be a float (Progress)");
    EXPECT_EQ(BuildError("<statusbar title=\"t\" x=\"0\" y=\"0\" w=\"50\" h=\"10\">" + Params("1,3") + "</statusbar>"),
              "StatusBar first param should be data (Status)");
    Build("<statusbar title=\"u\" x=\"0\" y=\"0\" w=\"50\" h=\"10\">" + Params("1,2,3") + "</statusbar>");
    auto& bar = Get<StatusBarControlled<StatusBar>>("u");
    EXPECT_EQ(bar.GetProgressParamId(), 1u);
    EXPECT_EQ(bar.GetStatusParamId(), DeclarativeUI::IViewControlled::kNoParamId);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib {
namespace {

class BrowserComboboxPopups : public Testing::PopupFixture
{
protected:
    BrowserComboboxMessagePopup& BuildPopup()
    {
        Build(PopupXml("combobox-popup", "BrowserComboboxMessagePopup",
                       R"(<test-browser-combobox title="BrowserComboboxMessagePopup Save Pack Selector" x="0" y="18"
                            w="50" h="8"><textbox title="pack text" x="0" y="0" w="50" h="8" editable="1"/>
                          </test-browser-combobox>)"));
        auto& popup = Get<BrowserComboboxMessagePopup>("BrowserComboboxMessagePopup");
        popup.mConfirmCallback = [this](const std::string& inName) { confirmed.push_back(inName); };
        return popup;
    }
    TextBox& Box(BrowserComboboxMessagePopup& inPopup) { return *inPopup.mCombobox->GetTextBox(); }

    std::vector<std::string> confirmed;
};

TEST_F(BrowserComboboxPopups, OkPassesTheTypedOrTheDefaultName)
{
    BrowserComboboxMessagePopup& popup = BuildPopup();
    EXPECT_EQ(popup.GetFlags(), 26);
    popup.mDefaultName = "User Pack";
    popup.Show();
    Click(*popup.mButtons[0].mButton);
    popup.Show();
    Box(popup).SetTextBoxText("Drums");
    Click(*popup.mButtons[0].mButton);
    EXPECT_EQ(confirmed, (std::vector<std::string>{"User Pack", "Drums"}));
    EXPECT_FALSE(popup.isVisible());
    popup.Show();
    Click(*popup.mButtons[1].mButton);
    EXPECT_EQ(confirmed.size(), 2u) << "Cancel confirms nothing";
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(BrowserComboboxPopups, ReturnConfirmsFromTheBoxOrThePopupOnly)
{
    BrowserComboboxMessagePopup& popup = BuildPopup();
    Box(popup).SetTextBoxText("Keys");
    popup.Show();
    popup.onSmartComponentReturnKeyPressed(popup.mButtons[1].mButton);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_TRUE(popup.isVisible());
    popup.onSmartComponentReturnKeyPressed(&Box(popup));
    EXPECT_EQ(confirmed, std::vector<std::string>{"Keys"});
    EXPECT_FALSE(popup.isVisible());

    popup.Show();
    // With shift the keys go to the component's own handling: no confirmation, no close.
    popup.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
    popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(confirmed.size(), 1u);
    EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(confirmed.size(), 2u);
    popup.Show();
    EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(confirmed.size(), 2u);
}

TEST_F(BrowserComboboxPopups, ThePanelNeitherConfirmsNorClosesAndTheBoxTakesThirtyTwo)
{
    BrowserComboboxMessagePopup& popup = BuildPopup();
    popup.Show();
    Click(popup.GetTransparentPanel());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(confirmed.empty());
    juce::TextEditor& editor = Box(popup).GetEditor();
    editor.insertTextAtCaret(juce::String::repeatedString("b", 40) + "/");
    EXPECT_EQ(editor.getText().length(), 32);
    popup.timerCallback();
    EXPECT_TRUE(Box(popup).IsEditing());
}

TEST_F(BrowserComboboxPopups, TheSelectorMustBeTheBrowsersCombobox)
{
    const std::string xml =
        PopupXml("combobox-popup", "BrowserComboboxMessagePopup",
                 R"(<label title="BrowserComboboxMessagePopup Save Pack Selector" x="0" y="18" w="50"
                                      h="8"/>)");
    EXPECT_EQ(BuildErrorAt(xml), "Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup @ "
                                 "jucevelmoralib/src/dialogs/BrowserComboboxMessagePopup:108");
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
