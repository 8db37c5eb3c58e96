// The hardware browsing and part services as the controller's reactions and its subclasses reach
// them (HardwareBrowsingServices does the work).

#include "VST3/BaseController.h"

namespace Velmora::WrapperLib {

void BaseController::BrowseFilterFromHardware(int32_t inSteps, bool inWrap)
{
    // The store's browser always wraps around.
    mHardwareBrowsing.BrowseFilter(inSteps, UsesStoreBrowser() || inWrap);
}

void BaseController::RefreshHiddenPresetBrowser()
{
    if (GetPresetManager() != nullptr)
        GetPresetManager()->GetPresetBrowserController()->RefreshHiddenView();
}

bool BaseController::IgnoresHardwareSource(uint32_t inSource) const
{
    return mHardwareBrowsing.IgnoresSource(inSource);
}

} // namespace Velmora::WrapperLib
