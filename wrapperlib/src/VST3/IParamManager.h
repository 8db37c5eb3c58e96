#pragma once

namespace Velmora::WrapperLib {

// Parameter access through the controller. The controller is only ever destroyed as a whole,
// never through this face.
class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // Whether a slot's editor is being built, a preset is loading or a state is being applied.
    virtual bool IsBusy() const = 0;
};

} // namespace Velmora::WrapperLib
