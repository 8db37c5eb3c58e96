#include "basictools/mapping/TablePotardMapping.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Velmora::MappingTools {

TablePotardMapping::TablePotardMapping(std::vector<float> inValues) : mValues(std::move(inValues))
{
    if (mValues.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (size_t i = 1; i < mValues.size(); ++i)
        if (!(mValues[i] > mValues[i - 1])) // NaN is refused too
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    // The last value once more, so that Map(1) reads a segment of its own.
    mValues.push_back(mValues.back());
}

float TablePotardMapping::Map(float inX) const noexcept
{
    const size_t segments = mValues.size() - 2;
    const float t = ClampUnit(inX) * static_cast<float>(segments);
    const size_t i = std::min(static_cast<size_t>(t), segments);
    return mValues[i] + (mValues[i + 1] - mValues[i]) * (t - static_cast<float>(i));
}

float TablePotardMapping::InverseMap(float inY) const noexcept
{
    const size_t segments = mValues.size() - 2;
    if (segments == 0)
        return 0.0f;
    const float first = mValues.front();
    const float last = mValues[segments];
    const float y = inY > first ? std::min(inY, last) : first;
    // The segment [i, i + 1] holding y, the last one for y = last.
    const auto above = std::upper_bound(mValues.begin(), mValues.begin() + static_cast<std::ptrdiff_t>(segments), y);
    const size_t i = static_cast<size_t>(above - mValues.begin()) - 1;
    const float fraction = (y - mValues[i]) / (mValues[i + 1] - mValues[i]);
    return ClampUnit((static_cast<float>(i) + fraction) / static_cast<float>(segments));
}

std::optional<MappingRange> TablePotardMapping::GetOwnRange() const noexcept
{
    return MappingRange{mValues.front(), mValues[mValues.size() - 2]};
}

} // namespace Velmora::MappingTools
