#pragma once

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"

namespace Velmora::JuceVelmoraLib {

// The preset-pack store's browser controller. The store itself does not exist yet, so it browses
// like the plain controller; the edit controller picks it by its store flag.
class LumaketController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
};

} // namespace Velmora::JuceVelmoraLib
