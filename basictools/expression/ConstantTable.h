#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <absl/strings/string_view.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora {

// Hashing and comparison that accept std::string_view keys (absl's own string_view is a separate
// type in the installed build), so that look-ups never build a std::string.
struct ConstantNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view inName) const noexcept
    {
        return absl::Hash<absl::string_view>{}(absl::string_view(inName.data(), inName.size()));
    }
};

struct ConstantNameEqual
{
    using is_transparent = void;
    bool operator()(std::string_view inA, std::string_view inB) const noexcept { return inA == inB; }
};

// Named numbers that expressions and boolean attributes may refer to.
using DoubleConstantTable = absl::flat_hash_map<std::string, double, ConstantNameHash, ConstantNameEqual>;

} // namespace Velmora
