#pragma once

// "sclist": the children named <list>_Item_1, <list>_Item_2 ... as a selectable list: single, range
// (shift) and toggle (command) selection, arrow and page keys, a highlight colour, optional stacking
// of the rows, and the signals "SCList_LastActive" and "SCList_CleanItem". Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    SCList(const std::string& inName, bool inWantsKeyboardFocus);
    ~SCList() override;

    static std::unique_ptr<SCList> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                          DeclarativeUI::SShared& ioShared);

    bool keyStateChanged(bool inIsKeyDown) override;
    // The arrow and page keys' logic (the key codes of juce::KeyPress); false for another key.
    bool HandleNavigationKey(int inKeyCode);
    void InitAfterBuild() override { CollectItems(); }
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    // The click logic with the event's modifiers.
    void Click(DeclarativeUI::SmartComponent* inComponent, juce::ModifierKeys inModifiers);
    void onSmartComponentResized(DeclarativeUI::SmartComponent* inComponent) override;
    bool onSmartComponentVisibilityChangeRequested(DeclarativeUI::SmartComponent* inComponent, bool inWanted) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // Indices outside the rows are ignored.
    virtual void SelectItem(int inIndex, bool inNotify);
    virtual void ClearSelection();
    void ReorganizeToFit(int inFirst);
    void CollectItems();

    int GetLastActiveIndex() const noexcept { return mLastActiveIndex; }
    const std::vector<int>& GetSelectedIndices() const noexcept { return mSelectedIndices; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetRows() const noexcept { return mRows; }
    size_t GetVisibleRowCount() const noexcept { return mVisibleRowCount; }

    bool mFitOnChildResize = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    int mToggleMode = 1;
    void SetActiveColour(uint32_t inArgb) noexcept
    {
        mActiveColour = inArgb;
        mColourSelection = inArgb != 0;
    }

private:
    bool IsSelected(int inIndex) const;
    void Recolour(int inIndex, uint32_t inArgb);
    void EmitLastActive() { mLastActive(getName().toStdString(), mLastActiveIndex); }
    int RowIndexOf(const DeclarativeUI::SmartComponent* inComponent) const;

    int mLastActiveIndex = -1;
    std::vector<int> mSelectedIndices;
    bool mRestacking = false;
    uint32_t mActiveColour = 0;
    uint32_t mRestoreColour = 0;
    size_t mVisibleRowCount = 0;
    bool mColourSelection = false;
    std::vector<DeclarativeUI::SmartComponent*> mRows;
    std::vector<DeclarativeUI::SmartComponent*> mCleanButtons;
    boost::signals2::signal<void(const std::string&, int)> mLastActive;
    boost::signals2::signal<void(const std::string&, int)> mCleanItem;
};

} // namespace Velmora::JuceVelmoraLib
