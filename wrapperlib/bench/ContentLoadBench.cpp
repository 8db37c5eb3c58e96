// A main load of a processor contents file against rapidxml parsing the same text, measured in the
// same run: the loader's own cost is what the ratio shows ("x_parse" = load time / parse time).
// Both sides are timed in the thread's CPU time, so that a busy machine stretches neither.

#include "VelmoraProcessor/ContentLoader.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/CSingleton.h"
#include "basictools/xml_tools.h"

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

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

std::string WriteContents(int inParams)
{
    const auto path =
        std::filesystem::temp_directory_path() / ("velmora-contentbench-" + std::to_string(inParams) + ".xml");
    std::ofstream(path, std::ios::binary) << GeneratedContents(inParams);
    return path.string();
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

private:
    // The descriptor sets of the process never die: every load gets a key of its own.
    static uint32_t NewKey()
    {
        static std::atomic<uint32_t> sNext{90000};
        return sNext++;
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
    const std::string path = WriteContents(params);
    const std::string text = GeneratedContents(params);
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
