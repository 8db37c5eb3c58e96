#include "VST3/VstParam.h"

#include "Params/ScaledUnit.h"
#include "VST3/Vst3Text.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace Velmora::WrapperLib {

VstParam::VstParam(ParamId inId, bool inHasItems, ParamName inDisplayName, ParamUnit inUnit, int32_t inHostFlags,
                   float inDefault, const ItemList* inItems, Steinberg::Vst::UnitID inUnitId,
                   const MappingTools::PotardMappingVariant& inMapping, ParamListenerRegistry& ioRegistry)
    : BaseParameter(inId, inDisplayName, inHasItems, inItems, inUnit, inDefault, ioRegistry, ParamValue(inDefault)),
      mMapping(KeepMapping(inMapping)),
      mHostUnits(HostUnitsOf(inUnit, GetNbItems() > 0)),
      mNormalized(std::clamp(static_cast<double>(inDefault), 0.0, 1.0)),
      mHostFlags(inHostFlags),
      mStepCount(GetNbItems() >= 2 ? GetNbItems() - 1 : 0),
      mHostDefault(std::clamp(inDefault, 0.0f, 1.0f)),
      mUnitId(inUnitId)
{
}

namespace {

const MappingTools::PotardMappingVariant& SharedDefaultMapping() noexcept
{
    // The module's parameters are all gone before it is unloaded, which destroys this.
    static const MappingTools::PotardMappingVariant sDefault;
    return sDefault;
}

// The default mapping's whole state: a linear curve has no parameters of its own.
bool IsDefaultMapping(const MappingTools::PotardMappingVariant& inMapping) noexcept
{
    return inMapping.Kind() == MappingTools::PotardMappingVariant::kLinear && !inMapping.HasOwnRange() &&
           inMapping.GetRange() == MappingTools::MappingRange{} && inMapping.GetPrecision() == -1 &&
           inMapping.GetFinePrecision() == -1 && !inMapping.IsFlipped();
}

} // namespace

VstParam::~VstParam()
{
    DropMapping(mMapping);
}

const MappingTools::PotardMappingVariant* VstParam::KeepMapping(const MappingTools::PotardMappingVariant& inMapping)
{
    if (IsDefaultMapping(inMapping))
        return &SharedDefaultMapping();
    return new MappingTools::PotardMappingVariant(inMapping);
}

void VstParam::DropMapping(const MappingTools::PotardMappingVariant* inMapping) noexcept
{
    if (inMapping != &SharedDefaultMapping())
        delete inMapping;
}

// The unit shown is mostly the unit itself, already kept once per process: no second look-up.
SharedText VstParam::HostUnitsOf(const ParamUnit& inUnit, bool inHasItemTexts)
{
    const std::string_view units = HostUnits(inUnit.GetText(), inHasItemTexts);
    if (units.data() == inUnit.GetText().data() && units.size() == inUnit.GetText().size())
        return inUnit.Share();
    return SharedText(units);
}

std::string_view VstParam::HostUnits(std::string_view inUnit, bool inHasItemTexts) noexcept
{
    // The compound codes say how values are written, which a host must never show: the unit their
    // values are held in stands for them.
    const std::optional<ScaledUnit> scaled = ReadCompoundUnit(inUnit);
    // Without items, a unit that switches scale with the value is named in each value's text
    // ("500 ms", "2.00 s"; "500 Hz", "1.20 kHz"): one fixed unit beside it would contradict half of
    // its values. An item's text names no unit.
    if (!inHasItemTexts && (scaled || inUnit == "Hz" || inUnit == "ms" || inUnit == "s"))
        return {};
    if (scaled)
        return scaled->mValueInLarge ? scaled->mLarge : scaled->mSmall;
    if (inUnit.starts_with("gain-dB"))
        return "dB";
    return inUnit;
}

Steinberg::Vst::ParameterInfo VstParam::GetHostInfo() const
{
    Steinberg::Vst::ParameterInfo info{};
    const std::lock_guard lock(mTextLock);
    info.id = GetId();
    CopyToString128(HostTitle(), info.title);
    std::copy(std::begin(info.title), std::end(info.title), std::begin(info.shortTitle));
    CopyToString128(mHostUnits.Get(), info.units);
    info.stepCount = mStepCount;
    // A host reads normalised values only: a default outside them (the MIDI CC helpers' -1, none)
    // is shown at the nearer end.
    info.defaultNormalizedValue = mHostDefault;
    info.unitId = GetUnitId();
    info.flags = mHostFlags;
    return info;
}

HostValueText VstParam::GetHostText(double inNormalized) const
{
    const std::lock_guard lock(mTextLock);
    return FormatHostValue(GetItemList(), *mMapping, GetUnit(), static_cast<float>(inNormalized));
}

void VstParam::WriteHostText(Steinberg::Vst::ParamValue inNormalized, Steinberg::Vst::String128 outText) const
{
    CopyToString128(GetHostText(inNormalized).Joined(), outText);
}

bool VstParam::ReadHostText(const Steinberg::Vst::TChar* inText, Steinberg::Vst::ParamValue& outNormalized) const
{
    const std::string text = Utf16ToUtf8(inText);
    std::optional<float> value;
    {
        const std::lock_guard lock(mTextLock);
        value = ParseHostValue(GetItemList(), *mMapping, GetUnit(), text);
    }
    if (!value)
        return false;
    outNormalized = *value;
    return true;
}

void VstParam::SetName(std::string_view inName)
{
    const std::lock_guard lock(mTextLock);
    BaseParameter::SetName(inName.empty() ? kUndefinedName : inName);
    mTitle.reset();
}

bool VstParam::SetTitle(std::string_view inTitle)
{
    // Compared as the host sees them: two titles that differ only past the field's end are one.
    const std::string_view title = inTitle.empty() ? std::string_view(GetName()) : inTitle;
    const bool changed = Utf8ToUtf16(title, kString128Units) != Utf8ToUtf16(HostTitle(), kString128Units);
    if (changed)
    {
        auto kept = title == GetName() ? nullptr : std::make_unique<const std::string>(title);
        const std::lock_guard lock(mTextLock);
        mTitle = std::move(kept);
    }
    return changed;
}

void VstParam::SetUnit(std::string_view inUnit)
{
    const std::lock_guard lock(mTextLock);
    BaseParameter::SetUnit(inUnit);
}

void VstParam::SetDefault(float inDefault)
{
    const std::lock_guard lock(mTextLock);
    BaseParameter::SetDefault(inDefault);
}

void VstParam::SetMapping(const MappingTools::PotardMappingVariant& inMapping)
{
    const MappingTools::PotardMappingVariant* kept = KeepMapping(inMapping);
    {
        const std::lock_guard lock(mTextLock);
        std::swap(kept, mMapping);
    }
    DropMapping(kept);
}

void VstParam::OnValueSet(const ParamValue& inValue, ParamChangeSource /*inSource*/)
{
    if (const auto value = inValue.TryGetFloat())
        SetNormalized(*value);
}

} // namespace Velmora::WrapperLib
