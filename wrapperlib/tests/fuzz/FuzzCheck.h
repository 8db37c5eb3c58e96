#pragma once

#include <cstdlib>

namespace Velmora::Fuzz {

// A broken invariant aborts, so libFuzzer keeps the input that broke it.
inline void Check(bool inCondition)
{
    if (!inCondition)
        std::abort();
}

} // namespace Velmora::Fuzz
