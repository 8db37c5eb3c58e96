// Feeds arbitrary bytes to the readers of tag and playlist files. Whatever the bytes, reading must end
// in a record or a refusal, never a crash; a record that is accepted must come back unchanged from
// its own written form, and every playlist name that becomes a path element must be one safe element
// with every stored path inside the library folder. A damaged text goes to the reader of its leading
// part, whose document must hold only values the text holds, and to the salvaging conversions, whose
// records keep the same rules; a whole text cut anywhere must give a part of its own document.

#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Velmora::JuceVelmoraLib;
using Velmora::IsSafePathElement;
using Velmora::Fuzz::Check;

constexpr std::string_view kLibrary = "/library";

// Whether every value of inPart is in inWhole at the same place: an object's members among its
// members, an array's elements its first ones, a scalar equal.
bool IsPartOf(const nlohmann::json& inPart, const nlohmann::json& inWhole)
{
    if (inPart.is_object() && inWhole.is_object())
    {
        for (auto member = inPart.begin(); member != inPart.end(); ++member)
        {
            const auto found = inWhole.find(member.key());
            if (found == inWhole.end() || !IsPartOf(member.value(), *found))
                return false;
        }
        return true;
    }
    if (inPart.is_array() && inWhole.is_array())
    {
        if (inPart.size() > inWhole.size())
            return false;
        for (size_t i = 0; i < inPart.size(); ++i)
            if (!IsPartOf(inPart[i], inWhole[i]))
                return false;
        return true;
    }
    return inPart == inWhole;
}

// Whether an object of the text names a key twice: the later value replaces the earlier, so a cut
// between them gives a value the whole document does not hold.
class RepeatedKeys : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        mKeys.emplace_back();
        return true;
    }
    bool key(string_t& inKey) override
    {
        mRepeated = mRepeated || !mKeys.back().insert(inKey).second;
        return true;
    }
    bool end_object() override
    {
        mKeys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

    static bool In(std::string_view inText)
    {
        RepeatedKeys keys;
        nlohmann::json::sax_parse(inText.begin(), inText.end(), &keys);
        return keys.mRepeated;
    }

private:
    std::vector<std::set<std::string>> mKeys;
    bool mRepeated = false;
};

void CheckPlaylistNames(const JsonData::Playlist& inPlaylist)
{
    for (const JsonData::Song& song : inPlaylist.songs)
    {
        Check(IsSafePathElement(song.name));
        for (const JsonData::SongPreset& entry : song.presets)
            Check(IsSafePathElement(entry.name) && IsSafePathElement(entry.uuid) && entry.path.starts_with('/'));
    }
}

template <class Record> void RoundTrip(const Record& inRecord);

// What the salvaging conversions make of a document: records under the same rules as a whole read.
void Salvage(const LeadingJson& inDocument)
{
    try
    {
        JsonData::Tag tag;
        JsonData::SalvageFromJson(inDocument, tag, kLibrary);
        tag.version = 1;
        RoundTrip(tag);
    }
    catch (const std::exception&)
    {
        Check(!inDocument.mJson.is_object()); // only a document that is no object is refused
    }
    try
    {
        JsonData::Playlist playlist;
        const std::vector<std::string> leftOut = JsonData::SalvageFromJson(inDocument, playlist, kLibrary);
        Check(inDocument.mWhole || !leftOut.empty()); // the lost end of a damaged text is told
        CheckPlaylistNames(playlist);
        RoundTrip(playlist);
    }
    catch (const std::exception&)
    {
        Check(!inDocument.mJson.is_object());
    }
}

template <class Record> void RoundTrip(const Record& inRecord)
{
    std::string text;
    try
    {
        text = JsonData::ToJson(inRecord).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    }
    catch (const nlohmann::json::type_error&)
    {
        return; // a text that is not UTF-8 is refused on writing
    }
    Record again;
    try
    {
        JsonData::FromJson(ParseJsonText(text), again, kLibrary);
    }
    catch (...)
    {
        Check(false); // what was written must read again
    }
    Check(again == inRecord);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    nlohmann::json json;
    try
    {
        json = ParseJsonText(text);
    }
    catch (const std::exception&)
    {
        try
        {
            const LeadingJson leading = ParseLeadingJson(text);
            Check(!leading.mWhole && leading.mReadBytes <= text.size());
            Salvage(leading);
        }
        catch (const std::exception&)
        {
            // Nothing before the fault, or past the limits.
        }
        return 0;
    }
    // A whole text cut short, at a place the input chooses, gives only what the text holds (a
    // number cut may still read whole, as a shorter one).
    if (inSize > 1)
    {
        const size_t cut = (static_cast<size_t>(inData[0]) * 131u + inData[inSize - 1]) % inSize;
        try
        {
            const LeadingJson leading = ParseLeadingJson(text.substr(0, cut));
            Check(leading.mWhole || leading.mReadBytes <= cut);
            Check((leading.mWhole && json.is_number()) || RepeatedKeys::In(text) || IsPartOf(leading.mJson, json));
            Salvage(leading);
        }
        catch (const std::exception&)
        {
        }
    }
    // A whole document that converts reads the same through the salvaging conversions, nothing left out.
    const LeadingJson whole{json, inSize, true, false, std::nullopt};
    Salvage(whole);
    try
    {
        JsonData::Tag tag;
        JsonData::FromJson(json, tag);
        JsonData::Tag salvaged;
        Check(JsonData::SalvageFromJson(whole, salvaged, kLibrary).empty() && salvaged == tag);
        tag.version = 1; // always written as 1
        RoundTrip(tag);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        JsonData::Playlist playlist;
        JsonData::FromJson(json, playlist, kLibrary);
        JsonData::Playlist salvaged;
        Check(JsonData::SalvageFromJson(whole, salvaged, kLibrary).empty() && salvaged == playlist);
        CheckPlaylistNames(playlist);
        RoundTrip(playlist);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
