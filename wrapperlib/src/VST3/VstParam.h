#pragma once

#include "Params/BaseParameter.h"
#include "Params/HostValueText.h"

#include "basictools/mapping/PotardMappingVariant.h"

#include <public.sdk/source/vst/vstparameters.h>

#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// A parameter the host sees: the SDK's parameter (what the host reads through the edit controller)
// and our parameter object in one. Its own value holds the current normalised value as a float;
// every store keeps the SDK's normalised value in step.
//
// Host information: title and short title = the name, cut to the host's 128-unit fields without
// splitting a character; units = the unit text, except that one beginning with "s-ms" shows "s" and
// one beginning with "ms-s" shows "ms"; step count = items - 1 with two items or more, else 0;
// default and current value = the default; flags = the host flag word; precision 4.
//
// Values as text: the item's text, or the mapped value with its unit (FormatHostValue), and back
// (ParseHostValue). Message thread, as every host call that asks for them.
//
// Reference counted by the SDK: the edit controller's parameter container owns it once added.
class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    static constexpr std::string_view kUndefinedName = "Undefined";

    VstParam(ParamId inId, bool inHasItems, std::string_view inDisplayName, std::string_view inUnit,
             int32_t inHostFlags, float inDefault, const ItemList* inItems, Steinberg::Vst::UnitID inUnitId,
             const MappingTools::PotardMappingVariant& inMapping, ParamListenerRegistry& ioRegistry);

    // Also the host's title and short title; an empty name becomes "Undefined".
    void SetName(std::string_view inName) override;
    // Only the host's title and short title (empty: the name); the name stays what look-ups by
    // name find. True when the host's title changed.
    bool SetTitle(std::string_view inTitle);
    // Also the host's default normalised value.
    void SetDefault(float inDefault) override;
    void OnValueSet(const ParamValue& inValue, ParamChangeSource inSource) override;

    const MappingTools::PotardMappingVariant& GetMapping() const noexcept { return mMapping; }
    void SetMapping(const MappingTools::PotardMappingVariant& inMapping) { mMapping = inMapping; }

    // The text of a normalised value, value and unit apart.
    HostValueText GetHostText(double inNormalized) const;
    void toString(Steinberg::Vst::ParamValue inNormalized, Steinberg::Vst::String128 outText) const override;
    // False, and the value untouched, for a text that names no value of the parameter.
    bool fromString(const Steinberg::Vst::TChar* inText, Steinberg::Vst::ParamValue& outNormalized) const override;

    // The units the host is shown for a unit text.
    static std::string_view HostUnits(std::string_view inUnit) noexcept;

    OBJ_METHODS(VstParam, Parameter)

protected:
    ~VstParam() override = default;

private:
    void SetTitles(std::string_view inName);

    MappingTools::PotardMappingVariant mMapping;
};

} // namespace Velmora::WrapperLib
