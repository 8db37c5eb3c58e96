#include "jucevelmoralib/src/core/Json/JsonFile.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Json/JsonFile.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kCategory = "preset";

[[noreturn]] void Refuse(std::string_view inKey, std::string_view inWhy)
{
    throw std::runtime_error("\"" + std::string(inKey) + "\" " + std::string(inWhy));
}

// A double becomes an integer only when finite and inside the target's range, truncated toward zero.
template <class Int> Int IntegerOf(const json& inValue, std::string_view inKey, bool inAcceptBoolean)
{
    using Limits = std::numeric_limits<Int>;
    if (inValue.is_number_unsigned())
    {
        const uint64_t number = inValue.get<uint64_t>();
        if (number > static_cast<uint64_t>(Limits::max()))
            Refuse(inKey, "is out of range");
        return static_cast<Int>(number);
    }
    if (inValue.is_number_integer())
    {
        const int64_t number = inValue.get<int64_t>();
        if (number < static_cast<int64_t>(Limits::min()) ||
            (number > 0 && static_cast<uint64_t>(number) > static_cast<uint64_t>(Limits::max())))
            Refuse(inKey, "is out of range");
        return static_cast<Int>(number);
    }
    if (inValue.is_number_float())
    {
        const double number = std::trunc(inValue.get<double>());
        // max() + 1 is a power of two, so it is exact as a double.
        const double upper = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
        if (!std::isfinite(number) || number < static_cast<double>(Limits::min()) || number >= upper)
            Refuse(inKey, "is out of range");
        return static_cast<Int>(number);
    }
    if (inAcceptBoolean && inValue.is_boolean())
        return inValue.get<bool>() ? 1 : 0;
    Refuse(inKey, "is not a number");
}

int ReadInt(const json& inObject, const char* inKey)
{
    return IntegerOf<int>(inObject.at(inKey), inKey, true);
}

uint64_t ReadUnsigned(const json& inObject, const char* inKey)
{
    const json& value = inObject.at(inKey);
    // A negative number wraps as an unsigned conversion does: one odd date must not cost the file.
    if ((value.is_number_integer() && !value.is_number_unsigned()) ||
        (value.is_number_float() && value.get<double>() < 0.0))
        return static_cast<uint64_t>(IntegerOf<int64_t>(value, inKey, false));
    return IntegerOf<uint64_t>(value, inKey, false);
}

std::string ReadString(const json& inObject, const char* inKey)
{
    const json& value = inObject.at(inKey);
    if (!value.is_string())
        Refuse(inKey, "is not a text");
    return value.get<std::string>();
}

bool ReadBool(const json& inObject, const char* inKey)
{
    const json& value = inObject.at(inKey);
    if (!value.is_boolean())
        Refuse(inKey, "is not a boolean");
    return value.get<bool>();
}

const json& ReadArray(const json& inObject, const char* inKey)
{
    const json& value = inObject.at(inKey);
    if (!value.is_array())
        Refuse(inKey, "is not an array");
    return value;
}

std::string ReadPathComponent(const json& inObject, const char* inKey)
{
    std::string name = ReadString(inObject, inKey);
    if (!IsSafePathComponent(name))
        Refuse(inKey, "is not a single path element: " + name);
    return name;
}

// Stored paths are appended to the library folder as text, so they must begin with a separator and
// stay strictly below the folder once "." and ".." are resolved.
void CheckContainedPath(std::string_view inLibraryFolder, const std::string& inPath)
{
    if (inLibraryFolder.empty())
        return;
    const fs::path folder = fs::path(inLibraryFolder).lexically_normal();
    const fs::path full = fs::path(std::string(inLibraryFolder) + inPath).lexically_normal();
    const fs::path relative = full.lexically_relative(folder);
    if (inPath.empty() || inPath.front() != '/' || relative.empty() || *relative.begin() == ".." ||
        *relative.begin() == ".")
        Refuse(JsonKeys::kPath, "leads outside the library folder: " + inPath);
}

} // namespace

namespace JsonData {

void FromJson(const json& inJson, Tag& outTag)
{
    outTag.version = ReadInt(inJson, JsonKeys::kVersion);
    outTag.idx = ReadInt(inJson, JsonKeys::kIdx);
    outTag.name = ReadString(inJson, JsonKeys::kName);
    outTag.display_name = ReadString(inJson, JsonKeys::kDisplayName);
    outTag.color = ReadString(inJson, JsonKeys::kColor);
    outTag.show_in_menu = ReadBool(inJson, JsonKeys::kShowInMenu);
    const json& presets = ReadArray(inJson, JsonKeys::kPresets);
    outTag.presets.clear();
    outTag.presets.reserve(presets.size());
    for (const json& entry : presets)
        outTag.presets.push_back({ReadString(entry, JsonKeys::kName), ReadString(entry, JsonKeys::kPath),
                                  ReadUnsigned(entry, JsonKeys::kDateAdded)});
}

void FromJson(const json& inJson, Playlist& outPlaylist, std::string_view inLibraryFolder)
{
    outPlaylist.version = ReadInt(inJson, JsonKeys::kVersion);
    outPlaylist.name = ReadString(inJson, JsonKeys::kName);
    outPlaylist.instrument = ReadString(inJson, JsonKeys::kInstrument);
    outPlaylist.idx = outPlaylist.version > 1 ? ReadInt(inJson, JsonKeys::kIdx) : 0;
    const json& songs = ReadArray(inJson, JsonKeys::kSongs);
    outPlaylist.songs.clear();
    outPlaylist.songs.reserve(songs.size());
    for (const json& songJson : songs)
    {
        Song song{ReadPathComponent(songJson, JsonKeys::kName), ReadInt(songJson, JsonKeys::kIdx), {}};
        const json& presets = ReadArray(songJson, JsonKeys::kPresets);
        song.presets.reserve(presets.size());
        for (const json& entry : presets)
        {
            SongPreset preset{ReadPathComponent(entry, JsonKeys::kName), ReadPathComponent(entry, JsonKeys::kUuid),
                              ReadString(entry, JsonKeys::kPath), ReadInt(entry, JsonKeys::kIdx)};
            CheckContainedPath(inLibraryFolder, preset.path);
            song.presets.push_back(std::move(preset));
        }
        outPlaylist.songs.push_back(std::move(song));
    }
}

json ToJson(const Tag& inTag)
{
    json presets = json::array();
    for (const TagPreset& entry : inTag.presets)
        presets.push_back(
            {{JsonKeys::kName, entry.name}, {JsonKeys::kPath, entry.path}, {JsonKeys::kDateAdded, entry.date_added}});
    return {{JsonKeys::kVersion, 1},
            {JsonKeys::kIdx, inTag.idx},
            {JsonKeys::kName, inTag.name},
            {JsonKeys::kDisplayName, inTag.display_name},
            {JsonKeys::kColor, inTag.color},
            {JsonKeys::kShowInMenu, inTag.show_in_menu},
            {JsonKeys::kPresets, std::move(presets)}};
}

json ToJson(const Playlist& inPlaylist)
{
    json songs = json::array();
    for (const Song& song : inPlaylist.songs)
    {
        json presets = json::array();
        for (const SongPreset& entry : song.presets)
            presets.push_back({{JsonKeys::kName, entry.name},
                               {JsonKeys::kUuid, entry.uuid},
                               {JsonKeys::kPath, entry.path},
                               {JsonKeys::kIdx, entry.idx}});
        songs.push_back(
            {{JsonKeys::kName, song.name}, {JsonKeys::kIdx, song.idx}, {JsonKeys::kPresets, std::move(presets)}});
    }
    return {{JsonKeys::kVersion, inPlaylist.version},
            {JsonKeys::kName, inPlaylist.name},
            {JsonKeys::kInstrument, inPlaylist.instrument},
            {JsonKeys::kIdx, inPlaylist.idx},
            {JsonKeys::kSongs, std::move(songs)}};
}

} // namespace JsonData

bool JsonNestingWithin(std::string_view inText, size_t inLimit)
{
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : inText)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > inLimit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

json ParseJsonText(std::string_view inText)
{
    if (inText.size() > kMaxJsonFileBytes)
        throw std::runtime_error("the document is larger than " + std::to_string(kMaxJsonFileBytes) + " bytes");
    // Refused before parsing: a deep document would be built before any later check could see it.
    // Counted apart, since the parser's callback form takes time that grows with the square of the
    // document's size.
    if (!JsonNestingWithin(inText, static_cast<size_t>(kMaxJsonDepth)))
        throw std::runtime_error("the document is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return json::parse(inText.begin(), inText.end(), nullptr, true, false);
}

bool WriteJsonFile(const std::string& inPath, const json& inJson)
{
    if (!fs::path(inPath).is_absolute())
    {
        CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                  "Not written: no preset library folder for \"", inPath, "\"");
        return false;
    }
    std::string text;
    try
    {
        text = inJson.dump(-1, ' ', false, json::error_handler_t::strict);
    }
    catch (const std::exception& inError)
    {
        CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                  "[INVALID JSON] The json data is not valid ", inPath, inError.what());
        return false;
    }
    // The reader would refuse it and the next save would set it aside: the old file stays whole.
    if (text.size() > kMaxJsonFileBytes)
    {
        CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                  "Not written: ", inPath, " would be larger than ", kMaxJsonFileBytes, " bytes");
        return false;
    }
    std::error_code error;
    if (!fs::exists(fs::symlink_status(inPath, error)))
        fs::create_directories(fs::path(inPath).parent_path(), error);
    int writeError = 0;
    if (WriteFileThroughTemporary(inPath, text, {}, &writeError))
        return true;
    CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile", "Could not write ",
                              inPath, ": ", std::strerror(writeError));
    return false;
}

std::optional<int64_t> ParseDatabaseKey(const std::string& inKey)
{
    return WholeNumber<int64_t>::Value(inKey);
}

std::string GetLibraryFolder(const PresetBrowserModel* inModel)
{
    if (inModel == nullptr)
        return {};
    // A database path without a folder of its own gives none: the files would land relative to the
    // host's working folder, or at the filesystem root.
    const std::string folder = GetCanonicalPath(fs::path(inModel->mDatabasePath).parent_path().string(), false);
    return DataFolderPath::From(folder) ? folder : std::string();
}

template <class T> JsonReadState JsonFile<T>::ReadDocument(json& outJson) const
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(mPath, error);
    if (status.type() == fs::file_type::not_found)
        return JsonReadState::kNoFile;
    // A folder the system cannot look into says nothing of the file: it may well be there.
    if (error)
        return ReadFailed(error.message());
    const fs::file_status target = fs::status(mPath, error);
    if (target.type() == fs::file_type::not_found)
    {
        LogInvalid("the link leads to no file");
        return JsonReadState::kUnreadable;
    }
    const uintmax_t size = !error && fs::is_regular_file(target) ? fs::file_size(mPath, error) : 0;
    if (error)
        return ReadFailed(error.message());
    std::string text;
    int readError = 0;
    if (size <= kMaxJsonFileBytes && ReadWholeFile(mPath, text, &readError) == FileReadResult::kFailed)
        return ReadFailed(readError != 0 ? std::strerror(readError) : "the read stopped early");
    try
    {
        if (size > kMaxJsonFileBytes)
            throw std::runtime_error("the file is larger than " + std::to_string(kMaxJsonFileBytes) + " bytes");
        outJson = ParseJsonText(text);
        return JsonReadState::kRead;
    }
    catch (const std::exception& inError)
    {
        LogInvalid(inError.what());
        return JsonReadState::kUnreadable;
    }
}

template <class T> void JsonFile<T>::LogInvalid(std::string_view inWhy) const
{
    CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "ParseJsonFile",
                              "[INVALID JSON] The json file is not valid ", mPath, ": ", inWhy);
}

template <class T> JsonReadState JsonFile<T>::ReadFailed(std::string_view inWhy) const
{
    // The invalid file's line, as for any stream that cannot be read; the next says why it is not
    // set aside.
    LogInvalid(inWhy);
    CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "ParseJsonFile", "Could not read ",
                              mPath, ": ", inWhy, "; the file is left as it is");
    return JsonReadState::kReadFailed;
}

template <class T> bool JsonFile<T>::RefuseAfterFailedRead() const
{
    if (mReadState != JsonReadState::kReadFailed)
        return false;
    CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                              "Not saved: ", mPath,
                              " could not be read, so what it holds is not known; it is left as it is");
    return true;
}

template <class T> bool JsonFile<T>::PreserveInvalidFile()
{
    if (mReadState != JsonReadState::kUnreadable && mReadState != JsonReadState::kInvalid)
        return true;
    std::error_code error;
    const std::string aside = SetFileAside(mPath, mPath + ".invalid", error);
    if (error)
    {
        CLog::GetInstance().LogAt(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                  "Not saved: the invalid file ", mPath,
                                  " could not be moved aside: ", error.message());
        return false;
    }
    if (!aside.empty())
        VLOG_AT(kCategory, CLog::kWarning, "The invalid file ", mPath, " is kept as ", aside);
    mReadState = JsonReadState::kNoFile;
    return true;
}

template <class T> std::string JsonFile<T>::StemOf(const std::string& inPath)
{
    std::string name = fs::path(inPath).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

template <class T> std::string JsonFile<T>::CanonicalOf(const std::string& inPath)
{
    return GetCanonicalPath(inPath, false);
}

template class JsonFile<JsonData::Tag>;
template class JsonFile<JsonData::Playlist>;

} // namespace Velmora::JuceVelmoraLib
