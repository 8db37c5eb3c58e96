#include "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/keyboards/KeyboardPictures.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKeyboardSource = "jucevelmoralib/src/widgets/Keyboard";
constexpr std::string_view kEightPositionsSource = "jucevelmoralib/src/widgets/EightPositionsKeyboard";

// The entries of a folder sorted by name; the listing error is thrown.
std::vector<fs::directory_entry> SortedEntries(const std::string& inFolder)
{
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(inFolder))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& inA, const auto& inB) { return inA.path().filename() < inB.path().filename(); });
    return entries;
}

std::string_view WithoutExtension(std::string_view inName)
{
    const size_t dot = inName.rfind('.');
    return dot == std::string_view::npos ? inName : inName.substr(0, dot);
}

// The notes found must be the "nb-keys" notes from "midi-first" on.
template <class Keys> void CheckKeyCount(const Keys& inKeys, int inMidiFirst, int inNbKeys, std::string_view inSource)
{
    // Compared as numbers: a negative count matches no folder, not even an empty one.
    if (static_cast<long long>(inKeys.size()) != static_cast<long long>(inNbKeys))
        throw CException("Nb keys in xml (" + std::to_string(inNbKeys) + ") is different of nb resources files (" +
                             std::to_string(inKeys.size()) + ")",
                         inSource, __LINE__);
    if (!inKeys.empty() && inKeys.begin()->first != static_cast<unsigned>(inMidiFirst))
        throw CException("Midi Note found in xml (" + std::to_string(inMidiFirst) + ") is not in the file (" +
                             std::to_string(inKeys.begin()->first) + ")",
                         inSource, __LINE__);
}

} // namespace

std::vector<std::string_view> SplitPictureName(std::string_view inName)
{
    std::vector<std::string_view> tokens;
    if (!inName.empty() && inName.front() == '_')
        inName.remove_prefix(1);
    size_t start = 0;
    while (true)
    {
        const size_t next = inName.find('_', start);
        tokens.push_back(inName.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
        if (next == std::string_view::npos)
            break;
        start = next + 1;
    }
    return tokens;
}

int PictureNameNumber(std::string_view inToken)
{
    const std::optional<int> value = WholeNumber<int>::Value(inToken);
    if (!value)
        throw CException("Invalid number in picture name: " + std::string(inToken), kKeyboardSource, __LINE__);
    return *value;
}

void AddKeyPicture(KeyPictureTable& ioTable, std::string_view inFileName, const std::string& inPath, int inMidiFirst,
                   int inNbKeys, float inScaleX)
{
    const auto tokens = SplitPictureName(WithoutExtension(inFileName));
    if (tokens.size() < 5)
        return;
    const auto malformed = [&](std::string_view inForm)
    {
        ioTable.mKeys.clear();
        throw CException("Keyboard bitmap name not well formed : " + std::string(inForm) + " " + inPath,
                         kKeyboardSource, __LINE__);
    };
    if (tokens[0] != "key" || tokens[3] != "bounds")
        malformed("key_up_MIDI_bounds_POSXSTART_POSXEND");
    const int note = PictureNameNumber(tokens[2]);
    if (note < inMidiFirst || static_cast<long long>(note) >= static_cast<long long>(inMidiFirst) + inNbKeys)
        return;
    const bool up = tokens[1] == "up";
    if (!up && tokens[1] != "down")
        malformed("key_up_MIDI_bounds_POSXSTART_POSXEND");
    bool bottom = false;
    if (tokens.size() == 7)
    {
        if (tokens[6] != "top" && tokens[6] != "bottom")
            malformed("key_up_MIDI_bounds_POSXSTART_POSXEND_top");
        bottom = tokens[6] == "bottom";
        if (up)
            ioTable.mSplitKeys = true;
    }
    const int x = static_cast<int>(inScaleX * static_cast<float>(PictureNameNumber(tokens[4])));
    KeyPictures& key = ioTable.mKeys[static_cast<unsigned>(note)];
    if (up)
    {
        (bottom ? key.mUpBottomImage : key.mUpImage) = inPath;
        key.mUpX = x;
    }
    else
    {
        (bottom ? key.mDownBottomImage : key.mDownImage) = inPath;
        key.mDownX = x;
    }
}

KeyPictureTable ReadKeyPictures(const std::string& inFolder, const std::string& inPrefix, int inMidiFirst, int inNbKeys,
                                float inScaleX)
{
    KeyPictureTable table;
    for (const auto& entry : SortedEntries(inFolder))
    {
        std::error_code error;
        if (entry.is_directory(error))
            continue;
        const std::string name = entry.path().filename().string();
        AddKeyPicture(table, name, inPrefix + "/" + name, inMidiFirst, inNbKeys, inScaleX);
    }
    CheckKeyCount(table.mKeys, inMidiFirst, inNbKeys, kKeyboardSource);
    return table;
}

void AddEightPositionPicture(EightPositionPictures& ioKey, std::string_view inFileName, const std::string& inPath)
{
    const auto tokens = SplitPictureName(WithoutExtension(inFileName));
    bool lower = false;
    size_t first = 0;
    if (tokens.size() >= 5 && tokens[1] == "pos" && tokens[3] == "x")
    {
        lower = tokens[0] == "lower";
        first = 2;
    }
    else if (tokens.size() >= 4 && tokens[0] == "pos" && tokens[2] == "x")
        first = 1;
    else
        first = 0;
    const int position = first == 0 ? 0 : PictureNameNumber(tokens[first]);
    // Eight slots per half: any other position is as malformed as a wrong token.
    if (position < 1 || position > 8)
        throw CException("EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " +
                             inPath,
                         kEightPositionsSource, __LINE__);
    const auto index = static_cast<size_t>(position - 1);
    const int x = PictureNameNumber(tokens[first + 2]);
    (lower ? ioKey.mLower : ioKey.mUpper)[index] = inPath;
    ioKey.mX[index] = x;
}

std::map<unsigned, EightPositionPictures> FillMapKeysInfos(const std::string& inFolder, int inMidiFirst, int inNbKeys)
{
    std::map<unsigned, EightPositionPictures> keys;
    for (const auto& entry : SortedEntries(inFolder))
    {
        std::error_code error;
        if (!entry.is_directory(error))
            continue;
        const std::string name = entry.path().filename().string();
        const auto tokens = SplitPictureName(name);
        if (tokens[0] != "key")
        {
            // The line names the scan, as the keyboard's other messages name its operations.
            CLog& log = CLog::GetInstance();
            if (log.IsEnabled("gui", CLog::kError))
                log.LogWithLocation("gui", CLog::kError, VELMORA_FILE, __LINE__, "FillMapKeysInfos",
                                    "Folder found in EightPositionsKeyboard path is not a key : ", name);
            break;
        }
        if (tokens.size() < 2)
            throw CException("EightPositionsKeyboard key folder without a note: " + name, kEightPositionsSource,
                             __LINE__);
        const int note = PictureNameNumber(tokens[1]);
        if (note < inMidiFirst || static_cast<long long>(note) >= static_cast<long long>(inMidiFirst) + inNbKeys)
            continue;
        EightPositionPictures& key = keys[static_cast<unsigned>(note)];
        try
        {
            for (const auto& picture : SortedEntries(entry.path().string()))
                AddEightPositionPicture(key, picture.path().filename().string(), picture.path().string());
        }
        catch (...)
        {
            keys.clear();
            throw;
        }
    }
    CheckKeyCount(keys, inMidiFirst, inNbKeys, kEightPositionsSource);
    return keys;
}

} // namespace Velmora::JuceVelmoraLib
