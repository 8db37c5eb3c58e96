#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/stlutils/Numbers.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

// A preset saved without a type (its type and sub-type keys 0) has a record too: the panel edits it
// like any other, and giving it a type is how it gets one.
constexpr std::string_view kSelectInfoOfPresetKeys =
    "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName, pack AS pack_id, i.key_id AS iName, sd.name AS sdName, "
    "COALESCE(a.name, '') AS artist, pi.type_v2 AS type_id, t.name AS typeName, p.name AS pkName, pi.favorite AS "
    "pFav, pi.file_path AS pPath, pi.subtype_v2 AS subtype_id, st.name AS subtype_name, p.factory FROM Preset_Id pi "
    "LEFT OUTER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = "
    "pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Sound_Designers sd ON "
    "sd.key_id = pi.sound_designer LEFT JOIN Artists a ON a.key_id = pi.artist INNER JOIN Packs p ON p.key_id = "
    "pi.pack WHERE pi.key_id IN (";
constexpr std::string_view kSelectCharacteristicsOfPresetKeys =
    "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
    "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id WHERE pc.preset_key IN ";

constexpr uint64_t kRowFieldBits = (uint64_t{1} << 13) - 1;

int ReadPresetInfoRow(void* ioRecord, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (ioRecord == nullptr || inColumns < 15)
        return 0;
    auto& record = *static_cast<PresetInfoRecord*>(ioRecord);
    auto text = [&](int i) { return std::string(inTexts[i] != nullptr ? inTexts[i] : ""); };
    record.mPresetKeys.push_back(text(0));
    using F = PresetInfoRecord;
    const std::pair<int, int32_t> columns[] = {
        {1, F::Comment},   {2, F::Name},       {3, F::PackId},      {4, F::InstrumentKey}, {5, F::SoundDesigner},
        {6, F::Artist},    {7, F::TypeId},     {8, F::TypeName},    {9, F::PackName},      {10, F::Favorite},
        {11, F::FilePath}, {12, F::SubtypeId}, {13, F::SubtypeName}};
    for (const auto& [column, field] : columns)
        record.MergeValue(field, text(column));
    if (text(14) == "1")
        record.mFactory = true;
    return 0;
}

} // namespace

void AddToStringListMap(const std::string& inValue, const std::string& inKey, CharacteristicLists& ioMap)
{
    ioMap[inKey].push_back(inValue);
}

int ReadCharacteristicNameRow(void* ioByType, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (ioByType != nullptr && inColumns >= 2 && inTexts[0] != nullptr && inTexts[1] != nullptr)
        AddToStringListMap(inTexts[0], inTexts[1], *static_cast<CharacteristicLists*>(ioByType));
    return 0;
}

std::string& PresetInfoRecord::FieldText(int32_t inField)
{
    switch (inField)
    {
    case Name:
        return mName;
    case TypeId:
        return mTypeKey;
    case TypeName:
        return mTypeName;
    case SubtypeId:
        return mSubtypeKey;
    case SubtypeName:
        return mSubtypeName;
    case PackId:
        return mPackKey;
    case PackName:
        return mPackName;
    case SoundDesigner:
        return mSoundDesigner;
    case Artist:
        return mArtist;
    case InstrumentKey:
        return mInstrumentKey;
    case Favorite:
        return mFavorite;
    case FilePath:
        return mFilePath;
    case Comment:
        return mComment;
    default:
        return mExtraText;
    }
}

void PresetInfoRecord::MergeValue(int32_t inField, const std::string& inText)
{
    // Fields from 64 up share the last bit; a negative number is not a field.
    if (inField < 0)
        return;
    const uint64_t bit = uint64_t{1} << std::min(inField, 63);
    if ((mDifferingFields & bit) != 0)
        return;
    // An empty text is a value not yet known, whichever preset's row comes first: the rows come in
    // the database's order, and the same selection must show the same field.
    if (inText.empty())
        return;
    std::string& field = FieldText(inField);
    if (field == inText)
        return;
    if (field.empty())
    {
        field = inText;
        return;
    }
    field.clear();
    mDifferingFields |= bit;
}

void PresetInfoRecord::Load(const std::vector<int32_t>& inPresetKeys, PresetBrowserModel& ioModel)
{
    for (std::string* text : {&mName, &mComment, &mPackName, &mPackKey, &mInstrumentKey, &mSoundDesigner, &mArtist,
                              &mTypeKey, &mTypeName, &mSubtypeKey, &mSubtypeName, &mFavorite, &mFilePath})
        text->clear();
    mPresetKeys.clear();
    mCharacteristics.clear();
    mFactory = false;
    mHidden = false;
    mDifferingFields &= ~kRowFieldBits;
    if (inPresetKeys.empty())
        return;
    std::string sql(kSelectInfoOfPresetKeys);
    std::vector<SqlValue> values;
    for (const int32_t key : inPresetKeys)
    {
        sql += values.empty() ? "?" : ",?";
        values.emplace_back(key);
    }
    ioModel.GetDatabase().execute(sql + ")", values, ReadPresetInfoRow, this);
    mFilePath = ioModel.FullPresetPath(mFilePath);
}

PresetInfoSelection::PresetInfoSelection(PresetBrowserController& ioController)
    : mController(&ioController), mModel(*ioController.GetModel())
{
}

void PresetInfoSelection::LoadRows(const std::vector<int32_t>& inRows)
{
    if (inRows.empty() || mModel.mResultRows.empty())
        return;
    std::vector<int32_t> keys;
    for (const int32_t row : inRows)
        if (row >= 0 && static_cast<size_t>(row) < mModel.mResultRows.size())
            keys.push_back(mModel.mResultRows[static_cast<size_t>(row)].mPresetKey);
    mRecord.Load(keys, mModel);
}

bool PresetInfoSelection::Assign(const PresetInfoRecord& inRecord)
{
    mRecord = inRecord;
    std::string key;
    if (!mRecord.mFilePath.empty())
    {
        SqlClause where = mModel.PresetPathCondition("pi.file_path", mRecord.mFilePath);
        where.mValues.emplace_back(mRecord.mName);
        mModel.GetDatabase().execute("SELECT pi.key_id FROM Preset_Id pi WHERE " + where.mText + "   AND pi.name = ? ",
                                     where.mValues, ReadSingleText, &key);
    }
    else
        mModel.GetDatabase().execute(
            "SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Instruments i ON "
            "i.key_id = pi.instrument_key WHERE p.name=? AND (i.key_id=?  OR pi.instrument_key_part1=?  OR "
            "pi.instrument_key_part2 = ?) AND pi.name = ? AND p.factory = ? AND pi.hide_in_browser = ?",
            {mRecord.mPackName, mRecord.mInstrumentKey, mRecord.mInstrumentKey, mRecord.mInstrumentKey, mRecord.mName,
             mRecord.mFactory ? "1" : "0", mRecord.mHidden ? 1 : 0},
            ReadSingleText, &key);
    if (!key.empty())
        mRecord.mPresetKeys.push_back(key);
    return true;
}

void PresetInfoSelection::GetCharacteristics(CharacteristicLists& ioByType, int32_t inIndex)
{
    std::vector<SqlValue> values;
    std::string list = "(";
    auto add = [&](const std::string& inKey)
    {
        // Keys are the decimal texts the rows gave; anything else names no preset.
        const std::optional<int64_t> key = WholeNumber<int64_t>::Value(inKey);
        if (!key)
            return;
        list += values.empty() ? "?" : ", ?";
        values.emplace_back(*key);
    };
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mRecord.mPresetKeys.size())
        add(mRecord.mPresetKeys[static_cast<size_t>(inIndex)]);
    else
        for (const std::string& key : mRecord.mPresetKeys)
            add(key);
    mModel.GetDatabase().execute(std::string(kSelectCharacteristicsOfPresetKeys) + list + ") ORDER BY c.name ASC",
                                 values, ReadCharacteristicNameRow, &ioByType);
}

void PresetInfoSelection::WriteCharacteristics(const std::string& inKey, const CharacteristicLists& inByType,
                                               CharacteristicKeys& ioKeys)
{
    // Each preset's links are replaced in one transaction: no other connection sees the preset
    // without them, and a commit that fails leaves them as they were.
    if (mController != nullptr)
    {
        mController->LinkPresetCharacteristics(inByType, inKey, ioKeys, true);
        return;
    }
    ScopedTransaction transaction(mModel.GetDatabase());
    mModel.LinkPresetToCharacteristics(inByType, inKey, ioKeys);
    transaction.Commit();
}

bool PresetInfoSelection::ApplyCharacteristics(
    const CharacteristicLists& inToWrite,
    const std::map<std::string, std::vector<std::pair<std::string, bool>>>& inEdit)
{
    mModel.InsertCharacteristicsOfPreset(inToWrite);
    CharacteristicKeys keys = mModel.LoadCharacteristicKeys();
    const auto& presetKeys = mRecord.mPresetKeys;
    if (presetKeys.empty())
        return true;
    if (presetKeys.size() == 1)
    {
        WriteCharacteristics(presetKeys[0], inToWrite, keys);
        return true;
    }
    for (size_t index = 0; index < presetKeys.size(); ++index)
    {
        CharacteristicLists current;
        GetCharacteristics(current, static_cast<int32_t>(index));
        CharacteristicLists next;
        for (const auto& [type, names] : current)
        {
            const auto edit = inEdit.find(type);
            for (const std::string& name : names)
            {
                if (edit == inEdit.end())
                {
                    next[type].push_back(name);
                    continue;
                }
                const auto entry = std::find_if(edit->second.begin(), edit->second.end(),
                                                [&](const auto& inEntry) { return inEntry.first == name; });
                if (entry == edit->second.end() || entry->second)
                    next[type].push_back(name);
            }
        }
        for (const auto& [type, entries] : inEdit)
        {
            auto& names = next[type];
            for (const auto& [name, selected] : entries)
                if (selected && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
        }
        WriteCharacteristics(presetKeys[index], next, keys);
    }
    return true;
}

} // namespace Velmora::JuceVelmoraLib
