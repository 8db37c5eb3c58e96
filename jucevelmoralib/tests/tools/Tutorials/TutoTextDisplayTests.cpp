#include "jucevelmoralib/src/tools/Tutorials/TutoTextDisplay.h"

#include "jucevelmoralib/src/declarative/SShared.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::Tutorials;

TEST(TutoTextDisplay, StacksItemsAndTakesTheirHeight)
{
    TutoTextDisplay display("Tutorial_TextDisplay");
    display.setBounds(10, 20, 400, 5);
    display.SetTexts({{TutoTextKind::Title, "Hello"},
                      {TutoTextKind::Body, "A body long enough to need more than one line at this width, surely, "
                                           "since it keeps going and going."},
                      {TutoTextKind::Image, "missing.png"}});
    ASSERT_EQ(display.getNumChildComponents(), 3);
    const char* names[] = {"TutoTextDisplay_title_0", "TutoTextDisplay_body_1", "TutoTextDisplay_image_2"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(display.getChildComponent(i)->getName(), names[i]);
    const auto* title = display.getChildComponent(0);
    const auto* body = display.getChildComponent(1);
    const auto* image = display.getChildComponent(2);
    const int gap = static_cast<int>(display.GetStyles()[0].mTextY);
    EXPECT_EQ(title->getBounds().getWidth(), 400);
    EXPECT_GT(title->getHeight(), 0);
    EXPECT_EQ(body->getY(), title->getHeight() + gap);
    EXPECT_GT(body->getHeight(), title->getHeight()) << "wrapped over several lines";
    EXPECT_EQ(image->getY(), body->getBottom() + gap);
    EXPECT_EQ(image->getHeight(), 0) << "an unreadable picture gets no height";
    EXPECT_EQ(display.getHeight(), image->getBottom());
    EXPECT_EQ(display.getPosition(), juce::Point<int>(10, 20));

    // An empty list keeps the previous step's children.
    display.SetTexts({});
    EXPECT_EQ(display.getNumChildComponents(), 3);
    display.SetTexts({{TutoTextKind::Tips, "Tip"}});
    ASSERT_EQ(display.getNumChildComponents(), 1);
    EXPECT_EQ(display.getChildComponent(0)->getName(), "TutoTextDisplay_tips_0");
}

TEST(TutoTextDisplay, ImagesStayInTheirFolder)
{
    const std::pair<const char*, const char*> cases[] = {{"a.png", "bitmap/tutorials/a.png"},
                                                         {"sub/b.png", "bitmap/tutorials/sub/b.png"},
                                                         {"../c.png", nullptr},
                                                         {"sub/../../d.png", nullptr},
                                                         {"/etc/e.png", nullptr},
                                                         {"", nullptr}};
    for (const auto& [text, path] : cases)
    {
        const auto result = TutorialImagePath(text);
        if (path == nullptr)
            EXPECT_FALSE(result.has_value()) << text;
        else
            EXPECT_EQ(result.value_or(""), path) << text;
    }
}

TEST(TutoTextDisplay, StylesNeedTheirAttributes)
{
    DeclarativeUI::SShared shared(nullptr, 0);
    const auto good = xml_tools::ParseString(
        R"(<tuto_text_display><header font="<Sans-Serif>" fontsize="30" text-color="#FF112233" text-y="12" uppercase="1"/></tuto_text_display>)");
    const auto styles = ReadTutoTextStyles(*good.GetFirstElement(), shared);
    const auto& header = styles[static_cast<size_t>(TutoTextKind::Header)];
    EXPECT_FLOAT_EQ(header.mFontSize, 30.0f);
    EXPECT_EQ(header.mTextColour, 0xFF112233u);
    EXPECT_FLOAT_EQ(header.mTextY, 12.0f);
    EXPECT_TRUE(header.mUppercase);
    EXPECT_FLOAT_EQ(styles[static_cast<size_t>(TutoTextKind::Tips)].mFontSize, 26.0f) << "defaults";

    const auto bad = xml_tools::ParseString(
        R"(<tuto_text_display><body font="<Sans-Serif>" fontsize="30" text-color="#FF112233"/></tuto_text_display>)");
    try
    {
        TutoTextDisplay::Create(*bad.GetFirstElement(), "Tutorial_TextDisplay", shared);
        FAIL() << "text-y is required";
    }
    catch (const CException& exception)
    {
        EXPECT_EQ(exception.GetText(), "Attribute (text-y) required not defined");
        EXPECT_EQ(exception.GetLocation(), "jucevelmoralib/src/Tutorials/TutoTextDisplay")
            << "the display's own source";
    }
}

namespace {

// Title in upper case, body and tips in their own colours and sizes.
TutoTextStyles ThreeStyles()
{
    TutoTextStyles styles;
    const auto set = [&](TutoTextKind inKind, float inSize, uint32_t inColour, bool inUpper)
    {
        auto& style = styles[static_cast<size_t>(inKind)];
        style.mFontSize = inSize;
        style.mTextColour = inColour;
        style.mUppercase = inUpper;
        style.mTextY = 4.0f;
    };
    set(TutoTextKind::Title, 18.0f, 0xFFFFD040u, true);
    set(TutoTextKind::Body, 12.0f, 0xFFE0E0E0u, false);
    set(TutoTextKind::Tips, 10.0f, 0xFF60C0FFu, false);
    return styles;
}

} // namespace

TEST(TutoTextDisplay, BlocksTakeTheirStylesLook)
{
    TutoTextDisplay display("Tutorial_TextDisplay");
    display.setBounds(0, 0, 200, 5);
    const auto styles = ThreeStyles();
    display.SetStyles(styles);
    display.SetTexts({{TutoTextKind::Title, "Welcome"},
                      {TutoTextKind::Body, "Turn the cutoff."},
                      {TutoTextKind::Tips, "Hold shift."}});
    const TutoTextKind kinds[] = {TutoTextKind::Title, TutoTextKind::Body, TutoTextKind::Tips};
    for (int i = 0; i < 3; ++i)
    {
        auto* child = dynamic_cast<DeclarativeUI::SmartComponent*>(display.getChildComponent(i));
        ASSERT_NE(child, nullptr);
        const auto& style = styles[static_cast<size_t>(kinds[i])];
        const auto& text = child->GetNormalDrawable().GetTextPart();
        EXPECT_EQ(text.GetColour(), juce::Colour(style.mTextColour)) << i;
        EXPECT_FLOAT_EQ(text.GetFontSize(), style.mFontSize) << i;
        EXPECT_EQ(text.GetJustification(), 64) << i;
        EXPECT_EQ(text.GetLayoutMode(), JuceVelmoraLib::TextDrawable::kMultiline) << i;
        EXPECT_EQ(text.GetLetterCase(),
                  style.mUppercase ? JuceVelmoraLib::TextDrawable::kUpperCase : JuceVelmoraLib::TextDrawable::kNoCase)
            << i;
    }
    EXPECT_EQ(dynamic_cast<DeclarativeUI::SmartComponent*>(display.getChildComponent(0))
                  ->GetNormalDrawable()
                  .GetTextPart()
                  .GetText(),
              "WELCOME");
}

TEST(TutoTextDisplayPicture, StyledBlocksStacked)
{
    Testing::PinTestFonts();
    TutoTextDisplay display("Tutorial_TextDisplay");
    display.setBounds(0, 0, 160, 5);
    display.SetBackgroundColour(juce::Colour(0xFF202830u));
    display.SetStyles(ThreeStyles());
    display.SetTexts({{TutoTextKind::Title, "Filter"},
                      {TutoTextKind::Body, "Turn the cutoff knob to open the filter."},
                      {TutoTextKind::Tips, "Double-click resets it."}});
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(display, "tuto-text-display"));
}
