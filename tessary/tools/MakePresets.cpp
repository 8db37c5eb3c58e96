// Writes the factory content from its text descriptions: each preset with every preset parameter at
// its default, then the values a description names in the units the editor shows, its macros and
// its identity; the colour tags the descriptions give; the playlists they describe.
//
//   tessary_make_presets <contents file> <resources folder> <descriptions> <presets folder> <version>
//
// Below the presets folder: "Tessary V2/Factory/<bank>/<name>", "Shared/Tags/<colour>.json" and
// "Tessary V2/Playlists/<name>/<name>.json" with the playlist's copies beside it. Any unknown
// parameter, item text, tag, preset or malformed line stops the run with its line number, so a
// description never ships half-read.

#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ContentLoader.h"

#include "jucevelmoralib/src/core/Json/PlaylistFile.h"
#include "jucevelmoralib/src/core/Json/TagFile.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Velmora;
using namespace Velmora::WrapperLib;
using JuceVelmoraLib::PresetData;

namespace {

constexpr uint32_t kInstrumentKey = 13;
constexpr std::string_view kInstrumentFolder = "Tessary V2";
constexpr int64_t kFactorySaveTime = 1798761600; // the content's release day: stable files

std::string Trim(std::string_view inText)
{
    const size_t first = inText.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = inText.find_last_not_of(" \t\r");
    return std::string(inText.substr(first, last - first + 1));
}

std::vector<std::string> Split(std::string_view inText, char inSeparator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t at = inText.find(inSeparator, start);
        const std::string part =
            Trim(inText.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (!part.empty())
            parts.push_back(part);
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Writer
{
public:
    explicit Writer(const ParameterDescriptors& inDescriptors) : mDescriptors(inDescriptors) {}

    const ParamDescriptor& Descriptor(const std::string& inName) const
    {
        const std::optional<ParamId> id = mDescriptors.FindParamIdByName(inName);
        if (!id)
            throw Failure("no parameter \"" + inName + "\"");
        return mDescriptors.GetDescriptor(*id);
    }

    ParamId Id(const std::string& inName) const
    {
        Descriptor(inName);
        return *mDescriptors.FindParamIdByName(inName);
    }

    // A shown value ("Saw", "1200", "-6") as the normalised value the preset stores.
    float Normalised(const std::string& inName, const std::string& inShown) const
    {
        const ParamDescriptor& descriptor = Descriptor(inName);
        if (descriptor.mItemList != nullptr)
        {
            const std::vector<std::string>& texts = descriptor.mItemList->mTexts;
            for (size_t i = 0; i < texts.size(); ++i)
                if (texts[i] == inShown)
                    return ItemList::ValueOf(i, texts.size());
            throw Failure("\"" + inShown + "\" is no item of " + inName);
        }
        const std::optional<float> value = WholeNumber<float>::Exact(inShown);
        if (!value)
            throw Failure("\"" + inShown + "\" is no number for " + inName);
        const float normalised = MappingTools::MappedToNormalized(descriptor.mMapping, *value);
        if (!(normalised >= -1e-4f && normalised <= 1.0001f))
            throw Failure("\"" + inShown + "\" is out of the range of " + inName);
        return std::clamp(normalised, 0.0f, 1.0f);
    }

    PresetData Defaults() const
    {
        PresetData preset;
        for (const ParamDescriptor& descriptor : mDescriptors.GetHostDescriptors())
            if ((descriptor.mBehaviourFlags & BehaviourFlag::kSavedInPreset) != 0)
                if (const std::optional<float> value = descriptor.mDefaultValue.TryGetFloat())
                    preset.mFloatValues[descriptor.mName] = *value;
        return preset;
    }

    // "Name | Target low..high | Target low..high": the macro's name and up to eight targets, each
    // swept from low (the macro at 0, also the preset's value) to high.
    // Returns the targets, each given the macro's first value.
    std::vector<std::string> Macro(PresetData& ioPreset, int inMacro, const std::string& inText) const
    {
        const std::vector<std::string> parts = Split(inText, '|');
        if (parts.empty() || parts.size() > 9)
            throw Failure("a macro needs a name and at most eight targets");
        const std::string number = std::to_string(inMacro);
        ioPreset.mStringValues["MacroName" + number] = parts[0];
        std::vector<std::string> targets;
        for (size_t k = 1; k < parts.size(); ++k)
        {
            const size_t blank = parts[k].find(' ');
            const size_t dots = parts[k].find("..");
            if (blank == std::string::npos || dots == std::string::npos || dots < blank)
                throw Failure("a macro target reads \"Name low..high\"");
            const std::string target = parts[k].substr(0, blank);
            const float low = Normalised(target, Trim(parts[k].substr(blank + 1, dots - blank - 1)));
            const float high = Normalised(target, Trim(parts[k].substr(dots + 2)));
            if ((Descriptor(target).mMacroMappingFlags & MacroMappingFlag::kMappable) == 0)
                throw Failure(target + " cannot be a macro target");
            const std::string mapping = "Macro" + number + "_Mapped" + std::to_string(k - 1);
            const ParamDescriptor& slot = Descriptor(mapping);
            std::string bytes(reinterpret_cast<const char*>(slot.mDefaultValue.GetBytes()),
                              slot.mDefaultValue.GetSize());
            if (bytes.size() < sizeof(int32_t))
                bytes.resize(sizeof(int32_t));
            const int32_t id = static_cast<int32_t>(Id(target));
            std::memcpy(bytes.data(), &id, sizeof(id));
            ioPreset.mStringValues[mapping] = bytes;
            // The mapping sweeps from its base (the macro at 0) by its amount, so a falling sweep keeps
            // its direction: the amount reads 0.5 for none, below it for a fall.
            const std::pair<const char*, float> values[] = {
                {"_Base", low}, {"_Min", low}, {"_Max", high}, {"_Amount", (high - low) * 0.5f + 0.5f}};
            for (const auto& [suffix, value] : values)
            {
                Descriptor(mapping + suffix);
                ioPreset.mFloatValues[mapping + suffix] = value;
            }
            ioPreset.mFloatValues[target] = low;
            targets.push_back(target);
        }
        return targets;
    }

private:
    const ParameterDescriptors& mDescriptors;
};

struct Pending
{
    PresetData mPreset;
    // The parameters given a value, by their own line or as a macro's target (whose first value is
    // the preset's): a second value would silently replace the first.
    std::set<std::string> mSet;
    std::vector<std::string> mTags;
    int mLine = 0;
    bool mOpen = false;
};

// What the presets and the playlist blocks add up to.
struct Content
{
    fs::path mRoot;                                             // the presets folder
    std::map<std::string, PresetData> mPresets;                 // name -> preset written
    std::map<std::string, JuceVelmoraLib::JsonData::Tag> mTags; // colour -> its file's record
    int mCount = 0;

    fs::path FactoryFolder() const { return mRoot / kInstrumentFolder / "Factory"; }
};

// A stable identifier of the form the playlists make theirs in ("%%%%-%%%%-%%%%-%%%%", lower-case
// hexadecimal digits), from the text it stands for, so that each build writes the same content.
std::string StableUuid(const std::string& inText)
{
    const uint64_t bits = std::hash<std::string>{}(inText);
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    for (int group = 3; group >= 0; --group)
        text << std::setw(4) << (bits >> (16 * group) & 0xFFFFu) << (group > 0 ? "-" : "");
    return text.str();
}

void AddToTags(Content& ioContent, const PresetData& inPreset, const std::vector<std::string>& inTags)
{
    for (const std::string& colour : inTags)
    {
        const auto found = std::find_if(JuceVelmoraLib::kDefaultTags.begin(), JuceVelmoraLib::kDefaultTags.end(),
                                        [&](const auto& inTag) { return inTag.name == colour; });
        if (found == JuceVelmoraLib::kDefaultTags.end())
            throw Failure("\"" + colour + "\" is no colour tag");
        auto [tag, added] = ioContent.mTags.try_emplace(colour, *found);
        // A hidden tag that gets its first preset is shown, as the tag files show it when a user adds one.
        tag->second.show_in_menu = true;
        tag->second.presets.push_back(
            {inPreset.mId.mName,
             "/" + std::string(kInstrumentFolder) + "/Factory/" + inPreset.mId.mBank + "/" + inPreset.mId.mName,
             static_cast<uint64_t>(kFactorySaveTime)});
    }
}

// "[playlist: Name]" then "song = Name: preset, preset, ...": copies of the presets as a playlist
// keeps them (its own, no longer factory presets, telling where they came from) and its file.
class PlaylistWriter
{
public:
    PlaylistWriter(Content& ioContent, std::string inName) : mContent(ioContent)
    {
        mPlaylist.name = std::move(inName);
        mPlaylist.instrument = kInstrumentFolder;
        if (!IsSafePathElement(mPlaylist.name))
            throw Failure("a playlist name is one path element");
    }

    void AddSong(const std::string& inText)
    {
        const size_t colon = inText.find(':');
        if (colon == std::string::npos)
            throw Failure("a song reads \"Name: preset, preset, ...\"");
        JuceVelmoraLib::JsonData::Song& song = mPlaylist.songs.emplace_back();
        song.name = Trim(inText.substr(0, colon));
        song.idx = static_cast<int>(mPlaylist.songs.size()) - 1;
        for (const std::string& name : Split(inText.substr(colon + 1), ','))
        {
            const auto found = mContent.mPresets.find(name);
            if (found == mContent.mPresets.end())
                throw Failure("no preset \"" + name + "\" above the playlist");
            PresetData copy = found->second;
            // The copy the playlist editor makes of a preset it takes in.
            JuceVelmoraLib::MarkAsPlaylistCopy(copy.mId);
            const std::string uuid = StableUuid(mPlaylist.name + "/" + song.name + "/" + name);
            const std::string stored = "/" + std::string(kInstrumentFolder) + "/Playlists/" + mPlaylist.name + "/" +
                                       song.name + "/" + uuid + "/" + name;
            if (!JuceVelmoraLib::WritePresetFile((mContent.mRoot.string() + stored), copy))
                throw Failure("cannot write the playlist copy " + stored);
            song.presets.push_back({name, uuid, stored, static_cast<int>(song.presets.size())});
        }
    }

    void Finish() const
    {
        const fs::path file =
            mContent.mRoot / kInstrumentFolder / "Playlists" / mPlaylist.name / (mPlaylist.name + ".json");
        if (!JuceVelmoraLib::WriteJsonFile(file.string(), JuceVelmoraLib::JsonData::ToJson(mPlaylist)))
            throw Failure("cannot write " + file.string());
    }

private:
    Content& mContent;
    JuceVelmoraLib::JsonData::Playlist mPlaylist;
};

void Finish(Pending& ioPending, Content& ioContent)
{
    if (!ioPending.mOpen)
        return;
    const JuceVelmoraLib::PresetDataId& id = ioPending.mPreset.mId;
    if (id.mBank.empty() || id.mType.empty() || id.mSoundDesigner.empty() || id.mComment.empty())
        throw Failure("preset \"" + id.mName + "\" (line " + std::to_string(ioPending.mLine) +
                      ") needs a bank, a type, a designer and a description");
    const fs::path file = ioContent.FactoryFolder() / id.mBank / id.mName;
    if (ioContent.mPresets.contains(id.mName))
        throw Failure("preset \"" + id.mName + "\" is described twice");
    if (!JuceVelmoraLib::WritePresetFile(file.string(), ioPending.mPreset))
        throw Failure("cannot write " + file.string());
    AddToTags(ioContent, ioPending.mPreset, ioPending.mTags);
    ioContent.mPresets.emplace(id.mName, ioPending.mPreset);
    ++ioContent.mCount;
    ioPending = Pending();
}

int Run(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: tessary_make_presets <contents file> <resources> <descriptions> <output> <version>\n";
        return 2;
    }
    Resources::GetInstance().AddNewResourcesPath(argv[2]);
    ContentLoader loader(kInstrumentKey, true, {});
    if (loader.Load(argv[1], "Host") != MultiThreadLoader::kSucceeded)
        throw Failure(std::string("cannot load ") + argv[1]);
    const Writer writer(InstrumentParamDescArray::GetInstance().Get(kInstrumentKey));

    Content content;
    content.mRoot = argv[4];
    // Only what this run writes is replaced; the database and the user's files beside it stay.
    std::error_code ignored;
    fs::remove_all(content.FactoryFolder(), ignored);
    fs::remove_all(content.mRoot / kInstrumentFolder / "Playlists", ignored);
    fs::create_directories(content.FactoryFolder());
    std::optional<PlaylistWriter> playlist;

    std::ifstream descriptions(argv[3]);
    if (!descriptions)
        throw Failure(std::string("cannot read ") + argv[3]);
    Pending pending;
    int lineNumber = 0;
    for (std::string line; std::getline(descriptions, line);)
    {
        ++lineNumber;
        const std::string text = Trim(line);
        if (text.empty() || text.starts_with('#'))
            continue;
        try
        {
            if (text.starts_with("[playlist:") && text.ends_with(']'))
            {
                Finish(pending, content);
                if (playlist)
                    playlist->Finish();
                playlist.emplace(content, Trim(text.substr(10, text.size() - 11)));
                continue;
            }
            if (playlist)
            {
                if (!text.starts_with("song ="))
                    throw Failure("a playlist holds only \"song = ...\" lines");
                playlist->AddSong(Trim(text.substr(6)));
                continue;
            }
            if (text.starts_with('[') && text.ends_with(']'))
            {
                Finish(pending, content);
                pending.mPreset = writer.Defaults();
                pending.mLine = lineNumber;
                pending.mOpen = true;
                JuceVelmoraLib::PresetDataId& id = pending.mPreset.mId;
                id.mName = Trim(text.substr(1, text.size() - 2));
                id.mInstrumentKey = static_cast<int32_t>(kInstrumentKey);
                id.mFactory = true;
                id.mInstrumentVersion = argv[5];
                id.mSaveTime = kFactorySaveTime;
                continue;
            }
            if (!pending.mOpen)
                throw Failure("a value before the first [preset]");
            const size_t equals = text.find('=');
            if (equals == std::string::npos)
                throw Failure("a line reads \"key = value\"");
            const std::string key = Trim(text.substr(0, equals));
            const std::string value = Trim(text.substr(equals + 1));
            JuceVelmoraLib::PresetDataId& id = pending.mPreset.mId;
            if (key == "bank")
                id.mBank = value;
            else if (key == "type")
                id.mType = value;
            else if (key == "subtype")
                id.mSubtype = value;
            else if (key == "designer")
                id.mSoundDesigner = value;
            else if (key == "description")
                id.mComment = value;
            else if (key == "tags")
                pending.mTags = Split(value, ',');
            else if (key == "characteristics" || key == "genres" || key == "styles")
            {
                std::string type = key;
                type[0] = static_cast<char>(type[0] - 'a' + 'A');
                id.mCharacteristics[type] = Split(value, ',');
            }
            else if (key.size() == 6 && key.starts_with("macro") && key[5] >= '1' && key[5] <= '4')
            {
                for (const std::string& target : writer.Macro(pending.mPreset, key[5] - '0', value))
                    if (!pending.mSet.insert(target).second)
                        throw Failure(target + " has a value already; a macro's target takes the macro's first value");
            }
            else
            {
                if (!pending.mSet.insert(key).second)
                    throw Failure(key + " has a value already (its own line, or a macro's first value)");
                pending.mPreset.mFloatValues[key] = writer.Normalised(key, value);
            }
        }
        catch (const Failure& e)
        {
            throw Failure(std::string(argv[3]) + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    Finish(pending, content);
    if (playlist)
        playlist->Finish();
    // Every colour tag has its file, the unused ones empty, as a first start would write them.
    for (const auto& tag : JuceVelmoraLib::kDefaultTags)
    {
        const auto found = content.mTags.find(tag.name);
        const fs::path file = content.mRoot / "Shared" / "Tags" / (tag.name + ".json");
        if (!JuceVelmoraLib::WriteJsonFile(
                file.string(), JuceVelmoraLib::JsonData::ToJson(found != content.mTags.end() ? found->second : tag)))
            throw Failure("cannot write " + file.string());
    }
    std::cout << "tessary_make_presets: " << content.mCount << " presets in " << content.FactoryFolder().string()
              << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::cerr << "tessary_make_presets: " << e.what() << "\n";
        return 1;
    }
}
