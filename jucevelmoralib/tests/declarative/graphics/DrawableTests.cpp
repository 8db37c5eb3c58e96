// Gradients, sides and justification from their GUI texts, the drawables' attribute maps and the
// inheritance of drawable properties.

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"
#include "jucevelmoralib/src/declarative/graphics/Gradient.h"

#include "basictools/CException.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

// What a parse gave: a number, or the exception's text.
using Parsed = std::variant<int64_t, std::string>;

template <class F> Parsed ParseOrError(F inParse)
{
    try
    {
        return static_cast<int64_t>(inParse());
    }
    catch (const CException& error)
    {
        return error.GetText();
    }
}

struct RepaintCounter : IDrawable::RepaintHandler
{
    int mCount = 0;
    void RepaintDrawable(const IDrawable&) override { ++mCount; }
};

} // namespace

TEST(Gradient, DirectionsAndStops)
{
    using Points = std::pair<juce::Point<float>, juce::Point<float>>;
    EXPECT_EQ(Gradient::ParseDirection("0,0,,1,1", "knob"), Gradient::ParseDirection("0,0,1,1", "knob"));
    EXPECT_EQ(Gradient::ParseDirection("1/2,0,1-0.25,1", "knob"), Points({0.5f, 0.0f}, {0.75f, 1.0f}));
    EXPECT_EQ(Gradient::ParseDirection("up", "knob"), Points({0.0f, 1.0f}, {0.0f, 0.0f}));
    EXPECT_EQ(Gradient::ParseDirection("right", "knob"), Points({0.0f, 0.0f}, {1.0f, 0.0f}));
    EXPECT_EQ(ThrownText([] { Gradient::ParseDirection("0,0,1", "knob"); }),
              "[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component knob");

    const std::vector<Gradient::Stop> blackToWhite{{0.0f, juce::Colour(0xFF000000u)},
                                                   {1.0f, juce::Colour(0xFFFFFFFFu)}};
    EXPECT_EQ(Gradient::FormatColours(blackToWhite), "0.000000,FF000000;1.000000,FFFFFFFF");
    EXPECT_EQ(Gradient::ParseColours(Gradient::FormatColours(blackToWhite), nullptr), blackToWhite);
    EXPECT_EQ(Gradient::ParseColours("FF00FF00", nullptr),
              (std::vector<Gradient::Stop>{{1.0f, juce::Colour(0xFF00FF00u)}}));
    EXPECT_TRUE(Gradient::ParseColours("", nullptr).empty());

    const std::string positions = "gradient-color attribute malformed. You must define at least 2 positions & colors. "
                                  "First position must be 0.0 and last one must be 1.0.";
    for (const char* bad : {"0.1,FF000000;1,FFFFFFFF", "0,FF000000;0.9,FFFFFFFF", "0,FF000000;"})
        EXPECT_EQ(ThrownText([&] { Gradient::ParseColours(bad, nullptr); }), positions) << bad;
    EXPECT_EQ(ThrownText([] { Gradient::ParseColours("0,FF000000;FFFFFFFF", nullptr); }),
              "Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"");

    // Stops outside 0..1 are kept and clamped only for the toolkit.
    Gradient gradient;
    gradient.mStops = Gradient::ParseColours("0,FF000000;1.5,FFFF0000;-1,FF00FF00;1,FFFFFFFF", nullptr);
    EXPECT_EQ(gradient.mStops[1].mPosition, 1.5f);
    const juce::ColourGradient toolkit = Gradient::ToColourGradient(gradient, {0, 0, 10, 10}, {});
    for (int i = 0; i < toolkit.getNumColours(); ++i)
    {
        EXPECT_GE(toolkit.getColourPosition(i), 0.0);
        EXPECT_LE(toolkit.getColourPosition(i), 1.0);
    }

    // A single stop compares by colour only.
    Gradient a;
    Gradient b;
    a.mStops = {{1.0f, juce::Colour(0xFF112233u)}};
    b.mStops = {{0.3f, juce::Colour(0xFF112233u)}};
    EXPECT_EQ(a, b);
    b.mMirrored = true;
    EXPECT_NE(a, b);
}

TEST(Gradient, ReadFromXml)
{
    const auto document = xml_tools::ParseString(
        R"(<r><a bg-gradient-color="0,FF000000;1,FFFFFFFF" bg-gradient-type="angular" bg-gradient-size="2"
              bg-mirror-gradient="1" bg-gradient-direction="left"/>
              <b radial-gradient="true"/><c gradient-type="conic"/></r>)");
    const auto* root = document.GetFirstElement();
    const DeclarativeUI::BasicShared shared;
    Gradient gradient;
    EXPECT_TRUE(Gradient::HasXmlAttributes(root->first_node("a"), nullptr, "bg-"));
    EXPECT_FALSE(Gradient::HasXmlAttributes(root->first_node("a"), nullptr, "fg-"));
    gradient.InitFromXML(root->first_node("a"), nullptr, shared, "knob", "bg-");
    EXPECT_EQ(gradient.mType, Gradient::Type::Angular);
    EXPECT_EQ(gradient.mSize, 2.0f);
    EXPECT_TRUE(gradient.mMirrored);
    EXPECT_EQ(gradient.mStart, juce::Point<float>(1.0f, 0.0f));
    EXPECT_EQ(gradient.mStops.size(), 2u);

    gradient.InitFromXML(root->first_node("b"), nullptr, shared, "knob", "");
    EXPECT_EQ(gradient.mType, Gradient::Type::Radial);
    EXPECT_TRUE(gradient.mStops.empty());
    EXPECT_EQ(ThrownText([&] { gradient.InitFromXML(root->first_node("c"), nullptr, shared, "knob", ""); }),
              "Unknown gradient-type value. Authorized values are: linear, radial & angular.");
}

TEST(DrawableAttributes, SidesAndJustificationFromText)
{
    const auto corners = [](const std::string& inText)
    { return ParseOrError([&] { return GetSidesFromAttribute(inText, "knob", 2); }); };
    const auto borderSides = [](const std::string& inText)
    { return ParseOrError([&] { return GetSidesFromAttribute(inText, "knob", 3); }); };
    const auto justify = [](const std::string& inText)
    { return ParseOrError([&] { return GetJustificationFromAttribute(inText, "knob"); }); };
    struct Case
    {
        std::function<Parsed(const std::string&)> mParse;
        std::string mText;
        Parsed mExpected;
    };
    const Case cases[] = {
        {corners, "tl", int64_t{5}},
        {corners, "BR", int64_t{10}},
        {corners, "a", int64_t{15}},
        {corners, "1", int64_t{15}},
        {corners, "0", int64_t{0}},
        {corners, "3", int64_t{0}},
        // A leading number decides, as C reads it: "0x" is read as the number 0.
        {corners, "0x", int64_t{0}},
        {corners, "0x1", int64_t{15}},
        {corners, "1t", int64_t{15}},
        {corners, " t", "Unknown Corner flag ' ' for drawable knob: \" t\"."},
        {corners, "tbl", "Bad corner flag for drawable knob: \"tbl\"."},
        {corners, "", "Bad corner flag for drawable knob: \"\"."},
        {corners, "tx", "Unknown Corner flag 'x' for drawable knob: \"tx\"."},
        {borderSides, "tbl", int64_t{7}},
        {justify, "lt", int64_t{9}},
        {justify, "c", int64_t{36}},
        {justify, "0x11", int64_t{17}},
        {justify, "020", int64_t{16}},
        // A leading number decides, as C reads it: "0x" is read as the number 0.
        {justify, "0", int64_t{0}},
        {justify, "0x", int64_t{0}},
        {justify, "20px", int64_t{20}},
        {justify, "b", int64_t{20}},
        {justify, "rc", int64_t{34}},
        {justify, "lr", "2 horizontal flags in justification type for drawable knob: \"lr\"."},
        {justify, "tb", "2 vertical flags in justification type for drawable knob: \"tb\"."},
        {justify, "ltc", "Bad justification type for drawable knob: \"ltc\"."},
        {justify, "q", "Unknown justification flag 'q' for drawable knob: \"q\"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mParse(c.mText), c.mExpected) << c.mText;
}

TEST(Gradient, ParseErrorsAndSidesErrorsNameTheirFixedSourceAndLine)
{
    const auto where = [](const std::function<void()>& inThrow)
    {
        try
        {
            inThrow();
        }
        catch (const CException& error)
        {
            return error.GetLocation() + ":" + std::to_string(error.GetLine());
        }
        return std::string("nothing thrown");
    };
    const std::string gradient = "jucevelmoralib/src/graphics/Gradient:";
    EXPECT_EQ(where([] { Gradient::ParseDirection("0,0,1", "knob"); }), gradient + "168");
    EXPECT_EQ(where([] { Gradient::ParseColours("0,FF000000;FFFFFFFF", nullptr); }), gradient + "191");
    EXPECT_EQ(where([] { Gradient::ParseColours("0,FF000000;", nullptr); }), gradient + "200");
    EXPECT_EQ(where([] { GetSidesFromAttribute("tbl", "knob", 2); }), "GetSidesFromAttribute:807");
    EXPECT_EQ(where([] { GetSidesFromAttribute("tx", "knob", 2); }), "GetSidesFromAttribute:829");
}

TEST(DrawableAttributes, MapsReadAndWriteThePartsInLogicalUnits)
{
    VelmoraContext context;
    context.mUIScale = 1.5f;
    ADrawable drawable("knob");
    drawable.SetContext(&context);
    const AttributesMap& map = drawable.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "drawable");

    map.GetAttribute("border-thickness").mSetter(drawable, 3.0);
    EXPECT_EQ(static_cast<double>(map.GetAttribute("border-thickness").mGetter(drawable)), 3.0);
    VelmoraContext unscaled;
    drawable.SetContext(&unscaled);
    EXPECT_EQ(drawable.GetBorderPart().GetThickness(), 2.0f);

    map.GetAttribute("bg-color").mSetter(drawable, juce::Colour(0xFF336699u));
    EXPECT_EQ(drawable.GetBackground().GetColour(), juce::Colour(0xFF336699u));
    map.GetAttribute("text-justify").mSetter(drawable, int64_t{9});
    EXPECT_EQ(drawable.GetTextPart().GetJustification(), 9);
    EXPECT_EQ(map.GetAttribute("rounded-corners").mParser("tl", "knob"), AttributeValue(int64_t{5}));
    EXPECT_EQ(map.GetAttribute("text-justify").mParser("lt", "knob"), AttributeValue(int64_t{9}));
    map.GetAttribute("fg-gradient-color").mSetter(drawable, "0,FF000000;1,FFFFFFFF");
    EXPECT_EQ(static_cast<std::string_view>(map.GetAttribute("fg-gradient-color").mGetter(drawable)),
              "0.000000,FF000000;1.000000,FFFFFFFF");
    EXPECT_THROW(map.GetAttribute("fg-gradient-color").mSetter(drawable, "0,FF000000"), CException);
    EXPECT_TRUE(HasFlag(map.GetAttribute("title").mFlags, AttributeFlags::NotCopied));
}

TEST(DrawableAttributes, SubMapServesPrefixedDrawableNames)
{
    // A widget that keeps its hover look under "hover-".
    struct Widget : AttributesHolder
    {
        ADrawable mHover;
        const AttributesMap& GetAttributesMap() const override
        {
            static const AttributesMap sMap = []
            {
                AttributesMap map("widget");
                map.DefSubMap("hover-", &Widget::mHover, ADrawable().GetAttributesMap());
                return map;
            }();
            return sMap;
        }
    };
    Widget widget;
    const AttributeDef& colour = widget.GetAttributesMap().GetAttribute("hover-bg-color");
    EXPECT_EQ(colour.mType, AttributeType::Colour);
    colour.mSetter(widget, juce::Colour(0xFF00FF00u));
    EXPECT_EQ(widget.mHover.GetBackground().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(colour.mGetter(widget), AttributeValue(juce::Colour(0xFF00FF00u)));
}

TEST(DrawableAttributes, CopyRequestsNoRepaintForEqualValuesAndKeepsTheTitle)
{
    ADrawable source("source");
    source.SetBorder(true);
    source.GetBorderPart().SetThickness(2.0f);
    source.SetText("Cutoff");
    source.GetBackground().SetColour(juce::Colour(0xFF202020u));
    ADrawable target("target");
    RepaintCounter repaints;
    target.SetRepaintHandler(&repaints);

    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.GetTitle(), "target");
    EXPECT_TRUE(target.HasBorder());
    EXPECT_EQ(target.GetText(), "Cutoff");
    EXPECT_EQ(target.GetBackground().GetColour(), juce::Colour(0xFF202020u));
    EXPECT_GT(repaints.mCount, 0);

    repaints.mCount = 0;
    target.CopyAttributesFrom(source);
    EXPECT_EQ(repaints.mCount, 0);
}

TEST(DrawableAttributes, PropertiesInheritAlongParentsUntilSet)
{
    VelmoraContext context;
    context.mUIScale = 2.0f;
    ADrawable parent("normal");
    parent.SetContext(&context);
    ADrawable child("hover");
    child.SetParent(&parent);

    parent.GetBackground().SetColour(juce::Colour(0xFF010203u));
    parent.GetTextPart().SetFontSize(20.0f);
    parent.SetRoundedCorners(ADrawable::kTop);
    EXPECT_EQ(child.GetBackground().GetColour(), juce::Colour(0xFF010203u));
    EXPECT_EQ(child.GetRoundedCorners(), ADrawable::kTop);
    // The size was set at scale 2 and is read so through the child, which has no context of its own.
    EXPECT_EQ(child.GetFontSize(), 20.0f);

    child.GetBackground().SetColour(juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(child.GetBackground().GetColour(), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(parent.GetBackground().GetColour(), juce::Colour(0xFF010203u));

    // The XML reader clears what the node leaves out, so the child inherits again.
    const auto document = xml_tools::ParseString(R"(<hover bg-gradient="0" rounded-corners="b"/>)");
    child.InitFromXML(document.GetFirstElement(), nullptr, DeclarativeUI::BasicShared(), "", false);
    EXPECT_EQ(child.GetBackground().GetColour(), juce::Colour(0xFF010203u));
    EXPECT_EQ(child.GetRoundedCorners(), ADrawable::kBottom);
}

TEST(DrawableAttributes, XmlReadersNameTheDrawable)
{
    const auto document = xml_tools::ParseString(
        R"(<r><a rounded-corners="tbl"/><b text-multiline="1" text-fitted="1"/><c border-thickness="2"/>
           <d border-thickness="2" border="0"/><e rounded-corners-size="4"/></r>)");
    const auto* root = document.GetFirstElement();
    const DeclarativeUI::BasicShared shared;
    ADrawable drawable("knob");
    EXPECT_EQ(ThrownText([&] { drawable.InitFromXML(root->first_node("a"), nullptr, shared, "", false); }),
              "Bad corner flag for drawable knob: \"tbl\".");
    EXPECT_EQ(ThrownText([&] { drawable.InitFromXML(root->first_node("b"), nullptr, shared, "", false); }),
              "[TextDrawable] Attributes text-multiline and text-fitted are exclusive.");
    // A thickness switches the border on unless the node says otherwise.
    ADrawable c("c");
    c.InitFromXML(root->first_node("c"), nullptr, shared, "", false);
    EXPECT_TRUE(c.HasBorder());
    ADrawable d("d");
    d.InitFromXML(root->first_node("d"), nullptr, shared, "", false);
    EXPECT_FALSE(d.HasBorder());
    // A corner size alone rounds every corner.
    ADrawable e("e");
    e.InitFromXML(root->first_node("e"), nullptr, shared, "", false);
    EXPECT_EQ(e.GetRoundedCorners(), ADrawable::kAllSides);
}

// The state value reaches the four parts and copies; painting does not read it.
TEST(DrawableAttributes, TheStateValueReachesThePartsAndLeavesThePictureAlone)
{
    ADrawable look("look");
    look.SetBounds({0.0f, 0.0f, 40.0f, 20.0f});
    look.GetBackground().SetColour(juce::Colour(0xFF3060A0u));
    look.SetBorder(true);
    look.GetBorderPart().SetThickness(2.0f);
    look.GetBorderPart().SetColour(juce::Colour(0xFFE0E0E0u));
    const auto paint = [&look]
    {
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        juce::Graphics graphics(image);
        look.Paint(graphics);
        return image;
    };
    const juce::Image before = paint();
    EXPECT_EQ(look.GetStateValue(), 0);

    look.SetStateValue(3);
    const std::vector<const IDrawable*> parts{&look.GetBackground(), &look.GetBorderPart(), &look.GetTextPart(),
                                              &look.GetForeground()};
    for (const IDrawable* part : parts)
        EXPECT_EQ(part->GetStateValue(), 3);
    const ADrawable copy(look);
    EXPECT_EQ(copy.GetStateValue(), 3);
    EXPECT_EQ(copy.GetTextPart().GetStateValue(), 3);

    const juce::Image after = paint();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(after.getPixelAt(x, y), before.getPixelAt(x, y)) << x << "," << y;

    look.SetStateValue(0);
    for (const IDrawable* part : parts)
        EXPECT_EQ(part->GetStateValue(), 0);
}
