#include "Macros/MappingSet.h"

#include "basictools/stlutils/Numbers.h"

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

// The number that ends the text, its digits read with atoi; 0 without one.
int64_t TrailingNumber(std::string_view inText)
{
    return CNumber<int>::Ato(inText.substr(TrailingDigitsStart(inText)));
}

bool Owns(const MappableInfo& inSource, std::string_view inMappingParamName)
{
    if (inSource.mMappingParamName == inMappingParamName)
        return true;
    if (inSource.mNbMapping <= 1 ||
        StripTrailingDigits(inSource.mMappingParamName) != StripTrailingDigits(inMappingParamName))
        return false;
    const int64_t first = TrailingNumber(inSource.mMappingParamName);
    const int64_t number = TrailingNumber(inMappingParamName);
    return number >= first && number - first < int64_t{inSource.mNbMapping};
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
