// The filter tiles on 100,000 generated presets: a full tile click (the result query with the
// matching names of every category) and the item pass over the eight categories. Run by hand in a
// Release tree; prints the median of seven runs of each.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/PresetBrowser/support/SyntheticPresets.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

// Medians of the wall and the process's CPU time: on a loaded machine the CPU time is the steadier.
struct Times
{
    double mWall;
    double mCpu;
};

Times MedianMs(const std::function<void()>& inRun)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int run = 0; run < 7; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        inRun();
        cpu.push_back(1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

} // namespace

int main()
{
    CLog::GetInstance().SetConsoleOutput(false);
    const fs::path folder = fs::temp_directory_path() / ("filtertilesbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    int status = 0;
    {
        PresetBrowserController controller((folder / "db.db3").string(), nullptr, {"Tessary V2"});
        controller.Initialize(false, false, false);
        PresetBrowserModel& model = *controller.GetModel();
        if (Testing::FillSyntheticPresets(model, 100000) != 0)
            return 1;
        controller.CheckInitializationDone();

        const Times items = MedianMs([&] { controller.UpdateSmartFilledControllers(false); });
        // A click on a bank tile while a type and a characteristic are chosen: select, then deselect.
        controller.mTypesFilter.SetSelectedItems({"Type 3"}, false);
        controller.mCharacteristicsFilter.SetSelectedItems({"Char 38"}, false);
        const Times click = MedianMs([&] { controller.mBanksFilter.SelectItem("Bank 188", false, true, false); });
        const size_t rows = model.mResultRows.size();
        model.mSearchText = "preset 1";
        const Times searchClick =
            MedianMs([&] { controller.mBanksFilter.SelectItem("Bank 188", false, true, false); });
        controller.mTypesFilter.SetSelectedItems({}, false);
        controller.mCharacteristicsFilter.SetSelectedItems({}, false);
        model.mSearchText.clear();
        const Times plainClick = MedianMs([&] { controller.mArtistsFilter.SelectItem("Artist 7", false, true, false); });
        std::printf("wall / CPU, ms\n"
                    "UpdateSmartFilledControllers: %.1f / %.1f\n"
                    "click, type + characteristic + bank toggled (%zu rows when selected): %.1f / %.1f\n"
                    "the same with the search \"preset 1\": %.1f / %.1f\n"
                    "click on one artist, no other filter: %.1f / %.1f\n",
                    items.mWall, items.mCpu, rows, click.mWall, click.mCpu, searchClick.mWall, searchClick.mCpu,
                    plainClick.mWall, plainClick.mCpu);
        status = controller.mBanksFilter.GetItems().empty() ? 1 : 0;
    }
    fs::remove_all(folder);
    return status;
}
