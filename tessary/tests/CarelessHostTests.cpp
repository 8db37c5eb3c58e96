// The module as a careless host drives it: calls out of the VST3 order, on an instance not yet
// initialised or already terminated. Each gets a clear answer, leaves no noise in the log and
// plays nothing the host would hear as sound.

#include "BundleTestSupport.h"

#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"
#include "support/HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::Testing::ScopedEnv;
using Velmora::Testing::TempFolder;
using Velmora::WrapperLib::Testing::HostBlock;
namespace fs = std::filesystem;

namespace {

constexpr int32 kBlock = 256;

class TessaryCarelessHost : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mModule.Open());
        ASSERT_TRUE(mModule.mEntry(mModule.mLibrary.GetHandle()));
        mFactory = owned(mModule.mGetFactory());
        ASSERT_TRUE(mFactory);
    }

    void TearDown() override
    {
        mFactory = nullptr;
        EXPECT_TRUE(mModule.mExit());
    }

    // An instance as the factory gives it, not initialised.
    IPtr<Vst::IComponent> Create()
    {
        void* object = nullptr;
        EXPECT_EQ(mFactory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
        return owned(static_cast<Vst::IComponent*>(object));
    }

    // The log's lines at warning level or above.
    std::vector<std::string> WarningsAndErrors() const
    {
        std::ifstream file(mLog);
        std::vector<std::string> lines;
        const std::regex level(R"(\| (warning|error  |except |assert ) \|)");
        for (std::string line; std::getline(file, line);)
            if (std::regex_search(line, level))
                lines.push_back(line);
        // A machine without the ALSA sequencer gives the MIDI output no port, and says so.
        if (!fs::exists("/dev/snd/seq"))
            std::erase_if(lines, [](const std::string& inLine)
                          { return inLine.find("Cannot open the MIDI sequencer") != std::string::npos; });
        return lines;
    }

    TempFolder mFolder{"careless-host"};
    ScopedEnv mData{"XDG_DATA_HOME", (mFolder / "data").string()};
    ScopedEnv mState{"XDG_STATE_HOME", (mFolder / "state").string()};
    const fs::path mLog = mFolder / "state" / "Velmora" / "Velmora.log";
    OpenedModule mModule;
    IPtr<IPluginFactory> mFactory;
};

// A block whose outputs hold what the host's buffers held before: not silence.
float ProcessOverLeftovers(Vst::IAudioProcessor& ioProcessor, HostBlock& ioBlock)
{
    for (size_t channel = 0; channel < 2; ++channel)
        std::fill(ioBlock.OutputChannel(channel).begin(), ioBlock.OutputChannel(channel).end(), 0.5f);
    ioBlock.Start(kBlock);
    ioBlock.Input().AddNoteOn(0, 60, 0.8f, 0);
    EXPECT_EQ(ioProcessor.process(ioBlock.Data()), kResultOk);
    float peak = 0.0f;
    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < static_cast<size_t>(kBlock); ++i)
            peak = std::max(peak, std::abs(ioBlock.OutputChannel(channel)[i]));
    return peak;
}

// A host that processes an instance before initialize, or after terminate (set up and activated
// or not), hears silence, not whatever its buffers held.
TEST_F(TessaryCarelessHost, BlocksBeforeInitializeAndAfterTerminateAreSilent)
{
    IPtr<Vst::IComponent> component = Create();
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    HostBlock block(2);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};

    EXPECT_EQ(ProcessOverLeftovers(*processor, block), 0.0f) << "before initialize";
    processor->setupProcessing(setup);
    component->setActive(true);
    EXPECT_EQ(ProcessOverLeftovers(*processor, block), 0.0f) << "before initialize, set up and active";
    component->setActive(false);

    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    // A host that terminates without deactivating first.
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(ProcessOverLeftovers(*processor, block), 0.0f) << "after terminate";
    processor->setupProcessing(setup);
    component->setActive(true);
    EXPECT_EQ(ProcessOverLeftovers(*processor, block), 0.0f) << "after terminate, set up and active again";
    component->setActive(false);
}

// A state given to an instance that is not initialised has nothing to be applied to: the host
// hears so, and the log holds no assertion of the failed application.
TEST_F(TessaryCarelessHost, AStateBeforeInitializeOrAfterTerminateIsRefused)
{
    std::string saved;
    {
        IPtr<Vst::IComponent> source = Create();
        ASSERT_EQ(source->initialize(nullptr), kResultOk);
        IPtr<MemoryStream> stream = owned(new MemoryStream);
        ASSERT_EQ(source->getState(stream), kResultOk);
        saved.assign(stream->getData(), static_cast<size_t>(stream->getSize()));
        EXPECT_EQ(source->terminate(), kResultOk);
    }
    ASSERT_FALSE(saved.empty());
    const auto give = [&](Vst::IComponent& ioComponent)
    {
        IPtr<MemoryStream> stream = owned(new MemoryStream(saved.data(), static_cast<TSize>(saved.size())));
        return ioComponent.setState(stream);
    };

    IPtr<Vst::IComponent> component = Create();
    EXPECT_EQ(give(*component), kResultFalse) << "before initialize";
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(give(*component), kResultOk) << "initialised";
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(give(*component), kResultFalse) << "after terminate";
    component = nullptr;
    EXPECT_THAT(WarningsAndErrors(), testing::IsEmpty());
}

// A host whose set-up carries a rate that is no number: the instance takes it as a rate it does
// not support (silent, its notice shown), its engines stay set up within their range, and the next
// set-up at a rate they support plays.
TEST_F(TessaryCarelessHost, ARateThatIsNoNumberIsUnsupportedAndTheEnginesStayInTheirRange)
{
    IPtr<Vst::IComponent> component = Create();
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    HostBlock block(2);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    EXPECT_EQ(ProcessOverLeftovers(*processor, block), 0.0f);
    ASSERT_EQ(component->setActive(false), kResultOk);

    setup.sampleRate = 48000.0;
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    float peak = ProcessOverLeftovers(*processor, block);
    for (int i = 0; i < 3; ++i)
    {
        block.Start(kBlock);
        ASSERT_EQ(processor->process(block.Data()), kResultOk);
        peak = std::max(peak, std::abs(block.OutputChannel(0)[kBlock - 1]));
    }
    EXPECT_GT(peak, 0.0f) << "the note sounded";
    EXPECT_EQ(component->setActive(false), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    component = nullptr;
    EXPECT_THAT(WarningsAndErrors(), testing::IsEmpty());
}

} // namespace
