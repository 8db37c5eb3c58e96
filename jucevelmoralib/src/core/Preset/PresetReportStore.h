#pragma once

// The problems the preset checks find, grouped by problem code; each names the preset it concerns.
// Fixing one removes it and brings the other entries of the same preset up to date.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"

#include <map>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetCheckResult
{
    std::string mDisplayPath;
    // Entries of one preset share it; empty for an entry that names only a file.
    std::string mKeyPath;
    std::string mFilePath;
    PresetData mPreset;
    int mProblemCode = 0;
    // What the validator says of the preset (its findings name the problem here).
    std::string mMessage;
};

class PresetReportStore : public IPresetFileFindings
{
public:
    explicit PresetReportStore(std::string inRootFolder = {}) : mRootFolder(std::move(inRootFolder)) {}

    // Each returns a copy of the entry it appended.
    PresetCheckResult AddFileEntry(int inProblemCode, const std::string& inFilePath);
    // Display and key path: where the preset's identity puts its file below the root folder.
    PresetCheckResult AddPresetEntry(int inProblemCode, const std::string& inFilePath, const PresetData& inPreset);
    // Removes the first entry of the fixed code with the same key path (and the code once empty);
    // the preset's entries under other codes take the fixed data and display path.
    void ApplyFix(const PresetCheckResult& inFixed);

    // The validator's findings: one with its message, placed like AddPresetEntry (the file path is the
    // place too), and one without a preset.
    PresetCheckResult Add(int inKind, const std::string& inMessage, const PresetData& inPreset);
    void AddWithoutPreset(int inKind, const std::string& inMessage) override;
    bool IsEmpty() const { return mEntries.empty(); }
    void Clear() { mEntries.clear(); }

    const std::map<int, std::vector<PresetCheckResult>>& GetEntries() const { return mEntries; }
    const std::string& GetRootFolder() const { return mRootFolder; }
    void SetRootFolder(std::string inFolder) { mRootFolder = std::move(inFolder); }

private:
    std::map<int, std::vector<PresetCheckResult>> mEntries;
    std::string mRootFolder;
};

// The validator's check of a normalised parameter: a value of the record outside [0, 1] (beyond a
// rounding step of 0.00001) is reported under code 12 as "<name> <value> in <path>". True when
// reported.
inline constexpr int kProblemParameterOutOfRange = 12;
bool ReportParameterOutOfRange(const PresetData& inPreset, PresetReportStore& ioStore, const std::string& inFilePath,
                               const std::string& inParamName);

} // namespace Velmora::JuceVelmoraLib
