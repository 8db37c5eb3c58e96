#include "VelmoraProcessor/PlacedChannels.h"

#include "basictools/PrefaultMemory.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

namespace {

constexpr size_t kSpanFloats = PlacedChannels::kSpanBytes / sizeof(float);
constexpr size_t kSlicesPerSpan = kSpanFloats / PlacedChannels::kSliceFloats;
constexpr size_t kPlacedSlices = kSlicesPerSpan - PlacedChannels::kFirstSlice;

std::atomic<size_t> gNextSlice{0};

} // namespace

void PlacedChannels::Allocate(size_t inChannels, size_t inFloats)
{
    mChannels.clear();
    mStorage.clear();
    mStorage.shrink_to_fit();
    if (inChannels == 0)
        return;
    // Whole spans from one channel to the next, and the slices on top, which only grow: a channel
    // after the span's last slice takes the next span's first placed one.
    const size_t stride = (inFloats + kSpanFloats - 1) / kSpanFloats * kSpanFloats;
    const size_t first = gNextSlice.fetch_add(inChannels, std::memory_order_relaxed) % kPlacedSlices;
    const size_t last = first + inChannels - 1;
    const size_t floats = kSpanFloats + inChannels * stride + (last / kPlacedSlices + 1) * kSpanFloats;
    // The zeroing writes every page, the audio thread's first writes must find them present: they
    // are mapped in one request rather than by a page fault each.
    mStorage.reserve(floats);
    PrefaultMemory(mStorage.data(), floats * sizeof(float));
    mStorage.assign(floats, 0.0f);
    const auto address = reinterpret_cast<uintptr_t>(mStorage.data());
    float* const base = mStorage.data() + (kSpanBytes - address % kSpanBytes) % kSpanBytes / sizeof(float);
    mChannels.reserve(inChannels);
    for (size_t channel = 0; channel < inChannels; ++channel)
    {
        const size_t slice = first + channel;
        mChannels.push_back(base + channel * stride + slice / kPlacedSlices * kSpanFloats +
                            (kFirstSlice + slice % kPlacedSlices) * kSliceFloats);
    }
}

} // namespace Velmora::WrapperLib
