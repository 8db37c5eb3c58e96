#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ButtonControlled;
class Combobox;
class ModulationsCache;
class MultiModulationsCache;
class Slider;

// Shows the modulations that reach one destination of the current matrix, one row per slot of the
// matrix (a source combobox, an amount slider, optionally a second amount slider and a quantize
// button, all children from the description), and offers the first free row's combobox to add a
// modulation. Slots beyond its rows that reach the destination stay as they are, unshown: the
// editor changes no sound by itself. Publishes per destination whether a modulation reaches it.
// Message thread only.
class ModulationsDestPanel : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Row
    {
        int32_t mSlot = -1;
        Combobox* mSource = nullptr;
        uint32_t mOwnParamId = 0xFFFFFFFFu;
        Slider* mAmount = nullptr;
        Slider* mAmountBis = nullptr;
        ButtonControlled* mQuantize = nullptr;
    };

    // Throws a CException without a cache, without an active matrix of at least one slot, or when
    // the matrices' signals cannot be connected.
    ModulationsDestPanel(const std::string& inName, MultiModulationsCache* inCache, int32_t inRowCount);
    ~ModulationsDestPanel() override;

    // The rows, once the children are built; a missing source or amount child throws.
    void RefreshState() override;
    // Destination 1 is shown first.
    void OnAllGuiLoaded(DeclarativeUI::SShared& ioShared);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override { OnAllGuiLoaded(ioShared); }
    // A click on the add row offers the matrix's first empty slot: the menu that opens lists its
    // source, and a pick gives the slot that source and the selected destination.
    void OnClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override
    {
        OnClick(inComponent, inEvent);
    }

    void ReloadFromDestIdx(int32_t inDestination);
    void UpdateDestinationSignals();

    const std::vector<Row>& GetRows() const noexcept { return mRows; }
    int32_t GetSelectedDestination() const noexcept { return mSelectedDestination; }
    int32_t GetPendingSlot() const noexcept { return mPendingSlot; }
    size_t GetDestinationSignalCount() const noexcept { return mDestinationSignals.size(); }

private:
    // Slots.
    void ReloadFromDestIdxSlot(int inDestination);
    void MidiLearnModeChange(int inOn);
    void NotifyParamIdx(int inIndex, int inActive);

    static const DeclarativeUI::SlotRow<ModulationsDestPanel> kSlots[];

    // Once the add row's pick has given the pending slot a source, the slot takes the destination.
    void AimPendingSlot(ModulationsCache& ioCache, int32_t inDestination);
    static bool IsPickedAndUnaimed(ModulationsCache& ioCache, int32_t inSlot);
    void SelectMatrix(int inIndex, int inActive);
    void ShowEveryRow();

    MultiModulationsCache* mCache;
    int32_t mPendingSlot = -1;
    int32_t mRowCount;
    int32_t mSelectedDestination = -1;
    std::vector<Row> mRows;
    std::vector<std::unique_ptr<boost::signals2::signal<void(int)>>> mDestinationSignals;
};

} // namespace Velmora::JuceVelmoraLib
