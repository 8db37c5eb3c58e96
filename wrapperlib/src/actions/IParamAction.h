#pragma once

#include "Params/IParamListener.h"

namespace Velmora::WrapperLib {

// Base of the parameter actions declared in a slot's action file. The slot's lists own them and
// destroy them through this base; as listeners they leave every registry they joined when destroyed.
class IParamAction : public IParamListener
{
public:
    ~IParamAction() override;
};

} // namespace Velmora::WrapperLib
