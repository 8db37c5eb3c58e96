// What the paint hooks of a composition draw, and in which order: the ghost span over a bar that
// records it, the ghost's repaints, the switch image in place of the view, and one picture each
// of a switched-on magnetic fader switch and of a knob with the amount, a fader and the secondary
// value.

#include "jucevelmoralib/tests/widgets/SliderInterplaySupport.h"

#include "jucevelmoralib/src/widgets/sliders/SliderCompositions.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;

namespace {

using Testing::SliderInterplay;

// A bar that records the spans the features ask it to paint.
class SpanRecordingBar : public SoftBar
{
public:
    using SoftBar::SoftBar;

    void PaintValueSpan(juce::Graphics&, juce::Colour inColour, juce::Colour, bool, float inFrom,
                        float inLength) override
    {
        std::ostringstream text;
        text << inColour.toDisplayString(true) << " " << inFrom << " " << inLength;
        mSpans.push_back(text.str());
    }

    std::vector<std::string> mSpans;
};

class SliderPaintInterplay : public SliderInterplay
{
protected:
    SliderPaintInterplay() { generator.mParams[1] = {"Main", {}, 0.7f, 0.5f}; }

    template <class Composition> std::unique_ptr<Composition> Recorded(const std::string& inAttributes = {})
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
            xml_tools::ParseString("<softbar param=\"1\" fader-size=\"10\" " + inAttributes + "/>")));
        auto slider = BuildComposedSlider(&SliderCompositionDetail::Allocate<Composition>,
                                          *documents.back()->GetFirstElement(), "s", nullptr, shared);
        slider->setBounds(0, 0, 100, 200);
        // The view's own value is left out: only the features' spans are recorded.
        slider->mDisplayState = 1;
        return std::unique_ptr<Composition>(dynamic_cast<Composition*>(slider.release()));
    }
    template <class Composition> std::vector<std::string> SpansAfterGhost(Composition& ioSlider, float inGhost)
    {
        ioSlider.mSpans.clear();
        ioSlider.SetGhostValue(inGhost);
        juce::Image image(juce::Image::ARGB, 100, 200, true);
        juce::Graphics graphics(image);
        ioSlider.Paint(graphics);
        return ioSlider.mSpans;
    }

    // A 16 x 16 image with a coloured 4 x 4 square in each corner, transparent elsewhere.
    std::string WriteCornerImage(const std::string& inName)
    {
        juce::Image image(juce::Image::ARGB, 16, 16, true);
        const juce::uint32 corners[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
        const juce::Point<int> origins[] = {{0, 0}, {12, 0}, {0, 12}, {12, 12}};
        for (int i = 0; i < 4; ++i)
            image.clear({origins[i].x, origins[i].y, 4, 4}, juce::Colour(corners[i]));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        std::ofstream(mRoot / inName, std::ios::binary)
            .write(static_cast<const char*>(stream.getData()), static_cast<std::streamsize>(stream.getDataSize()));
        return inName;
    }
};

using GhostBar = SliderComposer<SpanRecordingBar, Ghost, WithGhost>;
using GhostFaderBar = SliderComposer<SpanRecordingBar, GhostFader, WithGhost, WithFader, WithDiscretization>;

TEST_F(SliderPaintInterplay, TheGhostSpansFromTheValueToTheGhost)
{
    using Spans = std::vector<std::string>;
    auto ghost = Recorded<GhostBar>();
    EXPECT_EQ(SpansAfterGhost(*ghost, 0.0f), (Spans{"3FFFFFFF 0.7 -0.7"}));
    EXPECT_EQ(SpansAfterGhost(*ghost, 0.7f), (Spans{"3FFFFFFF 0.7 0"}));
    EXPECT_TRUE(SpansAfterGhost(*ghost, -1.0f).empty());
    // Reversed, from 1 - v.
    auto reversed = Recorded<GhostBar>(R"(reverse="true" ghost-color="80FF0000")");
    EXPECT_EQ(SpansAfterGhost(*reversed, 0.0f), (Spans{"80FF0000 0.3 -0.3"}));
    // Under the fader, with no ghost the fader still paints (and asks for no span).
    auto fader = Recorded<GhostFaderBar>(R"(fader-color="FF2060C0")");
    EXPECT_EQ(SpansAfterGhost(*fader, 0.0f), (Spans{"3FFFFFFF 0.7 -0.7"}));
    EXPECT_TRUE(SpansAfterGhost(*fader, -1.0f).empty());

    // Without a main parameter there is nothing to span from: no span and no throw.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<softbar mapping-min="0" mapping-max="1"/>)")));
    auto unbound = BuildComposedSlider(&SliderCompositionDetail::Allocate<GhostBar>,
                                       *documents.back()->GetFirstElement(), "s", nullptr, shared);
    unbound->setBounds(0, 0, 100, 200);
    unbound->mDisplayState = 1;
    auto& spans = dynamic_cast<GhostBar&>(*unbound);
    EXPECT_TRUE(SpansAfterGhost(spans, 0.5f).empty());
}

TEST_F(SliderPaintInterplay, OnlyTheGhostTagsRepaintOnANewGhostValue)
{
    // Twice on the slider, then twice through the entry its parameter controllers call: a value of
    // any bound parameter sets the ghost, -1 clears it.
    const std::pair<const char*, int> rows[] = {{"ghost", 4}, {"ghostfader", 4}, {"fader", 0}, {"magneticfader", 0}};
    for (const auto& [type, repaints] : rows)
    {
        auto slider = Matrix("softbar", type);
        int count = 0;
        slider->setVisible(true);
        slider->setCachedComponentImage(new Testing::RepaintCounter(count));
        count = 0;
        slider->SetGhostValue(0.0f);
        slider->SetGhostValue(0.0f);
        EXPECT_EQ(slider->mGhostValue, 0.0f) << type;
        IViewControlled& controlled = *slider;
        controlled.UpdateSecondaryValue(slider->GetMainParamId() + 1, 0.4f);
        EXPECT_EQ(slider->mGhostValue, 0.4f) << type;
        controlled.UpdateSecondaryValue(slider->GetMainParamId(), -1.0f);
        EXPECT_EQ(slider->mGhostValue, -1.0f) << type;
        EXPECT_EQ(count, repaints) << type;
        slider->setCachedComponentImage(nullptr);
    }
}

TEST_F(SliderPaintInterplay, ASwitchedOnSliderShowsTheStretchedImageInsteadOfTheView)
{
    const std::string image = WriteCornerImage("switch.png");
    for (const char* type : {"switch", "magneticswitch", "magneticfaderswitch"})
    {
        auto slider = Matrix("softbar", type, "switch-img=\"" + image + "\"");
        slider->setBounds(0, 0, 60, 20);
        generator.mParams[7].mValue = 1.0f;
        slider->UpdateFromParam(7);
        EXPECT_EQ(slider->mDisplayState, 1) << type;
        const auto picture = Testing::RenderComponent(*slider);
        // The corners of the image at the corners of the slider, whatever its proportions.
        EXPECT_EQ(picture.getPixelAt(1, 1).getARGB(), 0xFFFF0000u) << type;
        EXPECT_EQ(picture.getPixelAt(58, 1).getARGB(), 0xFF00FF00u) << type;
        EXPECT_EQ(picture.getPixelAt(1, 18).getARGB(), 0xFF0000FFu) << type;
        EXPECT_EQ(picture.getPixelAt(58, 18).getARGB(), 0xFFFFFF00u) << type;
        generator.mParams[7].mValue = 0.6f;
    }

    // Without an image a switched-on "switch" draws nothing at all.
    auto bare = Matrix("softbar", "switch");
    bare->setBounds(0, 0, 60, 20);
    generator.mParams[7].mValue = 1.0f;
    bare->UpdateFromParam(7);
    const auto picture = Testing::RenderComponent(*bare);
    for (int x = 0; x < 60; x += 7)
        for (int y = 0; y < 20; y += 5)
            EXPECT_EQ(picture.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(SliderPaintInterplay, TheSwitchsStatesAndSensitivityOverTheBar)
{
    for (const char* type : {"switch", "magneticfaderswitch"})
    {
        auto slider = Matrix("softbar", type, R"(switch-on-state="0.5")");
        const auto& feature = dynamic_cast<WithSwitch&>(*slider);
        EXPECT_FLOAT_EQ(feature.mOnValue, 0.5f) << type;
        EXPECT_FLOAT_EQ(feature.mOffValue, 1.0f) << type;
        // Built, the sensitivity is 0.15; the map's default says 0.0.
        EXPECT_FLOAT_EQ(feature.mSwitchSensitivity, 0.15f) << type;
        const auto& definition = slider->GetAttributesMap().GetAttribute("switch-sensitivity");
        EXPECT_FLOAT_EQ(JuceVelmoraLib::AttributeCast<float>(definition.mDefault), 0.0f) << type;
    }
}

TEST_F(SliderPaintInterplay, MagneticFaderSwitchPicture)
{
    const std::string image = WriteCornerImage("switch.png");
    auto slider = Matrix("curveslopeslider", "magneticfaderswitch",
                         "switch-img=\"" + image + "\" fader-color=\"FF3080F0\" fader-size=\"12\"");
    slider->setBounds(0, 0, 60, 60);
    slider->SetTextColour(juce::Colour(0xFF40C0F0u));
    // A rising curve is reversed: its switch reads 1 - value, so it is on at the raw value 0.
    generator.mParams[7].mValue = 0.0f;
    slider->UpdateFromParam(7);
    slider->InitAfterBuild();
    // The handle at the switch's end of the travel, the image over it, no curve.
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "magnetic-fader-switch-on"));
}

TEST_F(SliderPaintInterplay, DoubleModulationFaderKnobPicture)
{
    generator.mParams[1].mValue = 0.4f;
    generator.mParams[2].mValue = 0.8f;
    generator.mParams[5].mValue = 0.75f;
    auto slider = Matrix("softknob", "doublemodfader",
                         R"(fader-color="FFE0E0E0" fader-size="6" show-both-params="true" secondary-color="FFFF4040"
                            mod-color="FFE88723" center-color="FF404850")");
    slider->setBounds(0, 0, 80, 80);
    slider->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xFF303030u));
    slider->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40C0F0u));
    SetAssigning(*slider, true);
    slider->UpdateFromParam(5);
    slider->InitAfterBuild();
    // The knob, the amount around the value, the fader handle, the secondary value last.
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*slider, "double-modulation-fader-knob"));
}

} // namespace
