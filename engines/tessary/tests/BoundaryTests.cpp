// The engine library as the plug-in meets it: its one export, its identity and information
// record, its parameter table, and a whole run through the plug-in's own engine handler (loading,
// initialisation, set-up, rebuffered processing).

#include "EngineHarness.h"
#include "EngineParams.h"
#include "Processor.h"
#include "Synth.h"

#include "VelmoraProcessor/PlugInHandler.h"

#include "basictools/DynamicLibrary.h"
#include "basictools/testing/NullPerformanceManager.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <xmmintrin.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::Processor;
using namespace Velmora::TessaryEngine;

namespace {

struct LibraryCloser
{
    void operator()(void* inHandle) const { dlclose(inHandle); }
};

TEST(Library, ExportsOnlyTheProcessorFactory)
{
    const std::unique_ptr<void, LibraryCloser> library(dlopen(VELMORA_TESSARY_ENGINE, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library.get(), kProcessorFactoryExport), nullptr);
    EXPECT_EQ(dlsym(library.get(), kPreProcessorFactoryExport), nullptr);
    // Nothing of the engine's own code is visible to the process.
    EXPECT_EQ(dlsym(library.get(), "_ZN7Velmora13TessaryEngine11MakeFactoryEv"), nullptr);

    auto* create = reinterpret_cast<GetFactoryFunction*>(dlsym(library.get(), kProcessorFactoryExport));
    const FactoryPtr factory(create());
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(factory->mName, "TessaryEngine");
    EXPECT_STREQ(factory->mVendor, "Velmora");
    EXPECT_STRNE(factory->mVersion, "");
}

TEST(Processor, ReportsTheNewestInformationRecord)
{
    const FactoryPtr factory(MakeFactory());
    ASSERT_NE(factory, nullptr);
    const ProcessorPtr processor(factory->CreateProcessor());
    ASSERT_NE(processor, nullptr);
    auto& engine = static_cast<IProcessor_V4&>(*processor);
    const auto* base = static_cast<const Info_V2*>(engine.GetInfo());
    EXPECT_EQ(base->mVersion, kLastInfoVersion);
    const auto* info = static_cast<const Info_V6*>(engine.GetInfo_V5());
    EXPECT_EQ(info->mParameterNumber, kParamCount);
    EXPECT_EQ(info->mOutputChannelNumber, 2u);
    EXPECT_EQ(info->mInputChannelNumber, 0u);
    EXPECT_EQ(info->mFeedbackStreamNumber, static_cast<uint32_t>(kStreamCount));
    EXPECT_EQ(info->mSideChainChannelNumber, 0u);
    EXPECT_FALSE(info->mHasMidiOutput);
    EXPECT_EQ(info->mMinSampleRate, kMinSampleRate);
    EXPECT_EQ(info->mMaxSampleRate, kMaxSampleRate);
    EXPECT_EQ(engine.SetSampleRate(96000.0f), kEngineBlockSize);
}

// The table the engine announces: every name once, ids in index order, discrete parameters with
// their value counts.
TEST(Processor, AnnouncesEveryParameterOnceWithItsValueCount)
{
    const FactoryPtr factory(MakeFactory());
    const ProcessorPtr processor(factory->CreateProcessor());
    std::set<std::string> names;
    for (uint32_t index = 0; index < kParamCount; ++index)
    {
        ParameterInfo info;
        uint32_t id = 0xFFFFFFFFu;
        ASSERT_TRUE(processor->GetParameterInfo(index, &id, &info));
        EXPECT_EQ(id, index);
        EXPECT_TRUE(names.insert(info.mName).second) << info.mName;
        EXPECT_EQ(info.mMin, 0.0f);
        EXPECT_EQ(info.mMax, 1.0f);
        const ParamSpec& spec = GetParamSpec(index);
        EXPECT_EQ(info.mValueNumber, spec.mKind == ParamKind::Continuous ? 0 : spec.mCount) << info.mName;
    }
    ParameterInfo info;
    uint32_t id = 0;
    EXPECT_FALSE(processor->GetParameterInfo(kParamCount, &id, &info));
    for (const char* name : {"MPE_PitchBend_0", "MPE_PitchBend_15", "MPE_Aftertouch_7", "MPE_Brightness_15",
                             "MPE_GlobalBrightness", "PolyLimiter", "PresetLoading", "AllSoundsOff", "AllNotesOff"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

// Blocks run with denormals flushed and leave the caller's settings as they were.
TEST(Processor, LeavesTheCallersFloatingPointSettingsAlone)
{
    constexpr unsigned int kExceptionFlags = 0x3Fu;
    const unsigned int saved = _mm_getcsr();
    for (unsigned int settings : {0x1F80u, 0x9FC0u})
    {
        TessaryEngine::Testing::EngineHarness engine;
        engine.NoteOn(60, 100, 0);
        _mm_setcsr(settings);
        engine.Render(1024);
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after & ~kExceptionFlags, settings & ~kExceptionFlags);
    }
}

// The plug-in's engine handler loads the library from its path, initialises the engine (no
// duplicate names, a parameter table), sets it up and runs host blocks of any size through its
// rebufferizer: the note shows up one engine block later.
TEST(Handler, RunsTheEngineThroughThePlugInsHandler)
{
    DynamicLibrary library;
    const WrapperLib::PlugInHandler::FactoryPair factories =
        WrapperLib::PlugInHandler::LoadFactories(library, VELMORA_TESSARY_ENGINE);
    ASSERT_EQ(factories.first, nullptr);
    ASSERT_NE(factories.second, nullptr);
    Velmora::Testing::NullPerformanceManager performance;
    WrapperLib::PlugInHandler handler("TessaryEngine", 13, factories.second.get(), &performance);
    ASSERT_TRUE(handler.Initialize(false));
    EXPECT_EQ(handler.GetInfo().mVersion, kLastInfoVersion);
    EXPECT_EQ(handler.GetParamInfoMap(0).size(), kParamCount);
    ProcessSetup setup;
    setup.mSampleRate = 48000.0f;
    EXPECT_EQ(handler.SetUpProcessing(setup), 1);
    EXPECT_EQ(handler.GetInfo().mBlockSize, kEngineBlockSize);

    ProcessDataWithBuffers host;
    std::vector<float> left(333), right(333);
    std::array<float*, 2> outputs = {left.data(), right.data()};
    host.mOutputs = outputs.data();
    host.mNumOutputs = 2;
    host.mNumSamples = 333;
    std::vector<std::vector<float>> feedback(kStreamCount, std::vector<float>(333));
    std::vector<float*> feedbackPointers;
    for (auto& stream : feedback)
        feedbackPointers.push_back(stream.data());
    host.mFeedbackStreams = feedbackPointers.data();
    host.mNumFeedbackStreams = kStreamCount;
    host.mMidiIn.mPackets[0] = MIDIPacket{0x90, 60, 100, 0, 10, 3};
    host.mMidiIn.mCount = 1;
    ASSERT_EQ(handler.Process(host), 1);
    // Lag of one engine block: silent before it, sounding after.
    for (uint32_t i = 0; i < kEngineBlockSize + 10; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_NE(left[kEngineBlockSize + 10], 0.0f);
    EXPECT_TRUE(handler.Terminate());
}

} // namespace
