#pragma once

#include <optional>

namespace Velmora::MappingTools {

// The two ends of a value range, kept in the order given.
struct MappingRange
{
    float mMin = 0.0f;
    float mMax = 1.0f;

    bool operator==(const MappingRange&) const = default;
};

// A curve shaping a normalised position. Map and InverseMap clamp their input to the curve's
// domain, never allocate and never throw: the audio path may call them.
class IPotardMapping
{
public:
    virtual ~IPotardMapping() = default;

    // Normalised position in [0, 1] to the shaped value.
    virtual float Map(float inX) const noexcept = 0;
    // Shaped value back to the normalised position in [0, 1].
    virtual float InverseMap(float inY) const noexcept = 0;

    // The range of Map's values when the curve yields plain values itself (a holder then does not
    // scale them into its range); none for curves that yield 0..1.
    virtual std::optional<MappingRange> GetOwnRange() const noexcept { return std::nullopt; }
    bool HasOwnRange() const noexcept { return GetOwnRange().has_value(); }

protected:
    IPotardMapping() = default;
    IPotardMapping(const IPotardMapping&) = default;
    IPotardMapping& operator=(const IPotardMapping&) = default;
};

// x limited to [0, 1]; NaN gives 0 so that no caller truncates it into an index.
constexpr float ClampUnit(float inX) noexcept
{
    if (!(inX > 0.0f))
        return 0.0f;
    return inX < 1.0f ? inX : 1.0f;
}

} // namespace Velmora::MappingTools
