#pragma once

#include "basictools/stlutils/FlatHashTable.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora {

// Hashing and comparison that accept std::string_view keys, so that look-ups never build a
// std::string.
struct ConstantNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view inName) const noexcept { return std::hash<std::string_view>{}(inName); }
};

struct ConstantNameEqual
{
    using is_transparent = void;
    bool operator()(std::string_view inA, std::string_view inB) const noexcept { return inA == inB; }
};

// Named numbers that expressions and boolean attributes may refer to.
using DoubleConstantTable = FlatHashMap<std::string, double, ConstantNameHash, ConstantNameEqual>;

} // namespace Velmora
