// Top-level components and the message popup built from small GUI descriptions: placement,
// darkening, the transparent panel's clicks, Escape, the popup kinds, fitting to the message and the
// buttons' callbacks, and the one-call information popup.

#include "jucevelmoralib/src/widgets/ATopLevelComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"
#include "jucevelmoralib/src/widgets/buttons/IButton.h"
#include "jucevelmoralib/src/widgets/dialogs/MessagePopup.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"
#include "jucevelmoralib/src/widgets/dialogs/ProgressBarPopup.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/PopupTestSupport.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include <array>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

namespace Velmora::JuceVelmoraLib {
namespace {

using DeclarativeUI::SmartComponent;
using Testing::MessagePopupXml;

class TopLevels : public Testing::PopupFixture
{
protected:
    ATopLevelComponent& BuildTopLevel(const std::string& inAttributes, int inWidth = 50)
    {
        Build("<toplevel title=\"t\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) + "\" h=\"20\" " + inAttributes +
              "/><label title=\"other\" x=\"0\" y=\"80\" w=\"10\" h=\"10\"/>");
        return Get<ATopLevelComponent>("t");
    }
};

TEST_F(TopLevels, APlainOneIsCentredOverATransparentPanelAndNeitherClickNorEscapeCloses)
{
    ATopLevelComponent& top = BuildTopLevel("");
    EXPECT_EQ(top.GetFlags(), ATopLevelComponent::kCenterOnOpening);
    top.Hide();
    top.Show();
    EXPECT_TRUE(top.isVisible());
    // (101 / 2) - (50 / 2), both halves truncated.
    EXPECT_EQ(top.getPosition(), juce::Point<int>(25, 40));
    SmartComponent& panel = top.GetTransparentPanel();
    EXPECT_EQ(panel.getName().toStdString(), "t_TransparentPanel");
    EXPECT_EQ(panel.getParentComponent(), &root);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.getWidth(), 101);
    EXPECT_EQ(panel.getHeight(), 100);
    EXPECT_EQ(panel.GetOpenGLOverlayColour(), juce::Colour(0x00FFFFFFu));
    // The popup ends above the panel, the panel above the rest.
    EXPECT_GT(root.getIndexOfChildComponent(&top), root.getIndexOfChildComponent(&panel));
    EXPECT_GT(root.getIndexOfChildComponent(&panel), root.getIndexOfChildComponent(builder.GetComponent("other")));

    Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("gui", CLog::kDebug);
    Testing::PopupFixture::Click(panel);
    EXPECT_TRUE(log.Contains("Click on transparent panel t_TransparentPanel"));
    EXPECT_TRUE(top.isVisible());
    EXPECT_FALSE(top.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(top.isVisible());
}

TEST_F(TopLevels, FlagsComeFromTheAttributesInAFixedOrder)
{
    // The colour is written before the flag that makes it count.
    ATopLevelComponent& top = BuildTopLevel(
        "darkening-color=\"FF112233\" darkening-parent=\"true\" close-on-click=\"1\" close-on-escape=\"true\" "
        "capture-all-keys=\"1\" center-on-opening=\"0\"");
    EXPECT_EQ(top.GetFlags(), ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kCloseOnEscape |
                                  ATopLevelComponent::kDarkeningParent | ATopLevelComponent::kCaptureAllKeys);
    EXPECT_EQ(top.GetDarkeningColour(), juce::Colour(0xFF112233u));
    top.Show();
    EXPECT_EQ(top.GetTransparentPanel().GetOpenGLOverlayColour(), juce::Colour(0xFF112233u));
    // Not centred: left where the description put it.
    EXPECT_EQ(top.getPosition(), juce::Point<int>(0, 0));
    // Every key is reported as handled.
    EXPECT_TRUE(top.keyPressed(juce::KeyPress('a')));

    PopupFixture::Click(top.GetTransparentPanel());
    EXPECT_FALSE(top.isVisible());
    EXPECT_FALSE(top.GetTransparentPanel().isVisible());

    ATopLevelComponent& other = top;
    other.Show();
    EXPECT_TRUE(other.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(other.isVisible()) << "Escape with a modifier never closes";
    EXPECT_TRUE(other.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(other.isVisible());
}

// The description decides whether a toplevel shows once built: only "hide" hides it until Show.
TEST_F(TopLevels, ABuiltToplevelShowsAsItsDescriptionSays)
{
    EXPECT_TRUE(BuildTopLevel("").isVisible());
    Build(R"(<toplevel title="h" x="0" y="0" w="50" h="20" hide="1"/>)");
    EXPECT_FALSE(Get<ATopLevelComponent>("h").isVisible());
}

TEST_F(TopLevels, AColourWithoutDarkeningIsIgnoredAndAParentThatIsNoSmartComponentIsRefused)
{
    ATopLevelComponent& top = BuildTopLevel("darkening-color=\"FF112233\"");
    EXPECT_EQ(top.GetDarkeningColour(), juce::Colour(0x80000000u));

    ATopLevelComponent orphan("orphan", ATopLevelComponent::kCenterOnOpening);
    juce::Component plain;
    plain.addChildComponent(orphan);
    EXPECT_EQ(Testing::ThrownText([&] { orphan.UpdateAfterChildrenLoading(); }),
              "The parent component of toplevel orphan should be a smartcomponent");
    try
    {
        orphan.UpdateAfterChildrenLoading();
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/widgets/ATopLevelComponent");
        EXPECT_EQ(inError.GetLine(), 53);
    }
    // Without a parent a Show does nothing.
    orphan.Show();
    EXPECT_FALSE(orphan.isVisible());
}

TEST_F(TopLevels, ResizingTheParentRecentresAndALayoutWhileOpenShowsAgain)
{
    ATopLevelComponent& top = BuildTopLevel("");
    Testing::SignalRecorder signals;
    signals.Connect(top, "OpenFinished");
    top.Show();
    EXPECT_EQ(signals.mSeen.size(), 1u);
    root.setSize(201, 100);
    EXPECT_EQ(top.getX(), 201 / 2 - top.getWidth() / 2);
    top.Hide();
    root.setSize(101, 100);
    EXPECT_EQ(top.getX(), 25) << "a hidden component is still placed";
    EXPECT_EQ(signals.mSeen.size(), 1u);
}

TEST_F(TopLevels, AReferenceChosenThroughTheSlotLastsUntilHide)
{
    Build(R"(<label title="left" x="0" y="0" w="10" h="10"/><label title="right" x="80" y="0" w="10" h="10"/>
             <toplevel title="t" x="0" y="50" w="20" h="20" rf-container-ref="left" rf-alignment="BO"/>)");
    auto& top = Get<ATopLevelComponent>("t");
    top.Show();
    EXPECT_EQ(top.getPosition(), juce::Point<int>(0, 10)) << "below the left reference, centred on it, kept inside";
    auto& right = Get<SmartComponent>("right");
    top.GetReferencePosition().mReferences["right"] = &right;
    Testing::CallSlot<void(const std::string&)>(top, "SetReferencePosition", std::string("right"));
    EXPECT_EQ(top.getPosition(), juce::Point<int>(75, 10));
    top.Hide();
    top.Show();
    EXPECT_EQ(top.getPosition(), juce::Point<int>(0, 10)) << "Hide takes the XML reference back";

    // A reference the component cannot fit against is logged and changes nothing.
    Testing::CallSlot<void(const std::string&)>(top, "SetReferencePosition", std::string("right"));
    top.setSize(20, 120);
    const juce::Point<int> before = top.getPosition();
    Testing::LogCapture log;
    Testing::CallSlot<void(const std::string&)>(top, "SetReferencePosition", std::string("left"));
    EXPECT_TRUE(log.Contains("Can not set the reference position: Component not well positionned - y:"));
    EXPECT_EQ(top.getPosition(), before);
    EXPECT_EQ(top.GetReferencePosition().mReferenceName, "right") << "the refused position left nothing behind";
}

// A reference destroyed while the component is shown (its holder rebuilt): neither the next layout
// nor the next opening may measure against it.
TEST_F(TopLevels, AReferenceGoneWhileShownLeavesNothingToMeasure)
{
    Build(R"(<smartcomponent title="holder" x="0" y="0" w="101" h="20">
               <label title="anchor" x="0" y="0" w="10" h="10"/></smartcomponent>
             <toplevel title="t" x="0" y="50" w="20" h="20" rf-container-ref="anchor" rf-alignment="BO"/>)");
    auto& top = Get<ATopLevelComponent>("t");
    top.Show();
    ASSERT_EQ(top.getPosition(), juce::Point<int>(0, 10));
    root.DeleteChildEntry(&Get<SmartComponent>("holder"));
    EXPECT_TRUE(top.GetReferencePosition().mReferences.empty());
    EXPECT_TRUE(top.GetXmlReferencePosition().mReferences.empty());
    root.setSize(150, 120);
    EXPECT_TRUE(top.isVisible());
    top.Hide();
    top.Show();
    EXPECT_EQ(top.getPosition(),
              juce::Point<int>(root.getWidth() / 2 - top.getWidth() / 2, root.getHeight() / 2 - top.getHeight() / 2))
        << "centred once its reference is gone";
}

TEST_F(TopLevels, AWindowHasACloseButtonSizedByTheTitleHeight)
{
    struct Case
    {
        const char* mAttributes;
        int mSide;
        int mX;
        int mY;
    };
    const Case cases[] = {
        {"", 40, 100 - 40 + 7, -7},
        {"title-height=\"51\"", 41, 100 - 41 - 5, 5},
        {"title-height=\"26\" close-button-size=\"20\"", 20, 100 - 20 - 3, 3},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "w" + std::to_string(n++);
        Build("<window title=\"" + name + "\" window-title=\"Settings\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" " +
              c.mAttributes + "/>");
        auto& window = Get<AWindow>(name);
        Button& close = window.GetCloseButton();
        EXPECT_EQ(close.getName().toStdString(), name + "_Close");
        EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(c.mX, c.mY, c.mSide, c.mSide)) << c.mAttributes;
        EXPECT_EQ(close.GetNormalDrawable().GetText(), "\xEE\xA4\x85") << "U+E905";
        EXPECT_EQ(window.GetChild(name + "_Close", false), &close) << "the window's child list owns it";
    }
    auto& window = Get<AWindow>("w0");
    Testing::CallSlot<void(int)>(window, "CloseOrOpenCloseButton", 1);
    EXPECT_FALSE(window.GetCloseButton().isVisible());
    Testing::CallSlot<void(int)>(window, "CloseOrOpenCloseButton", 0);
    EXPECT_TRUE(window.GetCloseButton().isVisible());
    window.Show();
    PopupFixture::Click(window.GetCloseButton());
    EXPECT_FALSE(window.isVisible());
    // The required-attribute error of the XML utilities, naming the component.
    EXPECT_EQ(Testing::ThrownText([&] { Build(R"(<window title="x" x="0" y="0" w="20" h="20"/>)"); }),
              "x: Attribute (window-title) required not defined");
    EXPECT_EQ(Testing::ThrownLocation([&] { Build(R"(<window title="y" x="0" y="0" w="20" h="20"/>)"); }),
              "jucevelmoralib/src/Utils/XMLUtils");
}

// Under the mouse the close glyph takes the window's hover colour, or keeps its own colour when the
// window gives none.
TEST_F(TopLevels, TheCloseGlyphUnderTheMouseKeepsAColour)
{
    struct Case
    {
        const char* mAttributes;
        uint32_t mHovered;
    };
    const Case cases[] = {
        {R"(title-text-color="FF00FF00")", 0xFF00FF00u},
        {R"(title-text-color="FF00FF00" close-button-hover-color="FFFF0000")", 0xFFFF0000u},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "hover" + std::to_string(n++);
        Build("<window title=\"" + name + "\" window-title=\"Settings\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" " +
              c.mAttributes + "/>");
        Button& close = Get<AWindow>(name).GetCloseButton();
        close.SimulateHover(true);
        close.mouseEnter(Testing::MakeMouseEvent(close, {5.0f, 5.0f}, {}, {5.0f, 5.0f}));
        ASSERT_EQ(close.GetCurrentDrawable(), &close.GetHoverDrawable());
        EXPECT_EQ(close.GetCurrentDrawable()->GetTextColour().getARGB(), c.mHovered) << c.mAttributes;
    }
}

// The description's open and close slots open and close a top-level component as Show and Hide do,
// over its panel, and without OpenGL the software paint darkens the parent with the panel's colour.
TEST_F(TopLevels, TheOpenAndCloseSlotsShowAndHideItOverItsDarkeningPanel)
{
    ATopLevelComponent& top = BuildTopLevel("darkening-parent=\"1\" darkening-color=\"80000000\" close-on-click=\"1\"");
    SmartComponent& panel = top.GetTransparentPanel();
    struct Case
    {
        const char* mOpen;
        const char* mClose;
    };
    for (const Case& c : {Case{"OpenComponentVoid", "CloseComponentVoid"}, Case{"OpenOrCloseVoid", "OpenOrCloseVoid"},
                          Case{"OpenComponent", "CloseComponent"}, Case{"OpenOrClose", "CloseOrOpen"}})
    {
        SCOPED_TRACE(c.mOpen);
        const auto call = [&](const char* inSlot, int inValue)
        {
            const std::string slot = inSlot;
            if (slot.ends_with("Void"))
                Testing::CallSlot<void()>(top, slot);
            else if (slot.starts_with("OpenOr") || slot.starts_with("CloseOr"))
                Testing::CallSlot<void(int)>(top, slot, inValue);
            else
                Testing::CallSlot<void(const std::string&)>(top, slot, std::string());
        };
        call(c.mOpen, 1);
        EXPECT_TRUE(top.isVisible());
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.GetOpenGLOverlayColour(), juce::Colour(0x80000000u));
        call(c.mClose, 1);
        EXPECT_FALSE(top.isVisible());
        EXPECT_FALSE(panel.isVisible());
    }

    // Opened, the software paint lays the darkening over what lies under the panel; a click on
    // the panel closes it.
    Testing::CallSlot<void()>(top, "OpenComponentVoid");
    juce::Image image(juce::Image::RGB, root.getWidth(), root.getHeight(), false);
    image.clear(image.getBounds(), juce::Colours::white);
    {
        juce::Graphics graphics(image);
        root.paintEntireComponent(graphics, false);
    }
    EXPECT_NEAR(image.getPixelAt(90, 5).getBrightness(), 0.5f, 0.02f) << "white under black at half alpha";
    Testing::PopupFixture::Click(panel);
    EXPECT_FALSE(top.isVisible());
}

TEST(TopLevelsOnScreen, TheDarkeningIsTheOverlayColourOverTheParent)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    Testing::OnScreenView screen(64, 32);
    DeclarativeUI::ViewComp& view = screen.view;
    auto parentOwned = std::make_unique<SmartComponent>("parent");
    auto* parent = parentOwned.get();
    parent->setBounds(0, 0, 64, 32);
    view.addAndMakeVisible(parent);
    view.AddSmartChild(std::move(parentOwned));
    auto popupOwned = std::make_unique<ATopLevelComponent>("popup", ATopLevelComponent::kDarkeningParent |
                                                                        ATopLevelComponent::kCenterOnOpening);
    auto* popup = popupOwned.get();
    popup->setBounds(0, 0, 20, 10);
    parent->addAndMakeVisible(popup);
    parent->AddSmartChild(std::move(popupOwned));
    popup->UpdateAfterChildrenLoading();
    juce::OpenGLContext* context = screen.Open({parent, &popup->GetTransparentPanel(), popup});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    popup->Show();
    const Testing::Pixel darkened = Testing::RenderAndReadPixels(view, *context, {{4, 4}})[0];
    view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    // Black at half alpha over the cleared frame: 0x80000000, give or take the rounding of 127.5.
    EXPECT_EQ((std::array<juce::uint8, 3>{darkened[0], darkened[1], darkened[2]}),
              (std::array<juce::uint8, 3>{0, 0, 0}));
    EXPECT_NEAR(darkened[3], 0x80, 1);
}

// ---- Message popups ----

class MessagePopups : public Testing::PopupFixture
{
protected:
    MessagePopup& BuildPopup(const std::string& inAttributes = "")
    {
        Build(MessagePopupXml("MessagePopup", inAttributes));
        return Get<MessagePopup>("MessagePopup");
    }
    static std::string Text(SmartComponent* inComponent) { return inComponent->GetNormalDrawable().GetText(); }
};

TEST_F(MessagePopups, AfterLoadingTheKindIsInformationWithOnlyTheFirstButton)
{
    MessagePopup& popup = BuildPopup();
    EXPECT_EQ(popup.GetFlags(), ATopLevelComponent::kDarkeningParent | ATopLevelComponent::kCenterOnOpening);
    EXPECT_EQ(Text(popup.mTitle), "Info");
    EXPECT_EQ(Text(popup.mTitleIcon), "\xEE\xA4\x8E");
    EXPECT_FALSE(popup.mMessage->isVisible());
    ASSERT_NE(popup.mButtons[0].mButton, nullptr);
    ASSERT_NE(popup.mButtons[1].mButton, nullptr);
    EXPECT_EQ(popup.mButtons[2].mButton, nullptr);
    EXPECT_TRUE(popup.mButtons[0].mButton->isVisible());
    EXPECT_EQ(Text(popup.mButtons[0].mButton), "Ok");
    EXPECT_FALSE(popup.mButtons[1].mButton->isVisible());
    EXPECT_FALSE(popup.mCheckbox.mContainer->isVisible());
    popup.Show();
    EXPECT_EQ(popup.getX(), 25);
    EXPECT_EQ(popup.GetTransparentPanel().GetOpenGLOverlayColour(), juce::Colour(0x80000000u));
}

TEST_F(MessagePopups, NamesAreChecked)
{
    EXPECT_EQ(BuildError("<message-popup title=\"Popup\" x=\"0\" y=\"0\" w=\"50\" h=\"40\"/>"),
              "Popup title must have the format \"<some optional string> MessagePopup\"");
    EXPECT_EQ(BuildError(R"(<message-popup title="A MessagePopup" x="0" y="0" w="50" h="40">
                              <label title="A MessagePopup Message" x="0" y="0" w="50" h="10"/></message-popup>)"),
              "Missing mandatory component in IMessagePopup");
    // A text before the type name is allowed, and only " Buttons 2" may exist.
    Build(R"(<message-popup title="First Start MessagePopup" x="0" y="0" w="50" h="40">
               <label title="First Start MessagePopup Title" x="0" y="0" w="50" h="10"/>
               <label title="First Start MessagePopup Message" x="0" y="10" w="50" h="10"/>
               <ibutton title="First Start MessagePopup Buttons 2" x="0" y="30" w="20" h="6"/></message-popup>)");
    auto& popup = Get<MessagePopup>("First Start MessagePopup");
    EXPECT_TRUE(popup.mButtons[1].mButton->isVisible());
    EXPECT_EQ(Text(popup.mButtons[1].mButton), "");
    popup.SetMessage("Hello");
    EXPECT_EQ(popup.getHeight() - popup.mButtons[1].mButton->getY(), 10) << "keeps its distance from the bottom";
}

TEST_F(MessagePopups, KindsSetTitleAndIcon)
{
    MessagePopup& popup = BuildPopup();
    struct Case
    {
        int mKind;
        const char* mTitle;
        const char* mIcon;
    };
    const Case cases[] = {{0, "Save", "\xEE\xA8\x9C"},    {1, "Delete", "\xEE\xA8\x8A"}, {4, "Error", "\xEE\xA4\x8E"},
                          {5, "Warning", "\xEE\xA4\x8E"}, {3, "Info", "\xEE\xA4\x8E"},   {2, "Info", "\xEE\xA4\x8E"}};
    for (const Case& c : cases)
    {
        popup.SetMessage("left over");
        popup.SetPopupType(c.mKind);
        EXPECT_EQ(Text(popup.mTitle), c.mTitle) << c.mKind;
        EXPECT_EQ(Text(popup.mTitleIcon), c.mIcon) << c.mKind;
        EXPECT_EQ(Text(popup.mMessage), "") << c.mKind;
        EXPECT_FALSE(popup.mMessage->isVisible()) << c.mKind;
    }
}

TEST_F(MessagePopups, TheMessageTakesFifteenPercentOfTheRestPlusItsTextAndButtonsKeepTheirDistance)
{
    MessagePopup& popup = BuildPopup();
    // 40 high with a 10-high message: the rest is 30, so an empty message is trunc(4.5) high.
    EXPECT_EQ(popup.mHeightWithoutMessage, 30);
    EXPECT_EQ(popup.mMessage->getHeight(), 4);
    EXPECT_EQ(popup.getHeight(), 34);
    EXPECT_EQ(popup.getHeight() - popup.mButtons[0].mButton->getY(), 10);
    const std::string text = "A message long enough to need more than one line in fifty pixels";
    popup.SetMessage(text);
    EXPECT_TRUE(popup.mMessage->isVisible());
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(popup.mMessage->GetTextPart().GetScaledFont(), text, 0.0f, 0.0f, 50.0f,
                            juce::Justification::horizontallyCentred);
    const int expected = static_cast<int>(0.15f * 30.0f + glyphs.getBoundingBox(0, -1, true).getHeight());
    EXPECT_GT(expected, 20);
    EXPECT_EQ(popup.mMessage->getHeight(), expected);
    EXPECT_EQ(popup.getHeight(), expected + 30);
    EXPECT_EQ(popup.getHeight() - popup.mButtons[0].mButton->getY(), 10);
    EXPECT_EQ(popup.getHeight() - popup.mButtons[1].mButton->getY(), 10);
    // A layout afterwards keeps the rest as it was.
    popup.setSize(50, popup.getHeight());
    EXPECT_EQ(popup.mHeightWithoutMessage, 30);
}

TEST_F(MessagePopups, WithoutAutoResizeNoSizeChanges)
{
    MessagePopup& popup = BuildPopup("auto-resize=\"false\"");
    popup.SetMessage("A message long enough to need more than one line in fifty pixels");
    EXPECT_EQ(popup.getHeight(), 40);
    EXPECT_EQ(popup.mMessage->getHeight(), 10);
}

TEST_F(MessagePopups, ButtonCallbacksDecideAndTheCheckboxRunsAfterThem)
{
    MessagePopup& popup = BuildPopup();
    std::vector<std::string> calls;
    struct Case
    {
        bool mResult;
        bool mCloses;
        bool mHidden;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}})
    {
        popup.SetPopupType(IMessagePopup::kDeleteKind);
        popup.SetButton(
            0, "Ok",
            [&, c]
            {
                calls.push_back("ok");
                return c.mResult;
            },
            true, c.mCloses);
        popup.Show();
        Click(*popup.mButtons[0].mButton);
        EXPECT_EQ(!popup.isVisible(), c.mHidden) << c.mResult << c.mCloses;
    }
    EXPECT_EQ(calls.size(), 3u);

    calls.clear();
    popup.SetPopupType(IMessagePopup::kDeleteKind);
    popup.SetButton(
        0, "Ok",
        [&]
        {
            calls.push_back("ok");
            return true;
        },
        true, true);
    popup.SetButton(
        1, "Cancel",
        [&]
        {
            calls.push_back("cancel");
            return true;
        },
        true, true);
    popup.mCheckbox.mEnabled = true;
    popup.mCheckbox.mButtonIndices = {0};
    popup.mCheckbox.mCallback = [&]
    {
        calls.push_back("checkbox " + std::to_string(popup.isVisible()));
        return false;
    };
    popup.mCheckbox.mCheckboxButton->SetToggled(true);
    popup.Show();
    Click(*popup.mButtons[0].mButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "checkbox 1"})) << "button, then checkbox, then hide";
    EXPECT_FALSE(popup.isVisible());
    calls.clear();
    popup.Show();
    Click(*popup.mButtons[1].mButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel"}));

    // A click on the panel never closes a message popup, whatever its flags.
    popup.SetFlags(popup.GetFlags() | ATopLevelComponent::kCloseOnClick);
    popup.Show();
    Click(popup.GetTransparentPanel());
    EXPECT_TRUE(popup.isVisible());
}

TEST_F(MessagePopups, EscapeAnswersAsTheDecliningButton)
{
    // A question asked with "close-on-escape": Escape is its Cancel, callback and all; a lone "Ok"
    // is acknowledged; beside an answer that acts ("Reinstall") Escape only closes, running neither;
    // without the flag Escape leaves the question to its buttons.
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        const char* mSecond; // null: "Ok" alone
        const char* mAnswered;
        bool mOpenAfter;
    };
    const Case cases[] = {{"Question MessagePopup", "close-on-escape=\"1\"", "Cancel", "Cancel", false},
                          {"Error MessagePopup", "close-on-escape=\"1\"", nullptr, "Ok", false},
                          {"Missing MessagePopup", "close-on-escape=\"1\"", "Reinstall", "", false},
                          {"Plain MessagePopup", "", "Cancel", "", true}};
    for (const Case& c : cases)
    {
        Build(MessagePopupXml(c.mName, c.mAttributes));
        auto& popup = Get<MessagePopup>(c.mName);
        std::string answered;
        popup.SetPopupType(IMessagePopup::kSaveKind);
        popup.SetMessage("Overwrite?");
        popup.SetButton(
            0, "Ok",
            [&]
            {
                answered += "Ok";
                return true;
            },
            true, true);
        if (c.mSecond != nullptr)
            popup.SetButton(
                1, c.mSecond,
                [&]
                {
                    answered += c.mSecond;
                    return true;
                },
                true, true);
        popup.Show();
        popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        EXPECT_EQ(answered, c.mAnswered) << c.mName;
        EXPECT_EQ(popup.isVisible(), c.mOpenAfter) << c.mName;
        popup.Hide();
    }
    // A wait has no answer to give: Escape closes it as before.
    Build(MessagePopupXml("Wait MessagePopup", "close-on-escape=\"1\""));
    auto& popup = Get<MessagePopup>("Wait MessagePopup");
    popup.SetButton(
        0, "Please wait", [] { return true; }, false, true);
    popup.Show();
    EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(MessagePopups, TheHelperFindsThePopupsByNameAndOpensAnInformation)
{
    Build(MessagePopupXml() + MessagePopupXml("Other MessagePopup"));
    PopupsHelper helper;
    helper.OpenMessagePopup("Error", "nothing yet", false);
    helper.InitPopups(Shared());
    ASSERT_EQ(helper.mMessagePopup, &Get<MessagePopup>("MessagePopup"));
    EXPECT_EQ(helper.mTextInputPopup, nullptr);
    EXPECT_EQ(helper.mProgressBarPopup, nullptr);
    MessagePopup& popup = *helper.mMessagePopup;

    helper.OpenMessagePopup("Error", "It failed", false);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(Text(popup.mTitle), "Error");
    EXPECT_EQ(Text(popup.mTitleIcon), "\xEE\xA4\x8E");
    EXPECT_EQ(Text(popup.mMessage), "It failed");
    EXPECT_TRUE(popup.mButtons[0].mButton->isVisible());
    EXPECT_EQ(Text(popup.mButtons[0].mButton), "Ok");
    EXPECT_FALSE(popup.mButtons[1].mButton->isVisible());
    EXPECT_FALSE(popup.mIsWaiting);

    helper.OpenMessagePopup("Loading", "Please wait", true);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.mIsWaiting);
    EXPECT_FALSE(popup.mButtons[0].mButton->isVisible());
    EXPECT_FALSE(popup.mButtons[1].mButton->isVisible());
}

TEST_F(MessagePopups, TheHelperLeavesAPopupOfAnotherClassOutAndFindsTheProgressPopupByItsPrefix)
{
    // Each shared name held by a plain widget, and the progress popup of a view with a prefix.
    const std::string progressXml = R"(<progressbar-popup title="Slot2ProgressBarPopup" x="0" y="0" w="50" h="40">
        <label title="Slot2ProgressBarPopup Title" x="0" y="0" w="50" h="8"/>
        <label title="Slot2ProgressBarPopup Message" x="0" y="8" w="50" h="8"/>
        <statusbar title="Slot2ProgressBarPopup ProgressBar" x="0" y="18" w="50" h="8"/></progressbar-popup>)";
    std::string labelsXml;
    for (const char* name : {"MessagePopup", "TextInputPopup", "ProgressBarPopup"})
        labelsXml += "<label title=\"" + std::string(name) + "\" x=\"0\" y=\"50\" w=\"10\" h=\"10\"/>";
    Build(labelsXml + progressXml);

    PopupsHelper plain;
    plain.InitPopups(Shared());
    EXPECT_EQ(plain.mMessagePopup, nullptr);
    EXPECT_EQ(plain.mTextInputPopup, nullptr);
    EXPECT_EQ(plain.mProgressBarPopup, nullptr);
    plain.OpenMessagePopup("Error", "It failed", false); // nothing to open, and the label is not taken for one

    PopupsHelper slot;
    slot.mProgressBarPrefix = "Slot2";
    slot.InitPopups(Shared());
    EXPECT_EQ(slot.mProgressBarPopup, &Get<ProgressBarPopup>("Slot2ProgressBarPopup"));
}

TEST_F(MessagePopups, HideGivesTheFocusBack)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    Build(MessagePopupXml() + R"(<label title="field" x="0" y="90" w="20" h="10"/>)");
    auto& popup = Get<MessagePopup>("MessagePopup");
    auto& field = Get<SmartComponent>("field");
    field.setWantsKeyboardFocus(true);
    root.addToDesktop(0);
    root.setVisible(true);
    field.grabKeyboardFocus();
    ASSERT_TRUE(Testing::PumpUntil([&] { return field.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    popup.Show();
    EXPECT_EQ(popup.GetFocusToRestore(), &field);
    EXPECT_TRUE(Testing::PumpUntil([&] { return popup.hasKeyboardFocus(true); }, std::chrono::seconds(2)));
    // Showing again while open keeps the component to give the focus back to.
    popup.Show();
    EXPECT_EQ(popup.GetFocusToRestore(), &field);
    popup.Hide();
    EXPECT_EQ(popup.GetFocusToRestore(), nullptr);
    EXPECT_TRUE(Testing::PumpUntil([&] { return field.hasKeyboardFocus(false); }, std::chrono::seconds(2)));
    root.removeFromDesktop();
}

TEST_F(MessagePopups, Picture)
{
    root.setSize(200, 120);
    Build(R"(<message-popup title="MessagePopup" x="0" y="0" w="160" h="90" bg-color="FF303038" border="1"
                 border-color="FF8080A0">
               <label title="MessagePopup Title" x="10" y="4" w="140" h="18" text-color="FFFFFFFF"/>
               <label title="MessagePopup Message" x="10" y="26" w="140" h="30" text-color="FFD0D0D0"/>
               <ibutton title="MessagePopup Buttons 1" x="20" y="64" w="55" h="18" bg-color="FF5060A0"
                 text-color="FFFFFFFF"/>
               <ibutton title="MessagePopup Buttons 2" x="85" y="64" w="55" h="18" bg-color="FF505058"
                 text-color="FFFFFFFF"/></message-popup>)");
    auto& popup = Get<MessagePopup>("MessagePopup");
    popup.SetPopupType(IMessagePopup::kDeleteKind);
    popup.mTitle->SetText("Delete preset");
    popup.SetMessage("Delete it?");
    popup.SetButton(
        0, "Ok", [] { return true; }, true, true);
    popup.SetButton(
        1, "Cancel", [] { return true; }, true, true);
    popup.Show();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(popup, "message-popup", {8, 40}));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
