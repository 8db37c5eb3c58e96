#pragma once

#include <cstdint>
#include <string>

namespace Velmora::WrapperLib {

// The controller as the GUI, the actions and the hardware-controller code see it. The controller
// is only ever destroyed as a whole, never through this face.
class IBaseController
{
public:
    virtual ~IBaseController() = default;

    // Finds the description files named after the plug-in's file.
    virtual void LoadResources(const std::string& inPluginFileName) = 0;
    // The result of applying the initial preset (1 until initialisation sets it).
    virtual uint8_t GetInitialStateResult() const = 0;
    // Whether the audio thread processed since the last call; the flag is cleared in the same step.
    virtual bool TakeProcessCalledFlag() = 0;
};

} // namespace Velmora::WrapperLib
