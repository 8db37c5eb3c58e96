#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <string>

namespace Velmora::JuceVelmoraLib::Testing {

// Fills an empty preset database with inCount presets of instrument 13, without files, deterministic
// from the row number: 200 banks (the first 20 factory), 300 designers, 50 artists, 15 types with 45
// subtypes, 120 characteristics in 3 types, 3 characteristics per preset, 10 tags on every 25th preset,
// 50 featured rows, every 10th preset liked, every 97th hidden. Names "Preset <i>", comments
// "Comment <i * 7 mod 1000>", paths "/gen/<i>". One transaction; the result code.
inline int32_t FillSyntheticPresets(PresetBrowserModel& ioModel, int inCount)
{
    ioModel.UpsertInstrument(13);
    Database& database = ioModel.GetDatabase();
    if (!database.BeginTransaction())
        return 1;
    const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
    const std::pair<std::string, int> steps[] = {
        {"INSERT INTO Packs (key_id, name, factory) " + numbers + "SELECT i, 'Bank ' || i, i <= 20 FROM n", 200},
        {"INSERT INTO Sound_Designers (key_id, name) " + numbers + "SELECT i, 'Designer ' || i FROM n", 300},
        {"INSERT INTO Artists (key_id, name) " + numbers + "SELECT i, 'Artist ' || i FROM n", 50},
        {"INSERT INTO Types_V2 (key_id, name) " + numbers + "SELECT i, 'Type ' || i FROM n", 15},
        {"INSERT INTO Subtypes_V2 (key_id, name, type_key) " + numbers +
             "SELECT i, 'Sub ' || i, (i - 1) % 15 + 1 FROM n",
         45},
        {"INSERT OR IGNORE INTO Characteristics_Types (name) " + numbers +
             "SELECT CASE i WHEN 1 THEN 'Characteristics' WHEN 2 THEN 'Genres' ELSE 'Styles' END FROM n",
         3},
        {"INSERT INTO Characteristics (key_id, name, type_key) " + numbers +
             "SELECT i, 'Char ' || i, (SELECT key_id FROM Characteristics_Types WHERE name = CASE i % 3 WHEN 0 THEN "
             "'Characteristics' WHEN 1 THEN 'Genres' ELSE 'Styles' END) FROM n",
         120},
        {"INSERT INTO Variations (key_id, variation_idx, instrument_id) " + numbers +
             "SELECT 1000 + i, i - 1, 13 FROM n",
         1},
        {"INSERT INTO Preset_Id (key_id, name, comment, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
         "artist, file_path, time_last_save, favorite, mode, instrument_variation_key_id, hide_in_browser) " +
             numbers +
             "SELECT i, 'Preset ' || i, 'Comment ' || (i * 7 % 1000), i * 7 % 15 + 1, i * 11 % 45 + 1, 13, i * 13 % "
             "300 "
             "+ 1, i * 17 % 200 + 1, i * 19 % 50, '/gen/' || i, '0', i % 10 = 0, 0, 1001, i % 97 = 0 FROM n",
         inCount},
        {"INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) " + numbers +
             "SELECT i * 3 + j, i, i * 7 % 40 + 1 + 40 * j FROM n, (SELECT 0 AS j UNION ALL SELECT 1 UNION ALL SELECT "
             "2)",
         inCount},
        {"INSERT INTO Tags_V2 (key_id, name, display_name) " + numbers + "SELECT i, 'Tag ' || i, 'Tag ' || i FROM n",
         10},
        {"INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) " + numbers +
             "SELECT i, i / 25 % 10 + 1, '0' FROM n WHERE i % 25 = 0",
         inCount},
        {"INSERT INTO Featured (key_id, featured_idx, instrument_key, preset_key) " + numbers +
             "SELECT i, i, 13, i * 37 FROM n WHERE i * 37 <= (SELECT max(key_id) FROM Preset_Id)",
         50},
    };
    for (const auto& [sql, count] : steps)
    {
        if (const int32_t result = database.execute(sql, {SqlValue(count)}); result != 0)
        {
            database.Rollback();
            return result;
        }
    }
    return database.Commit() ? 0 : 1;
}

} // namespace Velmora::JuceVelmoraLib::Testing
