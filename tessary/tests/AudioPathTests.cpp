// The instrument's audio thread as a host drives it through the bundle: what its first block of an
// instance costs the thread beyond the sound.

#include "BundleTestSupport.h"
#include "basictools/SanitizerBuild.h"

#include "support/HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(VELMORA_UNDER_ASAN) && defined(__x86_64__)
#include <sanitizer/asan_interface.h>
#endif

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::WrapperLib::Testing::HostBlock;

namespace {

constexpr int32 kBlock = 256;

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The address sanitizer checks each access in a shadow of the memory that it maps only as it reads
// it: the shadow of every mapping of the process is read once, so that what the block then takes
// are its own faults. The reads of the shadow are not themselves checked.
#if defined(VELMORA_UNDER_ASAN) && defined(__x86_64__)
__attribute__((no_sanitize("address")))
#endif
void MapTheSanitizersShadow()
{
#if defined(VELMORA_UNDER_ASAN) && defined(__x86_64__)
    size_t scale = 0;
    size_t offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
    {
        std::istringstream fields(line);
        uintptr_t from = 0;
        uintptr_t to = 0;
        char dash = 0;
        std::string permissions;
        fields >> std::hex >> from >> dash >> to >> permissions;
        // The sanitizer's own mappings (the shadow itself, between the process's low and high
        // memory of x86-64) have no shadow.
        const bool application = to <= offset || from >= (uintptr_t{1} << 44) + offset;
        if (permissions.size() != 4 || permissions[0] != 'r' || permissions[1] != 'w' || to <= from || !application)
            continue;
        const uintptr_t shadowFrom = (from >> scale) + offset;
        const uintptr_t shadowTo = ((to - 1) >> scale) + offset;
        for (uintptr_t at = shadowFrom & ~(page - 1); at <= shadowTo; at += page)
            (void)*reinterpret_cast<const volatile uint8_t*>(at);
    }
#endif
}

// An instance made, set up and activated as a host does, ready for its first block.
struct ActiveInstance
{
    explicit ActiveInstance(IPluginFactory& ioFactory)
    {
        void* object = nullptr;
        if (ioFactory.createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object) != kResultOk)
            return;
        mComponent = owned(static_cast<Vst::IComponent*>(object));
        if (mComponent->initialize(nullptr) != kResultOk)
            return;
        mProcessor = FUnknownPtr<Vst::IAudioProcessor>(mComponent);
        mController = FUnknownPtr<Vst::IEditController>(mComponent);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
        if (!mProcessor || !mController || mProcessor->setupProcessing(setup) != kResultOk ||
            mComponent->setActive(true) != kResultOk)
            return;
        mProcessor->setProcessing(true);
        mReady = true;
    }
    ~ActiveInstance()
    {
        if (mReady)
        {
            mProcessor->setProcessing(false);
            mComponent->setActive(false);
        }
        if (mComponent)
            mComponent->terminate();
    }

    // A block with a note on nearly every key and changes of the first 64 automatable parameters
    // at several offsets each: as full as the host's lists get. The faults it took.
    long FirstBlockFaults()
    {
        mBlock.Start(kBlock);
        for (int16 key = 0; key < 120; ++key)
            mBlock.Input().AddNoteOn(0, key, 0.8f, key);
        int32 changed = 0;
        for (int32 index = 0; index < mController->getParameterCount() && changed < 64; ++index)
        {
            Vst::ParameterInfo info{};
            mController->getParameterInfo(index, info);
            if ((info.flags & Vst::ParameterInfo::kCanAutomate) == 0)
                continue;
            ++changed;
            for (int32 offset = 0; offset < kBlock; offset += 64)
                mBlock.Changes().Add(info.id, offset, 0.25 + 0.5 * offset / kBlock);
        }
        MapTheSanitizersShadow();
        const long before = ThreadMinorFaults();
        const tresult result = mProcessor->process(mBlock.Data());
        const long faults = ThreadMinorFaults() - before;
        EXPECT_EQ(result, kResultOk);
        return faults;
    }

    IPtr<Vst::IComponent> mComponent;
    FUnknownPtr<Vst::IAudioProcessor> mProcessor;
    FUnknownPtr<Vst::IEditController> mController;
    HostBlock mBlock{2};
    bool mReady = false;
};

} // namespace

// A page the audio thread writes first costs it a fault of a few microseconds (more when memory is
// short): an instance's first block finds every page it writes present. The first instance warms
// what the process shares (the code's pages, the sanitizers' tables); the later one is measured. On
// a machine short of memory the kernel may take a page back between the block's set-up and its
// run, so a later instance that took a fault is measured once more with a third: a page the
// product leaves to its first block faults in every instance.
TEST(TessaryAudioPath, AnInstancesFirstBlockTakesNoFirstPageFault)
{
#if defined(VELMORA_UNDER_TSAN)
    GTEST_SKIP() << "the thread sanitizer maps its shadow at each first access";
#endif
    OpenedModule module;
    ASSERT_NO_FATAL_FAILURE(module.Open());
    ASSERT_TRUE(module.mEntry(module.mLibrary.GetHandle()));
    IPluginFactory* factory = module.mGetFactory();
    ASSERT_NE(factory, nullptr);
    {
        ActiveInstance first(*factory);
        ASSERT_TRUE(first.mReady);
        first.FirstBlockFaults();
        ActiveInstance later(*factory);
        ASSERT_TRUE(later.mReady);
        const long faults = later.FirstBlockFaults();
        EXPECT_NE(later.mBlock.OutputChannel(0)[kBlock - 1], 0.0f) << "the notes sounded";
        if (faults != 0)
        {
            ActiveInstance third(*factory);
            ASSERT_TRUE(third.mReady);
            EXPECT_EQ(third.FirstBlockFaults(), 0) << "the later instance took " << faults;
        }
    }
    factory->release();
    EXPECT_TRUE(module.mExit());
}
