#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// The shared pieces of the preset browser's SQL. Every query names the same tables under the same
// aliases: pi Preset_Id, t Types_V2, st Subtypes_V2, i Instruments, p Packs, v/v1/v2 Variations of the
// preset and of its two parts, sd Sound_Designers, a Artists, f Featured, pt Preset_Tags_V2, tags Tags_V2,
// is_allowed Booleans, c Characteristics, ct Characteristics_Types, pc Preset_Characteristics,
// metadata Preset_Metadata. The texts, spaces included, are fixed; composites are joined at compile time.

namespace Detail {
template <const std::string_view&... Parts> struct JoinedText
{
    static constexpr auto kChars = []
    {
        std::array<char, (Parts.size() + ... + 0) + 1> chars{};
        size_t at = 0;
        ((Parts.copy(chars.data() + at, Parts.size()), at += Parts.size()), ...);
        return chars;
    }();
    static constexpr std::string_view kText{kChars.data(), kChars.size() - 1};
};
} // namespace Detail

template <const std::string_view&... Parts>
inline constexpr std::string_view JoinedText = Detail::JoinedText<Parts...>::kText;

// The 26 result columns that the result-row reader reads, in this order.
inline constexpr std::string_view kPresetResultColumns =
    " pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, pi.file_path AS pPath, sd.name AS "
    "sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, pi.key_id AS pID, pi.instrument_key, "
    "pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, v.variation_idx, pi.instrument_key_part1, "
    "pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, pi.instrument_version, pi.instrument_version_part1, "
    "pi.instrument_version_part2, pi.quillbay_factory, a.name AS artistName";
inline constexpr std::string_view kSelectDistinctKeyHead = "SELECT DISTINCT(pi.key_id),";
inline constexpr std::string_view kSelectKeyHead = "SELECT pi.key_id,";
// Followed by the search-rank column, then kFromPresets: the head of the browser's result query.
inline constexpr std::string_view kSelectDistinctPresetResults =
    JoinedText<kSelectDistinctKeyHead, kPresetResultColumns>;
inline constexpr std::string_view kSelectPresetResults = JoinedText<kSelectKeyHead, kPresetResultColumns>;
inline constexpr std::string_view kSelectPresetInstruments =
    "SELECT v.instrument_id, pi.instrument_key_part1, pi.instrument_key_part2";
inline constexpr std::string_view kFromPresets = " FROM Preset_Id pi ";

inline constexpr std::string_view kJoinTypes = "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 ";
inline constexpr std::string_view kJoinSubtypes = "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 ";
inline constexpr std::string_view kJoinInstruments = "INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
inline constexpr std::string_view kJoinPacks = "INNER JOIN Packs p ON p.key_id = pi.pack ";
inline constexpr std::string_view kJoinVariations =
    "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id = "
    "pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
    "pi.instrument_variation_part2_key_id ";
inline constexpr std::string_view kJoinSoundDesigners =
    "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer ";
inline constexpr std::string_view kJoinArtists = "LEFT JOIN Artists a ON a.key_id = pi.artist ";
// Followed by an instrument key in decimal (or a "?" bound to one).
inline constexpr std::string_view kJoinFeatured =
    "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";
// Followed by the current instrument key, which completes the Featured join.
inline constexpr std::string_view kPresetResultJoins =
    JoinedText<kJoinTypes, kJoinSubtypes, kJoinInstruments, kJoinPacks, kJoinVariations, kJoinArtists,
               kJoinSoundDesigners, kJoinFeatured>;
inline constexpr std::string_view kJoinTags =
    " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags ON tags.key_id = pt.tag_key ";
// Gives every row is_allowed.value = 1, which kPresetResultColumns reads.
inline constexpr std::string_view kJoinAllowedFlag = " LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 ";
inline constexpr std::string_view kJoinMetadata =
    " LEFT OUTER JOIN Preset_Metadata metadata ON metadata.preset_key = pi.key_id ";
inline constexpr std::string_view kJoinCharacteristics =
    " JOIN Preset_Characteristics pc ON pi.key_id = pc.preset_key JOIN Characteristics c ON pc.characteristic_key = "
    "c.key_id ";
inline constexpr std::string_view kSelectCharacteristicNames =
    "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
    "c.type_key ";
inline constexpr std::string_view kJoinCharacteristicsOfPresets =
    "INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN Preset_Id pi ON pi.key_id = "
    "pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";
inline constexpr std::string_view kWherePresetKey = " WHERE pc.preset_key = ";
// Followed by a preset key: (characteristic name, type name) rows.
inline constexpr std::string_view kSelectCharacteristicsOfPreset =
    JoinedText<kSelectCharacteristicNames, kJoinCharacteristicsOfPresets, kWherePresetKey>;
inline constexpr std::string_view kSelectPackName = "SELECT name FROM Packs WHERE key_id = ";
inline constexpr std::string_view kPresetInfoColumns =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, t.name "
    "AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
    "pi.time_last_save, pi.instrument_variation_key_id,pi.hide_in_browser, st.name AS subtypeName, COALESCE(a.name, "
    "'') AS artistName,pi.instrument_key_part1, pi.instrument_key_part2";
inline constexpr std::string_view kInfoFromPresets = " FROM Preset_Id pi ";
inline constexpr std::string_view kPresetInfoJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER "
    "JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
    "INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ";
inline constexpr std::string_view kSelectPresetInfo =
    JoinedText<kPresetInfoColumns, kInfoFromPresets, kPresetInfoJoins>;
inline constexpr std::string_view kCountPresetResultsHead = "SELECT count(DISTINCT pi.key_id) FROM Preset_Id pi ";
inline constexpr std::string_view kCountPresetResults = JoinedText<kCountPresetResultsHead, kPresetResultJoins>;
// Hides presets marked hidden.
inline constexpr std::string_view kVisiblePresetCondition = "(pi.hide_in_browser = 0)";

} // namespace Velmora::JuceVelmoraLib
