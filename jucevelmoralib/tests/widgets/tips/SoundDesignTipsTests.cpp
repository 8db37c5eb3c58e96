// The Sound Design Tips: the menu's choices and hover preview, the container's predicates, edit
// button and signal, and the overlay's holes and lifetimes.

#include "jucevelmoralib/src/widgets/SoundDesignTips.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/tips/TipsAndFilesTestSupport.h"

#include <cstdlib>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::MakeMouseEvent;

constexpr const char* kParams = R"(<multiple_params param="1" title="highlight-on"/>)"
                                R"(<multiple_params param="2" title="highlight-edit"/>)"
                                R"(<multiple_params param="3" title="highlight-hover"/>)";

class SoundDesignTips : public Testing::TipsFixture
{
protected:
    SoundDesignTips()
    {
        Param(1) = Testing::FakeParameter("On");
        Param(2) = Testing::FakeParameter("Edit");
        Param(3) = Testing::FakeParameter("Hover");
        SetRegion(Param(10), -1.0f, -1.0f);
        SetRegion(Param(11), -1.0f, -1.0f);
    }
    static std::string Container(const std::string& inName, int inRegion, const std::string& inAttributes,
                                 const std::string& inX = "20")
    {
        return "<highlightcontainer title=\"" + inName + "\" x=\"" + inX + R"(" y="20" w="80" h="60" )" + inAttributes +
               ">" + kParams + "<multiple_params param=\"" + std::to_string(inRegion) +
               R"(" title="highlighted-region"/><component title=")" + inName.substr(0, inName.size() - 3) +
               R"(" x="30" y="10" w="40" h="40"/></highlightcontainer>)";
    }
    std::string Gui(const std::string& inBody)
    {
        return Testing::MessagePopupXml() +
               R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300" bg-color="C0000000"/>)" +
               R"(<highlightmenu title="Tips" x="300" y="0" w="20" h="20" button="TipsButton">)" + kParams +
               R"(</highlightmenu><button title="TipsButton" x="330" y="0" w="20" h="20"/>)" + inBody;
    }
    void Set(uint32_t inId, float inValue, HighlightContainer* ioContainer = nullptr)
    {
        Param(inId).mValue = inValue;
        if (ioContainer != nullptr)
            ioContainer->UpdateFromParam(inId);
    }
};

TEST_F(SoundDesignTips, TheMenuAppliesTheValuesReadAtOpening)
{
    Build(Gui(""));
    auto& menu = Get<HighlightMenu>("Tips");
    menu.ShowMenu();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(Items(menus[0].mMenu), (std::vector<std::string>{"# Sound Design Tips", "1 Show Tips",
                                                               "2 (Advanced) Edit Tips", "-", "3 Remove All"}));
    menus[0].mDone(HighlightMenu::kEditTips);
    EXPECT_EQ(Param(2).mValue, 1.0f);
    EXPECT_EQ(Param(1).mValue, 1.0f);
    menu.ShowMenu();
    EXPECT_EQ(Items(menus[1].mMenu)[1], "1 Show Tips *");
    EXPECT_EQ(Items(menus[1].mMenu)[2], "2 (Advanced) Edit Tips *");
    // The choice uses what the menu showed, not what changed while it was open.
    Param(2).mValue = 0.0f;
    menus[1].mDone(HighlightMenu::kEditTips);
    EXPECT_EQ(Param(2).mValue, 0.0f);
    EXPECT_EQ(Param(1).mValue, 1.0f);
    // One half counts as off.
    Param(1).mValue = 0.5f;
    menu.ShowMenu();
    EXPECT_EQ(Items(menus[2].mMenu)[1], "1 Show Tips");
    menus[2].mDone(HighlightMenu::kShowTips);
    EXPECT_EQ(Param(1).mValue, 1.0f);
    // Dismissed: nothing.
    Writes().clear();
    menu.ShowMenu();
    menus[3].mDone(0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SoundDesignTips, RemoveAllAsksFirst)
{
    Build(Gui(""));
    auto& menu = Get<HighlightMenu>("Tips");
    Record(menu, "RemoveAll");
    auto& popup = Get<MessagePopup>("MessagePopup");
    menu.ShowMenu();
    menus[0].mDone(HighlightMenu::kRemoveAll);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.mMessage->GetText(), HighlightMenu::kRemoveAllQuestion);
    ClickPopupButton(1);
    EXPECT_TRUE(seen.empty());
    menu.ShowMenu();
    menus[1].mDone(HighlightMenu::kRemoveAll);
    ClickPopupButton(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"RemoveAll"}));
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(SoundDesignTips, TheWatchedButtonDrivesThePreview)
{
    Build(Gui(R"(<button title="Other" x="360" y="0" w="20" h="20"/>)"));
    auto& watched = Get<DeclarativeUI::SmartComponent>("TipsButton");
    auto& other = Get<DeclarativeUI::SmartComponent>("Other");
    const auto event = MakeMouseEvent(watched, {2.0f, 2.0f});
    auto& menu = Get<HighlightMenu>("Tips");
    menu.onSmartComponentMouseEnter(&watched, event);
    EXPECT_EQ(Param(3).mValue, 1.0f);
    Param(1).mValue = 0.75f;
    menu.onSmartComponentClicked(&watched, event);
    EXPECT_EQ(Param(3).mValue, 0.75f);
    menu.onSmartComponentMouseExit(&watched, event);
    EXPECT_EQ(Param(3).mValue, 0.0f);
    Writes().clear();
    menu.onSmartComponentMouseEnter(&other, event);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SoundDesignTips, PredicatesFollowTheFourParameters)
{
    Build(Gui(Container("Cut bg", 10, R"(highlight-method="border")") +
              Container("Res bg", 11, R"(highlight-method="border" hover-only="1")", "200")));
    auto& cut = Get<HighlightContainer>("Cut bg");
    auto& res = Get<HighlightContainer>("Res bg");
    EXPECT_EQ(cut.GetCompName(), "Cut");
    EXPECT_EQ(cut.GetLabelName(), "Cut Text");
    struct Case
    {
        float mOn, mEdit, mHover;
        std::pair<float, float> mRegion;
        bool mHighlighted, mHoverOnlyHighlighted, mEditing, mHas;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, {0.2f, 0.4f}, true, false, false, false},  {1, 0, 0, {-1.0f, -1.0f}, false, false, false, false},
        {1, 0, 0, {-1.0f, 0.3f}, true, false, false, false}, {0, 0, 1, {0.2f, 0.4f}, true, true, false, true},
        {1, 1, 0, {0.2f, 0.4f}, true, true, true, true},     {0.5f, 1, 0, {0.2f, 0.4f}, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        Set(1, c.mOn);
        Set(2, c.mEdit);
        Set(3, c.mHover);
        SetRegion(Param(10), c.mRegion.first, c.mRegion.second);
        SetRegion(Param(11), c.mRegion.first, c.mRegion.second);
        EXPECT_EQ(cut.IsHighlighted(), c.mHighlighted) << c.mOn << c.mEdit << c.mHover;
        EXPECT_EQ(res.IsHighlighted(), c.mHoverOnlyHighlighted) << c.mOn << c.mEdit << c.mHover;
        EXPECT_EQ(cut.IsEditing(), c.mEditing);
        EXPECT_EQ(cut.HasHighlight(), c.mHas);
    }
}

TEST_F(SoundDesignTips, HasHighlightIsToldOnChangesOnly)
{
    Build(Gui(Container("Cut bg", 10, R"(highlight-method="border")")));
    auto& cut = Get<HighlightContainer>("Cut bg");
    Record(cut, "HasHighlight");
    SetRegion(Param(10), 0.1f, 0.2f);
    Set(3, 1.0f, &cut);
    Set(3, 0.9f, &cut);
    Set(3, 0.0f, &cut);
    EXPECT_EQ(seen, (std::vector<std::string>{"HasHighlight 1", "HasHighlight 0"}));
    // The border shows the tip while hovered by the tips button.
    Set(3, 1.0f, &cut);
    EXPECT_EQ(cut.GetComp()->GetBorderPart().GetColour(), cut.GetHighlightColour());
    Set(3, 0.0f, &cut);
    EXPECT_EQ(cut.GetComp()->GetBorderPart().GetColour(), juce::Colour(0x00FFFFFFu));
}

// A GUI built at the scale of its resolution, as a rebuild at another resolution is.
class SoundDesignTipsAtScale : public SoundDesignTips, public ::testing::WithParamInterface<float>
{
protected:
    SoundDesignTipsAtScale()
    {
        context.mUIScale = GetParam();
        root.SetContext(&context);
    }
    ~SoundDesignTipsAtScale() override { root.SetContext(nullptr); }

    VelmoraContext context;
};

TEST_P(SoundDesignTipsAtScale, TheBorderOfATipIsTwoPixelsOnScreen)
{
    Build(Gui(Container("Cut bg", 10, R"(highlight-method="border")")));
    const auto& border = Get<HighlightContainer>("Cut bg").GetComp()->GetBorderPart();
    EXPECT_TRUE(border.HasThickness());
    // The thickness reads in screen pixels.
    EXPECT_FLOAT_EQ(border.GetThickness(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, SoundDesignTipsAtScale, ::testing::Values(1.0f, 2.0f, 0.5f));

TEST_F(SoundDesignTips, AButtonLabelShowsTheTipInItsNormalState)
{
    Build(Gui(
        Container("Cut bg", 10, R"(highlight-method="border")") +
        R"(<button title="Cut Text" x="20" y="90" w="60" h="20" text-color="FF808080" text-color-active="FF0000FF"/>)"));
    auto& cut = Get<HighlightContainer>("Cut bg");
    auto& label = Get<Button>("Cut Text");
    label.SetToggled(true);
    SetRegion(Param(10), 0.1f, 0.2f);
    Set(1, 1.0f, &cut);
    EXPECT_EQ(label.ADrawable::GetTextColour(), juce::Colour(0xFF0000FFu)) << "a toggled label keeps its on colour";
    label.SetToggled(false);
    EXPECT_EQ(label.ADrawable::GetTextColour(), cut.GetHighlightColour());
    Set(1, 0.0f, &cut);
    EXPECT_EQ(label.ADrawable::GetTextColour(), juce::Colour(0xFF808080u));
}

// A button label without a normal-state colour of its own gets none back when the tip goes.
TEST_F(SoundDesignTips, AButtonLabelWithoutANormalColourKeepsNone)
{
    Build(Gui(Container("Cut bg", 10, R"(highlight-method="border")") +
              R"(<button title="Cut Text" x="20" y="90" w="60" h="20"/>)"));
    auto& cut = Get<HighlightContainer>("Cut bg");
    auto& label = Get<Button>("Cut Text");
    SetRegion(Param(10), 0.1f, 0.2f);
    Set(1, 1.0f, &cut);
    EXPECT_EQ(label.GetTextColour(false), cut.GetHighlightColour());
    Set(1, 0.0f, &cut);
    EXPECT_EQ(label.GetTextColour(false), NoButtonColour());
}

// Leaving a container's part counts as leaving for another container only when the component now
// under the pointer is that container itself; a part of it inside this one's area keeps the hover.
TEST_F(SoundDesignTips, OnlyAnotherContainerItselfUnderThePointerEndsTheHover)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    Testing::DesktopLock desktopLock;
    // B overlaps A's right part, above it: B's part "B" covers (90, 30) to (130, 70) of the root.
    Build(Gui(Container("A bg", 10, R"(highlight-method="border")") +
              Container("B bg", 11, R"(highlight-method="border")", "60")));
    auto& a = Get<HighlightContainer>("A bg");
    auto& b = Get<HighlightContainer>("B bg");
    root.setBounds(juce::Rectangle<int>(400, 300).withPosition(Testing::TopLeftAwayFromPointerWarps(400, 300)));
    root.addToDesktop(0);
    root.setVisible(true);
    const struct
    {
        const char* mWhat;
        juce::Point<float> mAt; // in the root, inside A's area
        juce::Component* mUnder;
        bool mHovered;
    } cases[] = {
        {"another container's part", {95.0f, 45.0f}, &Get<DeclarativeUI::SmartComponent>("B"), true},
        {"another container", {65.0f, 25.0f}, &b, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        root.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, c.mAt, juce::ModifierKeys(),
                                         0.0f, 0.0f, juce::Time::currentTimeMillis());
        ASSERT_EQ(juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), c.mUnder);
        a.SetHovered(true);
        a.onSmartComponentMouseExit(&Get<DeclarativeUI::SmartComponent>("A"),
                                    MakeMouseEvent(a, c.mAt - a.getPosition().toFloat()));
        EXPECT_EQ(a.IsHoveredByMouse(), c.mHovered);
    }
    root.removeFromDesktop();
}

TEST_F(SoundDesignTips, TheEditButtonWritesOrAsksForTheRegion)
{
    Build(Gui(Container("Cut bg", 10, R"(highlight-method="border" enable-x="-1" enable-w="40")") +
              R"(<highlightcontainer title="Knob bg" x="200" y="20" w="80" h="60">)" + kParams +
              R"(<multiple_params param="11" title="highlighted-region"/>)"
              R"(<test-highlightable title="Knob" x="0" y="0" w="40" h="40"/></highlightcontainer>)"));
    auto& cut = Get<HighlightContainer>("Cut bg");
    EXPECT_EQ(cut.GetEditButton().getBounds(), juce::Rectangle<int>(6, 6, 40, 34));
    EXPECT_EQ(cut.GetEditButton().getName(), "Cut bg Edit");
    Set(1, 1.0f);
    Set(2, 1.0f, &cut);
    cut.SetHovered(true);
    EXPECT_TRUE(cut.GetEditButton().isVisible());
    auto& edit = cut.GetEditButton();
    const auto event = MakeMouseEvent(edit, {2.0f, 2.0f});
    Writes().clear();
    edit.SetToggled(true);
    cut.onSmartComponentClicked(&edit, event);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"data 10 000000000000803f"}));
    cut.UpdateFromParam(10);
    EXPECT_TRUE(edit.IsToggled());
    Writes().clear();
    edit.SetToggled(false);
    cut.onSmartComponentClicked(&edit, event);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"data 10 000080bf000080bf"}));
    cut.UpdateFromParam(10);
    EXPECT_FALSE(edit.IsToggled());
    // The knob method hands the region to the control and binds the control's own parameter.
    auto& knob = Get<HighlightContainer>("Knob bg");
    auto& stub = Get<Testing::HighlightableStub>("Knob");
    EXPECT_EQ(knob.GetParamIdFromIdx(HighlightContainer::kRegion), 40u);
    knob.GetEditButton().SetToggled(true);
    knob.onSmartComponentClicked(&knob.GetEditButton(), event);
    EXPECT_EQ(stub.mAdded, 1);
    cut.SetHovered(false);
}

TEST_F(SoundDesignTips, BuildErrorsNameTheProblem)
{
    EXPECT_EQ(BuildError(Container("Cut bg", 10, "")),
              "highlightcontainer: can't find component \"Highlight Overlay\"");
    EXPECT_EQ(BuildError(Gui(Container("Cut bg", 10, R"(highlight-method="glow")"))),
              "Cut bg: highlight-method unknown: glow");
    // The bindings come before "button": an unknown title wins over the missing attribute.
    const std::string badTitle = R"(<multiple_params param="4" title="highlight-off"/>)";
    EXPECT_EQ(BuildError(R"(<highlightmenu title="Tips" x="0" y="0" w="20" h="20">)" + badTitle + "</highlightmenu>"),
              "Tips : unsupported parameter highlight-off");
    EXPECT_EQ(BuildError(R"(<highlightmenu title="Tips" x="0" y="0" w="20" h="20" button="B">)" + std::string(kParams) +
                         badTitle + "</highlightmenu>"),
              "Tips : unsupported parameter highlight-off");
    EXPECT_EQ(
        BuildError(
            R"(<highlightmenu title="Tips" x="0" y="0" w="20" h="20" button="B">)"
            R"(<multiple_params param="1" title="highlight-on"/><multiple_params param="3" title="highlight-hover"/>)"
            "</highlightmenu>"),
        "Tips: Missing required parameter .");
}

TEST_F(SoundDesignTips, ABadOverlayIsRefused)
{
    EXPECT_EQ(BuildError(R"(<highlight_overlay title="Tips Overlay" x="0" y="0" w="9" h="9"/>)"),
              "highlight_overlay: must be named Highlight Overlay");
    EXPECT_EQ(BuildError(R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="9" h="9" leds="Led 1"/>)"),
              "[highlight_overlay] Mandatory component Led 1 not found.");
}

TEST_F(SoundDesignTips, AContainerDeletedBeforeItsOverlayLeavesIt)
{
    Build(Gui(R"(<component title="Panel" x="0" y="0" w="400" h="300">)" +
              Container("Cut bg", 10, R"(highlight-method="border")") + "</component>"));
    auto& overlay = Get<HighlightOverlay>("Highlight Overlay");
    auto& cut = Get<HighlightContainer>("Cut bg");
    EXPECT_EQ(overlay.GetContainerCount(), 1u);
    EXPECT_TRUE(overlay.GetLeds().empty());
    cut.SetHovered(true);
    auto& panel = Get<DeclarativeUI::SmartComponent>("Panel");
    panel.DeleteChildEntry(&cut);
    builder.GetShared().GetComponents().erase("Cut bg");
    EXPECT_EQ(overlay.GetContainerCount(), 0u);
    // Painting and mouse movement after the deletion touch nothing that is gone.
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    juce::Graphics graphics(image);
    overlay.PaintBackground(graphics);
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({5.0f, 5.0f});
}

} // namespace
} // namespace Velmora::JuceVelmoraLib

namespace Velmora::JuceVelmoraLib {
namespace {

TEST_F(SoundDesignTips, TheOverlayOpensAHoleOverAShowingTip)
{
    Testing::DesktopLock lock;
    Testing::PinTestFonts();
    SetRegion(Param(10), 0.2f, 0.6f);
    Param(1).mValue = 1.0f;
    Param(2).mValue = 1.0f;
    Build(
        Testing::MessagePopupXml() +
        R"(<component title="Panel" x="0" y="0" w="120" h="80" bg-color="FF3A6EA5">)"
        R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="120" h="80" bg-color="C0000000"/>)"
        R"(<highlightcontainer title="Cut bg" x="10" y="10" w="60" h="50" highlight-method="border">)" +
        std::string(kParams) +
        R"(<multiple_params param="10" title="highlighted-region"/><component title="Cut" x="30" y="10" w="24" h="24" bg-color="FFE0E0E0"/>)"
        R"(</highlightcontainer><highlightcontainer title="Res bg" x="80" y="10" w="30" h="50" highlight-method="none">)" +
        std::string(kParams) +
        R"(<multiple_params param="11" title="highlighted-region"/><component title="Res" x="5" y="10" w="20" h="20" bg-color="FFE0E0E0"/>)"
        R"(</highlightcontainer></component>)");
    auto& panel = Get<DeclarativeUI::SmartComponent>("Panel");
    auto& overlay = Get<HighlightOverlay>("Highlight Overlay");
    auto& cut = Get<HighlightContainer>("Cut bg");
    cut.UpdateFromParam(10);
    cut.UpdateFromParam(1);
    ASSERT_TRUE(cut.GetEditButton().isVisible());
    overlay.Show();
    EXPECT_TRUE(overlay.isAlwaysOnTop());
    root.setBounds(0, 0, 120, 80);
    root.addToDesktop(0);
    root.setVisible(true);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(panel, "highlight-overlay-hole"));
    // Hidden, the container leaves no hole.
    cut.setVisible(false);
    juce::RectangleList<int> area(overlay.getLocalBounds());
    overlay.CollectHoles(area);
    EXPECT_EQ(area.getBounds(), overlay.getLocalBounds());
    EXPECT_TRUE(area.containsRectangle(overlay.getLocalBounds()));
    overlay.Hide();
    EXPECT_FALSE(overlay.isAlwaysOnTop());
    root.removeFromDesktop();
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
