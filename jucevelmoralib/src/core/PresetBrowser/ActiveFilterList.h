#pragma once

// The preset browser's row of active filter chips: every value chosen in a filter view, in the
// order it was chosen, each able to undo its choice. Message thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ISmartFilledView;
class LumaketController;
class PresetBrowserController;

// What the chip list reads of a filter view (the tile rows of the browser implement it).
class IFilterLabelSource
{
public:
    virtual ~IFilterLabelSource() = default;
    virtual std::vector<std::string> GetChosenLabels() const = 0;
    virtual std::vector<std::string> GetAllLabels() const = 0;
    virtual bool IsLabelChosen(const std::string& inLabel) const = 0;
    // The label's item or one of its parents is disabled.
    virtual bool IsLabelDisabled(const std::string& inLabel) const = 0;
};

// One chip.
struct ActiveFilter
{
    using Deselect = std::function<void(const std::string&, PresetBrowserController*, LumaketController*)>;

    // Categories: 0 variations, 1 types, 2 subtypes, 3 characteristics, 4 banks, 5 store filter,
    // 6 store pack filter, 7 sound designers, 8 artists. Any other throws std::runtime_error
    // "Filter callback not found".
    ActiveFilter(int64_t inCategory, std::string inLabel, PresetBrowserController* inController,
                 LumaketController* inStoreController);

    int64_t category;
    std::string label;
    Deselect deselect;
    PresetBrowserController* controller;
    LumaketController* storeController;
};

class ActiveFilterList
{
public:
    // The owner, the owner as the store controller (or null), and the chip row view; null stops.
    void Connect(PresetBrowserController* inController, LumaketController* inStoreController, ISmartFilledView* inView);

    // Brings the chips in line with every filter view and hands their labels to the view.
    void RefreshActiveFilters();
    void SyncCategory(ISmartFilledView* inView, int64_t inCategory);
    // The rows of one filter that shows a row per group, taken together.
    void SyncCategory(const std::vector<ISmartFilledView*>& inViews, int64_t inCategory);
    // A chip's click calls it with true; nothing for an index outside the list.
    void RemoveAt(size_t inIndex, bool inCallDeselect);

    const std::vector<ActiveFilter>& GetFilters() const noexcept { return mFilters; }
    ISmartFilledView* GetView() const noexcept { return mView; }

private:
    std::vector<ActiveFilter> mFilters;
    PresetBrowserController* mController = nullptr;
    LumaketController* mStoreController = nullptr;
    ISmartFilledView* mView = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
