#pragma once

// The store's catalogue records, the row readers that fill them from the catalogue tables and the
// small statement helpers the catalogue update shares. JUCE-free: any thread, its own connection.

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;
class PresetPackInfo;

// The short record of one catalogue row, as the pack tiles show it.
struct PresetPackShortInfo
{
    int32_t product_id = 0;
    std::string name;
    std::string price;
    std::string base_price;
    bool is_free = false;
    bool is_currently_free = false;
    bool is_new = false;
    std::string discount;
    int32_t preset_count = 0;
    // Presets of the pack present in the preset database.
    int32_t local_preset_count = 0;
    std::string icons_folder;
    std::string baseline;

    bool operator==(const PresetPackShortInfo&) const = default;
};

struct PresetPackDemoSong
{
    std::string title;
    std::string file;
    std::string description;
    std::string url;

    bool operator==(const PresetPackDemoSong&) const = default;
};

// The full record of one pack: the short fields, then what only the pack page and the update use.
class PresetPackInfo : public PresetPackShortInfo
{
public:
    using Parent = std::pair<int32_t, std::string>;

    std::vector<Parent> parents;
    std::string sound_designer;
    std::string description;
    std::vector<std::string> preview_preset_names;
    std::vector<std::string> preset_names;
    std::map<std::string, std::set<std::string>> genres;
    // Default-constructed: not-a-date-time.
    boost::gregorian::date issued_on;
    std::vector<PresetPackDemoSong> demo_songs;
    bool owned = false;
    std::optional<int64_t> hash;

    const PresetPackShortInfo& GetShortInfo() const noexcept { return *this; }
    bool operator==(const PresetPackInfo&) const = default;
};

// ISO 8601 extended text ("2021-03-05"), or "not-a-date-time", "-infinity", "+infinity".
std::string FormatPackDate(const boost::gregorian::date& inDate);
// Year, month (number or English name) and day separated by any of ",-. /"; further pieces ignored.
// Nothing when a piece is missing or the date does not exist.
std::optional<boost::gregorian::date> ParsePackDate(const std::string& inText);

// One parents entry: the number in decimal, ",", the name.
std::string FormatParentEntry(int32_t inNumber, const std::string& inName);

// One line of the store's preset list.
struct StoreResultListRow
{
    std::string name;
    std::string pack_name;
    std::string type_name;
    std::string designer_name;
    std::string instrument_name;
    std::string file_path;
    int32_t key_id = 0;

    bool operator==(const StoreResultListRow&) const = default;
};

//--- Row readers: (context, columns, texts, names), always 0; a row too short is skipped.
// Context StorePresetRows: the standard preset columns under "SELECT DISTINCT(pi.key_id),".
struct StorePresetRows
{
    const PresetBrowserController* mBrowser = nullptr;
    std::vector<StoreResultListRow>* mRows = nullptr;
};
int ReadStorePresetRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context PresetPackInfo: the fifteen pack-details columns into the record.
int ReadPackDetailsRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context std::unordered_map<std::string, PresetPackShortInfo>: the first row of a name wins.
int ReadPackSummaryRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Same context: (count, pack name) rows set the local preset counts of known names.
int ReadInstalledPresetCountRow(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context std::unordered_map<int32_t, int64_t>: product id to hash, a later row replaces.
int ReadPackHashRow(void* ioContext, int inColumns, char** inTexts, char** inNames);

// The key id of the table's row whose key column holds the value, adding the row from the column
// values first when missing; "" when neither finds it. The table and column names are the program's
// own; the values are bound.
std::string GetOrAddKeyId(Database& ioDatabase, const std::string& inTable, const std::string& inKeyColumn,
                          const std::string& inKeyValue,
                          const std::vector<std::pair<std::string, std::string>>& inColumnValues);

// The C library's decimal reading: leading blanks, a sign, digits up to the first other character;
// no digits (or NULL) gives 0. Out-of-range values are clamped rather than undefined.
int64_t ReadDecimal(const char* inText);
// A key read back from the database: only a whole decimal number is pasted into a statement.
bool IsKeyNumber(const std::string& inKey);
// "1" alone is true.
inline bool ReadFlag(const char* inText)
{
    return inText != nullptr && inText[0] == '1' && inText[1] == '\0';
}

} // namespace Velmora::JuceVelmoraLib
