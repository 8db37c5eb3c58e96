#include "VST3/VstParam.h"

#include "VST3/Vst3Text.h"

#include <algorithm>
#include <iterator>

namespace Velmora::WrapperLib {

VstParam::VstParam(ParamId inId, bool inHasItems, std::string_view inDisplayName, std::string_view inUnit,
                   int32_t inHostFlags, float inDefault, const ItemList* inItems, Steinberg::Vst::UnitID inUnitId,
                   const MappingTools::PotardMappingVariant& inMapping, ParamListenerRegistry& ioRegistry)
    : BaseParameter(inId, inDisplayName, inHasItems, inItems, inUnit, inDefault, ioRegistry, ParamValue(inDefault)),
      mMapping(inMapping)
{
    info.id = inId;
    SetTitles(inDisplayName);
    CopyToString128(HostUnits(inUnit), info.units);
    const int32_t items = GetNbItems();
    info.stepCount = items >= 2 ? items - 1 : 0;
    info.defaultNormalizedValue = inDefault;
    valueNormalized = inDefault;
    info.flags = inHostFlags;
    info.unitId = inUnitId;
    precision = 4;
}

std::string_view VstParam::HostUnits(std::string_view inUnit) noexcept
{
    if (inUnit.starts_with("s-ms"))
        return "s";
    if (inUnit.starts_with("ms-s"))
        return "ms";
    return inUnit;
}

HostValueText VstParam::GetHostText(double inNormalized) const
{
    return FormatHostValue(GetItemList(), mMapping, GetUnit(), static_cast<float>(inNormalized));
}

void VstParam::toString(Steinberg::Vst::ParamValue inNormalized, Steinberg::Vst::String128 outText) const
{
    CopyToString128(GetHostText(inNormalized).Joined(), outText);
}

bool VstParam::fromString(const Steinberg::Vst::TChar* inText, Steinberg::Vst::ParamValue& outNormalized) const
{
    const std::optional<float> value = ParseHostValue(GetItemList(), mMapping, GetUnit(), Utf16ToUtf8(inText));
    if (!value)
        return false;
    outNormalized = *value;
    return true;
}

void VstParam::SetTitles(std::string_view inName)
{
    CopyToString128(inName, info.title);
    CopyToString128(inName, info.shortTitle);
}

void VstParam::SetName(std::string_view inName)
{
    const std::string_view name = inName.empty() ? kUndefinedName : inName;
    BaseParameter::SetName(name);
    SetTitles(name);
}

bool VstParam::SetTitle(std::string_view inTitle)
{
    Steinberg::Vst::String128 title{};
    CopyToString128(inTitle.empty() ? std::string_view(GetName()) : inTitle, title);
    if (std::equal(std::begin(title), std::end(title), std::begin(info.title)) &&
        std::equal(std::begin(title), std::end(title), std::begin(info.shortTitle)))
        return false;
    SetTitles(inTitle.empty() ? std::string_view(GetName()) : inTitle);
    return true;
}

void VstParam::SetDefault(float inDefault)
{
    BaseParameter::SetDefault(inDefault);
    info.defaultNormalizedValue = inDefault;
}

void VstParam::OnValueSet(const ParamValue& inValue, ParamChangeSource /*inSource*/)
{
    if (const auto value = inValue.TryGetFloat())
        setNormalized(*value);
}

} // namespace Velmora::WrapperLib
