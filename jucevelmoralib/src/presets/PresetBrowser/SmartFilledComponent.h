#pragma once

// The filter tiles the browser's filter controllers fill: the face the controllers see of a tile
// row, over the tile, and the tile whose names and selection live in its controller once one is
// bound (without one it behaves as the plain tile). Message thread only.

#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"
#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// A tile as the controllers' view: their calls map onto the tile's own operations.
class SmartFilledView : public SimpleFilledComponent, public ISmartFilledView
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;

    void SetItems(const std::vector<std::string>& inNames, bool /*inFirst*/, bool /*inSecond*/) override
    {
        SetNames(inNames, 0, true);
    }
    void UpdateTile(int inIndex) override
    {
        if (inIndex >= 0 && static_cast<size_t>(inIndex) < mItems.size())
            RefreshItem(static_cast<size_t>(inIndex));
    }
    void HighlightTile(int inIndex) override { HighlightItem(inIndex); }
    void ScrollToTile(int inIndex) override { ScrollToItem(inIndex); }
    std::string GetItemImagePath(const std::string& inName) override
    {
        return GetImagePathForName(inName, false, true);
    }
    std::string GetImageFolder() const override;
    void SetExpanded(bool /*inExpanded*/) override {}
    void SetVisible(bool inVisible) override { setVisible(inVisible); }
    bool AcceptsLayoutUpdates() const override { return true; }
    void SetOnlyActiveTiles(bool inOnlyActive) override { SetShowOnlySelected(inOnlyActive); }
    int GetTileCount() const override { return static_cast<int>(GetItemCount()); }
    void ResizeToPreferredSize() override { Relayout(); }
    void SetController(SmartFilledController* /*inController*/) override {}
    std::string GetComponentName() const override { return getName().toStdString(); }
    void RemoveFromParent() override
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent(this);
    }
};

// Also what the active-filter list reads of a category's row.
class SmartFilledComponent : public SmartFilledView, public IFilterLabelSource
{
public:
    // The creator of "smartfilledcomponent".
    static std::unique_ptr<SmartFilledComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                        DeclarativeUI::SShared& ioShared);

    using SmartFilledView::SmartFilledView;
    ~SmartFilledComponent() override;

    void SetController(SmartFilledController* inController) override
    {
        mController = inController;
        mControllerLifetime = inController != nullptr ? inController->GetLifetime() : std::weak_ptr<const void>();
    }
    // None once the bound controller went: the tile then acts as the plain tile.
    SmartFilledController* GetController() const noexcept
    {
        return mControllerLifetime.expired() ? nullptr : mController;
    }
    // Applies "default-selected" through the controller, then lays the tile out.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetAllNames() const override;
    bool IsNameKnown(const std::string& inName) const override;
    bool IsNameSelected(const std::string& inName) const override;
    void SelectName(int inState, const std::string& inName, bool inAdditive, bool inNotify) override;
    // With a controller, an empty name is toggled there first (a fresh selection unless additive),
    // then each name is selected in turn.
    void SelectNames(const std::vector<std::string>& inNames, bool inAdditive, bool inNotify) override;
    // With a controller: a new name is known and selected there, and every view shows it.
    void AddName(const std::string& inName) override;
    // With a controller its selection is emptied, re-filtering on request.
    void ClearSelection(bool inRefilter) override;
    // The controller's highlighted item takes the hover colour.
    juce::Colour GetItemColour(size_t inIndex, bool inSelected) const override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    std::vector<std::string> GetChosenLabels() const override { return GetSelectedNames(); }
    std::vector<std::string> GetAllLabels() const override { return GetAllNames(); }
    bool IsLabelChosen(const std::string& inLabel) const override { return IsNameSelected(inLabel); }
    bool IsLabelDisabled(const std::string& inLabel) const override { return IsNameDisabled(inLabel); }

    // A click on an item of a bound tile ends with the browser's result list taking the focus.
    bool mFocusResultsAfterClick = false;

private:
    // A click on a preview tile: the controller shows the item's description beside it.
    void ShowItemPreview(SmartFilledController& ioController, EditableButton* inItem);

    SmartFilledController* mController = nullptr;
    std::weak_ptr<const void> mControllerLifetime;
};

// A tile whose last item is the " + " chip: typing into it adds the typed name and selects it.
class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    // The creator of "editablesmartfilledcomponent".
    static std::unique_ptr<EditableSmartFilledComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                DeclarativeUI::SShared& ioShared);

    EditableSmartFilledComponent(const std::string& inName, const SFilledComponentData& inData, int inEditWidth,
                                 juce::Colour inEditTextColour);

    void onSmartComponentToggled(DeclarativeUI::SmartComponent* inComponent) override;
    int GetEditWidth() const noexcept { return mEditWidth; }

private:
    juce::Colour mEditTextColour;
};

} // namespace Velmora::JuceVelmoraLib
