// Feeds damaged preset database files (DatabaseFuzzSupport.h tells how an input becomes a file) to a
// preset browser controller, which opens its model on the file, lists every filter category (names,
// descriptions, groups, counts, store packs), selects each category's first name and recomputes the
// result list and the names that still match. Nothing may crash and the designers listed must have
// enough presets; on a file that passes SQLite's integrity check the two bank lists must also agree
// and every matching characteristic must be listed.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "DatabaseFuzzSupport.h"
#include "FuzzCheck.h"

namespace {

using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

Velmora::Fuzz::DamagedPresetDatabases& Files()
{
    static Velmora::Fuzz::DamagedPresetDatabases files(Velmora::Fuzz::ScratchFolder("presetfiltersfuzz") / "db.db3");
    return files;
}

// Two lists agree only on a file whose indexes hold the rows of their tables: where they do not,
// SQLite answers by the plan it picks (a search through a damaged index finds no preset that a scan
// of the table finds), so the lists of two different queries may differ.
bool Consistent(PresetBrowserController& ioBrowser)
{
    std::string verdict;
    return ioBrowser.GetModel() != nullptr &&
           ioBrowser.GetModel()->GetDatabase().execute("PRAGMA integrity_check", ReadSingleText, &verdict) == 0 &&
           verdict == "ok";
}

void Run(const uint8_t* inData, size_t inSize);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    Files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    return Velmora::Fuzz::RunWithBalancedPools(inData, inSize, Run);
}

namespace {

void Run(const uint8_t* inData, size_t inSize)
{
    Files().Write(inData, inSize);
    PresetBrowserController browser(Files().Path(), nullptr, {"Tessary V2"});
    browser.Initialize(false, false, false);
    browser.CheckInitializationDone();
    const bool consistent = Consistent(browser);
    Check(!consistent || browser.mSoundBanksFilter.GetItems() == browser.mBanksFilter.GetItems());
    for (const auto& [name, count] : browser.mDesignersFilter.GetPresetCounts())
    {
        const auto& items = browser.mDesignersFilter.GetItems();
        Check(count >= FilterDesignersController::kMinimumPresetCount ||
              std::find(items.begin(), items.end(), name) == items.end());
    }
    for (SmartFilledController* filter : std::initializer_list<SmartFilledController*>{
             &browser.mCharacteristicsFilter, &browser.mTypesFilter, &browser.mSubtypesFilter,
             &browser.mVariationsFilter, &browser.mArtistsFilter, &browser.mDesignersFilter, &browser.mBanksFilter})
        if (!filter->GetItems().empty())
            filter->SelectItem(filter->GetItems().front(), true, false, false);
    browser.UpdateSmartFilledControllers(true);
    if (!consistent)
        return;
    const auto& characteristics = browser.mCharacteristicsFilter.GetItems();
    for (const std::string& name : browser.mCharacteristicsFilter.GetMatchingNames())
        Check(std::find(characteristics.begin(), characteristics.end(), name) != characteristics.end());
}

} // namespace
