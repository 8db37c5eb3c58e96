// The plug-in as a good citizen of the host and the system: what it needs from the machine, what
// it logs on an ordinary run, and what it leaves alone while no editor is open.

#include "BundleTestSupport.h"
#include "basictools/SanitizerBuild.h"

#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/common/memorystream.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::Testing::ScopedEnv;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// The plug-in loads on a machine that has only a desktop's run-time libraries; the rest is linked in.
TEST(TessaryBinary, NeedsOnlyTheLibrariesEveryDesktopHas)
{
    const std::vector<std::string> allowed = {
        // glibc, the C++ run time
        "libc.so.6",
        "libm.so.6",
        "libpthread.so.0",
        "libdl.so.2",
        "librt.so.1",
        "ld-linux-x86-64.so.2",
        "libstdc++.so.6",
        "libgcc_s.so.1",
        // X11, GL, ALSA, FreeType, fontconfig, libpng, zlib
        "libX11.so.6",
        "libXext.so.6",
        "libXrandr.so.2",
        "libXinerama.so.1",
        "libXcursor.so.1",
        "libXrender.so.1",
        "libGL.so.1",
        "libasound.so.2",
        "libfreetype.so.6",
        "libfontconfig.so.1",
        "libpng16.so.16",
        "libz.so.1",
#if defined(VELMORA_UNDER_ASAN)
        // This build's sanitizers.
        "libasan.so.8",
        "libubsan.so.1",
#endif
    };
    // SQLite, libsndfile, hunspell and libjpeg are loaded at run time, by name, where they are used.
    const std::vector<std::string> needed = NeededLibraries(kBundleBinary);
    ASSERT_FALSE(needed.empty());
    for (const std::string& library : needed)
        EXPECT_THAT(allowed, testing::Contains(library)) << kBundleBinary << " needs " << library;
}

// libGL is loaded at the first OpenGL call, ALSA when a MIDI output opens, and FreeType, libpng and
// zlib when fonts, pictures or compressed data are first needed: opening the module maps none of them
// nor the libraries they need (about 2.8 ms of the first instance in a host that has not loaded them).
TEST(TessaryBinary, NeedsNoLibraryItLoadsAtFirstNeedToOpen)
{
    const std::vector<std::string> needed = NeededLibraries(kBundleBinary);
    ASSERT_FALSE(needed.empty());
    for (const char* library : {"libGL.so.1", "libGLX.so.0", "libOpenGL.so.0", "libX11.so.6", "libasound.so.2",
                                "libfreetype.so.6", "libpng16.so.16", "libz.so.1"})
        EXPECT_THAT(needed, testing::Not(testing::Contains(std::string(library)))) << kBundleBinary;
}

std::atomic<int> sChildrenEnded{0};

void CountChild(int)
{
    sChildrenEnded.fetch_add(1, std::memory_order_relaxed);
}

// Counts the child processes that end while it lives.
class ChildCounter
{
public:
    ChildCounter()
    {
        struct sigaction action
        {
        };
        action.sa_handler = &CountChild;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGCHLD, &action, &mOld);
        sChildrenEnded = 0;
    }
    ~ChildCounter() { sigaction(SIGCHLD, &mOld, nullptr); }
    int Count() const { return sChildrenEnded.load(); }

private:
    struct sigaction mOld
    {
    };
};

// One instance through a host's ordinary session: initialised, set up, processing a few blocks,
// edited, its state saved and given back, stopped and terminated.
void RunSession(IPluginFactory& ioFactory)
{
    void* object = nullptr;
    ASSERT_EQ(ioFactory.createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    FUnknownPtr<Vst::IEditController> controller(component);
    ASSERT_TRUE(processor && controller);

    constexpr int32 kBlock = 512;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    for (const auto direction : {Vst::kInput, Vst::kOutput})
        for (int32 bus = 0; bus < component->getBusCount(Vst::kAudio, direction); ++bus)
            component->activateBus(Vst::kAudio, direction, bus, true);
    ASSERT_EQ(component->setActive(true), kResultOk);
    processor->setProcessing(true);

    // Silent buffers for every bus of both directions.
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    std::vector<Vst::AudioBusBuffers> buses[2];
    for (const auto direction : {Vst::kInput, Vst::kOutput})
        for (int32 bus = 0; bus < component->getBusCount(Vst::kAudio, direction); ++bus)
        {
            Vst::BusInfo info{};
            component->getBusInfo(Vst::kAudio, direction, bus, info);
            Vst::AudioBusBuffers buffers{};
            buffers.numChannels = info.channelCount;
            buses[direction].push_back(buffers);
            for (int32 c = 0; c < info.channelCount; ++c)
                channels.emplace_back(kBlock, 0.0f);
        }
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    float** next = pointers.data();
    for (auto& direction : buses)
        for (auto& bus : direction)
        {
            bus.channelBuffers32 = next;
            next += bus.numChannels;
        }
    for (int block = 0; block < 40; ++block)
    {
        if (block == 10)
            for (int32 i = 0; i < controller->getParameterCount(); i += 7)
            {
                Vst::ParameterInfo info{};
                controller->getParameterInfo(i, info);
                if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
                    controller->setParamNormalized(info.id, 0.5);
            }
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numInputs = static_cast<int32>(buses[Vst::kInput].size());
        data.inputs = buses[Vst::kInput].data();
        data.numOutputs = static_cast<int32>(buses[Vst::kOutput].size());
        data.outputs = buses[Vst::kOutput].data();
        EXPECT_EQ(processor->process(data), kResultOk);
    }

    MemoryStream state;
    ASSERT_EQ(component->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(component->setState(&state), kResultOk);
    MemoryStream controllerState;
    EXPECT_EQ(controller->getState(&controllerState), kResultOk);
    EXPECT_EQ(controller->setState(&controllerState), kResultOk);

    processor->setProcessing(false);
    EXPECT_EQ(component->setActive(false), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
}

// The lines of the plug-in's log at warning level or above.
std::vector<std::string> WarningsAndErrors(const fs::path& inLog)
{
    std::ifstream file(inLog);
    std::vector<std::string> lines;
    const std::regex level(R"(\| (warning|error  |except |assert ) \|)");
    for (std::string line; std::getline(file, line);)
        if (std::regex_search(line, level))
            lines.push_back(line);
    return lines;
}

class TessaryFreshStart : public testing::Test
{
protected:
    // Two instances side by side, as a host runs them, on a data folder that does not exist yet.
    void RunTwoInstances()
    {
        OpenedModule module;
        ASSERT_NO_FATAL_FAILURE(module.Open());
        ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
        {
            IPtr<IPluginFactory> factory = owned(module.mGetFactory());
            void* object = nullptr;
            ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
            IPtr<Vst::IComponent> first = owned(static_cast<Vst::IComponent*>(object));
            ASSERT_EQ(first->initialize(nullptr), kResultOk);
            RunSession(*factory);
            EXPECT_EQ(first->terminate(), kResultOk);
        }
        EXPECT_TRUE(module.mExit());
    }

    TempFolder mFolder{"fresh-start"};
    ScopedEnv mData{"XDG_DATA_HOME", (mFolder / "data").string()};
    ScopedEnv mState{"XDG_STATE_HOME", (mFolder / "state").string()};
    const fs::path mLog = mFolder / "state" / "Velmora" / "Velmora.log";
};

// An ordinary start and session log nothing at warning level or above, into the XDG state folder,
// and start no program (the desktop's settings tools run once JUCE's desktop is touched, which also
// connects to the display server).
TEST_F(TessaryFreshStart, LogsNoWarningAndStartsNoProgram)
{
    const ChildCounter children;
    ASSERT_NO_FATAL_FAILURE(RunTwoInstances());
    EXPECT_EQ(children.Count(), 0) << "a child process ended while no editor was open";
    ASSERT_TRUE(fs::exists(mLog)) << "the plug-in logs into the XDG state folder";

    std::vector<std::string> unexpected = WarningsAndErrors(mLog);
    // The bundle describes a controller with feedback, so the MIDI output looks for its port: a
    // machine without the ALSA sequencer cannot give one, and that is worth its error line there.
    if (!fs::exists("/dev/snd/seq"))
        std::erase_if(
            unexpected, [](const std::string& inLine)
            { return inLine.find("(the ALSA sequencer: Cannot open the MIDI sequencer)") != std::string::npos; });
    EXPECT_THAT(unexpected, testing::IsEmpty());
}

// A real fault still reaches the log: an unreadable contents file.
TEST_F(TessaryFreshStart, AnUnreadableContentsFileIsStillLoggedAsAnError)
{
    // A copy of the bundle whose contents file cannot be read; the binary is linked, not copied.
    const fs::path bundle = mFolder / "Tessary.vst3";
    fs::create_directories(bundle / "Contents" / "x86_64-linux");
    fs::copy(kBundlePath + "/Contents/Resources", bundle / "Contents" / "Resources", fs::copy_options::recursive);
    std::error_code linkError;
    fs::create_hard_link(kBundleBinary, bundle / "Contents" / "x86_64-linux" / "Tessary.so", linkError);
    if (linkError)
        fs::copy_file(kBundleBinary, bundle / "Contents" / "x86_64-linux" / "Tessary.so");
    std::ofstream(bundle / "Contents" / "Resources" / "Tessary.xml", std::ios::trunc) << "<rootnode><unclosed";

    {
        Velmora::DynamicLibrary library;
        ASSERT_TRUE(library.Load(bundle.string(), true)) << library.GetLastError();
        auto* entry = library.GetFunctionAs<bool(void*)>("ModuleEntry");
        auto* exit = library.GetFunctionAs<bool()>("ModuleExit");
        auto* getFactory = library.GetFunctionAs<IPluginFactory*()>("GetPluginFactory");
        ASSERT_TRUE(entry && exit && getFactory);
        ASSERT_TRUE(entry(library.GetHandle()));
        {
            IPtr<IPluginFactory> factory = owned(getFactory());
            void* object = nullptr;
            ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
            IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
            component->initialize(nullptr);
            component->terminate();
        }
        EXPECT_TRUE(exit());
    }
    const std::vector<std::string> lines = WarningsAndErrors(mLog);
    EXPECT_THAT(
        lines, testing::Contains(testing::AllOf(testing::HasSubstr("| error   |"), testing::HasSubstr("Tessary.xml"))));
}

} // namespace
