// The EQ spectrum widget: creation from parameter lists, the slots, engine curves and computed
// curves, the control points under the mouse, the fades, the OpenGL pass and the dB legend.

#include "jucevelmoralib/src/widgets/spectrum/EQSpectrum.h"

#include "jucevelmoralib/src/widgets/displays/VuMeters.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

using Testing::CallSlot;
using Testing::MakeMouseEvent;
using Testing::ValuesWrittenTo;

constexpr uint32_t kStream = 10;
constexpr uint32_t kEdited = 30;
constexpr uint32_t kHighPass = 41;
constexpr uint32_t kLowPass = 42;
// Force-eq roles 1 … 9, force-filter roles 51 … 54.
constexpr uint32_t kLowFreq = 1, kLowGain = 2, kLowCurve = 3, kBellFreq = 4, kBellGain = 5, kBellQ = 6, kHighFreq = 7,
                   kHighGain = 8, kHighCurve = 9;
constexpr uint32_t kLpFreq = 51, kLpRes = 52, kHpFreq = 53, kHpRes = 54;

MappingTools::PotardMappingVariant Range(float inMin, float inMax)
{
    MappingTools::PotardMappingVariant mapping;
    mapping.SetRange(inMin, inMax);
    return mapping;
}

// The force-eq role names by their parameter ids 1 … 9.
std::string BandName(uint32_t inId)
{
    static const char* const kNames[] = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                         "Bell Frequency",       "Bell Gain",       "Bell Q",
                                         "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    return kNames[inId - 1];
}

std::string Param(uint32_t inId, const std::string& inTitle)
{
    return "<multiple_params param=\"" + std::to_string(inId) + "\" title=\"" + inTitle + "\"/>";
}

const std::string kEqParams = Param(kStream, "Spectrum Stream 1") + Param(kLowFreq, "Low Shelf Frequency") +
                              Param(kLowGain, "Low Shelf Gain") + Param(kLowCurve, "Low Shelf Curve") +
                              Param(kBellFreq, "Bell Frequency") + Param(kBellGain, "Bell Gain") +
                              Param(kBellQ, "Bell Q") + Param(kHighFreq, "High Shelf Frequency") +
                              Param(kHighGain, "High Shelf Gain") + Param(kHighCurve, "High Shelf Curve");
const std::string kFilterParams = Param(kStream, "Spectrum Stream 1") + Param(kLpFreq, "Low Pass Frequency") +
                                  Param(kLpRes, "Low Pass Resonance") + Param(kHpFreq, "High Pass Frequency") +
                                  Param(kHpRes, "High Pass Resonance");
const std::string kHpLpParams = Param(kLowPass, "Low Pass Frequency") + Param(kStream, "Spectrum Stream 1") +
                                Param(kHighPass, "High Pass Frequency");

class EQSpectrumWidget : public Testing::DisplayFixture
{
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    EQSpectrumWidget()
    {
        stream.SetRate(48000.0f);
        SetStreamParam(kStream, &stream);
        SetStreamParam(11, &stream);
        for (const uint32_t id : {kLowFreq, kBellFreq, kHighFreq, kLpFreq, kHpFreq, kHighPass, kLowPass})
            Frequency(id, 0.5f);
        generator.mParams[kLowFreq].mValue = 0.0f;
        generator.mParams[kHighFreq].mValue = 1.0f;
        for (const uint32_t id : {kLowGain, kBellGain, kHighGain})
        {
            generator.mParams[id] = Testing::FakeParameter("Gain", {}, 0.5f, 0.5f);
            generator.mParams[id].mMapping = Range(-24.0f, 24.0f);
        }
        for (const uint32_t id : {kLowCurve, kBellQ, kHighCurve, kLpRes, kHpRes})
            generator.mParams[id] = Testing::FakeParameter("Shape", {}, 0.0f, 0.25f);
        generator.mParams[kEdited] = Testing::FakeParameter("Edited_Band", {"Low", "Bell", "High"});
        generator.mParams[20] = Testing::FakeParameter("Curve 1", {}, 0.0f, 0.0f, 4096);
        generator.mParams[21] = Testing::FakeParameter("Curve 2", {}, 0.0f, 0.0f, 4096);
        generator.mParams[22] = Testing::FakeParameter("Resolution");
        generator.mParams[22].mMapping = Range(0.0f, 2000.0f);
        generator.mStoreWrites = true;
    }

    // A frequency parameter over 20 Hz … 20 kHz, linear.
    void Frequency(uint32_t inId, float inValue)
    {
        generator.mParams[inId] = Testing::FakeParameter("Frequency", {}, inValue, 0.5f);
        generator.mParams[inId].mMapping = Range(20.0f, 20000.0f);
        generator.mParams[inId].mUnit = "Hz";
    }
    void SetPlain(uint32_t inId, float inPlain)
    {
        generator.mParams[inId].mValue = NormalisedPositionOf(generator.mParams[inId].mMapping, inPlain);
    }

    std::unique_ptr<EQSpectrum> Eq(const std::string& inType, const std::string& inParams,
                                   const std::string& inAttributes = {}, int inWidth = kWidth)
    {
        auto eq = Make<EQSpectrum>("<eq_spectrum filter-curve-type=\"" + inType +
                                       "\" nb-spectrum-streams=\"1\" min-frequency=\"20\" max-frequency=\"20000\" " +
                                       inAttributes + ">" + inParams + "</eq_spectrum>",
                                   inWidth, kHeight);
        if (eq != nullptr)
        {
            eq->SetShowingOverride(true);
            eq->LayoutChildren();
        }
        return eq;
    }

    std::unique_ptr<EQSpectrum> Feedback(const std::string& inAttributes = {})
    {
        return Eq("feedback", Param(kStream, "s") + Param(20, "a") + Param(21, "b") + Param(22, "r"),
                  "nb-filter-feedbacks=\"2\" " + inAttributes);
    }

    // The point's place on screen, in pixels from the top left.
    juce::Point<float> Screen(EQSpectrum& ioEq, size_t inPoint)
    {
        const auto point = ioEq.GetControlPoint(inPoint);
        return {point.x, std::abs(point.y - static_cast<float>(ioEq.getHeight()))};
    }

    void Press(EQSpectrum& ioEq, juce::Point<float> inAt,
               juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioEq.mouseDown(MakeMouseEvent(ioEq, inAt, inMods, inAt));
        pressed = inAt;
    }
    void Drag(EQSpectrum& ioEq, juce::Point<float> inBy,
              juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioEq.mouseDrag(MakeMouseEvent(ioEq, pressed + inBy, inMods, pressed));
    }

    void SendCurve(EQSpectrum& ioEq, uint32_t inId, const std::vector<float>& inValues)
    {
        auto& data = generator.mParams[inId].mData;
        data.resize(inValues.size() * sizeof(float));
        if (!inValues.empty())
            std::memcpy(data.data(), inValues.data(), data.size());
        ioEq.UpdateFromParam(inId);
    }

    WrapperLib::FeedbackStream stream;
    juce::Point<float> pressed;
};

TEST_F(EQSpectrumWidget, CreationChecksTheParameterListOfEachMode)
{
    const std::string streamParam = Param(kStream, "Spectrum Stream 1");
    const std::pair<std::string, std::string> cases[] = {
        {R"(<eq_spectrum filter-curve-type="feedback" nb-spectrum-streams="1" nb-filter-feedbacks="2">)" +
             Param(kStream, "s") + Param(20, "a") + Param(21, "b") + "</eq_spectrum>",
         "M: not enough stream/feedback parameters provided. nb-spectrum-streams = 1 . nb-filter-feedbacks = 2"},
        {R"(<eq_spectrum filter-curve-type="force-eq" nb-spectrum-streams="1">)" + streamParam + "</eq_spectrum>",
         "M: not enough spectrum stream + force EQ parameters provided."},
        {R"(<eq_spectrum filter-curve-type="force-eq" nb-spectrum-streams="1" edited-band-param="true">)" + kEqParams +
             "</eq_spectrum>",
         "M: not enough spectrum stream + force EQ parameters provided."},
        {R"(<eq_spectrum filter-curve-type="force-filter" nb-spectrum-streams="1">)" + streamParam + "</eq_spectrum>",
         "M: not enough spectrum stream + force Filter parameters provided."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" + streamParam + "</eq_spectrum>",
         "M: not enough spectrum stream + Hp Lp parameters provided."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1"><multiple_params param="10"/>)"
         R"(<multiple_params param="41"/><multiple_params param="42"/></eq_spectrum>)",
         "M: Each parameter must be named."},
        {R"(<eq_spectrum filter-curve-type="force-eq" nb-spectrum-streams="1">)" + kEqParams + Param(12, "Volume") +
             "</eq_spectrum>",
         "M: unknown parameter for force-eq mode."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" +
             Param(kStream, "Spectrum Stream") + Param(kHighPass, "High Pass Frequency") +
             Param(kLowPass, "Low Pass Frequency") + "</eq_spectrum>",
         "M: unknown parameter for simple-hp-lp mode."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" +
             Param(kStream, "Spectrum Stream x") + Param(kHighPass, "High Pass Frequency") +
             Param(kLowPass, "Low Pass Frequency") + "</eq_spectrum>",
         "M: unknown parameter for simple-hp-lp mode."},
        {R"(<eq_spectrum filter-curve-type="force-filter" nb-spectrum-streams="1">)" + kFilterParams +
             Param(12, "Drive") + "</eq_spectrum>",
         "M: unknown parameter for force-filter mode."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" +
             Param(kStream, "Spectrum Stream 2") + Param(kHighPass, "High Pass Frequency") +
             Param(kLowPass, "Low Pass Frequency") + "</eq_spectrum>",
         "M: Spectrum Stream 2 is outside the 1 spectrum streams."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" + streamParam +
             Param(kHighPass, "High Pass Frequency") + Param(kHighPass, "High Pass Frequency 2") + "</eq_spectrum>",
         "M: unknown parameter for simple-hp-lp mode."},
        {R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" + streamParam +
             Param(kHighPass, "High Pass Frequency") + Param(12, "Spectrum Stream 1 again") + "</eq_spectrum>",
         "M: missing parameter Low Pass Frequency."},
        {R"(<eq_spectrum filter-curve-type="force-eq" nb-spectrum-streams="1" edited-band-param="true">)" + kEqParams +
             Param(12, "Spectrum Stream 01") + "</eq_spectrum>",
         "M: missing parameter Edited_Band."},
        {R"(<eq_spectrum filter-curve-type="feedback" nb-spectrum-streams="1" nb-filter-feedbacks="2" )"
         R"(fill-between-filters="1,3">)" +
             Param(kStream, "s") + Param(20, "a") + Param(21, "b") + Param(22, "r") + "</eq_spectrum>",
         "M: fill-between-filters \"1,3\" does not name two of the 2 filters."},
        {R"(<eq_spectrum filter-curve-type="feedback" nb-filter-feedbacks="1"/>)",
         "M: Attribute (nb-spectrum-streams) required not defined"},
        {R"(<eq_spectrum nb-spectrum-streams="1"/>)", "M: Attribute (filter-curve-type) required not defined"},
        {R"(<eq_spectrum filter-curve-type="force-filter" nb-spectrum-streams="1" filter-use-filling-alpha="256">)" +
             kFilterParams + "</eq_spectrum>",
         "attribute filter-use-filling-alpha too big: 256 (max 255)"},
        {R"(<eq_spectrum filter-curve-type="Feedback" nb-spectrum-streams="1"/>)", ""},
    };
    for (const auto& [xml, error] : cases)
        EXPECT_EQ(BuildError(xml), error) << xml;

    // The widget's errors name its own source, those of the analyser's attributes the analyser's.
    const std::pair<std::string, std::string> sources[] = {
        {R"(<eq_spectrum filter-curve-type="force-eq" nb-spectrum-streams="1">)" + streamParam + "</eq_spectrum>",
         "jucevelmoralib/src/widgets/EQSpectrum"},
        {R"(<eq_spectrum nb-spectrum-streams="1"/>)", "jucevelmoralib/src/widgets/EQSpectrum"},
        {R"(<eq_spectrum filter-curve-type="feedback" nb-spectrum-streams="1" nb-filter-feedbacks="2" )"
         R"(fill-between-filters="1,3">)" +
             Param(kStream, "s") + Param(20, "a") + Param(21, "b") + Param(22, "r") + "</eq_spectrum>",
         "jucevelmoralib/src/widgets/EQSpectrum"},
        {R"(<eq_spectrum filter-curve-type="force-filter" nb-spectrum-streams="1" frequency-axis="bark">)" +
             kFilterParams + "</eq_spectrum>",
         "jucevelmoralib/src/widgets/Spectrum"},
    };
    for (const auto& [xml, source] : sources)
        EXPECT_EQ(BuildErrorSource(xml), source) << xml;

    // An unknown type is no error: no widget is made.
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<eq_spectrum filter-curve-type="Feedback" nb-spectrum-streams="1"/>)")));
    EXPECT_EQ(
        DeclarativeUI::CreateSignalDisplayWidget(*documents.back()->GetFirstElement(), "eq_spectrum", "M", shared),
        nullptr);
}

TEST_F(EQSpectrumWidget, ParametersTakeTheirRolesByPositionOrByName)
{
    auto feedback = Feedback();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->GetCurveType(), EQSpectrum::kFeedback);
    EXPECT_EQ(feedback->GetStreamParamIds(), (std::vector<uint32_t>{kStream}));
    EXPECT_EQ(feedback->GetFeedbackParamIds(), (std::vector<uint32_t>{20, 21}));
    EXPECT_EQ(feedback->GetResolutionParamId(), 22u);
    EXPECT_EQ(feedback->GetNumControlPoints(), 0u);

    // The nine band names in reverse order, the stream last, the edited band in the middle.
    std::string shuffled;
    for (uint32_t id = 9; id >= 5; --id)
        shuffled += Param(id, BandName(id));
    shuffled += Param(kEdited, "Edited_Band");
    for (uint32_t id = 4; id >= 1; --id)
        shuffled += Param(id, BandName(id));
    shuffled += Param(11, "Spectrum Stream 1");
    auto eq = Eq("force-eq", shuffled, R"(edited-band-param="true")");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->GetForceEqParamIds(), (std::array<uint32_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(eq->GetStreamParamIds(), (std::vector<uint32_t>{11}));
    EXPECT_EQ(eq->GetEditedBandParamId(), kEdited);
    EXPECT_EQ(eq->GetEditedBand(), 0);
    EXPECT_EQ(eq->GetNumFilters(), 1u);
    EXPECT_EQ(eq->GetResolutionParamId(), DeclarativeUI::IViewControlled::kNoParamId);

    // Whatever their order, simple-hp-lp keeps the high-pass first; Edited_Band is not its name.
    auto hpLp = Eq("simple-hp-lp", kHpLpParams);
    ASSERT_NE(hpLp, nullptr);
    EXPECT_EQ(hpLp->GetHpLpParamIds(), (std::array<uint32_t, 2>{kHighPass, kLowPass}));
    EXPECT_TRUE(hpLp->IsTooltipPopup());
    EXPECT_EQ(BuildError(R"(<eq_spectrum filter-curve-type="simple-hp-lp" nb-spectrum-streams="1">)" + kHpLpParams +
                         Param(kEdited, "Edited_Band") + "</eq_spectrum>"),
              "M: unknown parameter for simple-hp-lp mode.");

    auto filter = Eq("force-filter", kFilterParams);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetForceFilterParamIds(), (std::array<uint32_t, 4>{kLpFreq, kLpRes, kHpFreq, kHpRes}));
}

TEST_F(EQSpectrumWidget, AttributesAndTheirDefaults)
{
    auto plain = Eq("force-eq", kEqParams);
    EXPECT_EQ(plain->GetFilterColour(0), juce::Colour(0xFFFFE4C4u));
    EXPECT_EQ(plain->GetFilterThickness(0), 4.0f);
    EXPECT_EQ(plain->GetFilterMinDb(), -30.0f);
    EXPECT_EQ(plain->GetFilterMaxDb(), 20.0f);
    EXPECT_EQ(plain->GetControlPointsColour(), juce::Colour(0xFFFFFFFFu));
    EXPECT_FALSE(plain->UsesSimpleCirclePoints());
    EXPECT_TRUE(plain->ResetsFrequency());
    EXPECT_FALSE(plain->HasRightClickControl());
    EXPECT_EQ(plain->GetFilterFade(0).frames, 1);
    EXPECT_EQ(plain->GetFilterFade(0).easing, 1);

    auto two = Feedback(R"(filter-color-2="FF00FF00" filter-curve-thickness="3" filter-curve-thickness-2="1.5" )"
                        R"(fill-between-filters="1,2" fill-between-filters-fadein="45" point-style="simple-circle" )"
                        R"(reset-frequency="false" filter-min-db="-60" filter-max-db="12")");
    EXPECT_EQ(two->GetFilterColour(0), juce::Colour(0xFFFFE4C4u));
    EXPECT_EQ(two->GetFilterColour(1), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(two->GetFilterThickness(0), 3.0f);
    EXPECT_EQ(two->GetFilterThickness(1), 1.5f);
    // Two filters give two placeholder pairs before the node's own.
    EXPECT_EQ(two->GetFillPairs(), (std::vector<std::pair<size_t, size_t>>{{0, 0}, {0, 0}, {0, 1}}));
    EXPECT_EQ(two->GetFillFade().frames, 4) << "45 ms over 10 ms ticks";
    // A fade of hours is as long as it says; one beyond an int frames is held at the int's end.
    for (const auto& [fade, frames] : {std::pair{"2e7", 2000000}, std::pair{"1e30", 2147483647}})
        EXPECT_EQ(Feedback(std::string(R"(fill-between-filters="1,2" fill-between-filters-fadein=")") + fade + "\"")
                      ->GetFillFade()
                      .frames,
                  frames)
            << fade;
    EXPECT_TRUE(two->UsesSimpleCirclePoints());
    EXPECT_FALSE(two->ResetsFrequency());
    EXPECT_EQ(two->GetFilterMinDb(), -60.0f);
    EXPECT_EQ(two->GetFilterMaxDb(), 12.0f);
}

TEST_F(EQSpectrumWidget, EngineCurvesAreValidBelowSixtyDbOnAverage)
{
    auto eq = Feedback();
    const std::pair<std::vector<float>, bool> cases[] = {
        {{60.0f, 60.0f, 60.0f}, false}, {{59.9f, 59.9f}, true},  {{}, false},
        {{-12.0f, 130.0f}, true},       {{120.0f, 1.0f}, false},
    };
    for (const auto& [values, valid] : cases)
    {
        SendCurve(*eq, 21, values);
        EXPECT_EQ(eq->IsFilterValid(1), valid) << values.size();
        EXPECT_EQ(eq->GetFilterCurve(1), values);
    }
    EXPECT_TRUE(eq->IsFilterValid(0)) << "the other filter keeps its state";
}

TEST_F(EQSpectrumWidget, TheWidthIsWrittenAsTheResolutionAndDirtiesComputedCurves)
{
    auto eq = Feedback();
    ASSERT_FALSE(ValuesWrittenTo(generator, 22).empty());
    EXPECT_FLOAT_EQ(ValuesWrittenTo(generator, 22).back(), 0.2f) << "400 px of 0 … 2000";
    eq->setSize(500, kHeight);
    eq->LayoutChildren();
    EXPECT_FLOAT_EQ(ValuesWrittenTo(generator, 22).back(), 0.25f);
    EXPECT_EQ(eq->GetFilterPoints(0).size(), 500u);

    auto computed = Eq("force-eq", kEqParams);
    computed->timerCallback();
    EXPECT_FALSE(computed->IsCurveDirty());
    EXPECT_EQ(computed->GetFilterCurve(0).size(), static_cast<size_t>(kWidth));
    computed->UpdateFromParam(kBellGain);
    EXPECT_TRUE(computed->IsCurveDirty());
    // Hidden: the flag waits for the widget to show.
    computed->SetShowingOverride(false);
    computed->timerCallback();
    EXPECT_TRUE(computed->IsCurveDirty());
    computed->SetShowingOverride(true);
    computed->timerCallback();
    EXPECT_FALSE(computed->IsCurveDirty());
    computed->setSize(300, kHeight);
    computed->LayoutChildren();
    EXPECT_TRUE(computed->IsCurveDirty());
}

TEST_F(EQSpectrumWidget, ComputedCurvesFollowTheParameters)
{
    auto eq = Eq("force-eq", kEqParams);
    const auto& edges = eq->GetAnalysis().GetBandEdges();
    ASSERT_GT(edges.size(), 300u);
    const float bell = edges[250];
    SetPlain(kBellFreq, bell);
    SetPlain(kBellGain, 9.0f);
    generator.mParams[kBellQ].mValue = 0.4f;
    eq->RecomputeCurve();
    EXPECT_NEAR(eq->GetFilterCurve(0)[250], 9.0f, 1e-3f) << "a bell gives its gain at its frequency";

    SetPlain(kBellGain, 0.0f);
    generator.mParams[kLowCurve].mValue = 1.0f;
    eq->RecomputeCurve();
    for (const float db : eq->GetFilterCurve(0))
        ASSERT_NEAR(db, 0.0f, 1e-4f) << "all gains 0 dB: flat whatever the curves";

    auto filter = Eq("force-filter", kFilterParams);
    const auto& filterEdges = filter->GetAnalysis().GetBandEdges();
    SetPlain(kLpFreq, filterEdges[200]);
    generator.mParams[kHpFreq].mValue = 0.0f; // at the bottom of its range: off
    filter->RecomputeCurve();
    EXPECT_NEAR(filter->GetFilterCurve(0)[200], -6.02f, 0.01f) << "a lone low-pass at resonance 0";
    generator.mParams[kLpFreq].mValue = 1.0f; // at the top of its range: off
    filter->RecomputeCurve();
    for (const float db : filter->GetFilterCurve(0))
        ASSERT_EQ(db, 0.0f);

    // With padding the points past the band edges read 0 Hz, where a high-pass is minus infinity:
    // drawn on the bottom edge.
    auto padded = Eq("force-filter", kFilterParams, R"(padding-ratio="0.1")");
    generator.mParams[kHpFreq].mValue = 0.2f;
    padded->RecomputeCurve();
    ASSERT_EQ(padded->GetFilterCurve(0).size(), static_cast<size_t>(kWidth));
    EXPECT_EQ(padded->GetFilterCurve(0).back(), -std::numeric_limits<float>::infinity());
    Testing::GLRecorder recorder;
    padded->RenderOpenGLWithinParentContext();
    EXPECT_EQ(padded->GetFilterPoints(0).back().y, 0.0f);
    EXPECT_GT(padded->GetFilterPoints(0)[300].y, 0.0f);
}

TEST_F(EQSpectrumWidget, SlotsChangeFiltersFillsColoursAndRange)
{
    auto eq = Feedback(R"(fill-between-filters="1,2" fill-between-filters-fadein="30")");
    CallSlot<void(int, int)>(*eq, "DisplayFilter", 1, 0);
    EXPECT_FALSE(eq->IsFilterDisplayed(0));
    EXPECT_EQ(eq->GetFilterFade(0).current, 0x00FFE4C4u);
    EXPECT_EQ(eq->GetFilterFade(0).step, -1);
    CallSlot<void(int, int)>(*eq, "DisplayFilter", 1, 1);
    EXPECT_TRUE(eq->IsFilterDisplayed(0));
    EXPECT_EQ(eq->GetFilterFade(0).target, 0xFFFFE4C4u);
    EXPECT_EQ(eq->GetFilterFade(0).step, 0) << "a fade-in starts";
    for (const int outside : {0, 3, -1})
    {
        CallSlot<void(int, int)>(*eq, "DisplayFilter", outside, 0);
        CallSlot<void(const std::string&, int)>(*eq, "SetFilterColor", std::string("FF000000"), outside);
    }
    EXPECT_TRUE(eq->IsFilterDisplayed(1));
    EXPECT_EQ(eq->GetFilterColour(1), juce::Colour(0xFFFFE4C4u));

    CallSlot<void(const std::string&, int)>(*eq, "SetFilterColor", std::string("not hex"), 2);
    EXPECT_EQ(eq->GetFilterColour(1), juce::Colour(0x00FFFFFFu));
    EXPECT_EQ(eq->GetFilterFade(1).target, 0x00FFFFFFu);
    CallSlot<void(const std::string&)>(*eq, "SetControlPointsColor", std::string("0xFF102030"));
    EXPECT_EQ(eq->GetControlPointsColour(), juce::Colour(0xFF102030u));
    CallSlot<void(const std::string&)>(*eq, "SetFilterControlSelectedPointBorderColor", std::string("  FF405060"));
    EXPECT_EQ(eq->GetSelectedPointBorderColour(), juce::Colour(0xFF405060u));
    CallSlot<void(int)>(*eq, "SetFilterMindB", -48);
    CallSlot<void(int)>(*eq, "SetFilterMaxdB", 6);
    EXPECT_EQ(eq->GetFilterMinDb(), -48.0f);
    EXPECT_EQ(eq->GetFilterMaxDb(), 6.0f);

    // Pairs are found in either order; the removal makes the shared fill transparent at once.
    using Pairs = std::vector<std::pair<size_t, size_t>>;
    CallSlot<void(const std::string&, int)>(*eq, "FillBetweenFilters", std::string("2,1"), 0);
    EXPECT_EQ(eq->GetFillPairs(), (Pairs{{0, 0}, {0, 0}}));
    EXPECT_EQ(eq->GetFillFade().current, 0x00FFE4C4u);
    for (const char* ignored : {"1,3", "0,1", "x,2", "12", ""})
        CallSlot<void(const std::string&, int)>(*eq, "FillBetweenFilters", std::string(ignored), 1);
    EXPECT_EQ(eq->GetFillPairs(), (Pairs{{0, 0}, {0, 0}}));
    CallSlot<void(const std::string&, int)>(*eq, "FillBetweenFilters", std::string("2,1,5"), 1);
    CallSlot<void(const std::string&, int)>(*eq, "FillBetweenFilters", std::string("1,2"), 1);
    EXPECT_EQ(eq->GetFillPairs(), (Pairs{{0, 0}, {0, 0}, {1, 0}}));
    EXPECT_EQ(eq->GetFillFade().target, 0xFFFFE4C4u);
    EXPECT_EQ(eq->GetFillFade().step, 0);
    CallSlot<void(const std::string&)>(*eq, "SetFillBetweenFiltersColor", std::string("FF00FFFF"));
    EXPECT_EQ(eq->GetFillColour(), juce::Colour(0xFF00FFFFu));
    EXPECT_EQ(eq->GetFillFade().target, 0xFF00FFFFu);
}

TEST(EQSpectrumColourFade, AFadeFromStepZeroDrawsFramesPlusOneFrames)
{
    struct Case
    {
        int frames;
        int easing;
        std::vector<int> alphas; // the alpha drawn at each frame, from 0 towards 255
    };
    const Case cases[] = {
        {1, 1, {0, 255}},
        {4, 1, {0, 16, 64, 143, 255}},
        {4, 0, {0, 64, 128, 191, 255}},
    };
    for (const Case& c : cases)
    {
        ColourFade fade{0x00FF0000u, 0x00FF0000u, 0x00FF0000u, c.frames, -1, c.easing};
        fade.AimAt(0xFFFF0000u);
        std::vector<int> drawn;
        while (fade.IsRunning() && drawn.size() < 10)
        {
            fade.Step();
            drawn.push_back(juce::Colour(fade.current).getAlpha());
        }
        ASSERT_EQ(drawn.size(), c.alphas.size()) << c.frames << " " << c.easing;
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], c.alphas[i], 1) << c.frames << " " << c.easing << " frame " << i;
        EXPECT_EQ(fade.from, 0xFFFF0000u);
    }
    // Re-aimed halfway, a fade restarts from what it draws.
    ColourFade fade{0x00000000u, 0x00000000u, 0x00000000u, 4, -1, 0};
    fade.AimAt(0xFF000000u);
    fade.Step();
    fade.Step();
    fade.Step();
    fade.AimAt(0x00000000u);
    EXPECT_EQ(fade.from, fade.current);
    EXPECT_EQ(fade.step, 0);
    fade.AimAt(0x00000000u);
    EXPECT_EQ(fade.step, 0) << "aiming at the same target carries on";
}

TEST_F(EQSpectrumWidget, TheOpenGLPassDrawsOnlyWholeValidShownCurvesAndFadesFills)
{
    auto eq = Feedback(R"(fill-between-filters="1,2" fill-between-filters-fadein="30")");
    const std::vector<float> flat(kWidth, -6.0f);
    SendCurve(*eq, 20, std::vector<float>(kWidth - 1, -6.0f));
    SendCurve(*eq, 21, flat);
    Testing::GLRecorder recorder;
    const auto strips = [&] { return recorder.CallsStartingWith("DrawArrays(5").size(); };
    eq->RenderOpenGLWithinParentContext();
    EXPECT_EQ(strips(), 1u) << "a curve one value short of the width is not drawn";
    EXPECT_TRUE(recorder.CallsStartingWith("Begin(7)").empty()) << "no fill without both curves";
    ASSERT_EQ(eq->GetFilterPoints(1).size(), static_cast<size_t>(kWidth));
    EXPECT_FLOAT_EQ(eq->GetFilterPoints(1)[7].y, kHeight * 24.0f / 50.0f);

    SendCurve(*eq, 20, flat);
    CallSlot<void(int, int)>(*eq, "DisplayFilter", 1, 0);
    recorder.Clear();
    eq->RenderOpenGLWithinParentContext();
    EXPECT_EQ(strips(), 1u) << "a hidden filter is drawn only while it fades";
    CallSlot<void(int, int)>(*eq, "DisplayFilter", 1, 1);
    // 30 ms over 10 ms ticks: three frames, then the one at the target.
    for (int frame = 0; frame < 4; ++frame)
    {
        EXPECT_TRUE(eq->GetFilterFade(0).IsRunning()) << frame;
        eq->RenderOpenGLWithinParentContext();
    }
    EXPECT_FALSE(eq->GetFilterFade(0).IsRunning());
    EXPECT_EQ(eq->GetFilterFade(0).current, 0xFFFFE4C4u);

    // Every pair shares the fill fade and steps it, the placeholder pair of each filter with itself too.
    generator.mParams[23] = Testing::FakeParameter("Curve 3", {}, 0.0f, 0.0f, 4096);
    auto three = Eq("feedback", Param(kStream, "s") + Param(20, "a") + Param(21, "b") + Param(23, "c") + Param(22, "r"),
                    R"(nb-filter-feedbacks="3" fill-between-filters-fadein="30")");
    for (const uint32_t id : {20u, 21u, 23u})
        SendCurve(*three, id, flat);
    // Aimed at the fill colour since the layout: a first pair fills at once, a pair added again fades in.
    CallSlot<void(const std::string&, int)>(*three, "FillBetweenFilters", std::string("1,2"), 1);
    EXPECT_FALSE(three->GetFillFade().IsRunning());
    CallSlot<void(const std::string&, int)>(*three, "FillBetweenFilters", std::string("1,2"), 0);
    for (const char* pair : {"1,2", "2,3", "3,3"})
        CallSlot<void(const std::string&, int)>(*three, "FillBetweenFilters", std::string(pair), 1);
    ASSERT_TRUE(three->GetFillFade().IsRunning());
    ASSERT_EQ(three->GetFillPairs().size(), 6u) << "three placeholders, then 1,2, 2,3 and 3,3";
    recorder.Clear();
    three->RenderOpenGLWithinParentContext();
    EXPECT_FALSE(three->GetFillFade().IsRunning()) << "six fade steps in one frame: the four it needs are done";
    EXPECT_EQ(recorder.CallsStartingWith("Begin(7)").size(), 6u);
}

TEST_F(EQSpectrumWidget, ControlPointsSitAtTheirFrequencyAndGain)
{
    auto eq = Eq("force-eq", kEqParams);
    SetPlain(kBellFreq, 640.0f); // five octaves above 20 Hz
    generator.mParams[kLowGain].mValue = 0.25f;
    generator.mParams[kHighGain].mValue = 1.0f;
    const float share = FastLog2(32.0f) / FastLog2(1000.0f);
    const std::pair<size_t, juce::Point<float>> points[] = {
        {0, {0.0f, 50.0f}}, {1, {399.0f * share, 100.0f}}, {2, {399.0f, 200.0f}}};
    for (const auto& [k, at] : points)
    {
        EXPECT_NEAR(eq->GetControlPoint(k).x, at.x, 1e-2f) << k;
        EXPECT_FLOAT_EQ(eq->GetControlPoint(k).y, at.y) << k;
    }

    auto filter = Eq("force-filter", kFilterParams);
    generator.mParams[kHpRes].mValue = 1.0f;
    EXPECT_FLOAT_EQ(filter->GetControlPoint(0).y, 100.0f);
    EXPECT_FLOAT_EQ(filter->GetControlPoint(1).y, 200.0f);

    auto hpLp = Eq("simple-hp-lp", kHpLpParams, R"(padding-ratio="0.1")");
    SetPlain(kHighPass, 20.0f);
    EXPECT_FLOAT_EQ(hpLp->GetControlPoint(0).x, 40.0f) << "shifted by the padding";
    EXPECT_FLOAT_EQ(hpLp->GetControlPoint(0).y, 160.0f);

    // Points within reach of each other: force-eq takes the lower index, simple-hp-lp the low-pass.
    generator.mParams[kLowFreq].mValue = generator.mParams[kBellFreq].mValue;
    generator.mParams[kLowGain].mValue = 0.5f;
    EXPECT_EQ(eq->HitControlPoint(Screen(*eq, 1).roundToInt()), std::optional<size_t>(0));
    EXPECT_EQ(eq->HitControlPoint(Screen(*eq, 1).roundToInt() + juce::Point<int>(0, 25)), std::nullopt);
    SetPlain(kLowPass, 20.0f);
    EXPECT_EQ(hpLp->HitControlPoint(Screen(*hpLp, 0).roundToInt()), std::optional<size_t>(1));
}

TEST_F(EQSpectrumWidget, DraggingAForceEqPointMovesItByTheMouse)
{
    auto eq = Eq("force-eq", kEqParams + Param(kEdited, "Edited_Band"),
                 R"(edited-band-param="true" enable-right-click-control="true")");
    SetPlain(kBellFreq, 1000.0f);
    const auto bell = eq->GetControlPoint(1);
    Press(*eq, Screen(*eq, 1) + juce::Point<float>(3.0f, -2.0f));
    EXPECT_EQ(eq->GetDraggedPoint(), 1);
    EXPECT_EQ(eq->GetEditedBand(), 1);
    EXPECT_EQ(ValuesWrittenTo(generator, kEdited), (std::vector<float>{0.5f}));

    Drag(*eq, {30.0f, -20.0f});
    const auto& edges = eq->GetAnalysis().GetBandEdges();
    const float f = edges[static_cast<size_t>(std::trunc(bell.x)) + 30];
    EXPECT_NEAR(ValuesWrittenTo(generator, kBellFreq).back(), (f - 20.0f) / 19980.0f, 1e-6f);
    EXPECT_NEAR(ValuesWrittenTo(generator, kBellGain).back(), 0.6f, 1e-6f) << "20 px up of 200";

    // Far beyond the edges: the last column, and a gain kept inside the range.
    Drag(*eq, {1000.0f, -500.0f});
    EXPECT_NEAR(ValuesWrittenTo(generator, kBellFreq).back(), (edges[kWidth - 1] - 20.0f) / 19980.0f, 1e-6f);
    EXPECT_EQ(ValuesWrittenTo(generator, kBellGain).back(), 1.0f);

    // Ctrl with right-click control: the Q is rewritten as it is and the point stays.
    const size_t frequencyWrites = ValuesWrittenTo(generator, kBellFreq).size();
    generator.mParams[kBellQ].mValue = 0.3f;
    Drag(*eq, {-50.0f, 40.0f}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(ValuesWrittenTo(generator, kBellQ), (std::vector<float>{0.3f}));
    EXPECT_EQ(ValuesWrittenTo(generator, kBellFreq).size(), frequencyWrites);

    eq->mouseUp(MakeMouseEvent(*eq, pressed, juce::ModifierKeys::leftButtonModifier, pressed));
    EXPECT_EQ(eq->GetDraggedPoint(), -1);
    EXPECT_EQ(eq->GetLastMouse(), pressed.roundToInt());

    // A press beside every point keeps the band and still writes it.
    Press(*eq, {5.0f, 5.0f});
    EXPECT_EQ(eq->GetEditedBand(), 1);
    EXPECT_EQ(ValuesWrittenTo(generator, kEdited), (std::vector<float>{0.5f, 0.5f}));
    generator.mWrites.clear();
    Drag(*eq, {10.0f, 10.0f});
    EXPECT_TRUE(generator.mWrites.empty()) << "nothing is dragged";

    // The edited band also follows its parameter.
    generator.mParams[kEdited].mIndex = 2;
    eq->UpdateFromParam(kEdited);
    EXPECT_EQ(eq->GetEditedBand(), 2);
}

TEST_F(EQSpectrumWidget, DisabledWidgetsIgnoreDragsUnlessAskedToReact)
{
    auto eq = Eq("force-filter", kFilterParams);
    generator.mParams[kLpFreq].mValue = 0.9f;
    Press(*eq, Screen(*eq, 1));
    ASSERT_EQ(eq->GetDraggedPoint(), 1);
    eq->setEnabled(false);
    generator.mWrites.clear();
    Drag(*eq, {10.0f, 10.0f});
    EXPECT_TRUE(generator.mWrites.empty());
    eq->SetReactToMouseWhenDisabled(true);
    Drag(*eq, {0.0f, 10.0f});
    // The resonance follows the mouse over half the height, from the middle at 0 and kept at 0 below it.
    EXPECT_EQ(ValuesWrittenTo(generator, kHpRes).back(), 0.0f);
    Drag(*eq, {0.0f, -50.0f});
    EXPECT_NEAR(ValuesWrittenTo(generator, kHpRes).back(), 0.5f, 1e-6f);
}

TEST_F(EQSpectrumWidget, TheHighPassNeverPassesTheLowPass)
{
    auto eq = Eq("simple-hp-lp", kHpLpParams, R"(padding-ratio="0.1")");
    SetPlain(kHighPass, 200.0f);
    SetPlain(kLowPass, 2000.0f);
    const float lowPass = generator.mParams[kLowPass].mValue;
    const float highPass = generator.mParams[kHighPass].mValue;
    Press(*eq, Screen(*eq, 0));
    ASSERT_EQ(eq->GetDraggedPoint(), 0);
    Drag(*eq, {300.0f, 0.0f});
    EXPECT_NEAR(ValuesWrittenTo(generator, kHighPass).back(), lowPass, 1e-6f);
    generator.mParams[kHighPass].mValue = highPass;
    Drag(*eq, {-300.0f, 0.0f});
    const auto& edges = eq->GetAnalysis().GetBandEdges();
    EXPECT_FLOAT_EQ(ValuesWrittenTo(generator, kHighPass).back(),
                    NormalisedPositionOf(generator.mParams[kHighPass].mMapping, edges[0]))
        << "the first column inside the padding";

    generator.mParams[kHighPass].mValue = highPass;
    Press(*eq, Screen(*eq, 1));
    ASSERT_EQ(eq->GetDraggedPoint(), 1);
    Drag(*eq, {-300.0f, 0.0f});
    EXPECT_NEAR(ValuesWrittenTo(generator, kLowPass).back(), highPass, 1e-6f);

    // Both tooltip queries name the selected point's frequency: formatted here, or as its parameter
    // shows it; the other modes answer nothing.
    generator.mParams[kLowPass].mName = "Cutoff";
    generator.mParams[kLowPass].mValueText = "1.2 kHz";
    generator.mParams[kLowPass].mDescription = "the low-pass corner";
    SetPlain(kLowPass, 1200.0f);
    auto forced = Eq("force-eq", kEqParams);
    using Query = void (EQSpectrum::*)(std::vector<DeclarativeUI::ParameterInfo>&);
    const std::pair<Query, const char*> queries[] = {{&EQSpectrum::GetParameterInfos, "1200 Hz"},
                                                     {&EQSpectrum::GetParameterDescriptionInfos, "1.2 kHz"}};
    for (const auto& [query, text] : queries)
    {
        SCOPED_TRACE(text);
        std::vector<DeclarativeUI::ParameterInfo> infos;
        ((*eq).*query)(infos);
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].mParamId, kLowPass);
        EXPECT_EQ(infos[0].mTitle, "Cutoff");
        EXPECT_EQ(infos[0].mText, text);
        EXPECT_EQ(infos[0].mColour, 0x00FFFFFFu);
        ((*forced).*query)(infos);
        EXPECT_TRUE(infos.empty());
    }
}

TEST_F(EQSpectrumWidget, DoubleClickResetsThePointsParameters)
{
    struct Case
    {
        std::string attributes;
        juce::ModifierKeys mods;
        std::vector<uint32_t> reset;
    };
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    const Case cases[] = {
        {"", juce::ModifierKeys::leftButtonModifier, {kBellFreq, kBellGain}},
        {R"(reset-frequency="false")", juce::ModifierKeys::leftButtonModifier, {kBellGain}},
        {R"(enable-right-click-control="true")", ctrl, {kBellQ}},
        {"", ctrl, {kBellFreq, kBellGain}},
    };
    for (const Case& c : cases)
    {
        auto eq = Eq("force-eq", kEqParams, c.attributes);
        SetPlain(kBellFreq, 1000.0f);
        Press(*eq, Screen(*eq, 1));
        generator.mWrites.clear();
        eq->mouseDoubleClick(MakeMouseEvent(*eq, {0.0f, 0.0f}, c.mods, pressed, 0, 2));
        std::vector<uint32_t> written;
        for (const uint32_t id : {kBellFreq, kBellGain, kBellQ})
            if (!ValuesWrittenTo(generator, id).empty())
                written.push_back(id);
        EXPECT_EQ(written, c.reset) << c.attributes;
    }
    // Beside every point: nothing.
    auto eq = Eq("force-eq", kEqParams);
    Press(*eq, {5.0f, 5.0f});
    generator.mWrites.clear();
    eq->mouseDoubleClick(
        MakeMouseEvent(*eq, Screen(*eq, 1), juce::ModifierKeys::leftButtonModifier, Screen(*eq, 1), 0, 2));
    EXPECT_TRUE(generator.mWrites.empty()) << "the last press, not the event, is tested";
}

TEST_F(EQSpectrumWidget, CrossedFiltersDrawATriangleOutline)
{
    auto eq = Eq("simple-hp-lp", kHpLpParams, R"(padding-ratio="0.1" filter-curve-thickness="2")");
    SetPlain(kHighPass, 800.0f);
    SetPlain(kLowPass, 600.0f);
    Testing::GLRecorder recorder;
    eq->RenderOpenGLWithinParentContext();
    ASSERT_FALSE(recorder.mDrawnVertices.empty());
    const auto& strip = recorder.mDrawnVertices[0]; // the outline comes before the points
    const auto p0 = eq->GetControlPoint(0);
    const auto p1 = eq->GetControlPoint(1);
    ASSERT_GT(p0.x, p1.x);
    // The apex sits where the two skirts cross, below both points.
    float top = 0.0f;
    for (size_t i = 1; i < strip.size(); i += 2)
        top = std::max(top, strip[i]);
    EXPECT_LT(top, p0.y);
    EXPECT_GT(top, 0.0f);
}

TEST_F(EQSpectrumWidget, TheLegendLabelsTheCurvesRange)
{
    auto eq = Eq("force-eq", kEqParams, R"(db-lines-interval="6")", 120);
    const std::pair<int, std::vector<std::string>> cases[] = {
        {400, {"18dB", "12dB", "6dB", "0dB", "-6dB", "-12dB", "-18dB", "-24dB"}},
        // 18 dB would sit 8 px below the top: inside the top label zone.
        {200, {"12dB", "6dB", "0dB", "-6dB", "-12dB", "-18dB", "-24dB"}},
    };
    for (const auto& [height, expected] : cases)
    {
        eq->setSize(120, height);
        std::vector<std::string> texts;
        for (const auto& label : eq->GetLegendLabels())
            texts.push_back(label.text);
        EXPECT_EQ(texts, expected) << height;
    }
}

TEST_F(EQSpectrumWidget, TheLegendAndTheOpenGLCurveAndPointsMatchTheirPictures)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    constexpr int kPictureWidth = 160;
    constexpr int kPictureHeight = 96;
    auto made = Eq("force-eq", kEqParams,
                   R"(db-lines-interval="12" display-frequency-labels="false" display-amplitude-labels="false" )"
                   R"(filter-color="FF40C0FF" filter-curve-thickness="2" filter-legend-color="FFE0E0E0" )"
                   R"(filter-control-points-color="FFFFC040" grid-color="FF505050")",
                   kPictureWidth);
    ASSERT_NE(made, nullptr);
    made->setSize(kPictureWidth, kPictureHeight);
    made->LayoutChildren();
    SetPlain(kLowFreq, 60.0f);
    SetPlain(kLowGain, -9.0f);
    SetPlain(kBellFreq, 1000.0f);
    SetPlain(kBellGain, 12.0f);
    generator.mParams[kBellQ].mValue = 0.3f;
    SetPlain(kHighFreq, 8000.0f);
    made->timerCallback();
    ASSERT_EQ(made->GetFilterCurve(0).size(), static_cast<size_t>(kPictureWidth));
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*made, "eq-spectrum-legend"));

    if (const char* why = Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    made->setBounds(0, 0, kPictureWidth, kPictureHeight);
    const std::optional<juce::Image> picture =
        Testing::RenderWidgetFrame(std::move(made), kPictureWidth, kPictureHeight);
    if (!picture)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    EXPECT_TRUE(Testing::MatchesReferencePicture(*picture, "eq-spectrum"));
}

} // namespace
