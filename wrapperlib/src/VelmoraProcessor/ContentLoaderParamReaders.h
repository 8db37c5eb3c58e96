#pragma once

#include "VelmoraProcessor/ContentLoaderParamAttributes.h"
#include "VelmoraProcessor/ContentNumbers.h"

#include "Params/ParamDescriptor.h"

#include "basictools/expression/ActionConstants.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/xml_tools.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The value forms of a "param" element's attributes, shared by the steps that read them.
namespace Velmora::WrapperLib::ParamReaders {

// "0", "false", "1" or "true"; the error names the parameter and the attribute.
inline bool ReadBool(std::string_view inValue, const ParamDescriptor& inDescriptor, ParamAttribute inAttribute)
{
    return xml_tools::AttributeValueToBool(inValue, inDescriptor.mName, NameOf(inAttribute));
}

// A boolean that may also name a numeric constant.
inline bool ReadBoolOrConstant(std::string_view inValue, const ParamDescriptor& inDescriptor,
                               ParamAttribute inAttribute, const DoubleConstantTable& inConstants)
{
    return ActionConstants::ParseBool(inValue, NameOf(inAttribute), inDescriptor.mName, inConstants);
}

// The descriptor's flag words are narrower than the flag constants, whose bits all fit them.
inline void SetBit(uint32_t& ioFlags, uint64_t inBit, bool inValue) noexcept
{
    if (inValue)
        ioFlags |= static_cast<uint32_t>(inBit);
    else
        ioFlags &= ~static_cast<uint32_t>(inBit);
}

// The leading decimal number of the text, as strtod reads it (blanks skipped); 0 when there is none.
inline double ReadDecimal(std::string_view inText) noexcept
{
    return CNumber<double>::Ato(inText);
}

// The decimal integer at the start of the text, as strtol reads it (blanks skipped, "12 dB" is 12),
// as init and mapping values have always been read; nothing when there is none or it is beyond 64
// bits.
inline std::optional<int64_t> LeadingInteger(std::string_view inText) noexcept
{
    const CReading<long> read = CNumber<long>::Strto(inText);
    if (!read || read.mOutOfRange)
        return std::nullopt;
    return read.mValue;
}

// The descriptor's default value, with the data size that goes with it (0 for a float).
inline void SetDefaultValue(ParamDescriptor& ioDescriptor, ParamValue inValue)
{
    ioDescriptor.mDataSize = inValue.IsData() ? inValue.GetSize() : 0;
    ioDescriptor.mDefaultValue = std::move(inValue);
}

// A base-10 integer, the whole text, else a CException naming the attribute and the parameter.
inline int32_t ReadInteger(std::string_view inText, const ParamDescriptor& inDescriptor, ParamAttribute inAttribute)
{
    return WholeNumber<int32_t>::Parse(inText, "attribute \"" + std::string(NameOf(inAttribute)) + "\" of parameter " +
                                                   inDescriptor.mName);
}

} // namespace Velmora::WrapperLib::ParamReaders
