// Feeds arbitrary bytes to the reader of older playlist projects as "plugin.concert.xml", then plans
// the preset copies of what it accepts, with every file counting as a readable preset. Whatever the
// bytes, every playlist and preset name that was kept is one path element, and every planned copy
// reads from inside the bundle's "Playlist" folder and writes inside the project's folder.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/ImportLegacyKesh.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/CLog.h"
#include "basictools/SafeInput.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;
using Velmora::IsSafePathElement;
using Velmora::Fuzz::Check;

fs::path gRoot;

// Every file reads as a preset, so that the containment checks decide alone.
class AcceptingPresetManager : public IPresetManager
{
public:
    bool ReadPresetFile(const std::string& /*inPath*/, PresetData& /*outPreset*/, int /*inOptions*/) override
    {
        return true;
    }
};

bool IsBelow(const fs::path& inPath, const fs::path& inFolder)
{
    const fs::path relative = fs::weakly_canonical(inPath).lexically_relative(fs::weakly_canonical(inFolder));
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    gRoot = Velmora::Fuzz::ScratchFolder("legacyfuzz");
    // A bundle with a few files, one beside it, and a link out of it.
    const fs::path legacy = gRoot / "Bundle.zplst" / "Playlist";
    for (const fs::path& file : {legacy / "A" / "p", legacy / "A" / "sub" / "q", legacy / "B" / "p", gRoot / "outside"})
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    fs::create_symlink(gRoot / "outside", legacy / "A" / "link");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const fs::path xml = gRoot / "Bundle.zplst" / "Playlist" / "plugin.concert.xml";
    std::ofstream(xml, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    std::vector<LegacyPlaylistInfo> playlists;
    if (!ImportLegacyKesh::ParseFromFile(xml.string(), playlists))
    {
        Check(playlists.empty());
        return 0;
    }
    for (const LegacyPlaylistInfo& playlist : playlists)
    {
        Check(IsSafePathElement(playlist.name));
        for (const LegacyPresetInfo& preset : playlist.presets)
            Check(IsSafePathElement(preset.name) && preset.uuid.size() == 19);
    }

    AcceptingPresetManager presetManager;
    ImportLegacyKesh conversion("Project", gRoot / "Presets", &presetManager);
    const std::string legacy = (gRoot / "Bundle.zplst" / "Playlist").string();
    conversion.UpdatePathPresetToMove(playlists, legacy);
    for (const PresetToMove& move : conversion.GetPresetsToMove())
    {
        Check(IsBelow(move.source, legacy));
        Check(!fs::is_symlink(move.source));
        Check(IsBelow(move.destination, conversion.GetProjectFolder()));
        Check(fs::path(move.destination).parent_path() == fs::path(move.destinationFolder));
    }
    return 0;
}
