#include "basictools/SharedConstants.h"

#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Velmora {

bool IsReservedSystemName(std::string_view inName)
{
    const std::string upper = ToUpperCopy(inName);
    return std::find(std::begin(ReservedSystemNames), std::end(ReservedSystemNames), upper) !=
           std::end(ReservedSystemNames);
}

} // namespace Velmora
