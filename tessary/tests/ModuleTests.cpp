// The module's life in a host's process: what it shows the loader, its entry and exit calls, and
// opening, using and closing it more than once.

#include "BundleTestSupport.h"
#include "HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;

namespace {

TEST(TessaryModule, ShowsTheLoaderOnlyItsFourEntryPoints)
{
    std::vector<std::string> symbols = DefinedDynamicSymbols(kBundleBinary);
    std::sort(symbols.begin(), symbols.end());
    EXPECT_THAT(symbols, testing::ElementsAre("GetPluginFactory", "ModuleEntry", "ModuleExit", "VSTPluginMain"));
}

TEST(TessaryModule, CountsItsEntriesAndRefusesToExitWhileAnInstanceLives)
{
    OpenedModule module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    // An exit with no entry to close.
    EXPECT_FALSE(module.mExit());
    ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
    ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));

    {
        IPtr<IPluginFactory> factory = owned(module.mGetFactory());
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
        IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
        EXPECT_FALSE(module.mExit());
    }
    EXPECT_TRUE(module.mExit());
    EXPECT_TRUE(module.mExit());
    EXPECT_FALSE(module.mExit());
}

// A host opens the module, uses it and closes it, then does it again in the same process: the
// second time finds nothing the first one left behind (the module truly leaves the process, so
// every static of it starts afresh), and the sanitizers see no fault or leak.
TEST(TessaryModule, OpensCreatesAndClosesTwiceInOneProcess)
{
    for (int cycle = 1; cycle <= 2; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        {
            OpenedModule module;
            ASSERT_NO_FATAL_FAILURE(module.Open());
            ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
            IPtr<IPluginFactory> factory = owned(module.mGetFactory());
            ASSERT_TRUE(factory);
            void* object = nullptr;
            ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
            IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
            ASSERT_EQ(component->initialize(nullptr), kResultOk);
            EXPECT_EQ(component->terminate(), kResultOk);
            component = nullptr;
            factory = nullptr;
            EXPECT_TRUE(module.mExit());
        }
        if (void* still = dlopen(kBundleBinary.c_str(), RTLD_LAZY | RTLD_NOLOAD))
        {
            dlclose(still);
            ADD_FAILURE() << "the module is still in the process after its last close";
        }
    }
}

// The process's threads by id, with their names.
std::map<std::string, std::string> ProcessThreads()
{
    std::map<std::string, std::string> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream nameFile(task.path() / "comm");
        std::string name;
        std::getline(nameFile, name);
        threads[task.path().filename().string()] = name;
    }
    return threads;
}

// A host plays an instance for a while, releases it and lets the module go: when the exit returns,
// no thread the module started is left (a host unloads the module at once, and a thread still on
// its way out through the module's code would crash it), JUCE's timer thread among them.
TEST(TessaryModule, ExitReturnsOnceEveryThreadTheModuleStartedHasEnded)
{
    // A thread of the test's own first: a sanitizer's runtime starts its helper thread with the
    // process's first thread, and that one stays.
    std::thread([] {}).join();
    const std::map<std::string, std::string> before = ProcessThreads();
    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        OpenedModule module;
        ASSERT_NO_FATAL_FAILURE(module.Open());
        ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
        {
            IPtr<IPluginFactory> factory = owned(module.mGetFactory());
            void* object = nullptr;
            ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
            IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
            FUnknownPtr<Vst::IAudioProcessor> processor(component);
            ASSERT_TRUE(processor);
            ASSERT_EQ(component->initialize(nullptr), kResultOk);
            Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
            ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
            ASSERT_EQ(component->setActive(true), kResultOk);
            processor->setProcessing(true);
            Velmora::WrapperLib::Testing::HostBlock block(2);
            for (int i = 0; i < 20; ++i)
            {
                block.Start(64);
                processor->process(block.Data());
            }
            // JUCE starts its timer thread from the message thread, a moment after the first timer.
            const auto timerThreadRuns = []
            {
                const std::map<std::string, std::string> threads = ProcessThreads();
                return std::any_of(threads.begin(), threads.end(),
                                   [](const auto& inThread) { return inThread.second.rfind("JUCE Timer", 0) == 0; });
            };
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!timerThreadRuns() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(timerThreadRuns()) << "no JUCE timer thread runs: the test would prove nothing";
            processor->setProcessing(false);
            component->setActive(false);
            component->terminate();
        }
        ASSERT_TRUE(module.mExit());
        std::string left;
        for (const auto& [id, name] : ProcessThreads())
            if (before.count(id) == 0)
                left += " " + id + " \"" + name + "\"";
        EXPECT_TRUE(left.empty()) << "threads alive after the exit:" << left;
    }
}

// A faulty host calls the exit while an instance lives, and unloads the module anyway: the exit is
// refused and the module stays in the process, so the instance and its threads go on; it closes the
// instance later and exits then.
TEST(TessaryModule, AnExitRefusedWhileAnInstanceLivesKeepsTheModuleLoaded)
{
    OpenedModule module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
    IPtr<IPluginFactory> factory = owned(module.mGetFactory());
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    EXPECT_FALSE(module.mExit());
    module.mLibrary.Unload();
    void* still = dlopen(kBundleBinary.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(still, nullptr) << "the module left the process under a live instance";
    dlclose(still);

    EXPECT_EQ(component->terminate(), kResultOk);
    component = nullptr;
    factory = nullptr;
    EXPECT_TRUE(module.mExit());
}

} // namespace
