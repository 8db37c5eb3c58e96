// The look-and-feel: its XML set-up on the shared and on a component-local object, copies, fonts
// with and without the font files, teardown of the shared one, and the drawing that is checked by
// its numbers rather than by a picture.

#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/AFont.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"

#include "basictools/CSingleton.h"
#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using Testing::ThrownText;
using Testing::ThrownTextAt;

namespace fs = std::filesystem;

namespace {

const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void ResetSkin()
{
    CSingleton<ALookAndFeel>::DestroyInstance();
    CSingleton<AColour>::DestroyInstance();
    CSingleton<AFont>::DestroyInstance();
}

class LookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSkin();
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kInfo);
        Resources::GetInstance().AddNewResourcesPath(mTemp.Path().string());
    }

    void TearDown() override { ResetSkin(); }

    // The element's children given as text, applied through the two-argument set-up.
    void Apply(BaseLookAndFeel& ioLookAndFeel, const std::string& inChildren)
    {
        const auto document = xml_tools::ParseString("<lookandfeel>" + inChildren + "</lookandfeel>");
        ioLookAndFeel.InitFromXML(document.GetFirstElement(), mShared);
    }

    static uint32_t Argb(juce::LookAndFeel& inLookAndFeel, int inColourId)
    {
        return inLookAndFeel.findColour(inColourId).getARGB();
    }

    static uint32_t Named(std::string_view inName)
    {
        return CSingleton<AColour>::GetInstance().GetColour(inName).getARGB();
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"lookandfeel"};
    DeclarativeUI::BasicShared mShared;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

} // namespace

TEST_F(LookAndFeelTest, XmlSetUpOnSharedAndLocalLookAndFeels)
{
    struct Case
    {
        const char* mName;
        bool mShared;
        std::string mChildren;
        std::string mError; // empty: none
        std::function<void(BaseLookAndFeel&)> mCheck;
        std::string mWhere = {}; // where the error is located: "<location>:<line>", empty: not checked
    };
    const std::string source = "jucevelmoralib/src/ALookAndFeel:";
    const Case cases[] = {
        {"shared colour reaches AColour and the toolkit", true, R"(<colour name="popupmenu-bg" value="FFFF0000"/>)", "",
         [](BaseLookAndFeel& inLnf)
         {
             EXPECT_EQ(Named("popupmenu-bg"), kRed);
             EXPECT_EQ(Argb(inLnf, juce::PopupMenu::backgroundColourId), kRed);
         }},
        {"local colour stays local", false, R"(<colour name="popupmenu-bg" value="FFFF0000"/>)", "",
         [](BaseLookAndFeel& inLnf)
         {
             EXPECT_EQ(Named("popupmenu-bg"), 0xFF2E3033u);
             EXPECT_EQ(Argb(inLnf, juce::PopupMenu::backgroundColourId), kRed);
         }},
        {"combobox-text feeds three identifiers", false, R"(<colour name="combobox-text" value="FF00FF00"/>)", "",
         [](BaseLookAndFeel& inLnf)
         {
             EXPECT_EQ(Argb(inLnf, juce::ComboBox::textColourId), kGreen);
             EXPECT_EQ(Argb(inLnf, juce::ComboBox::buttonColourId), kGreen);
             EXPECT_EQ(Argb(inLnf, juce::ComboBox::arrowColourId), kGreen);
         }},
        {"shared takes any AColour name", true, R"(<colour name="flint-blue" value="FF00FF00"/>)", "",
         [](BaseLookAndFeel&) { EXPECT_EQ(Named("flint-blue"), kGreen); }},
        {"local refuses names outside the table", false, R"(<colour name="flint-blue" value="FF00FF00"/>)",
         "Colour flint-blue is not a part of the colors available for look'n'feel customization.", nullptr,
         "operator():212"},
        {"shared refuses names AColour lacks", true, R"(<colour name="no-such" value="FF00FF00"/>)",
         "Colour no-such not defined.", nullptr, "SetColour:54"},
        {"colour without a name", false, R"(<colour value="FF00FF00"/>)", "Attribute (name) required not defined",
         nullptr, source + "178"},
        {"colour without a value", false, R"(<colour name="popupmenu-bg"/>)", "Attribute (value) required not defined",
         nullptr, source + "179"},
        {"constant without a name", false, R"(<constants value="1"/>)", "Attribute (name) required not defined",
         nullptr, source + "184"},
        {"constant without a value", false, R"(<constants name="x"/>)", "Attribute (value) required not defined",
         nullptr, source + "185"},
        {"constant", false, R"(<constants name="combo-roundedcorner" value="8"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), 8.0f); }},
        {"constant with a unit", false, R"(<constants name="combo-roundedcorner" value="8px"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), 8.0f); }},
        {"constant of letters", false, R"(<constants name="combo-txt-padding" value="px"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetConstant("combo-txt-padding"), 0.0f); }},
        // atof's reading: hexadecimal floats, infinities, not-a-number, out of range as C has them.
        {"hexadecimal constant", false, R"(<constants name="combo-roundedcorner" value="0x10"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), 16.0f); }},
        {"constant beyond the range", false, R"(<constants name="combo-roundedcorner" value="1e999"/>)", "",
         [](BaseLookAndFeel& inLnf)
         { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), std::numeric_limits<float>::infinity()); }},
        {"constant beyond a float", false, R"(<constants name="combo-roundedcorner" value="-1e300"/>)", "",
         [](BaseLookAndFeel& inLnf)
         { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), -std::numeric_limits<float>::infinity()); }},
        {"not-a-number constant", false, R"(<constants name="combo-roundedcorner" value=" nan"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_TRUE(std::isnan(inLnf.GetConstant("combo-roundedcorner"))); }},
        {"unknown constant", false, R"(<constants name="x" value="1"/>)",
         "Attribute x not initialized on lookandfeel CTOR", nullptr, "InitFromXML:188"},
        {"string without a name", false, R"(<string value="1"/>)", "Attribute (name) required not defined", nullptr,
         source + "192"},
        {"string without a value", false, R"(<string name="y"/>)", "Attribute (value) required not defined", nullptr,
         source + "193"},
        {"string kept as written", false, R"(<string name="popupmenu-tick-icon" value=" a ${B} "/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetString("popupmenu-tick-icon"), " a ${B} "); }},
        {"string of invalid UTF-8", false, "<string name=\"popupmenu-tick-icon\" value=\"\xE2\x9C\"/>",
         "Attribute popupmenu-tick-icon of lookandfeel <string> is not valid UTF-8",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetString("popupmenu-tick-icon"), ""); }},
        {"unknown string", false, R"(<string name="y" value="1"/>)",
         "Attribute y not initialized on lookandfeel <string>", nullptr, "InitFromXML:195"},
        {"capitalised element", false, R"(<Colour name="popupmenu-bg" value="FFFF0000"/>)",
         "[XML] Invalid Node in LookAndFeel: Colour", nullptr, source + "199"},
        {"own toggle look", false, R"(<constants name="combo-two-triangles" value="1"/><user_togglebutton a="0"/>)", "",
         [](BaseLookAndFeel& inLnf) { EXPECT_FALSE(inLnf.UsesJuceToggleButton()); }},
        {"a failing child keeps the ones before it", false,
         R"(<constants name="combo-roundedcorner" value="3"/><constants name="combo-roundedcorner" value="4"/><bad/>)",
         "[XML] Invalid Node in LookAndFeel: bad",
         [](BaseLookAndFeel& inLnf) { EXPECT_EQ(inLnf.GetConstant("combo-roundedcorner"), 4.0f); }},
        {"absent file only logs", false, R"(<xmlfile filename="gui_xml/absent_lnf.xml"/>)", "",
         [this](BaseLookAndFeel&) { EXPECT_TRUE(mLog.Contains("Read xmlfilecomponent ")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ResetSkin();
        mLog.Clear();
        BaseLookAndFeel local("local");
        BaseLookAndFeel& lookAndFeel = c.mShared ? CSingleton<ALookAndFeel>::GetInstance() : local;
        if (c.mError.empty())
            EXPECT_NO_THROW(Apply(lookAndFeel, c.mChildren));
        else if (c.mWhere.empty())
            EXPECT_EQ(ThrownText([&] { Apply(lookAndFeel, c.mChildren); }), c.mError);
        else
            EXPECT_EQ(ThrownTextAt([&] { Apply(lookAndFeel, c.mChildren); }), c.mError + " @ " + c.mWhere);
        if (c.mCheck)
            c.mCheck(lookAndFeel);
    }
}

TEST_F(LookAndFeelTest, IncludedFileAppliesItsFirstLookAndFeelOnly)
{
    Testing::WriteFile(mTemp / "gui_xml" / "two_lnf.xml",
                       R"(<rootnode><lookandfeel><constants name="combo-roundedcorner" value="7"/></lookandfeel>)"
                       R"(<lookandfeel><constants name="combo-roundedcorner" value="9"/></lookandfeel></rootnode>)");
    Testing::WriteFile(mTemp / "gui_xml" / "no_root.xml", "<other/>");
    Testing::WriteFile(mTemp / "gui_xml" / "self_lnf.xml",
                       R"(<rootnode><lookandfeel><xmlfile filename="gui_xml/self_lnf.xml"/></lookandfeel></rootnode>)");
    mShared.GetStringConstants().emplace("LNF", "two_lnf");
    mShared.SetSyntaxVersion(2);

    BaseLookAndFeel lookAndFeel("local");
    Apply(lookAndFeel, R"(<xmlfile filename="gui_xml/${LNF}.xml"/>)");
    EXPECT_EQ(lookAndFeel.GetConstant("combo-roundedcorner"), 7.0f);
    EXPECT_TRUE(mLog.Contains("Read xmlfilecomponent " + (mTemp / "gui_xml" / "two_lnf.xml").string()));

    EXPECT_THAT(
        ThrownTextAt([&] { Apply(lookAndFeel, R"(<xmlfile filename="gui_xml/no_root.xml"/>)"); }),
        AllOf(HasSubstr("Node (rootnode) required not defined"), EndsWith(" @ jucevelmoralib/src/ALookAndFeel:152")));
    EXPECT_EQ(ThrownTextAt([&] { Apply(lookAndFeel, "<xmlfile/>"); }),
              "Attribute (filename) required not defined @ jucevelmoralib/src/ALookAndFeel:144");
    // A file that includes itself is refused instead of recursing without end; the object stays usable.
    EXPECT_THAT(ThrownText([&] { Apply(lookAndFeel, R"(<xmlfile filename="gui_xml/self_lnf.xml"/>)"); }),
                HasSubstr("includes itself"));
    Apply(lookAndFeel, R"(<xmlfile filename="gui_xml/two_lnf.xml"/>)");
    EXPECT_EQ(lookAndFeel.GetConstant("combo-roundedcorner"), 7.0f);
}

TEST_F(LookAndFeelTest, SharedSetUpSyncsTheToolkitColoursFromAColour)
{
    ALookAndFeel& shared = CSingleton<ALookAndFeel>::GetInstance();
    // Combo box colours reach the shared object only through its set-up.
    EXPECT_NE(Argb(shared, juce::ComboBox::backgroundColourId), 0xFF050505u);
    CSingleton<AColour>::GetInstance().SetColour("scrollbar-thumb", juce::Colour(kGreen));
    shared.InitFromXML(nullptr, mShared);
    EXPECT_EQ(Argb(shared, juce::ComboBox::backgroundColourId), 0xFF050505u);
    EXPECT_EQ(Argb(shared, juce::ComboBox::arrowColourId), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(shared, juce::ScrollBar::thumbColourId), kGreen);
}

TEST_F(LookAndFeelTest, DefaultsAndCopies)
{
    BaseLookAndFeel fresh("fresh");
    EXPECT_EQ(fresh.GetName(), "fresh");
    EXPECT_TRUE(fresh.UsesJuceToggleButton());
    EXPECT_EQ(fresh.GetConstants().size(), 7u);
    EXPECT_EQ(fresh.GetConstant("popupmenu-item-height"), 32.0f);
    EXPECT_EQ(fresh.GetConstant("scrollbar-thumbindent"), 2.0f);
    EXPECT_EQ(fresh.GetStrings().size(), 2u);
    EXPECT_EQ(Argb(fresh, juce::PopupMenu::backgroundColourId), 0xFF2E3033u);
    EXPECT_EQ(Argb(fresh, BaseLookAndFeel::PopupMenuSeparatorColourId), 0xFFF0F0F0u);
    EXPECT_EQ(Argb(fresh, juce::TooltipWindow::backgroundColourId), 0xFF103D6Au);
    EXPECT_EQ(Argb(fresh, juce::Slider::textBoxOutlineColourId), 0u);
    EXPECT_EQ(fresh.GetCloseImage(0).getColour().getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetCloseImage(1).getColour().getARGB(), 0xFFC4C4C4u);
    EXPECT_EQ(fresh.GetCloseImage(2).getColour().getARGB(), 0xFF9F9F9Fu);
    EXPECT_EQ(fresh.GetCloseImage(0).getText(), juce::String::charToString(BaseLookAndFeel::kCloseGlyph));

    // From a look-and-feel of another kind: its colours, our defaults.
    juce::LookAndFeel_V4 foreign;
    foreign.setColour(juce::ComboBox::arrowColourId, juce::Colour(kGreen));
    foreign.setColour(juce::Label::textColourId, juce::Colour(kRed));
    BaseLookAndFeel fromForeign("copy", foreign);
    EXPECT_EQ(Argb(fromForeign, juce::ComboBox::arrowColourId), kGreen);
    EXPECT_EQ(Argb(fromForeign, juce::Label::textColourId), kRed);
    EXPECT_EQ(Argb(fromForeign, juce::PopupMenu::backgroundColourId),
              foreign.findColour(juce::PopupMenu::backgroundColourId).getARGB());
    EXPECT_EQ(fromForeign.GetConstants(), fresh.GetConstants());
    EXPECT_TRUE(fromForeign.UsesJuceToggleButton());

    // From one of ours: everything tunable too.
    Apply(fresh, R"(<user_togglebutton/><constants name="combo-two-triangles" value="1"/>)"
                 R"(<string name="popupmenu-submenu-icon" value="&gt;"/>)");
    fresh.SetFont(juce::Font(21.0f));
    BaseLookAndFeel fromOurs("copy", fresh);
    EXPECT_FALSE(fromOurs.UsesJuceToggleButton());
    EXPECT_EQ(fromOurs.GetConstant("combo-two-triangles"), 1.0f);
    EXPECT_EQ(fromOurs.GetString("popupmenu-submenu-icon"), ">");
    EXPECT_EQ(fromOurs.getPopupMenuFont().getHeight(), 21.0f);
    EXPECT_EQ(fromOurs.GetName(), "copy");
}

TEST_F(LookAndFeelTest, FontsFallBackWhenTheRegistryHasNone)
{
    mLog.Clear();
    BaseLookAndFeel lookAndFeel("local");
    const juce::Font icon = lookAndFeel.GetIconFont();
    EXPECT_EQ(icon.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ(icon.getHeight(), 15.0f);
    EXPECT_EQ(lookAndFeel.GetGlyphFont().getHeight(), 15.0f);
    EXPECT_NEAR(lookAndFeel.GetBaseFont().getHeightInPoints(), 32.0f, 0.01f);
    // The close glyph falls back to the plain font at height 60.
    EXPECT_EQ(lookAndFeel.GetCloseImage(0).getFont().getHeight(), 15.0f);
    EXPECT_EQ(lookAndFeel.GetCloseImage(0).getFontHeight(), 60.0f);
    EXPECT_TRUE(mLog.Contains("Font fontawesome-webfont.ttf not existing on folder fonts/"));
    EXPECT_TRUE(mLog.Contains("Font Velmora.ttf not existing on folder fonts/"));

    // The base font's height times the scale; never below the toolkit's 0.1.
    lookAndFeel.GetScaledFont(2.0f);
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 2.0f * lookAndFeel.GetBaseFont().getHeight());
    lookAndFeel.GetScaledFont(0.0f);
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 0.1f);
}

TEST_F(LookAndFeelTest, FontsComeFromTheResourceFonts)
{
    ASSERT_TRUE(fs::exists(kDejaVuSans)) << "fonts-dejavu-core is missing";
    fs::create_directories(mTemp / "fonts");
    for (const char* name : {"Inter-Regular.ttf", "fontawesome-webfont.ttf", "Velmora.ttf"})
        fs::copy_file(kDejaVuSans, mTemp / "fonts" / name);
    BaseLookAndFeel lookAndFeel("local");
    EXPECT_EQ(lookAndFeel.GetIconFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(lookAndFeel.GetGlyphFont().getTypefaceName(), "DejaVu Sans");
    const juce::Font base = lookAndFeel.GetBaseFont();
    EXPECT_EQ(base.getTypefaceName(), "DejaVu Sans");
    EXPECT_NEAR(base.getHeightInPoints(), 32.0f, 0.01f);
    EXPECT_EQ(lookAndFeel.GetCloseImage(1).getFont().getTypefaceName(), "DejaVu Sans");
    EXPECT_FALSE(mLog.Contains("not existing on folder fonts/"));
}

TEST_F(LookAndFeelTest, DestroyingTheSharedOneResetsColoursAndFonts)
{
    CSingleton<ALookAndFeel>::GetInstance();
    CSingleton<AColour>::GetInstance().SetColour("flint-blue", juce::Colour(kRed));
    ASSERT_TRUE(CSingleton<AFont>::IsCreated());
    CSingleton<ALookAndFeel>::DestroyInstance();
    EXPECT_FALSE(CSingleton<AColour>::IsCreated());
    EXPECT_FALSE(CSingleton<AFont>::IsCreated());
    EXPECT_EQ(Named("flint-blue"), 0xFF008FF7u);
}

TEST_F(LookAndFeelTest, EveryTooltipPaintLogsItsError)
{
    mLog.Clear();
    BaseLookAndFeel lookAndFeel("local");
    juce::Image image(juce::Image::ARGB, 20, 10, true);
    juce::Graphics graphics(image);
    for (int i = 0; i < 3; ++i)
        lookAndFeel.drawTooltip(graphics, "tip", 20, 10);
    EXPECT_EQ(Testing::CentreColour(image), 0u);
    std::vector<std::string> errors;
    for (const std::string& message : mLog.Messages())
        if (message.find("reactiver") != std::string::npos)
            errors.push_back(message);
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& error : errors)
        EXPECT_THAT(error, HasSubstr("[drawTooltip] A reactiver si c'est necessaire"));
}

TEST_F(LookAndFeelTest, ScrollBarsButtonsAndSlidersByTheirPixels)
{
    BaseLookAndFeel lookAndFeel("local");
    lookAndFeel.setColour(juce::ScrollBar::thumbColourId, juce::Colour(kGreen));
    lookAndFeel.setColour(juce::ScrollBar::backgroundColourId, juce::Colour(kRed));
    juce::ScrollBar bar(true);
    bar.setBounds(0, 0, 10, 60);
    juce::Image image(juce::Image::ARGB, 10, 60, true);
    {
        juce::Graphics graphics(image);
        lookAndFeel.drawScrollbar(graphics, bar, 0, 0, 10, 60, true, 10, 30, false, false);
    }
    // Breadth 10 with the default indent: the thumb is inset by 2 on every side.
    EXPECT_EQ(image.getPixelAt(1, 20).getARGB(), kRed);
    EXPECT_EQ(image.getPixelAt(2, 20).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(7, 20).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(8, 20).getARGB(), kRed);
    EXPECT_EQ(image.getPixelAt(5, 11).getARGB(), kRed);
    EXPECT_EQ(image.getPixelAt(5, 12).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(5, 37).getARGB(), kGreen);
    EXPECT_EQ(image.getPixelAt(5, 38).getARGB(), kRed);
    EXPECT_EQ(lookAndFeel.getMinimumScrollbarThumbSize(bar), 20);
    EXPECT_EQ(lookAndFeel.getScrollbarButtonSize(bar), 12);
    EXPECT_EQ(lookAndFeel.getDefaultScrollbarWidth(), 5);

    // A highlighted button is outlined in blue whatever colour it asks for.
    juce::TextButton button("b");
    button.setBounds(0, 0, 30, 12);
    juce::Image buttonImage(juce::Image::ARGB, 30, 12, true);
    {
        juce::Graphics graphics(buttonImage);
        lookAndFeel.drawButtonBackground(graphics, button, juce::Colour(kRed), true, false);
    }
    const juce::Colour outline = buttonImage.getPixelAt(15, 0);
    EXPECT_GT(outline.getAlpha(), 0);
    EXPECT_EQ(outline.getRed(), 0);
    EXPECT_NEAR(outline.getGreen(), 0xBC, 2);
    EXPECT_NEAR(outline.getBlue(), 0xFA, 2);
    EXPECT_EQ(buttonImage.getPixelAt(15, 6).getARGB(), 0xFF111116u);

    // A bar slider whose position is left of its x fills nothing.
    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    juce::Image sliderImage(juce::Image::ARGB, 30, 12, true);
    {
        juce::Graphics graphics(sliderImage);
        lookAndFeel.drawLinearSlider(graphics, 10, 0, 20, 12, 5.0f, 0.0f, 1.0f, juce::Slider::LinearBar, slider);
    }
    EXPECT_EQ(Testing::CentreColour(sliderImage), 0u);
    EXPECT_EQ(lookAndFeel.getAlertBoxWindowFlags(), 0x40000100);
}

TEST_F(LookAndFeelTest, TreeBoxesResizersAndWindowChrome)
{
    BaseLookAndFeel lookAndFeel("local");
    const juce::Colour grey(0xFF808080u);

    // An item area 16 wide and 24 high: a 16 x 16 square from y = 4 to 20, bars centred on it.
    const auto treeBox = [&](bool inOpen)
    {
        juce::Image image(juce::Image::ARGB, 16, 24, true);
        juce::Graphics graphics(image);
        lookAndFeel.drawTreeviewPlusMinusBox(graphics, {0.0f, 0.0f, 16.0f, 24.0f}, grey, inOpen, false);
        return image;
    };
    const juce::Image closed = treeBox(false);
    EXPECT_EQ(closed.getPixelAt(8, 2).getAlpha(), 0);
    EXPECT_GT(closed.getPixelAt(8, 4).getAlpha(), 0);
    EXPECT_GT(closed.getPixelAt(8, 19).getAlpha(), 0);
    EXPECT_EQ(closed.getPixelAt(8, 21).getAlpha(), 0);
    EXPECT_EQ(closed.getPixelAt(5, 12).getARGB(), grey.getARGB());
    EXPECT_EQ(closed.getPixelAt(8, 9).getARGB(), grey.getARGB());
    const juce::Image open = treeBox(true);
    EXPECT_EQ(open.getPixelAt(5, 12).getARGB(), grey.getARGB());
    EXPECT_EQ(open.getPixelAt(8, 9).getAlpha(), 0);

    juce::Image resizer(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics graphics(resizer);
        lookAndFeel.drawCornerResizer(graphics, 20, 20, false, false);
    }
    EXPECT_EQ(resizer.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_GT(resizer.getPixelAt(17, 17).getAlpha(), 0);

    // The title bar: dark, the name in white; the close button is the glyph button.
    juce::DocumentWindow window("Velmora Title", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setLookAndFeel(&lookAndFeel);
    juce::Image bar(juce::Image::ARGB, 200, 26, true);
    {
        juce::Graphics graphics(bar);
        lookAndFeel.drawDocumentWindowTitleBar(window, graphics, 200, 26, 0, 200, nullptr, true);
    }
    EXPECT_EQ(bar.getPixelAt(199, 0).getARGB(), 0xFF111015u);
    bool white = false;
    for (int x = 0; x < 100 && !white; ++x)
        for (int y = 0; y < 26 && !white; ++y)
            white = bar.getPixelAt(x, y).getARGB() == 0xFFFFFFFFu;
    EXPECT_TRUE(white);
    const std::unique_ptr<juce::Button> close(
        lookAndFeel.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    ASSERT_NE(dynamic_cast<juce::DrawableButton*>(close.get()), nullptr);
    EXPECT_EQ(close->getName(), "Close");
    const std::unique_ptr<juce::Button> minimise(
        lookAndFeel.createDocumentWindowButton(juce::DocumentWindow::minimiseButton));
    EXPECT_EQ(dynamic_cast<juce::DrawableButton*>(minimise.get()), nullptr);
    window.setLookAndFeel(nullptr);
}
