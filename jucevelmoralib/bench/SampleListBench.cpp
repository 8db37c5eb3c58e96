// The sample lists over a generated bank of 10,000 files: the sample index alone (listing, status,
// extension and byte order; goal under 50 ms) and a sample list's whole SetFolder (index, rows and
// layout; goal under 500 ms). Run by hand in a Release tree.

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/samples/NewSampleBrowserList.h"
#include "jucevelmoralib/src/widgets/samples/SampleBrowserList.h"
#include "jucevelmoralib/src/widgets/samples/SampleFolders.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

// 10,000 short files, one in ten with an upper-case or another extension.
class GeneratedBank
{
public:
    GeneratedBank() : mFolder(fs::temp_directory_path() / ("samplelistbench-" + std::to_string(getpid())))
    {
        fs::create_directories(mFolder);
        for (int i = 0; i < 10000; ++i)
        {
            const char* extension = i % 10 == 3 ? ".WAV" : (i % 10 == 7 ? ".txt" : ".wav");
            std::ofstream(mFolder / ("sample " + std::to_string(i) + extension)) << "RIFF";
        }
    }
    ~GeneratedBank()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    std::string Path() const { return mFolder.string(); }

private:
    fs::path mFolder;
};

const GeneratedBank& Bank()
{
    static const GeneratedBank sBank;
    return sBank;
}

void SampleIndex(benchmark::State& ioState)
{
    CLog::GetInstance().SetConsoleOutput(false);
    const std::vector<std::string> extensions{".wav"};
    for (auto _ : ioState)
    {
        std::error_code error;
        auto files = SampleFolders::ListSampleFiles(Bank().Path(), extensions, error);
        benchmark::DoNotOptimize(files);
        if (files.size() != 9000)
            ioState.SkipWithError("wrong count");
    }
}

void FirstGenerationSetFolder(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CLog::GetInstance().SetConsoleOutput(false);
    SampleList list("bench");
    list.setBounds(0, 0, 300, 30);
    for (auto _ : ioState)
    {
        list.SetFolder(Bank().Path(), true, false, false);
        if (list.GetItemCount() != 9000)
            ioState.SkipWithError("wrong count");
    }
}

void SecondGenerationSetFolder(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CLog::GetInstance().SetConsoleOutput(false);
    DeclarativeUI::SShared shared(nullptr, 0);
    NewSampleList list("bench", shared);
    list.mExtensions = {".wav"};
    list.GetStyle().mItemHeight = 30.0f;
    list.setBounds(0, 0, 300, 30);
    for (auto _ : ioState)
    {
        list.SetFolder(Bank().Path(), true, false, false);
        if (list.GetItemCount() != 9000)
            ioState.SkipWithError("wrong count");
    }
}

} // namespace

BENCHMARK(SampleIndex)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FirstGenerationSetFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SecondGenerationSetFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
