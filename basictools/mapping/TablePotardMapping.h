#pragma once

#include "basictools/mapping/IPotardMapping.h"

#include <span>
#include <vector>

namespace Velmora::MappingTools {

// Piecewise linear through strictly increasing values spread evenly over [0, 1]; its own range is
// the first and the last value.
class TablePotardMapping final : public IPotardMapping
{
public:
    // Throws std::invalid_argument for no value or for a value not above the one before.
    explicit TablePotardMapping(std::vector<float> inValues);

    float Map(float inX) const noexcept override;
    float InverseMap(float inY) const noexcept override;
    std::optional<MappingRange> GetOwnRange() const noexcept override;

    // The values as given (without the copy of the last one kept for Map).
    std::span<const float> GetValues() const noexcept { return {mValues.data(), mValues.size() - 1}; }

private:
    std::vector<float> mValues;
};

} // namespace Velmora::MappingTools
