// The controller's side of a preset load: the exchange of a slot's live and loading tables, the
// re-announcement of a slot's values afterwards, and the event entry other threads use to ask for it.

#include "VST3/BaseController.h"

#include "VST3/ParameterContainerAccess.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/Preset/PresetManager.h"

#include <utility>

namespace Velmora::WrapperLib {

namespace {

// "PresetLoading" among the reserved internal parameters.
constexpr uint32_t kPresetLoadingNumber = 4;
constexpr ParamChangeSource kPresetLoadingSource = 8;
constexpr int32_t kPresetLoadRefreshSource = 4;
constexpr int32_t kRefreshAllSource = 1;

// Whether the refresh announces a parameter of these behaviour flags to its listeners.
bool AnnouncesHostParam(uint64_t inFlags, int32_t inSource, bool inChanged, bool inApplyingPresetData)
{
    const bool ignored = (inFlags & BehaviourFlag::kIgnoreOnLoad) != 0;
    const bool onlyWhenChanged = (inFlags & BehaviourFlag::kOptimizeLoad) != 0;
    if (ignored)
        return false;
    if (inSource != kPresetLoadRefreshSource)
        return !onlyWhenChanged || inChanged;
    if ((inFlags & BehaviourFlag::kSavedInPreset) == 0 &&
        !(inApplyingPresetData && (inFlags & BehaviourFlag::kSavedInState) != 0))
        return false;
    return !onlyWhenChanged || inChanged;
}

bool AnnouncesInternalParam(uint64_t inFlags, int32_t inSource, bool inChanged)
{
    if ((inFlags & BehaviourFlag::kIgnoreOnLoad) != 0)
        return false;
    const bool whenChanged = (inFlags & BehaviourFlag::kOptimizeLoad) == 0 || inChanged;
    if (inSource == kRefreshAllSource)
        return whenChanged;
    if (inSource == kPresetLoadRefreshSource)
        return (inFlags & BehaviourFlag::kSavedInPreset) != 0 && whenChanged;
    return true;
}

} // namespace

const JuceVelmoraLib::PresetLoadState* BaseController::GetPresetLoadState() const
{
    auto* manager = dynamic_cast<JuceVelmoraLib::PresetManager*>(mPresetManager);
    return manager != nullptr ? &manager->GetLoadState() : nullptr;
}

void BaseController::SwapLoadedSlotTables(uint32_t inSlot)
{
    if (inSlot >= mSlotNb)
        return;
    SwapSlotTables(inSlot, true);
}

void BaseController::SwapSlotTables(uint32_t inSlot, bool inCommit)
{
    if (inSlot >= mSlotNb || !inCommit)
        return;
    SlotRecord& live = mSlots[inSlot];
    SlotRecord& loading = mLoadingSlots[inSlot];

    // Slot 0's host-visible parameters live in two containers; they follow the slot.
    const bool exchangeHostLists = inSlot == 0;
    if (live.instrumentId != loading.instrumentId)
        mParamMappingMgr.ClearSlot(inSlot);

    // Changes queued for the old tables would reach the new ones.
    mParamListenerRegistry->ForgetPendingNotifications(inSlot);
    IParametersModifier::SwapSlotTables(inSlot, true);

    std::swap(live.instrumentId, loading.instrumentId);
    std::swap(live.mInstrumentUI, loading.mInstrumentUI);
    std::swap(live.mInternalParameters, loading.mInternalParameters);
    std::swap(live.mHostParameters, loading.mHostParameters);
    std::swap(live.mActions, loading.mActions);
    std::swap(live.mPolyLimiter, loading.mPolyLimiter);
    // The flags the load set on the loading record now stand in the live one.
    std::swap(live.engineChangePending, loading.engineChangePending);
    std::swap(live.mMappingExchangePending, loading.mMappingExchangePending);
    if (exchangeHostLists)
        ParameterContainerAccess::Exchange(parameters, *mLoadingParameters);

    if (live.mMappingExchangePending)
        live.mMappingExchangePending = false;
}

void BaseController::RequestSlotRefresh(uint32_t inSlot, int32_t inSource)
{
    if (inSlot < mSlotNb)
        mSlots[inSlot].mRefreshPending = true;
    if (inSlot == 0)
        for (uint32_t slot = 1; slot < mSlotNb; ++slot)
            mSlots[slot].mRefreshPending = true;
    RefreshPendingSlots(inSlot, inSource);
}

void BaseController::RefreshSlot(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    SlotRecord& record = mSlots[inSlot];
    const SlotData view = MakeSlotData(inSlot, 0);

    // Slots 1 and 2 say that their values are being re-announced.
    std::optional<ParamId> presetLoading;
    if (inSlot != 0 && !mStateRestore)
    {
        presetLoading = GetReservedParamId(ReservedFamily::kReservedInternal, kPresetLoadingNumber, inSlot);
        if (presetLoading)
        {
            VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 1");
            SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(1.0f));
        }
    }
    record.mRefreshPending = false;

    const ParameterDescriptors* descriptors =
        record.instrumentId != 0 ? InstrumentParamDescArray::GetInstance().Find(record.instrumentId) : nullptr;
    const auto announce = [&](ParamId inId, bool inInternal, uint64_t inFlags)
    {
        ParamInterface* param = FindParameter(inId, view);
        if (param == nullptr)
            return;
        const bool shown = inInternal ? AnnouncesInternalParam(inFlags, inSource, param->IsChanged())
                                      : AnnouncesHostParam(inFlags, inSource, param->IsChanged(),
                                                           IsInitialized() && mStateRestore);
        if (shown)
            mParamListenerRegistry->Notify(inId, param->GetValue(), static_cast<ParamChangeSource>(inSource));
    };
    if (descriptors != nullptr)
    {
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->GetHostDescriptors())
            announce(MakeParamId(inSlot, index++, false), false, descriptor.mBehaviourFlags);
    }
    if (inCallback)
        inCallback();
    if (descriptors != nullptr)
    {
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->GetInternalDescriptors())
            announce(MakeParamId(inSlot, index++, true), true, descriptor.mBehaviourFlags);
    }

    if (presetLoading && !mStateRestore)
    {
        VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 0");
        SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(0.0f));
    }
}

} // namespace Velmora::WrapperLib
