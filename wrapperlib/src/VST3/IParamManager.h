#pragma once

#include "Params/ParamId.h"

#include <cstdint>

namespace Velmora::WrapperLib {

class ParamValue;

// Parameter access through the controller. The controller is only ever destroyed as a whole,
// never through this face.
class IParamManager
{
public:
    virtual ~IParamManager() = default;
    // Whether a slot's editor is being built, a preset is loading or a state is being applied.
    virtual bool IsBusy() const = 0;
    // Every parameter change ends here, from any thread: off the message thread the value is
    // moved into a posted message (the caller's is left as the float 0) and true comes at once.
    virtual bool SetParamValue(uint32_t inSource, uint32_t inId, ParamValue& ioValue) = 0;
    // Brackets a widget's or an encoder's changes: the host's gesture and the undo gesture.
    virtual void BeginEdit(uint32_t inSource, uint32_t inId) = 0;
    virtual void EndEdit(uint32_t inSource, uint32_t inId) = 0;
    // One value that no widget brackets, set as a host gesture of its own: begin, the value, end on
    // the parameter the host is shown. A gesture already open on that parameter holds the value
    // instead, and no undo gesture is opened. Message thread.
    virtual bool SetParamValueInOwnGesture(uint32_t inSource, uint32_t inId, ParamValue& ioValue) = 0;
};

} // namespace Velmora::WrapperLib
