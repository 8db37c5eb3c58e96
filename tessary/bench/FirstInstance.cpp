// The first instance of a process, as a plain host makes it: the bundle opened and entered, one
// instance created, initialised, set up, activated and its first block processed. Prints the
// phases' wall times in ms on one line ("open create initialise first_block total"), or nothing
// and exit status 1 on a failure. The bench (InstanceBench.cpp) runs it in a fresh process each
// time, with the data folder it chooses (HOME).
//
// With "later" after the bundle, a second instance is made the same way while the first lives, and
// a second line gives its phases ("create initialise first_block total"), then the processor time
// the calling thread and the whole process spent meanwhile ("thread_cpu process_cpu"): on one core
// the threads the first instance started take their share of the later one's wall time.
//
// With "threads" after "later", what every thread of the process did while the later instance was
// made goes to the standard error, one line each: its id, niceness, the processor time it ran and
// the time it waited to run (ms, from the scheduler's own account), its switches and its name,
// then the window's start and end on the monotonic clock (ns), to set beside a scheduler trace.
//
// Usage: tessary_first_instance [bundle [later [threads]]]

#include "basictools/DynamicLibrary.h"
#include "basictools/stlutils/Numbers.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int32 kBlock = 256;
constexpr double kRate = 48000.0;

double Milliseconds(Clock::time_point inFrom, Clock::time_point inTo)
{
    return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

double ProcessorMilliseconds(clockid_t inClock)
{
    timespec now{};
    clock_gettime(inClock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One instance made, initialised, set up, activated and its first block processed; the phases'
// end times, or none.
struct Made
{
    Vst::IComponent* mComponent = nullptr;
    Vst::IAudioProcessor* mProcessor = nullptr;
    Clock::time_point mCreated;
    Clock::time_point mInitialised;
    Clock::time_point mPlayed;
};

bool MakeInstance(IPluginFactory& ioFactory, Made& outMade)
{
    void* object = nullptr;
    if (ioFactory.createInstance("VelmQorsTsy2Proc", Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        return false;
    outMade.mComponent = static_cast<Vst::IComponent*>(object);
    outMade.mCreated = Clock::now();
    if (outMade.mComponent->initialize(nullptr) != kResultOk)
        return false;
    outMade.mInitialised = Clock::now();
    if (outMade.mComponent->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&outMade.mProcessor)) !=
        kResultOk)
        return false;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, kRate};
    outMade.mProcessor->setupProcessing(setup);
    outMade.mComponent->setActive(true);
    outMade.mProcessor->setProcessing(true);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* channels[] = {left.data(), right.data()};
    Vst::AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = kBlock;
    data.numOutputs = 1;
    data.outputs = &output;
    if (outMade.mProcessor->process(data) != kResultOk)
        return false;
    outMade.mPlayed = Clock::now();
    return true;
}

void Destroy(Made& ioMade)
{
    if (ioMade.mProcessor != nullptr)
    {
        ioMade.mProcessor->setProcessing(false);
        ioMade.mComponent->setActive(false);
        ioMade.mProcessor->release();
    }
    if (ioMade.mComponent != nullptr)
    {
        ioMade.mComponent->terminate();
        ioMade.mComponent->release();
    }
}

// What the scheduler says of one thread so far.
struct ThreadRecord
{
    std::string mName;
    long mNice = 0;
    double mRunMs = 0.0;
    double mWaitMs = 0.0;
    unsigned long long mSwitches = 0;
};

std::map<long, ThreadRecord> ThreadsOfThisProcess()
{
    std::map<long, ThreadRecord> threads;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return threads;
    while (const dirent* entry = readdir(folder))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name;
        ThreadRecord record;
        std::getline(std::ifstream(path + "/comm"), record.mName);
        unsigned long long runNs = 0;
        unsigned long long waitNs = 0;
        std::ifstream(path + "/schedstat") >> runNs >> waitNs >> record.mSwitches;
        record.mRunMs = static_cast<double>(runNs) / 1e6;
        record.mWaitMs = static_cast<double>(waitNs) / 1e6;
        std::string stat;
        std::getline(std::ifstream(path + "/stat"), stat);
        // After the name in parentheses: the state is the 3rd field, the niceness the 19th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int index = 3; index <= 19 && fields >> field; ++index)
            if (index == 19)
                record.mNice = Velmora::CNumber<long>::Sto(field);
        threads[Velmora::CNumber<long>::Sto(entry->d_name)] = record;
    }
    closedir(folder);
    return threads;
}

long long MonotonicNanoseconds(Clock::time_point inTime)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(inTime.time_since_epoch()).count();
}

void ReportThreads(const std::map<long, ThreadRecord>& inBefore, const std::map<long, ThreadRecord>& inAfter,
                   Clock::time_point inStart, Clock::time_point inEnd)
{
    for (const auto& [id, after] : inAfter)
    {
        const auto found = inBefore.find(id);
        const ThreadRecord before = found != inBefore.end() ? found->second : ThreadRecord();
        std::fprintf(stderr, "thread %ld nice %ld run_ms %.3f wait_ms %.3f switches %llu %s%s\n", id, after.mNice,
                     after.mRunMs - before.mRunMs, after.mWaitMs - before.mWaitMs, after.mSwitches - before.mSwitches,
                     after.mName.c_str(), found != inBefore.end() ? "" : " (new)");
    }
    std::fprintf(stderr, "window %lld %lld\n", MonotonicNanoseconds(inStart), MonotonicNanoseconds(inEnd));
}

} // namespace

int main(int inCount, char** inArguments)
{
    const char* bundle = inCount > 1 ? inArguments[1] : VELMORA_TESSARY_BUNDLE;
    const bool later = inCount > 2 && std::string_view(inArguments[2]) == "later";
    const bool threads = later && inCount > 3 && std::string_view(inArguments[3]) == "threads";
    const Clock::time_point start = Clock::now();
    Velmora::DynamicLibrary library;
    if (!library.Load(bundle, true))
        return 1;
    using EntryFunction = bool(void*);
    using ExitFunction = bool();
    using FactoryFunction = IPluginFactory*();
    auto* entry = library.GetFunctionAs<EntryFunction>("ModuleEntry");
    auto* exit = library.GetFunctionAs<ExitFunction>("ModuleExit");
    auto* getFactory = library.GetFunctionAs<FactoryFunction>("GetPluginFactory");
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(library.GetHandle()))
        return 1;
    IPluginFactory* factory = getFactory();
    if (factory == nullptr)
        return 1;
    const Clock::time_point opened = Clock::now();

    Made first;
    if (!MakeInstance(*factory, first))
        return 1;
    std::printf("%.3f %.3f %.3f %.3f %.3f\n", Milliseconds(start, opened), Milliseconds(opened, first.mCreated),
                Milliseconds(first.mCreated, first.mInitialised), Milliseconds(first.mInitialised, first.mPlayed),
                Milliseconds(start, first.mPlayed));
    if (later)
    {
        const std::map<long, ThreadRecord> threadsBefore =
            threads ? ThreadsOfThisProcess() : std::map<long, ThreadRecord>();
        const double threadStart = ProcessorMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = ProcessorMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const Clock::time_point laterStart = Clock::now();
        Made second;
        if (!MakeInstance(*factory, second))
            return 1;
        const double threadTime = ProcessorMilliseconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        const double processTime = ProcessorMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        if (threads)
            ReportThreads(threadsBefore, ThreadsOfThisProcess(), laterStart, second.mPlayed);
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", Milliseconds(laterStart, second.mCreated),
                    Milliseconds(second.mCreated, second.mInitialised),
                    Milliseconds(second.mInitialised, second.mPlayed), Milliseconds(laterStart, second.mPlayed),
                    threadTime, processTime);
        Destroy(second);
    }
    std::fflush(stdout);

    Destroy(first);
    factory->release();
    exit();
    return 0;
}
