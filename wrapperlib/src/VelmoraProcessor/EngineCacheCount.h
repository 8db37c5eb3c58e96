#pragma once

#include <cstdint>
#include <unordered_map>

namespace Velmora::WrapperLib {

// How many engines of one processor the engine host keeps ready, and how many it may create.
struct EngineCacheCount
{
    uint32_t mMinCount = 0;
    uint32_t mMaxCount = 4;
};

// By processor id.
using EngineCacheCounts = std::unordered_map<int32_t, EngineCacheCount>;

} // namespace Velmora::WrapperLib
