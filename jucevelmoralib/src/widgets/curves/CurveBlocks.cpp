#include "jucevelmoralib/src/widgets/curves/CurveBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velmora::JuceVelmoraLib
{

std::vector<uint32_t> ParameterList(const DeclarativeUI::SParameterAttribute& inParams)
{
    if (inParams.mParamIds.empty() && inParams.mParamId != DeclarativeUI::IViewControlled::kNoParamId)
        return {inParams.mParamId};
    return inParams.mParamIds;
}

float UnitValueOrZero(float inValue) noexcept
{
    return std::isnan(inValue) ? 0.0f : std::clamp(inValue, 0.0f, 1.0f);
}

std::optional<std::vector<float>> DecodeCurveBlock(const void* inData, size_t inSize, size_t inPointCount)
{
    if (inData == nullptr || inSize < sizeof(float))
        return std::nullopt;
    const size_t count = inSize / sizeof(float);
    if (inPointCount != 0 && count != inPointCount)
        return std::nullopt;
    std::vector<float> values(count);
    std::memcpy(values.data(), inData, count * sizeof(float));
    for (float& value : values)
        if (std::isnan(value))
            value = 0.0f;
    return values;
}

std::optional<std::vector<int>> DecodeRemanenceBlock(const void* inData, size_t inSize, size_t inDepth,
                                                     size_t inPointCount)
{
    if (inData == nullptr || inSize / 128 != inDepth)
        return std::nullopt;
    const size_t count = kRemanenceVoices * inDepth;
    if (count == 0)
        return std::vector<int>();
    std::vector<float> raw(count);
    std::memcpy(raw.data(), inData, count * sizeof(float));
    std::vector<int> entries(count);
    std::transform(raw.begin(), raw.end(), entries.begin(),
                   [inPointCount](float inValue)
                   {
                       if (!(inValue >= 0.0f) || !(inValue < static_cast<float>(inPointCount)))
                           return -1;
                       return std::min(static_cast<int>(inValue), static_cast<int>(inPointCount) - 1);
                   });
    return entries;
}

TrackingPosition DecodeTracking(float inValue) noexcept
{
    if (std::isnan(inValue))
        return {};
    if (inValue > 50.0f)
        return {1, inValue - 100.0f};
    if (inValue < -50.0f)
        return {-1, inValue + 100.0f};
    return {0, inValue};
}

int TrackingPosition::IndexOn(float inHalfSpan, int inPointCount) const noexcept
{
    if (inPointCount <= 0)
        return 0;
    const float index = std::round((mPosition + 1.0f) * inHalfSpan);
    if (!(index >= 0.0f))
        return 0;
    return index >= static_cast<float>(inPointCount - 1) ? inPointCount - 1 : static_cast<int>(index);
}

} // namespace Velmora::JuceVelmoraLib
