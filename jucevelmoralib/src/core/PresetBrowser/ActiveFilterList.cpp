#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"

#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace {

ActiveFilter::Deselect ToggleOff(SmartFilledController& (*inFilter)(PresetBrowserController&))
{
    return [inFilter](const std::string& inLabel, PresetBrowserController* inController, LumaketController*)
    {
        if (inController != nullptr)
            inFilter(*inController).SelectItem(inLabel, true, true, true);
    };
}

ActiveFilter::Deselect DeselectFor(int64_t inCategory)
{
    switch (inCategory)
    {
    case 0:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mVariationsFilter; });
    case 1:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mTypesFilter; });
    case 2:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mSubtypesFilter; });
    case 3:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mCharacteristicsFilter; });
    case 4:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mBanksFilter; });
    case 5:
        return [](const std::string& inLabel, PresetBrowserController*, LumaketController* inStore)
        {
            if (inStore != nullptr)
                inStore->RemoveStoreFilter(inLabel);
        };
    case 6:
        return [](const std::string& inLabel, PresetBrowserController*, LumaketController* inStore)
        {
            if (inStore != nullptr)
                inStore->RemoveStorePackOfPreset(inLabel);
        };
    case 7:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mDesignersFilter; });
    case 8:
        return ToggleOff([](PresetBrowserController& c) -> SmartFilledController& { return c.mArtistsFilter; });
    default:
        throw std::runtime_error("Filter callback not found");
    }
}

ISmartFilledView* FirstView(const SmartFilledController& inController)
{
    return inController.GetViews().empty() ? nullptr : inController.GetViews().front();
}

} // namespace

ActiveFilter::ActiveFilter(int64_t inCategory, std::string inLabel, PresetBrowserController* inController,
                           LumaketController* inStoreController)
    : category(inCategory),
      label(std::move(inLabel)),
      deselect(DeselectFor(inCategory)),
      controller(inController),
      storeController(inStoreController)
{
}

void ActiveFilterList::Connect(PresetBrowserController* inController, LumaketController* inStoreController,
                               ISmartFilledView* inView)
{
    mController = inController;
    mStoreController = inStoreController;
    mView = inView;
    if (inView != nullptr)
        inView->SetActiveFilterList(this);
}

void ActiveFilterList::RefreshActiveFilters()
{
    if (mController == nullptr)
        return;
    PresetBrowserController& c = *mController;
    SyncCategory(FirstView(c.mTypesFilter), 1);
    // The rows of one filter are brought in line together: each holds only its group's values, so a
    // row taken alone would drop the chips of the others.
    // The subtypes' own row (the chosen types' subtypes) counts with the types' rows: a subtype chosen
    // from the search's suggestions has its chip where the skin shows no row per type.
    std::vector<ISmartFilledView*> rows = c.mSubtypesFilter.GetViews();
    for (const auto& group : c.mSubtypesFilter.GetGroupViews())
        if (std::find(rows.begin(), rows.end(), group.mView) == rows.end())
            rows.push_back(group.mView);
    SyncCategory(rows, 2);
    if (c.mVariationsFilter.mEnabled)
        SyncCategory(FirstView(c.mVariationsFilter), 0);
    rows.clear();
    for (const auto& group : c.mCharacteristicsFilter.GetGroupViews())
        rows.push_back(group.second);
    SyncCategory(rows, 3);
    SyncCategory(FirstView(c.mBanksFilter), 4);
    SyncCategory(FirstView(c.mDesignersFilter), 7);
    SyncCategory(FirstView(c.mArtistsFilter), 8);
    if (mView != nullptr)
    {
        std::vector<std::string> labels;
        labels.reserve(mFilters.size());
        for (const ActiveFilter& filter : mFilters)
            labels.push_back(filter.label);
        mView->SetItems(labels, false, true);
    }
}

void ActiveFilterList::SyncCategory(ISmartFilledView* inView, int64_t inCategory)
{
    SyncCategory(std::vector<ISmartFilledView*>{inView}, inCategory);
}

void ActiveFilterList::SyncCategory(const std::vector<ISmartFilledView*>& inViews, int64_t inCategory)
{
    std::vector<const IFilterLabelSource*> sources;
    for (ISmartFilledView* view : inViews)
        if (const auto* source = dynamic_cast<const IFilterLabelSource*>(view))
            sources.push_back(source);
    if (sources.empty())
        return;
    const auto chosenLabels = [&]
    {
        std::vector<std::string> chosen;
        for (const IFilterLabelSource* source : sources)
            for (std::string& label : source->GetChosenLabels())
                if (std::find(chosen.begin(), chosen.end(), label) == chosen.end())
                    chosen.push_back(std::move(label));
        return chosen;
    };
    // The row that holds the label and has it chosen; none when no row does.
    const auto chosenIn = [&](const std::string& inLabel) -> const IFilterLabelSource*
    {
        for (const IFilterLabelSource* source : sources)
        {
            const std::vector<std::string> all = source->GetAllLabels();
            if (std::find(all.begin(), all.end(), inLabel) != all.end() && source->IsLabelChosen(inLabel))
                return source;
        }
        return nullptr;
    };
    std::vector<std::string> chosen = chosenLabels();
    std::vector<std::string> stale;
    // Deselecting refreshes the list again and may change it under the loop: take the chips first.
    std::vector<ActiveFilter> toDeselect;
    for (const ActiveFilter& filter : mFilters)
    {
        if (filter.category != inCategory)
            continue;
        if (const IFilterLabelSource* source = chosenIn(filter.label); source == nullptr)
            stale.push_back(filter.label);
        else if (source->IsLabelDisabled(filter.label))
            toDeselect.push_back(filter);
    }
    for (const ActiveFilter& filter : toDeselect)
        if (filter.deselect)
            filter.deselect(filter.label, filter.controller, filter.storeController);
    // A value deselected just now is no longer chosen: it must not come back as a new chip.
    if (!toDeselect.empty())
        chosen = chosenLabels();
    // Found again by label: the refresh a deselection ran may have removed or moved chips, and an
    // index taken before it would now name a chip of another filter.
    std::vector<size_t> indices;
    for (size_t i = 0; i < mFilters.size(); ++i)
        if (mFilters[i].category == inCategory &&
            std::find(stale.begin(), stale.end(), mFilters[i].label) != stale.end())
            indices.push_back(i);
    std::sort(indices.rbegin(), indices.rend());
    for (size_t index : indices)
        RemoveAt(index, false);
    for (const std::string& label : chosen)
    {
        const bool known = std::any_of(mFilters.begin(), mFilters.end(),
                                       [&](const ActiveFilter& inFilter)
                                       { return inFilter.category == inCategory && inFilter.label == label; });
        if (!known)
            mFilters.emplace_back(inCategory, label, mController, mStoreController);
    }
}

void ActiveFilterList::RemoveAt(size_t inIndex, bool inCallDeselect)
{
    if (inIndex >= mFilters.size())
        return;
    const std::string label = mFilters[inIndex].label;
    const int64_t category = mFilters[inIndex].category;
    if (inCallDeselect)
    {
        // A copy: the refresh the deselection runs may erase the chip.
        const ActiveFilter chip = mFilters[inIndex];
        if (chip.deselect)
            chip.deselect(chip.label, chip.controller, chip.storeController);
    }
    if (inIndex >= mFilters.size() || mFilters[inIndex].label != label || mFilters[inIndex].category != category)
        return;
    if (mFilters.size() == 1)
    {
        if (mController != nullptr)
            mController->LeaveFilterBrowsingLevel();
        mFilters.clear();
        return;
    }
    mFilters.erase(mFilters.begin() + static_cast<std::ptrdiff_t>(inIndex));
}

} // namespace Velmora::JuceVelmoraLib
