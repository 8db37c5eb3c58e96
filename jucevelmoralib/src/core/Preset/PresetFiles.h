#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

// Where preset files live and how they are read and written. A preset file is the text archive of one
// PresetData (PresetArchive.h); its name is the preset's name, its folder the bank's, below
// <presets folder>/<instrument>/"Factory" or "User".

// The presets folder, without a trailing "/": the resources' "preset" folder when it exists, else
// "Presets" in the per-user data folder, created when missing ("" when it cannot be). Logs
// "[CONF] Presets located on " and the folder.
std::string GetPresetsFolder();

// The user's default preset: the per-user data folder + "/tmp/defaultpreset.pref" ("" without that
// folder). Only an effect product would name the bank in the file; this product is an instrument.
std::string GetDefaultPresetFilePath(std::string_view inBank);

// root/"Factory" or "User"/bank/name; no leading "/" for an empty root. The bank and the name come from
// outside (files, states, imports), so each must be one path component (IsSinglePathComponent): any
// other gives "" and a warning, which every writer and reader refuses.
std::string GetPresetPath(const PresetDataId& inId, std::string_view inRoot, bool inFactory);

// Read options of the path forms.
inline constexpr int kReadPresetMatchPlace = 1; // the file's name and folder name the preset and bank
inline constexpr int kReadPresetUpgrade = 2;    // bring older records up to date (PresetData::UpgradeVersion)
// A playlist's copy is read as it is: its folders are its song and its identifier
// ("<song>/<uuid>/<name>"), no bank, so the place has nothing to give it.
inline constexpr int kReadPlaylistCopy = kReadPresetUpgrade;

// Reads the stream to its end as one preset archive. Throws on any failure, leaving the preset as it was.
void ReadPresetFile(PresetData& ioPreset, std::istream& inStream);
// Reads a preset file with the options above. Never throws: on failure it logs (for a missing file
// "Could not read preset. File not found: " and the path, else why, as ExplainPresetReadFailure says
// it), leaves a blank record and returns false. With kReadPresetMatchPlace an identity that disagrees
// with the file's place takes the name and bank the place gives, with a warning: the browser and later
// saves then agree with the disk; and a factory preset takes what its editable record keeps (its
// liked flag), so a database filled again from the files gets its likes back.
bool ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions);
// Reads only the identity of a preset file, with the same options and failure rules.
bool ReadPresetId(const std::string& inPath, PresetDataId& outId, int inOptions);
// Why the preset file cannot be read, in words for its user ("the file is empty", "the file is not a
// preset"...); empty when it reads.
std::string ExplainPresetReadFailure(const std::string& inPath);

// Writes the preset to the path, creating missing folders. The text goes to a temporary file beside the
// target, is read back and checked, and only then replaces the target, so a failure leaves an older file
// whole. False, and a logged reason, on any failure.
bool WritePresetFile(const std::string& inPath, const PresetData& inPreset);

// Where a factory preset's editable record lives, derived from the preset's path
// <presets folder>/<instrument>/"Factory"/<bank>/<name>: <presets folder>/"FactoryEdit"/<instrument>/
// "Factory"/<bank>/<name>. Empty for a path of another shape.
std::string GetFactoryEditPath(const std::string& inPresetPath);
// Writes the identity's editable record (its liked flag) there, through a temporary; the factory file is
// never touched. False, and a logged reason, on any failure.
bool WriteFactoryEditRecord(const std::string& inPresetPath, const PresetDataId& inId);
// A factory identity read from the file at inPresetPath takes what that record keeps; nothing without
// a record, or for a preset that is not a factory one. A damaged record is logged and left to the
// next like, which writes it whole.
void ApplyFactoryEditRecord(const std::string& inPresetPath, PresetDataId& ioId);

// Receives the findings of the file checks (the sound-designer result container implements it).
class IPresetFileFindings
{
public:
    virtual ~IPresetFileFindings() = default;
    virtual void AddWithoutPreset(int inKind, const std::string& inMessage) = 0;
};

inline constexpr int kPresetFileNotOpened = 34;     // message: the path
inline constexpr int kPresetFileForeignHeader = 38; // message: path + " : " + the first line

// The record version in a preset file's header (7 for what this system writes), from the first line,
// of which at most 32 characters are reported. -1, and a finding, when the file cannot be opened or does
// not begin with "22 serialization::archive 10 0 "; -1 without a finding when no number follows.
int ReadPresetArchiveVersion(IPresetFileFindings& ioFindings, const std::string& inPath);

} // namespace Velmora::JuceVelmoraLib
