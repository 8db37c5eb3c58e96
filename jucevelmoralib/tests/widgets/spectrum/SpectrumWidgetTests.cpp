// The spectrum widget: creation checks, attributes and slots, pulling on the real stream record,
// the curve geometry and the dB range.

#include "jucevelmoralib/src/widgets/spectrum/Spectrum.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class SpectrumWidget : public Testing::DisplayFixture
{
protected:
    SpectrumWidget()
    {
        first.SetRate(48000.0f);
        second.SetRate(48000.0f);
        SetStreamParam(10, &first);
        SetStreamParam(11, &second);
        generator.mParams[12] = Testing::FakeParameter("P");
    }

    std::unique_ptr<Spectrum> One(const std::string& inAttributes = {}, int inWidth = 400)
    {
        auto spectrum = Make<Spectrum>("<spectrum param=\"10\" " + inAttributes + "/>", inWidth, 320);
        if (spectrum != nullptr)
        {
            spectrum->SetShowingOverride(true);
            spectrum->LayoutChildren();
        }
        return spectrum;
    }

    std::unique_ptr<Spectrum> Two(const std::string& inAttributes = {})
    {
        auto spectrum = Make<Spectrum>("<spectrum " + inAttributes +
                                           R"(><multiple_params param="10"/><multiple_params param="11"/></spectrum>)",
                                       400, 320);
        spectrum->SetShowingOverride(true);
        spectrum->LayoutChildren();
        return spectrum;
    }

    void Play(WrapperLib::FeedbackStream& ioStream, Spectrum& ioSpectrum, const std::vector<float>& inSamples)
    {
        for (size_t at = 0; at < inSamples.size(); at += 4096)
        {
            const size_t count = std::min<size_t>(4096, inSamples.size() - at);
            ASSERT_EQ(ioStream.Push(inSamples.data() + at, count), count);
            ioSpectrum.timerCallback();
        }
    }

    WrapperLib::FeedbackStream first;
    WrapperLib::FeedbackStream second;
};

TEST_F(SpectrumWidget, CreationRefusesWhatCannotBeShown)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<spectrum/>", "M: Stream parameter ID is mandatory."},
        {R"(<spectrum param="12"/>)", "Spectrum : P param must be a stream data."},
        {R"(<spectrum param="10" alpha-mapping-order="0"/>)",
         "M: Exponential mapping can't have 0 order (not defined)"},
        {R"(<spectrum param="10" window-size-samples="12000"/>)",
         "M: Parameter window-size-samples must be a power of two."},
        {R"(<spectrum param="10" window-size-samples="0"/>)",
         "M: Parameter window-size-samples must be a power of two."},
        {R"(<spectrum param="10" frequency-axis="bark"/>)",
         "M: Parameter frequency-axis has unknown value: bark. Can only be log or lin"},
        {R"(<spectrum param="10" overlap-factor="4" hop-size-ms="20"/>)",
         "M: hop-size and overlap-factor are exclusive."},
        {R"(<spectrum param="10" overlap-factor="0.5"/>)", "M: overlap-factor must be at least 1."},
        {R"(<spectrum param="10" display-mode="bars"/>)",
         "M: Parameter display-mode has unknown value: bars. Can only be curve, curve-gradient or gradient"},
        {R"(<spectrum param="10" padding-ratio="0.5"/>)", "M: padding-ratio must be below 0.5"},
        {R"(<spectrum param="10" db-lines-interval="0"/>)",
         "M: Attribute db-lines-interval has value: 0, it must be at least 1"},
        // The first wrong attribute in reading order is the one named.
        {R"(<spectrum param="10" window-size-samples="12000" frequency-axis="bark"/>)",
         "M: Parameter window-size-samples must be a power of two."},
        {R"(<spectrum param="10" overlap-factor="4" hop-size-ms="20" display-mode="bars"/>)",
         "M: hop-size and overlap-factor are exclusive."},
        {R"(<spectrum param="10" window-size-samples="4096" display-mode="plain-curve-outlined"/>)", ""},
        {R"(<spectrum param="10" overlap-factor="4" hop-size-ms="0"/>)", ""},
        // A window no transform is made for leaves the display idle.
        {R"(<spectrum param="10" window-size-samples="1099511627776"/>)", ""},
    };
    for (const auto& [xml, error] : cases)
        EXPECT_EQ(BuildError(xml), error) << xml;
    EXPECT_EQ(BuildErrorSource(R"(<spectrum param="10" frequency-axis="bark"/>)"),
              "jucevelmoralib/src/widgets/Spectrum");
    EXPECT_EQ(BuildErrorSource(R"(<spectrum param="12"/>)"), "jucevelmoralib/src/widgets/Spectrum");
}

TEST_F(SpectrumWidget, ColoursComeFromNumberedAttributesForSeveralStreams)
{
    auto one = One(R"(spectrum-color="FF112233" spectrum-outline-color="FF445566")");
    EXPECT_EQ(one->GetSpectrumColour(0), juce::Colour(0xFF112233u));
    EXPECT_EQ(one->GetOutlineColour(0), juce::Colour(0xFF445566u));

    auto two = Two(R"(spectrum-color="FF112233" spectrum-color-2="FF00FF00")");
    EXPECT_EQ(two->GetSpectrumColour(0), juce::Colour(0xFFFFE4C4u));
    EXPECT_EQ(two->GetSpectrumColour(1), juce::Colour(0xFF00FF00u));
}

TEST_F(SpectrumWidget, SlotsSetColoursAndRangesAndIgnoreStreamsOutOfRange)
{
    auto spectrum = Two();
    Testing::CallSlot<void(const std::string&, int)>(*spectrum, "SetSpectrumColorForIndex", std::string("FF00FF00"), 2);
    EXPECT_EQ(spectrum->GetSpectrumColour(1), juce::Colour(0xFF00FF00u));
    Testing::CallSlot<void(const std::string&, int)>(*spectrum, "SetSpectrumOutlineColorForIndex",
                                                     std::string("0xFF0000FF"), 1);
    EXPECT_EQ(spectrum->GetOutlineColour(0), juce::Colour(0xFF0000FFu));
    for (const int outside : {0, 3, -1})
    {
        Testing::CallSlot<void(const std::string&, int)>(*spectrum, "SetSpectrumColorForIndex", std::string("FF000000"),
                                                         outside);
        Testing::CallSlot<void(int, int)>(*spectrum, "DisplaySpectrum", outside, 0);
    }
    EXPECT_EQ(spectrum->GetSpectrumColour(1), juce::Colour(0xFF00FF00u));
    EXPECT_TRUE(spectrum->GetAnalysis().IsStreamVisible(0));
    EXPECT_TRUE(spectrum->GetAnalysis().IsStreamVisible(1));

    // The text is read as far as it is hexadecimal; text that does not start with a digit is no colour.
    const std::pair<std::string, juce::uint32> texts[] = {{"FF00FF00 green", 0xFF00FF00u},
                                                          {"  0xff0000ff,", 0xFF0000FFu},
                                                          {"1FF112233", 0xFF112233u},
                                                          {"zz", 0x00FFFFFFu}};
    for (const auto& [text, colour] : texts)
    {
        Testing::CallSlot<void(const std::string&)>(*spectrum, "SetSpectrumColor", text);
        EXPECT_EQ(spectrum->GetSpectrumColour(0), juce::Colour(colour)) << text;
        EXPECT_EQ(spectrum->GetSpectrumColour(1), juce::Colour(colour)) << text;
    }

    Testing::CallSlot<void(int, int)>(*spectrum, "DisplaySpectrum", 2, 0);
    EXPECT_FALSE(spectrum->GetAnalysis().IsStreamVisible(1));

    Testing::CallSlot<void(int, int)>(*spectrum, "SetdBScale", -90, 6);
    EXPECT_EQ(spectrum->GetMinDb(), -90.0f);
    EXPECT_EQ(spectrum->GetMaxDb(), 6.0f);
    // An empty range keeps the last one.
    Testing::CallSlot<void(int, int)>(*spectrum, "SetdBScale", -20, -20);
    EXPECT_EQ(spectrum->GetMinDb(), -90.0f);
    EXPECT_EQ(spectrum->GetMaxDb(), 6.0f);
}

TEST_F(SpectrumWidget, TicksPullTheStreamIntoOneLevelPerPoint)
{
    auto spectrum = One(R"(min-frequency="20" max-frequency="20000" padding-ratio="0.25")");
    ASSERT_EQ(spectrum->GetAnalysis().GetNumPoints(), 200u);
    ASSERT_TRUE(spectrum->GetAnalysis().IsSetUp());
    EXPECT_EQ(spectrum->GetAnalysis().GetGridLineX().size(), 27u);
    Play(first, *spectrum, Testing::Sine(1000.0 * 48000.0 / 16384.0, 48000.0, 16384 * 3));
    EXPECT_EQ(first.GetAvailable(), 0u);
    ASSERT_TRUE(spectrum->GetAnalysis().IsCurveActive(0));
    const auto& curve = spectrum->GetAnalysis().GetCurveDb(0);
    EXPECT_NEAR(*std::max_element(curve.begin(), curve.end()), -6.02f, 0.1f);

    // Not showing: nothing is taken.
    spectrum->SetShowingOverride(false);
    const auto more = Testing::Sine(100.0, 48000.0, 2000);
    first.Push(more.data(), more.size());
    spectrum->timerCallback();
    EXPECT_EQ(first.GetAvailable(), 2000u);
}

TEST_F(SpectrumWidget, ARecordWithoutRateWaitsForOne)
{
    WrapperLib::FeedbackStream silent;
    SetStreamParam(13, &silent);
    auto spectrum = Make<Spectrum>(R"(<spectrum param="13"/>)", 400, 320);
    spectrum->SetShowingOverride(true);
    spectrum->LayoutChildren();
    EXPECT_FALSE(spectrum->GetAnalysis().IsSetUp());
    spectrum->timerCallback();
    silent.SetRate(44100.0f);
    spectrum->UpdateFromParam(13);
    EXPECT_TRUE(spectrum->GetAnalysis().IsSetUp());
    EXPECT_EQ(spectrum->GetAnalysis().GetNumPoints(), 400u);
}

TEST_F(SpectrumWidget, CurveGeometryMapsTheRangeOntoTheHeightAndAutoScales)
{
    auto spectrum = One(R"(min-db="-160" max-db="0" display-mode="plain-curve")");
    Play(first, *spectrum, Testing::Sine(1000.0 * 48000.0 / 16384.0, 48000.0, 16384 * 3));
    spectrum->BuildCurveGeometry(0, 320.0f);
    const auto& points = spectrum->GetCurvePoints(0);
    const auto& curve = spectrum->GetAnalysis().GetCurveDb(0);
    ASSERT_EQ(points.size(), curve.size());
    for (size_t j = 0; j < points.size(); ++j)
    {
        EXPECT_EQ(points[j].x, static_cast<float>(j));
        EXPECT_NEAR(points[j].y, (std::clamp(curve[j], -160.0f, 0.0f) + 160.0f) * 2.0f, 1e-3f) << j;
    }
    // The area closes along the bottom edge.
    const auto& polygon = spectrum->GetFillPolygon(0);
    ASSERT_EQ(polygon.size(), 2 * points.size() + 4);
    EXPECT_EQ(polygon[polygon.size() - 4], static_cast<float>(points.size()));
    EXPECT_EQ(polygon.back(), 0.0f);

    auto scaled = One(R"(db-auto-scale="true" min-db="-20" max-db="-10")");
    EXPECT_EQ(scaled->GetGridRange(), (std::pair<float, float>{-180.0f, -220.0f}));
    Play(first, *scaled, Testing::Sine(1000.0 * 48000.0 / 16384.0, 48000.0, 16384 * 3));
    scaled->BuildCurveGeometry(0, 320.0f);
    const auto& levels = scaled->GetAnalysis().GetCurveDb(0);
    EXPECT_FLOAT_EQ(scaled->GetMaxDb(), *std::max_element(levels.begin(), levels.end()));
    EXPECT_FLOAT_EQ(scaled->GetMinDb(), std::max(*std::min_element(levels.begin(), levels.end()), -280.0f));
    scaled->ResetAutoScale();
    EXPECT_EQ(scaled->GetGridRange(), (std::pair<float, float>{-180.0f, -220.0f}));
}

TEST_F(SpectrumWidget, GridLinesAreAsThickAsOneDevicePixel)
{
    auto spectrum = One(R"(display-amplitude-labels="false")");
    VelmoraContext context;
    context.mRenderScale = 2.0f; // device pixels per unit
    context.mUIScale = 1.5f;     // the GUI's scale, which the spectrum's lines do not follow
    spectrum->SetContext(&context);
    Testing::GLRecorder recorder;
    spectrum->RenderOpenGLWithinParentContext();
    std::vector<float> widths;
    std::vector<float> heights;
    for (const auto& quad : recorder.mDrawnVertices)
        if (quad.size() == 8)
        {
            widths.push_back(quad[2] - quad[0]);
            heights.push_back(quad[5] - quad[1]);
        }
    ASSERT_FALSE(widths.empty());
    const auto is = [](float inValue, float inWanted) { return std::abs(inValue - inWanted) < 1e-3f; };
    // dB lines one device pixel high, frequency lines one wide, label lines two.
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_TRUE(is(heights[i], 2.0f) || is(widths[i], 2.0f) || is(widths[i], 4.0f))
            << widths[i] << " x " << heights[i];
    EXPECT_TRUE(std::any_of(widths.begin(), widths.end(), [&](float inWidth) { return is(inWidth, 4.0f); }));
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](float inHeight) { return is(inHeight, 2.0f); }));
}

TEST_F(SpectrumWidget, LabelsAndTheOpenGLGridAndCurveMatchTheirPictures)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    constexpr int kWidth = 160;
    constexpr int kHeight = 96;
    auto made = Make<Spectrum>(R"(<spectrum param="10" min-frequency="20" max-frequency="20000" min-db="-96" )"
                               R"(max-db="0" db-lines-interval="24" spectrum-color="FF40C0FF" grid-color="FF505050"/>)",
                               kWidth, kHeight);
    ASSERT_NE(made, nullptr);
    made->SetShowingOverride(true);
    made->LayoutChildren();
    Play(first, *made, Testing::Sine(1000.0 * 48000.0 / 16384.0, 48000.0, 16384 * 3));
    ASSERT_TRUE(made->GetAnalysis().IsCurveActive(0));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*made, "spectrum-labels"));

    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    made->setBounds(0, 0, kWidth, kHeight);
    const std::optional<juce::Image> picture = Testing::RenderWidgetFrame(std::move(made), kWidth, kHeight);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    EXPECT_TRUE(Testing::MatchesReferencePicture(*picture, "spectrum"));
}

} // namespace
