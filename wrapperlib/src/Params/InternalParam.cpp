#include "Params/InternalParam.h"

namespace Velmora::WrapperLib {

InternalParam::InternalParam(ParamId inId, std::string_view inDisplayName, bool inHasItems, const ItemList* inItems,
                             std::string_view inUnit, float inDefault, ParamListenerRegistry& ioRegistry)
    : BaseParameter(inId, inDisplayName, inHasItems, inItems, inUnit, inDefault, ioRegistry, ParamValue(0.0f))
{
}

} // namespace Velmora::WrapperLib
