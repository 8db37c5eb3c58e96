// The older four-band EQ editor: its margins and grid, pins picked and dragged by the editor itself
// inside edit gestures, the element checks and the factory rows that choose it.

#include "jucevelmoralib/src/widgets/tavolaq1/DeprecatedParamEQ.h"
#include "jucevelmoralib/src/widgets/tavolaq1/LegacyInstrumentWidgets.h"

#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/widgets/curves/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::DeprecatedParamEQ;
using Testing::MakeMouseEvent;

namespace {

constexpr uint32_t kFirst = 100;

class LegacyParamEQs : public Testing::CurveFixture
{
protected:
    LegacyParamEQs()
    {
        for (uint32_t i = 0; i < 14; ++i)
            generator.mParams[kFirst + i].mValue = 0.5f;
        for (uint32_t on : {2u, 6u, 10u, 13u})
            generator.mParams[kFirst + on].mValue = 1.0f;
    }
    static std::string Xml(size_t inIds, const std::string& inAttributes = {})
    {
        return "<param-eq " + inAttributes + ">" + ParamList(kFirst, inIds) + "</param-eq>";
    }
    std::unique_ptr<DeprecatedParamEQ> Eq(const std::string& inAttributes = {}, int inWidth = 400, int inHeight = 200)
    {
        return MakeWith<DeprecatedParamEQ>(Xml(14, inAttributes), inWidth, inHeight);
    }
    static void Press(DeprecatedParamEQ& ioEq, juce::Point<int> inAt,
                      juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioEq.mouseDown(MakeMouseEvent(ioEq, inAt.toFloat(), inMods, inAt.toFloat()));
    }
    static void Drag(DeprecatedParamEQ& ioEq, juce::Point<int> inFrom, juce::Point<int> inTo,
                     juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioEq.mouseDrag(MakeMouseEvent(ioEq, inTo.toFloat(), inMods, inFrom.toFloat()));
    }
    static void Release(DeprecatedParamEQ& ioEq, juce::Point<int> inAt)
    {
        ioEq.mouseUp(MakeMouseEvent(ioEq, inAt.toFloat(), juce::ModifierKeys(), inAt.toFloat()));
    }
    // Bands spread along the axis so that every pin stands alone.
    void SpreadBands()
    {
        generator.mParams[kFirst + 0].mValue = 0.1f;
        generator.mParams[kFirst + 3].mValue = 0.35f;
        generator.mParams[kFirst + 7].mValue = 0.6f;
        generator.mParams[kFirst + 11].mValue = 0.9f;
    }
    static std::vector<std::string> Texts(const std::vector<DeprecatedParamEQ::Label>& inLabels)
    {
        std::vector<std::string> texts;
        for (const auto& label : inLabels)
            texts.push_back(label.mText);
        return texts;
    }
};

} // namespace

TEST_F(LegacyParamEQs, TheGridSetsTheMarginsLabelsAndLines)
{
    auto eq = Eq();
    EXPECT_EQ(eq->GetMargins(), (std::array<int, 4>{35, 14, 10, 5}));
    EXPECT_EQ(eq->GetGridColour(), juce::Colour(0x80000000u)) << "the colour at alpha 0x80";
    EXPECT_EQ(Texts(eq->FrequencyLabels()),
              (std::vector<std::string>{"12Hz", "23.5", "46.2", "90.7", "178.1", "349.6", "686.2", "1.3K", "2.6K",
                                        "5.1K", "10.1K", "20K"}));
    ASSERT_EQ(eq->GridLineXs().size(), 10u) << "eleven intervals, no line at either end";
    EXPECT_EQ(eq->GridLineXs().front(), 67);
    EXPECT_EQ(eq->FrequencyLabels().front().mBox, juce::Rectangle<int>(19, 192, 33, 8));
    EXPECT_EQ(eq->FrequencyLabels().back().mBox, juce::Rectangle<int>(390 - 12 - 16, 192, 43, 8));
    // -20, 0 and +20 dB over a plot of 181 pixels from y 5; labels at every step up to +-40.
    EXPECT_EQ(eq->DbLineYs(), (std::vector<int>{140, 95, 50}));
    EXPECT_EQ(Texts(eq->DbLabels()), (std::vector<std::string>{"-40 db", "-20 db", "0 db", "20 db", "40 db"}));
    EXPECT_EQ(eq->DbLabels()[2].mBox, juce::Rectangle<int>(0, 91, 31, 8));

    // Three lines a side: 13 dB steps, labels at 40 j / 3 cut toward minus infinity.
    auto three = Eq(R"(dB-lines="3")");
    EXPECT_EQ(Texts(three->DbLabels()),
              (std::vector<std::string>{"-40 db", "-26.7 db", "-13.4 db", "0 db", "13.3 db", "26.6 db", "40 db"}));
    ASSERT_EQ(three->DbLineYs().size(), 5u);
    EXPECT_EQ(three->DbLineYs()[3], static_cast<int>(std::floor(186.0 - 53.0 * 181.0 / 80.0))) << "+13 dB";

    auto bare = Eq(R"(draw-grid="0")");
    EXPECT_EQ(bare->GetMargins(), (std::array<int, 4>{0, 0, 1, 1}));
}

// Narrower or lower than the grid's margins (a GUI description may say so): painted without a frame
// of negative size, which JUCE asserts on.
TEST_F(LegacyParamEQs, AnEditorSmallerThanItsMarginsPaintsWithoutAssertions)
{
    for (const auto& [width, height] : {std::pair{20, 200}, std::pair{400, 10}, std::pair{1, 1}})
    {
        auto eq = Eq({}, width, height);
        Testing::JuceAssertionCapture assertions;
        EXPECT_TRUE(Testing::RenderComponent(*eq).isValid()) << width << " x " << height;
        EXPECT_EQ(assertions.Failures(), std::vector<std::string>{}) << width << " x " << height;
    }
}

TEST_F(LegacyParamEQs, WithoutTheGridNothingIsDrawnBelowTheCurve)
{
    // Everything flat: the curve and the pins sit in the middle, so the bottom rows show only the labels.
    const auto bottomPixels = [](DeprecatedParamEQ& ioEq)
    {
        const juce::Image image = Testing::RenderComponent(ioEq);
        int drawn = 0;
        for (int y = image.getHeight() - 10; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                drawn += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return drawn;
    };
    auto grid = Eq(R"(color="FFFFFFFF")");
    auto bare = Eq(R"(color="FFFFFFFF" draw-grid="0")");
    EXPECT_GT(bottomPixels(*grid), 50);
    EXPECT_EQ(bottomPixels(*bare), 0);
}

TEST_F(LegacyParamEQs, APressPicksTheNearestPinThatIsOn)
{
    SpreadBands();
    // An even plot height puts the pins on whole pixels.
    auto eq = Eq({}, 400, 201);
    const juce::Point<int> pin = eq->PinCentre(1);
    ASSERT_EQ(pin.y, 96);
    struct Case
    {
        juce::Point<int> mOffset;
        int mPin;
    };
    // Without a pin image a squared distance up to 3 x point size (30) hits.
    for (const Case& c : {Case{{5, 2}, 2}, Case{{5, 3}, -1}, Case{{0, -5}, 2}, Case{{0, 6}, -1}, Case{{-3, 4}, 2}})
    {
        Press(*eq, pin + c.mOffset);
        EXPECT_EQ(eq->GetSelectedPin(), c.mPin) << c.mOffset.toString();
        Release(*eq, pin);
    }

    // Two pins on one place: the lower band wins; a band that is off cannot be picked.
    generator.mParams[kFirst + 7].mValue = 0.35f;
    eq->UpdateFromParam(static_cast<int>(kFirst + 7));
    ASSERT_EQ(eq->PinCentre(2), pin);
    Press(*eq, pin);
    EXPECT_EQ(eq->GetSelectedPin(), 2);
    Release(*eq, pin);
    generator.mParams[kFirst + 6].mValue = 0.0f;
    eq->UpdateFromParam(static_cast<int>(kFirst + 6));
    Press(*eq, pin);
    EXPECT_EQ(eq->GetSelectedPin(), 3);
}

TEST_F(LegacyParamEQs, ADragIsOneGestureThatWritesFrequencyThenGain)
{
    SpreadBands();
    auto eq = Eq();
    const juce::Point<int> pin = eq->PinCentre(1);
    generator.mWrites.clear();
    Press(*eq, pin);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 103", "begin 104", "begin 105"}));
    ASSERT_EQ(generator.mWrites.size(), 2u) << "the press is applied as a first step";
    EXPECT_EQ(generator.mWrites[0].rfind("value 103 ", 0), 0u);
    EXPECT_NEAR(WritesTo(kFirst + 3)[0], 0.35f, 0.01f);
    EXPECT_NEAR(WritesTo(kFirst + 4)[0], 1.0f - 90.0f / 181.0f, 1e-5f);
    Drag(*eq, pin, {1000, -1000});
    EXPECT_EQ(WritesTo(kFirst + 3).back(), 1.0f) << "past the right edge: 20000 Hz";
    EXPECT_EQ(WritesTo(kFirst + 4).back(), 1.0f) << "past the top: +20 dB";
    Release(*eq, {1000, -1000});
    EXPECT_EQ(generator.mGestures,
              (std::vector<std::string>{"begin 103", "begin 104", "begin 105", "end 103", "end 104", "end 105"}));
    EXPECT_EQ(eq->GetSelectedPin(), -1);

    // A shelf has no Q in its gesture.
    generator.mGestures.clear();
    const juce::Point<int> shelf = eq->PinCentre(3);
    Press(*eq, shelf);
    Release(*eq, shelf);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 111", "begin 112", "end 111", "end 112"}));
}

TEST_F(LegacyParamEQs, APopupDragMovesOnlyTheQOfAPeak)
{
    SpreadBands();
    auto eq = Eq();
    const juce::Point<int> peak = eq->PinCentre(2);
    generator.mWrites.clear();
    Press(*eq, peak, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 109 0.500000"})) << "the press keeps the Q";
    Drag(*eq, peak, peak + juce::Point<int>(0, -40), juce::ModifierKeys::rightButtonModifier);
    EXPECT_NEAR(WritesTo(kFirst + 9).back(), 0.5f + 40.0f / 181.0f, 1e-5f);
    Release(*eq, peak);

    // Ctrl on a shelf: the gesture opens and closes, nothing is written.
    generator.mWrites.clear();
    generator.mGestures.clear();
    const juce::Point<int> shelf = eq->PinCentre(0);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    Press(*eq, shelf, ctrl);
    Drag(*eq, shelf, shelf + juce::Point<int>(30, -40), ctrl);
    Release(*eq, shelf);
    EXPECT_TRUE(generator.mWrites.empty());
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 100", "begin 101", "end 100", "end 101"}));
}

TEST_F(LegacyParamEQs, ADisabledEditorIgnoresTheMouseAndOpenGesturesAlwaysEnd)
{
    SpreadBands();
    DeclarativeUI::SmartComponent parent("P");
    auto eq = Eq();
    parent.addAndMakeVisible(*eq);
    const juce::Point<int> pin = eq->PinCentre(0);
    parent.setEnabled(false);
    Press(*eq, pin);
    EXPECT_EQ(eq->GetSelectedPin(), -1);
    EXPECT_TRUE(generator.mGestures.empty());
    EXPECT_TRUE(generator.mWrites.empty());

    eq->SetReactToMouseWhenDisabled(true);
    Press(*eq, pin);
    EXPECT_EQ(eq->GetSelectedPin(), 1);
    eq->SetReactToMouseWhenDisabled(false);
    generator.mWrites.clear();
    Drag(*eq, pin, pin + juce::Point<int>(20, 0));
    EXPECT_TRUE(generator.mWrites.empty());
    Release(*eq, pin);
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"begin 100", "begin 101", "end 100", "end 101"}));
    parent.removeChildComponent(eq.get());

    // An editor deleted in the middle of a drag ends its gesture too.
    parent.setEnabled(true);
    Press(*eq, pin);
    generator.mGestures.clear();
    eq.reset();
    EXPECT_EQ(generator.mGestures, (std::vector<std::string>{"end 100", "end 101"}));
}

TEST_F(LegacyParamEQs, RangesComeFromTheElement)
{
    auto ranged = Eq(R"(min2="100" max2="1000" min3="500" max3="400")");
    EXPECT_NEAR(ranged->FreqValueToHz(1, 0.5f), 190.0f, 0.01f);
    EXPECT_NEAR(ranged->FreqValueToHz(2, 0.5f), 2018.0f, 0.01f) << "a minimum above its maximum is no range";
    // From 20 Hz the values start at the next breakpoint, on a ratio of 1000.
    auto display = Eq(R"(min-freq="20" max-freq="20000")");
    EXPECT_NEAR(display->FreqValueToHz(0, 0.0f), 130.105f, 0.001f);
    EXPECT_EQ(display->FreqValueToX(0, 0.0f), 131);
    EXPECT_EQ(Texts(display->FrequencyLabels()).front(), "20Hz");
    // A display range at the top of the breakpoint table still reads inside it.
    auto high = Eq(R"(min-freq="13000" max-freq="30000")");
    EXPECT_TRUE(std::isfinite(high->FreqValueToHz(0, 0.5f)));
    EXPECT_TRUE(std::isfinite(high->GetCurvePath().getBounds().getY()));
}

TEST_F(LegacyParamEQs, TheElementIsChecked)
{
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    const std::string halfRange = "One of the attributes (freq-min or freq-max) is not defined";
    // Whole numbers as atoi reads the text: the number it starts with, a text constant's name none.
    shared.GetStringConstants()["LOW"] = "20";
    for (const Case& c : {
             Case{Xml(13), "[DeprecatedParamEQ] E: 14 parameters are needed, 13 given"},
             Case{Xml(14, R"(min-freq="20")"), halfRange},
             Case{Xml(14, R"(max-freq="20000")"), halfRange},
             Case{Xml(14, R"(min-freq="0" max-freq="20000")"),
                  "[DeprecatedParamEQ] E: min-freq must be at least 1 and max-freq at least twice min-freq"},
             Case{Xml(14, R"(min-freq="1000" max-freq="1500")"),
                  "[DeprecatedParamEQ] E: min-freq must be at least 1 and max-freq at least twice min-freq"},
             Case{Xml(14, R"(dB-lines="0")"), "[DeprecatedParamEQ] E: dB-lines must not be 0"},
             Case{Xml(14, R"(freq-lines="0")"), "[DeprecatedParamEQ] E: freq-lines must not be 0"},
             Case{Xml(14, R"(pin-image="nowhere.png")"), "Can't find image nowhere.png for param-eq "},
             Case{Xml(14, R"(freq-lines="-1" dB-lines="-1")"), ""},
             Case{Xml(14, R"(dB-lines="0px")"), "[DeprecatedParamEQ] E: dB-lines must not be 0"},
             Case{Xml(14, R"(min-freq="1000Hz" max-freq="1500Hz")"),
                  "[DeprecatedParamEQ] E: min-freq must be at least 1 and max-freq at least twice min-freq"},
             Case{Xml(14, R"(min-freq="LOW" max-freq="20000")"),
                  "[DeprecatedParamEQ] E: min-freq must be at least 1 and max-freq at least twice min-freq"},
             Case{Xml(14, R"(min-freq="20 Hz" max-freq="20000.5")"), ""},
         })
        EXPECT_EQ(CreateError<DeprecatedParamEQ>(c.mXml), c.mError) << c.mXml;
}

TEST_F(LegacyParamEQs, SecondarySlotsOfTheOlderInstrumentBuildTheFourBandEditor)
{
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(Xml(14))));
    const auto& node = *documents.back()->GetFirstElement();
    struct Case
    {
        int32_t mSlot;
        std::string mInstrument;
        bool mLegacy;
    };
    for (const Case& c :
         {Case{1, "Tavola Q", true}, Case{3, "Tavola Q", true}, Case{0, "Tavola Q", false}, Case{1, "Tavola", false}})
    {
        DeclarativeUI::SShared slot(nullptr, c.mSlot, &generator, Velmora::Testing::NoParamNames());
        const auto widget = DeclarativeUI::CreateLegacyInstrumentWidget(node, "param-eq", "E", slot, c.mInstrument);
        EXPECT_EQ(dynamic_cast<DeprecatedParamEQ*>(widget.get()) != nullptr, c.mLegacy)
            << c.mSlot << " " << c.mInstrument;
    }
}

TEST_F(LegacyParamEQs, Picture)
{
    SpreadBands();
    generator.mParams[kFirst + 1].mValue = 0.7f;
    generator.mParams[kFirst + 8].mValue = 0.2f;
    generator.mParams[kFirst + 9].mValue = 0.8f;
    generator.mParams[kFirst + 12].mValue = 0.6f;
    generator.mParams[kFirst + 6].mValue = 0.0f;
    auto eq = Eq(R"(color="FFF0C040" freq-lines="4")", 240, 120);
    eq->GetNormalDrawable().GetForeground().SetColour(juce::Colour(0xFF40A0F0u));
    Testing::PaintedComponent panel(240, 120,
                                    [](juce::Graphics& ioGraphics) { ioGraphics.fillAll(juce::Colour(0xFF181818u)); });
    panel.addAndMakeVisible(*eq);
    EXPECT_TRUE(Testing::MatchesReferencePicture(Testing::RenderComponent(panel), "legacy-param-eq"));
    panel.removeChildComponent(eq.get());
}
