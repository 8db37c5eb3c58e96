#include "jucevelmoralib/src/widgets/combobox/ChoiceAndTextWidgets.h"
#include "jucevelmoralib/src/widgets/textbox/TextBoxControlled.h"

#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::RunPostedMessages;
using Testing::SignalRecorder;
using Testing::SlotOf;

class TextBoxes : public Testing::ButtonFixture
{
protected:
    TextBoxes() { generator.mStoreWrites = true; }

    std::unique_ptr<DeclarativeUI::SmartComponent> CreateWidget(const rapidxml::xml_node<>& inNode) override
    {
        return DeclarativeUI::CreateChoiceOrTextWidget(inNode, xml_tools::NameOf(inNode), "t", nullptr, shared);
    }
    std::unique_ptr<TextBox> MakeBox(const std::string& inXml, int inWidth = 120, int inHeight = 24)
    {
        return Make<TextBox>(inXml, inWidth, inHeight);
    }
    static std::string Shown(TextBox& inBox) { return inBox.GetNormalDrawable().GetText(); }
    static std::string InEditor(TextBox& inBox) { return inBox.GetEditor().getText().toStdString(); }
    static void Record(SignalRecorder& ioRecorder, TextBox& ioBox)
    {
        for (const char* name : {"TextValidatedSuccessfully", "ReturnKeyPressed", "EscapeKeyPressed",
                                 "TextEditorFocusLost", "CurrentlyEditing"})
            ioRecorder.Connect(ioBox, name);
    }
    // What the user types, as the editor reports it (its change message is posted).
    static void Type(TextBox& ioBox, const std::string& inText)
    {
        ioBox.GetEditor().setText(inText, true);
        RunPostedMessages();
    }
    std::vector<std::string> DataWritesTo(uint32_t inId) const
    {
        std::vector<std::string> writes;
        const std::string prefix = "data " + std::to_string(inId) + " ";
        for (const auto& write : generator.mWrites)
            if (write.rfind(prefix, 0) == 0)
                writes.push_back(write.substr(prefix.size()));
        return writes;
    }
};

TEST_F(TextBoxes, DataTypesFilterAndConvertTheText)
{
    struct Case
    {
        const char* mAttributes;
        const char* mInput;
        const char* mShown;
        const char* mLog;
    };
    const Case cases[] = {
        {R"(data-type="dec")", " 42 ", "42", nullptr},
        // The number the text starts with, as for a text given by the program or a parameter.
        {R"(data-type="dec")", "42abc", "42", nullptr},
        {R"(data-type="dec")", "abc", "", "the text entered in textbox is non decimal : abc"},
        {R"(data-type="dec")", "99999999999", "4294967295", nullptr},
        {R"(data-type="dec")", "123456789012345678901", "4294967295",
         "the integer entered in textbox is too big : 123456789012345678901."},
        {R"(data-type="hex")", "ff", "0xff", nullptr},
        {R"(data-type="hex")", "0xFF", "0xff", nullptr},
        {R"(data-type="hex")", "0x", "0x0", nullptr},
        {R"(data-type="hex")", " 0x1fz", "0x1f", nullptr},
        {R"(data-type="hex")", "x", "", "the text entered in textbox is non hexadecimal : x"},
        {R"(data-type="filename")", "a/b:c", "abc", nullptr},
        {R"(data-type="filename" max-length="3")", "abcdef", "abc", nullptr},
        {R"(data-type="limited-string")", "a#b~c", "abc", nullptr},
        {R"(max-length="0")", "a long text of words", "a long text of words", nullptr},
        {R"(max-length="4")", "abcdef", "abcd", nullptr},
    };
    for (const Case& c : cases)
    {
        auto box = MakeBox(std::string("<textbox ") + c.mAttributes + "/>");
        Testing::LogCapture log;
        SlotOf<void(const std::string&)>(*box, "SetTextBoxText")(c.mInput);
        EXPECT_EQ(Shown(*box), c.mShown) << c.mAttributes << " " << c.mInput;
        if (c.mLog != nullptr)
            EXPECT_TRUE(log.Contains(c.mLog)) << c.mInput;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.mInput;
    }
}

TEST_F(TextBoxes, BadAttributesFailTheBuild)
{
    struct Case
    {
        const char* mXml;
        const char* mError;
    };
    const Case cases[] = {
        {R"(<textbox data-type="int"/>)", "textbox: unknown data type 'int'"},
        {R"(<textbox password-char="ab"/>)", "textbox: password-char: must be only one unicode character."},
        {"<textbox password-char=\"\xF0\x9F\x98\x80\"/>",
         "textbox: password-char: must be only one unicode character."},
        {"<textbox password-char=\"\xC3\"/>", "textbox: password-char: must be only one unicode character."},
        {R"(<textbox highlight-color="00ffffff"/>)", "Cannot use transparentwhite colour for attribute highlight-color "
                                                     "on component textbox as it is the default value"},
        {R"(<textbox focused-border-color="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute focused-border-color on component textbox as it is the "
         "default value"},
        // Of two bad attributes, the one read first fails the build.
        {R"(<textbox editable="maybe" password-char="ab"/>)",
         "textbox: password-char: must be only one unicode character."},
        {R"(<textbox discrete-offset="nowhere" highlight-color="00ffffff"/>)",
         "Cannot use transparentwhite colour for attribute highlight-color on component textbox as it is the "
         "default value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildError(c.mXml), c.mError) << c.mXml;
    auto box = MakeBox(R"(<textbox password-char="*" editable="1"/>)");
    EXPECT_EQ(box->GetEditor().getPasswordCharacter(), '*');
}

// A name or placeholder of broken UTF-8 (from a damaged GUI description) reaches JUCE with a mark
// (U+FFFD) for each broken sequence, never as bytes its string conversion asserts on and may read past.
TEST_F(TextBoxes, TextsThatAreNotUtf8ShowMarksWithoutAnAssertion)
{
    Testing::JuceAssertionCapture assertions;
    const std::string mark = "\xEF\xBF\xBD";
    TextBox box("box\xFF\xFE", TextBox::STextBoxAttribute{});
    box.SetEmptyText("\xC3");
    EXPECT_EQ(box.GetEditor().getName().toStdString(), "box" + mark + mark + " TextEditor");
    EXPECT_EQ(box.GetEditor().getTextToShowWhenEmpty().toStdString(), mark);
    box.SetEmptyText("caf\xC3\xA9");
    EXPECT_EQ(box.GetEditor().getTextToShowWhenEmpty().toStdString(), "caf\xC3\xA9");
    EXPECT_TRUE(assertions.Failures().empty()) << assertions.Failures().front();
}

// A screen reader finds the box at rest and the editor while the user types: both carry the texts,
// given before the editor exists or while it does.
TEST_F(TextBoxes, AccessibilityTextsReachTheBoxAndItsEditor)
{
    auto box = MakeBox(R"(<textbox editable="1"/>)");
    box->SetAccessibilityTexts("Preset name", "The name to save", "Type a name", false);
    EXPECT_EQ(box->getTitle(), "Preset name");
    juce::TextEditor& editor = box->GetEditor();
    const auto texts = [](const juce::Component& inComponent)
    {
        return (inComponent.getTitle() + "|" + inComponent.getDescription() + "|" + inComponent.getHelpText())
            .toStdString();
    };
    EXPECT_EQ(texts(editor), "Preset name|The name to save|Type a name");
    box->SetAccessibilityTexts("Author", "", "Who made it", true);
    EXPECT_EQ(texts(editor), "Author||Who made it");
    EXPECT_EQ(texts(*box), "Author||Who made it");
}

TEST_F(TextBoxes, EditingStatesAndTheirSignals)
{
    enum Event
    {
        kPress,
        kDoubleClick,
        kReturn,
        kEscape,
        kFocusLoss,
        kClickOutside,
    };
    struct Case
    {
        const char* mAttributes;
        std::vector<Event> mEvents;
        bool mEditing;
        std::vector<std::string> mSignals;
    };
    const Case cases[] = {
        {"", {kPress}, true, {"CurrentlyEditing 1"}},
        {R"(dont-edit-on-simple-click="1")", {kPress}, false, {"CurrentlyEditing 0"}},
        {R"(dont-edit-on-simple-click="1")", {kDoubleClick}, true, {"CurrentlyEditing 1"}},
        {"",
         {kPress, kReturn},
         false,
         {"CurrentlyEditing 1", "CurrentlyEditing 0", "ReturnKeyPressed", "TextValidatedSuccessfully typed"}},
        {"", {kPress, kEscape}, false, {"CurrentlyEditing 1", "CurrentlyEditing 0", "EscapeKeyPressed"}},
        {"", {kPress, kFocusLoss}, false, {"CurrentlyEditing 1", "CurrentlyEditing 0", "TextEditorFocusLost"}},
        {"",
         {kPress, kClickOutside, kFocusLoss},
         false,
         {"CurrentlyEditing 1", "CurrentlyEditing 0", "CurrentlyEditing 0", "TextValidatedSuccessfully typed",
          "TextEditorFocusLost"}},
    };
    for (const Case& c : cases)
    {
        auto box = MakeBox(std::string(R"(<textbox editable="1" immediate-text-update="0" text="old" )") +
                           c.mAttributes + "/>");
        SignalRecorder recorder;
        Record(recorder, *box);
        for (const Event event : c.mEvents)
        {
            switch (event)
            {
            case kPress:
                box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
                Type(*box, "typed");
                break;
            case kDoubleClick:
                box->mouseDoubleClick(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
                break;
            case kReturn:
                box->textEditorReturnKeyPressed(box->GetEditor());
                break;
            case kEscape:
                box->textEditorEscapeKeyPressed(box->GetEditor());
                break;
            case kFocusLoss:
                box->textEditorFocusLost(box->GetEditor());
                break;
            case kClickOutside:
            {
                juce::Component elsewhere;
                elsewhere.setBounds(500, 500, 10, 10);
                box->GetMouseHandler().mouseUp(Testing::MakeMouseEvent(
                    elsewhere, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, {2.0f, 2.0f}));
                break;
            }
            }
        }
        EXPECT_EQ(box->IsEditing(), c.mEditing) << c.mAttributes << " " << c.mEvents.size();
        EXPECT_EQ(recorder.mSeen, c.mSignals) << c.mAttributes << " " << c.mEvents.size();
    }
}

// What the box tells its listeners, in order, for one user session.
TEST_F(TextBoxes, ListenersHearEditingStartTextChangesAndItsEnd)
{
    struct Log : DeclarativeUI::ISmartComponentListener
    {
        Log() : ISmartComponentListener("log") {}
        void OnEditingStarted(DeclarativeUI::SmartComponent*) override { mSeen.push_back("started"); }
        void OnTextValueChanged(DeclarativeUI::SmartComponent* inBox) override
        {
            mSeen.push_back("changed " + static_cast<TextBox*>(inBox)->GetNormalDrawable().GetText());
        }
        void onSmartComponentEditEnded(DeclarativeUI::SmartComponent*, bool inValidated) override
        {
            mSeen.push_back(inValidated ? "validated" : "cancelled");
        }
        void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent*) override { mSeen.push_back("return"); }
        std::vector<std::string> mSeen;
    };
    enum Step
    {
        kPressAndType,
        kReturn,
        kEscape,
        kSetByProgram,
        kFocusGained,
    };
    struct Case
    {
        const char* mAttributes;
        std::vector<Step> mSteps;
        std::vector<std::string> mSeen;
    };
    const Case cases[] = {
        {R"(immediate-text-update="0")", {kPressAndType}, {"started"}},
        {"", {kPressAndType}, {"started", "changed typed"}},
        {R"(immediate-text-update="0")", {kPressAndType, kReturn}, {"started", "changed typed", "validated", "return"}},
        // Escape puts the last committed text back and reports that value again.
        {R"(immediate-text-update="0")", {kPressAndType, kEscape}, {"started", "changed old", "cancelled"}},
        {"", {kSetByProgram}, {"changed set"}},
        // Focus gained starts a session and then tells of it once more.
        {"", {kFocusGained}, {"started", "started"}},
    };
    for (const Case& c : cases)
    {
        auto box = MakeBox(std::string(R"(<textbox editable="1" text="old" )") + c.mAttributes + "/>");
        Log log;
        box->AddListener(&log);
        for (const Step step : c.mSteps)
        {
            switch (step)
            {
            case kPressAndType:
                box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
                Type(*box, "typed");
                break;
            case kReturn:
                box->textEditorReturnKeyPressed(box->GetEditor());
                break;
            case kEscape:
                box->textEditorEscapeKeyPressed(box->GetEditor());
                break;
            case kSetByProgram:
                box->SetTextBoxText("set");
                break;
            case kFocusGained:
                box->focusGained(juce::Component::focusChangedDirectly);
                break;
            }
        }
        EXPECT_EQ(log.mSeen, c.mSeen) << c.mAttributes << " " << c.mSteps.size() << " " << c.mSteps.front();
        box->RemoveListener(&log);
    }
}

TEST_F(TextBoxes, EscapeRestoresAndReturnCommitsUnlessItStartsANewLine)
{
    auto box = MakeBox(R"(<textbox editable="1" immediate-text-update="0" text="old"/>)");
    Type(*box, "new");
    EXPECT_EQ(Shown(*box), "old");
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(InEditor(*box), "old");
    EXPECT_EQ(Shown(*box), "old");

    auto multi =
        MakeBox(R"(<textbox editable="1" multiline="1" return-starts-new-line="1" immediate-text-update="0"/>)");
    SignalRecorder recorder;
    Record(recorder, *multi);
    Type(*multi, "line");
    multi->textEditorReturnKeyPressed(multi->GetEditor());
    EXPECT_TRUE(recorder.mSeen.empty());
    EXPECT_EQ(Shown(*multi), "");

    auto forced =
        MakeBox(R"(<textbox editable="1" force-empty-text="1" empty-text="none" immediate-text-update="0"/>)");
    Type(*forced, "");
    forced->textEditorReturnKeyPressed(forced->GetEditor());
    EXPECT_EQ(Shown(*forced), "none");

    // Every keystroke commits by default.
    auto immediate = MakeBox(R"(<textbox editable="1"/>)");
    Type(*immediate, "abc");
    EXPECT_EQ(Shown(*immediate), "abc");
}

TEST_F(TextBoxes, HideModeShowsTheEditorOnlyWhileEmptyOrEditing)
{
    auto box = MakeBox(R"(<textbox editable="1" hide-editor-if-not-focused="1" empty-text="Name"/>)");
    EXPECT_TRUE(box->GetEditor().isVisible());
    EXPECT_FALSE(box->IsTextDisplayed());
    box->SetTextBoxText("Lead");
    EXPECT_FALSE(box->GetEditor().isVisible());
    EXPECT_TRUE(box->IsTextDisplayed());
    SlotOf<void(int)>(*box, "OpenEditor")(1);
    EXPECT_TRUE(box->GetEditor().isVisible());
    EXPECT_FALSE(box->IsTextDisplayed());
    SlotOf<void(int)>(*box, "OpenEditor")(0);
    EXPECT_FALSE(box->GetEditor().isVisible());
}

TEST_F(TextBoxes, AnEllipsizedTextIsShortenedAndRestoredByAPress)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    auto box = MakeBox(R"(<textbox editable="1" text-ellipsize="1" text-fontsize="12"/>)", 60, 20);
    const std::string full = "A very long preset name";
    box->SetTextBoxText(full);
    EXPECT_TRUE(box->IsTextShortened());
    const std::string shown = InEditor(*box);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(full.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    EXPECT_EQ(Shown(*box), full);
    // A short box cuts even a short text: what is left of it, then the dots.
    auto tiny = MakeBox(R"(<textbox text-ellipsize="1" text-fontsize="12"/>)", 12, 20);
    tiny->SetTextBoxText("abcd");
    EXPECT_TRUE(tiny->IsTextShortened());
    EXPECT_EQ(InEditor(*tiny).substr(InEditor(*tiny).size() - 3), "...");

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    // Editing shows the whole text again.
    box->addToDesktop(0);
    box->setVisible(true);
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    EXPECT_EQ(InEditor(*box), full);
    box->removeFromDesktop();
}

TEST_F(TextBoxes, AChangedTextIsReportedAgainAfterItsValueAndFitsTheBoxToIt)
{
    auto box = MakeBox(R"(<textbox editable="1" fit-to-text="1" text-fontsize="12"/>)", 10, 24);
    SignalRecorder recorder;
    recorder.Connect(*box, "TextChanged");
    box->SetTextBoxText("abc");
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"TextChanged abc", "TextChanged abc"}));
    // The text as the editor shows it, and a margin of 30 pixels.
    const juce::Font font = box->GetTextPart().GetScaledFont();
    EXPECT_EQ(box->getWidth(), 30 + static_cast<int>(std::ceil(font.getStringWidthFloat("abc"))));
    recorder.mSeen.clear();
    box->SetTextBoxText("abc");
    EXPECT_TRUE(recorder.mSeen.empty());
    box->SetTextBoxText("");
    EXPECT_EQ(box->getWidth(), 30 + static_cast<int>(std::ceil(font.getHeight())));
}

TEST_F(TextBoxes, AnEditingSessionStartsItsOwnUndoStep)
{
    auto box = MakeBox(R"(<textbox editable="1" immediate-text-update="0"/>)");
    juce::TextEditor& editor = box->GetEditor();
    editor.insertTextAtCaret("ab");
    SlotOf<void(int)>(*box, "OpenEditor")(1);
    editor.insertTextAtCaret("x");
    ASSERT_EQ(InEditor(*box), "x");
    editor.undo();
    EXPECT_EQ(InEditor(*box), "ab");
}

TEST_F(TextBoxes, TheAttributeMapChangesTheBox)
{
    auto box = MakeBox(R"(<textbox editable="1" discrete-offset="2"/>)");
    const AttributesMap& map = box->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "textbox");
    EXPECT_TRUE(AttributeCast<bool>(map.GetAttribute("editable").mGetter(*box)));
    map.GetAttribute("editable").mSetter(*box, AttributeValue(false));
    EXPECT_FALSE(box->IsEditable());
    EXPECT_FALSE(box->GetEditor().isEnabled());
    EXPECT_EQ(AttributeCast<int32_t>(map.GetAttribute("discrete-offset").mGetter(*box)), 2);
    map.GetAttribute("multiline").mSetter(*box, AttributeValue(true));
    EXPECT_TRUE(box->GetEditor().isMultiLine());
    map.GetAttribute("empty-text").mSetter(*box, AttributeValue(std::string("Type here")));
    EXPECT_EQ(box->GetEditor().getTextToShowWhenEmpty(), "Type here");

    // The map's "no colour" unsets the focused border: the caret takes the text's colour again.
    auto focused = MakeBox(R"(<textbox editable="1" focused-border-color="ff00ff00" text-color="ffff0000"/>)");
    const AttributeDef& border = focused->GetAttributesMap().GetAttribute("focused-border-color");
    border.mSetter(*focused, AttributeValue(juce::Colour(0x00FFFFFFu)));
    SlotOf<void(int)>(*focused, "OpenEditor")(1);
    EXPECT_EQ(focused->GetEditor().findColour(juce::CaretComponent::caretColourId), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(AttributeCast<juce::Colour>(border.mGetter(*focused)), juce::Colour(0x00FFFFFFu));
}

TEST_F(TextBoxes, AGivenFontIsDrawnAtItsOwnHeight)
{
    // A box of the default text size given a smaller or larger font: the editor and the text part
    // both take the font's height, so a cell set with a list's font reads like the list.
    for (const float height : {9.0f, 14.0f, 21.5f})
    {
        auto box = MakeBox(R"(<textbox text="21"/>)");
        box->SetFont(juce::Font(height));
        EXPECT_FLOAT_EQ(box->GetTextPart().GetScaledFont().getHeight(), height) << height;
        EXPECT_FLOAT_EQ(box->GetEditor().getFont().getHeight(), height) << height;
        box->setBounds(0, 0, 100, 30);
        EXPECT_FLOAT_EQ(box->GetEditor().getFont().getHeight(), height) << "after a layout, " << height;
    }
}

TEST_F(TextBoxes, FocusAndAClickOutsideOnTheDesktop)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    juce::Component window;
    window.setBounds(100, 100, 300, 100);
    auto box = MakeBox(R"(<textbox editable="1" focused-border-color="ffff0000" border="1" border-color="ff00ff00"/>)");
    juce::TextEditor other;
    window.addAndMakeVisible(*box);
    window.addAndMakeVisible(other);
    box->setTopLeftPosition(0, 0);
    other.setBounds(150, 0, 100, 24);
    window.addToDesktop(0);
    window.setVisible(true);
    SignalRecorder recorder;
    Record(recorder, *box);
    // The caret (and its blink timer) and the desktop's listener exist only while the box edits.
    EXPECT_FALSE(box->GetEditor().isCaretVisible());
    EXPECT_FALSE(box->ListensForClicksOutside());
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    EXPECT_TRUE(box->GetEditor().hasKeyboardFocus(true));
    EXPECT_TRUE(box->GetEditor().isCaretVisible());
    EXPECT_TRUE(box->ListensForClicksOutside());
    EXPECT_EQ(box->GetBorderPart().GetColour().getARGB(), 0xFFFF0000u);
    Type(*box, "lead");
    // A release over the box itself keeps editing.
    box->GetMouseHandler().mouseUp(
        Testing::MakeMouseEvent(*box, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_TRUE(box->IsEditing());
    box->GetMouseHandler().mouseUp(
        Testing::MakeMouseEvent(other, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    EXPECT_FALSE(box->IsEditing());
    other.grabKeyboardFocus();
    RunPostedMessages();
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"CurrentlyEditing 1", "CurrentlyEditing 0", "CurrentlyEditing 0",
                                        "TextValidatedSuccessfully lead", "TextEditorFocusLost"}));
    EXPECT_EQ(box->GetBorderPart().GetColour().getARGB(), 0xFF00FF00u);
    EXPECT_FALSE(box->GetEditor().isCaretVisible());
    EXPECT_FALSE(box->ListensForClicksOutside());
    window.removeFromDesktop();
}

TEST_F(TextBoxes, PlaceholderPicture)
{
    DeclarativeUI::SmartComponent panel("panel");
    panel.setSize(124, 28);
    panel.GetBackground().SetColour(juce::Colour(0xFF202428u));
    auto box = MakeBox(R"(<textbox editable="1" empty-text="Preset name" bg-color="FF3A4048" text-color="FFF0F0F0"
        border="1" border-color="FF8090A0" text-fontsize="13"/>)",
                       120, 24);
    panel.addAndMakeVisible(*box);
    box->setTopLeftPosition(2, 2);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "textbox-placeholder"));
}

// How many pixels of two pictures of one size differ by more than the tolerance in a channel.
int DifferingPixels(const juce::Image& inA, const juce::Image& inB, int inTolerance)
{
    int count = 0;
    for (int y = 0; y < inA.getHeight(); ++y)
        for (int x = 0; x < inA.getWidth(); ++x)
        {
            const juce::Colour a = inA.getPixelAt(x, y);
            const juce::Colour b = inB.getPixelAt(x, y);
            const int most = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                       std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            count += most > inTolerance ? 1 : 0;
        }
    return count;
}

TEST_F(TextBoxes, AtRestTheBoxPaintsItsTextAsTheEditorWould)
{
    struct Case
    {
        const char* mXml;
        const char* mText;
        int mWidth;
        int mHeight;
    };
    const Case cases[] = {
        {R"(<textbox editable="1" text-fontsize="13"/>)", "Warm Pad 2", 120, 24},
        {R"(<textbox editable="1" text-fontsize="13" text-justify="36" justify-text-editor="1"/>)", "centred", 120, 24},
        {R"(<textbox editable="1" text-fontsize="13" text-justify="34" justify-text-editor="1"/>)", "to the right", 120,
         24},
        // The font is taller than the box: the editor scrolls its line to the middle.
        {R"(<textbox editable="1" text-fontsize="15"/>)", "Io", 60, 10},
        // Longer than the box: the caret stays at the end and the text scrolls to show it.
        {R"(<textbox editable="1" text-fontsize="13"/>)", "a name far too long for this box", 80, 24},
        {R"(<textbox editable="1" text-fontsize="13" password-char="*"/>)", "secret", 120, 24},
        {R"(<textbox editable="1" text-fontsize="13" empty-text="Search presets"/>)", "", 120, 24},
        {R"(<textbox editable="1" text-fontsize="12" multiline="1" text-justify="9"/>)",
         "A clean single saw through an open filter: the starting point for a new sound.", 150, 60},
        {R"(<textbox editable="1" text-fontsize="12" multiline="1" text-justify="12" justify-text-editor="1"/>)",
         "two lines\nof centred text", 150, 60},
    };
    for (const Case& c : cases)
    {
        std::string xml = c.mXml;
        xml.insert(xml.size() - 2, R"( bg-color="FF3A4048" text-color="FFF0F0F0")");
        auto resting = MakeBox(xml, c.mWidth, c.mHeight);
        auto editing = MakeBox(xml, c.mWidth, c.mHeight);
        resting->SetTextBoxText(c.mText);
        editing->GetEditor();
        editing->SetTextBoxText(c.mText);
        auto blank = MakeBox(xml, c.mWidth, c.mHeight);
        EXPECT_FALSE(resting->HasEditor()) << c.mXml;
        const juce::Image rest = Testing::RenderComponent(*resting);
        const juce::Image edit = Testing::RenderComponent(*editing);
        EXPECT_LE(DifferingPixels(rest, edit, 2), 0) << c.mXml << " " << c.mText;
        if (*c.mText != 0)
            EXPECT_GT(DifferingPixels(rest, Testing::RenderComponent(*blank), 2), 0) << c.mXml << " shows its text";
    }
}

TEST_F(TextBoxes, ASelectionLeftByAnEditShowsAtRest)
{
    // Selected, then edited no further: the editor goes, the selection stays in view.
    auto resting = MakeBox(R"(<textbox editable="1" text-fontsize="13" highlight-color="FF806040"/>)");
    auto editing = MakeBox(R"(<textbox editable="1" text-fontsize="13" highlight-color="FF806040"/>)");
    editing->GetEditor();
    for (TextBox* box : {resting.get(), editing.get()})
    {
        box->SetTextBoxText("Shared");
        box->SetEditing(true);
        box->GetLiveEditor()->setHighlightedRegion({0, 6});
        box->SetEditing(false);
    }
    EXPECT_FALSE(resting->HasEditor());
    EXPECT_TRUE(editing->HasEditor());
    EXPECT_LE(DifferingPixels(Testing::RenderComponent(*resting), Testing::RenderComponent(*editing), 2), 0);
}

TEST_F(TextBoxes, TheEditorLivesOnlyWhileTheUserEdits)
{
    struct Case
    {
        const char* mEnd;
        std::string mShown;
        std::vector<std::string> mSeen;
    };
    const Case cases[] = {
        {"return",
         "lead",
         {"CurrentlyEditing 1", "CurrentlyEditing 0", "ReturnKeyPressed", "TextValidatedSuccessfully lead"}},
        {"escape", "bass", {"CurrentlyEditing 1", "CurrentlyEditing 0", "EscapeKeyPressed"}},
        {"slot", "lead", {"CurrentlyEditing 1", "CurrentlyEditing 0"}},
    };
    for (const Case& c : cases)
    {
        auto box = MakeBox(R"(<textbox editable="1" immediate-text-update="0"/>)");
        box->SetTextBoxText("bass");
        SignalRecorder recorder;
        Record(recorder, *box);
        EXPECT_FALSE(box->HasEditor()) << c.mEnd;
        box->SetEditing(true);
        ASSERT_TRUE(box->HasEditor()) << c.mEnd;
        juce::TextEditor& editor = *box->GetLiveEditor();
        // What the user typed over the selected text.
        EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 4)) << c.mEnd;
        editor.insertTextAtCaret("lead");
        const std::string end = c.mEnd;
        if (end == "return")
            box->textEditorReturnKeyPressed(editor);
        else if (end == "escape")
            box->textEditorEscapeKeyPressed(editor);
        else
        {
            box->CommitEditorText();
            SlotOf<void(int)>(*box, "OpenEditor")(0);
        }
        RunPostedMessages();
        EXPECT_FALSE(box->HasEditor()) << end;
        EXPECT_FALSE(box->IsEditing()) << end;
        EXPECT_FALSE(box->ListensForClicksOutside()) << end;
        EXPECT_EQ(Shown(*box), c.mShown) << end;
        EXPECT_EQ(box->GetEditorText().toStdString(), c.mShown) << end;
        EXPECT_EQ(recorder.mSeen, c.mSeen) << end;
    }
}

TEST_F(TextBoxes, AClickStartsAnEditorThatFocusLeavingEnds)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    juce::Component window;
    window.setBounds(100, 100, 300, 100);
    auto box = MakeBox(R"(<textbox editable="1"/>)");
    juce::TextEditor other;
    window.addAndMakeVisible(*box);
    window.addAndMakeVisible(other);
    other.setBounds(150, 0, 100, 24);
    window.addToDesktop(0);
    window.setVisible(true);
    SignalRecorder recorder;
    Record(recorder, *box);
    EXPECT_FALSE(box->HasEditor());
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    ASSERT_TRUE(box->HasEditor());
    EXPECT_TRUE(box->GetLiveEditor()->hasKeyboardFocus(true));
    EXPECT_TRUE(box->ListensForClicksOutside());
    box->GetLiveEditor()->setText("lead", true);
    RunPostedMessages();
    box->GetMouseHandler().mouseUp(
        Testing::MakeMouseEvent(other, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {5.0f, 5.0f}));
    // Editing has ended, but what is typed still goes into the editor until the focus leaves it.
    EXPECT_FALSE(box->IsEditing());
    EXPECT_TRUE(box->HasEditor());
    other.grabKeyboardFocus();
    RunPostedMessages();
    EXPECT_FALSE(box->HasEditor());
    EXPECT_FALSE(box->ListensForClicksOutside());
    EXPECT_EQ(Shown(*box), "lead");
    EXPECT_EQ(recorder.mSeen,
              (std::vector<std::string>{"CurrentlyEditing 1", "CurrentlyEditing 0", "CurrentlyEditing 0",
                                        "TextValidatedSuccessfully lead", "TextEditorFocusLost"}));
    // A second click edits again, in a new editor, until the focus goes elsewhere.
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    ASSERT_TRUE(box->HasEditor());
    EXPECT_EQ(box->GetLiveEditor()->getText(), "lead");
    EXPECT_TRUE(box->GetLiveEditor()->hasKeyboardFocus(true));
    other.grabKeyboardFocus();
    RunPostedMessages();
    EXPECT_FALSE(box->HasEditor());
    window.removeFromDesktop();
}

class ControlledTextBoxes : public TextBoxes
{
protected:
    TextBoxControlled& Controlled(TextBox& ioBox) { return dynamic_cast<TextBoxControlled&>(ioBox); }
    void Notify(TextBox& ioBox, float inValue)
    {
        generator.mParams[1].mValue = inValue;
        Controlled(ioBox).OnParamChanged(1);
    }
};

TEST_F(ControlledTextBoxes, ADiscreteParameterShowsItsIndexWithTheOffset)
{
    generator.mParams[1] = Testing::FakeParameter("Voices", {"a", "b", "c", "d", "e"}, 0.0f);
    auto box = MakeBox(R"(<textbox param="1" data-type="dec" discrete-offset="1" editable="1"/>)");
    SignalRecorder recorder;
    recorder.Connect(*box, "TextUpdated");
    EXPECT_EQ(Shown(*box), "1");
    Notify(*box, 1.0f);
    Notify(*box, 1.0f);
    EXPECT_EQ(Shown(*box), "5");
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"TextUpdated 5", "TextUpdated 5"}));

    struct Case
    {
        const char* mEntered;
        std::vector<float> mWrites;
        const char* mShownAfterEcho;
    };
    const Case cases[] = {
        {"7", {1.0f}, "5"},
        {"0", {0.0f}, "1"},
        {"3", {0.5f}, "3"},
        {"1234567890", {}, "2"},
    };
    for (const Case& c : cases)
    {
        Notify(*box, 0.25f);
        generator.mWrites.clear();
        box->SetTextBoxText(c.mEntered);
        EXPECT_EQ(WritesTo(1), c.mWrites) << c.mEntered;
        // The parameter's answer (the write itself, or the value it kept).
        Controlled(*box).OnParamChanged(1);
        EXPECT_EQ(Shown(*box), c.mShownAfterEcho) << c.mEntered;
    }

    generator.mParams[2] = Testing::FakeParameter("Bank", std::vector<std::string>(16, "x"), 10.5f / 16.0f);
    auto hex = MakeBox(R"(<textbox param="2" data-type="hex"/>)");
    EXPECT_EQ(Shown(*hex), "0xa");
    // A negative offset shows numbers below 0 as such; an entered 0 is index 1.
    auto below = MakeBox(R"(<textbox param="1" data-type="dec" discrete-offset="-1" editable="1"/>)");
    Notify(*below, 0.0f);
    EXPECT_EQ(Shown(*below), "-1");
    Notify(*below, 1.0f);
    EXPECT_EQ(Shown(*below), "3");
    generator.mWrites.clear();
    below->SetTextBoxText("0");
    EXPECT_EQ(WritesTo(1), std::vector<float>{0.25f});
    generator.mParams[3] = Testing::FakeParameter("One", {"only"}, 0.0f);
    auto single = MakeBox(R"(<textbox param="3" data-type="dec" editable="1"/>)");
    generator.mWrites.clear();
    single->SetTextBoxText("9");
    EXPECT_EQ(WritesTo(3), std::vector<float>{0.0f});
}

TEST_F(ControlledTextBoxes, ADataParameterStoresTextOrFourBytes)
{
    struct Case
    {
        const char* mType;
        const char* mEntered;
        const char* mBytes;
    };
    const Case cases[] = {
        {"string", "hello world", "68656c6c6f20776f"},
        {"string", "hi", "6869000000000000"},
        {"dec", "258", "0201000000000000"},
        {"hex", "ff", "ff00000000000000"},
    };
    for (const Case& c : cases)
    {
        generator.mParams[1] = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 8);
        generator.mWrites.clear();
        auto box = MakeBox(std::string("<textbox param=\"1\" editable=\"1\" data-type=\"") + c.mType + "\"/>");
        box->SetTextBoxText(c.mEntered);
        EXPECT_EQ(DataWritesTo(1), std::vector<std::string>{c.mBytes}) << c.mType << " " << c.mEntered;
        // Read back as the parameter gives it.
        auto again = MakeBox(std::string("<textbox param=\"1\" data-type=\"") + c.mType + "\"/>");
        const std::string expected = std::string(c.mType) == "dec"   ? "258"
                                     : std::string(c.mType) == "hex" ? "0xff"
                                                                     : std::string(c.mEntered).substr(0, 8);
        EXPECT_EQ(Shown(*again), expected) << c.mType;
    }
}

// The error line of a text that is no number is located at the operation that read it: the
// filter of what was entered, or the write to the parameter.
TEST_F(ControlledTextBoxes, ATextThatIsNoNumberIsLoggedWhereItWasRead)
{
    const auto logged = [](const Testing::LogCapture& inLog, const std::string& inPattern)
    {
        const std::vector<std::string> messages = inLog.Messages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& inMessage)
                           { return std::regex_match(inMessage, std::regex(inPattern)); });
    };
    auto plain = MakeBox(R"(<textbox data-type="hex"/>)");
    {
        Testing::LogCapture log;
        plain->SetTextBoxText("zz");
        EXPECT_TRUE(
            logged(log, R"(TextBox\.cpp:\d+ \[FilterInputText\] the text entered in textbox is non hexadecimal : zz)"))
            << ::testing::PrintToString(log.Messages());
    }
    generator.mParams[1] = Testing::FakeParameter("Number", {}, 0.0f, 0.0f, 4);
    auto box = MakeBox(R"(<textbox param="1" editable="1" data-type="dec"/>)");
    box->SetTextBoxText("258");
    generator.mWrites.clear();
    Testing::LogCapture log;
    box->SetTextBoxText("");
    EXPECT_TRUE(logged(log, R"(TextBox\.cpp:\d+ \[EncodeText\] the text entered in textbox is non decimal : )"))
        << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(DataWritesTo(1), std::vector<std::string>{"00000000"});
}

// Built as the builder builds it, with the text attributes of a style: the element's attributes
// replace the text part that the creation filled, and the box still shows the parameter's text (a
// macro's name), at rest and in its editor; only an empty text leaves the placeholder.
TEST_F(ControlledTextBoxes, AStyledBoxShowsItsParametersTextOnceBuilt)
{
    const std::pair<const char*, const char*> cases[] = {{"Brightness", "Brightness"}, {"", ""}};
    for (const auto& [name, shown] : cases)
    {
        generator.mParams[1] = Testing::FakeParameter("MacroName1", {}, 0.0f, 0.0f, 16);
        generator.mParams[1].mData.assign(name, name + std::strlen(name));
        generator.mParams[1].mData.resize(16, '\0');
        generator.mWrites.clear();
        auto box = MakeBox(R"(<textbox param="1" text-justify="36" text-color="FFE3E6EB" empty-text="Macro 1"/>)");
        EXPECT_EQ(Shown(*box), shown) << name;
        EXPECT_EQ(box->GetEditorText().toStdString(), shown) << name;
        EXPECT_TRUE(DataWritesTo(1).empty()) << "showing the name writes nothing back";
    }
}

TEST_F(ControlledTextBoxes, OneGesturePerEditingSession)
{
    generator.mParams[1] = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 4);
    auto box = MakeBox(R"(<textbox param="1" editable="1"/>)");
    EXPECT_TRUE(generator.mGestures.empty());
    Type(*box, "a");
    Type(*box, "ab");
    EXPECT_EQ(DataWritesTo(1).size(), 2u);
    EXPECT_EQ(generator.mGestures, std::vector<std::string>{"begin 1"});
    box->textEditorReturnKeyPressed(box->GetEditor());
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Escape inside a gesture writes the shown text once more and ends it.
    generator.mGestures.clear();
    generator.mWrites.clear();
    Type(*box, "abc");
    box->textEditorEscapeKeyPressed(box->GetEditor());
    EXPECT_EQ(DataWritesTo(1), (std::vector<std::string>{"61626300", "61626300"}));
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1"}));

    // Focus leaving, and a box destroyed mid-session, end theirs too.
    generator.mGestures.clear();
    Type(*box, "x");
    box->textEditorFocusLost(box->GetEditor());
    Type(*box, "y");
    box.reset();
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
}

TEST_F(ControlledTextBoxes, APressOnAnEllipsizedBoxKeepsTheParametersText)
{
    generator.mParams[1] = Testing::FakeParameter("Name", {}, 0.0f, 0.0f, 32);
    auto box = MakeBox(R"(<textbox param="1" editable="1" text-ellipsize="1" text-fontsize="12"/>)", 60, 20);
    const std::string full = "A very long preset name";
    generator.mParams[1].mData.assign(full.begin(), full.end());
    generator.mParams[1].mData.resize(32, 0);
    Controlled(*box).OnParamChanged(1);
    ASSERT_EQ(Shown(*box), full);
    generator.mWrites.clear();
    // The press restores the whole text for editing: the parameter's, not an earlier one.
    box->mouseDown(Testing::MakeMouseEvent(*box, {5.0f, 5.0f}));
    EXPECT_EQ(Shown(*box), full);
    EXPECT_TRUE(DataWritesTo(1).empty());
}

TEST_F(ControlledTextBoxes, OnlyDataAndNumberedDiscreteParametersBind)
{
    generator.mParams[1] = Testing::FakeParameter("Cutoff", {}, 0.5f);
    generator.mParams[2] = Testing::FakeParameter("Mode", {"a", "b"}, 0.0f);
    EXPECT_EQ(BuildError(R"(<textbox param="1"/>)"), "t: TextBox parameter must be data or discrete.");
    EXPECT_EQ(BuildError(R"(<textbox param="2"/>)"),
              "t: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".");
    EXPECT_EQ(BuildError(R"(<textbox param="2" data-type="filename"/>)"),
              "t: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".");
    auto plain = MakeBox(R"(<textbox/>)");
    EXPECT_EQ(dynamic_cast<TextBoxControlled*>(plain.get()), nullptr);
}

TEST_F(TextBoxes, CodeBoxColoursStringsSyntaxAndPlainRuns)
{
    auto made = Make<CodeBox>(R"(<codebox/>)");
    using Runs = std::vector<std::pair<std::string, juce::Colour>>;
    const juce::Colour plain(CodeBox::kPlainColour);
    const juce::Colour syntax(CodeBox::kSyntaxColour);
    const juce::Colour quoted(CodeBox::kQuotedColour);
    struct Case
    {
        const char* mText;
        Runs mRuns;
    };
    const Case cases[] = {
        {R"(a="b")", {{"a", plain}, {"=", syntax}, {"\"b\"", quoted}}},
        {"<x/>tail", {{"<", syntax}, {"x", plain}, {"/", syntax}, {">", syntax}, {"tail", plain}}},
        {R"(k="open end)", {{"k", plain}, {"=", syntax}, {"\"open end", quoted}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made->SplitColouredRuns(c.mText), c.mRuns) << c.mText;
    made->SetColouredText(R"(a="b")");
    EXPECT_EQ(InEditor(*made), R"(a="b")");
    EXPECT_EQ(Shown(*made), R"(a="b")");
    EXPECT_EQ(made->GetEditor().findColour(juce::TextEditor::textColourId), plain);
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
