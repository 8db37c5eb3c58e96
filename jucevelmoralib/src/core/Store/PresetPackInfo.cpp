#include "jucevelmoralib/src/core/Store/PresetPackInfo.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace Velmora::JuceVelmoraLib {

namespace {

std::string Text(const char* inText)
{
    return inText != nullptr ? std::string(inText) : std::string();
}

bool IsDateSeparator(char inChar)
{
    return inChar == ',' || inChar == '-' || inChar == '.' || inChar == ' ' || inChar == '/';
}

// A whole piece of decimal digits, small enough for a calendar field.
std::optional<int> ReadDatePiece(const std::string& inPiece)
{
    return ReadDecimalDigits(inPiece, 9);
}

std::optional<int> ReadMonthPiece(const std::string& inPiece)
{
    if (const std::optional<int> number = ReadDatePiece(inPiece))
        return number;
    static constexpr std::array<const char*, 12> kShort = {"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    static constexpr std::array<const char*, 12> kLong = {"january",   "february", "march",    "april",
                                                          "may",       "june",     "july",     "august",
                                                          "september", "october",  "november", "december"};
    std::string lower = inPiece;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < kShort.size(); ++i)
        if (lower == kShort[i] || lower == kLong[i])
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

} // namespace

int64_t ReadDecimal(const char* inText)
{
    return inText != nullptr ? CNumber<long>::Ato(inText) : 0;
}

namespace {

// The C conversion of a 32-bit integer column: atoi, NULL giving 0.
int32_t ReadInt32(const char* inText)
{
    return inText != nullptr ? CNumber<int32_t>::Ato(inText) : 0;
}

} // namespace

bool IsKeyNumber(const std::string& inKey)
{
    if (inKey.empty() || inKey.size() > 19)
        return false;
    for (size_t i = 0; i < inKey.size(); ++i)
        if (!(inKey[i] >= '0' && inKey[i] <= '9') && !(i == 0 && inKey[i] == '-' && inKey.size() > 1))
            return false;
    return true;
}

std::string FormatPackDate(const boost::gregorian::date& inDate)
{
    return boost::gregorian::to_iso_extended_string(inDate);
}

std::optional<boost::gregorian::date> ParsePackDate(const std::string& inText)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : inText)
    {
        if (IsDateSeparator(c))
        {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
            if (pieces.size() == 3)
                break;
        }
        else
            piece += c;
    }
    if (!piece.empty() && pieces.size() < 3)
        pieces.push_back(std::move(piece));
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<int> year = ReadDatePiece(pieces[0]);
    const std::optional<int> month = ReadMonthPiece(pieces[1]);
    const std::optional<int> day = ReadDatePiece(pieces[2]);
    // Checked before the calendar's 16-bit fields could wrap a large number into a valid date.
    if (!year || !month || !day || *year > 9999 || *month > 12 || *day > 31)
        return std::nullopt;
    try
    {
        return boost::gregorian::date(static_cast<unsigned short>(*year), static_cast<unsigned short>(*month),
                                      static_cast<unsigned short>(*day));
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::string FormatParentEntry(int32_t inNumber, const std::string& inName)
{
    return std::to_string(inNumber) + "," + inName;
}

int ReadStorePresetRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 17)
        return 0;
    auto& context = *static_cast<StorePresetRows*>(ioContext);
    StoreResultListRow row;
    row.name = Text(inTexts[1]);
    row.type_name = Text(inTexts[2]);
    row.pack_name = Text(inTexts[3]);
    row.key_id = ReadInt32(inTexts[4]);
    row.file_path = Text(inTexts[5]);
    row.designer_name = Text(inTexts[6]);
    const int64_t instrument = ReadDecimal(inTexts[11]);
    if (context.mBrowser != nullptr && instrument >= 0 && instrument <= std::numeric_limits<unsigned>::max())
        row.instrument_name = context.mBrowser->GetInstrumentName(static_cast<unsigned>(instrument));
    if (context.mRows != nullptr)
        context.mRows->push_back(std::move(row));
    return 0;
}

int ReadPackDetailsRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 15)
        return 0;
    auto& pack = *static_cast<PresetPackInfo*>(ioContext);
    pack.name = Text(inTexts[0]);
    pack.description = Text(inTexts[1]);
    pack.price = Text(inTexts[2]);
    pack.base_price = Text(inTexts[3]);
    pack.is_free = ReadFlag(inTexts[4]);
    pack.preset_count = ReadInt32(inTexts[5]);
    pack.icons_folder = Text(inTexts[6]);
    pack.product_id = ReadInt32(inTexts[7]);
    pack.baseline = Text(inTexts[9]);
    pack.is_currently_free = ReadFlag(inTexts[10]);
    pack.discount = Text(inTexts[11]);
    pack.sound_designer = Text(inTexts[13]);

    const std::string date = Text(inTexts[14]);
    if (const std::optional<boost::gregorian::date> parsed = ParsePackDate(date))
        pack.issued_on = *parsed;
    else
        VLOG("database", CLog::kError, "Invalid value for the field 'issued_on' of the pack ",
             std::to_string(pack.product_id), ": ", date, " is not a date.");

    const std::string parents = Text(inTexts[8]);
    size_t start = 0;
    while (true)
    {
        const size_t end = parents.find(';', start);
        const std::string entry = parents.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t comma = entry.find(',');
        if (comma == std::string::npos)
            pack.parents.emplace_back(ReadInt32(entry.c_str()), std::string());
        else
        {
            const size_t next = entry.find(',', comma + 1);
            pack.parents.emplace_back(
                ReadInt32(entry.substr(0, comma).c_str()),
                entry.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::stable_sort(pack.parents.begin(), pack.parents.end(),
                     [](const PresetPackInfo::Parent& inA, const PresetPackInfo::Parent& inB)
                     { return inA.second < inB.second; });
    return 0;
}

int ReadPackSummaryRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 11)
        return 0;
    auto& table = *static_cast<std::unordered_map<std::string, PresetPackShortInfo>*>(ioContext);
    PresetPackShortInfo pack;
    pack.name = Text(inTexts[0]);
    if (table.contains(pack.name))
        return 0;
    pack.price = Text(inTexts[1]);
    pack.base_price = Text(inTexts[2]);
    pack.is_free = ReadFlag(inTexts[3]);
    pack.is_currently_free = ReadFlag(inTexts[4]);
    pack.preset_count = ReadInt32(inTexts[5]);
    pack.icons_folder = Text(inTexts[6]);
    pack.product_id = ReadInt32(inTexts[7]);
    pack.baseline = Text(inTexts[8]);
    pack.discount = Text(inTexts[9]);
    pack.is_new = ReadFlag(inTexts[10]);
    table.emplace(pack.name, std::move(pack));
    return 0;
}

int ReadInstalledPresetCountRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 2)
        return 0;
    auto& table = *static_cast<std::unordered_map<std::string, PresetPackShortInfo>*>(ioContext);
    if (const auto found = table.find(Text(inTexts[1])); found != table.end())
        found->second.local_preset_count = ReadInt32(inTexts[0]);
    return 0;
}

int ReadPackHashRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns < 2)
        return 0;
    (*static_cast<std::unordered_map<int32_t, int64_t>*>(ioContext))[ReadInt32(inTexts[0])] = ReadDecimal(inTexts[1]);
    return 0;
}

namespace {

int ReadKeyIdRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 1)
        *static_cast<std::string*>(ioContext) = Text(inTexts[0]);
    return 0;
}

} // namespace

std::string GetOrAddKeyId(Database& ioDatabase, const std::string& inTable, const std::string& inKeyColumn,
                          const std::string& inKeyValue,
                          const std::vector<std::pair<std::string, std::string>>& inColumnValues)
{
    std::string key;
    const std::string select = "SELECT key_id FROM " + inTable + " WHERE " + inKeyColumn + " = ?; ";
    ioDatabase.execute(select, {SqlValue(inKeyValue)}, ReadKeyIdRow, &key);
    if (!key.empty() || inColumnValues.empty())
        return key;
    std::string columns;
    std::string marks;
    std::vector<SqlValue> values;
    for (const auto& [column, value] : inColumnValues)
    {
        columns += (columns.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        values.emplace_back(value);
    }
    ioDatabase.execute("INSERT OR IGNORE INTO " + inTable + " (" + columns + ") VALUES (" + marks + ")", values);
    ioDatabase.execute(select, {SqlValue(inKeyValue)}, ReadKeyIdRow, &key);
    return key;
}

} // namespace Velmora::JuceVelmoraLib
