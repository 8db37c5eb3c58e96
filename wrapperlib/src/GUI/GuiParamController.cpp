#include "GUI/GuiParamController.h"

#include "VST3/BaseController.h"

#include "jucevelmoralib/src/declarative/IViewControlled.h"

namespace Velmora::WrapperLib {

GuiParamController::GuiParamController(BaseController& ioController, ParamId inParamId,
                                       DeclarativeUI::IViewControlled* inWidget)
    : mController(ioController),
      mWidget(inWidget),
      mRegisteredId(inParamId),
      mEditSource(static_cast<uint32_t>(ioController.RegisterController(inParamId, this)))
{
}

GuiParamController::~GuiParamController()
{
    if (mRegisteredId != kNoParamId)
        mController.UnregisterController(mRegisteredId, this);
}

void GuiParamController::ChangeRegisteredParamId(ParamId inNewId)
{
    if (inNewId == mRegisteredId)
        return;
    mController.ChangeRegisteredController(this, mRegisteredId, inNewId);
    mRegisteredId = inNewId;
}

void GuiParamController::ForwardValueChanged(ParamId inId)
{
    if (mWidget != nullptr)
        mWidget->OnParamChanged(inId);
}

} // namespace Velmora::WrapperLib
