// The sample marker's constraints (drag and applied values), tie-breaks, hit test, slots and
// drawing; the sample waveform viewer's deferred load, signals, intro and geometry; and the two
// drawn by a real context on the virtual display, read back against a reference picture.

#include "jucevelmoralib/src/widgets/waveform/SampleMarker.h"
#include "jucevelmoralib/src/widgets/waveform/SampleWaveformViewer.h"

#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/declarative/RealContextSupport.h"
#include "jucevelmoralib/tests/widgets/SampleFileSupport.h"

#include "jucevelmoralib/tests/widgets/waveform/WaveformTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

constexpr uint32_t kStart = 1;
constexpr uint32_t kEnd = 2;
constexpr uint32_t kLoopStartId = 3;
constexpr uint32_t kLoopEndId = 4;
constexpr uint32_t kActive = 5;
constexpr uint32_t kPath = 9;

class Markers : public Velmora::Testing::WaveformFixture
{
protected:
    Markers()
    {
        generator.mStoreWrites = true;
        for (const uint32_t id : {kStart, kEnd, kLoopStartId, kLoopEndId, kActive})
            generator.mParams[id] = {"p", {}, 0.0f};
        generator.mParams[kEnd].mDefault = 1.0f;
        generator.mParams[kPath] = {"path", {}, 0.0f, 0.0f, 256};
    }

    std::unique_ptr<SampleMarker> Marker(const std::string& inAttributes = "min-loop-w=\"50\"")
    {
        auto marker = Make<SampleMarker>("<samplemarker " + inAttributes + R"(>
            <multiple_params param="1" title="Sample Start"/><multiple_params param="2" title="Sample End"/>
            <multiple_params param="3" title="Loop Start"/><multiple_params param="4" title="Loop End"/>
            <multiple_params param="5" title="Loop Active"/></samplemarker>)",
                                         200, 100);
        marker->SetSampleLength(1000);
        return marker;
    }

    // Positions from the parameters, as a parameter change brings them.
    void Place(SampleMarker& ioMarker, float inStart, float inEnd, float inLoopStart, float inLoopEnd)
    {
        generator.mParams[kStart].mValue = inStart;
        generator.mParams[kEnd].mValue = inEnd;
        generator.mParams[kLoopStartId].mValue = inLoopStart;
        generator.mParams[kLoopEndId].mValue = inLoopEnd;
        ioMarker.UpdateFromParam(kStart);
        generator.mWrites.clear();
    }

    std::array<float, 4> Values() const
    {
        return {generator.mParams.at(kStart).mValue, generator.mParams.at(kEnd).mValue,
                generator.mParams.at(kLoopStartId).mValue, generator.mParams.at(kLoopEndId).mValue};
    }

    void SetPath(SampleWaveformViewer& ioViewer, const std::string& inPath)
    {
        generator.mParams[kPath].mData.assign(inPath.begin(), inPath.end());
        ioViewer.UpdateFromParam(kPath);
    }

    Velmora::Testing::TempFolder folder{"marker"};
    Velmora::Testing::EmissionLog log;
};

// Counts the files it opens.
class CountingViewer : public SampleWaveformViewer
{
public:
    using SampleWaveformViewer::SampleWaveformViewer;
    bool OpenSampleFile(const std::string& inPath, SndfileWrapper& ioFile) override
    {
        ++mOpened;
        return SampleWaveformViewer::OpenSampleFile(inPath, ioFile);
    }
    int mOpened = 0;
};

} // namespace

TEST_F(Markers, DragAndAppliedValuesKeepTheirOwnConstraints)
{
    struct Case
    {
        const char* what;
        int32_t marker;
        float to;
        std::array<float, 4> dragged;
        std::array<float, 4> applied;
    };
    // From S 0.1, E 0.9, LS 0.3, LE 0.6 with a minimum distance of 0.05.
    const Case cases[] = {
        {"trim start past both loop markers",
         SampleMarker::kTrimStart,
         0.7f,
         {0.7f, 0.9f, 0.7f, 0.75f},
         {0.7f, 0.9f, 0.7f, 0.7f}},
        {"trim end before both loop markers",
         SampleMarker::kTrimEnd,
         0.28f,
         {0.1f, 0.28f, 0.23f, 0.28f},
         {0.1f, 0.28f, 0.28f, 0.28f}},
        {"loop start before the trim start",
         SampleMarker::kLoopStart,
         0.05f,
         {0.1f, 0.9f, 0.1f, 0.6f},
         {0.1f, 0.9f, 0.1f, 0.6f}},
        {"loop end past the trim end",
         SampleMarker::kLoopEnd,
         0.95f,
         {0.1f, 0.9f, 0.3f, 0.9f},
         {0.1f, 0.9f, 0.3f, 0.9f}},
    };
    const uint32_t ids[] = {kStart, kEnd, kLoopStartId, kLoopEndId};
    for (const Case& c : cases)
    {
        auto marker = Marker();
        Place(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
        marker->SetHovered(c.marker);
        marker->DragTo(marker->XOf(c.to));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(Values()[i], c.dragged[i], 1e-5f) << c.what << " dragged, value " << i;

        Place(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
        Velmora::Testing::CallSlot<void(int, float)>(*marker, "MarkerChanged", static_cast<int>(ids[c.marker]), c.to);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(marker->GetPosition(static_cast<int32_t>(i)), c.applied[i], 1e-5f)
                << c.what << " applied, position " << i;
            if (i != static_cast<size_t>(c.marker))
                EXPECT_NEAR(Values()[i], c.applied[i], 1e-5f) << c.what << " applied, pushed value " << i;
        }
    }
}

TEST_F(Markers, AppliedValuesWriteBackOnlyWhatTheConstraintsChanged)
{
    auto marker = Marker();
    Place(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
    Velmora::Testing::CallSlot<void(int, float)>(*marker, "MarkerChanged", static_cast<int>(kLoopStartId), 0.4f);
    EXPECT_TRUE(generator.mWrites.empty()) << "a value inside the limits is not written";
    Velmora::Testing::CallSlot<void(int, float)>(*marker, "MarkerChanged", static_cast<int>(kLoopStartId), 0.58f);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 3 0.550000"}));
    Velmora::Testing::CallSlot<void()>(*marker, "DeactivateConstraints");
    generator.mWrites.clear();
    Velmora::Testing::CallSlot<void(int, float)>(*marker, "MarkerChanged", static_cast<int>(kLoopStartId), 0.0f);
    EXPECT_TRUE(generator.mWrites.empty());
    generator.mParams[kLoopStartId].mValue = 0.2f;
    marker->UpdateFromParam(kLoopStartId);
    EXPECT_FLOAT_EQ(marker->GetPosition(SampleMarker::kLoopStart), 0.2f) << "parameter changes still move the markers";
    Velmora::Testing::CallSlot<void()>(*marker, "ActivateConstraints");
    // A double-click resets the hovered marker to its default.
    marker->SetHovered(SampleMarker::kTrimEnd);
    marker->mouseDoubleClick(Velmora::Testing::MakeMouseEvent(*marker, {180.0f, 5.0f}));
    EXPECT_EQ(generator.mWrites.back(), "value 2 1.000000");
}

TEST_F(Markers, MinimumDistanceFromTheSampleLength)
{
    auto marker = Marker();
    marker->SetSampleLength(0);
    EXPECT_EQ(marker->GetMinimumDistance(), 0.0f);
    marker->SetSampleLength(10);
    EXPECT_EQ(marker->GetMinimumDistance(), 1.0f);
    auto inMs = Marker("min-loop-w-in-ms=\"10\"");
    Velmora::Testing::CallSlot<void(double, double)>(*inMs, "SampleLengthAndSR", 48000.0, 48000.0);
    EXPECT_FLOAT_EQ(inMs->GetMinimumDistance(), 0.01f);
    EXPECT_EQ(
        BuildError(
            R"(<samplemarker min-loop-w="1" min-loop-w-in-ms="1"><multiple_params param="1" title="Sample Start"/></samplemarker>)"),
        "[SampleMarker] Attributesmin-loop-w and min-loop-w-in-ms are exclusive for component W");
    EXPECT_EQ(BuildError(R"(<samplemarker/>)"), "Missing parameters for component 'W' ");
    log.Connect(*marker, "OptimalZoom");
    marker->SetSampleLength(1000);
    Place(*marker, 0.25f, 0.75f, 0.3f, 0.6f);
    Velmora::Testing::CallSlot<void()>(*marker, "SendOptimalZoom");
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"OptimalZoom(0.5,0.25)"}));
}

TEST_F(Markers, TieBreaksAndTheHitTest)
{
    auto marker = Marker();
    Place(*marker, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(marker->FindMarkerAt(2.0f, 5.0f), SampleMarker::kTrimEnd)
        << "start and end at the left edge: the end is taken";
    Place(*marker, 0.5f, 1.0f, 0.5f, 0.5f);
    EXPECT_EQ(marker->FindMarkerAt(101.0f, 95.0f), SampleMarker::kLoopEnd) << "loop markers at the trim start: the end";
    Place(*marker, 0.1f, 0.9f, 0.3f, 0.6f);
    EXPECT_EQ(marker->FindMarkerAt(101.0f, 95.0f), SampleMarker::kNone);
    EXPECT_FALSE(marker->hitTest(100, 50)) << "a click away from the markers reaches what lies beneath";
    EXPECT_TRUE(marker->hitTest(22, 5));
    EXPECT_EQ(marker->FindMarkerAt(61.0f, 95.0f), SampleMarker::kLoopStart);
    auto hidden = Marker("hide-loop-markers-when-unactive=\"1\" loop-markers-shape=\"round\"");
    Place(*hidden, 0.1f, 0.9f, 0.3f, 0.6f);
    EXPECT_EQ(hidden->FindMarkerAt(61.0f, 95.0f), SampleMarker::kNone) << "an inactive loop hides its markers";
    EXPECT_FLOAT_EQ(hidden->GetShape(SampleMarker::kLoopStart)[2].y, 100.0f) << "an unknown shape keeps half";
    // A trim drag pushing the hidden loop; activating the loop resets it to the trim range.
    hidden->SetHovered(SampleMarker::kTrimStart);
    hidden->DragTo(hidden->XOf(0.5f));
    generator.mWrites.clear();
    generator.mParams[kActive].mValue = 1.0f;
    hidden->UpdateFromParam(kActive);
    EXPECT_EQ(generator.mWrites, (std::vector<std::string>{"value 3 0.500000", "value 4 0.900000"}));
    EXPECT_TRUE(hidden->IsLoopActive());
}

TEST_F(Markers, ZoomMovesTheShapesAndTheDrawingFollowsThem)
{
    auto marker = Marker("sample-marker-color=\"FFFF0000\"");
    Place(*marker, 0.25f, 0.75f, 0.3f, 0.6f);
    Velmora::Testing::CallSlot<void(double, double)>(*marker, "NewZoom", 0.5, 0.25);
    EXPECT_FLOAT_EQ(marker->GetShape(SampleMarker::kTrimStart)[0].x, 0.0f);
    EXPECT_FLOAT_EQ(marker->GetShape(SampleMarker::kTrimEnd)[0].x, 200.0f);
    Velmora::Testing::GLRecorder recorder;
    marker->RenderOpenGLWithinParentContext();
    EXPECT_EQ(recorder.CallsStartingWith("Begin(4)").size(), 4u) << "an inactive loop is still drawn unless hidden";
    EXPECT_FALSE(recorder.CallsStartingWith("Color4f(1,0,0").empty());
    const auto& map = marker->GetAttributesMap();
    EXPECT_EQ(static_cast<juce::Colour>(map.GetAttribute("sample-marker-color").mGetter(*marker)),
              juce::Colour(0xFFFF0000u));
    map.GetAttribute("loop-marker-color").mSetter(*marker, AttributeValue(juce::Colour(0xFF0000FFu)));
    EXPECT_EQ(marker->mMarkerColours[SampleMarker::kLoopEnd], juce::Colour(0xFF0000FFu));
    EXPECT_THROW(map.GetAttribute("loop-fill-color").mSetter(*marker, AttributeValue(std::string("x"))),
                 std::exception);
}

TEST_F(Markers, TheViewerLoadsOnTheNextTickAndPublishesTheSample)
{
    auto viewer = std::make_unique<CountingViewer>("V", &generator, kPath);
    viewer->setBounds(0, 0, 100, 40);
    for (const char* name :
         {"ZoomChanged", "LengthChanged", "SampleLength", "SampleLengthAndSR", "EmptySample", "ClickOnEmptyWaveform"})
        log.Connect(*viewer, name);
    SetPath(*viewer, "");
    viewer->mouseDown(Velmora::Testing::MakeMouseEvent(*viewer, {5.0f, 5.0f}));
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"EmptySample(1)", "ClickOnEmptyWaveform()"}));
    log.mSeen.clear();
    const std::string file = (folder / "stereo.wav").string();
    JuceVelmoraLib::Testing::WriteTestWav(file, 2400, 48000, 2);
    SetPath(*viewer, file);
    EXPECT_TRUE(viewer->isTimerRunning(0));
    viewer->timerCallback(0);
    SetPath(*viewer, file);
    viewer->timerCallback(0);
    EXPECT_EQ(viewer->mOpened, 1) << "the same path is read once";
    EXPECT_EQ(log.mSeen,
              (std::vector<std::string>{"EmptySample(0)", "ZoomChanged(1,0)", "LengthChanged(0.05)",
                                        "SampleLength(2400)", "SampleLengthAndSR(2400,48000)", "EmptySample(0)"}));
    ASSERT_EQ(viewer->GetValues().size(), 2400u);
    EXPECT_FLOAT_EQ(viewer->GetValues()[1], 3.0f / 64.0f) << "a stereo file shows its second channel";
    int ticks = 0;
    while (viewer->isTimerRunning(1) && ticks < 20)
    {
        viewer->timerCallback(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(viewer->GetAmplitude(), 1.0f);
    log.mSeen.clear();
    Velmora::Testing::GLRecorder recorder;
    viewer->RenderOpenGLWithinParentContext();
    viewer->RenderOpenGLWithinParentContext();
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"ZoomChanged(1,0)"}))
        << "the first drawing after a load publishes the window";
    // An empty path clears the values at the next tick.
    SetPath(*viewer, "");
    viewer->timerCallback(0);
    EXPECT_TRUE(viewer->GetValues().empty());
}

TEST_F(Markers, TheViewerRefusesWhatItCannotShow)
{
    Velmora::Testing::LogCapture capture;
    auto viewer = Make<SampleWaveformViewer>(R"(<samplewaveformviewer param="9"/>)", 100, 40);
    const std::string three = (folder / "three.wav").string();
    JuceVelmoraLib::Testing::WriteTestWav(three, 480, 48000, 3);
    SetPath(*viewer, three);
    viewer->timerCallback(0);
    EXPECT_TRUE(viewer->GetValues().empty());
    const std::string missing = (folder / "missing.wav").string();
    SetPath(*viewer, missing);
    viewer->timerCallback(0);
    EXPECT_TRUE(viewer->GetValues().empty());
    bool logged = false;
    for (const auto& line : capture.Lines())
        logged = logged || line.find("Failed to read file " + missing + " with error: ") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Markers, GeometryColumnsPointsAndAFlatLine)
{
    auto viewer = Make<SampleWaveformViewer>(R"(<samplewaveformviewer param="9"/>)", 101, 40);
    const std::string file = (folder / "mono.wav").string();
    JuceVelmoraLib::Testing::WriteTestWav(file, 10000, 48000);
    SetPath(*viewer, file);
    viewer->timerCallback(0);
    viewer->BuildWaveformGeometry();
    ASSERT_EQ(viewer->GetMode(), 0);
    ASSERT_EQ(viewer->GetTops().size(), 100u);
    const auto& values = viewer->GetValues();
    for (size_t c = 0; c < 100; ++c)
    {
        const double lo = std::max(c * 10000.0 / 101.0 - 1.0, 0.0);
        const double hi = std::min((c + 1) * 10000.0 / 101.0, 9999.0);
        const auto range = MinMaxOverview::Scan(values.data(), static_cast<size_t>(lo), static_cast<size_t>(hi));
        ASSERT_EQ(viewer->GetTops()[c], -range.second) << c;
        ASSERT_EQ(viewer->GetBottoms()[c], -range.first) << c;
    }
    Velmora::Testing::CallSlot<void(double, double)>(*viewer, "NewZoom", 0.005, 0.0);
    viewer->BuildWaveformGeometry();
    ASSERT_EQ(viewer->GetMode(), 1);
    EXPECT_EQ(viewer->GetPoints().size(), 51u);
    EXPECT_FLOAT_EQ(viewer->GetPoints().back().x, 101.0f);
    viewer->NewZoom(0.00005, 0.0);
    viewer->BuildWaveformGeometry();
    EXPECT_EQ(viewer->GetPoints(), (std::vector<juce::Point<float>>{{0.0f, 0.0f}, {101.0f, 0.0f}}));
    viewer->NewZoom(1.0, 0.5);
    viewer->BuildWaveformGeometry();
    EXPECT_EQ(viewer->GetTops()[99], 0.0f) << "past the last frame the columns stay at the centre";
    viewer->NewZoom(0.005, -0.5);
    viewer->BuildWaveformGeometry();
    EXPECT_FLOAT_EQ(viewer->GetPoints().front().y, -values[0]) << "before the sample the first value repeats";
}

// The marker over the waveform viewer drawn by Mesa's software renderer, read back whole.
TEST_F(Markers, RealContextDrawsTheMarkerOverTheWaveform)
{
    Velmora::Testing::DesktopLock desktopLock;
    if (const char* why = Velmora::Testing::RealContextSkipReason())
        GTEST_SKIP() << why;
    Velmora::Testing::OnScreenView screen(120, 40);
    auto viewer = Make<SampleWaveformViewer>(
        R"(<samplewaveformviewer param="9" curve-color="FF40C0FF" glow-color="FF40C0FF"/>)", 120, 40);
    auto marker = Marker("sample-marker-color=\"FFFF8000\" loop-marker-color=\"FF80FF80\"");
    marker->setBounds(0, 0, 120, 40);
    const std::string file = (folder / "mono.wav").string();
    JuceVelmoraLib::Testing::WriteTestWav(file, 4800, 48000);
    SetPath(*viewer, file);
    viewer->timerCallback(0);
    // The intro runs to its end here, not on the message loop the context needs.
    while (viewer->isTimerRunning(1))
        viewer->timerCallback(1);
    generator.mParams[kActive].mValue = 1.0f;
    marker->UpdateFromParam(kActive);
    Place(*marker, 0.1f, 0.8f, 0.3f, 0.6f);
    screen.view.addAndMakeVisible(*viewer);
    screen.view.addAndMakeVisible(*marker);
    juce::OpenGLContext* context = screen.Open({viewer.get(), marker.get()});
    if (context == nullptr)
        GTEST_SKIP() << "the display offers no usable OpenGL context (GLX missing?)";
    DeclarativeUI::SignalInfo slot;
    ASSERT_TRUE(screen.view.GetSlot("SetOpenGLRendering", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    std::vector<juce::Point<int>> points;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            points.emplace_back(x, 39 - y);
    const auto pixels = Velmora::Testing::RenderAndReadPixels(screen.view, *context, points);
    juce::Image picture(juce::Image::ARGB, 120, 40, true);
    for (size_t i = 0; i < points.size(); ++i)
        picture.setPixelAt(points[i].x, 39 - points[i].y,
                           juce::Colour::fromRGBA(pixels[i][0], pixels[i][1], pixels[i][2], pixels[i][3]));
    screen.view.removeChildComponent(marker.get());
    screen.view.removeChildComponent(viewer.get());
    screen.view.ReleaseOpenGLContext();
    screen.base.removeFromDesktop();
    EXPECT_TRUE(Velmora::Testing::MatchesReferencePicture(picture, "waveform-gl-family", {8, 40}));
}
