// Feeds damaged preset database files (DatabaseFuzzSupport.h tells how an input becomes a file) to the
// preset browser controller's filter pass. Nothing may crash and the designers listed must have enough
// presets; on a file that passes SQLite's integrity check the two bank lists must also agree and every
// matching characteristic must be listed.
// Most inputs damage the data pages only of the current template or of the one with hostile names,
// and meet the controller of the running browser, kept for the run (one for each template), in one
// part of its pass: bit 2 of the first byte picks the names, descriptions, groups, counts and store
// packs of every filter category, or the result list; one input in eight of them (by a hash of the
// whole input) has each category's first name selected instead, with the result list and the names
// that still match recomputed (the selection is cleared again afterwards). One input in thirty-two
// (by the hash), and every file whose presets would send the queries to the browser's worker thread,
// meets a controller opened on it for that input alone, which lists every category, selects each
// category's first name and recomputes the lists; its patches land anywhere. One input in sixty-four
// more opens a controller on damaged rows under a whole layout.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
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

// The controller of the running browser for the current template and for the one with hostile names.
std::unique_ptr<PresetBrowserController>& Browser(uint8_t inChoice)
{
    static std::array<std::unique_ptr<PresetBrowserController>, 3> browsers;
    return browsers[inChoice];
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

std::array<SmartFilledController*, 7> Filters(PresetBrowserController& ioBrowser)
{
    return {&ioBrowser.mCharacteristicsFilter, &ioBrowser.mTypesFilter, &ioBrowser.mSubtypesFilter,
            &ioBrowser.mVariationsFilter,      &ioBrowser.mArtistsFilter, &ioBrowser.mDesignersFilter,
            &ioBrowser.mBanksFilter};
}

void CheckLists(PresetBrowserController& ioBrowser, bool inConsistent)
{
    Check(!inConsistent || ioBrowser.mSoundBanksFilter.GetItems() == ioBrowser.mBanksFilter.GetItems());
    for (const auto& [name, count] : ioBrowser.mDesignersFilter.GetPresetCounts())
    {
        const auto& items = ioBrowser.mDesignersFilter.GetItems();
        Check(count >= FilterDesignersController::kMinimumPresetCount ||
              std::find(items.begin(), items.end(), name) == items.end());
    }
}

// Each category's first name selected, and the lists computed again.
void SelectFirstNames(PresetBrowserController& ioBrowser, bool inConsistent)
{
    for (SmartFilledController* filter : Filters(ioBrowser))
        if (!filter->GetItems().empty())
            filter->SelectItem(filter->GetItems().front(), true, false, false);
    ioBrowser.UpdateSmartFilledControllers(true);
    if (!inConsistent)
        return;
    const auto& characteristics = ioBrowser.mCharacteristicsFilter.GetItems();
    for (const std::string& name : ioBrowser.mCharacteristicsFilter.GetMatchingNames())
        Check(std::find(characteristics.begin(), characteristics.end(), name) != characteristics.end());
}

// A controller opened on the file in memory for one input.
void Open()
{
    PresetBrowserController browser(Files().Path(), nullptr, {"Tessary V2"});
    browser.Initialize(false, false, false);
    browser.CheckInitializationDone();
    const bool consistent = Consistent(browser);
    CheckLists(browser, consistent);
    SelectFirstNames(browser, consistent);
}

// One part of the kept controller's pass over the file in memory.
void Filter(PresetBrowserController& ioBrowser, uint8_t inPart)
{
    switch (inPart)
    {
    case 0:
        ioBrowser.UpdateSmartFilledControllers(false);
        CheckLists(ioBrowser, Consistent(ioBrowser));
        break;
    case 1:
        ioBrowser.RefreshResultsNow();
        break;
    default:
    {
        ioBrowser.UpdateSmartFilledControllers(false);
        const bool consistent = Consistent(ioBrowser);
        CheckLists(ioBrowser, consistent);
        SelectFirstNames(ioBrowser, consistent);
        for (SmartFilledController* filter : Filters(ioBrowser))
            filter->ClearSelection(false);
        break;
    }
    }
}

// The kept controller's connection reads its template again (DatabaseFuzzSupport.h): it holds that
// layout read afresh, the page-sized block a connection keeps from its first write on (until the file
// is compacted: the write makes it there after every input) and no page.
void Settle(uint8_t inChoice)
{
    Files().Restore(inChoice);
    Database& database = Browser(inChoice)->GetModel()->GetDatabase();
    database.execute("DELETE FROM Status WHERE rowid = 0");
    database.execute("PRAGMA shrink_memory");
}

void Run(const uint8_t* inData, size_t inSize);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    Files();
    for (const uint8_t choice : {uint8_t{0}, uint8_t{2}})
    {
        Files().Restore(choice);
        Browser(choice) = std::make_unique<PresetBrowserController>(Files().Path(), nullptr,
                                                                      std::vector<std::string>{"Tessary V2"});
        Browser(choice)->Initialize(false, false, false);
        Browser(choice)->CheckInitializationDone();
        Check(Browser(choice)->GetModel() != nullptr);
    }
    // Each part on each template, as an input runs it: what SQLite and the controller make once (the
    // lists of a first pass, what a connection keeps of the statements it met) is made before the
    // first input counts its blocks.
    for (const uint8_t choice : {uint8_t{0}, uint8_t{2}})
        for (uint8_t part = 0; part < 3; ++part)
        {
            const uint8_t input = static_cast<uint8_t>(part << 2 | choice);
            Files().Write(&input, 1, true);
            Filter(*Browser(choice), part);
            Settle(choice);
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    return Velmora::Fuzz::RunWithBalancedPools(inData, inSize, Run);
}

namespace {

void Run(const uint8_t* inData, size_t inSize)
{
    // Opened controllers and selections take a few times as long as the other parts.
    const uint32_t hash = Velmora::Fuzz::InputHash(inData, inSize);
    if (hash % 32 == 0 || hash % 64 == 34)
    {
        Files().Write(inData, inSize, hash % 32 != 0);
        Open();
        return;
    }
    const uint8_t kept = Velmora::Fuzz::DamagedPresetDatabases::Choice(inData) & 2;
    Files().Write(inData, inSize, true);
    PresetBrowserController& browser = *Browser(kept);
    // A library that large sends the queries to the worker, whose own connection would outlive the
    // input: such a file meets a controller of its own.
    uint64_t largest = 0;
    browser.GetModel()->GetDatabase().execute("SELECT max(key_id) FROM Preset_Id", ReadSingleNumber, &largest);
    if (largest >= static_cast<uint64_t>(PresetBrowserController::kWorkerLibrarySize))
        Open();
    else
        Filter(browser, hash % 8 == 1 ? 2 : (inData[0] >> 2) & 1);
    Settle(kept);
}

} // namespace
