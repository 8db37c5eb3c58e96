// The stream tracers: creation checks, pulling whole columns on the real stream record, the column
// groups, the slots' index checks, the envelope follower's threshold bar and the circular bands.

#include "jucevelmoralib/src/widgets/displays/Oscilloscope.h"
#include "jucevelmoralib/src/widgets/displays/StreamTracers.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/displays/DisplayTestSupport.h"

#include "basictools/mapping/PotardMappings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Tracers : public Testing::DisplayFixture
{
protected:
    Tracers()
    {
        audio.SetRate(48000.0f);
        values.SetRate(48000.0f);
        SetStreamParam(10, &audio);
        SetStreamParam(11, &values);
    }

    std::unique_ptr<StreamFeedbackTracer> Tracer(const std::string& inAttributes = {}, int inWidth = 500)
    {
        auto tracer = Make<StreamFeedbackTracer>(
            R"(<streamfeedbacktracer nb-audio-streams="1" nb-val-streams="1" )" + inAttributes +
                R"(><multiple_params param="10" title="AudioStream0"/><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
            inWidth, 100);
        tracer->SetShowingOverride(true);
        tracer->LayoutChildren();
        return tracer;
    }

    static void Push(WrapperLib::FeedbackStream& ioStream, size_t inCount, float inValue = 0.5f)
    {
        const std::vector<float> block(inCount, inValue);
        ASSERT_EQ(ioStream.Push(block.data(), block.size()), inCount);
    }

    WrapperLib::FeedbackStream audio;
    WrapperLib::FeedbackStream values;
};

TEST_F(Tracers, PullsWholeColumnsOnly)
{
    auto tracer = Tracer();
    ASSERT_TRUE(tracer->HasHistories());
    EXPECT_EQ(tracer->GetHistory(0).Size(), 144000u);
    EXPECT_EQ(tracer->GetValuesPerColumn(), 288u);
    tracer->ComputeColumns(); // the first frame draws every column
    EXPECT_EQ(tracer->GetNewColumns(), 0u);
    Push(audio, 1000);
    Push(values, 1000);
    tracer->PollStreams();
    EXPECT_EQ(tracer->GetNewColumns(), 3u);
    EXPECT_EQ(audio.GetAvailable(), 136u);
    EXPECT_EQ(values.GetAvailable(), 136u);
    EXPECT_EQ(tracer->GetHistory(1).At(144000 - 1), 0.5f);
    EXPECT_EQ(tracer->GetHistory(1).At(144000 - 865), 0.0f);
    EXPECT_TRUE(tracer->isTimerRunning());
}

TEST_F(Tracers, ABusyRingOrAnUnboundStreamReadsNothing)
{
    auto tracer = Tracer();
    tracer->ComputeColumns();
    Push(audio, 1000);
    Push(values, 1000);
    ASSERT_TRUE(audio.TryAcquire());
    tracer->PollStreams();
    EXPECT_EQ(tracer->GetNewColumns(), 0u) << "a busy ring counts as empty this tick";
    audio.Release();
    SetStreamParam(11, nullptr);
    tracer->UpdateFromParam(11);
    tracer->PollStreams();
    EXPECT_EQ(values.GetAvailable(), 1000u);
}

TEST_F(Tracers, FewerValuesThanColumnsStillPull)
{
    audio.SetRate(100.0f);
    values.SetRate(100.0f);
    auto tracer = Tracer("nb-seconds-shown=\"1\"");
    tracer->UpdateFromParam(10);
    ASSERT_EQ(tracer->GetHistory(0).Size(), 100u);
    EXPECT_EQ(tracer->GetValuesPerColumn(), 0u);
    tracer->ComputeColumns();
    Push(audio, 7);
    Push(values, 7);
    tracer->PollStreams();
    EXPECT_EQ(tracer->GetNewColumns(), 7u);
}

TEST_F(Tracers, OnlyAShowNoticeBeforeTheScreenShowsRestartsTheHistories)
{
    auto tracer = Tracer();
    Push(audio, 1000);
    Push(values, 1000);
    tracer->PollStreams();
    ASSERT_EQ(tracer->GetHistory(1).At(144000 - 1), 0.5f);
    // Already on screen: the notice keeps what was drawn and what waits in the rings.
    Push(audio, 300);
    Push(values, 300);
    tracer->NotifyVisibilityChanged(true);
    EXPECT_EQ(tracer->GetHistory(1).At(144000 - 1), 0.5f);
    EXPECT_EQ(tracer->GetNewColumns(), 500u);
    tracer->PollStreams();
    EXPECT_EQ(values.GetAvailable(), 136u + 300u - 288u);
    // Not yet on screen: the histories restart and the rings are emptied at the next pull.
    tracer->SetShowingOverride(false);
    tracer->NotifyVisibilityChanged(true);
    EXPECT_EQ(tracer->GetHistory(1).At(144000 - 1), 0.0f);
    tracer->SetShowingOverride(true);
    tracer->PollStreams();
    EXPECT_EQ(values.GetAvailable(), 0u);
}

TEST_F(Tracers, GridLinesStartAtTheirColumnAndRow)
{
    const struct
    {
        const char* attributes;
        std::vector<int> columns, rows;
    } cases[] = {
        // Unipolar: rows from the padding's lower edge (90) up to its upper edge (10).
        {R"(y-relative-padding="0.1" x-grid-lines="1,1.5" y-grid-lines="0.5,0,1")", {100, 150}, {50, 90, 10}},
        // The lists are split as every list is: a comma at the very start is skipped.
        {R"(y-relative-padding="0.1" x-grid-lines=",1,1.5" y-grid-lines=",0.5")", {100, 150}, {50}},
        // Bipolar: 0 on the middle row; values beyond 1 leave the component.
        {R"(bipolar="1" y-relative-padding="0.1" y-grid-lines="0.5,0,1.5")", {}, {30, 50}},
        // Any value of the expression but 0 is bipolar, even one too small for a float.
        {R"(bipolar="1e-60" y-relative-padding="0.1" y-grid-lines="0.5,0,1.5")", {}, {30, 50}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        auto tracer = Tracer(std::string(c.attributes) + R"( grid-lines-color="FFFF0000")", 300);
        juce::Image picture(juce::Image::ARGB, 300, 100, true);
        {
            juce::Graphics graphics(picture);
            tracer->paintEntireComponent(graphics, false);
        }
        std::vector<int> columns;
        for (int x = 0; x < 300; ++x)
            if (picture.getPixelAt(x, 2).getAlpha() != 0)
                columns.push_back(x);
        std::vector<int> rows;
        for (int y = 0; y < 100; ++y)
            if (picture.getPixelAt(299, y).getAlpha() != 0)
                rows.push_back(y);
        std::vector<int> expectedRows = c.rows;
        std::sort(expectedRows.begin(), expectedRows.end());
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, expectedRows);
        EXPECT_EQ(picture.getPixelAt(c.columns.empty() ? 0 : c.columns[0], 60).getARGB(),
                  c.columns.empty() ? 0u : 0xFFFF0000u);
    }
}

TEST_F(Tracers, TheSoftwarePaintIsTheGridAlone)
{
    // The fill colour is the baseline's (drawn in the OpenGL pass): painting it over the whole
    // component would hide the baseline and everything behind the tracer.
    auto tracer = Tracer(R"(y-relative-padding="0.1" y-grid-lines="0.5" grid-lines-color="FFFF0000")", 300);
    tracer->GetBackground().SetColour(juce::Colour(0xFF00FF00u));
    juce::Image picture(juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics graphics(picture);
        tracer->paintEntireComponent(graphics, false);
    }
    EXPECT_EQ(picture.getPixelAt(150, 50).getARGB(), 0xFFFF0000u) << "the grid row";
    EXPECT_EQ(picture.getPixelAt(150, 20).getARGB(), 0u) << "no background under the traces";
    EXPECT_EQ(picture.getPixelAt(150, 99).getARGB(), 0u) << "nor where the OpenGL baseline goes";
}

TEST(TracerColumns, FractionalGroups)
{
    const auto ranges = StreamFeedbackTracer::ColumnRanges(10, 4);
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[0], (std::pair<size_t, size_t>{0, 2}));
    EXPECT_EQ(ranges[1], (std::pair<size_t, size_t>{2, 5}));
    EXPECT_EQ(ranges[2], (std::pair<size_t, size_t>{5, 7}));
    EXPECT_EQ(ranges[3], (std::pair<size_t, size_t>{7, 10}));
}

TEST_F(Tracers, ColumnHeightsAndTheirClamps)
{
    audio.SetRate(1000.0f);
    values.SetRate(1000.0f);
    auto tracer = Tracer("nb-seconds-shown=\"1\" y-relative-padding=\"0\" bipolar=\"1\"", 100);
    tracer->UpdateFromParam(10);
    tracer->ComputeColumns();
    // A silent audio column: top H / 2, bottom H / 2 - T.
    const auto& band = tracer->GetColumnPoints(0);
    ASSERT_EQ(band.size(), 200u);
    EXPECT_FLOAT_EQ(band[0].y, 50.0f);
    EXPECT_FLOAT_EQ(band[199].y, 48.0f);
    Push(audio, 10, 1.5f);
    Push(values, 10, 1.5f);
    tracer->PollStreams();
    tracer->ComputeColumns();
    EXPECT_FLOAT_EQ(tracer->GetColumnPoints(1)[99].y, 100.0f) << "1.5 is drawn at the top";
}

TEST_F(Tracers, CreationRefusesBadElements)
{
    const struct
    {
        const char* xml;
        const char* error;
    } cases[] = {
        {R"(<streamfeedbacktracer/>)", "M: You must specify at least one stream"},
        {R"(<streamfeedbacktracer nb-val-streams="1"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         ""},
        {R"(<streamfeedbacktracer nb-val-streams="2"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         "M: no parameter titled ValStream1"},
        // Billions of streams over one parameter: refused at the first stream without one, not after
        // naming them all.
        {R"(<streamfeedbacktracer nb-audio-streams="4294967295"><multiple_params param="11" title="AudioStream0"/></streamfeedbacktracer>)",
         "M: no parameter titled AudioStream1"},
        // 2^32 streams are not cut to 32 bits, which would leave none.
        {R"(<streamfeedbacktracer nb-val-streams="4294967296"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         "M: no parameter titled ValStream1"},
        {R"(<streamfeedbacktracer nb-val-streams="1" y-relative-padding="0.5"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, but is 0.500000"},
        {R"(<streamfeedbacktracer nb-val-streams="1" ValStream0-value-computing-type="avg"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer: Attribute ValStream0-value-computing-type - value 'avg' not expected."},
        {R"(<streamfeedbacktracer nb-val-streams="1" x-grid-lines="1,abc"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)",
         "Cannot convert abc to float in attribute x-grid-lines"},
        {R"(<streamfeedbacktracer nb-val-streams="1"><multiple_params param="12" title="ValStream0"/></streamfeedbacktracer>)",
         "StreamFeedbackTracer : Plain param must be a stream data."},
    };
    generator.mParams[12] = {"Plain"};
    for (const auto& c : cases)
        EXPECT_EQ(BuildError(c.xml).substr(0, std::string(c.error).size()), c.error) << c.xml;
    // The padding is a double: just below 0.5 is taken, although a float would round it up to 0.5.
    EXPECT_EQ(
        BuildError(
            R"(<streamfeedbacktracer nb-val-streams="1" y-relative-padding="0.49999999999"><multiple_params param="11" title="ValStream0"/></streamfeedbacktracer>)"),
        "");
}

TEST_F(Tracers, SlotsCheckTheStreamIndex)
{
    auto tracer = Tracer();
    Testing::CallSlot<void(int, int)>(*tracer, "ShowStream", 1, 256);
    EXPECT_FALSE(tracer->IsStreamShown(1));
    Testing::CallSlot<void(int, int)>(*tracer, "ShowStream", 2, 0); // no such stream: logged, nothing else
    Testing::CallSlot<void(int, int)>(*tracer, "ShowStream", -1, 0);
    EXPECT_TRUE(tracer->IsStreamShown(0));
    Push(values, 1000, 0.25f);
    Push(audio, 1000, 0.25f);
    tracer->PollStreams();
    Testing::CallSlot<void()>(*tracer, "ClearDisplayBuffers");
    EXPECT_EQ(tracer->GetHistory(1).At(144000 - 1), 0.0f);
    EXPECT_EQ(tracer->GetNewColumns(), 500u);
}

TEST_F(Tracers, EnvelopeFollowerThresholdBar)
{
    generator.mParams[13] = {"Threshold"};
    generator.mParams[13].mMapping = MappingTools::PotardMappingVariant(MappingTools::LinearPotardMapping());
    generator.mParams[13].mMapping.SetRange(-60.0f, 0.0f);
    generator.mParams[13].mValue = 0.9f; // -6 dB
    auto view = Make<EnvFollowerVisualizer>(R"(<env-follower-visualizer><multiple_params param="10" title="audio-in"/>
        <multiple_params param="11" title="env-follower-out"/><multiple_params param="13" title="threshold"/></env-follower-visualizer>)",
                                            200, 100);
    EXPECT_NEAR(view->GetThreshold(), 0.501f, 0.001f);
    EXPECT_NEAR(view->GetThresholdBarY(), 98.0f * 0.501f, 0.1f);
    generator.mParams[13].mValue = 1.0f;
    view->UpdateFromParam(13);
    EXPECT_FLOAT_EQ(view->GetThresholdBarY(), 98.0f);
    Testing::CallSlot<void(int)>(*view, "DisplayEnvFollowerThreshold", 0);
    EXPECT_FALSE(view->IsThresholdDisplayed());
    EXPECT_EQ(
        BuildError(
            R"(<env-follower-visualizer><multiple_params param="10" title="audio-in"/></env-follower-visualizer>)"),
        "M: no parameter titled env-follower-out");
}

class Bands : public Testing::DisplayFixture
{
protected:
    std::string Xml(int inBands, const std::string& inCount)
    {
        std::string xml = "<circular-bands-view nb-bands=\"" + inCount + "\">";
        for (int i = 0; i < inBands; ++i)
        {
            generator.mParams[static_cast<uint32_t>(20 + i)] = {"Band"};
            xml +=
                "<multiple_params param=\"" + std::to_string(20 + i) + "\" title=\"Band" + std::to_string(i) + "\"/>";
        }
        return xml + "</circular-bands-view>";
    }
};

TEST_F(Bands, CountsTitlesAngleAndEnergy)
{
    EXPECT_EQ(BuildError(Xml(3, "3")), "M: You must have at least 4 bands");
    EXPECT_EQ(BuildError("<circular-bands-view/>"), "M: You must have at least 4 bands");
    EXPECT_EQ(BuildError(Xml(3, "4")), "M: no parameter titled Band3");
    // Counts no names could be made for, and one beyond a size_t: refused at the first unbound band.
    EXPECT_EQ(BuildError(Xml(4, "1e9")), "M: no parameter titled Band4");
    EXPECT_EQ(BuildError(Xml(4, "1e30")), "M: no parameter titled Band4");
    auto viewer = Make<CircularBandsViewer>(Xml(4, "4.9"), 100, 100);
    ASSERT_EQ(viewer->GetBandAngles().size(), 4u);
    EXPECT_NEAR(viewer->GetBandAngles()[0], M_PI / 4.0, 1e-6);
    EXPECT_NEAR(viewer->GetBandAngles()[3], 7.0 * M_PI / 4.0, 1e-5);
    for (int i = 0; i < 4; ++i)
        generator.mParams[static_cast<uint32_t>(20 + i)].mValue = 0.5f;
    viewer->RebuildOutline();
    EXPECT_FLOAT_EQ(viewer->GetEnergy(), 0.875f);
    EXPECT_FLOAT_EQ(CircularBandsViewer::Ease(0.875f), 0.9921875f);
    // Radius (0.425 v + 0.035) R along each band's direction.
    const float r = (0.425f * 0.5f + 0.035f) * 100.0f;
    EXPECT_NEAR(viewer->GetBandPoints()[0].x, 50.0f + r * std::sin(M_PI / 4.0), 1e-3);
    EXPECT_NEAR(viewer->GetBandPoints()[0].y, 50.0f - r * std::cos(M_PI / 4.0), 1e-3);
    for (int i = 0; i < 4; ++i)
        generator.mParams[static_cast<uint32_t>(20 + i)].mValue = 0.0f;
    viewer->RebuildOutline();
    EXPECT_FLOAT_EQ(viewer->GetEnergy(), 0.0f);
}

TEST_F(Tracers, TracerAndScopeReadWhileAProducerPushesAndTheRingIsReplacedThread)
{
    audio.SetRate(4800.0f);
    values.SetRate(4800.0f);
    auto tracer = Tracer("nb-seconds-shown=\"1\"", 100);
    tracer->UpdateFromParam(10);
    generator.mParams[6] = {"Frequencies", {}, 0.0f, 0.0f, 16};
    generator.mParams[6].mData.assign(16, 0);
    auto scope = Make<Oscilloscope>(R"(<oscilloscope param="10"><multiple_params param="6"/></oscilloscope>)", 100, 50);
    scope->SetShowingOverride(true);
    scope->LayoutChildren();
    scope->UpdateFromParam(10);
    Testing::StreamSlotLock slot;
    std::atomic<bool> stop{false};
    std::thread producer(
        [&]
        {
            const std::vector<float> block = Testing::Sine(441.0, 4800.0, 32);
            while (!stop.load())
            {
                slot.Push(audio, block);
                slot.Push(values, block);
            }
        });
    std::thread replacer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                slot.SetSampleRate(audio, i % 2 == 0 ? 2400.0f : 4800.0f);
        });
    for (int tick = 0; tick < 500; ++tick)
    {
        tracer->PollStreams();
        tracer->ComputeColumns();
        scope->timerCallback();
    }
    replacer.join();
    stop.store(true);
    producer.join();
    SUCCEED();
}

} // namespace
