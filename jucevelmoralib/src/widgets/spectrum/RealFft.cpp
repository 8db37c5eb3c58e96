#include "jucevelmoralib/src/widgets/spectrum/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <bit>

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<RealFft> RealFft::Create(size_t inSize)
{
    // JUCE's transform takes an int order; 2^30 floats is far beyond any display.
    if (inSize < 2 || !std::has_single_bit(inSize) || inSize > (size_t{1} << 30))
        return nullptr;
    return std::unique_ptr<RealFft>(new RealFft(inSize));
}

RealFft::RealFft(size_t inSize)
    : mSize(inSize),
      mFft(std::make_unique<juce::dsp::FFT>(static_cast<int>(std::countr_zero(inSize)))),
      mWork(2 * inSize, 0.0f)
{
}

RealFft::~RealFft() = default;

void RealFft::Forward(const float* inSamples, float* outBins) noexcept
{
    std::copy(inSamples, inSamples + mSize, mWork.begin());
    std::fill(mWork.begin() + static_cast<std::ptrdiff_t>(mSize), mWork.end(), 0.0f);
    mFft->performRealOnlyForwardTransform(mWork.data(), true);
    std::copy(mWork.begin(), mWork.begin() + static_cast<std::ptrdiff_t>(2 * GetNumBins()), outBins);
}

} // namespace Velmora::JuceVelmoraLib
