#pragma once

#include "Params/ParamId.h"

#include <cstdint>

namespace Velmora::WrapperLib {

// What the editor view hears of the edits its widgets make through their parameter controllers:
// the controller tells the open view when the view takes these notifications. Message thread.
class IGuiParamEditListener
{
public:
    virtual ~IGuiParamEditListener() = default;
    virtual void OnGuiParamEditStarted(ParamId inId, uint64_t inOwnerToken) = 0;
    virtual void OnGuiParamEditEnded(ParamId inId, uint64_t inOwnerToken) = 0;
    virtual void OnGuiParamValueChanged(ParamId inId, uint64_t inOwnerToken) = 0;
};

} // namespace Velmora::WrapperLib
