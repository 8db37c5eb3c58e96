#pragma once

#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class SmartFilledComponent;
class ZoomableComponent;

// The store's pack page: the current pack's name, baseline, description, price and sound count,
// icon and instruments, as the catalogue controller's current record holds them. Message thread.
class PackInfoViewer : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::ISmartComponentListener,
                       public IPackPage
{
public:
    using FontTable = std::map<std::string, std::string>;
    using ColourTable = std::map<std::string, juce::Colour>;

    // The creator of "pack-info-viewer": the STORE_* constants first, then the store controller; each
    // missing throws CException.
    static std::unique_ptr<PackInfoViewer> Create(const std::string& inName, IPresetManager& ioManager,
                                                  DeclarativeUI::SShared& ioShared);

    PackInfoViewer(const std::string& inName, LumaketController& ioController, FontTable inFonts,
                   ColourTable inColours);

    void InitAfterBuild() override;
    void Show() override;

    void SetPackInfo(const PresetPackInfo& inPack);
    void UpdatePriceAndCount() override;

    const FontTable& GetFonts() const noexcept { return mFonts; }
    const ColourTable& GetColours() const noexcept { return mColours; }
    // The count caption's text for a count: "N Sound", "s" from 2.
    static std::string SoundCountText(int32_t inCount);

private:
    LumaketController& mController;
    FontTable mFonts;
    ColourTable mColours;
    PresetPackShortInfo mShown;
    int32_t mPresetCount = 0;
    DeclarativeUI::SmartComponent* mName = nullptr;
    DeclarativeUI::SmartComponent* mBaseline = nullptr;
    DeclarativeUI::SmartComponent* mDescription = nullptr;
    DeclarativeUI::SmartComponent* mShortDescription = nullptr;
    ZoomableComponent* mDescriptionViewport = nullptr;
    DeclarativeUI::SmartComponent* mPrice = nullptr;
    DeclarativeUI::SmartComponent* mCount = nullptr;
    DeclarativeUI::SmartComponent* mIcon = nullptr;
    DeclarativeUI::SmartComponent* mInstruments = nullptr;
    SmartFilledComponent* mInstrumentIcons = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
