#pragma once

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

namespace Velmora::JuceVelmoraLib {

// The preset-pack store's browser controller. The store itself does not exist yet, so it browses
// like the plain controller; the edit controller picks it by its store flag.
class LumaketController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;

    // The store's filters, as the active filter chips undo them; the store gives them.
    virtual void RemoveStoreFilter(const std::string& /*inLabel*/) {}
    // Removes the pack of the purchasable preset of that name from the store filter.
    virtual void RemoveStorePackOfPreset(const std::string& /*inPresetName*/) {}
};

} // namespace Velmora::JuceVelmoraLib
