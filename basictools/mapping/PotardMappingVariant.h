#pragma once

#include "basictools/mapping/IPotardMapping.h"
#include "basictools/mapping/PotardMappings.h"

#include <type_traits>
#include <variant>

namespace Velmora::MappingTools {

// One value mapping held by value: the curve (kinds 1 to 15 in place, kind 16 a curve that lives
// elsewhere, such as a shared table, held by pointer and not owned), the value range, the display
// precisions and the flipped flag. Copies and moves never allocate.
class PotardMappingVariant
{
public:
    enum MappingKind : int
    {
        kLinear = 1,
        kPolynomial,
        kInversePolynomial,
        kExponential,
        kBipolarExponential,
        kBipolarPolynomial,
        kBipolarVariableCenterInversePower,
        kEnvelopeTime,
        kMixerTime,
        kMeter,
        kHarmonic,
        kReverse,
        kPiecewiseLinear,
        kInverse,
        kSemitoneToFrequency,
        kCustom,
    };

private:
    using Storage =
        std::variant<LinearPotardMapping, PolynomialPotardMapping, InversePolynomialPotardMapping,
                     ExponentialPotardMapping, BipolarExponentialPotardMapping, BipolarPolynomialPotardMapping,
                     BipolarVariableCenterInversePowerPotardMapping, EnvelopeTimePotardMapping, MixerTimePotardMapping,
                     MeterPotardMapping, HarmonicPotardMapping, ReversePotardMapping, PiecewiseLinearPotardMapping,
                     InversePotardMapping, SemitoneToFrequencyPotardMapping, const IPotardMapping*>;

    template <class Curve>
    static constexpr bool kHeldInPlace =
        std::is_base_of_v<IPotardMapping, Curve>&& std::is_constructible_v<Storage, const Curve&>;

public:
    // Linear over 0..1, precisions -1, not flipped.
    PotardMappingVariant() noexcept;

    // A curve held in place, over 0..1.
    template <class Curve>
    requires kHeldInPlace<Curve>
    explicit PotardMappingVariant(const Curve& inCurve) noexcept : mStorage(inCurve) { AdoptStorage(); }

    // A curve owned elsewhere that must outlive every copy; its own range, when it has one,
    // becomes the range. Null gives the default linear mapping.
    explicit PotardMappingVariant(const IPotardMapping* inCustom) noexcept;

    PotardMappingVariant(const PotardMappingVariant& inOther) noexcept;
    PotardMappingVariant& operator=(const PotardMappingVariant& inOther) noexcept;
    // The source is left the default linear mapping.
    PotardMappingVariant(PotardMappingVariant&& ioOther) noexcept;
    PotardMappingVariant& operator=(PotardMappingVariant&& ioOther) noexcept;
    ~PotardMappingVariant() = default;

    // Takes the other's curve and its own-range flag and range; keeps precisions and flipped flag.
    void CopyAlternative(const PotardMappingVariant& inOther) noexcept;

    int Kind() const noexcept { return static_cast<int>(mStorage.index()) + 1; }
    const IPotardMapping& GetMapping() const noexcept { return *mActive; }
    // The in-place curve of that type, or null.
    template <class Curve> const Curve* GetIf() const noexcept { return std::get_if<Curve>(&mStorage); }

    // The curve yields plain values, which are not scaled into the range.
    bool HasOwnRange() const noexcept { return mOwnRange; }

    MappingRange GetRange() const noexcept { return mRange; }
    float GetMin() const noexcept { return mRange.mMin; }
    float GetMax() const noexcept { return mRange.mMax; }
    void SetRange(float inMin, float inMax) noexcept { mRange = {inMin, inMax}; }

    // -1 chooses the number of decimals from the magnitude.
    int GetPrecision() const noexcept { return mPrecision; }
    int GetFinePrecision() const noexcept { return mFinePrecision; }
    void SetPrecision(int inPrecision, int inFinePrecision) noexcept
    {
        mPrecision = inPrecision;
        mFinePrecision = inFinePrecision;
    }

    // The normalised position is read as 1 - v.
    bool IsFlipped() const noexcept { return mFlipped; }
    void SetFlipped(bool inFlipped) noexcept { mFlipped = inFlipped; }

private:
    // Points the interface at the curve now in mStorage and asks it for its own range.
    void AdoptStorage() noexcept;
    // The same for the default linear curve, which mStorage holds.
    void AdoptDefault() noexcept;
    static const IPotardMapping* ActiveOf(const Storage& inStorage) noexcept;
    void TakeFrom(const PotardMappingVariant& inOther) noexcept;
    void Reset() noexcept;

    // The small members sit in the padding after the variant's index: parameter descriptors hold a
    // mapping each, and a load makes thousands of them.
    [[no_unique_address]] Storage mStorage;
    bool mOwnRange = false;
    bool mFlipped = false;
    int mPrecision = -1;
    const IPotardMapping* mActive = nullptr;
    MappingRange mRange;
    int mFinePrecision = -1;
};

// The name the parameter layer uses for the same record.
using ParamMapping = PotardMappingVariant;

} // namespace Velmora::MappingTools
