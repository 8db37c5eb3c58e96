#pragma once

#include <cstddef>
#include <vector>

namespace Velmora::WrapperLib {

// Zeroed storage for audio channels, placed for the processor's first-level cache. A short block
// touches only a channel's first samples, and a cache of 64 sets of 64-byte lines files every
// address by its place within a 4,096-byte span: buffers that all begin at the same place fight
// over a few sets and evict one another, and the engines' state, between blocks. Each channel's
// first samples get a 256-byte slice of the span, taken in turn process-wide, so that the channels
// of every slot and of the mixer tile the span; the first slices are left to what begins at a page
// (large allocations: an engine's state, a host's buffers), which their hot first bytes fill.
class PlacedChannels
{
public:
    static constexpr size_t kSpanBytes = 4096;
    static constexpr size_t kSliceFloats = 64;
    static constexpr size_t kFirstSlice = 4;

    // inChannels channels of inFloats samples each; the channels taken before are given up.
    void Allocate(size_t inChannels, size_t inFloats);

    size_t Count() const noexcept { return mChannels.size(); }
    float* operator[](size_t inChannel) const noexcept { return mChannels[inChannel]; }
    const std::vector<float*>& Channels() const noexcept { return mChannels; }

private:
    std::vector<float> mStorage;
    std::vector<float*> mChannels;
};

} // namespace Velmora::WrapperLib
