#pragma once

#include "Params/IParamListener.h"

#include <cstdint>

namespace Velmora::DeclarativeUI {
class IViewControlled;
}

namespace Velmora::WrapperLib {

class BaseController;

// A parameter listener that tells one widget about its parameter. Registered with the controller
// for its parameter at construction (the controller answers the edit source its writes carry) and
// unregistered when destroyed. Message thread.
class GuiParamController : public IParamListener
{
public:
    GuiParamController(BaseController& ioController, ParamId inParamId, DeclarativeUI::IViewControlled* inWidget);
    ~GuiParamController() override;

    ParamId GetRegisteredParamId() const noexcept { return mRegisteredId; }
    // Moves the registration to another parameter (nothing when it is the same one).
    void ChangeRegisteredParamId(ParamId inNewId);
    DeclarativeUI::IViewControlled* GetWidget() const noexcept { return mWidget; }
    uint32_t GetEditSource() const noexcept { return mEditSource; }

protected:
    // The widget reads the value back through its controllers.
    void ForwardValueChanged(ParamId inId);

    BaseController& mController;
    DeclarativeUI::IViewControlled* mWidget;
    ParamId mRegisteredId;
    uint32_t mEditSource;
};

} // namespace Velmora::WrapperLib
