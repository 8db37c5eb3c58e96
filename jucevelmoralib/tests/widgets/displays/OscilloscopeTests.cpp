// The oscilloscope: period estimation, binding and reading the stream on a fake clock, the trigger
// on a sine, the texts, long pauses, the OpenGL form's drawing through the recorder, and the
// software picture.

#include "jucevelmoralib/src/widgets/displays/Oscilloscope.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/graphics/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Scope : public Testing::DisplayFixture
{
protected:
    Scope()
    {
        stream.SetSampleRate(44100.0f);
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

    template <class Widget = Oscilloscope>
    std::unique_ptr<Widget> Bound(const char* inTag = "oscilloscope")
    {
        auto scope = Make<Widget>(std::string("<") + inTag + R"( param="5"><multiple_params param="6"/></)" + inTag +
                                      ">",
                                  200, 100);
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

TEST_F(Scope, TheFrequenciesMustBeData)
{
    generator.mParams[6].mDataSize = 0;
    EXPECT_EQ(BuildError(R"(<oscilloscope param="5"><multiple_params param="6"/></oscilloscope>)"),
              "[Oscilloscope] Paremeter used for frequencies data is not a data.");
}

TEST_F(Scope, OpenGLFormDrawsItsTraceInItsOwnProjection)
{
    auto scope = Bound<OpenGLOscilloscope>("opengl_oscilloscope");
    EXPECT_TRUE(scope->RendersOpenGL());
    const std::vector<float> sine = Testing::Sine(441.0, 44100.0, 3000);
    stream.Push(sine.data() + 30, 2900);
    Advance(0.06);
    scope->timerCallback();
    Testing::GLRecorder recorder;
    scope->RenderOpenGLWithinParentContext();
    ASSERT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Calls().front(), "Ortho(0,200,0,100,-10,10)");
    // Two bands of two vertices per inner column.
    EXPECT_EQ(recorder.CallsStartingWith("Vertex2f").size(), 2u * 2u * 198u);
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
