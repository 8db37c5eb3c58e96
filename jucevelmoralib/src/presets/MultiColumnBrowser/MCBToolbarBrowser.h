#pragma once

// The preset toolbar's chooser: a first column of groups ("All", "Filter", the types and subtypes) and
// the presets of the chosen group. A pick makes the preset current and brings the preset browser's
// filters in line with its group. Message thread only.

#include "jucevelmoralib/src/core/MultiColumnBrowser/MCBPresetTypeTree.h"
#include "jucevelmoralib/src/presets/MultiColumnBrowser/MCBBrowserCore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// What the chooser asks of the preset browser controller and the preset manager.
class IMCBPresetSource
{
public:
    virtual ~IMCBPresetSource() = default;

    // False while the preset browser controller does not exist yet.
    virtual bool HasController() const = 0;

    virtual PresetDataId GetCurrentPreset() const = 0;
    // The preset manager's current part, from 1; 0 for none.
    virtual int32_t GetCurrentPart() const = 0;
    virtual std::vector<PresetDataId> GetPresets(int32_t inMode, int32_t inInstrumentKey) = 0;
    virtual std::vector<std::string> GetTypeNames(int32_t inMode, int32_t inInstrumentKey) = 0;
    // The rows of the current result list and their file paths, in result order.
    virtual std::vector<PresetDataId> GetResults() const = 0;
    virtual bool ResultsHoldPath(const std::string& inPath) const = 0;
    virtual std::vector<std::string> GetSelectedTypes() const = 0;
    virtual bool IsFilterSelectionSimple() const = 0;
    virtual bool HasActiveFilters() const = 0;
    // 0 every preset, 1 liked presets, 2 a tag, 3 the user's banks.
    virtual int32_t GetBrowsingScope() const = 0;
    virtual std::string GetPresetFilePath(const PresetDataId& inPreset) = 0;
    // Clears the selected result and every filter, then selects the result of that path.
    virtual void ResetFiltersAndSelect(const std::string& inPath) = 0;
    virtual void SetTypeFilter(const std::string& inType) = 0;
    virtual void SetSubtypeFilter(const std::string& inSubtype) = 0;
    // Recollects the active filters and recomputes the results.
    virtual void RefreshResults() = 0;
    // Makes the preset current (no result row) and tells a linked toolbar to load it.
    virtual void MakeCurrent(const PresetDataId& inPreset, const std::string& inPath) = 0;
};

class IPresetManager;
class PresetBrowserController;

// The source over the preset manager and its preset browser controller.
class MCBControllerPresetSource : public IMCBPresetSource
{
public:
    explicit MCBControllerPresetSource(IPresetManager& inManager) : mManager(inManager) {}

    bool HasController() const override;
    PresetDataId GetCurrentPreset() const override;
    int32_t GetCurrentPart() const override;
    std::vector<PresetDataId> GetPresets(int32_t inMode, int32_t inInstrumentKey) override;
    std::vector<std::string> GetTypeNames(int32_t inMode, int32_t inInstrumentKey) override;
    std::vector<PresetDataId> GetResults() const override;
    bool ResultsHoldPath(const std::string& inPath) const override;
    std::vector<std::string> GetSelectedTypes() const override;
    bool IsFilterSelectionSimple() const override;
    bool HasActiveFilters() const override;
    int32_t GetBrowsingScope() const override;
    std::string GetPresetFilePath(const PresetDataId& inPreset) override;
    void ResetFiltersAndSelect(const std::string& inPath) override;
    void SetTypeFilter(const std::string& inType) override;
    void SetSubtypeFilter(const std::string& inSubtype) override;
    void RefreshResults() override;
    void MakeCurrent(const PresetDataId& inPreset, const std::string& inPath) override;

private:
    PresetBrowserController& Controller() const;

    IPresetManager& mManager;
};

class MCBToolbarBrowser : public MCBBrowserCore
{
public:
    // Without a source every operation logs and does nothing.
    void SetSource(IMCBPresetSource* inSource) noexcept { mSource = inSource; }
    void SetShowSubtypesForTypes(std::string_view inText)
    {
        mShowSubtypesForTypes = MCBPresetTypes::ParseShowSubtypes(inText);
    }

    // The groups of the current instrument's presets; null (logged) without a controller.
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;
    // The current preset in the group the controller's filters point at; may select a group instead.
    MCBTreeNode* GetDefaultItem() override;
    void SelectItem(MCBTreeNode* inNode, bool inPreSelectOnly, bool inFromNavigation) override;

    const MCBPresetTypes::Query& GetQuery() const noexcept { return mQuery; }
    const std::string& GetLastGroup() const noexcept { return mLastGroup; }

protected:
    // Presets are not deleted from this browser.
    bool DeleteItem(MCBTreeNode&) override { return false; }

private:
    IMCBPresetSource* Source() const;
    std::vector<std::string> GroupNames();
    bool TypeFilterMustFollow(const std::string& inGroup) const;
    void RefillFilterGroup(bool inKeep);

    IMCBPresetSource* mSource = nullptr;
    MCBPresetTypes::Query mQuery;
    std::vector<std::string> mShowSubtypesForTypes;
    std::string mLastGroup;
};

} // namespace Velmora::JuceVelmoraLib
