#include "VelmoraProcessor/PolyLimiter.h"

#include "Params/InstrumentParamDescArray.h"

namespace Velmora::WrapperLib {

PolyLimiter::PolyLimiter(uint32_t inSlot, Table inTable) : mSlot(inSlot), mTable(std::move(inTable)) {}

void PolyLimiter::SetInstrument(uint32_t inInstrumentKey, bool inBothOtherSlotsFilled)
{
    mInstrumentKey = 0;
    mPairCount = 0;
    if (inInstrumentKey == 0 || !mTable.contains(inInstrumentKey))
        return;
    mInstrumentKey = inInstrumentKey;
    ApplySetting(inInstrumentKey, inBothOtherSlotsFilled ? 1 : 0);
}

void PolyLimiter::ApplySetting(uint32_t inSetting, int32_t inVariant)
{
    mPairCount = 0;
    const auto found = mTable.find(inSetting);
    if (found == mTable.end() || inVariant < 0 || inVariant > 1)
        return;
    const InstrumentParamDescArray& descriptors = InstrumentParamDescArray::GetInstance();
    for (const Setting& setting : found->second[static_cast<size_t>(inVariant)])
    {
        if (mPairCount == kMaxPairs)
            break;
        const std::optional<ParamId> local = descriptors.GetParamIdFromName(inSetting, setting.mParamName);
        if (local)
            mPairs[mPairCount++] = Pair{MakeParamIdFromLocal(mSlot, *local), setting.mValue};
    }
}

} // namespace Velmora::WrapperLib
