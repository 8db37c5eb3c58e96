#pragma once

#include "basictools/mapping/IPotardMapping.h"

namespace Velmora::MappingTools {

// The curves a parameter holds in place. Unless a curve says otherwise, Map(0) = 0, Map(1) = 1,
// Map is monotone and InverseMap undoes it; p is the order and c the centre given to the factory.
// Orders that are not finite and positive count as 1; centres are kept within [0.01, 0.99].

// x.
class LinearPotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
};

// x^p.
class PolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
};

// 1 - (1 - x)^p.
class InversePolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit InversePolynomialPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
};

// (e^(kx) - 1) c with c = 1 / (e^k - 1); an order k within 1e-6 of 0 (or not finite) is linear.
class ExponentialPotardMapping final : public IPotardMapping
{
public:
    explicit ExponentialPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

    float GetOrder() const noexcept { return mOrder; }
    float GetFactor() const noexcept { return mFactor; }

private:
    float mOrder;
    float mFactor;
};

// The exponential curve mirrored around the centre: u = 2x - 1, 1/2 + 1/2 sgn(u) E(|u|).
class BipolarExponentialPotardMapping final : public IPotardMapping
{
public:
    explicit BipolarExponentialPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
};

// u = 2x - 1: 1/2 + 1/2 sgn(u) |u|^p.
class BipolarPolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
};

// d = (x - c) / c below the centre, (x - c) / (1 - c) above it: 1/2 + 1/2 sgn(d) (1 - (1 - |d|)^p).
// The centre c maps to 1/2.
class BipolarVariableCenterInversePowerPotardMapping final : public IPotardMapping
{
public:
    BipolarVariableCenterInversePowerPotardMapping(float inOrder, float inCenter) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
    float mCenter;
};

// x^3.
class EnvelopeTimePotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
};

// x^2.
class MixerTimePotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
};

// log10(1 + 9x).
class MeterPotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
};

// n^(2x - 1) over its own range [1/n, n], n = p when p >= 2, else 16.
class HarmonicPotardMapping final : public IPotardMapping
{
public:
    explicit HarmonicPotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
    std::optional<MappingRange> GetOwnRange() const noexcept override;

private:
    float mBase;
    double mLogBase;
};

// 1 - x.
class ReversePotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
};

// Straight segments through (0, 0), (c, 1/2) and (1, 1).
class PiecewiseLinearPotardMapping final : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float inCenter) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mCenter;
};

// x^(1/p).
class InversePotardMapping final : public IPotardMapping
{
public:
    explicit InversePotardMapping(float inOrder) noexcept;
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;

private:
    float mOrder;
};

// MIDI note 127x to its frequency in Hz, 440 * 2^((127x - 69) / 12), over its own range
// [8.1758, 12543.854].
class SemitoneToFrequencyPotardMapping final : public IPotardMapping
{
public:
    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
    std::optional<MappingRange> GetOwnRange() const noexcept override;
};

} // namespace Velmora::MappingTools
