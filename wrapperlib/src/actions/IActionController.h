#pragma once

namespace Velmora::WrapperLib {

// What the parameter actions of an action file ask of the edit controller. Actions receive it when
// they are built; an action that needs no controller ignores it, and the builders accept null.
class IActionController
{
public:
    virtual ~IActionController() = default;
};

} // namespace Velmora::WrapperLib
