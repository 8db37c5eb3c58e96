// The oscilloscope: period estimation, binding and reading the stream on a fake clock, the trigger
// on a sine, the texts, long pauses, the OpenGL form's drawing through the recorder, and the
// software picture.

#include "jucevelmoralib/src/widgets/displays/Oscilloscope.h"

#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Scope : public Testing::DisplayFixture
{
protected:
    Scope()
    {
        stream.SetRate(44100.0f);
        SetStreamParam(5, &stream);
        SetFrequencies({441.0f});
    }

    void SetFrequencies(const std::vector<float>& inFrequencies)
    {
        Testing::FakeParameter& param = generator.mParams[6];
        param.mDataSize = 16;
        param.mData.assign(16, 0);
        std::memcpy(param.mData.data(), inFrequencies.data(), std::min<size_t>(16, inFrequencies.size() * 4));
    }

    template <class Widget = Oscilloscope> std::unique_ptr<Widget> Bound(const char* inTag = "oscilloscope")
    {
        auto scope = Make<Widget>(
            std::string("<") + inTag + R"( param="5"><multiple_params param="6"/></)" + inTag + ">", 200, 100);
        scope->SetClock([this] { return now; });
        scope->SetShowingOverride(true);
        scope->LayoutChildren();
        scope->UpdateFromParam(6);
        scope->UpdateFromParam(5);
        return scope;
    }

    void Advance(double inSeconds) { now += static_cast<int64_t>(inSeconds * 1e9); }

    WrapperLib::FeedbackStream stream;
    int64_t now = 1'000'000'000;
};

TEST(ScopePeriod, FrequenciesGiveTheDisplayPeriod)
{
    EXPECT_FLOAT_EQ(*Oscilloscope::EstimatePeriod({440.0f}), 1.0f / 440.0f);
    EXPECT_FLOAT_EQ(*Oscilloscope::EstimatePeriod({10.0f}), 0.08f);
    EXPECT_FLOAT_EQ(*Oscilloscope::EstimatePeriod({100.0f, 200.0f}), 0.08f);
    EXPECT_FLOAT_EQ(*Oscilloscope::EstimatePeriod({440.0f, 0.0f, -3.0f, 440.0f}), 1.0f / 440.0f);
    EXPECT_FALSE(Oscilloscope::EstimatePeriod({0.0f, -1.0f}).has_value());
    EXPECT_FALSE(Oscilloscope::EstimatePeriod({}).has_value());
}

TEST_F(Scope, ASineTriggersOnItsRisingCrossing)
{
    auto scope = Bound();
    ASSERT_TRUE(scope->IsBound());
    EXPECT_EQ(scope->GetSampleRateText(), "Sample rate : 44100.000000 Hz");
    EXPECT_EQ(scope->GetPeriodText(), "Period : 0.002268 s");
    // Start a little after a crossing, so that the trigger has to be searched for.
    const std::vector<float> sine = Testing::Sine(441.0, 44100.0, 3000);
    ASSERT_EQ(stream.Push(sine.data() + 30, 2900), 2900u);
    Advance(0.06);
    scope->timerCallback();
    const auto& s = scope->GetBufferedSamples();
    ASSERT_GT(s.size(), 300u);
    const auto g = static_cast<size_t>(scope->GetTriggerPosition());
    ASSERT_GT(g, 0u);
    EXPECT_LT(s[g], 0.0f);
    EXPECT_GE(s[g + 1], 0.0f);
    // One period over the width: the trace starts at the crossing and rises.
    const auto& trace = scope->GetTrace();
    ASSERT_EQ(trace.size(), 200u);
    EXPECT_NEAR(trace[0], 0.0f, 0.02f);
    EXPECT_GT(trace[50], 0.45f);
    EXPECT_LT(trace[150], -0.45f);
}

TEST_F(Scope, ALongPauseStillReadsAndABusyRingWaitsForTheNextTick)
{
    auto scope = Bound();
    const std::vector<float> sine = Testing::Sine(441.0, 44100.0, 1000);
    stream.Push(sine.data(), sine.size());
    Advance(3.0);
    ASSERT_TRUE(stream.TryAcquire());
    scope->timerCallback();
    EXPECT_TRUE(scope->GetBufferedSamples().empty());
    stream.Release();
    scope->timerCallback();
    EXPECT_EQ(scope->GetSamplesRead(), 1000);
}

TEST_F(Scope, SilenceStopsRecomputingAndANullAddressUnbinds)
{
    auto scope = Bound();
    const std::vector<float> zeros(2000, 0.0f);
    stream.Push(zeros.data(), zeros.size());
    Advance(0.05);
    scope->timerCallback();
    EXPECT_EQ(scope->GetTriggerPosition(), 0.0f);
    SetStreamParam(5, nullptr);
    scope->UpdateFromParam(5);
    EXPECT_FALSE(scope->IsBound());
    EXPECT_FALSE(scope->isTimerRunning());
}

TEST_F(Scope, TheBuildsRetryBindsAnEarlyAddressAndStopsWithoutOne)
{
    const auto build = [this]
    { return Make<Oscilloscope>(R"(<oscilloscope param="5"><multiple_params param="6"/></oscilloscope>)", 200, 100); };
    // The address was there before the scope: the retry binds it, then stops.
    auto early = build();
    EXPECT_TRUE(early->IsWaitingForStream());
    EXPECT_TRUE(Testing::PumpUntil([&] { return !early->IsWaitingForStream(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(early->IsBound());
    EXPECT_TRUE(early->isTimerRunning()) << "the bound scope ticks";

    // No address yet (a host that has not started processing): one look, then the retry rests;
    // the parameter's change brings the address and binds.
    SetStreamParam(5, nullptr);
    auto late = build();
    EXPECT_TRUE(Testing::PumpUntil([&] { return !late->IsWaitingForStream(); }, std::chrono::milliseconds(2000)));
    EXPECT_FALSE(late->IsBound());
    EXPECT_FALSE(late->isTimerRunning());
    SetStreamParam(5, &stream);
    late->UpdateFromParam(5);
    EXPECT_TRUE(late->IsBound());
    EXPECT_TRUE(late->isTimerRunning());
}

TEST_F(Scope, TheFrequenciesMustBeData)
{
    generator.mParams[6].mDataSize = 0;
    EXPECT_EQ(BuildError(R"(<oscilloscope param="5"><multiple_params param="6"/></oscilloscope>)"),
              "[Oscilloscope] Paremeter used for frequencies data is not a data.");
}

// The recorded quads, band by band: each vertex with the alpha in force.
struct GLVertex
{
    float x, y, alpha;
};

std::vector<std::vector<GLVertex>> RecordedBands(const Testing::GLRecorder& inRecorder)
{
    std::vector<std::vector<GLVertex>> bands;
    float alpha = -1.0f;
    for (const auto& call : inRecorder.Calls())
    {
        float r, g, b, a, x, y;
        if (call.rfind("Begin(", 0) == 0)
            bands.emplace_back();
        else if (std::sscanf(call.c_str(), "Color4f(%f,%f,%f,%f)", &r, &g, &b, &a) == 4)
            alpha = a;
        else if (std::sscanf(call.c_str(), "Vertex2f(%f,%f)", &x, &y) == 2 && !bands.empty())
            bands.back().push_back({x, y, alpha});
    }
    return bands;
}

TEST_F(Scope, OpenGLFormDrawsEnvelopeHaloAndCoreBandsAroundAFlatTrace)
{
    auto scope = Bound<OpenGLOscilloscope>("opengl_oscilloscope");
    EXPECT_TRUE(scope->RendersOpenGL());
    Testing::GLRecorder recorder;
    scope->RenderOpenGLWithinParentContext();
    ASSERT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Calls().front(), "Ortho(0,200,0,100,-10,10)");
    EXPECT_EQ(recorder.CallsStartingWith("Begin").size(), recorder.CallsStartingWith("End").size());
    const auto bands = RecordedBands(recorder);
    ASSERT_EQ(bands.size(), 6u);
    // Envelope points every 13 units, 6 before each segment's end, plus both ends: 17 points.
    const std::vector<float> envelopeX{0, 6, 19, 32, 45, 58, 71, 84, 97, 110, 123, 136, 149, 162, 175, 188, 199};
    const struct
    {
        size_t quads;
        float outerY, outerAlpha, innerAlpha;
    } expected[] = {
        {16, 65.0f, 0, 20},  {16, 35.0f, 0, 20},    {198, 55.0f, 0, 51},
        {198, 45.0f, 0, 51}, {198, 53.4f, 13, 255}, {198, 46.6f, 13, 255},
    };
    for (size_t b = 0; b < 6; ++b)
    {
        SCOPED_TRACE(b);
        ASSERT_EQ(bands[b].size(), 4 * expected[b].quads);
        for (size_t q = 0; q < expected[b].quads; ++q)
        {
            const GLVertex* v = &bands[b][4 * q];
            // Outer list at j + 1 then j, inner list at j then j + 1.
            const float x0 = b < 2 ? envelopeX[q] : static_cast<float>(q);
            const float x1 = b < 2 ? envelopeX[q + 1] : static_cast<float>(q + 1);
            EXPECT_FLOAT_EQ(v[0].x, x1);
            EXPECT_FLOAT_EQ(v[1].x, x0);
            EXPECT_FLOAT_EQ(v[2].x, x0);
            EXPECT_FLOAT_EQ(v[3].x, x1);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(v[k].y, k < 2 ? expected[b].outerY : 50.0f, 1e-4f);
                EXPECT_NEAR(v[k].alpha * 255.0f, k < 2 ? expected[b].outerAlpha : expected[b].innerAlpha, 1e-3f);
            }
        }
    }
}

TEST_F(Scope, OpenGLFormEdgesFollowTheSlopeAndTheEnvelopeTheExtent)
{
    auto scope = Bound<OpenGLOscilloscope>("opengl_oscilloscope");
    scope->SetZoom(0.5f);
    const std::vector<float> sine = Testing::Sine(441.0, 44100.0, 3000);
    stream.Push(sine.data() + 30, 2900);
    Advance(0.06);
    scope->timerCallback();
    const auto& trace = scope->GetTrace();
    Testing::GLRecorder recorder;
    scope->RenderOpenGLWithinParentContext();
    const auto bands = RecordedBands(recorder);
    ASSERT_EQ(bands.size(), 6u);
    ASSERT_EQ(bands[4].size(), 4u * 198u);
    for (size_t i = 1; i <= 198; ++i)
    {
        // Quad i - 1 starts with the edge point at x = i and ends with the core point there: the
        // edge sits l = 3.4 off the core, across the line to the next sample.
        const GLVertex& core = bands[4][4 * i - 1];
        const GLVertex& edge = bands[4][4 * i - 4];
        ASSERT_FLOAT_EQ(core.x, static_cast<float>(i));
        EXPECT_NEAR(core.y, trace[i] * 0.5f * 50.0f + 50.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(edge.x - core.x, edge.y - core.y), 3.4f, 1e-3f);
        const float slope = 0.5f * 50.0f * (trace[i + 1] - trace[i]);
        EXPECT_NEAR((edge.x - core.x) + slope * (edge.y - core.y), 0.0f, 1e-3f);
    }
    // The envelope's last top point closes above the highest value of the unfinished segment.
    float highest = trace[194] * 0.5f * 50.0f + 50.0f;
    for (size_t i = 195; i <= 198; ++i)
        highest = std::max(highest, trace[i] * 0.5f * 50.0f + 50.0f);
    ASSERT_EQ(bands[0].size(), 4u * 16u);
    EXPECT_FLOAT_EQ(bands[0][4 * 15].x, 199.0f);
    EXPECT_NEAR(bands[0][4 * 15].y, highest + 15.0f, 1e-3f);
    for (size_t k = 0; k < bands[0].size(); k += 4)
        EXPECT_GE(bands[0][k].y, bands[0][k + 3].y + 15.0f - 1e-3f);
}

TEST_F(Scope, OpenGLFormNarrowerThanOneSegmentSpansTheEnvelopeOnce)
{
    auto scope = Bound<OpenGLOscilloscope>("opengl_oscilloscope");
    scope->setSize(10, 100);
    scope->LayoutChildren();
    Testing::GLRecorder recorder;
    scope->RenderOpenGLWithinParentContext();
    const auto bands = RecordedBands(recorder);
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_EQ(bands[0].size(), 4u);
    EXPECT_FLOAT_EQ(bands[0][0].x, 9.0f);
    EXPECT_EQ(bands[2].size(), 4u * 8u);
}

TEST_F(Scope, SoftwareScopeLooksRight)
{
    auto scope = Bound();
    scope->GetNormalDrawable().GetBackground().SetColour(juce::Colour(0xff101418u));
    const std::vector<float> sine = Testing::Sine(441.0, 44100.0, 3000, 0.8f);
    stream.Push(sine.data() + 30, 2900);
    Advance(0.06);
    scope->timerCallback();
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*scope, "signal-scope", {2, 40}));
}

} // namespace
