#pragma once

#include "basictools/stlutils/KeyedTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib
{

// The checks of presets and packs before they are published. The number is the check's identity:
// findings are grouped by it, groups ordered by it. The checks below ReportOnly can be fixed.
enum class PresetCheckError : int32_t
{
    CommentCapital = 0,
    CommentFullStop = 1,
    NameOpeningParenthesis = 2,
    NameClosingParenthesis = 3,
    NameUnderscore = 4,
    NameWordCapitals = 5,
    PackUnderscore = 6,
    InstrumentVariation = 7,
    FactoryFlag = 8,
    FavoriteFlag = 9,
    Styles = 10,
    Subtype = 11,
    MacroRange = 12,
    MainSlotMacro = 13,
    PartsActive = 14,
    ReservedStateParameter = 15,
    ControlPanelAssignments = 16,
    Guideline = 17,
    PackWordCapitals = 18,
    CommentTooShort = 19,
    NoComment = 20,
    PackNameLength = 21,
    Type = 22,
    SoundDesigner = 23,
    TributeArtist = 24,
    Pack = 25,
    PackNameForFile = 26,
    PresetNameForFile = 27,
    MissingSample = 28,
    ForbiddenWord = 29,
    PresetNameCharacter = 30,
    FileNameCheck = 31,
    PresetNameTooLong = 32,
    SampleNameCharacter = 33,
    InvalidFile = 34,
    PlayerPresetMode = 35,
    PresetDataVersionSpaced = 36,
    PresetDataVersion = 37,
    ArchiveHeader = 38,
    PlaylistPresetMetadata = 39,
    InstrumentId = 40,
    OrganConversion = 41,
    AlgorithmError = 42,
    PresetData = 43,
    CommentSpelling = 44,
    NameSpelling = 45,
    InstrumentVersion = 46,
    NegativeValues = 47,
};

inline constexpr int32_t kPresetCheckErrorCount = 48;
inline constexpr int32_t kFirstReportOnlyPresetCheck = 17;

// Message of each code, in code order; code 29's names the forbidden word after it (see below).
extern const KeyedTable<PresetCheckError, std::string_view> PresetCheckMessages;
// Description of the automatic fix, for the codes 10 to 14.
extern const KeyedTable<PresetCheckError, std::string_view> PresetCheckFixDescriptions;

// The validator offers a fix for each preset of a group, and for the whole group.
constexpr bool IsFixablePresetCheck(PresetCheckError inCode) noexcept
{
    const auto code = static_cast<int32_t>(inCode);
    return code >= 0 && code < kFirstReportOnlyPresetCheck;
}

// The message of a code; code 29's ends with the forbidden word, capitalised, between double quotes.
// Empty for a number that is no code.
std::string GetPresetCheckMessage(PresetCheckError inCode);
// Empty when the code has no described fix.
std::string_view GetPresetCheckFixDescription(PresetCheckError inCode) noexcept;

// The one word that preset names must not hold (compared in lower case): a setting, empty by
// default, which turns the check off. Any thread may read or change it.
void SetForbiddenPresetNameWord(std::string_view inWord);
std::string GetForbiddenPresetNameWord();
// Whether the name, lower-cased, holds the lower-cased forbidden word.
bool PresetNameHoldsForbiddenWord(std::string_view inName);

} // namespace Velmora::JuceVelmoraLib
