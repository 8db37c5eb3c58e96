#pragma once

#include "basictools/stlutils/KeyedTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

// Texts that several parts of the system share, each defined once here.
namespace Velmora {

// How an attribute's equals sign and opening quote may be written in raw XML text, tried in this order.
inline constexpr std::array<std::string_view, 4> XmlAttributeAssignments = {"=\"", "= \"", " =\"", " = \""};
inline constexpr std::string_view XmlQuote = "\"";

// Tutorial text kinds: the kind is the index of its name (and the index of the editor's kind list).
inline constexpr std::array<std::string_view, 11> TutoTextKindNameList = {
    "title", "header", "body", "header2", "body2", "header3", "body3", "tips", "image", "maintitle", "above-header"};
inline constexpr int32_t kTutoTextKindCount = static_cast<int32_t>(std::size(TutoTextKindNameList));
// Each kind's name, by kind.
inline constexpr auto TutoTextKindNames = []
{
    std::array<KeyedRow<int32_t, std::string_view>, std::size(TutoTextKindNameList)> rows{};
    for (int32_t kind = 0; kind < kTutoTextKindCount; ++kind)
        rows[static_cast<size_t>(kind)] = {kind, TutoTextKindNameList[static_cast<size_t>(kind)]};
    return rows;
}();
// Each name's kind, by name.
inline constexpr auto TutoTextKinds = []
{
    std::array<KeyedRow<std::string_view, int32_t>, std::size(TutoTextKindNameList)> rows{};
    for (int32_t kind = 0; kind < kTutoTextKindCount; ++kind)
        rows[static_cast<size_t>(kind)] = {TutoTextKindNameList[static_cast<size_t>(kind)], kind};
    std::sort(rows.begin(), rows.end(),
              [](const auto& inFirst, const auto& inSecond) { return inFirst.mKey < inSecond.mKey; });
    return rows;
}();
static_assert(IsInKeyOrder(KeyedTable<int32_t, std::string_view>(TutoTextKindNames)));
static_assert(IsInKeyOrder(KeyedTable<std::string_view, int32_t>(TutoTextKinds)));
// The name of a kind; empty for a number that is no kind.
constexpr std::string_view GetTutoTextKindName(int32_t inKind) noexcept
{
    const std::string_view* name = FindInTable(KeyedTable<int32_t, std::string_view>(TutoTextKindNames), inKind);
    return name != nullptr ? *name : std::string_view();
}
// The kind of a name; -1 for a name that is no kind.
constexpr int32_t GetTutoTextKind(std::string_view inName) noexcept
{
    const int32_t* kind = FindInTable(KeyedTable<std::string_view, int32_t>(TutoTextKinds), inName);
    return kind != nullptr ? *kind : -1;
}

inline constexpr std::array<std::string_view, 31> EasingNames = {"Linear",
                                                                 "InQuad",
                                                                 "OutQuad",
                                                                 "InOutQuad",
                                                                 "InCubic",
                                                                 "OutCubic",
                                                                 "InOutCubic",
                                                                 "InQuart",
                                                                 "OutQuart",
                                                                 "InOutQuart",
                                                                 "InQuint",
                                                                 "OutQuint",
                                                                 "InOutQuint",
                                                                 "SineEaseIn",
                                                                 "SineEaseOut",
                                                                 "SineEaseInOut",
                                                                 "CircularEaseIn",
                                                                 "CircularEaseOut",
                                                                 "CircularEaseInOut",
                                                                 "ExponentialEaseIn",
                                                                 "ExponentialEaseOut",
                                                                 "ExponentialEaseInOut",
                                                                 "ElasticEaseIn",
                                                                 "ElasticEaseOut",
                                                                 "ElasticEaseInOut",
                                                                 "BackEaseIn",
                                                                 "BackEaseOut",
                                                                 "BackEaseInOut",
                                                                 "BounceEaseIn",
                                                                 "BounceEaseOut",
                                                                 "BounceEaseInOut"};

// Names that no file may take on some systems.
inline constexpr std::array<std::string_view, 22> ReservedSystemNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
// Whether the name, upper-cased, is a reserved name; a name with anything after one is not.
bool IsReservedSystemName(std::string_view inName);

// Keys of web links in the product's information.
inline constexpr std::string_view ResourcesUrlKey = "ResourcesUrl";
inline constexpr std::string_view FAQUrlKey = "FAQUrl";
inline constexpr std::string_view BuyProductUrlKey = "BuyProductUrl";

inline constexpr std::string_view UserFolderName = "User";

// What the preset information panel shows for a field of several presets, and what its bank field
// then holds.
inline constexpr std::string_view MultipleSelectionText = "Multiple Selection";

// Older playlists and projects, their backups and the playlist files.
namespace LegacyPlaylistConstants {
inline constexpr std::string_view kPlaylist = "Playlist";
inline constexpr std::string_view kPlaylistsFolder = "Playlists";
inline constexpr std::string_view kConcertFile = "plugin.concert.xml";
inline constexpr std::string_view kPlaylistBackupFile = "PlaylistBackup.zip";
inline constexpr std::string_view kProjectsBackupFile = "ProjectsBackup.zip";
inline constexpr std::string_view kPlaylistNode = "playlist";
inline constexpr std::string_view kPresetNode = "preset";
inline constexpr std::string_view kPathAttribute = "path";
inline constexpr std::string_view kNotesAttribute = "notes";
inline constexpr std::string_view kNameAttribute = "name";
inline constexpr std::string_view kProjectsNode = "projects";
inline constexpr std::string_view kPlaylistExtension = ".zplst";
inline constexpr std::string_view kConcertExtension = ".qbconcert";
inline constexpr std::string_view kProjectInfoFile = "project_info.xml";
} // namespace LegacyPlaylistConstants

// The multi-column browser's state keys, in the order it copies them, and its node identifiers.
inline constexpr std::string_view BrowserStateKeys[] = {"selected-item", "pre-selected-item", "selected-item-name",
                                                        "pre-selected-item-name", "legacy-activated"};
inline constexpr std::string_view LegacyNodeId = "##LEGACY";
inline constexpr std::string_view RootNodeId = "##ROOT";

// Tutorial switch actions: 1 "SwitchOn", 2 "SwitchOff".
inline constexpr KeyedRow<int32_t, std::string_view> SwitchActionNames[] = {{1, "SwitchOn"}, {2, "SwitchOff"}};
inline constexpr KeyedRow<std::string_view, int32_t> SwitchActions[] = {{"SwitchOff", 2}, {"SwitchOn", 1}};
// A screen's "cond" attribute: "next" 0, empty 1; any other value is none.
inline constexpr KeyedRow<std::string_view, int32_t> TutoScreenConditions[] = {{"", 1}, {"next", 0}};

namespace TutorialConstants {
// Action and slot names.
inline constexpr std::string_view kInternalPreAction = "__Internal_PreAction";
inline constexpr std::string_view kLoadTuto = "LoadTuto";
inline constexpr std::string_view kLoadTutoHelp = "LoadTutoHelp";
inline constexpr std::string_view kCloseTuto = "CloseTuto";
inline constexpr std::string_view kCloseTutoHelp = "CloseTutoHelp";
// Signal names.
inline constexpr std::string_view kTutoLaunched = "TutoLaunched";
inline constexpr std::string_view kTutoLaunchedVoid = "TutoLaunchedVoid";
inline constexpr std::string_view kTutoHelpLaunched = "TutoHelpLaunched";
inline constexpr std::string_view kTutoClosedVoid = "TutoClosedVoid";
inline constexpr std::string_view kViewportScrolled = "ViewportScrolled";
// Parameters the tutorials read and set.
inline constexpr std::string_view kStartTutoOnLaunch = "StartTutoOnLaunch";
inline constexpr std::string_view kStartNewsTuto = "StartNewsTuto";
// Words of the tutorial files.
inline constexpr std::string_view kXmlVocabulary[] = {
    "category", "path",       "set",   "screen", "zone",       "tooltip",
    "id",       "x",          "y",     "w",      "h",          "parent",
    "offset-y", "hide",       "body",  "image",  "preset",     "title",
    "skip",     "text",       "style", "cond",   "components", "param",
    "src",      "signal",     "dest",  "slot",   "value",      "launch-first-time",
    "viewport", "focus-color"};
// Names the tutorials compare with.
inline constexpr std::string_view kRoutingHelp = "Routing Help";
inline constexpr std::string_view kUnknownHost = "Unknown Host";
} // namespace TutorialConstants

} // namespace Velmora
