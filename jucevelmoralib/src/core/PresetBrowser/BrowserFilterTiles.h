#pragma once

// The browser's eight filter categories and their tile rows: the filter controllers themselves, the
// settings each is given (its table, key column, name and alias), the order their views are
// refreshed in, and the binding of a browser panel's tile rows, home rows and characteristics
// groups to them. The browser holds one and names each controller as its callers know it. Message
// thread.

#include "jucevelmoralib/src/core/PresetBrowser/FilterControllers.h"

#include <array>

namespace Velmora::JuceVelmoraLib {

class PresetBrowserController;

class BrowserFilterTiles
{
public:
    BrowserFilterTiles() = default;
    BrowserFilterTiles(const BrowserFilterTiles&) = delete;
    BrowserFilterTiles& operator=(const BrowserFilterTiles&) = delete;

    // Gives the eight controllers their settings and their browser (none: no database to read the
    // descriptions from).
    void Configure(PresetBrowserController* inBrowser);
    // The eight, in the order their views are refreshed.
    std::array<SmartFilledController*, 8> All();
    // Each controller shows its views again in their expanded state.
    void RefreshViews();
    // Each controller drops its tile, home and group views.
    void ForgetViews();
    // Every category that has matching names recomputes them at the next pass.
    void MarkForUpdate();
    // Binds the panel's tile rows to the controllers. Throws CException when neither component of
    // the packs or of the types pair exists; every look-up comes first, so a throw binds nothing.
    void Bind(IPresetBrowserView& inView);

    PacksController mBanks;
    FilterTypesController mTypes;
    FilterSubtypesController mSubtypes;
    FilterCharacteristicsController mCharacteristics;
    FilterVariationsController mVariations;
    SmartFilledController mArtists;
    FilterDesignersController mDesigners;
    PacksController mSoundBanks;
};

} // namespace Velmora::JuceVelmoraLib
