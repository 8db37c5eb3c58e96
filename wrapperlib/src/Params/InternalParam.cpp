#include "Params/InternalParam.h"

#include <bit>

namespace Velmora::WrapperLib {

namespace {

uint64_t AudioWordOf(const ParamValue& inValue) noexcept
{
    const std::optional<float> value = inValue.TryGetFloat();
    return value ? (uint64_t{1} << 32) | std::bit_cast<uint32_t>(*value) : 0;
}

} // namespace

InternalParam::InternalParam(ParamId inId, ParamName inDisplayName, bool inHasItems, const ItemList* inItems,
                             ParamUnit inUnit, float inDefault, ParamListenerRegistry& ioRegistry)
    : BaseParameter(inId, inDisplayName, inHasItems, inItems, inUnit, inDefault, ioRegistry, ParamValue(0.0f)),
      mAudioValue(AudioWordOf(ParamValue(0.0f)))
{
}

std::optional<float> InternalParam::GetFloatForAudio() const noexcept
{
    const uint64_t word = mAudioValue.load(std::memory_order_acquire);
    if ((word & kHoldsFloat) == 0)
        return std::nullopt;
    return std::bit_cast<float>(static_cast<uint32_t>(word));
}

void InternalParam::OnValueSet(const ParamValue& inValue, ParamChangeSource /*inSource*/)
{
    mAudioValue.store(AudioWordOf(inValue), std::memory_order_release);
}

} // namespace Velmora::WrapperLib
