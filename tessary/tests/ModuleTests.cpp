// The module's life in a host's process: what it shows the loader, its entry and exit calls, and
// opening, using and closing it more than once.

#include "BundleTestSupport.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>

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

} // namespace
