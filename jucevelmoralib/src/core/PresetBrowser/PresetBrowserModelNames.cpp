// The name tables of the preset database (keys of packs, sound designers, artists, types and
// subtypes), the status store and the type vocabulary served to the browser's choosers.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetVocabulary.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = kDatabaseLogCategory;

// A key column converted as atoi does; 0 for NULL or a row that was not found.
int32_t KeyOf(const std::string& inText)
{
    return CNumber<int32_t>::Ato(inText);
}

struct StatusRead
{
    std::string* mValue;
    uint64_t* mTimestamp;
};

int ReadStatusRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    // A row with a NULL value or time stamp says nothing about the status.
    if (inColumns != 2 || inTexts[0] == nullptr || inTexts[1] == nullptr)
        return 0;
    auto& read = *static_cast<StatusRead*>(ioContext);
    *read.mValue = inTexts[0];
    // Only decimal seconds are ever written; anything else, or beyond 64 bits, reads as 0.
    *read.mTimestamp = WholeNumber<uint64_t>::Value(inTexts[1]).value_or(0);
    return 0;
}

// Upper-cased in the default locale, compared as signed bytes; a proper prefix sorts first.
bool LessIgnoringCase(const std::string& inLeft, const std::string& inRight)
{
    const size_t common = std::min(inLeft.size(), inRight.size());
    for (size_t i = 0; i < common; ++i)
    {
        const auto left = static_cast<signed char>(std::toupper(static_cast<unsigned char>(inLeft[i])));
        const auto right = static_cast<signed char>(std::toupper(static_cast<unsigned char>(inRight[i])));
        if (left != right)
            return left < right;
    }
    return inLeft.size() < inRight.size();
}

int NameKeyRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 2 && inTexts[0] != nullptr)
        (*static_cast<std::map<std::string, int32_t>*>(ioContext))[inTexts[0]] = KeyOf(inTexts[1] ? inTexts[1] : "");
    return 0;
}

int PackKeyRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 3 && inTexts[0] != nullptr)
        (*static_cast<std::map<std::pair<std::string, bool>, int32_t>*>(
            ioContext))[{inTexts[0], inTexts[1] != nullptr && std::string_view(inTexts[1]) == "1"}] =
            KeyOf(inTexts[2] ? inTexts[2] : "");
    return 0;
}

int SubtypeKeyRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 3 && inTexts[0] != nullptr)
        (*static_cast<std::map<std::pair<std::string, int32_t>, int32_t>*>(
            ioContext))[{inTexts[0], KeyOf(inTexts[1] ? inTexts[1] : "")}] = KeyOf(inTexts[2] ? inTexts[2] : "");
    return 0;
}

int CharacteristicKeyRow(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 3 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        (*static_cast<CharacteristicKeys*>(ioContext))[{inTexts[0], inTexts[1]}] = KeyOf(inTexts[2] ? inTexts[2] : "");
    return 0;
}

// The catalogue's name, display name, major version and category of an instrument key.
struct InstrumentRow
{
    std::string mName;
    std::string mDisplayName;
    uint32_t mVersion = 0;
    uint32_t mCategory = 0;
};

InstrumentRow GetInstrumentRow(uint32_t inKey)
{
    const InstrumentInfo& info = GetInstrumentInfo(inKey);
    InstrumentRow row{std::string(info.mName), std::string(info.mName), info.mVersion, info.mCategory};
    if (const std::string_view* display = FindInTable(InstrumentDisplayNames, inKey))
        row.mDisplayName = std::string(*display);
    return row;
}

template <class Set> void InsertNames(Database& ioDatabase, std::string_view inTable, const Set& inNames)
{
    std::vector<SqlValue> values(inNames.begin(), inNames.end());
    const std::string head = "INSERT OR IGNORE INTO " + std::string(inTable) + " (name) VALUES (";
    ExecuteRowList(ioDatabase, {head, "?", "), (", ")"}, values, AfterFailedPart::kGoOn);
}

} // namespace

int32_t PresetBrowserModel::SetStatus(const std::string& inName, const std::string& inValue)
{
    const int64_t seconds = NowSeconds();
    try
    {
        return mDatabase.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?,?)",
                                 {inName, inValue, std::to_string(seconds)});
    }
    catch (const DatabaseError& error)
    {
        return error.GetCode();
    }
}

int32_t PresetBrowserModel::GetStatus(const std::string& inName, std::string& outValue, uint64_t& outTimestamp)
{
    outValue.clear();
    outTimestamp = 0;
    StatusRead read{&outValue, &outTimestamp};
    try
    {
        return mDatabase.execute("SELECT value,timestamp FROM Status WHERE name = ?", {inName}, ReadStatusRow, &read);
    }
    catch (const DatabaseError& error)
    {
        return error.GetCode();
    }
}

int32_t PresetBrowserModel::GetOrAddPack(const std::string& inName, bool inFactory)
{
    if (inName.empty())
        return 0;
    const int factory = inFactory ? 1 : 0;
    mDatabase.execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {inName, factory});
    return KeyOf(GetPackKey(inName, inFactory));
}

int32_t PresetBrowserModel::GetOrAddSoundDesigner(const std::string& inName)
{
    if (inName.empty())
        return 0;
    mDatabase.execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {inName});
    return KeyOf(ReadText("SELECT key_id FROM Sound_Designers WHERE name = ?", {inName}));
}

int32_t PresetBrowserModel::GetOrAddArtist(const std::string& inName)
{
    if (inName.empty())
        return 0;
    mDatabase.execute("INSERT OR IGNORE INTO Artists (name) VALUES (?)", {inName});
    return KeyOf(ReadText("SELECT key_id FROM Artists WHERE name = ?", {inName}));
}

int32_t PresetBrowserModel::GetOrAddType(const std::string& inName)
{
    if (inName.empty())
        return 0;
    mDatabase.execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {inName});
    return KeyOf(GetTypeKey(inName));
}

int32_t PresetBrowserModel::GetOrAddSubtype(const std::string& inSubtype, const std::string& inType)
{
    if (inType.empty())
        return 0;
    const std::string typeKey = GetTypeKey(inType);
    if (typeKey.empty())
    {
        // Callers add the type first; a subtype under no type would be unreachable.
        VLOG(kCategory, CLog::kWarning, "Subtype not added: its type has no row");
        return 0;
    }
    // The type key goes between quotes here, as it always has; the column's affinity stores a number.
    mDatabase.execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)", {inSubtype, typeKey});
    return KeyOf(ReadText("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                          {inSubtype, static_cast<int64_t>(KeyOf(typeKey))}));
}

std::string PresetBrowserModel::GetTypeKey(const std::string& inName)
{
    return inName.empty() ? std::string() : ReadText("SELECT key_id FROM Types_V2 WHERE name = ?", {inName});
}

std::string PresetBrowserModel::GetSubtypeKey(const std::string& inSubtype, const std::string& inType)
{
    const std::string typeKey = GetTypeKey(inType);
    if (inSubtype.empty() || typeKey.empty())
        return {};
    return ReadText("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                    {inSubtype, static_cast<int64_t>(KeyOf(typeKey))});
}

std::string PresetBrowserModel::GetPackKey(const std::string& inName, bool inFactory)
{
    if (inName.empty())
        return {};
    return ReadText("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {inName, inFactory ? 1 : 0});
}

std::string PresetBrowserModel::GetCharacteristicTypeKey(const std::string& inName)
{
    if (inName.empty())
        return {};
    return ReadText("SELECT key_id FROM Characteristics_Types WHERE name = ?", {inName});
}

void PresetBrowserModel::InsertPacks(const std::set<std::pair<std::string, bool>>& inPacks)
{
    std::vector<SqlValue> values;
    for (const auto& [name, factory] : inPacks)
    {
        values.emplace_back(name);
        values.emplace_back(factory ? 1 : 0);
    }
    ExecuteRowList(mDatabase, {"INSERT OR IGNORE INTO Packs (name,factory) VALUES (", "?,?", "), (", ")"}, values,
                   AfterFailedPart::kGoOn);
}

void PresetBrowserModel::InsertSoundDesigners(const std::set<std::string>& inNames)
{
    InsertNames(mDatabase, "Sound_Designers", inNames);
}

void PresetBrowserModel::InsertArtists(std::set<std::string>& ioNames)
{
    ioNames.erase(std::string());
    InsertNames(mDatabase, "Artists", ioNames);
}

void PresetBrowserModel::InsertTypes(const std::set<std::string>& inNames)
{
    InsertNames(mDatabase, "Types_V2", inNames);
}

void PresetBrowserModel::InsertLegacyTypes(const std::set<std::string>& inNames)
{
    InsertNames(mDatabase, "Types", inNames);
}

void PresetBrowserModel::InsertSubtypes(const std::set<std::pair<std::string, std::string>>& inSubtypes)
{
    std::vector<SqlValue> values;
    for (const auto& [subtype, type] : inSubtypes)
    {
        const std::string typeKey = GetTypeKey(type);
        if (typeKey.empty())
        {
            // A subtype under no type would be unreachable; the population adds types first.
            VLOG(kCategory, CLog::kWarning, "Subtype skipped: its type has no row");
            continue;
        }
        values.emplace_back(subtype);
        values.emplace_back(static_cast<int64_t>(KeyOf(typeKey)));
    }
    ExecuteRowList(mDatabase, {"INSERT OR IGNORE INTO Subtypes_V2 (name,type_key) VALUES ", "(?,?)"}, values,
                   AfterFailedPart::kGoOn);
}

void PresetBrowserModel::UpsertInstrument(uint32_t inKey)
{
    if (inKey == 0)
        return;
    const InstrumentRow row = GetInstrumentRow(inKey);
    mDatabase.execute("INSERT OR REPLACE INTO Instruments (key_id, name, display_name, version, category_id) VALUES "
                      "(?, ?, ?, ?, ?)",
                      {inKey, row.mName, row.mDisplayName, std::to_string(row.mVersion), row.mCategory});
}

int32_t PresetBrowserModel::GetOrUpdateVariation(int32_t inIndex, uint32_t inInstrumentKey, bool inWrite)
{
    InstrumentRow row = GetInstrumentRow(inInstrumentKey);
    if (const InstrumentVariationInfo* variations = FindInTable(InstrumentVariations, inInstrumentKey))
    {
        if (inIndex < 0 || static_cast<size_t>(inIndex) >= variations->mVariationNames.size())
            return 1;
        row.mName = row.mDisplayName = std::string(variations->mVariationNames[static_cast<size_t>(inIndex)]);
    }
    else
        inIndex = 0;

    RowTexts found;
    found.mColumns = 2;
    mDatabase.execute("SELECT key_id,name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                      {std::to_string(inIndex), std::to_string(inInstrumentKey)}, CollectRowTexts, &found);
    int32_t key = 0;
    std::string name;
    if (found.mTexts.size() >= 2)
    {
        key = KeyOf(found.mTexts[found.mTexts.size() - 2]);
        name = found.mTexts.back();
    }
    if (!inWrite)
        return key;
    if (key != 0)
    {
        if (name != row.mName)
            mDatabase.execute("UPDATE Variations SET name=?, display_name=? WHERE key_id=?",
                              {row.mName, row.mDisplayName, key});
        return key;
    }
    mDatabase.execute("INSERT OR IGNORE INTO Variations (name, display_name, variation_idx, instrument_id) VALUES  (?, "
                      "?, ?, ?)",
                      {row.mName, row.mDisplayName, std::to_string(inIndex), std::to_string(inInstrumentKey)});
    return 0;
}

void PresetBrowserModel::InsertInstruments(const std::set<uint32_t>& inKeys)
{
    if (inKeys.empty())
        return;
    std::vector<SqlValue> values;
    for (const uint32_t key : inKeys)
    {
        const InstrumentRow row = GetInstrumentRow(key);
        for (SqlValue value : {SqlValue(key), SqlValue(row.mName), SqlValue(row.mDisplayName), SqlValue(row.mVersion),
                               SqlValue(row.mCategory)})
            values.push_back(std::move(value));
    }
    ExecuteRowList(
        mDatabase,
        {"INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, category_id) VALUES ", "(?,?,?,?,?)"},
        values, AfterFailedPart::kGoOn);
    for (const uint32_t key : inKeys)
    {
        const InstrumentVariationInfo* variations = FindInTable(InstrumentVariations, key);
        const size_t count = variations != nullptr ? variations->mVariationNames.size() : 1;
        for (size_t index = 0; index < count; ++index)
            GetOrUpdateVariation(static_cast<int32_t>(index), key, true);
    }
    DeleteUnreferenced(UnreferencedRows::kVariationsOfMissingInstruments);
}

template <class ByType>
static void InsertCharacteristicsOf(PresetBrowserModel& ioModel, Database& ioDatabase, const ByType& inByType)
{
    size_t total = 0;
    for (const auto& [type, names] : inByType)
        total += names.size();
    if (total == 0)
        return;
    std::vector<SqlValue> values;
    for (const auto& [type, names] : inByType)
    {
        if (names.empty())
            continue;
        std::string typeKey = ioModel.GetCharacteristicTypeKey(type);
        if (typeKey.empty())
        {
            ioDatabase.execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
            typeKey = ioModel.GetCharacteristicTypeKey(type);
        }
        if (typeKey.empty())
        {
            // Under no type a name would be listed nowhere, and being unique it would keep its real
            // type from ever getting it.
            VLOG(kCategory, CLog::kWarning, "Characteristics skipped: their type has no row");
            continue;
        }
        for (const std::string& name : names)
        {
            values.emplace_back(name);
            values.emplace_back(static_cast<int64_t>(KeyOf(typeKey)));
        }
    }
    ExecuteRowList(ioDatabase, {"INSERT OR IGNORE INTO Characteristics (name, type_key) VALUES ", "(?,?)"}, values,
                   AfterFailedPart::kGoOn);
}

void PresetBrowserModel::InsertCharacteristics(const std::map<std::string, std::set<std::string>>& inByType)
{
    InsertCharacteristicsOf(*this, mDatabase, inByType);
}

void PresetBrowserModel::InsertCharacteristicsOfPreset(const CharacteristicLists& inByType)
{
    InsertCharacteristicsOf(*this, mDatabase, inByType);
}

int32_t PresetBrowserModel::DeleteUnreferenced(UnreferencedRows inRows)
{
    // table, key column, reference column, reference table: the system's own names only.
    struct Deletion
    {
        std::string_view mTable, mKeyColumn, mReferenceColumn, mReferenceTable;
    };
    static constexpr Deletion kDeletions[] = {
        {"Variations", "instrument_id", "key_id", "Instruments"},
        {"Packs", "key_id", "pack", "Preset_Id"},
        {"Sound_Designers", "key_id", "sound_designer", "Preset_Id"},
        {"Artists", "key_id", "artist", "Preset_Id"},
        {"Types_V2", "key_id", "type_v2", "Preset_Id"},
        {"Subtypes_V2", "key_id", "subtype_v2", "Preset_Id"},
        {"Characteristics", "key_id", "characteristic_key", "Preset_Characteristics"},
    };
    const Deletion& deletion = kDeletions[static_cast<size_t>(inRows)];
    return mDatabase.execute("DELETE FROM " + std::string(deletion.mTable) + " WHERE " +
                             std::string(deletion.mKeyColumn) + " NOT IN (SELECT DISTINCT " +
                             std::string(deletion.mReferenceColumn) + " FROM " + std::string(deletion.mReferenceTable) +
                             ")");
}

NameTables PresetBrowserModel::LoadNameTables()
{
    NameTables tables;
    mDatabase.execute("SELECT name, factory, key_id FROM Packs", PackKeyRow, &tables.mPacks);
    mDatabase.execute("SELECT name, key_id FROM Sound_Designers", NameKeyRow, &tables.mSoundDesigners);
    mDatabase.execute("SELECT name, key_id FROM Artists", NameKeyRow, &tables.mArtists);
    mDatabase.execute("SELECT name, key_id FROM Types_V2", NameKeyRow, &tables.mTypes);
    mDatabase.execute("SELECT name, key_id FROM Types", NameKeyRow, &tables.mLegacyTypes);
    mDatabase.execute("SELECT name, type_key, key_id FROM Subtypes_V2", SubtypeKeyRow, &tables.mSubtypes);
    tables.mCharacteristics = LoadCharacteristicKeys();
    return tables;
}

CharacteristicKeys PresetBrowserModel::LoadCharacteristicKeys()
{
    CharacteristicKeys keys;
    mDatabase.execute("SELECT c.name, ct.name, c.key_id FROM Characteristics c INNER JOIN Characteristics_Types ct "
                      "ON ct.key_id = c.type_key",
                      CharacteristicKeyRow, &keys);
    return keys;
}

std::vector<std::string> GetTypeVocabularyNames()
{
    return GetVocabularyTypes(kProductInstrumentKey);
}

std::vector<std::string> PresetBrowserModel::GetSubtypesOfType(const std::string& inType, uint32_t inInstrumentKey)
{
    RowTexts used;
    used.mColumns = 1;
    const std::string typeKey = GetTypeKey(inType);
    mDatabase.execute("SELECT DISTINCT(st.name) FROM Subtypes_V2 st  INNER JOIN Preset_Id pi ON pi.subtype_v2 = "
                      "st.key_id  INNER JOIN Types_V2 t ON t.key_id = st.type_key  WHERE t.key_id = ?  AND st.name "
                      "!= ''",
                      {typeKey}, CollectRowTexts, &used);
    std::vector<std::string> subtypes = std::move(used.mTexts);
    for (const std::string_view name : JuceVelmoraLib::GetSubtypesOfType(inInstrumentKey, inType))
        if (std::find(subtypes.begin(), subtypes.end(), name) == subtypes.end())
            subtypes.emplace_back(name);
    std::stable_sort(subtypes.begin(), subtypes.end(), LessIgnoringCase);
    return subtypes;
}

std::string PresetBrowserModel::FormatTypeAndSubtype(const PresetDataId& inId) const
{
    std::string text = inId.mSubtype.empty() ? inId.mType : inId.mSubtype;
    if (UsesEffectVocabulary(kProductInstrumentKey))
        return text;
    if (inId.mSubtype == "Other")
        text = inId.mSubtype + " " + inId.mType;
    if (mBrowsing.mSortKey == kSortType)
        text = inId.mType + " > " + inId.mSubtype;
    return text;
}

} // namespace Velmora::JuceVelmoraLib
