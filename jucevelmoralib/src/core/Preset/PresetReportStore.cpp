#include "jucevelmoralib/src/core/Preset/PresetReportStore.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace Velmora::JuceVelmoraLib {

PresetCheckResult PresetReportStore::AddFileEntry(int inProblemCode, const std::string& inFilePath)
{
    PresetCheckResult entry;
    entry.mFilePath = inFilePath;
    entry.mProblemCode = inProblemCode;
    mEntries[inProblemCode].push_back(entry);
    return entry;
}

PresetCheckResult PresetReportStore::AddPresetEntry(int inProblemCode, const std::string& inFilePath,
                                                    const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    const std::string base =
        mRootFolder + "/" + GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(id.mInstrumentKey, 0)), true);
    PresetCheckResult entry;
    entry.mFilePath = inFilePath;
    entry.mProblemCode = inProblemCode;
    entry.mDisplayPath = GetPresetPath(id, base, id.mFactory);
    entry.mKeyPath = entry.mDisplayPath;
    entry.mPreset = inPreset;
    mEntries[inProblemCode].push_back(entry);
    return entry;
}

PresetCheckResult PresetReportStore::Add(int inKind, const std::string& inMessage, const PresetData& inPreset)
{
    PresetCheckResult entry = AddPresetEntry(inKind, {}, inPreset);
    PresetCheckResult& stored = mEntries[inKind].back();
    stored.mMessage = inMessage;
    stored.mFilePath = stored.mDisplayPath;
    entry.mMessage = stored.mMessage;
    entry.mFilePath = stored.mFilePath;
    return entry;
}

void PresetReportStore::AddWithoutPreset(int inKind, const std::string& inMessage)
{
    AddFileEntry(inKind, {});
    mEntries[inKind].back().mMessage = inMessage;
}

void PresetReportStore::ApplyFix(const PresetCheckResult& inFixed)
{
    if (auto code = mEntries.find(inFixed.mProblemCode); code != mEntries.end())
    {
        auto& entries = code->second;
        const auto match =
            std::find_if(entries.begin(), entries.end(),
                         [&](const PresetCheckResult& inEntry) { return inEntry.mKeyPath == inFixed.mKeyPath; });
        if (match != entries.end())
            entries.erase(match);
        if (entries.empty())
            mEntries.erase(code);
    }
    for (auto& [code, entries] : mEntries)
    {
        if (code == inFixed.mProblemCode)
            continue;
        for (auto& entry : entries)
        {
            if (entry.mKeyPath != inFixed.mKeyPath)
                continue;
            entry.mPreset = inFixed.mPreset;
            entry.mDisplayPath = inFixed.mDisplayPath;
            entry.mKeyPath = inFixed.mDisplayPath;
        }
    }
}

bool ReportParameterOutOfRange(const PresetData& inPreset, PresetReportStore& ioStore, const std::string& inFilePath,
                               const std::string& inParamName)
{
    const auto found = inPreset.mFloatValues.find(inParamName);
    if (found == inPreset.mFloatValues.end())
        return false;
    const float value = found->second;
    constexpr float kStep = 0.00001f;
    if (std::fabs(value) <= kStep || std::fabs(value - 1.0f) <= kStep || (value >= 0.0f && value <= 1.0f))
        return false;
    std::ostringstream text;
    text << inParamName << " " << std::fixed << std::setprecision(6) << value << " in " << inFilePath;
    ioStore.AddPresetEntry(kProblemParameterOutOfRange, text.str(), inPreset);
    return true;
}

} // namespace Velmora::JuceVelmoraLib
