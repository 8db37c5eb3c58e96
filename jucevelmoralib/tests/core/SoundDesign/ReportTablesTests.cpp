#include "jucevelmoralib/src/core/SoundDesign/ReportTables.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace Velmora::JuceVelmoraLib::SoundDesignManager;

namespace {

void Fill(ReportTable& ioTable, size_t inColumn, const char* inKey, const std::string& inValue)
{
    SetCell(inColumn, ioTable, inKey, inValue.data(), inValue.size());
}

std::string Section(const ReportTable& inTable, const std::string& inTitle = "Params")
{
    std::ostringstream stream;
    WriteReportSection(stream, inTable, inTitle.data(), inTitle.size());
    return stream.str();
}

} // namespace

TEST(ReportTables, CellsQuotingAndLines)
{
    ReportTable table;
    Fill(table, 0, "key", "a");
    Fill(table, 2, "key", "c");
    Fill(table, 0, "quote", "say \"hi\", then");
    Fill(table, 0, "empty", "");
    Fill(table, 0, "only first", "x");
    EXPECT_EQ(Section(table), "\nParams\n"
                              "empty,\"\"\n"
                              "key,\"a\",,\"c\"\n"
                              "only first,\"x\"\n"
                              "quote,\"say \"\"hi\"\", then\"\n");
    EXPECT_EQ(Section(ReportTable(), "T"), "\nT\n");
    // A key with the separator stays one field.
    ReportTable odd;
    Fill(odd, 0, "a,b", "1");
    EXPECT_EQ(Section(odd, "T"), "\nT\n\"a,b\",\"1\"\n");
}

TEST(ReportTables, SettingAnEarlierColumnShortensTheRow)
{
    ReportTable table;
    Fill(table, 3, "k", "late");
    Fill(table, 1, "k", "early");
    ASSERT_EQ(table.at("k").size(), 2u);
    EXPECT_FALSE(table.at("k")[0].has_value());
    EXPECT_EQ(table.at("k")[1], "early");
}

TEST(ReportTables, UniformRowsAreDroppedOnlyWhenEveryPresetHasThem)
{
    struct Case
    {
        ReportRow mRow;
        size_t mCount;
        bool mDropped;
    };
    const std::vector<Case> cases{
        {{"v", "v", "v"}, 3, true},
        {{"v", "v", "v"}, 4, false},
        {{"v", std::nullopt, "v"}, 3, false},
        {{"v"}, 3, false},
        {{std::nullopt, std::nullopt}, 3, true},
        {{}, 3, true},
        {{"v", "w", "v"}, 3, false},
        {{std::nullopt, "v", "v"}, 3, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        ReportTable table{{"k", cases[i].mRow}};
        DropUniformRows(cases[i].mCount, table);
        EXPECT_EQ(table.empty(), cases[i].mDropped) << "case " << i;
    }
}

TEST(ReportTables, PairKeysPrintTheirLabelAndKeepEqualLabelsApart)
{
    PairKeyedReportTable table;
    const std::string value = "1";
    SetCell(0, table, {"Cutoff", "id2"}, value.data(), value.size());
    SetCell(0, table, {"Cutoff", "id1"}, value.data(), value.size());
    std::ostringstream stream;
    WriteReportSection(stream, table, "P", 1);
    EXPECT_EQ(stream.str(), "\nP\nCutoff,\"1\"\nCutoff,\"1\"\n");
    DropUniformRows(1, table);
    EXPECT_TRUE(table.empty());
}

TEST(ReportTables, FieldsAreQuotedOnlyWhenTheyNeedIt)
{
    const std::vector<std::pair<std::string, std::string>> cases{{"plain text", "plain text"},
                                                                 {"a,b", "\"a,b\""},
                                                                 {"say \"x\"", "\"say \"\"x\"\"\""},
                                                                 {"two\nlines", "\"two\nlines\""},
                                                                 {"", ""}};
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(QuoteCsvFieldIfNeeded(field), expected) << field;
}

TEST(ReportTables, TheSampleDiagnosticNamesTheInstrument)
{
    Velmora::Testing::LogCapture capture;
    LogMissingSamplesManagerNode(13);
    LogMissingSamplesManagerNode(500);
    const auto lines = capture.Messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("SampleHelper:"), std::string::npos);
    EXPECT_NE(lines[0].find("[GetSampleHelper] The instrument " +
                            std::string(Velmora::JuceVelmoraLib::GetInstrumentInfo(13).mName) +
                            " has samples but no samplesmanager node defined in SamplesParameters.xml"),
              std::string::npos);
    EXPECT_NE(lines[1].find("The instrument  has samples"), std::string::npos);
}
