// Feeds damaged preset database files (DatabaseFuzzSupport.h tells how an input becomes a file) to the
// preset browser controller's filter pass. Nothing may crash and the designers listed must have enough
// presets; on a file that passes SQLite's integrity check the two bank lists must also agree and every
// matching characteristic must be listed.
// Most inputs damage the data pages only of the current template or of the one with hostile names,
// and meet the controller of the running browser, kept for the run (one for each template), in one
// part of its pass, picked by a hash of the whole input: a quarter of them the names, descriptions,
// groups, counts and store packs of every filter category, the rest the result list with the names
// that still match; one input in thirty-two has each category's first name selected instead, with
// the lists recomputed (the selection is cleared again afterwards). As in the running browser, only
// the category on screen (by the hash) computes the names that still match. One input in sixty-four
// (by the hash), and one in eight of the files whose presets would send the queries to the browser's
// worker thread (the others run no part), meets a controller opened on it for that input alone, which
// lists every category, selects each category's first name and recomputes the lists; the patches of
// the first land anywhere. One input in 128 more opens a controller on damaged rows under a whole
// layout.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The categories that compute the names still matching the list; the subtypes come with the types.
std::array<SmartFilledController*, 6> MatchingCategories(PresetBrowserController& ioBrowser)
{
    return {&ioBrowser.mCharacteristicsFilter, &ioBrowser.mVariationsFilter, &ioBrowser.mTypesFilter,
            &ioBrowser.mBanksFilter,           &ioBrowser.mDesignersFilter,  &ioBrowser.mArtistsFilter};
}

// As in the running browser, only the category on screen computes its matching names.
class ShownCategory
{
public:
    ShownCategory(PresetBrowserController& ioBrowser, uint32_t inShown) : mBrowser(ioBrowser)
    {
        const auto categories = MatchingCategories(ioBrowser);
        for (size_t at = 0; at < categories.size(); ++at)
            categories[at]->mMatchingEnabled = at == inShown % categories.size();
    }
    ~ShownCategory()
    {
        for (SmartFilledController* category : MatchingCategories(mBrowser))
            category->mMatchingEnabled = true;
    }
    ShownCategory(const ShownCategory&) = delete;
    ShownCategory& operator=(const ShownCategory&) = delete;

private:
    PresetBrowserController& mBrowser;
};

// One part of the kept controller's pass over the file in memory, with one category on screen.
void Filter(PresetBrowserController& ioBrowser, uint8_t inPart, uint32_t inShown)
{
    const ShownCategory shown(ioBrowser, inShown);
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

constexpr std::array<uint8_t, 2> kKeptTemplates = {0, 2};

// The kept controller's connection meets its template again (DatabaseFuzzSupport.h) and holds no
// page, and the page-sized block a connection keeps from its first write on (until the file is
// compacted: the write makes it there after every input). With inFreshLayout it reads the layout
// afresh, which frees the column texts SQLite filled in since; otherwise they stay. Of the statements
// the connection keeps between runs of a text, only the shrink's own stays.
// The controller's lists then lose their spare room and keep what they hold: the model makes room for
// kReservedRows rows and each new list takes the room of the one before, which under AddressSanitizer
// is a fresh mapping of several megabytes (its shadow written, unmapped again from the quarantine) for
// every list of a few rows, a third of the run's time.
void Settle(uint8_t inChoice, bool inFreshLayout)
{
    Files().Restore(inChoice, inFreshLayout);
    PresetBrowserModel& model = *Browser(inChoice)->GetModel();
    Database& database = model.GetDatabase();
    database.execute("DELETE FROM Status WHERE rowid = 0");
    database.ReleaseKeptStatements();
    database.execute("PRAGMA shrink_memory");
    model.mResultRows.shrink_to_fit();
    model.mListedPresetPaths.shrink_to_fit();
}

// Both kept connections read their layouts afresh, under one layout counter.
void FreshLayouts()
{
    Settle(kKeptTemplates[0], true);
    Settle(kKeptTemplates[1], false);
}

void Run(const uint8_t* inData, size_t inSize);

// The inputs whose statements were the first to need a column text of a layout: the warm pass runs
// them again, so that the texts they need stay filled in.
std::vector<std::vector<uint8_t>>& WarmInputs()
{
    static std::vector<std::vector<uint8_t>> inputs;
    return inputs;
}
// The column texts of two layouts are far fewer.
constexpr size_t kMaxWarmInputs = 256;

// Each part on each template with each category on screen, as an input runs it, and the inputs kept
// for it: what SQLite and the controller make once (the lists of a first pass, what a connection
// keeps of the statements it met, the column texts of the layout the statements need) is there
// before an input counts its blocks.
void Warm()
{
    for (const uint8_t choice : kKeptTemplates)
        for (uint8_t part = 0; part < 3; ++part)
            for (uint32_t shown = 0; shown < MatchingCategories(*Browser(choice)).size(); ++shown)
            {
                Files().Write(&choice, 1, true);
                Filter(*Browser(choice), part, shown);
                Settle(choice, false);
            }
    for (const std::vector<uint8_t>& input : WarmInputs())
        Run(input.data(), input.size());
}

// Blocks SQLite holds right after FreshLayouts, and after the warm pass since.
size_t gFreshBlocks = 0;
size_t gWarmBlocks = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    Files();
    for (const uint8_t choice : kKeptTemplates)
    {
        Files().Restore(choice);
        Browser(choice) = std::make_unique<PresetBrowserController>(Files().Path(), nullptr,
                                                                      std::vector<std::string>{"Tessary V2"});
        Browser(choice)->Initialize(false, false, false);
        Browser(choice)->CheckInitializationDone();
        Check(Browser(choice)->GetModel() != nullptr);
    }
    Warm();
    FreshLayouts();
    gFreshBlocks = Velmora::Fuzz::SqlitePools::Live();
    Warm();
    gWarmBlocks = Velmora::Fuzz::SqlitePools::Live();
    return 0;
}

// The kept connections keep their layouts between inputs: reading them afresh after every input
// took a fifth of the run. Every block SQLite took during an input must be back afterwards, except
// a column text of the layout that an input's statement was the first to need (SQLite frees those
// only with the layout): when the count differs, both layouts are read afresh, which must give the
// count of fresh layouts exactly (a block still held is a statement or connection left open), and
// the warm pass runs again, with the input among its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    Run(inData, inSize);
    if (Velmora::Fuzz::SqlitePools::Live() != gWarmBlocks)
    {
        FreshLayouts();
        Check(Velmora::Fuzz::SqlitePools::Live() == gFreshBlocks);
        if (WarmInputs().size() < kMaxWarmInputs)
            WarmInputs().emplace_back(inData, inData + inSize);
        Warm();
        gWarmBlocks = Velmora::Fuzz::SqlitePools::Live();
    }
    return 0;
}

namespace {

void Run(const uint8_t* inData, size_t inSize)
{
    // Opened controllers and selections take many times as long as the other parts: the names of
    // every category a quarter of the kept inputs, the result list the rest.
    const uint32_t hash = Velmora::Fuzz::InputHash(inData, inSize);
    if (hash % 64 == 0 || hash % 128 == 66)
    {
        Files().Write(inData, inSize, hash % 64 != 0);
        Open();
        return;
    }
    const uint8_t kept = Velmora::Fuzz::DamagedPresetDatabases::Choice(inData) & 2;
    Files().Write(inData, inSize, true);
    PresetBrowserController& browser = *Browser(kept);
    // A library that large sends the queries to the worker, whose own connection would outlive the
    // input: such a file meets a controller of its own, one in eight of them (by the hash). The corpus
    // soon holds many such files, each many times as long as a part: their share would otherwise
    // follow the corpus (a fifth of the inputs and two thirds of the run after ten minutes).
    uint64_t largest = 0;
    browser.GetModel()->GetDatabase().execute("SELECT max(key_id) FROM Preset_Id", ReadSingleNumber, &largest);
    if (largest >= static_cast<uint64_t>(PresetBrowserController::kWorkerLibrarySize))
    {
        if ((hash >> 24) % 8 == 0)
            Open();
    }
    else
        Filter(browser, hash % 32 == 1 ? 2 : ((hash >> 16) & 3) == 0 ? 0 : 1, hash >> 20);
    Settle(kept, false);
}

} // namespace
