// The controller's face of the part GUIs (PartEditors builds and tears them down): the preset
// manager's choice of a part, and the root view component as the preset manager hands it on.

#include "VST3/BaseController.h"

#include "GUI/JucedViewComp.h"

namespace Velmora::WrapperLib {

JuceVelmoraLib::IControllerView* BaseController::GetControllerView() const
{
    return GetViewComp() != nullptr ? &mRootViewUpdater : nullptr;
}

void BaseController::RootViewUpdater::UpdateView()
{
    if (JucedViewComp* view = mController.GetViewComp())
        view->repaint();
}

void BaseController::OnCurrentSlotSelected(int32_t inSlot)
{
    if (inSlot > 0)
        mPartEditors.OpenOrLog(static_cast<uint32_t>(inSlot));
}

} // namespace Velmora::WrapperLib
