#pragma once

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

using Rows = std::vector<std::vector<std::string>>;

// Every column of every row; SQL NULL reads "NULL".
inline int CollectRows(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    std::vector<std::string> row;
    for (int i = 0; i < inColumns; ++i)
        row.emplace_back(inTexts[i] != nullptr ? inTexts[i] : "NULL");
    static_cast<Rows*>(ioContext)->push_back(std::move(row));
    return 0;
}

inline Rows Query(Database& ioDatabase, std::string_view inSql, std::initializer_list<SqlValue> inValues = {})
{
    Rows rows;
    EXPECT_EQ(ioDatabase.execute(inSql, inValues, CollectRows, &rows), 0) << inSql;
    return rows;
}

// One column of every row.
inline std::vector<std::string> Column(Database& ioDatabase, std::string_view inSql,
                                       std::initializer_list<SqlValue> inValues = {})
{
    std::vector<std::string> texts;
    for (auto& row : Query(ioDatabase, inSql, inValues))
        texts.push_back(row.empty() ? std::string() : row[0]);
    return texts;
}

inline size_t CountMessages(const Velmora::Testing::LogCapture& inLog, std::string_view inPrefix)
{
    const auto messages = inLog.Messages();
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [&](const std::string& inMessage)
                                             { return inMessage.starts_with(inPrefix); }));
}

// Every stored preset filed under a variation of instrument 13, and the model browsing that instrument:
// the result list shows only rows of a variation of the browsed instrument. False when the rows
// could not be filed.
inline bool BrowseStoredPresetsAsInstrument13(PresetBrowserModel& ioModel)
{
    const bool filed =
        ioModel.GetDatabase().execute(
            "INSERT OR IGNORE INTO Variations (key_id, name, display_name, variation_idx, instrument_id) "
            "VALUES (101, 'Tessary V2', 'Tessary', 0, 13); UPDATE Preset_Id SET instrument_variation_key_id = 101") ==
        0;
    ioModel.mInstrumentKeys = {"13"};
    return filed;
}

// A temporary folder with the database path in it, and the "database" category logged from debug up.
class DatabaseFixture : public ::testing::Test
{
protected:
    DatabaseFixture() { CLog::GetInstance().SetCategoryLevel("database", CLog::kDebug); }

    std::string DatabasePath() const { return (mFolder / "db.db3").string(); }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"presetdb"};
};

} // namespace Velmora::JuceVelmoraLib::Testing
