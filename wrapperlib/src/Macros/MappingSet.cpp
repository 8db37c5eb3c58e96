#include "Macros/MappingSet.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

size_t TrailingDigitsStart(std::string_view inText)
{
    size_t start = inText.size();
    while (start > 0 && inText[start - 1] >= '0' && inText[start - 1] <= '9')
        --start;
    return start;
}

// The number that ends the text; 0 without one, none when it does not fit.
std::optional<uint64_t> TrailingNumber(std::string_view inText)
{
    const std::string_view digits = inText.substr(TrailingDigitsStart(inText));
    uint64_t value = 0;
    if (digits.empty())
        return value;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

bool Owns(const MappableInfo& inSource, std::string_view inMappingParamName)
{
    if (inSource.mMappingParamName == inMappingParamName)
        return true;
    if (inSource.mNbMapping <= 1 ||
        StripTrailingDigits(inSource.mMappingParamName) != StripTrailingDigits(inMappingParamName))
        return false;
    const auto first = TrailingNumber(inSource.mMappingParamName);
    const auto number = TrailingNumber(inMappingParamName);
    if (!first || !number)
        return false;
    return *number >= *first && *number - *first < static_cast<uint64_t>(inSource.mNbMapping);
}

} // namespace

void EnvStep::IdList::push_back(ParamId inId)
{
    if (mSize == kCapacity)
        throw std::length_error("EnvStep: more than 32 envelope points");
    mIds[mSize++] = inId;
}

std::string StripTrailingDigits(std::string_view inText)
{
    const size_t start = TrailingDigitsStart(inText);
    if (start == 0)
        return std::string(inText);
    return std::string(inText.substr(0, start));
}

bool FindOwnerOfMappingParam(const MappableMap& inSources, std::string_view inMappingParamName, uint32_t inSlot,
                             ParamId& outId)
{
    for (const auto& [id, source] : inSources)
    {
        if (source.mSlot >= 0 && static_cast<uint32_t>(source.mSlot) != inSlot)
            continue;
        if (Owns(source, inMappingParamName))
        {
            outId = id;
            return true;
        }
    }
    return false;
}

bool FindMappableByName(const MappingSet& inSet, std::string_view inName, uint32_t inSlot, uint32_t inFallbackSlot,
                        ParamId& outId)
{
    for (const auto& [id, source] : inSet.mappableParams)
    {
        const uint32_t slot = source.mSlot < 0 ? inFallbackSlot : static_cast<uint32_t>(source.mSlot);
        if (source.mName == inName && slot == inSlot)
        {
            outId = id;
            return true;
        }
    }
    return false;
}

} // namespace Velmora::WrapperLib
