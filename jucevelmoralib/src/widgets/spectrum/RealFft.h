#pragma once

// An unscaled forward transform of N real samples into N / 2 + 1 complex bins, interleaved
// (re, im). One instance per size; message thread only (the work buffer is shared by calls).

#include <cstddef>
#include <memory>
#include <vector>

namespace juce::dsp {
class FFT;
}

namespace Velmora::JuceVelmoraLib {

class RealFft
{
public:
    // Null unless inSize is a power of two of at least 2.
    static std::unique_ptr<RealFft> Create(size_t inSize);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    size_t GetSize() const noexcept { return mSize; }
    size_t GetNumBins() const noexcept { return mSize / 2 + 1; }
    // inSamples: N floats; outBins: 2 x (N / 2 + 1) floats.
    void Forward(const float* inSamples, float* outBins) noexcept;

private:
    explicit RealFft(size_t inSize);

    size_t mSize;
    std::unique_ptr<juce::dsp::FFT> mFft;
    std::vector<float> mWork;
};

} // namespace Velmora::JuceVelmoraLib
