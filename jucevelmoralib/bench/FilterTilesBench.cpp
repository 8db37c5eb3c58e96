// The browser on 100,000 and on 1,000,000 generated presets (or the sizes given as arguments), as
// the message thread lives it: the filter tiles' item
// pass (alone, and with the result list after it as the start-up's update runs it), tile clicks with
// and without a search text, and typing a search text a character at a time. For each: the longest
// time the message thread spent in one go (the call itself, then each tick of the results timer
// while the rows stream in; a frame at 60 Hz is 16.7 ms), in wall time and in the thread's processor
// time (which a busy machine does not stretch), and when the results were complete. Run by hand in a
// Release tree; prints the median of seven runs, and the longest slice of any run. It builds against
// an older library too (one without the browser's worker, which completes everything in the call), so
// that the same program measures the baseline.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/SyntheticPresets.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;
using Clock = std::chrono::steady_clock;

struct Times
{
    double mLongestSlice = 0.0;    // ms on the message thread in one go
    double mLongestSliceCpu = 0.0; // the same in the thread's processor time
    double mComplete = 0.0;        // ms until the results were all in
    double mWorstSlice = 0.0;      // the longest slice of all the runs (wall), where a median hides one
};

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Runs inBody and keeps the longest wall and processor time of such slices.
void Slice(Times& ioTimes, const std::function<void()>& inBody);

// Templates, so that an older library's controller, without these, still compiles.
template <class Controller> bool HasPending(Controller& ioController)
{
    if constexpr (requires { ioController.HasPendingQueries(); })
        return ioController.HasPendingQueries();
    else
        return false;
}

template <class Controller> void TickResults(Controller& ioController)
{
    if constexpr (requires { Controller::kQueryResultsTimer; })
        ioController.timerCallback(Controller::kQueryResultsTimer);
}

double Ms(Clock::duration inDuration)
{
    return std::chrono::duration<double, std::milli>(inDuration).count();
}

void Slice(Times& ioTimes, const std::function<void()>& inBody)
{
    const auto start = Clock::now();
    const double cpu = ThreadCpuMs();
    inBody();
    ioTimes.mLongestSliceCpu = std::max(ioTimes.mLongestSliceCpu, ThreadCpuMs() - cpu);
    ioTimes.mLongestSlice = std::max(ioTimes.mLongestSlice, Ms(Clock::now() - start));
}

// One interaction and the ticks that complete it, the message loop's 16 ms apart.
Times Measure(PresetBrowserController& ioController, const std::function<void()>& inInteraction)
{
    Times times;
    const auto start = Clock::now();
    Slice(times, inInteraction);
    while (HasPending(ioController))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        Slice(times, [&] { TickResults(ioController); });
    }
    times.mComplete = Ms(Clock::now() - start);
    return times;
}

Times MedianOf(std::vector<Times> inRuns)
{
    const auto median = [&](double Times::*inField)
    {
        std::vector<double> values;
        for (const Times& run : inRuns)
            values.push_back(run.*inField);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    double worst = 0.0;
    for (const Times& run : inRuns)
        worst = std::max(worst, run.mLongestSlice);
    return {median(&Times::mLongestSlice), median(&Times::mLongestSliceCpu), median(&Times::mComplete), worst};
}

Times Median(PresetBrowserController& ioController, const std::function<void()>& inInteraction)
{
    std::vector<Times> runs;
    for (int run = 0; run < 7; ++run)
        runs.push_back(Measure(ioController, inInteraction));
    return MedianOf(std::move(runs));
}

void Print(const char* inName, const Times& inTimes)
{
    std::printf("%-58s %8.1f %8.1f %10.1f %8.1f\n", inName, inTimes.mLongestSlice, inTimes.mLongestSliceCpu,
                inTimes.mComplete, inTimes.mWorstSlice);
}

// The interactions on a library of inCount presets; 0 when the run went through.
int RunLibrary(int inCount)
{
    const fs::path folder =
        fs::temp_directory_path() / ("filtertilesbench-" + std::to_string(getpid()) + "-" + std::to_string(inCount));
    fs::create_directories(folder);
    int status = 0;
    {
        PresetBrowserController controller((folder / "db.db3").string(), nullptr, {"Tessary V2"});
        controller.Initialize(false, false, false);
        PresetBrowserModel& model = *controller.GetModel();
        if (Testing::FillSyntheticPresets(model, inCount) != 0)
            return 1;
        controller.CheckInitializationDone();
        while (HasPending(controller))
            TickResults(controller);

        std::printf("%d presets; ms: longest message-thread slice (wall, CPU), results complete, worst slice of the "
                    "runs (wall)\n",
                    inCount);
        Print("UpdateSmartFilledControllers (the item pass)",
              Median(controller, [&] { controller.UpdateSmartFilledControllers(false); }));
        Print("UpdateSmartFilledControllers + refilter (start-up update)",
              Median(controller, [&] { controller.UpdateSmartFilledControllers(true); }));

        // A click on a bank tile while a type and a characteristic are chosen.
        controller.mTypesFilter.SetSelectedItems({"Type 3"}, false);
        controller.mCharacteristicsFilter.SetSelectedItems({"Char 38"}, false);
        Print("click, type + characteristic + bank toggled",
              Median(controller, [&] { controller.mBanksFilter.SelectItem("Bank 188", false, true, false); }));
        model.mSearchText = "preset 1";
        Print("the same with the search \"preset 1\"",
              Median(controller, [&] { controller.mBanksFilter.SelectItem("Bank 188", false, true, false); }));
        controller.mTypesFilter.SetSelectedItems({}, false);
        controller.mCharacteristicsFilter.SetSelectedItems({}, false);
        model.mSearchText.clear();
        Print("click on one artist, no other filter",
              Median(controller, [&] { controller.mArtistsFilter.SelectItem("Artist 7", false, true, false); }));
        controller.mArtistsFilter.SetSelectedItems({}, false);

        // Typing "preset 12" into the search field, a key every 100 ms while the message loop ticks:
        // the longest slice of the keys and ticks, and when the last key's results were complete.
        const std::string typed = "preset 12";
        std::vector<Times> runs;
        for (int run = 0; run < 7; ++run)
        {
            Times times;
            Clock::time_point lastKey;
            for (size_t length = 1; length <= typed.size(); ++length)
            {
                model.mSearchText = typed.substr(0, length);
                lastKey = Clock::now();
                Slice(times, [&] { controller.filterPresetList(true, true); });
                for (int tick = 0; tick < 6 || (length == typed.size() && HasPending(controller)); ++tick)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(16));
                    Slice(times, [&] { TickResults(controller); });
                    if (length == typed.size() && !HasPending(controller))
                        break;
                }
            }
            times.mComplete = Ms(Clock::now() - lastKey);
            runs.push_back(times);
        }
        Print("typing \"preset 12\", a key every 100 ms", MedianOf(std::move(runs)));
        model.mSearchText.clear();
        controller.filterPresetList(true, true);
        while (HasPending(controller))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            TickResults(controller);
        }
        status = controller.mBanksFilter.GetItems().empty() ? 1 : 0;
    }
    fs::remove_all(folder);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    CLog::GetInstance().SetConsoleOutput(false);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(Velmora::WholeNumber<int>::Parse(argv[i], "the row count argument"));
    if (sizes.empty())
        sizes = {100000, 1000000};
    int status = 0;
    for (const int size : sizes)
        status |= RunLibrary(size);
    return status;
}
