// The multi-sample memory and its viewers: slots from titles, loading limits and failures, the
// listeners and signals, the swappable memory, the min/max overview against a direct scan, and
// the outline and bar viewers' columns and geometry (drawn through the OpenGL recorder).

#include "jucevelmoralib/src/core/Samples/SampleOverview.h"
#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"
#include "jucevelmoralib/src/widgets/waveform/SampleViewers.h"

#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/SampleFileSupport.h"

#include "jucevelmoralib/tests/widgets/waveform/WaveformTestSupport.h"

#include "basictools/InputLimits.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

constexpr uint32_t kPath1 = 11;
constexpr uint32_t kPath2 = 12;
constexpr uint32_t kSelected = 13;

// A controller whose plain value the test sets (the selected slot of a swappable memory).
class PlainValueGenerator : public Velmora::Testing::FakeParameterGenerator
{
public:
    class Controller : public Velmora::Testing::FakeParameterController
    {
    public:
        Controller(uint32_t inId, PlainValueGenerator& ioOwner)
            : FakeParameterController(inId, ioOwner), mOwner(ioOwner)
        {
        }
        float GetDisplayValue() const override { return mOwner.mPlain[GetId()]; }

    private:
        PlainValueGenerator& mOwner;
    };
    std::unique_ptr<DeclarativeUI::IParameterController> CreateParameterController(
        uint32_t inId, uint32_t, DeclarativeUI::ISmartComponentListener*) override
    {
        return std::make_unique<Controller>(inId, *this);
    }
    std::map<uint32_t, float> mPlain;
};

class RecordingMemory : public MultiSampleMemory
{
public:
    using MultiSampleMemory::MultiSampleMemory;
    void ShowError(const std::string& inMessage) override { mShown.push_back(inMessage); }
    std::vector<std::string> mShown;
};

class CountingListener : public MultiSampleMemory::Listener
{
public:
    using Listener::Listener;
    void OnSampleChanged(int64_t inSlot) override { mChanged.push_back(inSlot); }
    void OnMemoryDestroyed() override { ++mDestroyed; }
    std::vector<int64_t> mChanged;
    int mDestroyed = 0;
};

class Memories : public ::testing::Test
{
protected:
    Memories()
    {
        for (const uint32_t id : {kPath1, kPath2})
            generator.mParams[id] = {"path", {}, 0.0f, 0.0f, 256};
        generator.mParams[kSelected] = {"selected", {}, 0.0f};
    }

    std::string Wav(const std::string& inName, int64_t inFrames, int inRate, int inChannels = 1)
    {
        const std::string path = (folder / inName).string();
        JuceVelmoraLib::Testing::WriteTestWav(path, inFrames, inRate, inChannels);
        return path;
    }

    void SetPath(MultiSampleMemory& ioMemory, uint32_t inId, const std::string& inPath)
    {
        generator.mParams[inId].mData.assign(inPath.begin(), inPath.end());
        ioMemory.OnParamChanged(inId);
    }

    std::unique_ptr<MultiSampleMemory> Create(const std::string& inXml)
    {
        documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return MultiSampleMemory::Create(*documents.back()->GetFirstElement(), shared);
    }

    std::string CreateError(const std::string& inXml)
    {
        try
        {
            Create(inXml);
        }
        catch (const CException& inError)
        {
            return inError.GetText();
        }
        return {};
    }

    std::unique_ptr<RecordingMemory> Recording(uint64_t inMaxDurationMs = 60000)
    {
        MultiSampleMemory::Settings settings;
        settings.mName = "Memory";
        settings.mMemoryIndex = 1;
        settings.mMaxDurationMs = inMaxDurationMs;
        settings.mSamplePathIds = {kPath1, kPath2};
        settings.mAllParamIds = {kPath1, kPath2};
        return std::make_unique<RecordingMemory>(&generator, settings, &shared);
    }

    PlainValueGenerator generator;
    DeclarativeUI::SShared shared{nullptr, 0, &generator, Velmora::Testing::NoParamNames()};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> documents;
    Velmora::Testing::TempFolder folder{"memory"};
};

} // namespace

TEST(SamplePathTitles, SlotsFollowTheNumbersInTurn)
{
    EXPECT_EQ(MultiSampleMemory::SamplePathIds({1, 3}, {"sample-path-1", "sample-path-3"}), (std::vector<uint32_t>{1}));
    EXPECT_EQ(MultiSampleMemory::SamplePathIds({2, 1}, {"sample-path-2", "sample-path-1"}), (std::vector<uint32_t>{1}));
    EXPECT_EQ(MultiSampleMemory::SamplePathIds({5, 6, 7}, {"sample-path-1", "other", "sample-path-2"}),
              (std::vector<uint32_t>{5, 7}));
}

TEST_F(Memories, BuildingFromTheDescription)
{
    auto memory = Create(R"(<multi_sample_memory title="M" memory-index="3" max-duration="500">
        <multiple_params param="11" title="sample-path-1"/><multiple_params param="12" title="sample-path-3"/></multi_sample_memory>)");
    EXPECT_EQ(memory->GetSlotCount(), 1u);
    EXPECT_EQ(memory->GetMemoryIndex(), 3);
    EXPECT_EQ(memory->GetMaxDurationMs(), 500u);
    EXPECT_EQ(
        CreateError(
            R"(<multi_sample_memory title="M" memory-index="3"><multiple_params param="11" title="x"/></multi_sample_memory>)"),
        "MultiSampleMemory : multi_sample_memory must declare at least one sample with a multiple_params titled "
        "sample-path-N.");
    EXPECT_EQ(
        CreateError(
            R"(<swappable_sample_memory title="M" memory-index="3"><multiple_params param="11" title="sample-path-1"/></swappable_sample_memory>)"),
        "SwappableSampleMemory : swappable_sample_memory must declare one selected slot param titled selected-slot.");
    EXPECT_EQ(
        CreateError(
            R"(<multi_sample_memory title="M" memory-index="3"><multiple_params param="13" title="sample-path-1"/></multi_sample_memory>)"),
        "MultiSampleMemory : sample path parameters should all be data.");
    EXPECT_NE(
        CreateError(
            R"(<multi_sample_memory title="M"><multiple_params param="11" title="sample-path-1"/></multi_sample_memory>)")
            .find("memory-index"),
        std::string::npos);
    // Each kind's building errors are located at its own source.
    const std::pair<const char*, const char*> located[] = {
        {R"(<multi_sample_memory title="M" memory-index="3"><multiple_params param="11" title="x"/></multi_sample_memory>)",
         " @ jucevelmoralib/src/widgets/MultiSampleMemory:"},
        {R"(<multi_sample_memory title="M"><multiple_params param="11" title="sample-path-1"/></multi_sample_memory>)",
         " @ jucevelmoralib/src/widgets/MultiSampleMemory:"},
        {R"(<swappable_sample_memory title="M" memory-index="3"><multiple_params param="11" title="sample-path-1"/></swappable_sample_memory>)",
         " @ jucevelmoralib/src/widgets/SwappableSampleMemory:"},
        {R"(<swappable_sample_memory memory-index="3"/>)", " @ jucevelmoralib/src/widgets/SwappableSampleMemory:"},
    };
    for (const auto& row : located)
        EXPECT_NE(Velmora::Testing::ThrownTextAt([&] { Create(row.first); }).find(row.second), std::string::npos)
            << row.first;
}

TEST_F(Memories, DurationLimitsAndFailures)
{
    auto memory = Recording();
    Velmora::Testing::EmissionLog log;
    log.Connect(*memory, "HasSampleInSlot");
    const std::string shortFile = Wav("short.wav", 22, 48000);
    SetPath(*memory, kPath1, shortFile);
    EXPECT_TRUE(memory->IsSlotEmpty(0));
    ASSERT_EQ(memory->mShown.size(), 1u);
    EXPECT_EQ(memory->mShown[0], shortFile + " length is less than 1ms.");
    SetPath(*memory, kPath1, Wav("onems.wav", 48, 48000));
    ASSERT_FALSE(memory->IsSlotEmpty(0));
    EXPECT_EQ(memory->GetSampleData(0)->mFrameCount, 48u);
    // A failed load keeps the previous sample.
    SetPath(*memory, kPath1, (folder / "missing.wav").string());
    EXPECT_EQ(memory->GetSampleData(0)->mFrameCount, 48u);
    EXPECT_EQ(memory->GetSamplePath(0), (folder / "missing.wav").string());
    EXPECT_EQ(memory->mShown.back(), "An error occured when trying to load the sample " +
                                         (folder / "missing.wav").string() +
                                         ". The file may be missing or is not a valid audio file.");
    SetPath(*memory, kPath2, Wav("three.wav", 480, 48000, 3));
    EXPECT_EQ(memory->mShown.back(), (folder / "three.wav").string() + " length is less than 1ms.");
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"HasSampleInSlot(0,0)", "HasSampleInSlot(0,1)",
                                                   "HasSampleInSlot(0,1)", "HasSampleInSlot(1,0)"}));
}

TEST_F(Memories, TheMaximumDurationCapsWhatIsRead)
{
    auto memory = Recording();
    SetPath(*memory, kPath1, Wav("long.wav", 90 * 8000, 8000, 2));
    const SampleData* data = memory->GetSampleData(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mChannelCount, 2);
    EXPECT_EQ(data->mFrameCount, 60u * 8000u);
    EXPECT_EQ(data->mSecond.size(), 60u * 8000u);
    EXPECT_FLOAT_EQ(data->mSampleRate, 8000.0f);
}

TEST_F(Memories, ListenersAndEmptyPaths)
{
    auto memory = Recording();
    CountingListener all(memory.get(), -1);
    CountingListener second(memory.get(), 1);
    CountingListener beyond(memory.get(), 2);
    Velmora::Testing::EmissionLog log;
    log.Connect(*memory, "HasSampleInSlot");
    SetPath(*memory, kPath2, "");
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"HasSampleInSlot(1,0)"}));
    EXPECT_TRUE(all.mChanged.empty()) << "an empty path that was empty tells no listener";
    const std::string file = Wav("a.wav", 480, 48000);
    SetPath(*memory, kPath1, file);
    SetPath(*memory, kPath2, file);
    SetPath(*memory, kPath2, "");
    EXPECT_EQ(all.mChanged, (std::vector<int64_t>{0, 1, 1}));
    EXPECT_EQ(second.mChanged, (std::vector<int64_t>{1, 1}));
    EXPECT_TRUE(beyond.mChanged.empty());
    memory.reset();
    EXPECT_EQ(all.mDestroyed, 1);
    EXPECT_EQ(all.GetMemory(), nullptr);
    EXPECT_EQ(beyond.mDestroyed, 0);
    EXPECT_EQ(beyond.GetMemory(), nullptr) << "a listener whose slot was refused does not reach the gone memory either";
}

TEST_F(Memories, SwappableHoldsTheSelectedSlotOnly)
{
    auto memory = Create(
        R"(<swappable_sample_memory title="S" memory-index="1"><multiple_params param="11" title="sample-path-1"/>
        <multiple_params param="12" title="sample-path-2"/><multiple_params param="13" title="selected-slot"/></swappable_sample_memory>)");
    auto* swappable = dynamic_cast<SwappableSampleMemory*>(memory.get());
    ASSERT_NE(swappable, nullptr);
    CountingListener all(memory.get(), -1);
    Velmora::Testing::EmissionLog log;
    log.Connect(*memory, "HasSampleInSlot");
    SetPath(*memory, kPath1, Wav("a.wav", 480, 48000));
    SetPath(*memory, kPath2, Wav("b.wav", 960, 48000));
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"HasSampleInSlot(0,1)", "HasSampleInSlot(1,0)"}));
    EXPECT_EQ(memory->GetSampleData(1), nullptr);
    EXPECT_TRUE(memory->IsSlotEmpty(1));
    generator.mPlain[kSelected] = 1.7f;
    memory->OnParamChanged(kSelected);
    EXPECT_EQ(swappable->GetSelectedSlot(), 1u);
    ASSERT_NE(memory->GetSampleData(1), nullptr);
    EXPECT_EQ(memory->GetSampleData(1)->mFrameCount, 960u);
    EXPECT_EQ(memory->GetSampleData(0), nullptr);
    EXPECT_EQ(all.mChanged, (std::vector<int64_t>{0, 1}));
    generator.mPlain[kSelected] = 2.0f;
    memory->OnParamChanged(kSelected);
    EXPECT_EQ(swappable->GetSelectedSlot(), 1u) << "a slot past the count is ignored";
    // A selected slot without a path stays empty: there is no file to read or complain about.
    SetPath(*memory, kPath1, "");
    generator.mPlain[kSelected] = 0.0f;
    memory->OnParamChanged(kSelected);
    EXPECT_EQ(swappable->GetSelectedSlot(), 0u);
    EXPECT_TRUE(memory->IsSlotEmpty(0));
    EXPECT_EQ(memory->GetSampleData(1), nullptr) << "only the selected slot answers";
}

TEST(MinMaxOverview, EqualsTheDirectScanOnRandomDataAndOddRanges)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(256 * 37 + 101);
    for (float& sample : samples)
        sample = value(random);
    MinMaxOverview overview;
    overview.Build(samples.data(), samples.size());
    EXPECT_GT(overview.GetLevelCount(), 4u);
    std::uniform_int_distribution<size_t> position(0, samples.size());
    for (int i = 0; i < 2000; ++i)
    {
        size_t first = position(random);
        size_t last = position(random);
        if (first > last)
            std::swap(first, last);
        EXPECT_EQ(overview.Range(samples.data(), samples.size(), first, last),
                  MinMaxOverview::Scan(samples.data(), first, last))
            << first << " " << last;
    }
    EXPECT_EQ(overview.Range(samples.data(), samples.size(), 0, samples.size()),
              MinMaxOverview::Scan(samples.data(), 0, samples.size()));
    EXPECT_EQ(overview.Range(samples.data(), samples.size(), 5, 5).first, std::numeric_limits<float>::max());
}

TEST_F(Memories, AHeaderClaimingTooManyFramesIsRefusedBeforeReading)
{
    SndfileWrapper file;
    file.mInfo.frames = InputLimits::kSampleFrames + 1;
    file.mInfo.samplerate = 48000;
    file.mInfo.channels = 1;
    std::vector<float> first;
    std::vector<float> second;
    EXPECT_THROW(ReadSampleFrames(file, first, second, 0), std::length_error);
    EXPECT_EQ(first.capacity(), 0u);
    // A rate of 0 or below counts only for a time limit: without one the frames are read.
    file.mInfo.frames = 100;
    file.mInfo.samplerate = 0;
    EXPECT_THROW(ReadSampleFrames(file, first, second, 1000), std::length_error);
    EXPECT_NO_THROW(ReadSampleFrames(file, first, second, 0));
    EXPECT_EQ(first.size(), 100u);
    // With a duration limit the count that matters is the limited one: nothing to read here.
    file.mInfo.frames = InputLimits::kSampleFrames + 1;
    file.mInfo.samplerate = 48000;
    file.mInfo.channels = 5;
    EXPECT_FALSE(ReadSampleFrames(file, first, second, 1000));
}

namespace {

class Viewers : public Memories
{
protected:
    template <class Viewer>
    std::unique_ptr<Viewer> View(MultiSampleMemory* inMemory, int64_t inSlot, int inWidth, int inHeight)
    {
        auto viewer = std::make_unique<Viewer>("V", inMemory, inSlot);
        viewer->setBounds(0, 0, inWidth, inHeight);
        viewer->InitAfterBuild();
        log.Connect(*viewer, "ZoomChanged");
        log.Connect(*viewer, "LengthChanged");
        log.Connect(*viewer, "SampleLength");
        log.Connect(*viewer, "SampleLengthAndSR");
        return viewer;
    }
    Velmora::Testing::EmissionLog log;
};

} // namespace

TEST_F(Viewers, ColumnsOfTheOutlineViewer)
{
    auto memory = Recording();
    auto viewer = View<SampleViewer>(memory.get(), 0, 300, 100);
    SetPath(*memory, kPath1, Wav("ramp.wav", 30000, 48000));
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"ZoomChanged(1,0)", "LengthChanged(0.625)", "SampleLength(30000)",
                                                   "SampleLengthAndSR(30000,48000)"}));
    viewer->RebuildColumns();
    const auto& columns = viewer->GetColumns()[0];
    ASSERT_EQ(columns.size(), 300u);
    const SampleData& data = *memory->GetSampleData(0);
    for (size_t j = 0; j < columns.size(); ++j)
    {
        const auto direct = MinMaxOverview::Scan(data.mFirst.data(), j * 100, (j + 1) * 100);
        ASSERT_EQ(columns[j].mMinimum, direct.first) << j;
        ASSERT_EQ(columns[j].mMaximum, direct.second) << j;
    }
    EXPECT_EQ(viewer->GetOutlines()[0].size(), 4u * 300u) << "2n vertices";
    EXPECT_TRUE(viewer->GetOutlines()[1].empty());
    Velmora::Testing::CallSlot<void(double, double)>(*viewer, "NewZoom", 0.005, 0.0);
    viewer->RebuildColumns();
    ASSERT_EQ(viewer->GetColumns()[0].size(), 300u);
    for (const auto& column : viewer->GetColumns()[0])
        EXPECT_EQ(column.mMinimum, column.mMaximum);
    EXPECT_FLOAT_EQ(viewer->GetColumns()[0][2].mMinimum, data.mFirst[1]) << "two columns a frame";
    // A window before the sample reads nothing outside it.
    viewer->NewZoom(1.0, -0.5);
    viewer->RebuildColumns();
    EXPECT_EQ(viewer->GetColumns()[0].size(), 300u);
    Velmora::Testing::GLRecorder recorder;
    viewer->RenderOpenGLWithinParentContext();
    EXPECT_FALSE(recorder.CallsStartingWith("DrawArrays(6").empty()) << "a triangle fan through the stencil";
}

TEST_F(Viewers, EmptySlotsAndTheCurveColour)
{
    auto memory = Recording();
    auto viewer = View<SampleViewer>(memory.get(), 1, 100, 40);
    Velmora::Testing::CallSlot<void(int)>(*viewer, "ListenSlot", 0);
    EXPECT_EQ(log.mSeen, (std::vector<std::string>{"ZoomChanged(1,0)", "SampleLength(0)", "SampleLengthAndSR(0,1)"}));
    viewer->RebuildColumns();
    EXPECT_TRUE(viewer->GetColumns()[0].empty());
    Velmora::Testing::CallSlot<void(int)>(*viewer, "ListenSlot", -5);
    EXPECT_EQ(viewer->GetListenedSlot(), 0) << "below -1 is ignored";
    viewer->GetCurveColours().mOwner = viewer.get();
    Velmora::Testing::CallSlot<void(const std::string&)>(*viewer, "SetCurveColor", std::string("FF00FF00"));
    EXPECT_EQ(viewer->GetCurveColour(), juce::Colour(0xFF00FF00u));
    viewer->SetCurveColor("zz");
    EXPECT_EQ(viewer->GetCurveColour(), juce::Colour(0x00FFFFFFu));
    auto unbound = View<SampleViewer>(nullptr, 0, 100, 40);
    Velmora::Testing::CallSlot<void(int)>(*unbound, "ListenSlot", 1);
    EXPECT_EQ(unbound->GetListenedSlot(), 0);
}

TEST_F(Viewers, BarsOfTheDiscreteViewer)
{
    auto memory = Recording();
    SetPath(*memory, kPath1, Wav("ramp.wav", 1000, 48000, 2));
    auto bars = View<DiscreteSampleViewer>(memory.get(), 0, 100, 40);
    bars->OnSampleChanged(0);
    bars->RebuildColumns();
    ASSERT_EQ(bars->GetBarEndTemplate().size(), 4u) << "square ends without a corner radius";
    ASSERT_EQ(bars->GetBarCount(), 10u);
    const auto& vertices = bars->GetBarVertices();
    const size_t perBar = 4 * 3 * 2;
    for (size_t i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(vertices[i * perBar] - 3.0f, 10.0f * static_cast<float>(i)) << "the centre is x0 + w / 2";
    bars->SetRoundedCornersSize(10.0f);
    bars->LayoutChildren();
    EXPECT_EQ(bars->GetBarEndTemplate().size(), 16u);
    VelmoraContext context;
    context.mUIScale = 2.0f;
    bars->SetContext(&context);
    bars->SetRoundedCornersSize(0.0f);
    bars->LayoutChildren();
    bars->RebuildColumns();
    EXPECT_EQ(bars->GetBarCount(), 5u);
    bars->SetContext(nullptr);
    EXPECT_THROW(bars->SetBarGeometry(0.0f, 4.0f), CException);
    EXPECT_THROW(bars->SetBarGeometry(6.0f, -1.0f), CException);
    Velmora::Testing::GLRecorder recorder;
    bars->RenderOpenGLWithinParentContext();
    EXPECT_FALSE(recorder.CallsStartingWith("DrawArrays(4").empty()) << "separate triangles through the stencil";
}
