#pragma once

// The strip of active filters: one chip per active filter, each with its delete button; a click on
// a chip removes its filter. It is the view the browser controller's active-filter list fills.
// Message thread only.

#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ActiveFilterList;
class ActiveFiltersComponent;

// What screen readers hear of the active filters: "Currently N Active filters : " and each distinct
// chip name, sorted, followed by ", "; "Currently no active filters." without a strip or a chip.
std::string DescribeActiveFilters(const ActiveFiltersComponent* inStrip);

class ActiveFiltersComponent : public SmartFilledView
{
public:
    // The creator of "activefilterscomponent".
    static std::unique_ptr<ActiveFiltersComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                          DeclarativeUI::SShared& ioShared);

    ActiveFiltersComponent(const std::string& inName, const SFilledComponentData& inData);

    void SetActiveFilterList(ActiveFilterList* inList) override { mActiveFilters = inList; }
    ActiveFilterList* GetActiveFilters() const noexcept { return mActiveFilters; }

    // Every chip stands for an active filter.
    bool IsNameSelected(const std::string& /*inName*/) const override { return true; }
    // Tab, and an arrow past either end of the chips, close the filter panels and go to the search bar.
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    void onSmartComponentFocusLost(DeclarativeUI::SmartComponent* inComponent) override;
    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void Relayout() override;

private:
    ActiveFilterList* mActiveFilters = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
