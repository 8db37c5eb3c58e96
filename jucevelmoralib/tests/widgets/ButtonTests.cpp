// The button: its transitions under the mouse, the attribute readers and their errors, the state
// signals and slots, the colours per state, the icon layout, the switch knob, the accessibility
// handler and the picture of the family.

#include "jucevelmoralib/tests/widgets/ButtonTestSupport.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "basictools/Resources.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::SignalRecorder;
using Testing::SlotOf;
using Testing::ThrownText;

namespace {

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kCtrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// A button whose events may be declared touches.
class TouchButton : public Button
{
public:
    using Button::Button;
    bool IsTouchInput(const juce::MouseEvent&) const override { return mTouch; }
    bool mTouch = false;
};

class Buttons : public Testing::ButtonFixture
{
protected:
    std::unique_ptr<Button> MakeButton(const std::string& inXml, int inWidth = 100, int inHeight = 40)
    {
        return Make<Button>(inXml, inWidth, inHeight);
    }
    static void Record(SignalRecorder& ioRecorder, Button& ioButton)
    {
        for (const char* name : {"ToggleStateChanged", "ToggleStateChangedInverted", "ToggleOn", "ToggleOff",
                                 "ToggleStatus", "ToggleStatusInverted"})
            ioRecorder.Connect(ioButton, name);
    }
};

TEST_F(Buttons, TransitionsFollowMonostableTriggerFilterAndWhereTheReleaseHappens)
{
    enum Where
    {
        kInside,
        kOutside,
        kOutsideTouch,
    };
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        Where release;
        bool onAfterPress;
        bool onAfterRelease;
    };
    const Case cases[] = {
        {"", kLeft, kInside, false, true},
        {"", kLeft, kOutside, false, false},
        {"", kLeft, kOutsideTouch, false, true},
        {R"(istrigonmousedown="1")", kLeft, kInside, true, true},
        {R"(istrigonmousedown="1")", kLeft, kOutside, true, true},
        {R"(monostable="1")", kLeft, kInside, true, false},
        {R"(monostable="1")", kLeft, kOutside, true, false},
        {R"(monostable="1" istrigonmousedown="false")", kLeft, kInside, false, false},
        {R"(right-click-only="1")", kLeft, kInside, false, false},
        {R"(right-click-only="1")", kRight, kInside, false, true},
        {R"(right-click-only="1")", kCtrlLeft, kInside, false, true},
        {R"(left-click-only="1")", kRight, kInside, false, false},
        {R"(left-click-only="1")", kCtrlLeft, kInside, false, false},
        {R"(left-click-only="1")", kLeft, kInside, false, true},
        {R"(right-click-only="1" istrigonmousedown="1")", kRight, kInside, true, true},
        {R"(left-click-only="1" istrigonmousedown="1")", kRight, kInside, false, false},
    };
    for (const auto& c : cases)
    {
        const std::string xml = std::string("<button ") + c.attributes + "/>";
        SCOPED_TRACE(xml + " release " + std::to_string(c.release) + " mods " + std::to_string(c.mods.getRawFlags()));
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(xml)));
        const auto& node = *documents.back()->GetFirstElement();
        const ToggleAttributes toggle = Button::GetToggleAttribute(node, shared);
        TouchButton button("b", toggle.mToggleable);
        button.SetToggleAttributes(toggle);
        button.setBounds(0, 0, 100, 40);
        button.InitAfterBuild();
        SignalRecorder recorder;
        recorder.Connect(button, "ToggleOn");
        recorder.Connect(button, "ToggleOff");
        button.SimulateHover(true);
        Press(button, c.mods);
        EXPECT_EQ(button.IsToggled(), c.onAfterPress);
        button.SimulateHover(c.release == kInside);
        button.mTouch = c.release == kOutsideTouch;
        Release(button, c.mods);
        EXPECT_EQ(button.IsToggled(), c.onAfterRelease);
        // Each change was announced once, in order.
        std::vector<std::string> expected;
        if (c.onAfterPress)
            expected.push_back("ToggleOn");
        if (c.onAfterRelease != c.onAfterPress)
            expected.push_back(c.onAfterRelease ? "ToggleOn" : "ToggleOff");
        EXPECT_EQ(recorder.mSeen, expected);
    }
}

TEST_F(Buttons, DisabledButtonsIgnoreClicksUnlessTheyReactWhenDisabled)
{
    auto button = MakeButton(R"(<button istrigonmousedown="1"/>)");
    button->setEnabled(false);
    Press(*button);
    EXPECT_FALSE(button->IsToggled());
    button->SetReactToMouseWhenDisabled(true);
    Press(*button);
    EXPECT_TRUE(button->IsToggled());
}

TEST_F(Buttons, ToggleReaderPathsEffectsAndErrors)
{
    const auto read = [&](const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return Button::GetToggleAttribute(*documents.back()->GetFirstElement(), shared);
    };
    ToggleAttributes paths = read(R"(<button img-path="skin/mute"/>)");
    EXPECT_EQ(paths.mImageOn, "skin/muteOn.png");
    EXPECT_EQ(paths.mImageOff, "skin/muteOff.png");
    EXPECT_EQ(paths.mImageHoverOn, "skin/muteHoverOn.png");
    EXPECT_EQ(paths.mImageHoverOff, "skin/muteHoverOff.png");
    EXPECT_TRUE(paths.mImageDisabled.empty());

    paths = read(R"(<button img-path="skin/mute" no-hover-img="true" img-hover-on="skin/lit.png"/>)");
    EXPECT_EQ(paths.mImageHoverOff, paths.mImageOff);
    EXPECT_EQ(paths.mImageHoverOn, "skin/lit.png");
    paths = read(R"(<button img-path="skin/mute" img-off="skin/x.png"/>)");
    EXPECT_EQ(paths.mImageHoverOff, "skin/x.png");

    // fx2 missing ends the list; a "-state-off" without its twin sets both states.
    const ToggleAttributes effects = read(R"(<button fx1="drop-shadow" fx1-on-state-on="0" fx3="inner-shadow"/>)");
    ASSERT_EQ(effects.mEffectStates.size(), 1u);
    EXPECT_EQ(effects.mEffectStates[0], std::make_pair(uint8_t{1}, uint8_t{0}));
    EXPECT_EQ(read(R"(<button fx1="a" fx1-on-state-off="0"/>)").mEffectStates[0],
              std::make_pair(uint8_t{0}, uint8_t{0}));

    EXPECT_FALSE(read(R"(<button monostable="true"/>)").mToggleable);
    EXPECT_TRUE(read(R"(<button monostable="true"/>)").mTriggerOnMouseDown);

    const std::pair<const char*, const char*> errors[] = {
        {R"(<button right-click-only="1" left-click-only="true"/>)",
         "Does not support both left-click-only and right-click-only used together."},
        {R"(<button text-color-active="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute text-color-active on component button as it is the "
         "default value"},
        // Of two faults, the one read first is reported.
        {R"(<button right-click-only="1" left-click-only="1" text-glow-active="maybe"/>)",
         "Does not support both left-click-only and right-click-only used together."},
        {R"(<button text-color-active="00FFFFFF" bg-active-color="nonsense"/>)",
         "Cannot use transparentwhite colour for attribute text-color-active on component button as it is the "
         "default value"},
        {R"(<icon-button icon-x="3" vertical-icon="1"/>)",
         "icon-button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon."},
        {R"(<icon-button icon-margin="3" icon-margin-before="1"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
        {R"(<button is-icon="1" icon-font="DejaVu Sans" switch="1" switch-position="tlr"/>)",
         R"(Bad corner flag for drawable button: "tlr".)"},
        // A font that can be neither found nor loaded stops the build.
        {R"(<icon-button icon-font="no-such-font.ttf" icon-text="A"/>)",
         "Font no-such-font.ttf not existing on folder fonts/"},
    };
    for (const auto& [xml, text] : errors)
        EXPECT_EQ(BuildError(xml), text) << xml;
    EXPECT_NE(BuildError(R"(<button monostable="yes"/>)"), "no exception");
}

TEST_F(Buttons, SignalsReportChangesAndEveryStatus)
{
    auto button = MakeButton(R"(<button/>)");
    SignalRecorder recorder;
    Record(recorder, *button);
    SlotOf<void()>(*button, "SwitchOn")();
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleStateChanged 1", "ToggleStateChangedInverted 0",
                                                        "ToggleOn", "ToggleStatus 1", "ToggleStatusInverted 0"}));
    recorder.mSeen.clear();
    SlotOf<void()>(*button, "SwitchOn")();
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleStatus 1", "ToggleStatusInverted 0"}));
    recorder.mSeen.clear();
    button->InitAfterAllGUILoaded(shared);
    EXPECT_EQ(recorder.mSeen, (std::vector<std::string>{"ToggleStatus 1", "ToggleStatusInverted 0"}));

    // Asked again, a signal is the same object: the first connection still hears it.
    SignalRecorder second;
    second.Connect(*button, "ToggleOff");
    SlotOf<void()>(*button, "SwitchOff")();
    EXPECT_EQ(second.mSeen, std::vector<std::string>{"ToggleOff"});
    EXPECT_NE(std::find(recorder.mSeen.begin(), recorder.mSeen.end(), "ToggleOff"), recorder.mSeen.end());
}

TEST_F(Buttons, ToggleSlotsTable)
{
    auto button = MakeButton(R"(<button/>)");
    const auto middle = SlotOf<void(double)>(*button, "ChangeToggleStateBasedOnMiddle");
    const std::pair<double, bool> middles[] = {
        {0.5, false}, {0.5000001, true}, {std::numeric_limits<double>::quiet_NaN(), true}, {0.0, false}, {1.0, true}};
    for (const auto& [value, on] : middles)
    {
        middle(value);
        EXPECT_EQ(button->IsToggled(), on) << value;
    }
    const auto change = SlotOf<void(int)>(*button, "ChangeToggleState");
    const auto reversed = SlotOf<void(int)>(*button, "ChangeToggleStateReversed");
    change(-3);
    EXPECT_TRUE(button->IsToggled());
    change(0);
    EXPECT_FALSE(button->IsToggled());
    reversed(0);
    EXPECT_TRUE(button->IsToggled());
    reversed(2);
    EXPECT_FALSE(button->IsToggled());
    SlotOf<void()>(*button, "InverseToggleState")();
    EXPECT_TRUE(button->IsToggled());
    DeclarativeUI::SignalInfo info;
    EXPECT_FALSE(button->GetSlot("switchon", info));
}

TEST_F(Buttons, TextsAndColoursFollowTheState)
{
    auto button = MakeButton(R"(<button text="Off" text-color="FF101010" text-active="On"
        text-color-active="FF00FF00" bg-color="FF000000" bg-active-color="FF0000FF" border-active-color="FFFF0000"/>)");
    EXPECT_EQ(button->GetText(), "Off");
    button->SetToggled(true);
    EXPECT_EQ(button->GetText(), "On");
    EXPECT_EQ(button->ADrawable::GetTextColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(button->GetBorderPart().GetColour(), juce::Colour(0xFFFF0000u));
    button->SetToggled(false);
    EXPECT_EQ(button->GetText(), "Off");
    EXPECT_EQ(button->ADrawable::GetTextColour(), juce::Colour(0xFF101010u));
    EXPECT_EQ(button->GetBackground().GetColour(), juce::Colour(0xFF000000u));

    // Slots: an inactive text shows at once while off, an active one waits for the on state.
    SlotOf<void(const std::string&)>(*button, "SetTextActive")("Lit");
    EXPECT_EQ(button->GetText(), "Off");
    SlotOf<void(const std::string&)>(*button, "SetTextInactive")("Dark");
    EXPECT_EQ(button->GetText(), "Dark");
    SlotOf<void(const std::string&)>(*button, "SetTextColorInactive")("xyz");
    EXPECT_EQ(button->ADrawable::GetTextColour(), NoButtonColour());
    const auto active = SlotOf<void(const std::string&)>(*button, "SetTextColorActive");
    active("0xff00ff00");
    EXPECT_EQ(button->GetTextColour(true), juce::Colour(0xFF00FF00u));
    active("ff00ff00");
    EXPECT_EQ(button->GetTextColour(true), juce::Colour(0xFF00FF00u));
    const auto hover = SlotOf<void(const std::string&)>(*button, "SetBackgroundColorHover");
    hover("0");
    EXPECT_TRUE(button->RepaintsOnMouseActivity());
    hover("00ffffff");
    EXPECT_FALSE(button->RepaintsOnMouseActivity());
}

TEST_F(Buttons, AHoverLookWithoutItsOwnFillKeepsNone)
{
    // A hover text colour alone gives the hover look no fill of its own: what it shows is the
    // normal fill, so switching off must not leave the on colour behind as its fill.
    auto button = MakeButton(R"(<button bg-color="FF000000" bg-active-color="FF0000FF" hover-text-color="FFFF0000"/>)");
    ASSERT_EQ(button->GetHoverColour(), NoButtonColour());
    button->SetToggled(true);
    EXPECT_EQ(button->GetHoverColour(), juce::Colour(0xFF0000FFu));
    button->SetToggled(false);
    EXPECT_EQ(button->GetHoverColour(), NoButtonColour());
    EXPECT_EQ(button->GetHoverDrawable().GetBackground().GetColour(), juce::Colour(0xFF000000u));

    // Nor is a hovered image tinted with the fill its hover look inherits.
    Testing::TempFolder folder("buttons");
    Testing::AddDiscImage(folder.Path());
    const auto hovered = [&](const std::string& inExtra)
    {
        auto image =
            MakeButton(R"(<button img-on="disc.png" img-off="disc.png" bg-color="80FF0000" )" + inExtra + "/>", 40, 40);
        image->SimulateHover(true);
        return Testing::RenderComponent(*image).getPixelAt(20, 20);
    };
    EXPECT_EQ(hovered(R"(hover-text-color="FF00FF00")").getARGB(), hovered("").getARGB());
}

// Buttons sharing one SVG image, each tinting its black with its own text colour: a colour the
// picture already holds stays for the next button.
TEST_F(Buttons, ATintedSvgImageLeavesTheSharedPictureAsItWas)
{
    Testing::TempFolder folder("buttons");
    Testing::WriteFile(folder.Path() / "mark.svg",
                       std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
                                   "viewBox=\"0 0 20 20\"><circle cx=\"11\" cy=\"11\" r=\"8\" fill=\"#000000\"/>"
                                   "<rect x=\"0\" y=\"0\" width=\"6\" height=\"6\" fill=\"#00ff00\"/></svg>"));
    Resources::GetInstance().AddNewResourcesPath(std::filesystem::canonical(folder.Path()).string());
    const auto tinted = [&](const std::string& inColour)
    {
        auto button =
            MakeButton(R"(<button img-off="mark.svg" img-on="mark.svg" text-color=")" + inColour + R"("/>)", 20, 20);
        return Testing::RenderComponent(*button);
    };
    const juce::Colour green(0xFF00FF00u);
    const juce::Colour orange(0xFFFF8000u);
    EXPECT_EQ(tinted("FF00FF00").getPixelAt(2, 2), green);
    const juce::Image afterGreen = tinted("FFFF8000");
    EXPECT_EQ(afterGreen.getPixelAt(2, 2), green) << "the green square keeps its colour";
    EXPECT_EQ(afterGreen.getPixelAt(11, 11), orange);
}

TEST_F(Buttons, AttributeMapReadsAndWritesTheButton)
{
    auto button = MakeButton(R"(<button/>)");
    const auto& map = button->GetAttributesMap();
    EXPECT_EQ(map.GetName(), "button");
    map.GetAttribute("monostable").mSetter(*button, AttributeValue(true));
    EXPECT_FALSE(button->IsToggleable());
    map.GetAttribute("text-active").mSetter(*button, AttributeValue(std::string("Go")));
    EXPECT_EQ(button->GetActiveText(), "Go");
    EXPECT_EQ(AttributeCast<bool>(map.GetAttribute("istrigonmousedown").mGetter(*button)), false);
    map.GetAttribute("istrigonmousedown").mSetter(*button, AttributeValue(true));
    EXPECT_TRUE(button->IsClickOnMouseDown());
    // Inherited entries stay.
    EXPECT_NO_THROW(map.GetAttribute("hover-color"));
}

TEST_F(Buttons, IconSitsEightPixelsInAndTextEightPixelsAfter)
{
    auto button =
        MakeButton(R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="20" icon-text="A" text="Play"/>)", 200, 40);
    const float glyph = std::ceil(button->GetIconFont().getStringWidthFloat("A"));
    const juce::Rectangle<float> box = button->GetIconBox();
    EXPECT_FLOAT_EQ(box.getX(), 0.0f);
    EXPECT_NEAR(box.getWidth() * 200.0f, 8.0f + glyph, 1e-3);
    EXPECT_NEAR(button->GetTextX(), 8.0f + glyph + 8.0f, 1e-3);
    EXPECT_NEAR(button->GetIconFont().getHeight(), 20.0f, 1e-3);

    // Without a text the glyph is centred; with a fixed box the box is kept as fractions.
    auto centred = MakeButton(R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="20" icon-text="A"/>)", 200, 40);
    EXPECT_NEAR(centred->GetIconBox().getCentreX(), 0.5f, 1e-3);
    auto fixed = MakeButton(R"(<icon-button icon-font="DejaVu Sans" icon-text="A" icon-x="50" icon-y="10"/>)", 200, 40);
    EXPECT_EQ(fixed->GetIconBox(), juce::Rectangle<float>(0.25f, 0.25f, 0.75f, 0.75f));
}

// The other automatic arrangements: a glyph above or below the text, and a text before the glyph
// (the glyph then ends 8 pixels before the right edge and the text 8 pixels before the glyph).
TEST_F(Buttons, IconAboveBelowOrAfterTheText)
{
    const std::string base = R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="20" icon-text="A" text="Play" )";
    const auto glyphOf = [](const Button& inButton)
    { return std::ceil(inButton.GetIconFont().getStringWidthFloat("A")) / 200.0f; };

    auto above = MakeButton(base + R"(vertical-icon="1"/>)", 200, 40);
    const float w = glyphOf(*above);
    EXPECT_EQ(above->GetIconBox(), juce::Rectangle<float>(0.5f - w / 2.0f, 0.1f, w, 0.5f));
    EXPECT_EQ(
        juce::Rectangle<float>(above->GetTextX(), above->GetTextY(), above->GetTextWidth(), above->GetTextHeight()),
        juce::Rectangle<float>(0.0f, 18.0f, 200.0f, 20.0f));

    auto below = MakeButton(base + R"(vertical-icon="1" text-before-icon="1"/>)", 200, 40);
    EXPECT_FLOAT_EQ(below->GetIconBox().getY(), 0.45f);
    EXPECT_FLOAT_EQ(below->GetTextY(), 4.0f);
    EXPECT_FLOAT_EQ(below->GetTextHeight(), 20.0f);

    auto after = MakeButton(base + R"(text-before-icon="1"/>)", 200, 40);
    const juce::Rectangle<float> box = after->GetIconBox();
    EXPECT_NEAR((box.getRight()) * 200.0f, 192.0f, 1e-3);
    EXPECT_NEAR(box.getWidth(), w, 1e-6);
    EXPECT_FLOAT_EQ(after->GetTextX(), 0.0f);
    EXPECT_NEAR(after->GetTextWidth(), box.getX() * 200.0f - 8.0f, 1e-3);
    // Its hovered and disabled looks show the text in the same box.
    EXPECT_FLOAT_EQ(after->GetHoverDrawable().GetTextWidth(), after->GetTextWidth());
    EXPECT_FLOAT_EQ(after->GetDisableDrawable().GetTextWidth(), after->GetTextWidth());

    // A rotation of zero or below leaves the glyph upright; a positive one turns it.
    const auto glyphPicture = [&](const char* inDegrees)
    {
        auto turned =
            MakeButton(std::string(R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="24" icon-text="L")") +
                           R"( text-color="FFFFFFFF" icon-rotation=")" + inDegrees + R"("/>)",
                       40, 40);
        return Testing::RenderComponent(*turned);
    };
    EXPECT_TRUE(Testing::SamePicture(glyphPicture("0"), glyphPicture("-90")));
    EXPECT_FALSE(Testing::SamePicture(glyphPicture("0"), glyphPicture("90")));
}

TEST_F(Buttons, IconButtonsTakeTheirOwnLookUnlessTheXmlGivesOne)
{
    // As an owner configures its own button: all four corners marked round, no corner size of
    // its own, black fill, a white hover fill and overlay.
    IconAttributes icon;
    icon.mFontName = "DejaVu Sans";
    icon.mIconText = "A";
    Button plain("b", true);
    plain.SetIconAttributes(icon);
    EXPECT_EQ(plain.GetRoundedCorners(), ADrawable::kAllSides);
    EXPECT_FLOAT_EQ(plain.GetRoundedCornersSize(), 0.0f);
    EXPECT_EQ(plain.GetBackground().GetColour().getARGB(), 0xFF000000u);
    EXPECT_EQ(plain.GetHoverColour().getARGB(), 0x44FFFFFFu);
    EXPECT_TRUE(plain.RepaintsOnMouseActivity());
    EXPECT_EQ(plain.GetDisableColour().getARGB(), 0x80FFFFFFu);

    auto styled = MakeButton(
        R"(<icon-button icon-font="DejaVu Sans" icon-text="A" rounded-corners-size="6" bg-color="FF102030"/>)", 100,
        40);
    EXPECT_FLOAT_EQ(styled->GetRoundedCornersSize(), 6.0f);
    EXPECT_EQ(styled->GetBackground().GetColour().getARGB(), 0xFF102030u);
}

TEST_F(Buttons, MalformedIconTextsMeasureAndDrawAsTheirRepairedForm)
{
    auto button =
        MakeButton(R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="20" icon-text="A" text="Play"/>)", 100, 40);
    // A cut three-byte sequence, as a slot may pass it on: a mark (U+FFFD) takes its place.
    SlotOf<void(const std::string&)>(*button, "SetIconText")(std::string("\xEF\xBF\xBD"));
    const float repaired = button->GetIconBox().getWidth();
    EXPECT_GT(repaired, 0.08f);
    SlotOf<void(const std::string&)>(*button, "SetIconText")(std::string("\xE2\x82", 2));
    EXPECT_TRUE(button->HasIcon());
    EXPECT_FLOAT_EQ(button->GetIconBox().getWidth(), repaired);
    EXPECT_TRUE(Testing::RenderComponent(*button).isValid());
}

TEST_F(Buttons, DisabledGlyphIsItsColourUnderTheOverlay)
{
    // A full block fills the middle of the box with the glyph colour.
    auto button = MakeButton(
        R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="36" icon-text="&#x2588;" text-color="FFFF0000"/>)", 40,
        40);
    const juce::Colour glyph(0xFFFF0000u);
    const juce::Colour overlay = button->GetDisableColour();
    ASSERT_EQ(overlay.getARGB(), 0x80FFFFFFu);
    const auto middle = [&] { return Testing::RenderComponent(*button).getPixelAt(20, 20); };
    ASSERT_EQ(middle().getARGB(), glyph.getARGB());

    // The glyph takes its colour with the overlay laid over it (not under it), and the disabled
    // look's own overlay is painted over the whole button after that.
    button->setEnabled(false);
    const juce::Colour expected = glyph.overlaidWith(overlay).overlaidWith(overlay);
    const juce::Colour shown = middle();
    EXPECT_NEAR(shown.getRed(), expected.getRed(), 3);
    EXPECT_NEAR(shown.getGreen(), expected.getGreen(), 3) << shown.toDisplayString(true).toStdString();
    EXPECT_NEAR(shown.getBlue(), expected.getBlue(), 3);
}

TEST_F(Buttons, SwitchKnobSitsAtItsSide)
{
    auto button = MakeButton(R"(<button switch="1" switch-w="16" switch-h="16" switch-color="FFFFFFFF"/>)", 60, 20);
    EXPECT_EQ(button->GetSwitchKnobBounds(false), juce::Rectangle<float>(2.0f, 2.0f, 16.0f, 16.0f));
    EXPECT_EQ(button->GetSwitchKnobBounds(true), juce::Rectangle<float>(42.0f, 2.0f, 16.0f, 16.0f));
    auto corner = MakeButton(R"(<button switch="1" switch-w="16" switch-h="16" switch-position="tl"/>)", 60, 20);
    EXPECT_EQ(corner->GetSwitchKnobBounds(false).getPosition(), juce::Point<float>(0.0f, 0.0f));
    // No size given: a knob of nothing.
    EXPECT_TRUE(MakeButton(R"(<button switch="1"/>)", 60, 20)->GetSwitchKnobBounds(false).isEmpty());
}

// A fractional shadow offset rounds down, so a shadow half a pixel to the left lands one pixel left.
TEST_F(Buttons, SwitchShadowOffsetRoundsDown)
{
    const auto render = [&](const char* inX, const char* inY)
    {
        auto button =
            MakeButton(std::string(R"(<button switch="1" switch-w="10" switch-h="10" switch-color="FFFFFFFF")") +
                           R"( switch-shadow-radius="1" switch-shadow-color="FF0000FF" switch-shadow-x=")" + inX +
                           R"(" switch-shadow-y=")" + inY + R"("/>)",
                       40, 20);
        return Testing::RenderComponent(*button);
    };
    const auto same = [](const juce::Image& inA, const juce::Image& inB)
    {
        for (int y = 0; y < inA.getHeight(); ++y)
            for (int x = 0; x < inA.getWidth(); ++x)
                if (inA.getPixelAt(x, y) != inB.getPixelAt(x, y))
                    return false;
        return true;
    };
    ASSERT_FALSE(same(render("-1", "0"), render("0", "0"))) << "the offset must show in the picture";
    EXPECT_TRUE(same(render("-0.5", "0"), render("-1", "0")));
    EXPECT_TRUE(same(render("0", "-0.25"), render("0", "-1")));
    EXPECT_TRUE(same(render("1.75", "0"), render("1", "0")));
    // Beyond the int range the offset is held at its ends: the shadow leaves the picture, as one a
    // hundred pixels away does. The rounded knob takes the shadow of its outline.
    const auto rounded = [&](const char* inX, const char* inY)
    {
        auto button = MakeButton(
            std::string(R"(<button switch="1" switch-w="14" switch-h="10" switch-color="FFFFFFFF")") +
                R"( rounded-corners-size="3" switch-shadow-radius="8" switch-shadow-color="FF0000FF" switch-shadow-x=")" +
                inX + R"(" switch-shadow-y=")" + inY + R"("/>)",
            40, 20);
        return Testing::RenderComponent(*button);
    };
    ASSERT_FALSE(same(rounded("1", "1"), rounded("100", "0"))) << "the shadow must show in the picture";
    EXPECT_TRUE(same(rounded("1e20", "-1e20"), rounded("100", "0")));
    EXPECT_TRUE(same(rounded("-1e20", "1e20"), rounded("0", "100")));
}

TEST_F(Buttons, HitTestsFollowTheBackgroundWithoutImages)
{
    auto clear = MakeButton(R"(<button/>)");
    EXPECT_FALSE(clear->hitTest(5, 5));
    auto filled = MakeButton(R"(<button bg-color="FF202020"/>)");
    EXPECT_TRUE(filled->hitTest(5, 5));
    auto untested = MakeButton(R"(<button alpha-hit-test="0"/>)");
    EXPECT_TRUE(untested->hitTest(5, 5));
}

TEST_F(Buttons, HeldMomentaryButtonShowsItsNormalLook)
{
    auto button = MakeButton(R"(<button monostable="1"/>)");
    button->SimulateHover(true);
    EXPECT_EQ(button->GetCurrentDrawable(), &button->GetHoverDrawable());
    Press(*button);
    EXPECT_EQ(button->GetCurrentDrawable(), static_cast<ADrawable*>(button.get()));
}

TEST_F(Buttons, AccessibilityHandlerIsAButtonOnTheDesktop)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    auto button = MakeButton(R"(<button/>)");
    button->addToDesktop(0);
    auto* handler = button->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_NE(dynamic_cast<Button::ButtonAH*>(handler), nullptr);
    button->removeFromDesktop();
}

TEST_F(Buttons, FamilyPicture)
{
    DeclarativeUI::SmartComponent panel("panel");
    panel.setSize(180, 40);
    panel.GetBackground().SetColour(juce::Colour(0xFF202428u));
    // An image button over a picture of its own: an amber disc on transparent pixels.
    Testing::TempFolder folder("buttons");
    Testing::AddDiscImage(folder.Path());
    auto image = MakeButton(R"(<button img-on="disc.png" img-off="disc.png"/>)", 40, 40);
    auto icon = MakeButton(R"(<icon-button icon-font="DejaVu Sans" icon-fontsize="18" icon-text="+" text="Add"
        text-color="FFF0F0F0" bg-color="FF3A4048"/>)",
                           80, 40);
    auto knob = MakeButton(R"(<button switch="1" switch-w="16" switch-h="16" switch-color="FFF0F0F0"
        bg-color="FF506070"/>)",
                           50, 20);
    knob->SetToggled(true);
    panel.addAndMakeVisible(*image);
    panel.addAndMakeVisible(*icon);
    panel.addAndMakeVisible(*knob);
    image->setTopLeftPosition(0, 0);
    icon->setTopLeftPosition(45, 0);
    knob->setTopLeftPosition(128, 10);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "button-family"));
}

} // namespace
