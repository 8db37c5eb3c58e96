#pragma once

// Spectra of rendered audio for the checks of sound: a Blackman-Harris windowed frame, zero-padded
// to a power of two, its power per bin, and the interpolated frequency and level of its peaks.
// Header-only, so that the test host (which links none of the plug-in's libraries) shares it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace Velmora::Testing {

class Spectrum
{
public:
    // inCount samples from inSamples, transformed at the next power of two of at least
    // max(inCount, inMinimumSize).
    Spectrum(const float* inSamples, size_t inCount, double inSampleRate, size_t inMinimumSize = 0)
    {
        size_t size = 1;
        while (size < std::max(inCount, inMinimumSize))
            size <<= 1;
        std::vector<std::complex<double>> bins(size);
        for (size_t i = 0; i < inCount; ++i)
        {
            const double x = inCount > 1 ? static_cast<double>(i) / static_cast<double>(inCount - 1) : 0.0;
            const double window = 0.35875 - 0.48829 * std::cos(2.0 * std::numbers::pi * x) +
                                  0.14128 * std::cos(4.0 * std::numbers::pi * x) -
                                  0.01168 * std::cos(6.0 * std::numbers::pi * x);
            bins[i] = inSamples[i] * window;
        }
        Transform(bins);
        mPower.resize(size / 2 + 1);
        for (size_t i = 0; i < mPower.size(); ++i)
            mPower[i] = std::norm(bins[i]);
        mBinHertz = inSampleRate / static_cast<double>(size);
    }

    double BinHertz() const noexcept { return mBinHertz; }
    const std::vector<double>& Power() const noexcept { return mPower; }

    // The strongest bin between two frequencies: its frequency, refined by a parabola through the
    // logarithms of it and its neighbours, and its power. {0, 0} for an empty range.
    std::pair<double, double> Peak(double inLowHertz, double inHighHertz) const
    {
        const size_t low = std::max<size_t>(1, static_cast<size_t>(std::ceil(inLowHertz / mBinHertz)));
        const size_t high = std::min(mPower.size() - 2, static_cast<size_t>(std::floor(inHighHertz / mBinHertz)));
        if (low > high)
            return {0.0, 0.0};
        size_t best = low;
        for (size_t i = low; i <= high; ++i)
            if (mPower[i] > mPower[best])
                best = i;
        const double a = std::log(mPower[best - 1] + 1e-300);
        const double b = std::log(mPower[best] + 1e-300);
        const double c = std::log(mPower[best + 1] + 1e-300);
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        return {(static_cast<double>(best) + std::clamp(offset, -0.5, 0.5)) * mBinHertz, mPower[best]};
    }

    // The strongest power outside the given frequencies' neighbourhoods (inGuardHertz either side),
    // from inFromHertz up to the Nyquist frequency.
    double StrongestOutside(const std::vector<double>& inFrequencies, double inGuardHertz, double inFromHertz) const
    {
        double strongest = 0.0;
        for (size_t i = 0; i < mPower.size(); ++i)
        {
            const double hertz = static_cast<double>(i) * mBinHertz;
            if (hertz < inFromHertz)
                continue;
            const bool near =
                std::any_of(inFrequencies.begin(), inFrequencies.end(),
                            [&](double inFrequency) { return std::fabs(hertz - inFrequency) <= inGuardHertz; });
            if (!near)
                strongest = std::max(strongest, mPower[i]);
        }
        return strongest;
    }

private:
    static void Transform(std::vector<std::complex<double>>& ioBins)
    {
        const size_t n = ioBins.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(ioBins[i], ioBins[j]);
        }
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
            for (size_t start = 0; start < n; start += length)
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                    const std::complex<double> u = ioBins[start + k];
                    const std::complex<double> v = ioBins[start + k + length / 2] * w;
                    ioBins[start + k] = u + v;
                    ioBins[start + k + length / 2] = u - v;
                }
        }
    }

    double mBinHertz = 1.0;
    std::vector<double> mPower;
};

inline double Decibels(double inPowerRatio)
{
    return 10.0 * std::log10(std::max(inPowerRatio, 1e-300));
}

} // namespace Velmora::Testing
