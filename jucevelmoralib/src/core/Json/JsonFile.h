#pragma once

// Tag and playlist files: one JSON document each, read into a typed record when the file object is
// made and written back compact, with sorted keys, through a temporary file renamed over the target.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Database;
class PresetBrowserController;
class PresetBrowserModel;

// The keys of tag and playlist files, and the texts kept beside them.
namespace JsonKeys {
inline constexpr const char* kVersion = "version";
inline constexpr const char* kName = "name";
inline constexpr const char* kDisplayName = "display_name";
inline constexpr const char* kPath = "path";
inline constexpr const char* kIdx = "idx";
inline constexpr const char* kUuid = "uuid";
inline constexpr const char* kColor = "color";
inline constexpr const char* kShowInMenu = "show_in_menu";
inline constexpr const char* kDateAdded = "date_added";
inline constexpr const char* kInstrument = "instrument";
inline constexpr const char* kPresets = "presets";
inline constexpr const char* kSongs = "songs";
} // namespace JsonKeys

inline constexpr std::string_view kPlaylistsFolderName = "Playlists";
inline constexpr std::string_view kPlaylistLabel = "Playlist";
inline constexpr std::string_view kLikedTagName = "Liked";

namespace JsonData {

struct TagPreset
{
    std::string name;
    std::string path;        // below the library folder, beginning with "/"
    uint64_t date_added = 0; // seconds since 1970
    bool operator==(const TagPreset&) const = default;
};

struct Tag
{
    int version = 0;
    int idx = 0;
    std::string name;
    std::string display_name;
    std::string color; // RRGGBB, upper case, no "#"
    bool show_in_menu = false;
    std::vector<TagPreset> presets;
    bool operator==(const Tag&) const = default;
};

struct SongPreset
{
    std::string name; // the copy's file name
    std::string uuid; // also the name of the folder holding the copy
    std::string path; // below the library folder, beginning with "/"
    int idx = 0;
    bool operator==(const SongPreset&) const = default;
};

struct Song
{
    std::string name; // the song's folder name
    int idx = 0;
    std::vector<SongPreset> presets;
    bool operator==(const Song&) const = default;
};

struct Playlist
{
    int version = 2;
    std::string name;
    std::string instrument;
    int idx = 0;
    std::vector<Song> songs;
    bool operator==(const Playlist&) const = default;
};

// Strict conversions: a missing key or a value of another kind throws; numbers must be finite and
// fit the member (a negative date wraps, as an unsigned conversion does); every name of a playlist
// that becomes a path element must be one safe element.
// inLibraryFolder, when not empty, also makes each playlist preset path stay inside it.
void FromJson(const nlohmann::json& inJson, Tag& outTag);
inline void FromJson(const nlohmann::json& inJson, Tag& outTag, std::string_view /*inLibraryFolder*/)
{
    FromJson(inJson, outTag);
}
void FromJson(const nlohmann::json& inJson, Playlist& outPlaylist, std::string_view inLibraryFolder = {});
nlohmann::json ToJson(const Tag& inTag);
nlohmann::json ToJson(const Playlist& inPlaylist);

} // namespace JsonData

// Documents nested deeper are refused before they are built: the reader's recursion would otherwise
// take the stack, whose size is the process's.
inline constexpr int kMaxJsonDepth = 64;

// Whether the text's arrays and objects nest no deeper than the limit, counted outside strings in
// one pass: checked before parsing, so that no hostile nesting reaches the JSON reader.
bool JsonNestingWithin(std::string_view inText, size_t inLimit);

// Parses a whole document under the depth limit; throws on any fault.
nlohmann::json ParseJsonText(std::string_view inText);

// Everything of a text that is complete before its first fault, under the same limits: the arrays
// and objects still open there are closed, and a number the fault cuts is left out (its digits may
// be only the first ones). Throws when not even the document's first value begins.
struct LeadingJson
{
    nlohmann::json mJson;
    size_t mReadBytes = 0; // the bytes before the fault; the whole text when there is none
    bool mWhole = false;
    bool mCutShort = false; // the fault is the end of the text
    // The JSON pointer of the innermost array or object the fault left open ("" for the document
    // itself); none when the fault comes after the document's end.
    std::optional<std::string> mOpenAt;
};
LeadingJson ParseLeadingJson(std::string_view inText);

namespace JsonData {

// The record of a damaged document's leading part, with the conversions above: each part that reads
// replaces the record's own (what it held stands for a part that does not read: a tag's built-in
// values, a new playlist's), and an entry that does not read is left out whole, the others kept in
// their order. A playlist whose "idx" does not read comes back as version 1, which had none. What
// was left out, in the document's order, as the user would name it, the lost end of a text cut
// short last; throws when the document is no object.
std::vector<std::string> SalvageFromJson(const LeadingJson& inDocument, Tag& ioTag, std::string_view inLibraryFolder);
std::vector<std::string> SalvageFromJson(const LeadingJson& inDocument, Playlist& ioPlaylist,
                                         std::string_view inLibraryFolder);

// What the user is told of a damaged file: a title, and a text that says what was left out
// (inLeftOut), or why nothing of it could be read (inWhy), and what stays; the place where the file
// as it was is kept follows. inRead is the record as read, inName the file's own name; a playlist
// took inTakenBack of its lost presets back from the database's copy of it.
struct RepairNotice
{
    std::string mTitle;
    std::string mText;
};
RepairNotice DescribeRepair(const Tag& inRead, const std::string& inName, const std::vector<std::string>& inLeftOut,
                            const std::string& inWhy);
RepairNotice DescribeRepair(const Playlist& inRead, const std::string& inName,
                            const std::vector<std::string>& inLeftOut, const std::string& inWhy,
                            size_t inTakenBack = 0);

} // namespace JsonData

// What reading the file gave.
enum class JsonReadState
{
    kNoFile,     // nothing at the path
    kUnreadable, // read, but not parsed: no document
    kReadFailed, // the system did not give the file's bytes: nothing is known of it, so it is
                 // neither set aside nor written over, and the next object reads it again
    kInvalid,    // parsed, but not a valid record
    kSalvaged,   // damaged (a bad entry, or the text cut short), but read in part: the record holds
                 // every part that could be read; the file is set aside as an invalid one is
    kRead,
};

// The compact text of a document (sorted keys, UTF-8 unescaped) written beside the path and renamed
// over it, creating the missing folders; false (and logged) on any failure, the old file whole.
bool WriteJsonFile(const std::string& inPath, const nlohmann::json& inJson);

// A key the model gives as decimal text; nothing for an empty or malformed text.
std::optional<int64_t> ParseDatabaseKey(const std::string& inKey);

// The library folder of the model: the canonical folder of its database file; empty without a model.
std::string GetLibraryFolder(const PresetBrowserModel* inModel);

// The record of one tag or playlist file. Made, changed, saved and dropped within one operation.
template <class T> class JsonFile
{
public:
    // inRecord is the record before the file is read: what a part of a damaged file that does not
    // read falls back to.
    JsonFile(PresetBrowserController* inController, PresetBrowserModel* inModel, const std::string& inPath,
             T inRecord = {})
        : mData(std::move(inRecord)),
          mController(inController),
          mModel(inModel),
          mName(StemOf(inPath)),
          mPath(CanonicalOf(inPath)),
          mLibraryFolder(GetLibraryFolder(inModel))
    {
        ParseJsonFile();
    }
    virtual ~JsonFile() = default;
    JsonFile(const JsonFile&) = default;
    JsonFile& operator=(const JsonFile&) = default;

    virtual bool Save(bool inUpdateDatabase) = 0;
    virtual bool UpdateDatabase() = 0;

    // Reads mPath into mData; a failure is logged and leaves mData as it was. A damaged file gives
    // every part of it that still reads (kSalvaged).
    void ParseJsonFile();

    // Writes the record to the path. A file this object found invalid or damaged is first moved
    // aside to "<file>.invalid" (".invalid.2" and on when taken), so that what the user had is never
    // overwritten unseen, and once the record is written the user is told what was left out and
    // where the file was kept; a write that fails puts the file back. One it could not read is not
    // written at all.
    bool SerializeJsonFile(const std::string& inPath, const T& inData);

    const std::string& GetName() const noexcept { return mName; }
    const std::string& GetPath() const noexcept { return mPath; }
    JsonReadState GetReadState() const noexcept { return mReadState; }
    // What the reading of a damaged file left out, in the file's order; empty for a file read whole.
    const std::vector<std::string>& GetLeftOut() const noexcept { return mLeftOut; }

    T mData;

protected:
    PresetBrowserController* mController;
    PresetBrowserModel* mModel;
    std::string mName;
    std::string mPath;
    std::string mLibraryFolder; // canonical, no trailing separator
    JsonReadState mReadState = JsonReadState::kNoFile;
    std::vector<std::string> mLeftOut;
    // Why the system did not give the file's bytes, for the save it refuses.
    std::string mReadFailure;
    // What the user is told when the damaged file is set aside; no text for a file read whole.
    JsonData::RepairNotice mRepair;

    // True (and logged) when the file could not be read: the record holds none of its rows, so
    // neither the file nor the rows that mirror it may be rebuilt from the record.
    bool RefuseAfterFailedRead() const;

private:
    // kRead with the whole document, kSalvaged with the leading part of a damaged text, else none;
    // outWhy says, as the user is told, why a file is not read whole.
    JsonReadState ReadDocument(LeadingJson& outDocument, std::string& outWhy) const;
    void LogInvalid() const;
    void TellRepair(const std::string& inAside) const;
    // kReadFailed, logged as any stream that cannot be read; outWhy the system's reason.
    JsonReadState ReadFailed(std::string_view inWhy, std::string& outWhy) const;
    // Sets an invalid or damaged file aside: false when it could not be; outAside its new name, ""
    // when there was none to move.
    bool PreserveInvalidFile(std::string& outAside);
    static std::string StemOf(const std::string& inPath);
    static std::string CanonicalOf(const std::string& inPath);
};

extern template class JsonFile<JsonData::Tag>;
extern template class JsonFile<JsonData::Playlist>;

} // namespace Velmora::JuceVelmoraLib
