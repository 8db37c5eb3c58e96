#include "jucevelmoralib/src/widgets/spectrum/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using Velmora::JuceVelmoraLib::RealFft;

namespace {

std::vector<std::complex<double>> NaiveDft(const std::vector<float>& inSamples)
{
    const size_t n = inSamples.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        for (size_t i = 0; i < n; ++i)
            bins[k] += double(inSamples[i]) * std::polar(1.0, -2.0 * M_PI * double(k * i % n) / double(n));
    return bins;
}

} // namespace

TEST(RealFft, MatchesADoublePrecisionDft)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (const size_t n : {16u, 1024u})
    {
        std::vector<float> input(n);
        double absoluteSum = 0.0;
        for (float& value : input)
        {
            value = sample(random);
            absoluteSum += std::abs(value);
        }
        auto fft = RealFft::Create(n);
        ASSERT_NE(fft, nullptr);
        ASSERT_EQ(fft->GetNumBins(), n / 2 + 1);
        std::vector<float> output(2 * fft->GetNumBins(), -1.0f);
        fft->Forward(input.data(), output.data());
        const auto expected = NaiveDft(input);
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR(output[2 * k], expected[k].real(), 1e-5 * absoluteSum) << n << " bin " << k;
            EXPECT_NEAR(output[2 * k + 1], expected[k].imag(), 1e-5 * absoluteSum) << n << " bin " << k;
        }
    }
}

TEST(RealFft, ASineAtBinTwoIsUnscaledWithNegativeImaginaryPart)
{
    std::vector<float> input(16);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(std::sin(2.0 * M_PI * 2.0 * double(i) / 16.0));
    auto fft = RealFft::Create(16);
    ASSERT_NE(fft, nullptr);
    std::vector<float> output(18);
    fft->Forward(input.data(), output.data());
    EXPECT_NEAR(output[4], 0.0f, 1e-5f);
    EXPECT_NEAR(output[5], -8.0f, 1e-5f);
    // The input is left as it was: the transform works in its own buffer.
    EXPECT_NEAR(input[4], 0.0f, 1e-6f);
    EXPECT_NEAR(input[2], 1.0f, 1e-6f);
}

TEST(RealFft, RefusesSizesThatAreNotPowersOfTwoFromTwo)
{
    for (const size_t n : {0u, 1u, 12u, 1000u})
        EXPECT_EQ(RealFft::Create(n), nullptr) << n;
    for (const size_t n : {2u, 4096u})
        EXPECT_NE(RealFft::Create(n), nullptr) << n;
}
