// The look-and-feel as it paints: the program's own toggle button, combo boxes, popup-menu items
// and the glow, each against a reference picture and at the pixels that show its geometry.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ComponentMatchesReferencePicture;
using Testing::MatchesReferencePicture;
using Testing::PaintedComponent;
using Testing::RenderComponent;

namespace {

constexpr juce::uint32 kTickBox = 0xFF2A2A2Au;
constexpr juce::uint32 kFlintBlue = 0xFF008FF7u;
constexpr juce::uint32 kComboBackground = 0xFF203040u;
constexpr juce::uint32 kArrow = 0xFFFFC000u;

// A look-and-feel of the default skin with the element's children applied.
std::unique_ptr<BaseLookAndFeel> MakeLookAndFeel(const std::string& inChildren)
{
    CSingleton<AColour>::DestroyInstance();
    CSingleton<AFont>::DestroyInstance();
    auto lookAndFeel = std::make_unique<BaseLookAndFeel>("picture");
    const auto document = xml_tools::ParseString("<lookandfeel>" + inChildren + "</lookandfeel>");
    lookAndFeel->InitFromXML(document.GetFirstElement(), DeclarativeUI::BasicShared());
    return lookAndFeel;
}

// Whether a pixel of the columns differs from the background by more than the faint fringe that
// anti-aliasing leaves beside a glyph.
bool HasInkInColumns(const juce::Image& inImage, int inFrom, int inTo, int inTop, int inBottom,
                     juce::uint32 inBackground)
{
    const juce::PixelARGB background = juce::Colour(inBackground).getPixelARGB();
    for (int x = inFrom; x < inTo; ++x)
        for (int y = inTop; y < inBottom; ++y)
        {
            // Premultiplied, so that a faint white fringe counts as faint.
            const juce::PixelARGB pixel = inImage.getPixelAt(x, y).getPixelARGB();
            const int difference = std::max(
                {std::abs(pixel.getAlpha() - background.getAlpha()), std::abs(pixel.getRed() - background.getRed()),
                 std::abs(pixel.getGreen() - background.getGreen()), std::abs(pixel.getBlue() - background.getBlue())});
            if (difference > 16)
                return true;
        }
    return false;
}

// Records the colour of every fill the renderer is given.
class FillRecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void setFill(const juce::FillType& inFill) override
    {
        mColours.push_back(inFill.colour);
        LowLevelGraphicsSoftwareRenderer::setFill(inFill);
    }

    std::vector<juce::Colour> mColours;
};

} // namespace

TEST(LookAndFeelPictures, OwnToggleButtonHasA20PixelBoxAndTextFrom28)
{
    auto lookAndFeel = MakeLookAndFeel("<user_togglebutton/>");
    juce::ToggleButton button("Toggle me");
    button.setLookAndFeel(lookAndFeel.get());
    button.setSize(120, 30);
    button.setToggleState(true, juce::dontSendNotification);
    const juce::Image picture = RenderComponent(button);
    button.setLookAndFeel(nullptr);
    EXPECT_TRUE(MatchesReferencePicture(picture, "lookandfeel-toggle"));

    EXPECT_EQ(picture.getPixelAt(3, 10).getARGB(), kTickBox);
    EXPECT_EQ(picture.getPixelAt(10, 3).getARGB(), kTickBox);
    EXPECT_EQ(picture.getPixelAt(10, 10).getARGB(), kFlintBlue);
    EXPECT_EQ(picture.getPixelAt(21, 10).getARGB(), 0u);
    EXPECT_EQ(picture.getPixelAt(10, 21).getARGB(), 0u);
    // Nothing between the box and the text, which starts at x = 28 (a glyph's edge may fringe x = 27).
    EXPECT_FALSE(HasInkInColumns(picture, 21, 28, 0, 30, 0));
    EXPECT_TRUE(HasInkInColumns(picture, 28, 40, 0, 30, 0));
}

TEST(LookAndFeelPictures, ComboBoxesWithOneOrTwoTrianglesAndDisabled)
{
    const std::string colours = R"(<colour name="combobox-bg" value="FF203040"/>)"
                                R"(<colour name="combobox-text" value="FFFFC000"/>)";
    auto oneTriangle = MakeLookAndFeel(colours);
    auto twoTriangles = MakeLookAndFeel(colours + R"(<constants name="combo-two-triangles" value="1"/>)");

    juce::Component panel;
    panel.setSize(100, 84);
    juce::ComboBox boxes[3];
    BaseLookAndFeel* lookAndFeels[3] = {oneTriangle.get(), twoTriangles.get(), twoTriangles.get()};
    for (int i = 0; i < 3; ++i)
    {
        boxes[i].setLookAndFeel(lookAndFeels[i]);
        boxes[i].addItem("Saw", 1);
        boxes[i].setSelectedId(1, juce::dontSendNotification);
        boxes[i].setBounds(0, i * 28, 100, 24);
        panel.addAndMakeVisible(boxes[i]);
    }
    boxes[2].setEnabled(false);
    const juce::Image picture = RenderComponent(panel);
    for (auto& box : boxes)
        box.setLookAndFeel(nullptr);
    EXPECT_TRUE(MatchesReferencePicture(picture, "lookandfeel-combo"));

    // Padding 2 around the body; the triangles sit at the box's left end (x 7.2 to 16.8 for 24 px).
    EXPECT_EQ(picture.getPixelAt(1, 12).getARGB(), 0u);
    EXPECT_EQ(picture.getPixelAt(60, 3).getARGB(), kComboBackground);
    const auto pixel = [&](int inBox, int inX, int inY) { return picture.getPixelAt(inX, inBox * 28 + inY).getARGB(); };
    EXPECT_EQ(pixel(0, 12, 16), kArrow);
    EXPECT_EQ(pixel(0, 12, 9), kComboBackground);
    EXPECT_EQ(pixel(1, 12, 16), kArrow);
    EXPECT_EQ(pixel(1, 12, 9), kArrow);
    EXPECT_EQ(pixel(2, 12, 16), kComboBackground);
    EXPECT_EQ(pixel(2, 12, 9), kComboBackground);
}

TEST(LookAndFeelPictures, PopupItemGeometryAndSeparator)
{
    auto lookAndFeel = MakeLookAndFeel("");
    const juce::uint32 background = lookAndFeel->findColour(juce::PopupMenu::backgroundColourId).getARGB();
    // An item 200 x 24, a highlighted ticked one with a shortcut and a sub-menu, and a separator 10 high.
    PaintedComponent menu(200, 58,
                          [&](juce::Graphics& ioGraphics)
                          {
                              lookAndFeel->drawPopupMenuBackground(ioGraphics, 200, 58);
                              lookAndFeel->drawPopupMenuItem(ioGraphics, {0, 0, 200, 24}, false, true, false, false,
                                                             false, "Plain item", "", nullptr, nullptr);
                              lookAndFeel->drawPopupMenuItem(ioGraphics, {0, 24, 200, 24}, false, true, true, true,
                                                             true, "Chosen", "Ctrl+K", nullptr, nullptr);
                              lookAndFeel->drawPopupMenuItem(ioGraphics, {0, 48, 200, 10}, true, true, false, false,
                                                             false, "", "", nullptr, nullptr);
                          });
    const juce::Image picture = RenderComponent(menu);
    EXPECT_TRUE(MatchesReferencePicture(picture, "lookandfeel-popup"));

    // Icon column 27 wide after the 1-pixel inset: the text starts at x + 28.
    EXPECT_FALSE(HasInkInColumns(picture, 0, 28, 0, 24, background));
    EXPECT_TRUE(HasInkInColumns(picture, 28, 36, 0, 24, background));
    // The tick fills the icon area (x 6 to 23, y 30 to 42).
    const juce::uint32 highlight = lookAndFeel->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB();
    EXPECT_EQ(picture.getPixelAt(5, 36).getARGB(), highlight);
    EXPECT_EQ(picture.getPixelAt(2, 36).getARGB(), background);
    EXPECT_TRUE(HasInkInColumns(picture, 6, 23, 30, 42, highlight));
    // The separator: from x 20, 160 wide, one row at y + 5.
    const juce::uint32 separator = lookAndFeel->findColour(BaseLookAndFeel::PopupMenuSeparatorColourId).getARGB();
    EXPECT_EQ(picture.getPixelAt(20, 53).getARGB(), separator);
    EXPECT_EQ(picture.getPixelAt(179, 53).getARGB(), separator);
    EXPECT_EQ(picture.getPixelAt(19, 53).getARGB(), background);
    EXPECT_EQ(picture.getPixelAt(180, 53).getARGB(), background);
    EXPECT_EQ(picture.getPixelAt(100, 52).getARGB(), background);
    EXPECT_EQ(picture.getPixelAt(100, 54).getARGB(), background);
}

TEST(LookAndFeelPictures, GlowIsFourStrokesWidestFaintest)
{
    auto lookAndFeel = MakeLookAndFeel("");
    juce::Path line;
    line.startNewSubPath(20.0f, 30.0f);
    line.lineTo(140.0f, 30.0f);
    const juce::Colour colour(0xFF20C0FFu);

    juce::Image recorded(juce::Image::ARGB, 160, 60, true);
    FillRecordingRenderer renderer(recorded);
    {
        juce::Graphics graphics(renderer);
        lookAndFeel->DrawGlow(graphics, line, colour, 40.0f);
    }
    std::vector<int> alphas;
    for (const juce::Colour& fill : renderer.mColours)
    {
        EXPECT_EQ(fill.withAlpha(1.0f), colour);
        alphas.push_back(fill.getAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{5, 10, 15, 26}));
    // Only the widest stroke reaches 18 pixels from the line.
    EXPECT_EQ(recorded.getPixelAt(80, 12).getAlpha(), 5);
    EXPECT_EQ(recorded.getPixelAt(80, 48).getAlpha(), 5);
    EXPECT_EQ(recorded.getPixelAt(80, 8).getAlpha(), 0);

    const juce::Image picture = Testing::RenderPainting(
        160, 60,
        [&](juce::Graphics& ioGraphics) { lookAndFeel->StrokePathWithGlow(ioGraphics, line, colour, 2.0f, 40.0f); });
    EXPECT_TRUE(MatchesReferencePicture(picture, "lookandfeel-glow"));
    EXPECT_EQ(picture.getPixelAt(80, 30).getARGB(), colour.getARGB());
}
