// A main load of a processor contents file against rapidxml parsing the same text, measured in the
// same run: the loader's own cost is what the ratio shows ("x_parse" = load time / parse time).
// Both sides are timed in the thread's CPU time, so that a busy machine stretches neither.
// MainLoadAsStarted takes the load as the plug-in's start runs it, beside a parse on memory as
// fresh as its own; MainLoad the load beside a parse on memory already touched.

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/CSingleton.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using Velmora::MultiThreadLoader;
using Velmora::WrapperLib::ContentLoader;
using Velmora::WrapperLib::ProcessorDescriptors;

namespace {

// A contents file of inParams host parameters: two in three mapped, one in three with three items;
// the all-notes-off and all-sounds-off parameters a main load needs come last.
std::string GeneratedContents(int inParams)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode version="1.0.0" instrument_version_generated="1.0.0">
  <processor instance="Engine" libname="engine" libpath="." is_main="1"/>
  <vst>
)";
    for (int i = 0; i < inParams; ++i)
    {
        const std::string name = "Param" + std::to_string(i);
        if (i % 3 == 2)
            text += R"(    <param name=")" + name + R"(" processor_instance="Engine" processor_paramname=")" + name +
                    R"(" default_item="1">
      <item text="Off" processorvalue="0"/>
      <item text="Half" processorvalue="1"/>
      <item text="On" processorvalue="2"/>
    </param>
)";
        else
            text += R"(    <param name=")" + name + R"(" processor_instance="Engine" processor_paramname=")" + name +
                    R"(" mapping="linear" mapping-min="0" mapping-max=")" + std::to_string(1 + i % 100) +
                    R"(" defaultvalnorm="0.5"/>
)";
    }
    text += R"(    <param name="VST3_CtrlAllSoundsOff" processor_instance="Engine" processor_paramname="AllSoundsOff">
      <item text="Off"/>
      <item text="On"/>
    </param>
    <param name="VST3_CtrlAllNotesOff" processor_instance="Engine" processor_paramname="AllNotesOff">
      <item text="Off"/>
      <item text="On"/>
    </param>
  </vst>
  <internal>
    <param name="PresetLoading" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
    return text;
}

std::string WriteContents(int inParams, const std::string& inText, int inTurn = 0)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("velmora-contentbench-" + std::to_string(inParams) + "-" + std::to_string(inTurn) + ".xml");
    std::ofstream(path, std::ios::binary) << inText;
    return path.string();
}

// The descriptor sets of the process never die: every load gets a key of its own.
uint32_t NewKey()
{
    static std::atomic<uint32_t> sNext{90000};
    return sNext++;
}

// Reads the file every time: Load would give the first read's result again for the same path.
class BenchLoader : public ContentLoader
{
public:
    BenchLoader() : ContentLoader(NewKey(), true, {}) {}
    int Read(const std::string& inPath)
    {
        mPath = inPath;
        return ReadContent("Bench Host");
    }
};

// Pages the thread touched for the first time (minor faults): a load keeps a few megabytes of
// tables, and on some machines each fresh page costs microseconds.
long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The parse of a copy of the text. The timed parse follows an untimed one, whose memory it takes
// over: its time is the parser's own, whether or not the load before left the heap free memory
// that was already touched (first touches of fresh pages would otherwise make up a varying part
// of it, and of the ratio).
double ParseSeconds(const std::string& inText)
{
    double seconds = 0.0;
    for (const bool timed : {false, true})
    {
        std::vector<char> buffer(inText.begin(), inText.end());
        buffer.push_back('\0');
        rapidxml::xml_document<> document;
        const double start = ThreadCpuSeconds();
        document.parse<Velmora::xml_tools::kDefaultParseFlags>(buffer.data());
        benchmark::DoNotOptimize(document.first_node());
        if (timed)
            seconds = ThreadCpuSeconds() - start;
    }
    return seconds;
}

double Median(std::vector<double> inValues)
{
    if (inValues.empty())
        return 0.0;
    const auto middle = inValues.begin() + static_cast<std::ptrdiff_t>(inValues.size() / 2);
    std::nth_element(inValues.begin(), middle, inValues.end());
    return *middle;
}

// A main load as the plug-in's start runs it: a main loader through LoadContentFileOnce on a file it
// has not read yet, which reads the whole file, parses it and enters its parameters; beside it,
// rapidxml parsing the same bytes (read from the same file beforehand) into a document of its own.
// Each iteration times one of each in the thread's CPU time, which of the two goes first
// alternating, each on memory as fresh as a new process's: the heap's free pages go back to the
// system before each (malloc_trim), so that each pays for the pages it touches first, as the one
// load of a process does. Printed: x_parse, the median of the iterations' load / parse ratios, with
// x_parse_min and x_parse_max; load_ms and parse_ms, the medians of each; load_faults and
// parse_faults, the pages each touched first (medians); touched_parse_ms, the same bytes parsed once
// more on the pages the first parse touched (the parser's work alone), and x_touched_parse, the
// median of the load's ratios to it.
void MainLoadAsStarted(benchmark::State& ioState)
{
    // As MainLoad sets them, whichever runs first: the heap keeps what is freed until asked, and
    // malloc_trim gives it all back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    const int params = static_cast<int>(ioState.range(0));
    const std::string text = GeneratedContents(params);
    std::vector<double> ratios;
    std::vector<double> loads;
    std::vector<double> parses;
    std::vector<double> touchedParses;
    std::vector<double> touchedRatios;
    std::vector<double> loadFaults;
    std::vector<double> parseFaults;
    int turn = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        // A path of its own: the result of a path once read is kept for the process.
        const std::string path = WriteContents(params, text, turn);
        std::vector<char> bytes;
        {
            std::ifstream file(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        bytes.push_back('\0');
        // The parser writes into the text it parses: the second parse gets a copy of its own.
        std::vector<char> again(bytes);
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        auto loader = std::make_unique<ContentLoader>(NewKey(), true, std::vector<std::string>{});
        auto document = std::make_unique<rapidxml::xml_document<>>();
        ioState.ResumeTiming();

        double loadSeconds = 0.0;
        double parseSeconds = 0.0;
        long loadFaulted = 0;
        long parseFaulted = 0;
        bool loaded = false;
        const auto load = [&]
        {
            malloc_trim(0);
            const long faults = ThreadPageFaults();
            const double start = ThreadCpuSeconds();
            loaded = Velmora::LoadContentFileOnce(*loader, path, "Bench Host") == MultiThreadLoader::kSucceeded;
            loadSeconds = ThreadCpuSeconds() - start;
            loadFaulted = ThreadPageFaults() - faults;
        };
        const auto parse = [&]
        {
            malloc_trim(0);
            const long faults = ThreadPageFaults();
            const double start = ThreadCpuSeconds();
            document->parse<Velmora::xml_tools::kDefaultParseFlags>(bytes.data());
            benchmark::DoNotOptimize(document->first_node());
            parseSeconds = ThreadCpuSeconds() - start;
            parseFaulted = ThreadPageFaults() - faults;
        };
        if (turn % 2 == 0)
        {
            load();
            parse();
        }
        else
        {
            parse();
            load();
        }
        ++turn;
        // The first parse's pages, freed, are the second one's.
        document = std::make_unique<rapidxml::xml_document<>>();
        const double touchedStart = ThreadCpuSeconds();
        document->parse<Velmora::xml_tools::kDefaultParseFlags>(again.data());
        benchmark::DoNotOptimize(document->first_node());
        const double touchedSeconds = ThreadCpuSeconds() - touchedStart;

        ioState.PauseTiming();
        document.reset();
        loader.reset();
        std::filesystem::remove(path);
        ioState.ResumeTiming();
        if (!loaded)
        {
            ioState.SkipWithError("the generated contents file did not load");
            break;
        }
        if (parseSeconds > 0.0)
            ratios.push_back(loadSeconds / parseSeconds);
        if (touchedSeconds > 0.0)
            touchedRatios.push_back(loadSeconds / touchedSeconds);
        loads.push_back(1000.0 * loadSeconds);
        parses.push_back(1000.0 * parseSeconds);
        touchedParses.push_back(1000.0 * touchedSeconds);
        loadFaults.push_back(static_cast<double>(loadFaulted));
        parseFaults.push_back(static_cast<double>(parseFaulted));
    }
    if (ratios.empty())
        return;
    ioState.counters["x_parse"] = Median(ratios);
    ioState.counters["x_parse_min"] = *std::min_element(ratios.begin(), ratios.end());
    ioState.counters["x_parse_max"] = *std::max_element(ratios.begin(), ratios.end());
    ioState.counters["load_ms"] = Median(loads);
    ioState.counters["parse_ms"] = Median(parses);
    ioState.counters["load_faults"] = Median(loadFaults);
    ioState.counters["parse_faults"] = Median(parseFaults);
    ioState.counters["touched_parse_ms"] = Median(touchedParses);
    ioState.counters["x_touched_parse"] = Median(touchedRatios);
}
BENCHMARK(MainLoadAsStarted)->Arg(0)->Arg(3000)->Iterations(40)->Unit(benchmark::kMillisecond);

// One main load per iteration; the rapidxml parse of the same text runs between them, untimed by
// the benchmark's clock but measured on its own.
void MainLoad(benchmark::State& ioState)
{
    // Freed memory stays with the process and is used again: a parse's time is then the parser's
    // own, whether or not the load before it left touched pages free. Without this the C library
    // hands freed memory back when it sits at the top of the heap, and the next parse pays for
    // touching fresh pages again, a varying share of it (from 0.5 to 0.9 ms here).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);

    const int params = static_cast<int>(ioState.range(0));
    const std::string text = GeneratedContents(params);
    const std::string path = WriteContents(params, text);
    double parseSeconds = 0.0;
    double loadSeconds = 0.0;
    long loadFaults = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        parseSeconds += ParseSeconds(text);
        BenchLoader loader;
        ioState.ResumeTiming();

        const long faultsBefore = ThreadPageFaults();
        const double start = ThreadCpuSeconds();
        if (loader.Read(path) != MultiThreadLoader::kSucceeded)
        {
            ioState.SkipWithError("the generated contents file did not load");
            break;
        }
        loadSeconds += ThreadCpuSeconds() - start;
        loadFaults += ThreadPageFaults() - faultsBefore;
    }
    const auto iterations = static_cast<double>(ioState.iterations());
    if (iterations > 0 && parseSeconds > 0.0)
    {
        ioState.counters["load_faults"] = static_cast<double>(loadFaults) / iterations;
        ioState.counters["parse_ms"] = 1000.0 * parseSeconds / iterations;
        ioState.counters["x_parse"] = loadSeconds / parseSeconds;
    }
    std::filesystem::remove(path);
}
// The sets never die: a bounded number of loads keeps the process small.
BENCHMARK(MainLoad)->Arg(0)->Arg(3000)->Iterations(40)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
