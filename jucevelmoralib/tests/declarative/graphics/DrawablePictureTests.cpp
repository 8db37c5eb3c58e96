// Drawables as they paint: borders, insets, dashes, text glow and the angular gradient, each checked
// against a reference picture and at the pixels that show the behaviour.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/DrawableLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ComponentMatchesReferencePicture;
using Testing::PaintedComponent;
using Testing::RenderComponent;

namespace {

constexpr juce::uint32 kRed = 0xFFFF0000u;
constexpr juce::uint32 kGreen = 0xFF00FF00u;
constexpr juce::uint32 kBlue = 0xFF0000FFu;
constexpr juce::uint32 kYellow = 0xFFFFFF00u;

// A component of that size painting the drawable over its whole area.
PaintedComponent Host(int inWidth, int inHeight, const IDrawable& inDrawable)
{
    return PaintedComponent(inWidth, inHeight,
                            [&inDrawable](juce::Graphics& ioGraphics) { inDrawable.Paint(ioGraphics); });
}

// A drawable read from the attributes of one element, sized to the reference.
template <class Drawable>
void ReadInto(Drawable& ioDrawable, const std::string& inAttributes, juce::Rectangle<float> inReference)
{
    const auto document = xml_tools::ParseString("<d " + inAttributes + "/>");
    ioDrawable.SetReferenceBounds(inReference);
    ioDrawable.InitFromXML(document.GetFirstElement(), nullptr, DeclarativeUI::BasicShared(), "", false);
}

juce::uint8 AlphaAt(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getAlpha();
}

// The software renderer, noting the colour of each fill through an image's alpha: a drop shadow's
// blurred mask.
class MaskRecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void setFill(const juce::FillType& inFill) override
    {
        mFill = inFill;
        LowLevelGraphicsSoftwareRenderer::setFill(inFill);
    }

    void clipToImageAlpha(const juce::Image& inImage, const juce::AffineTransform& inTransform) override
    {
        mMaskColour = mFill.colour;
        LowLevelGraphicsSoftwareRenderer::clipToImageAlpha(inImage, inTransform);
    }

    juce::FillType mFill;
    std::optional<juce::Colour> mMaskColour;
};

} // namespace

TEST(DrawablePictures, TopBorderFillsItsOwnRowsOnly)
{
    ADrawable drawable("top");
    ReadInto(drawable, R"(border-style="t" border-thickness="2" border-color="FF000000")", {0, 0, 100, 20});
    PaintedComponent component = Host(100, 20, drawable);
    const juce::Image picture = RenderComponent(component);
    for (int y = 0; y < 20; ++y)
    {
        for (const int x : {0, 50, 99})
        {
            if (y < 2)
                EXPECT_GE(AlphaAt(picture, x, y), 250) << x << ", " << y;
            else
                EXPECT_EQ(AlphaAt(picture, x, y), 0) << x << ", " << y;
        }
    }
    EXPECT_TRUE(ComponentMatchesReferencePicture(component, "drawable-top-border"));
}

TEST(DrawablePictures, BorderOffsetInsetsTheFillAndLimitsTheRadius)
{
    // Radius 10 - 3 + 2 = 9 with the border drawn, limited to 7 (half the inner height) vertically.
    ADrawable drawable("inset");
    ReadInto(drawable,
             R"(bg-color="FF0000FF" border-offset="3" rounded-corners-size="10" border-thickness="2"
                border-color="FF000000")",
             {0, 0, 100, 20});
    const DrawableShape shape = drawable.GetShape();
    ASSERT_EQ(shape.mKind, DrawableShape::Kind::Path);
    EXPECT_EQ(shape.mPath.getBounds(), juce::Rectangle<float>(3, 3, 94, 14));
    EXPECT_TRUE(shape.mPath.contains(3.5f, 10.0f));
    EXPECT_TRUE(shape.mPath.contains(50.0f, 3.5f));
    EXPECT_FALSE(shape.mPath.contains(3.5f, 3.5f));
    EXPECT_FALSE(shape.mPath.contains(96.5f, 16.5f));
    // Without the border the radius is the corner size, limited the same way.
    drawable.SetBorder(false);
    EXPECT_EQ(drawable.GetShape().mPath.getBounds(), juce::Rectangle<float>(3, 3, 94, 14));
    drawable.SetBorder(true);

    PaintedComponent component = Host(100, 20, drawable);
    const juce::Image picture = RenderComponent(component);
    // The black border covers rows and columns 0 and 1; the blue fill starts at 3.
    for (const auto& [x, y] : {std::pair{2, 10}, {97, 10}, {50, 2}, {50, 17}})
        EXPECT_EQ(picture.getPixelAt(x, y).getBlue(), 0) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{50, 3}, {50, 16}, {50, 10}, {4, 10}, {95, 10}})
        EXPECT_EQ(picture.getPixelAt(x, y), juce::Colour(0xFF0000FFu)) << x << ", " << y;
    EXPECT_EQ(picture.getPixelAt(50, 0), juce::Colour(0xFF000000u));
    EXPECT_TRUE(ComponentMatchesReferencePicture(component, "drawable-border-offset"));
}

TEST(DrawablePictures, DashLengthFollowsTheScale)
{
    VelmoraContext context;
    context.mUIScale = 2.0f;
    DrawableLine line;
    line.SetContext(&context);
    ReadInto(line, R"(line-thickness="2" line-dash-length="4" line-color="FF000000" x1="0" y1="4" x2="64" y2="4")",
             {0, 0, 64, 8});
    PaintedComponent component = Host(64, 8, line);
    const juce::Image picture = RenderComponent(component);
    // 8 pixels drawn, 8 left out; 4 pixels thick around row 4.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(AlphaAt(picture, x, 4), (x / 8) % 2 == 0 ? 255 : 0) << x;
    EXPECT_EQ(AlphaAt(picture, 4, 1), 0);
    EXPECT_EQ(AlphaAt(picture, 4, 2), 255);
    EXPECT_EQ(AlphaAt(picture, 4, 5), 255);
    EXPECT_EQ(AlphaAt(picture, 4, 6), 0);
    EXPECT_TRUE(ComponentMatchesReferencePicture(component, "drawable-dashes-scale-2"));
}

TEST(DrawablePictures, GlowingTextGlowsAtATenthOfItsAlpha)
{
    ADrawable drawable("glow");
    ReadInto(drawable, R"(text="Glow" text-color="FFFF0000" text-glow="1" text-fontsize="16")", {0, 0, 60, 24});
    PaintedComponent component = Host(60, 24, drawable);
    Testing::PinTestFonts();

    juce::Image image(juce::Image::ARGB, 60, 24, true);
    MaskRecordingRenderer renderer(image);
    {
        juce::Graphics graphics(renderer);
        drawable.Paint(graphics);
    }
    ASSERT_TRUE(renderer.mMaskColour.has_value());
    EXPECT_EQ(*renderer.mMaskColour, juce::Colour(0xFFFF0000u).withAlpha(juce::uint8{26}));

    // The glow reaches beyond the glyphs, fainter than its own alpha.
    const juce::Image picture = RenderComponent(component);
    ADrawable plain("plain");
    ReadInto(plain, R"(text="Glow" text-color="FFFF0000" text-fontsize="16")", {0, 0, 60, 24});
    PaintedComponent plainComponent = Host(60, 24, plain);
    const juce::Image plainPicture = RenderComponent(plainComponent);
    int glowOnly = 0;
    for (int y = 0; y < 24; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            if (AlphaAt(plainPicture, x, y) != 0 || AlphaAt(picture, x, y) == 0)
                continue;
            ++glowOnly;
            EXPECT_LE(AlphaAt(picture, x, y), 26) << x << ", " << y;
        }
    }
    EXPECT_GT(glowOnly, 50);
    EXPECT_TRUE(ComponentMatchesReferencePicture(component, "drawable-text-glow"));
}

// Text that is not whole UTF-8 (a description's or a slot's may not be) draws a mark (U+FFFD) where
// each broken sequence was, exactly as its repaired form: the toolkit never sees the broken bytes,
// whose copy ran past the end of its buffer.
TEST(DrawablePictures, TextThatIsNotWholeUtf8DrawsReplacementMarks)
{
    Testing::PinTestFonts();
    const auto picture = [](const std::string& inText)
    {
        ADrawable drawable("text");
        ReadInto(drawable, R"(text="x" text-color="FFFF0000" text-fontsize="16")", {0, 0, 80, 24});
        drawable.SetText(inText);
        PaintedComponent component = Host(80, 24, drawable);
        return RenderComponent(component);
    };
    const auto drawnPixels = [](const juce::Image& inPicture)
    {
        int drawn = 0;
        for (int y = 0; y < inPicture.getHeight(); ++y)
            for (int x = 0; x < inPicture.getWidth(); ++x)
                drawn += AlphaAt(inPicture, x, y) != 0 ? 1 : 0;
        return drawn;
    };
    const std::string mark = "\xEF\xBF\xBD";
    const int cut = drawnPixels(picture("Cut"));
    EXPECT_GT(cut, 20);
    struct Case
    {
        std::string broken;
        std::string repaired;
    };
    const Case cases[] = {
        {"Cut\xF0", "Cut" + mark},
        {"\xFF\xFF"
         "ab",
         mark + mark + "ab"},
        {"Cu\xE2\x82", "Cu" + mark},
    };
    for (const Case& c : cases)
    {
        const juce::Image broken = picture(c.broken);
        EXPECT_TRUE(Testing::SamePicture(broken, picture(c.repaired))) << c.broken.size() << " bytes";
        EXPECT_GT(drawnPixels(broken), 0) << c.broken.size() << " bytes";
    }
}

TEST(DrawablePictures, AngularGradientSweepsClockwiseFromItsEndPoint)
{
    // Centre in the middle, start ray pointing up: a quarter turn is right, half below, three
    // quarters left.
    ADrawable drawable("dial");
    ReadInto(drawable,
             R"(bg-gradient="1" bg-gradient-type="angular" bg-gradient-direction="0.5,0.5,0.5,0"
                bg-gradient-color="0,FFFF0000;0.25,FF00FF00;0.5,FF0000FF;0.75,FFFFFF00;1,FFFF0000")",
             {0, 0, 40, 40});
    PaintedComponent component = Host(40, 40, drawable);
    const juce::Image picture = RenderComponent(component);
    const auto near = [](juce::Colour inActual, juce::uint32 inExpected)
    {
        const juce::Colour expected(inExpected);
        return std::abs(inActual.getRed() - expected.getRed()) <= 8 &&
               std::abs(inActual.getGreen() - expected.getGreen()) <= 8 &&
               std::abs(inActual.getBlue() - expected.getBlue()) <= 8 && inActual.getAlpha() == 255;
    };
    EXPECT_TRUE(near(picture.getPixelAt(35, 20), kGreen)) << picture.getPixelAt(35, 20).toDisplayString(true);
    EXPECT_TRUE(near(picture.getPixelAt(20, 35), kBlue)) << picture.getPixelAt(20, 35).toDisplayString(true);
    EXPECT_TRUE(near(picture.getPixelAt(4, 20), kYellow)) << picture.getPixelAt(4, 20).toDisplayString(true);
    EXPECT_TRUE(near(picture.getPixelAt(20, 3), kRed) || near(picture.getPixelAt(19, 3), kRed));
    EXPECT_TRUE(ComponentMatchesReferencePicture(component, "drawable-angular-gradient"));
}
