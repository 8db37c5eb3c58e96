#pragma once

#include "Params/BaseParameter.h"

namespace Velmora::WrapperLib {

// A parameter that the host does not see. It starts as the float 0; the builder then gives it the
// descriptor's default value. Its value-set hook does nothing.
class InternalParam final : public BaseParameter
{
public:
    InternalParam(ParamId inId, std::string_view inDisplayName, bool inHasItems, const ItemList* inItems,
                  std::string_view inUnit, float inDefault, ParamListenerRegistry& ioRegistry);
};

} // namespace Velmora::WrapperLib
