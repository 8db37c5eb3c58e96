#include "basictools/mapping/PotardMappings.h"

#include <cmath>

namespace Velmora::MappingTools {

namespace {

// Curves compute in double so that InverseMap(Map(x)) comes back to x within float precision.

float Unit(double inX) noexcept
{
    return ClampUnit(static_cast<float>(inX));
}

float SanitizedOrder(float inOrder) noexcept
{
    return std::isfinite(inOrder) && inOrder > 0.0f ? inOrder : 1.0f;
}

float SanitizedCenter(float inCenter) noexcept
{
    if (std::isnan(inCenter))
        return 0.5f;
    return inCenter < 0.01f ? 0.01f : inCenter > 0.99f ? 0.99f : inCenter;
}

double Sign(double inValue) noexcept
{
    return inValue < 0.0 ? -1.0 : 1.0;
}

bool IsLinearOrder(float inOrder) noexcept
{
    return !std::isfinite(inOrder) || std::fabs(inOrder) < 1e-6f;
}

// (e^(kx) - 1) / (e^k - 1) on [0, 1], written so that nothing overflows for a large |k|.
double ExponentialCurve(double inOrder, double inX) noexcept
{
    if (inOrder > 0.0)
        return std::exp(inOrder * (inX - 1.0)) * std::expm1(-inOrder * inX) / std::expm1(-inOrder);
    return std::expm1(inOrder * inX) / std::expm1(inOrder);
}

double InverseExponentialCurve(double inOrder, double inY) noexcept
{
    if (inOrder > 0.0)
        return 1.0 + std::log(inY * -std::expm1(-inOrder) + std::exp(-inOrder)) / inOrder;
    return std::log1p(inY * std::expm1(inOrder)) / inOrder;
}

// The bipolar curves: u = 2x - 1 shaped as sgn(u) f(|u|), back onto [0, 1].
template <class Shape> float Bipolar(float inX, Shape inShape) noexcept
{
    const double u = 2.0 * ClampUnit(inX) - 1.0;
    return Unit(0.5 + 0.5 * Sign(u) * inShape(std::fabs(u)));
}

constexpr double kMidiNoteCount = 127.0;
constexpr double kA4Note = 69.0;
constexpr double kA4Frequency = 440.0;

double NoteToFrequency(double inX) noexcept
{
    return kA4Frequency * std::exp2((kMidiNoteCount * inX - kA4Note) / 12.0);
}

// NoteToFrequency(0) and NoteToFrequency(1), as constants so that no initialisation order matters.
constexpr MappingRange kNoteFrequencyRange{8.175798915643707f, 12543.853951415975f};

} // namespace

float LinearPotardMapping::Map(float inX) const noexcept
{
    return ClampUnit(inX);
}

float LinearPotardMapping::InverseMap(float inY) const noexcept
{
    return ClampUnit(inY);
}

PolynomialPotardMapping::PolynomialPotardMapping(float inOrder) noexcept : mOrder(SanitizedOrder(inOrder)) {}

float PolynomialPotardMapping::Map(float inX) const noexcept
{
    return Unit(std::pow(double{ClampUnit(inX)}, double{mOrder}));
}

float PolynomialPotardMapping::InverseMap(float inY) const noexcept
{
    return Unit(std::pow(double{ClampUnit(inY)}, 1.0 / mOrder));
}

InversePolynomialPotardMapping::InversePolynomialPotardMapping(float inOrder) noexcept : mOrder(SanitizedOrder(inOrder))
{
}

float InversePolynomialPotardMapping::Map(float inX) const noexcept
{
    return Unit(1.0 - std::pow(1.0 - ClampUnit(inX), double{mOrder}));
}

float InversePolynomialPotardMapping::InverseMap(float inY) const noexcept
{
    return Unit(1.0 - std::pow(1.0 - ClampUnit(inY), 1.0 / mOrder));
}

ExponentialPotardMapping::ExponentialPotardMapping(float inOrder) noexcept
    : mOrder(IsLinearOrder(inOrder) ? 0.0f : inOrder),
      mFactor(mOrder == 0.0f ? 1.0f : static_cast<float>(1.0 / std::expm1(double{mOrder})))
{
}

float ExponentialPotardMapping::Map(float inX) const noexcept
{
    if (mOrder == 0.0f)
        return ClampUnit(inX);
    return Unit(ExponentialCurve(mOrder, ClampUnit(inX)));
}

float ExponentialPotardMapping::InverseMap(float inY) const noexcept
{
    if (mOrder == 0.0f)
        return ClampUnit(inY);
    return Unit(InverseExponentialCurve(mOrder, ClampUnit(inY)));
}

BipolarExponentialPotardMapping::BipolarExponentialPotardMapping(float inOrder) noexcept
    : mOrder(IsLinearOrder(inOrder) ? 0.0f : inOrder)
{
}

float BipolarExponentialPotardMapping::Map(float inX) const noexcept
{
    if (mOrder == 0.0f)
        return ClampUnit(inX);
    return Bipolar(inX, [this](double inU) { return ExponentialCurve(mOrder, inU); });
}

float BipolarExponentialPotardMapping::InverseMap(float inY) const noexcept
{
    if (mOrder == 0.0f)
        return ClampUnit(inY);
    return Bipolar(inY, [this](double inV) { return InverseExponentialCurve(mOrder, inV); });
}

BipolarPolynomialPotardMapping::BipolarPolynomialPotardMapping(float inOrder) noexcept : mOrder(SanitizedOrder(inOrder))
{
}

float BipolarPolynomialPotardMapping::Map(float inX) const noexcept
{
    return Bipolar(inX, [this](double inU) { return std::pow(inU, double{mOrder}); });
}

float BipolarPolynomialPotardMapping::InverseMap(float inY) const noexcept
{
    return Bipolar(inY, [this](double inV) { return std::pow(inV, 1.0 / mOrder); });
}

BipolarVariableCenterInversePowerPotardMapping::BipolarVariableCenterInversePowerPotardMapping(float inOrder,
                                                                                               float inCenter) noexcept
    : mOrder(SanitizedOrder(inOrder)), mCenter(SanitizedCenter(inCenter))
{
}

float BipolarVariableCenterInversePowerPotardMapping::Map(float inX) const noexcept
{
    const double x = ClampUnit(inX);
    const double c = mCenter;
    const double d = x < c ? (x - c) / c : (x - c) / (1.0 - c);
    return Unit(0.5 + 0.5 * Sign(d) * (1.0 - std::pow(1.0 - std::fabs(d), double{mOrder})));
}

float BipolarVariableCenterInversePowerPotardMapping::InverseMap(float inY) const noexcept
{
    const double v = 2.0 * ClampUnit(inY) - 1.0;
    const double d = Sign(v) * (1.0 - std::pow(1.0 - std::fabs(v), 1.0 / mOrder));
    const double c = mCenter;
    return Unit(d < 0.0 ? c + d * c : c + d * (1.0 - c));
}

float EnvelopeTimePotardMapping::Map(float inX) const noexcept
{
    const double x = ClampUnit(inX);
    return Unit(x * x * x);
}

float EnvelopeTimePotardMapping::InverseMap(float inY) const noexcept
{
    return Unit(std::cbrt(double{ClampUnit(inY)}));
}

float MixerTimePotardMapping::Map(float inX) const noexcept
{
    const double x = ClampUnit(inX);
    return Unit(x * x);
}

float MixerTimePotardMapping::InverseMap(float inY) const noexcept
{
    return Unit(std::sqrt(double{ClampUnit(inY)}));
}

float MeterPotardMapping::Map(float inX) const noexcept
{
    return Unit(std::log10(1.0 + 9.0 * ClampUnit(inX)));
}

float MeterPotardMapping::InverseMap(float inY) const noexcept
{
    return Unit((std::pow(10.0, double{ClampUnit(inY)}) - 1.0) / 9.0);
}

HarmonicPotardMapping::HarmonicPotardMapping(float inOrder) noexcept
    : mBase(std::isfinite(inOrder) && inOrder >= 2.0f ? inOrder : 16.0f), mLogBase(std::log(double{mBase}))
{
}

float HarmonicPotardMapping::Map(float inX) const noexcept
{
    return static_cast<float>(std::exp((2.0 * ClampUnit(inX) - 1.0) * mLogBase));
}

float HarmonicPotardMapping::InverseMap(float inY) const noexcept
{
    // Outside the range, and for NaN, the nearer end: the logarithm never sees a value <= 0.
    const double y = inY > 1.0f / mBase ? std::fmin(double{inY}, double{mBase}) : 1.0 / mBase;
    return Unit((std::log(y) / mLogBase + 1.0) / 2.0);
}

std::optional<MappingRange> HarmonicPotardMapping::GetOwnRange() const noexcept
{
    return MappingRange{1.0f / mBase, mBase};
}

float ReversePotardMapping::Map(float inX) const noexcept
{
    return 1.0f - ClampUnit(inX);
}

float ReversePotardMapping::InverseMap(float inY) const noexcept
{
    return 1.0f - ClampUnit(inY);
}

PiecewiseLinearPotardMapping::PiecewiseLinearPotardMapping(float inCenter) noexcept : mCenter(SanitizedCenter(inCenter))
{
}

float PiecewiseLinearPotardMapping::Map(float inX) const noexcept
{
    const double x = ClampUnit(inX);
    const double c = mCenter;
    return Unit(x < c ? 0.5 * x / c : 0.5 + 0.5 * (x - c) / (1.0 - c));
}

float PiecewiseLinearPotardMapping::InverseMap(float inY) const noexcept
{
    const double y = ClampUnit(inY);
    const double c = mCenter;
    return Unit(y < 0.5 ? 2.0 * y * c : c + (2.0 * y - 1.0) * (1.0 - c));
}

InversePotardMapping::InversePotardMapping(float inOrder) noexcept : mOrder(SanitizedOrder(inOrder)) {}

float InversePotardMapping::Map(float inX) const noexcept
{
    return Unit(std::pow(double{ClampUnit(inX)}, 1.0 / mOrder));
}

float InversePotardMapping::InverseMap(float inY) const noexcept
{
    return Unit(std::pow(double{ClampUnit(inY)}, double{mOrder}));
}

float SemitoneToFrequencyPotardMapping::Map(float inX) const noexcept
{
    return static_cast<float>(NoteToFrequency(ClampUnit(inX)));
}

float SemitoneToFrequencyPotardMapping::InverseMap(float inY) const noexcept
{
    const double y = inY > kNoteFrequencyRange.mMin ? std::fmin(double{inY}, double{kNoteFrequencyRange.mMax})
                                                    : double{kNoteFrequencyRange.mMin};
    return Unit((kA4Note + 12.0 * std::log2(y / kA4Frequency)) / kMidiNoteCount);
}

std::optional<MappingRange> SemitoneToFrequencyPotardMapping::GetOwnRange() const noexcept
{
    return kNoteFrequencyRange;
}

} // namespace Velmora::MappingTools
