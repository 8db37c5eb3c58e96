#pragma once

// Tables of a preset comparison: one row per key, one cell per compared preset (column 0 first), and
// their CSV form.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

// An absent cell differs from a cell holding the empty text.
using ComparisonCell = std::optional<std::string>;
using ReportRow = std::vector<ComparisonCell>;
using ReportTable = std::map<std::string, ReportRow>;
// Label (printed), then an identifier that keeps rows with equal labels apart.
using PairKeyedReportTable = std::map<std::pair<std::string, std::string>, ReportRow>;

// The row becomes exactly inColumn + 1 cells long (later cells dropped), with the value in the last.
void SetCell(const size_t& inColumn, ReportTable& ioTable, const char* inKey, const char* inValue, size_t inLength);
void SetCell(const size_t& inColumn, PairKeyedReportTable& ioTable, std::pair<std::string, std::string>&& inKey,
             const char* inValue, size_t inLength);

// Drops the rows in which every preset agrees: empty rows, and rows of inCount equal filled cells.
void DropUniformRows(const size_t& inCount, ReportTable& ioTable);
void DropUniformRows(const size_t& inCount, PairKeyedReportTable& ioTable);

// A filled cell in double quotes with its quotes doubled; an absent cell gives nothing.
std::string QuoteReportCell(const ComparisonCell& inCell);
// The quoted cells joined with ",".
std::string JoinReportCells(const ReportRow& inRow);
// Quotes a field only when it holds the separator, a quote or a line break, so plain lines stay plain.
std::string QuoteCsvFieldIfNeeded(std::string_view inField, char inSeparator = ',');

// "\n" title "\n", then one line per row: the key as it is (quoted only when it holds a separator, a
// quote or a line break), ",", the joined cells.
void WriteReportSection(std::ostream& ioStream, const ReportTable& inTable, const char* inTitle, size_t inLength);
void WriteReportSection(std::ostream& ioStream, const PairKeyedReportTable& inTable, const char* inTitle,
                        size_t inLength);

// The sample check's diagnostic for an instrument with samples but no samples-manager entry.
void LogMissingSamplesManagerNode(uint32_t inInstrumentKey);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
