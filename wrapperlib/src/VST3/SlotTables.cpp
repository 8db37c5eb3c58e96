#include "VST3/SlotTables.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

AudioReadGuard::Change::Change(AudioReadGuard& ioGuard) noexcept : mGuard(ioGuard)
{
    mGuard.mChanging.store(true);
    while (mGuard.mReaders.load() != 0)
        std::this_thread::yield();
}

SlotRecord& SlotTables::Record(uint32_t inSlot, uint8_t inTableSet)
{
    if (inSlot >= kSlotCount)
        throw std::out_of_range("BaseController: no slot " + std::to_string(inSlot));
    return inTableSet == 0 ? mLive[inSlot] : mLoading[inSlot];
}

SlotData SlotTables::View(uint32_t inSlot, uint8_t inTableSet, ParamListenerRegistry* inRegistry)
{
    SlotData data;
    data.mSlot = &Record(inSlot, inTableSet);
    data.mVstParameters = inTableSet == 0 ? &mLiveHostParameters : mLoadingHostParameters.get();
    data.mRegistry = inRegistry;
    data.mSlotId = inSlot;
    data.mTableSet = inTableSet;
    data.mAudioReads = inTableSet == 0 ? &mAudioReads : nullptr;
    return data;
}

SlotContext SlotTables::Context(uint32_t inSlot, uint8_t inTableSet)
{
    SlotRecord& slot = Record(inSlot, inTableSet);
    ContextTables& tables = mContextTables[inSlot];
    tables.mInternal.clear();
    for (InternalParam& parameter : slot.mInternalParameters)
        tables.mInternal.push_back(&parameter);
    tables.mHost.clear();
    if (inSlot == 0)
    {
        const HostParameterList& list = inTableSet == 0 ? mLiveHostParameters : *mLoadingHostParameters;
        for (Steinberg::int32 index = 0; index < list.GetCount(); ++index)
            tables.mHost.push_back(list.GetByIndex(index));
    }
    else
        for (const Steinberg::IPtr<VstParam>& parameter : slot.mHostParameters)
            tables.mHost.push_back(parameter.get());
    return SlotContext{slot.instrumentId, inSlot, tables.mInternal, tables.mHost};
}

void SlotTables::ExchangeParameterTables(uint32_t inSlot)
{
    SlotRecord& live = mLive[inSlot];
    SlotRecord& loading = mLoading[inSlot];
    {
        const AudioReadGuard::Change change(mAudioReads);
        std::swap(live.instrumentId, loading.instrumentId);
        std::swap(live.mInternalParameters, loading.mInternalParameters);
    }
    std::swap(live.mHostParameters, loading.mHostParameters);
}

} // namespace Velmora::WrapperLib
