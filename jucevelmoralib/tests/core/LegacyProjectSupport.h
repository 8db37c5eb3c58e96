#pragma once

// Older playlist projects made in the tests: "plugin.concert.xml" texts, preset files of the product
// and the ".zplst" archives that hold a bundle of them.

#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// The bytes of a preset file of the product's instrument named inName.
inline std::string LegacyPresetBytes(const std::string& inName)
{
    Velmora::Testing::TempFolder folder("legacy-preset");
    const std::string path = (folder.Path() / "Mine" / inName).string();
    PresetData preset;
    preset.mId = PresetDataId(inName, "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    EXPECT_TRUE(WritePresetFile(path, preset)) << path;
    return ReadFileToString(path);
}

// A legacy playlist of the concert file: its name and its "preset" elements' attributes.
struct LegacyPlaylistSpec
{
    std::string name;
    std::vector<std::string> presetAttributes; // e.g. R"(path="Pad")"
};

inline std::string ConcertXml(const std::vector<LegacyPlaylistSpec>& inPlaylists)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n";
    for (const LegacyPlaylistSpec& playlist : inPlaylists)
    {
        xml += "  <playlist name=\"" + playlist.name + "\" notes=\"n\">\n";
        for (const std::string& attributes : playlist.presetAttributes)
            xml += "    <preset " + attributes + "/>\n";
        xml += "  </playlist>\n";
    }
    return xml + "</rootnode>\n";
}

// An archive whose one bundle folder inBundle holds "Playlist/plugin.concert.xml" and the files given
// by their path below "Playlist".
inline std::string LegacyArchive(const std::string& inBundle, const std::string& inXml,
                                 const std::vector<std::pair<std::string, std::string>>& inFiles)
{
    std::vector<ZipTool::Testing::RawEntry> entries;
    entries.emplace_back(inBundle + "/Playlist/plugin.concert.xml", inXml);
    for (const auto& [path, bytes] : inFiles)
        entries.emplace_back(inBundle + "/Playlist/" + path, bytes);
    return ZipTool::Testing::MakeRawZip(entries);
}

// The usual project: "Verse" with Pad and Lead (Lead's copy named "Lead Copy"), "Chorus" with Bass.
inline std::string GigArchive(const std::string& inBundle)
{
    const std::string xml = ConcertXml(
        {{"Verse", {R"(path="Pad")", R"(path="sub/Lead" name="Lead Copy")"}}, {"Chorus", {R"(path="Bass")"}}});
    return LegacyArchive(inBundle, xml,
                         {{"Verse/Pad", LegacyPresetBytes("Pad")},
                          {"Verse/sub/Lead", LegacyPresetBytes("Lead")},
                          {"Chorus/Bass", LegacyPresetBytes("Bass")}});
}

// Every file and folder below the folder with its size, to tell that nothing changed there.
inline std::vector<std::string> TreeListing(const std::filesystem::path& inFolder)
{
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inFolder))
        listing.push_back(entry.path().lexically_relative(inFolder).string() +
                          (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : std::string("/")));
    std::sort(listing.begin(), listing.end());
    return listing;
}

} // namespace Velmora::JuceVelmoraLib::Testing
