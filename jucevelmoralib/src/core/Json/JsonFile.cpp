#include "jucevelmoralib/src/core/Json/JsonFile.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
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

// A key the object does not hold: in an object a damaged text cut short, the cut, not a fault of
// its own.
class MissingKey : public std::runtime_error
{
public:
    explicit MissingKey(std::string_view inKey) : std::runtime_error("\"" + std::string(inKey) + "\" is missing") {}
};

const json& Member(const json& inObject, const char* inKey)
{
    if (!inObject.is_object())
        throw std::runtime_error("an entry is not an object");
    const auto found = inObject.find(inKey);
    if (found == inObject.end())
        throw MissingKey(inKey);
    return *found;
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
    return IntegerOf<int>(Member(inObject, inKey), inKey, true);
}

uint64_t ReadUnsigned(const json& inObject, const char* inKey)
{
    const json& value = Member(inObject, inKey);
    // A negative number wraps as an unsigned conversion does: one odd date must not cost the file.
    if ((value.is_number_integer() && !value.is_number_unsigned()) ||
        (value.is_number_float() && value.get<double>() < 0.0))
        return static_cast<uint64_t>(IntegerOf<int64_t>(value, inKey, false));
    return IntegerOf<uint64_t>(value, inKey, false);
}

std::string ReadString(const json& inObject, const char* inKey)
{
    const json& value = Member(inObject, inKey);
    if (!value.is_string())
        Refuse(inKey, "is not a text");
    return value.get<std::string>();
}

bool ReadBool(const json& inObject, const char* inKey)
{
    const json& value = Member(inObject, inKey);
    if (!value.is_boolean())
        Refuse(inKey, "is not a boolean");
    return value.get<bool>();
}

const json& ReadArray(const json& inObject, const char* inKey)
{
    const json& value = Member(inObject, inKey);
    if (!value.is_array())
        Refuse(inKey, "is not an array");
    return value;
}

std::string ReadPathComponent(const json& inObject, const char* inKey)
{
    std::string name = ReadString(inObject, inKey);
    if (!IsSafePathElement(name))
        Refuse(inKey, "is not a single path element: " + name);
    return name;
}

// Stored paths are appended to the library folder as text, so they must begin with a separator and
// stay strictly below the folder once "." and ".." are resolved.
void CheckContainedPath(std::string_view inLibraryFolder, const std::string& inPath)
{
    if (inLibraryFolder.empty())
        return;
    if (inPath.empty() || inPath.front() != '/' ||
        !IsPathInside(std::string(inLibraryFolder) + inPath, std::string(inLibraryFolder)))
        Refuse(JsonKeys::kPath, "leads outside the library folder: " + inPath);
}

// A JSON pointer's step: "~" and "/" of a key escaped.
std::string PointerStep(std::string_view inKey)
{
    std::string step = "/";
    for (const char c : inKey)
        step += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return step;
}

// Where a conversion is in the document, and whether the fault of a damaged text left that object or
// array open.
class Place
{
public:
    static Place Root(const LeadingJson* inDocument)
    {
        const bool open = inDocument != nullptr && !inDocument->mWhole && inDocument->mOpenAt.has_value();
        return Place(open ? &*inDocument->mOpenAt : nullptr, {});
    }
    // Only a place that leads to the open one spells its own out.
    Place Member(std::string_view inKey) const
    {
        return mOpenAt != nullptr ? Child(mPointer + PointerStep(inKey)) : Place(nullptr, {});
    }
    Place Element(size_t inIndex) const
    {
        return mOpenAt != nullptr ? Child(mPointer + "/" + std::to_string(inIndex)) : Place(nullptr, {});
    }
    bool IsOpen() const noexcept { return mOpenAt != nullptr; }

private:
    Place(const std::string* inOpenAt, std::string inPointer) : mOpenAt(inOpenAt), mPointer(std::move(inPointer)) {}
    Place Child(std::string inPointer) const
    {
        const bool open = *mOpenAt == inPointer || mOpenAt->starts_with(inPointer + "/");
        return Place(open ? mOpenAt : nullptr, std::move(inPointer));
    }

    const std::string* mOpenAt; // the innermost place the fault left open, when this one leads to it
    std::string mPointer;
};

// One conversion, strict or salvaging. Strict, a part that does not read throws. Salvaging, it is
// noted as left out under its label and the conversion goes on without it; in an object a damaged
// text left open, a missing key is the cut's, and an entry that does not read is where the lost
// end begins, told once as such.
class Conversion
{
public:
    Conversion() = default;
    Conversion(std::vector<std::string>& outLeftOut, const LeadingJson& inDocument)
        : mLeftOut(&outLeftOut), mDocument(&inDocument)
    {
    }

    // Runs the step reading the value of inKey in an object; false when it did not read (salvaging
    // only).
    template <class Step> bool Field(const Place& inPlace, const char* inKey, Step&& inStep)
    {
        return Run(
            inPlace, false, [inKey] { return std::string(inKey); }, inStep);
    }
    // The same for an entry, which inLabel names (asked only when it did not read).
    template <class Label, class Step> bool Entry(const Place& inPlace, Label&& inLabel, Step&& inStep)
    {
        return Run(inPlace, true, inLabel, inStep);
    }

    // The lost end of a damaged text, last.
    void Finish()
    {
        if (mLeftOut == nullptr || mDocument == nullptr || mDocument->mWhole)
            return;
        const std::string bytes = std::to_string(mDocument->mReadBytes);
        mLeftOut->push_back(
            (mLostFrom.empty() ? std::string("the end of the file") : "everything from " + mLostFrom + " on") +
            (mDocument->mCutShort ? " (the file ends after " + bytes + " bytes)"
                                  : " (the file is not valid JSON after " + bytes + " bytes)"));
    }

private:
    template <class Label, class Step> bool Run(const Place& inPlace, bool inEntry, Label&& inLabel, Step&& inStep)
    {
        try
        {
            inStep();
            return true;
        }
        catch (const std::exception& inError)
        {
            if (mLeftOut == nullptr)
                throw;
            if (inPlace.IsOpen() && inEntry)
            {
                if (mLostFrom.empty())
                    mLostFrom = inLabel();
            }
            else if (!inPlace.IsOpen() || dynamic_cast<const MissingKey*>(&inError) == nullptr)
                mLeftOut->push_back(inEntry ? inLabel() + " (" + inError.what() + ")"
                                            : FieldLeftOut(inLabel(), inError.what()));
            return false;
        }
    }

    // A value by its key: ""show_in_menu", which is not a boolean".
    static std::string FieldLeftOut(const std::string& inKey, std::string_view inWhy)
    {
        const std::string quoted = "\"" + inKey + "\" ";
        if (inWhy.starts_with(quoted))
            return "\"" + inKey + "\", which " + std::string(inWhy.substr(quoted.size()));
        return "\"" + inKey + "\" (" + std::string(inWhy) + ")";
    }

    std::vector<std::string>* mLeftOut = nullptr;
    const LeadingJson* mDocument = nullptr;
    std::string mLostFrom;
};

// How the user would name an entry: by its name when it has one that reads, else by its number.
std::string EntryLabel(const char* inKind, const json& inEntry, size_t inIndex)
{
    const auto name = inEntry.is_object() ? inEntry.find(JsonKeys::kName) : inEntry.end();
    if (inEntry.is_object() && name != inEntry.end() && name->is_string())
        return "the " + std::string(inKind) + " \"" + name->get<std::string>() + "\"";
    return std::string(inKind) + " " + std::to_string(inIndex + 1);
}

void RequireObject(const json& inJson)
{
    if (!inJson.is_object())
        throw std::runtime_error("the file holds no JSON object");
}

void ConvertTag(const json& inJson, JsonData::Tag& ioTag, const Place& inRoot, Conversion& ioConversion)
{
    RequireObject(inJson);
    ioConversion.Field(inRoot, JsonKeys::kVersion, [&] { ioTag.version = ReadInt(inJson, JsonKeys::kVersion); });
    ioConversion.Field(inRoot, JsonKeys::kIdx, [&] { ioTag.idx = ReadInt(inJson, JsonKeys::kIdx); });
    ioConversion.Field(inRoot, JsonKeys::kName, [&] { ioTag.name = ReadString(inJson, JsonKeys::kName); });
    ioConversion.Field(inRoot, JsonKeys::kDisplayName,
                       [&] { ioTag.display_name = ReadString(inJson, JsonKeys::kDisplayName); });
    ioConversion.Field(inRoot, JsonKeys::kColor, [&] { ioTag.color = ReadString(inJson, JsonKeys::kColor); });
    ioConversion.Field(inRoot, JsonKeys::kShowInMenu,
                       [&] { ioTag.show_in_menu = ReadBool(inJson, JsonKeys::kShowInMenu); });
    const json* presets = nullptr;
    if (!ioConversion.Field(inRoot, JsonKeys::kPresets, [&] { presets = &ReadArray(inJson, JsonKeys::kPresets); }))
        return;
    const Place list = inRoot.Member(JsonKeys::kPresets);
    std::vector<JsonData::TagPreset> kept;
    kept.reserve(presets->size());
    for (size_t i = 0; i < presets->size(); ++i)
    {
        const json& entry = (*presets)[i];
        ioConversion.Entry(
            list.Element(i), [&] { return EntryLabel("preset", entry, i); },
            [&]
            {
                kept.push_back({ReadString(entry, JsonKeys::kName), ReadString(entry, JsonKeys::kPath),
                                ReadUnsigned(entry, JsonKeys::kDateAdded)});
            });
    }
    ioTag.presets = std::move(kept);
}

void ConvertSongPresets(const json& inSong, JsonData::Song& ioSong, const Place& inPlace,
                        std::string_view inLibraryFolder, Conversion& ioConversion)
{
    const json* presets = nullptr;
    if (!ioConversion.Entry(
            inPlace, [&] { return "the presets of the song \"" + ioSong.name + "\""; },
            [&] { presets = &ReadArray(inSong, JsonKeys::kPresets); }))
        return;
    const Place list = inPlace.Member(JsonKeys::kPresets);
    ioSong.presets.reserve(presets->size());
    for (size_t i = 0; i < presets->size(); ++i)
    {
        const json& entry = (*presets)[i];
        ioConversion.Entry(
            list.Element(i), [&] { return EntryLabel("preset", entry, i) + " of the song \"" + ioSong.name + "\""; },
            [&]
            {
                JsonData::SongPreset preset{ReadPathComponent(entry, JsonKeys::kName),
                                            ReadPathComponent(entry, JsonKeys::kUuid),
                                            ReadString(entry, JsonKeys::kPath), ReadInt(entry, JsonKeys::kIdx)};
                CheckContainedPath(inLibraryFolder, preset.path);
                ioSong.presets.push_back(std::move(preset));
            });
    }
}

void ConvertPlaylist(const json& inJson, JsonData::Playlist& ioPlaylist, std::string_view inLibraryFolder,
                     const Place& inRoot, Conversion& ioConversion)
{
    RequireObject(inJson);
    ioConversion.Field(inRoot, JsonKeys::kVersion, [&] { ioPlaylist.version = ReadInt(inJson, JsonKeys::kVersion); });
    ioConversion.Field(inRoot, JsonKeys::kName, [&] { ioPlaylist.name = ReadString(inJson, JsonKeys::kName); });
    ioConversion.Field(inRoot, JsonKeys::kInstrument,
                       [&] { ioPlaylist.instrument = ReadString(inJson, JsonKeys::kInstrument); });
    if (ioPlaylist.version <= 1)
        ioPlaylist.idx = 0;
    else if (!ioConversion.Field(inRoot, JsonKeys::kIdx, [&] { ioPlaylist.idx = ReadInt(inJson, JsonKeys::kIdx); }))
        ioPlaylist.version = 1;
    const json* songs = nullptr;
    if (!ioConversion.Field(inRoot, JsonKeys::kSongs, [&] { songs = &ReadArray(inJson, JsonKeys::kSongs); }))
        return;
    const Place list = inRoot.Member(JsonKeys::kSongs);
    std::vector<JsonData::Song> kept;
    kept.reserve(songs->size());
    for (size_t i = 0; i < songs->size(); ++i)
    {
        const json& songJson = (*songs)[i];
        const Place place = list.Element(i);
        if (ioConversion.Entry(
                place, [&] { return EntryLabel("song", songJson, i); },
                [&] {
                    kept.push_back(
                        {ReadPathComponent(songJson, JsonKeys::kName), ReadInt(songJson, JsonKeys::kIdx), {}});
                }))
            ConvertSongPresets(songJson, kept.back(), place, inLibraryFolder, ioConversion);
    }
    ioPlaylist.songs = std::move(kept);
}

// A user is told of a few parts by name; a long list would only hide the rest of the text.
constexpr size_t kNamedLeftOut = 5;

std::string JoinedLeftOut(const std::vector<std::string>& inLeftOut, size_t inAtMost)
{
    std::string text;
    for (size_t i = 0; i < inLeftOut.size() && i < inAtMost; ++i)
        text += (i > 0 ? "; " : "") + inLeftOut[i];
    if (inLeftOut.size() > inAtMost)
        text += "; and " + std::to_string(inLeftOut.size() - inAtMost) + " more";
    return text;
}

std::string Counted(size_t inCount, const char* inOne, const char* inMany)
{
    return std::to_string(inCount) + " " + (inCount == 1 ? inOne : inMany);
}

template <class Record, class Convert>
std::vector<std::string> Salvage(const LeadingJson& inDocument, Record& ioRecord, Convert&& inConvert)
{
    std::vector<std::string> leftOut;
    Conversion conversion(leftOut, inDocument);
    Record record = ioRecord;
    inConvert(record, Place::Root(&inDocument), conversion);
    conversion.Finish();
    ioRecord = std::move(record);
    return leftOut;
}

} // namespace

namespace JsonData {

void FromJson(const json& inJson, Tag& outTag)
{
    Conversion strict;
    ConvertTag(inJson, outTag, Place::Root(nullptr), strict);
}

void FromJson(const json& inJson, Playlist& outPlaylist, std::string_view inLibraryFolder)
{
    Conversion strict;
    ConvertPlaylist(inJson, outPlaylist, inLibraryFolder, Place::Root(nullptr), strict);
}

std::vector<std::string> SalvageFromJson(const LeadingJson& inDocument, Tag& ioTag,
                                         std::string_view /*inLibraryFolder*/)
{
    return Salvage(inDocument, ioTag,
                   [&](Tag& ioRecord, const Place& inRoot, Conversion& ioConversion)
                   { ConvertTag(inDocument.mJson, ioRecord, inRoot, ioConversion); });
}

std::vector<std::string> SalvageFromJson(const LeadingJson& inDocument, Playlist& ioPlaylist,
                                         std::string_view inLibraryFolder)
{
    return Salvage(inDocument, ioPlaylist,
                   [&](Playlist& ioRecord, const Place& inRoot, Conversion& ioConversion)
                   { ConvertPlaylist(inDocument.mJson, ioRecord, inLibraryFolder, inRoot, ioConversion); });
}

RepairNotice DescribeRepair(const Tag& inRead, const std::string& inName, const std::vector<std::string>& inLeftOut,
                            const std::string& inWhy)
{
    constexpr const char* kTitle = "Damaged Tag File";
    const std::string tag = "The tag \"" + (inRead.display_name.empty() ? inName : inRead.display_name) + "\"";
    if (inLeftOut.empty())
        return {kTitle, tag + " could not be read (" + inWhy + "): it starts again with no presets."};
    const size_t kept = inRead.presets.size();
    return {kTitle, tag + " could not be read whole. Left out: " + JoinedLeftOut(inLeftOut, kNamedLeftOut) + ". " +
                        (kept == 0   ? std::string("No preset of it could be read.")
                         : kept == 1 ? std::string("It keeps the one preset that could be read.")
                                     : "It keeps the " + std::to_string(kept) +
                                           " presets that could be read, in their order.")};
}

RepairNotice DescribeRepair(const Playlist& inRead, const std::string& inName,
                            const std::vector<std::string>& inLeftOut, const std::string& inWhy, size_t inTakenBack)
{
    constexpr const char* kTitle = "Damaged Playlist File";
    const std::string playlist = "The playlist \"" + inName + "\"";
    if (inLeftOut.empty())
        return {kTitle, playlist + " could not be read (" + inWhy +
                            "): it starts again from the presets found in its folders."};
    size_t presets = 0;
    for (const Song& song : inRead.songs)
        presets += song.presets.size();
    const std::string kept = Counted(inRead.songs.size(), "song", "songs") + " and " +
                             Counted(presets, "preset", "presets") + " that could be read";
    if (inTakenBack > 0)
        return {kTitle, playlist + " could not be read whole. Left out: " + JoinedLeftOut(inLeftOut, kNamedLeftOut) +
                            ". It keeps the " + kept + ", and takes back " + Counted(inTakenBack, "preset", "presets") +
                            " in the order your library last held them; the presets found in its folders that it "
                            "no longer lists are added at the end of their songs."};
    return {kTitle, playlist + " could not be read whole. Left out: " + JoinedLeftOut(inLeftOut, kNamedLeftOut) +
                        ". It keeps the " + kept +
                        ", in their order; the presets found in its folders that it no longer "
                        "lists are added at the end of their songs."};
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

namespace {

void CheckJsonLimits(std::string_view inText)
{
    // Refused before parsing: a deep document would be built before any later check could see it.
    // Counted apart, since the parser's callback form takes time that grows with the square of the
    // document's size.
    if (!JsonNestingWithin(inText, static_cast<size_t>(kMaxJsonDepth)))
        throw std::runtime_error("the document is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

// Builds the document from the reader's events, as its own builder does, and keeps what it has when
// the text faults. An array or object still open is the last value of the one around it, so the
// places of the open ones stay valid while they are filled.
class LeadingBuilder : public nlohmann::json_sax<json>
{
public:
    bool null() override { return Value(nullptr, false); }
    bool boolean(bool inValue) override { return Value(inValue, false); }
    bool number_integer(number_integer_t inValue) override { return Value(inValue, true); }
    bool number_unsigned(number_unsigned_t inValue) override { return Value(inValue, true); }
    bool number_float(number_float_t inValue, const string_t& /*inText*/) override { return Value(inValue, true); }
    bool string(string_t& ioValue) override { return Value(std::move(ioValue), false); }
    bool binary(binary_t& ioValue) override { return Value(json::binary(std::move(ioValue)), false); }
    bool start_object(std::size_t /*inSize*/) override { return Open(json::object()); }
    bool key(string_t& ioKey) override
    {
        mKey = std::move(ioKey);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t /*inSize*/) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t inPosition, const std::string& /*inLastToken*/,
                     const json::exception& inError) override
    {
        mFaultPosition = inPosition;
        mFault = inError.what();
        return false;
    }

    LeadingJson Take(std::string_view inText, bool inWhole)
    {
        LeadingJson result;
        result.mWhole = inWhole;
        result.mReadBytes = inText.size();
        if (!inWhole)
        {
            // The reader counts from 1, and one past the end for the end of the text.
            result.mReadBytes = std::min(inText.size(), mFaultPosition > 0 ? mFaultPosition - 1 : 0);
            result.mCutShort = mFaultPosition > inText.size();
            if (!mOpenPointers.empty())
                result.mOpenAt = mOpenPointers.back();
            // A number the end cuts may have lost digits: "12" of 123. One that ends before the end
            // of the text ended where it was written.
            constexpr std::string_view kNumberCharacters = "0123456789+-.eE";
            if (result.mCutShort && mLastWasNumber && !inText.empty() &&
                kNumberCharacters.find(inText.back()) != std::string_view::npos)
                DropLastValue();
        }
        if (!mStarted)
            throw std::runtime_error(mFault);
        result.mJson = std::move(mRoot);
        return result;
    }

private:
    // Where the next value goes.
    json* Slot(std::string* outPointer)
    {
        mLastParent = mOpen.empty() ? nullptr : mOpen.back();
        if (mLastParent == nullptr)
        {
            mStarted = true;
            *outPointer = {};
            return &mRoot;
        }
        if (mLastParent->is_array())
        {
            *outPointer = mOpenPointers.back() + "/" + std::to_string(mLastParent->size());
            mLastParent->push_back(nullptr);
            return &mLastParent->back();
        }
        *outPointer = mOpenPointers.back() + PointerStep(mKey);
        mLastKey = mKey;
        return &(*mLastParent)[mKey];
    }
    bool Value(json inValue, bool inNumber)
    {
        std::string pointer;
        *Slot(&pointer) = std::move(inValue);
        mLastWasNumber = inNumber;
        return true;
    }
    bool Open(json inContainer)
    {
        std::string pointer;
        json* slot = Slot(&pointer);
        *slot = std::move(inContainer);
        mOpen.push_back(slot);
        mOpenPointers.push_back(std::move(pointer));
        mLastWasNumber = false;
        return true;
    }
    bool Close()
    {
        mOpen.pop_back();
        mOpenPointers.pop_back();
        mLastWasNumber = false;
        return true;
    }
    void DropLastValue()
    {
        if (mLastParent == nullptr)
            mStarted = false;
        else if (mLastParent->is_array())
            mLastParent->erase(mLastParent->size() - 1);
        else
            mLastParent->erase(mLastKey);
    }

    json mRoot;
    bool mStarted = false;
    std::vector<json*> mOpen;
    std::vector<std::string> mOpenPointers;
    std::string mKey;
    // The last value's container (null for the document itself) and key.
    json* mLastParent = nullptr;
    std::string mLastKey;
    bool mLastWasNumber = false;
    size_t mFaultPosition = 0;
    std::string mFault = "the text is empty";
};

} // namespace

json ParseJsonText(std::string_view inText)
{
    CheckJsonLimits(inText);
    return json::parse(inText.begin(), inText.end(), nullptr, true, false);
}

LeadingJson ParseLeadingJson(std::string_view inText)
{
    CheckJsonLimits(inText);
    LeadingBuilder builder;
    const bool whole = json::sax_parse(inText.begin(), inText.end(), &builder, json::input_format_t::json, true, false);
    return builder.Take(inText, whole);
}

bool WriteJsonFile(const std::string& inPath, const json& inJson)
{
    if (!fs::path(inPath).is_absolute())
    {
        CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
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
        CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                            "[INVALID JSON] The json data is not valid ", inPath, inError.what());
        return false;
    }
    std::error_code error;
    if (!fs::exists(fs::symlink_status(inPath, error)))
        fs::create_directories(fs::path(inPath).parent_path(), error);
    int writeError = 0;
    if (WriteFileThroughTemporary(inPath, text, {}, &writeError))
    {
        // The folder is not listed otherwise: what an interrupted write of the file left goes now.
        DropStaleTemporariesOf(inPath);
        return true;
    }
    CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                        "Could not write ", inPath, ": ", std::strerror(writeError));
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

template <class T> void JsonFile<T>::ParseJsonFile()
{
    mLeftOut.clear();
    mRepair = {};
    mReadFailure.clear();
    LeadingJson document;
    std::string why;
    mReadState = ReadDocument(document, why);
    if (mReadState == JsonReadState::kReadFailed)
        mReadFailure = why;
    if (mReadState == JsonReadState::kRead)
    {
        try
        {
            T data;
            JsonData::FromJson(document.mJson, data, mLibraryFolder);
            mData = std::move(data);
            return;
        }
        catch (const std::exception& inError)
        {
            why = inError.what();
            LogInvalid();
            mReadState = JsonReadState::kInvalid;
        }
    }
    if (mReadState == JsonReadState::kInvalid || mReadState == JsonReadState::kSalvaged)
    {
        const JsonReadState nothingRead = document.mWhole ? JsonReadState::kInvalid : JsonReadState::kUnreadable;
        try
        {
            T data = mData;
            std::vector<std::string> leftOut = JsonData::SalvageFromJson(document, data, mLibraryFolder);
            // Parts that only repeat what the record held save nothing of the file.
            if (data == mData)
                mReadState = nothingRead;
            else
            {
                mData = std::move(data);
                mLeftOut = std::move(leftOut);
                mReadState = JsonReadState::kSalvaged;
            }
        }
        catch (const std::exception& inError)
        {
            why = inError.what();
            mReadState = nothingRead;
        }
    }
    if (mReadState == JsonReadState::kUnreadable || mReadState == JsonReadState::kInvalid ||
        mReadState == JsonReadState::kSalvaged)
        mRepair = JsonData::DescribeRepair(mData, mName, mLeftOut, why);
}

template <class T> JsonReadState JsonFile<T>::ReadDocument(LeadingJson& outDocument, std::string& outWhy) const
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(mPath, error);
    if (status.type() == fs::file_type::not_found)
        return JsonReadState::kNoFile;
    // A folder the system cannot look into says nothing of the file: it may well be there.
    if (error)
        return ReadFailed(error.message(), outWhy);
    const fs::file_status target = fs::status(mPath, error);
    if (target.type() == fs::file_type::not_found)
    {
        outWhy = "the link leads to no file";
        LogInvalid();
        return JsonReadState::kUnreadable;
    }
    std::string text;
    int readError = 0;
    if (ReadWholeFile(mPath, text, &readError) == FileReadResult::kFailed)
        return ReadFailed(readError != 0 ? std::strerror(readError) : "the read stopped early", outWhy);
    try
    {
        outDocument.mJson = ParseJsonText(text);
        outDocument.mWhole = true;
        outDocument.mReadBytes = text.size();
        return JsonReadState::kRead;
    }
    catch (const std::exception& inError)
    {
        LogInvalid();
        // Said to the user in plain words; the depth limit's own are.
        outWhy = text.empty()                                                ? "the file is empty"
                 : dynamic_cast<const json::exception*>(&inError) != nullptr ? "the file is not valid JSON"
                                                                             : inError.what();
    }
    // A damaged text still holds what comes before its fault.
    try
    {
        outDocument = ParseLeadingJson(text);
        return JsonReadState::kSalvaged;
    }
    catch (const std::exception&)
    {
        return JsonReadState::kUnreadable;
    }
}

template <class T> void JsonFile<T>::LogInvalid() const
{
    CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "ParseJsonFile",
                                        "[INVALID JSON] The json file is not valid ", mPath);
}

template <class T> JsonReadState JsonFile<T>::ReadFailed(std::string_view inWhy, std::string& outWhy) const
{
    LogInvalid();
    outWhy = inWhy;
    return JsonReadState::kReadFailed;
}

template <class T> bool JsonFile<T>::RefuseAfterFailedRead() const
{
    if (mReadState != JsonReadState::kReadFailed)
        return false;
    CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                        "Not saved: ", mPath, " could not be read (", mReadFailure,
                                        "), so what it holds is not known; it is left as it is");
    return true;
}

template <class T> bool JsonFile<T>::SerializeJsonFile(const std::string& inPath, const T& inData)
{
    if (inPath != mPath)
        return WriteJsonFile(inPath, JsonData::ToJson(inData));
    const JsonReadState read = mReadState;
    std::string aside;
    if (RefuseAfterFailedRead() || !PreserveInvalidFile(aside))
        return false;
    if (WriteJsonFile(inPath, JsonData::ToJson(inData)))
    {
        if (!aside.empty())
            TellRepair(aside);
        return true;
    }
    // No record took its place: the file goes back as it was, for the next object to read again.
    std::error_code error;
    if (!aside.empty() && IsClearlyAbsent(mPath))
        fs::rename(aside, mPath, error);
    if (!aside.empty() && !error && !IsClearlyAbsent(mPath))
    {
        VLOG_AT(kCategory, CLog::kWarning, "The invalid file ", mPath, " is back in its place");
        mReadState = read;
    }
    return false;
}

template <class T> bool JsonFile<T>::PreserveInvalidFile(std::string& outAside)
{
    outAside.clear();
    if (mReadState != JsonReadState::kUnreadable && mReadState != JsonReadState::kInvalid &&
        mReadState != JsonReadState::kSalvaged)
        return true;
    std::error_code error;
    outAside = SetFileAside(mPath, mPath + ".invalid", error);
    if (error)
    {
        CLog::GetInstance().LogWithLocation(kCategory, CLog::kError, VELMORA_FILE, __LINE__, "SerializeJsonFile",
                                            "Not saved: the invalid file ", mPath,
                                            " could not be moved aside: ", error.message());
        return false;
    }
    if (!outAside.empty())
        VLOG_AT(kCategory, CLog::kWarning, "The invalid file ", mPath, " is kept as ", outAside,
                mLeftOut.empty() ? std::string() : "; left out: " + JoinedLeftOut(mLeftOut, mLeftOut.size()));
    mReadState = JsonReadState::kNoFile;
    return true;
}

template <class T> void JsonFile<T>::TellRepair(const std::string& inAside) const
{
    if (mController == nullptr || mRepair.mText.empty())
        return;
    const fs::path aside(inAside);
    mController->TellFromAnyThread({mRepair.mTitle, mRepair.mText + " The file as it was is kept as \"" +
                                                        aside.filename().string() + "\" in " +
                                                        aside.parent_path().string() + "."});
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
