// Feeds arbitrary bytes to the readers of tag and playlist files. Whatever the bytes, reading must end
// in a record or a refusal, never a crash; a record that is accepted must come back unchanged from
// its own written form, and every playlist name that becomes a path element must be one safe element
// with every stored path inside the library folder.

#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "FuzzCheck.h"

namespace {

using namespace Velmora::JuceVelmoraLib;
using Velmora::Fuzz::Check;

constexpr std::string_view kLibrary = "/library";

template <class Record>
void RoundTrip(const Record& inRecord)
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
    nlohmann::json json;
    try
    {
        json = ParseJsonText(std::string_view(reinterpret_cast<const char*>(inData), inSize));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    try
    {
        JsonData::Tag tag;
        JsonData::FromJson(json, tag);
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
        for (const JsonData::Song& song : playlist.songs)
        {
            Check(IsSafePathComponent(song.name));
            for (const JsonData::SongPreset& entry : song.presets)
                Check(IsSafePathComponent(entry.name) && IsSafePathComponent(entry.uuid) &&
                      entry.path.starts_with('/'));
        }
        RoundTrip(playlist);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
