#pragma once

#include <cstdint>

namespace Velmora::WrapperLib {

// A scaled parameter value truncated toward zero and limited to inLowest..inHighest. The limits come
// first: a value past the 32-bit range (a damaged file) has no truncation, and one that is not a
// number gives inLowest.
inline int32_t TruncateWithin(float inValue, int32_t inLowest, int32_t inHighest) noexcept
{
    if (!(inValue > static_cast<float>(inLowest)))
        return inLowest;
    if (inValue >= static_cast<float>(inHighest))
        return inHighest;
    return static_cast<int32_t>(inValue);
}

} // namespace Velmora::WrapperLib
