// What a host pays for the instrument, run by hand in a Release tree (VELMORA_BENCH_BUNDLE names
// another build's bundle, the baseline, to run the same benchmarks against it; run the two one after
// the other, pinned to one core with taskset, and compare each figure with its baseline's):
// - the first instance after the module's entry: created, initialised, set up and its first block
//   processed; each iteration enters and leaves the module, and leaving destroys its process-wide
//   tables, so every iteration reads its descriptions again;
// - the memory and threads each added instance takes;
// - a later instance, while another one lives;
// - a restore of the saved state while the host plays, before the first block, and of a session
//   of 64 playing instances;
// - 64 idle instances (initialised, active, editors closed, no audio): the processor time the
//   process spends meanwhile, as a share of one core;
// - 64 instances playing at once in real time, each holding one note from its first block: the
//   blocks that came out silent while the note was held;
// - the first instance of a process (a fresh one each time, tessary_first_instance) on a new data
//   folder and on a warm one, from the bundle's opening to its first block;
// - a host reading every parameter's information, value and value text after initialising.

#include "basictools/DynamicLibrary.h"
#include "basictools/stlutils/Numbers.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kInstrumentId[] = "VelmQorsTsy2Proc";
constexpr int32 kFirstBlockSize = 256;
constexpr int32 kPlayBlockSize = 64;
constexpr double kRate = 48000.0;

struct Module
{
    using EntryFunction = bool(void*);
    using ExitFunction = bool();
    using FactoryFunction = IPluginFactory*();

    Module()
    {
        const char* other = std::getenv("VELMORA_BENCH_BUNDLE");
        if (!mLibrary.Load(other != nullptr ? other : VELMORA_TESSARY_BUNDLE, true))
            return;
        mEntry = mLibrary.GetFunctionAs<EntryFunction>("ModuleEntry");
        mExit = mLibrary.GetFunctionAs<ExitFunction>("ModuleExit");
        mGetFactory = mLibrary.GetFunctionAs<FactoryFunction>("GetPluginFactory");
    }
    bool IsOpen() const { return mEntry != nullptr && mExit != nullptr && mGetFactory != nullptr; }

    Velmora::DynamicLibrary mLibrary;
    EntryFunction* mEntry = nullptr;
    ExitFunction* mExit = nullptr;
    FactoryFunction* mGetFactory = nullptr;
};

Module& TheModule()
{
    static Module module;
    return module;
}

// The module entered for the life of the object.
struct EnteredModule
{
    EnteredModule()
    {
        Module& module = TheModule();
        if (!module.IsOpen() || !module.mEntry(module.mLibrary.GetHandle()))
            return;
        mFactory = module.mGetFactory();
    }
    ~EnteredModule()
    {
        if (mFactory == nullptr)
            return;
        mFactory->release();
        TheModule().mExit();
    }
    IPluginFactory* mFactory = nullptr;
};

// A note-on at the start of a block, or nothing.
class NoteEvents final : public Vst::IEventList
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getEventCount() override { return mNoteOn ? 1 : 0; }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        if (!mNoteOn || index != 0)
            return kResultFalse;
        e = {};
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn.pitch = 60;
        e.noteOn.velocity = 0.8f;
        e.noteOn.noteId = -1;
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }
    bool mNoteOn = false;
};

// A growing memory stream for the saved state.
class StateStream final : public IBStream
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count =
            static_cast<int32>(std::min<size_t>(static_cast<size_t>(std::max(numBytes, 0)), mBytes.size() - mPosition));
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(count));
        mPosition += static_cast<size_t>(count);
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* bytes = static_cast<const char*>(buffer);
        mBytes.resize(std::max(mBytes.size(), mPosition + static_cast<size_t>(numBytes)));
        std::memcpy(mBytes.data() + mPosition, bytes, static_cast<size_t>(numBytes));
        mPosition += static_cast<size_t>(numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet   ? 0
                           : mode == kIBSeekCur ? static_cast<int64>(mPosition)
                                                : static_cast<int64>(mBytes.size());
        mPosition = static_cast<size_t>(std::clamp<int64>(base + pos, 0, static_cast<int64>(mBytes.size())));
        if (result != nullptr)
            *result = static_cast<int64>(mPosition);
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<int64>(mPosition);
        return kResultOk;
    }
    std::vector<char> mBytes;
    size_t mPosition = 0;
};

// One instance as a host drives it: stereo buffers for every audio bus, a block at a time.
class Instance
{
public:
    bool Create(IPluginFactory& ioFactory, int32 inBlockSize, bool inActivate = true)
    {
        void* object = nullptr;
        if (ioFactory.createInstance(kInstrumentId, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
            return false;
        mComponent = static_cast<Vst::IComponent*>(object);
        mProcessor = FUnknownPtr<Vst::IAudioProcessor>(mComponent);
        if (!mProcessor || mComponent->initialize(nullptr) != kResultOk)
            return false;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, inBlockSize, kRate};
        mProcessor->setupProcessing(setup);
        if (inActivate)
        {
            mComponent->setActive(true);
            mProcessor->setProcessing(true);
        }
        MakeBuses(Vst::kInput, mInputs, inBlockSize);
        MakeBuses(Vst::kOutput, mOutputs, inBlockSize);
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = inBlockSize;
        mData.numInputs = static_cast<int32>(mInputs.mBuffers.size());
        mData.inputs = mInputs.mBuffers.empty() ? nullptr : mInputs.mBuffers.data();
        mData.numOutputs = static_cast<int32>(mOutputs.mBuffers.size());
        mData.outputs = mOutputs.mBuffers.empty() ? nullptr : mOutputs.mBuffers.data();
        mData.inputEvents = &mEvents;
        return true;
    }
    ~Instance() { Destroy(); }

    bool Block(bool inNoteOn = false)
    {
        mEvents.mNoteOn = inNoteOn;
        const bool processed = mProcessor->process(mData) == kResultOk;
        if (inNoteOn)
            mNoteBlock = mBlocks;
        if (mNoteBlock >= 0 && IsOutputSilent())
        {
            ++mSilentBlocks;
            mLastSilentBlock = mBlocks;
            if (mFirstSilentBlock < 0)
                mFirstSilentBlock = mBlocks;
        }
        ++mBlocks;
        return processed;
    }
    // Since the block with the note on (and counting it): the blocks whose every output sample was
    // zero, the first and the last of them (-1 for none).
    int64_t mSilentBlocks = 0;
    int64_t mFirstSilentBlock = -1;
    int64_t mLastSilentBlock = -1;
    int64_t mNoteBlock = -1;
    int64_t mBlocks = 0;
    void Destroy()
    {
        if (mComponent == nullptr)
            return;
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
        mComponent->terminate();
        mProcessor = nullptr;
        mComponent->release();
        mComponent = nullptr;
    }
    Vst::IComponent& Component() { return *mComponent; }
    FUnknownPtr<Vst::IEditController> Controller() { return FUnknownPtr<Vst::IEditController>(mComponent); }

private:
    bool IsOutputSilent() const
    {
        for (const auto& bus : mOutputs.mChannels)
            for (const auto& channel : bus)
                for (int32 i = 0; i < mData.numSamples; ++i)
                    if (channel[static_cast<size_t>(i)] != 0.0f)
                        return false;
        return true;
    }

    struct Buses
    {
        std::vector<Vst::AudioBusBuffers> mBuffers;
        std::vector<std::vector<std::vector<float>>> mChannels;
        std::vector<std::vector<float*>> mPointers;
    };
    void MakeBuses(Vst::BusDirection inDirection, Buses& outBuses, int32 inBlockSize)
    {
        const int32 count = mComponent->getBusCount(Vst::kAudio, inDirection);
        outBuses.mBuffers.assign(static_cast<size_t>(count), {});
        outBuses.mChannels.assign(static_cast<size_t>(count), {});
        outBuses.mPointers.assign(static_cast<size_t>(count), {});
        for (int32 bus = 0; bus < count; ++bus)
        {
            Vst::BusInfo info{};
            mComponent->getBusInfo(Vst::kAudio, inDirection, bus, info);
            auto& channels = outBuses.mChannels[static_cast<size_t>(bus)];
            channels.assign(static_cast<size_t>(info.channelCount),
                            std::vector<float>(static_cast<size_t>(inBlockSize)));
            for (auto& channel : channels)
                outBuses.mPointers[static_cast<size_t>(bus)].push_back(channel.data());
            auto& buffer = outBuses.mBuffers[static_cast<size_t>(bus)];
            buffer.numChannels = info.channelCount;
            buffer.channelBuffers32 = outBuses.mPointers[static_cast<size_t>(bus)].data();
        }
    }

    Vst::IComponent* mComponent = nullptr;
    FUnknownPtr<Vst::IAudioProcessor> mProcessor;
    Buses mInputs;
    Buses mOutputs;
    NoteEvents mEvents;
    Vst::ProcessData mData;
};

double Milliseconds(Clock::duration inDuration)
{
    return std::chrono::duration<double, std::milli>(inDuration).count();
}

double Median(std::vector<double> inValues)
{
    if (inValues.empty())
        return 0.0;
    std::sort(inValues.begin(), inValues.end());
    return inValues[inValues.size() / 2];
}

// The process's resident memory, in bytes.
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return 1024.0 * Velmora::CNumber<double>::Sto(line.substr(6));
    return 0.0;
}

size_t ThreadCount()
{
    size_t count = 0;
    std::error_code error;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
        ++count;
    return count;
}

// Per thread name: the voluntary switches (sleeps ended) and the processor time in clock ticks of
// every thread of that name.
struct ThreadActivity
{
    uint64_t mSwitches = 0;
    uint64_t mTicks = 0;
};
std::map<std::string, ThreadActivity> ThreadsByName()
{
    std::map<std::string, ThreadActivity> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        ThreadActivity& activity = threads[name];
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                activity.mSwitches += Velmora::CNumber<unsigned long long>::Sto(line.substr(line.find(':') + 1));
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // The fields after the name in parentheses: state is the 3rd field, utime and stime the 14th and 15th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int index = 3; index <= 15 && fields >> field; ++index)
            if (index == 14 || index == 15)
                activity.mTicks += Velmora::CNumber<unsigned long long>::Sto(field);
    }
    return threads;
}

// The processor time of the whole process, in seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& inTime)
    { return static_cast<double>(inTime.tv_sec) + inTime.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The host's audio thread: every instance processes a block (of 64 samples unless told otherwise)
// at the pace of 48 kHz, the first block of each with a note that stays held.
class AudioThread
{
public:
    explicit AudioThread(std::vector<std::unique_ptr<Instance>>& ioInstances, int32 inBlockSize = kPlayBlockSize)
        : mInstances(ioInstances), mBlockSize(inBlockSize)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~AudioThread()
    {
        mStop = true;
        mThread.join();
    }
    void WaitBlocks(uint64_t inBlocks)
    {
        const uint64_t target = mBlocks.load() + inBlocks;
        while (mBlocks.load() < target)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void Run()
    {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mBlockSize / kRate));
        auto next = Clock::now();
        bool first = true;
        while (!mStop)
        {
            for (auto& instance : mInstances)
                instance->Block(first);
            first = false;
            ++mBlocks;
            next += period;
            std::this_thread::sleep_until(next);
            next = std::max(next, Clock::now());
        }
    }
    std::vector<std::unique_ptr<Instance>>& mInstances;
    int32 mBlockSize;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mBlocks{0};
    std::thread mThread;
};

// The memory and threads each of eight instances adds to a process that holds one already: runs
// first, before any instance was freed, so that the allocator has no freed memory to give back.
void AddedInstanceMemory(benchmark::State& ioState)
{
    EnteredModule module;
    Instance first;
    if (module.mFactory == nullptr || !first.Create(*module.mFactory, kFirstBlockSize) || !first.Block())
        return ioState.SkipWithError("no instance");
    double perInstance = 0.0;
    double heap = 0.0;
    double mapped = 0.0;
    double threads = 0.0;
    constexpr double kMb = 1024.0 * 1024.0;
    for (auto _ : ioState)
    {
        std::vector<std::unique_ptr<Instance>> added;
        const double before = ResidentBytes();
        const struct mallinfo2 allocatedBefore = mallinfo2();
        const size_t threadsBefore = ThreadCount();
        for (int i = 0; i < 8; ++i)
        {
            added.push_back(std::make_unique<Instance>());
            if (!added.back()->Create(*module.mFactory, kFirstBlockSize) || !added.back()->Block())
                return ioState.SkipWithError("no added instance");
        }
        const struct mallinfo2 allocatedAfter = mallinfo2();
        perInstance = (ResidentBytes() - before) / 8.0 / kMb;
        // Heap: the allocator's small blocks in use; mapped: its blocks of their own pages (large ones).
        heap = static_cast<double>(allocatedAfter.uordblks - allocatedBefore.uordblks) / 8.0 / kMb;
        mapped = static_cast<double>(allocatedAfter.hblkhd - allocatedBefore.hblkhd) / 8.0 / kMb;
        threads = static_cast<double>(ThreadCount() - threadsBefore) / 8.0;
    }
    ioState.counters["rss_mb_per_instance"] = perInstance;
    ioState.counters["heap_mb_per_instance"] = heap;
    ioState.counters["mapped_mb_per_instance"] = mapped;
    ioState.counters["threads_per_instance"] = threads;
}
BENCHMARK(AddedInstanceMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void CreateInitialiseFirstBlock(benchmark::State& ioState)
{
    if (!TheModule().IsOpen())
        return ioState.SkipWithError("the bundle did not open");
    double slowest = 0.0;
    for (auto _ : ioState)
    {
        const auto start = Clock::now();
        auto module = std::make_unique<EnteredModule>();
        Instance instance;
        if (module->mFactory == nullptr || !instance.Create(*module->mFactory, kFirstBlockSize))
            return ioState.SkipWithError("no instance");
        if (!instance.Block())
            ioState.SkipWithError("the first block failed");
        slowest = std::max(slowest, Milliseconds(Clock::now() - start) / 1000.0);
        ioState.PauseTiming();
        instance.Destroy();
        module.reset();
        ioState.ResumeTiming();
    }
    ioState.counters["slowest_ms"] = 1000.0 * slowest;
}
BENCHMARK(CreateInitialiseFirstBlock)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A later instance: one instance lives, the timed one is created, initialised and processes its
// first block.
void LaterInstance(benchmark::State& ioState)
{
    EnteredModule module;
    Instance first;
    if (module.mFactory == nullptr || !first.Create(*module.mFactory, kFirstBlockSize) || !first.Block())
        return ioState.SkipWithError("no instance");
    for (auto _ : ioState)
    {
        Instance later;
        if (!later.Create(*module.mFactory, kFirstBlockSize) || !later.Block())
            return ioState.SkipWithError("no later instance");
        ioState.PauseTiming();
        later.Destroy();
        ioState.ResumeTiming();
    }
}
BENCHMARK(LaterInstance)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

// setState of the state an instance saved: before its first block (playing 0), while the host
// plays (a note held, blocks of 64 samples at 48 kHz: playing 1, of 512 samples: playing 3), and
// after the host played and stopped sending blocks, the instance still active (playing 2). Median of
// the iterations, in ms.
void RestoreState(benchmark::State& ioState)
{
    const int64_t mode = ioState.range(0);
    const int32 blockSize = mode == 3 ? 512 : kPlayBlockSize;
    EnteredModule module;
    std::vector<std::unique_ptr<Instance>> instances;
    instances.push_back(std::make_unique<Instance>());
    if (module.mFactory == nullptr || !instances[0]->Create(*module.mFactory, blockSize))
        return ioState.SkipWithError("no instance");
    std::unique_ptr<AudioThread> audio;
    if (mode != 0)
    {
        audio = std::make_unique<AudioThread>(instances, blockSize);
        audio->WaitBlocks(20);
    }
    if (mode == 2)
    {
        audio.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    StateStream state;
    instances[0]->Component().getState(&state);
    std::vector<double> times;
    for (auto _ : ioState)
    {
        state.mPosition = 0;
        const auto start = Clock::now();
        instances[0]->Component().setState(&state);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    audio.reset();
    ioState.counters["median_ms"] = Median(times);
}
BENCHMARK(RestoreState)
    ->ArgName("playing")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// A session of 64 playing instances restored one after the other, as a host reopens a song; the
// total in ms.
void RestoreSession(benchmark::State& ioState)
{
    constexpr int kInstances = 64;
    EnteredModule module;
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(std::make_unique<Instance>());
        if (module.mFactory == nullptr || !instances.back()->Create(*module.mFactory, kPlayBlockSize))
            return ioState.SkipWithError("no instance");
    }
    std::vector<StateStream> states(kInstances);
    for (int i = 0; i < kInstances; ++i)
        instances[static_cast<size_t>(i)]->Component().getState(&states[static_cast<size_t>(i)]);
    AudioThread audio(instances);
    audio.WaitBlocks(20);
    double total = 0.0;
    for (auto _ : ioState)
    {
        const auto start = Clock::now();
        for (int i = 0; i < kInstances; ++i)
        {
            states[static_cast<size_t>(i)].mPosition = 0;
            instances[static_cast<size_t>(i)]->Component().setState(&states[static_cast<size_t>(i)]);
        }
        total = Milliseconds(Clock::now() - start);
    }
    ioState.counters["session_ms"] = total;
}
BENCHMARK(RestoreSession)->Iterations(1)->Unit(benchmark::kMillisecond);

// 64 idle instances, inactive (a host whose audio is off) or active without audio: the process's
// processor time over 5 s as a percentage of one core, the threads that woke, and the threads each
// instance adds.
void IdleInstances(benchmark::State& ioState)
{
    constexpr int kInstances = 64;
    const bool active = ioState.range(0) != 0;
    EnteredModule module;
    const size_t threadsBefore = ThreadCount();
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(std::make_unique<Instance>());
        if (module.mFactory == nullptr || !instances.back()->Create(*module.mFactory, kPlayBlockSize, active))
            return ioState.SkipWithError("no instance");
    }
    // The start-up's own work (the database's first population, posted messages) settles first.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double share = 0.0;
    std::map<std::string, ThreadActivity> before;
    std::map<std::string, ThreadActivity> after;
    double seconds = 1.0;
    for (auto _ : ioState)
    {
        before = ThreadsByName();
        const double cpu = ProcessCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        share = 100.0 * (ProcessCpuSeconds() - cpu) / seconds;
        after = ThreadsByName();
    }
    ioState.counters["cpu_percent_of_a_core"] = share;
    // The threads that woke, by name: wake-ups per second and their share of a core.
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& [name, activity] : after)
    {
        const ThreadActivity earlier = before.count(name) != 0 ? before[name] : ThreadActivity();
        const double wakeUps = static_cast<double>(activity.mSwitches - earlier.mSwitches) / seconds;
        const double percent = 100.0 * static_cast<double>(activity.mTicks - earlier.mTicks) / ticksPerSecond / seconds;
        if (wakeUps >= 1.0 || percent > 0.0)
        {
            ioState.counters["wakeups_per_s " + name] = wakeUps;
            ioState.counters["cpu_percent " + name] = percent;
        }
    }
    ioState.counters["threads_per_instance"] = static_cast<double>(ThreadCount() - threadsBefore) / kInstances;
}
BENCHMARK(IdleInstances)->ArgName("active")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first instance of a process, in a fresh process each time (tessary_first_instance), on a new
// data folder (a new home each time: no database, no factory content yet) or on a warm one (the same
// home again, after a run that filled it). Medians over the iterations, in ms: the bundle's opening
// and entry, create, initialise, set-up to the first block, and the whole; then the same for a
// later instance made in that process while the first lives ("later_"), with the processor time
// its thread and the whole process spent meanwhile.
void FirstInstanceInAProcess(benchmark::State& ioState)
{
    const bool newFolder = ioState.range(0) != 0;
    const char* bundle = std::getenv("VELMORA_BENCH_BUNDLE");
    const std::string bundlePath = bundle != nullptr ? bundle : VELMORA_TESSARY_BUNDLE;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("velmora-first-instance-" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    int run = 0;
    // One run in a folder: its phases, or nothing when it failed.
    const auto runIn = [&](const std::filesystem::path& inHome) -> std::vector<double>
    {
        std::filesystem::create_directories(inHome);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const std::string home = "HOME=" + inHome.string();
        char* const environment[] = {const_cast<char*>(home.c_str()), nullptr};
        const std::string tool = VELMORA_FIRST_INSTANCE_TOOL;
        char later[] = "later";
        char* const arguments[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(bundlePath.c_str()), later,
                                   nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, arguments, environment);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        std::string output;
        char buffer[256];
        for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(count));
        close(pipeEnds[0]);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        std::istringstream fields(output);
        std::vector<double> phases;
        for (double phase; fields >> phase;)
            phases.push_back(phase);
        return phases.size() == 11 ? phases : std::vector<double>();
    };
    const std::filesystem::path warm = base / "warm";
    if (!newFolder && runIn(warm).empty())
        return ioState.SkipWithError("the first run failed");
    std::vector<std::vector<double>> phases(11);
    for (auto _ : ioState)
    {
        const std::vector<double> times = runIn(newFolder ? base / ("new" + std::to_string(run++)) : warm);
        if (times.empty())
            return ioState.SkipWithError("a run failed");
        for (size_t phase = 0; phase < times.size(); ++phase)
            phases[phase].push_back(times[phase]);
    }
    std::filesystem::remove_all(base);
    const char* names[] = {"open_ms",        "create_ms",           "initialise_ms",       "first_block_ms",
                           "total_ms",       "later_create_ms",     "later_initialise_ms", "later_first_block_ms",
                           "later_total_ms", "later_thread_cpu_ms", "later_process_cpu_ms"};
    for (size_t phase = 0; phase < phases.size(); ++phase)
        ioState.counters[names[phase]] = Median(phases[phase]);
}
BENCHMARK(FirstInstanceInAProcess)
    ->ArgName("new_folder")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// A host that reads, after initialising, every parameter's information, its value and the text of
// that value, as a host's parameter list does. Medians of the iterations, in ms per instance.
void ReadEveryParameter(benchmark::State& ioState)
{
    EnteredModule module;
    Instance instance;
    if (module.mFactory == nullptr || !instance.Create(*module.mFactory, kPlayBlockSize) || !instance.Block())
        return ioState.SkipWithError("no instance");
    FUnknownPtr<Vst::IEditController> controller = instance.Controller();
    if (!controller)
        return ioState.SkipWithError("no edit controller");
    const int32 count = controller->getParameterCount();
    std::vector<Vst::ParamID> ids;
    std::vector<double> infos;
    std::vector<double> values;
    std::vector<double> texts;
    double sum = 0.0;
    for (auto _ : ioState)
    {
        ids.clear();
        auto start = Clock::now();
        for (int32 index = 0; index < count; ++index)
        {
            Vst::ParameterInfo info{};
            controller->getParameterInfo(index, info);
            ids.push_back(info.id);
        }
        infos.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        for (const Vst::ParamID id : ids)
            sum += controller->getParamNormalized(id);
        values.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        for (const Vst::ParamID id : ids)
        {
            Vst::String128 text{};
            controller->getParamStringByValue(id, 0.5, text);
        }
        texts.push_back(Milliseconds(Clock::now() - start));
    }
    benchmark::DoNotOptimize(sum);
    ioState.counters["parameters"] = count;
    ioState.counters["infos_ms"] = Median(infos);
    ioState.counters["values_ms"] = Median(values);
    ioState.counters["texts_ms"] = Median(texts);
}
BENCHMARK(ReadEveryParameter)->Iterations(15)->Unit(benchmark::kMillisecond);

// 64 instances created one after the other and played at once, in real time, each holding one note
// from its first block, for VELMORA_BENCH_PLAY_SECONDS (20 unless given); with restore 1, each
// instance's saved state is restored once, one instance after the other, a second into the play, as
// a host switching their programs would. Printed: the instances that had silent blocks while the
// note was held, those blocks in all, the first and last block index among them, and the instances
// still silent at the end (a note lost for good; a pause ends).
void HeldNotesAcrossInstances(benchmark::State& ioState)
{
    constexpr int kInstances = 64;
    const bool restore = ioState.range(0) != 0;
    const char* seconds = std::getenv("VELMORA_BENCH_PLAY_SECONDS");
    const double playSeconds =
        seconds != nullptr ? Velmora::WholeNumber<double>::Parse(seconds, "VELMORA_BENCH_PLAY_SECONDS") : 20.0;
    EnteredModule module;
    for (auto _ : ioState)
    {
        std::vector<std::unique_ptr<Instance>> instances;
        std::vector<StateStream> states(kInstances);
        for (int i = 0; i < kInstances; ++i)
        {
            instances.push_back(std::make_unique<Instance>());
            if (module.mFactory == nullptr || !instances.back()->Create(*module.mFactory, kPlayBlockSize))
                return ioState.SkipWithError("no instance");
            instances.back()->Component().getState(&states[static_cast<size_t>(i)]);
        }
        int64_t silentAtEnd = 0;
        {
            AudioThread audio(instances);
            const auto total = static_cast<uint64_t>(playSeconds * kRate / kPlayBlockSize);
            const auto second = static_cast<uint64_t>(kRate / kPlayBlockSize);
            audio.WaitBlocks(std::min(total, second));
            if (restore)
                for (int i = 0; i < kInstances; ++i)
                {
                    states[static_cast<size_t>(i)].mPosition = 0;
                    instances[static_cast<size_t>(i)]->Component().setState(&states[static_cast<size_t>(i)]);
                }
            if (total > second)
                audio.WaitBlocks(total - second);
        }
        for (const auto& instance : instances)
            silentAtEnd += instance->mLastSilentBlock == instance->mBlocks - 1 ? 1 : 0;
        int64_t withSilence = 0;
        int64_t silent = 0;
        int64_t lastSilent = -1;
        int64_t firstSilent = -1;
        for (const auto& instance : instances)
        {
            withSilence += instance->mSilentBlocks > 0 ? 1 : 0;
            silent += instance->mSilentBlocks;
            lastSilent = std::max(lastSilent, instance->mLastSilentBlock);
            if (instance->mFirstSilentBlock >= 0 && (firstSilent < 0 || instance->mFirstSilentBlock < firstSilent))
                firstSilent = instance->mFirstSilentBlock;
        }
        ioState.counters["instances_with_silence"] = static_cast<double>(withSilence);
        ioState.counters["silent_blocks"] = static_cast<double>(silent);
        ioState.counters["first_silent_block"] = static_cast<double>(firstSilent);
        ioState.counters["last_silent_block"] = static_cast<double>(lastSilent);
        ioState.counters["blocks"] = static_cast<double>(instances.front()->mBlocks);
        ioState.counters["instances_silent_at_end"] = static_cast<double>(silentAtEnd);
    }
}
BENCHMARK(HeldNotesAcrossInstances)->ArgName("restore")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
