#pragma once

#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class ADrawable;

// What a pack tile list's element sets of its tiles' looks.
struct PackTileLooks
{
    juce::Colour mNotificationColour{0x00000000};
    bool mCountUsesBaselineColour = false;
};

// The store's pack tiles: each tile shows one catalogue pack's name, prices, sound count, baseline,
// icon, new-pack marker and, under the pointer, a play marker. Message thread.
class PurchasablePacksFilter : public SmartFilledComponent
{
public:
    // The creator of "purchasablepacksfilter"; throws CException without a store controller.
    static std::unique_ptr<PurchasablePacksFilter> Create(const XmlNode& inNode, const std::string& inName,
                                                          IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    PurchasablePacksFilter(const std::string& inName, const SFilledComponentData& inData,
                           LumaketController& ioController, PackTileLooks inLooks = {});

    // The template's price and baseline drawables give their text colours.
    void InitAfterBuild() override;
    // Only the plain tile's step: no default selection, no selection or paging signals.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // A placed tile is filled again.
    void LayoutItem(size_t inIndex) override;
    void DecorateItem(EditableButton& ioItem, const std::string& inName, bool inSelected, bool inKnown) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // Asks the attached controller for the packs whose name contains the text, newest first.
    void FilterBanks(const std::string& inText);
    static SqlClause BuildFilterQuery(const std::string& inText);

    void SetShowFreeText(bool inShow) noexcept { mShowFreeText = inShow; }
    bool GetShowFreeText() const noexcept { return mShowFreeText; }
    juce::Colour GetPriceColour() const noexcept { return mPriceColour; }
    juce::Colour GetBaselineColour() const noexcept { return mBaselineColour; }

private:
    // The prices of one tile; the delimiter and the count follow the shown price.
    void FillPrices(DeclarativeUI::SmartComponent& ioTile, const PresetPackShortInfo& inPack);

    LumaketController& mController;
    juce::Colour mBaselineColour{0x00FFFFFF};
    juce::Colour mPriceColour{0x00000000};
    PackTileLooks mLooks;
    bool mShowFreeText = true;
};

} // namespace Velmora::JuceVelmoraLib
