#pragma once

// The plain records of the preset browser: the pieces and statements of its result query, the scopes
// and clause parts they are built from, the steps and options of hardware browsing and the requests
// of the toolbar. The browser's controller gives them by the same names; a file that needs only the
// records includes this alone.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib::PresetBrowserValues {

// File path -> (stored modification time, key), as the rows hold them.
using KnownPresets = std::unordered_map<std::string, std::pair<std::string, std::string>>;
// An instrument key meaning every instrument.
inline constexpr int kAllInstruments = 105;

// The clause pieces of the result query. Values bound into the conditions stream go to
// mConditionValues, in the order of their "?".
struct FilterClauses
{
    std::string mBankClause;
    std::string mTypeClause;
    // The only category clause with bound values: the selected characteristics' names.
    SqlClause mCharacteristicsClause;
    std::string mInstrumentCondition;
    std::string mVariationClause;
    std::string mArtistClause;
    std::string mDesignerClause;
    std::string mSearchClause;
    std::string mExtraJoins;
    std::string mWithPrefix;
    std::vector<SqlValue> mConditionValues;
};

// A result preset's variation instrument and its two part instruments (0 where empty).
struct InstrumentTriple
{
    int mInstrument = 0;
    int mPart1 = 0;
    int mPart2 = 0;
    auto operator<=>(const InstrumentTriple&) const = default;
};

// Which presets the result list covers.
enum BrowseScope : int32_t
{
    All = 0,
    Liked = 1,
    Tag = 2,
    UserBanks = 3,
};

// The result query, the instruments query and the WHERE part, as the result list runs them.
struct FilterQuery
{
    SqlClause mResults;
    SqlClause mInstruments;
    // The instruments by one look-up per variation and part keys of the presets, where no
    // category's selection narrows them.
    std::optional<SqlClause> mInstrumentsLookup;
    SqlClause mWhere;
};

// A result list or item pass of the browser's worker, and what it brings in (PresetBrowserPending.h).
struct PendingFilter;
struct PendingItems;

// The clauses of FilterClauses that a WHERE text takes, each a bit.
enum FilterClausePart : unsigned
{
    kBankPart = 1,
    kTypePart = 2,
    kCharacteristicsPart = 4,
    kInstrumentPart = 8,
    kVariationPart = 16,
    kArtistPart = 32,
    kDesignerPart = 64,
    kSearchPart = 128,
    kEveryPart = 255,
};

// The filter categories the search bar completes; the table and its key column come from here.
enum class NameCompletionTable
{
    kTypes,
    kSubtypes,
    kBanks,
    kSoundDesigners,
    kArtists,
    kCharacteristics,
};

// The toolbar's save request: set when the preset cannot be saved in place; the part (0 whole).
struct SaveRequest
{
    bool mNeedsSaveAs = false;
    int32_t mPart = 0;
};

// What leaving filter browsing gives: the preset then selected, and whether the hardware should
// show it (false when the browser showed it itself).
struct BrowsingStop
{
    PresetDataId mSelected;
    bool mShowOnHardware = false;
};

// A relative move as hardware and keyboard send it: whole steps and a fraction of a step.
struct BrowseStep
{
    int32_t mSteps = 0;
    float mFraction = 0.0f;
    // Low 32 bits the signed steps, high 32 bits the fraction's float bits.
    static BrowseStep FromPacked(int64_t inPacked);
    int64_t Pack() const;
};

// Set from the connected controller's description.
struct BrowseOptions
{
    bool PresetListAtLeaf = false;
    bool ApplyItemOnEnter = false;
    bool BackItem = false;
    bool LoadFirstOnValidate = false;
    bool StayAtTopOfTypeItems = false;
    bool ShowControllerName = false;
};

} // namespace Velmora::JuceVelmoraLib::PresetBrowserValues
