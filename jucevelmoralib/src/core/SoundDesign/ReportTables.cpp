#include "jucevelmoralib/src/core/SoundDesign/ReportTables.h"

#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include "basictools/CLog.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

namespace {

void SetRowCell(const size_t& inColumn, ReportRow& ioRow, const char* inValue, size_t inLength)
{
    ioRow.resize(inColumn + 1);
    ioRow[inColumn] = std::string(inValue, inLength);
}

bool IsUniform(const ReportRow& inRow, size_t inCount)
{
    if (inRow.empty())
        return true;
    if (std::all_of(inRow.begin(), inRow.end(), [](const ComparisonCell& inCell) { return !inCell.has_value(); }))
        return true;
    if (!inRow.front().has_value() || inRow.size() != inCount)
        return false;
    return std::all_of(inRow.begin(), inRow.end(),
                       [&](const ComparisonCell& inCell) { return inCell == inRow.front(); });
}

template <class Table> void DropUniform(size_t inCount, Table& ioTable)
{
    std::erase_if(ioTable, [&](const auto& inEntry) { return IsUniform(inEntry.second, inCount); });
}

std::string QuoteText(std::string_view inText)
{
    std::string quoted = "\"";
    for (char c : inText)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

const std::string& LabelOf(const std::string& inKey)
{
    return inKey;
}
const std::string& LabelOf(const std::pair<std::string, std::string>& inKey)
{
    return inKey.first;
}

template <class Table>
void WriteSection(std::ostream& ioStream, const Table& inTable, const char* inTitle, size_t inLength)
{
    ioStream << '\n';
    ioStream.write(inTitle, static_cast<std::streamsize>(inLength));
    ioStream << '\n';
    // Keys are written as they are; one holding a separator, a quote or a line break is quoted, so
    // that it stays one field.
    for (const auto& [key, row] : inTable)
        ioStream << QuoteCsvFieldIfNeeded(LabelOf(key)) << ',' << JoinReportCells(row) << '\n';
}

} // namespace

void SetCell(const size_t& inColumn, ReportTable& ioTable, const char* inKey, const char* inValue, size_t inLength)
{
    SetRowCell(inColumn, ioTable[inKey], inValue, inLength);
}

void SetCell(const size_t& inColumn, PairKeyedReportTable& ioTable, std::pair<std::string, std::string>&& inKey,
             const char* inValue, size_t inLength)
{
    auto found = ioTable.find(inKey);
    if (found == ioTable.end())
        found = ioTable.emplace(std::move(inKey), ReportRow()).first;
    SetRowCell(inColumn, found->second, inValue, inLength);
}

void DropUniformRows(const size_t& inCount, ReportTable& ioTable)
{
    DropUniform(inCount, ioTable);
}
void DropUniformRows(const size_t& inCount, PairKeyedReportTable& ioTable)
{
    DropUniform(inCount, ioTable);
}

std::string QuoteReportCell(const ComparisonCell& inCell)
{
    return inCell.has_value() ? QuoteText(*inCell) : std::string();
}

std::string JoinReportCells(const ReportRow& inRow)
{
    std::string joined;
    for (size_t i = 0; i < inRow.size(); ++i)
    {
        if (i != 0)
            joined += ',';
        joined += QuoteReportCell(inRow[i]);
    }
    return joined;
}

std::string QuoteCsvFieldIfNeeded(std::string_view inField, char inSeparator)
{
    const bool needs = std::any_of(
        inField.begin(), inField.end(),
        [&](char inChar) { return inChar == inSeparator || inChar == '"' || inChar == '\n' || inChar == '\r'; });
    return needs ? QuoteText(inField) : std::string(inField);
}

void WriteReportSection(std::ostream& ioStream, const ReportTable& inTable, const char* inTitle, size_t inLength)
{
    WriteSection(ioStream, inTable, inTitle, inLength);
}

void WriteReportSection(std::ostream& ioStream, const PairKeyedReportTable& inTable, const char* inTitle,
                        size_t inLength)
{
    WriteSection(ioStream, inTable, inTitle, inLength);
}

void LogMissingSamplesManagerNode(uint32_t inInstrumentKey)
{
    CLog& log = CLog::GetInstance();
    if (!log.IsEnabled("sample", CLog::kError))
        return;
    const std::string_view name =
        inInstrumentKey < kInstrumentCount ? GetInstrumentInfo(inInstrumentKey).mName : std::string_view();
    log.LogWithLocation("sample", CLog::kError, "SampleHelper", __LINE__, "GetSampleHelper", "The instrument ", name,
                        " has samples but no samplesmanager node defined in SamplesParameters.xml");
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
