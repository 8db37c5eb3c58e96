#pragma once

// A preset browser controller as the toolbar's preset chooser sees it: rows, results that follow the
// type filter, and a record of what the chooser asks it to change.

#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

inline PresetDataId Row(const std::string& inName, const std::string& inType, const std::string& inSubtype = "")
{
    PresetDataId row(inName, "Factory", 0);
    row.mType = inType;
    row.mSubtype = inSubtype;
    return row;
}

// Records what the browser asks the controller to change; the results follow the type filter.
class FakeSource : public IMCBPresetSource
{
public:
    bool HasController() const override { return true; }
    PresetDataId GetCurrentPreset() const override { return mCurrent; }
    int32_t GetCurrentPart() const override { return mPart; }
    std::vector<PresetDataId> GetPresets(int32_t inMode, int32_t inInstrumentKey) override
    {
        mCalls.push_back("presets " + std::to_string(inMode) + " " + std::to_string(inInstrumentKey));
        return mRows;
    }
    std::vector<std::string> GetTypeNames(int32_t, int32_t) override { return mTypes; }
    std::vector<PresetDataId> GetResults() const override
    {
        std::vector<PresetDataId> results;
        for (const auto& row : mRows)
            if (mSelectedTypes.empty() || row.mType == mSelectedTypes.front())
                results.push_back(row);
        return results;
    }
    bool ResultsHoldPath(const std::string& inPath) const override
    {
        const auto results = GetResults();
        return std::any_of(results.begin(), results.end(),
                           [&](const PresetDataId& inRow) { return "/p/" + inRow.mName == inPath; });
    }
    std::vector<std::string> GetSelectedTypes() const override { return mSelectedTypes; }
    bool IsFilterSelectionSimple() const override { return mSimple; }
    bool HasActiveFilters() const override { return mActive; }
    int32_t GetBrowsingScope() const override { return mScope; }
    std::string GetPresetFilePath(const PresetDataId& inPreset) override { return "/p/" + inPreset.mName; }
    void ResetFiltersAndSelect(const std::string& inPath) override
    {
        mSelectedTypes.clear();
        mActive = false;
        mCalls.push_back("reset " + inPath);
    }
    void SetTypeFilter(const std::string& inType) override
    {
        mSelectedTypes = {inType};
        mCalls.push_back("type " + inType);
    }
    void SetSubtypeFilter(const std::string& inSubtype) override { mCalls.push_back("subtype " + inSubtype); }
    void RefreshResults() override { mCalls.push_back("refresh"); }
    void MakeCurrent(const PresetDataId& inPreset, const std::string& inPath) override
    {
        mCurrent = inPreset;
        mCalls.push_back("current " + inPath);
    }

    PresetDataId mCurrent = Row("EP", "Keys");
    int32_t mPart = 0;
    std::vector<PresetDataId> mRows{Row("Bass 1", "Bass"), Row("EP", "Keys"), Row("Bass 2", "Bass"),
                                    Row("Odd", "Nothing")};
    std::vector<std::string> mTypes{"Bass", "Keys"};
    std::vector<std::string> mSelectedTypes;
    std::vector<std::string> mCalls;
    bool mSimple = true;
    bool mActive = false;
    int32_t mScope = 0;
};

} // namespace Velmora::JuceVelmoraLib::Testing
