#pragma once

#include <cstdint>
#include <string_view>

namespace Velmora
{

// What the engine host reports its timings to; the developer tools implement it. The engine
// handler reports asynchronous engine loads from the audio path, so an implementation must take
// the texts as given (they live on the caller's stack) and must not block.
class IPerformanceManager
{
public:
    virtual ~IPerformanceManager() = default;

    // One measure: what was measured, its unit ("ms") and the value.
    virtual void AddMeasure(std::string_view inLabel, std::string_view inUnit, int64_t inValue) = 0;
};

} // namespace Velmora
