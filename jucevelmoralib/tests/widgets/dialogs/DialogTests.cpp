// The form dialogs: row geometry, the OK-and-cancel validation, and the window's life without a
// nested loop (modal results through the callback, the non-modal close through a posted message).

#include "jucevelmoralib/src/widgets/dialogs/VelmoraDialog.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace Velmora::JuceVelmoraLib {
namespace {

using namespace std::chrono_literals;

const auto kAccept = [](VelmoraDialog*) { return true; };

TEST(Dialogs, ButtonsAreRightAlignedAndShrinkWhenTheDialogIsNarrow)
{
    struct Case
    {
        int mWidth;
        int mButtonWidth;
        std::vector<int> mX;
    };
    for (const Case& c : {Case{600, 80, {300, 400, 500}}, Case{200, 46, {2, 68, 134}}})
    {
        VelmoraDialog dialog("d", c.mWidth, 130, nullptr, false);
        for (const char* text : {"A", "B", "C"})
            dialog.AddButton(text, kAccept);
        for (size_t j = 0; j < 3; ++j)
        {
            const juce::Rectangle<int> bounds = dialog.GetActionButton(j).getBounds();
            EXPECT_EQ(bounds, juce::Rectangle<int>(c.mX[j], 103, c.mButtonWidth, 22)) << c.mWidth << " " << j;
        }
    }
}

TEST(Dialogs, FieldsFollowTheDescriptionAndAnErrorIsBoldAndRed)
{
    VelmoraDialog dialog("d", 400, 200, nullptr, false);
    dialog.SetDescription("");
    EXPECT_EQ(dialog.GetDescription().getBounds(), juce::Rectangle<int>(10, 5, 0, 0));
    dialog.AddTextField("name", "Name", "x", 25, 64, kAccept, false);
    dialog.AddTextField("path", "Path", "", 20, 64, kAccept, true);
    EXPECT_EQ(dialog.GetTextField(0).getBounds(), juce::Rectangle<int>(100, 10, 200, 25));
    EXPECT_EQ(dialog.GetTextField(1).getBounds(), juce::Rectangle<int>(100, 40, 200, 20));
    dialog.SetDescription("Describe");
    EXPECT_EQ(dialog.GetDescription().getBounds(), juce::Rectangle<int>(10, 5, 380, 200 - 5 - 32));
    dialog.SetErrorDescription("Wrong", true);
    EXPECT_EQ(dialog.GetDescription().getHeight(), 30);
    EXPECT_TRUE(dialog.GetDescription().getFont().isBold());
    EXPECT_EQ(dialog.GetDescription().findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(dialog.GetTextField(0).getY(), 40);
}

TEST(Dialogs, AnUnknownFieldGivesAnEmptyTextAndOneLogLine)
{
    VelmoraDialog dialog("d", 400, 200, nullptr, false);
    dialog.AddTextField("name", "Name", "kept", 25, 64, kAccept, false);
    dialog.CollectValues();
    EXPECT_EQ(dialog.GetAttributeValue("name"), "kept");
    Testing::LogCapture log;
    EXPECT_EQ(dialog.GetAttributeValue("other"), "");
    ASSERT_EQ(log.Lines().size(), 1u);
    // The place prefix names the operation once: "VelmoraDialog.cpp:<line> [GetAttributeValue] Attribute …".
    const std::string message = Testing::LogCapture::MessageOf(log.Lines().front());
    EXPECT_EQ(message.find("VelmoraDialog.cpp:"), 0u) << message;
    const size_t function = message.find(" [GetAttributeValue] Attribute other not found for dialog d");
    EXPECT_NE(function, std::string::npos) << message;
    EXPECT_EQ(message.find("[GetAttributeValue]"), message.rfind("[GetAttributeValue]")) << message;
}

class OkCancelDialogs : public ::testing::Test
{
protected:
    OkCancelDialogs()
        : dialog(
              "save", "Save the curve as",
              [this](VelmoraDialog* inDialog)
              {
                  okNames.push_back(inDialog->GetAttributeValue("name"));
                  return true;
              },
              "", "", false, kAccept, "")
    {
        dialog.AddNameField("name", "Name", "");
    }
    std::string Description() { return dialog.GetDescription().getText().toStdString(); }

    std::vector<std::string> okNames;
    OkCancelDialog dialog;
};

TEST_F(OkCancelDialogs, CaptionsAndPlaces)
{
    EXPECT_EQ(dialog.getWidth(), 600);
    EXPECT_EQ(dialog.getHeight(), 130);
    EXPECT_EQ(dialog.GetActionButton(0).getButtonText(), "Don't show this again");
    EXPECT_FALSE(dialog.GetActionButton(0).isVisible());
    EXPECT_EQ(dialog.GetActionButton(0).getX(), 300) << "the hidden button keeps its place";
    EXPECT_EQ(dialog.GetCancelButton().getButtonText(), "Cancel");
    EXPECT_EQ(dialog.GetCancelButton().getX(), 400);
    EXPECT_EQ(dialog.GetOkButton().getButtonText(), "Ok");
    EXPECT_EQ(dialog.GetOkButton().getX(), 500);
    EXPECT_EQ(dialog.GetDescription().getHeight(), 50);
    EXPECT_EQ(dialog.GetEditLength(), 32);
    EXPECT_EQ(dialog.GetTextField(0).getBounds(), juce::Rectangle<int>(20, 60, 560, 25));
}

TEST_F(OkCancelDialogs, OkValidatesLengthThenEmptinessThenCharacters)
{
    struct Case
    {
        std::string mName;
        const char* mMessage;
    };
    const Case cases[] = {
        {std::string(33, 'a'), "The name's length cannot exceed 32 characters"},
        {"", "Please enter a name for this config"},
        {"a/b", "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
    };
    for (const Case& c : cases)
    {
        dialog.GetOkButton().setEnabled(true);
        EXPECT_FALSE(dialog.ValidateText(c.mName)) << c.mName;
        EXPECT_EQ(Description(), c.mMessage) << c.mName;
        EXPECT_FALSE(dialog.GetOkButton().isEnabled()) << c.mName;
    }
    EXPECT_TRUE(dialog.ValidateText("Pad 2 (soft) [x] {y} & it's_-."));
}

TEST_F(OkCancelDialogs, AnEmptyNameDisablesOkUntilTyping)
{
    dialog.buttonClicked(&dialog.GetOkButton());
    EXPECT_EQ(Description(), "Please enter a name for this config");
    EXPECT_FALSE(dialog.GetOkButton().isEnabled());
    EXPECT_TRUE(okNames.empty());
    dialog.GetTextField(0).insertTextAtCaret("W");
    Testing::RunPostedMessages(); // the editor tells its change through a posted command
    EXPECT_TRUE(dialog.GetOkButton().isEnabled());
    dialog.GetTextField(0).insertTextAtCaret("arm");
    dialog.buttonClicked(&dialog.GetOkButton());
    EXPECT_EQ(okNames, std::vector<std::string>{"Warm"}) << "the callback reads the texts as at the click";
}

// ---- Windows (a desktop is needed) ----

class DialogWindows : public Testing::PopupFixture
{
protected:
    void Open(VelmoraDialog& ioDialog)
    {
        ioDialog.OpenInTempWindow([this](int inResult) { result = inResult; });
        ASSERT_NE(ioDialog.GetWindow(), nullptr);
        EXPECT_TRUE(ioDialog.GetWindow()->isCurrentlyModal(false));
    }
    bool WaitForResult()
    {
        return Testing::PumpUntil([this] { return result.has_value(); }, 5s);
    }

    Testing::DesktopLock desktopLock; // before any window, let go after them
    std::optional<int> result;
};

TEST_F(DialogWindows, TheCloseButtonDeliversMinusOneAfterCollectingTheValues)
{
    OkCancelDialog dialog("save", "Save as", kAccept, "", "", false, kAccept, "");
    dialog.AddNameField("name", "Name", "first");
    Testing::SignalRecorder signals;
    signals.Connect(dialog, "ButtonClosePressed");
    signals.Connect(dialog, "IsNotVisible");
    Open(dialog);
    EXPECT_TRUE(dialog.GetWindow()->isAlwaysOnTop()) << "a modal window built always on top stays above the others";
    EXPECT_FALSE(result.has_value()) << "nothing waits inside the call";
    dialog.GetTextField(0).setText("second", false);
    dialog.GetWindow()->closeButtonPressed();
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, -1);
    EXPECT_EQ(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.GetAttributeValue("name"), "second");
    EXPECT_EQ(signals.mSeen, (std::vector<std::string>{"ButtonClosePressed", "IsNotVisible"}));
}

TEST_F(DialogWindows, OkAndReturnCloseWithTwoAndEscapeWithZero)
{
    OkCancelDialog dialog("save", "Save as", kAccept, "", "", false, kAccept, "");
    dialog.AddNameField("name", "Name", "Warm");
    Open(dialog);
    dialog.GetOkButton().triggerClick();
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, 2);

    result.reset();
    Open(dialog);
    dialog.textEditorReturnKeyPressed(dialog.GetTextField(0));
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, 2);

    result.reset();
    Open(dialog);
    dialog.GetTextField(0).setText("", false);
    dialog.textEditorReturnKeyPressed(dialog.GetTextField(0));
    Testing::PumpFor(50ms);
    EXPECT_FALSE(result.has_value()) << "Return in an empty field does nothing";
    dialog.textEditorEscapeKeyPressed(dialog.GetTextField(0));
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, 1) << "Escape in a field is Cancel";

    result.reset();
    Open(dialog);
    dialog.GetWindow()->escapeKeyPressed();
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, 0) << "the window hidden otherwise";
}

TEST_F(DialogWindows, ACallbackThatRefusesKeepsTheDialogOpen)
{
    VelmoraDialog dialog("d", 300, 100, nullptr, false);
    int calls = 0;
    dialog.AddButton("Apply", [&](VelmoraDialog*) { return ++calls > 1; });
    Open(dialog);
    EXPECT_FALSE(dialog.GetWindow()->isAlwaysOnTop());
    dialog.GetActionButton(0).triggerClick();
    Testing::PumpFor(50ms);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());
    dialog.GetActionButton(0).triggerClick();
    ASSERT_TRUE(WaitForResult());
    EXPECT_EQ(*result, 0);
}

TEST_F(DialogWindows, ANonModalDialogCollectsAtOnceAndLosesItsWindowLater)
{
    Build(R"(<dialog title="d" window-title="Tutorial" x="0" y="0" w="80" h="60" modal="false"
             darkening-parent="true"/>)");
    auto& dialog = Get<VelmoraDialog>("d");
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_EQ(dialog.GetTitle(), "Tutorial");
    EXPECT_EQ(dialog.GetTransparentPanel().getParentComponent(), &root);
    dialog.AddTextField("step", "Step", "one", 20, 16, kAccept, false);
    dialog.Show();
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.GetWindow()->getName(), "Tutorial");
    EXPECT_TRUE(dialog.GetTransparentPanel().isVisible());
    EXPECT_EQ(dialog.GetTransparentPanel().getWidth(), 101);
    EXPECT_EQ(dialog.GetTransparentPanel().GetBackground().GetColour(), juce::Colour(0x80000000u));
    dialog.GetTextField(0).setText("two", false);
    dialog.GetWindow()->escapeKeyPressed();
    EXPECT_EQ(dialog.GetAttributeValue("step"), "two");
    EXPECT_NE(dialog.GetWindow(), nullptr) << "not deleted inside its own callback";
    ASSERT_TRUE(Testing::PumpUntil([&] { return dialog.GetWindow() == nullptr; }, 5s));
    EXPECT_FALSE(dialog.GetTransparentPanel().isVisible());
}

TEST_F(DialogWindows, DestroyingAnOpenDialogEndsItsWindowQuietly)
{
    {
        OkCancelDialog dialog("save", "Save as", kAccept, "", "", false, kAccept, "");
        Open(dialog);
    }
    Testing::PumpFor(50ms);
    EXPECT_FALSE(result.has_value());
}

TEST(DialogBuilds, TheTitleIsRequired)
{
    const auto missing = [](const std::string& inTag)
    {
        auto document = xml_tools::ParseString("<" + inTag + " title=\"d\"/>");
        DeclarativeUI::SShared shared(nullptr, 0);
        try
        {
            if (inTag == "dialog")
                VelmoraDialog::Create(*document.GetFirstElement(), "d", shared);
            else
                OkCancelDialog::Create(*document.GetFirstElement(), "d", shared);
        }
        catch (const CException& inError)
        {
            return inError.GetText() + " @ " + inError.GetLocation();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(missing("dialog"),
              "d: Attribute (window-title) required not defined @ jucevelmoralib/src/dialogs/VelmoraDialog");
    EXPECT_EQ(missing("okcanceldialog"),
              "d: Attribute (window-title) required not defined @ jucevelmoralib/src/dialogs/OkCancelDialog");
}

TEST(DialogBuilds, PlainAttributesAreTheElementsOwnAndNameTheDialogWhenBad)
{
    DeclarativeUI::SShared shared(nullptr, 0);
    auto style = xml_tools::ParseString(R"(<predefined-style edit-length="7" modal="false"/>)");
    shared.GetStyles()["S"] = style.GetFirstElement();
    const auto build = [&](const std::string& inAttributes)
    {
        auto document = xml_tools::ParseString(R"(<dialog title="d" window-title="T" )" + inAttributes + "/>");
        return VelmoraDialog::Create(*document.GetFirstElement(), "d", shared);
    };
    const auto plain = build(R"(predefined-style="S")");
    EXPECT_EQ(plain->GetEditLength(), 128) << "a style's length is not the dialog's";
    EXPECT_TRUE(plain->IsModal());
    const auto set = build(R"(edit-length="40" modal="0")");
    EXPECT_EQ(set->GetEditLength(), 40);
    EXPECT_FALSE(set->IsModal());

    // The integers are read as atoi reads them: the number the text starts with, 0 for none.
    EXPECT_EQ(build(R"(edit-length="64 chars")")->GetEditLength(), 64);
    EXPECT_EQ(build(R"(edit-length="long")")->GetEditLength(), 0);
    EXPECT_NO_THROW(build(R"(padding-w="1.5" comp-h="tall")"));

    const std::pair<const char*, const char*> bad[] = {
        {R"(modal="maybe")",
         "Invalid argument for attribute modal in node d: required one of 0, false, 1, true instead of : maybe"},
    };
    for (const auto& c : bad)
        EXPECT_EQ(Testing::ThrownText([&] { build(c.first); }), c.second) << c.first;
}

TEST_F(OkCancelDialogs, Picture)
{
    dialog.GetTextField(0).setText("Warm pad", false);
    dialog.buttonClicked(&dialog.GetOkButton());
    dialog.GetTextField(0).setText("Warm/pad", false);
    dialog.buttonClicked(&dialog.GetOkButton());
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(dialog, "ok-cancel-dialog", {8, 60}));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
