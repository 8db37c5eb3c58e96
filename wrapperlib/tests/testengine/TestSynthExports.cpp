#include "testengine/TestSynth.h"

// The library's exports. Each build sets the information version its processors report and
// which factories it offers (a build without the processor one stands for a broken library).

#ifndef TESTSYNTH_INFO_VERSION
#error "TESTSYNTH_INFO_VERSION must name the information version of this build"
#endif
#ifndef TESTSYNTH_WITH_PRE_PROCESSOR
#define TESTSYNTH_WITH_PRE_PROCESSOR 0
#endif
#ifndef TESTSYNTH_WITH_PROCESSOR
#define TESTSYNTH_WITH_PROCESSOR 1
#endif

#define TESTSYNTH_EXPORT extern "C" __attribute__((visibility("default")))

#if TESTSYNTH_WITH_PROCESSOR
TESTSYNTH_EXPORT Velmora::Processor::IProcessorFactory* GetProcessorFactory()
{
    if (Velmora::TestEngine::LibraryHooks().mConfig.mProcessorFactoryFails)
        return nullptr;
    return Velmora::TestEngine::MakeFactory(TESTSYNTH_INFO_VERSION, false);
}
#endif

#if TESTSYNTH_WITH_PRE_PROCESSOR
TESTSYNTH_EXPORT Velmora::Processor::IProcessorFactory* GetPreProcessorFactory()
{
    return Velmora::TestEngine::MakeFactory(TESTSYNTH_INFO_VERSION, true);
}
#endif

TESTSYNTH_EXPORT Velmora::TestEngine::Hooks* GetTestSynthHooks()
{
    return &Velmora::TestEngine::LibraryHooks();
}
