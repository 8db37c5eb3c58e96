#pragma once

#include "Params/IParamListener.h"

#include <string>

namespace Velmora::WrapperLib {

class IHardwareControllerHost;

// A listener bound to the parameters of the edit controller that a hardware control shows. The
// registrations end with it (IParamListener).
class IMidiControllerParamListener : public IParamListener
{
public:
    explicit IMidiControllerParamListener(IHardwareControllerHost& ioHost) : mHost(ioHost) {}

    // The value as the parameter displays it: its item's name, or the mapped value at the
    // descriptor's precision; with the flag, a blank and the unit when it has one.
    std::string FormatValueText(ParamId inId, const ParamValue& inValue, bool inWithUnit) const;

protected:
    IHardwareControllerHost& mHost;
};

} // namespace Velmora::WrapperLib
