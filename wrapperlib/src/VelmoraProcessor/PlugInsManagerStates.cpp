// The bulk update of a slot's engine after a preset or state was written into the slot's
// parameters, and the engine parameter states: rebuilt here, refreshed by the audio thread,
// published to the controller.

#include "VelmoraProcessor/PlugInsManager.h"

#include "VelmoraProcessor/EngineUpdate.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/PolyLimiter.h"
#include "basictools/CLog.h"

#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "parameters";

// Only values bound to this engine reach it: a parameter of another processor, or one the
// binding switched off, would reach it under another engine's id or the all-ones id.
bool IsBoundTo(const ParamDescriptor& inDesc, const ProcessorInstance& inRecord) noexcept
{
    return inDesc.IsTransmitted() && inDesc.mProcessorParamId.Load() >= 0 &&
           inDesc.mProcessorIndex == inRecord.mProcessorId;
}

} // namespace

std::optional<ParamDescriptor> PlugInsManager::BindPresetLoading(PlugInHandler& inHandler, const SlotContext& inSlot)
{
    if (mParametersModifier == nullptr)
        return std::nullopt;
    const uint32_t slot = inSlot.mSlot;
    const InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    const ParamId id = mParametersModifier->GetPresetLoadingParamId(mParametersModifier->GetCurrentRecordSet(), slot);
    if (id == kNoParamId)
        return std::nullopt;
    const ParamDescriptor& desc =
        instruments.GetDescriptorOfParam(inSlot.mInstrumentKey, id, static_cast<uint32_t>(mSlots.size()));
    const std::optional<uint32_t> processorId = inHandler.FindParamId(desc.GetEngineParamName());
    const std::optional<uint32_t> preId = inHandler.FindPreProcessorParameter(desc.GetEngineParamName());
    if (!processorId && !preId)
        return std::nullopt;
    std::optional<ParamDescriptor> bound(desc);
    bound->SetPreProcessorParamId(std::nullopt);
    if (processorId && preId)
    {
        bound->mProcessorParamId = static_cast<int32_t>(*processorId);
        bound->SetPreProcessorParamId(static_cast<int32_t>(*preId));
        bound->mTransmissionMode = TransmissionMode::kBoth;
    }
    else if (processorId)
    {
        bound->mProcessorParamId = static_cast<int32_t>(*processorId);
        bound->mTransmissionMode = TransmissionMode::kProcessor;
    }
    else
    {
        bound->mProcessorParamId = static_cast<int32_t>(*preId);
        bound->mTransmissionMode = TransmissionMode::kPreProcessor;
    }
    return bound;
}

const ParamDescriptor* PlugInsManager::BindAllSoundsOff(PlugInHandler& inHandler, const SlotContext& inSlot,
                                                        bool& outBound, bool* outNeedsBinding)
{
    outBound = true;
    const uint32_t slot = inSlot.mSlot;
    const uint32_t key = inSlot.mInstrumentKey;
    const InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    ParameterDescriptors* descriptors = instruments.Find(key);
    const std::optional<ParamId> local = instruments.GetParamIdFromName(key, "VST3_CtrlAllSoundsOff");
    if (descriptors == nullptr || !local)
        return nullptr;
    const ParamDescriptor& desc =
        instruments.GetDescriptorOfParam(key, MakeParamIdFromLocal(slot, *local), static_cast<uint32_t>(mSlots.size()));
    const std::optional<uint32_t> engineId = inHandler.FindParamId(desc.GetEngineParamName());
    if (!engineId)
        return nullptr;
    // Without the slot's guard the descriptor tables are only read, which the audio path does too.
    if (outNeedsBinding != nullptr)
    {
        *outNeedsBinding = desc.mProcessorParamId.Load() != static_cast<int32_t>(*engineId);
        return &desc;
    }
    if (desc.mProcessorParamId.Load() < 0 || !desc.GetPreProcessorParamId())
    {
        const std::optional<uint32_t> preId = inHandler.FindPreProcessorParameter(desc.GetEngineParamName());
        outBound = descriptors->SetDescriptorPlugInsBinding(
            *local, preId ? std::optional<int32_t>(static_cast<int32_t>(*preId)) : std::nullopt,
            static_cast<int32_t>(*engineId));
    }
    return &desc;
}

void PlugInsManager::CollectSlotValues(const ProcessorInstance& inRecord, bool inPresetSet, const SlotContext& inSlot,
                                       EngineUpdate& ioUpdate) const
{
    const uint32_t slot = inSlot.mSlot;
    const uint32_t key = inSlot.mInstrumentKey;
    const InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    const ParameterDescriptors* descriptors = instruments.Find(key);
    if (descriptors == nullptr)
        return;
    const PlugInHandler& handler = *inRecord.mHandler;
    const ApplicationSet& set = inPresetSet ? descriptors->GetPresetSet() : descriptors->GetStateSet();
    const int32_t transitionKind = mTransitionKind.load(std::memory_order_relaxed);
    // A value that cannot be scaled (logged) goes as it is, as the binding's packet does.
    const auto collectFloat = [&](const ParamDescriptor& inDesc, float inValue)
    {
        handler.ScaleValueForEngine(inDesc, inValue);
        ioUpdate.mValues.push_back({&inDesc, inValue});
    };
    for (const std::vector<IndexedDescriptor>* list : {&set.mInternalFloatParams, &set.mHostParams})
        for (const auto& [localId, desc] : *list)
        {
            const ParamInterface* param = inSlot.FindParam(localId);
            if (param == nullptr || !IsBoundTo(*desc, inRecord))
                continue;
            if ((desc->mBehaviourFlags & BehaviourFlag::kOptimizeLoad) != 0 && !param->IsValueSet() &&
                transitionKind == 0)
                continue;
            collectFloat(*desc, param->GetValue().GetFloat());
        }
    for (const auto& [localId, desc] : set.mInternalDataParams)
    {
        const ParamInterface* param = inSlot.FindParam(localId);
        if (param == nullptr || !IsBoundTo(*desc, inRecord))
            continue;
        const auto* bytes = static_cast<const std::byte*>(param->GetValue().GetBytes());
        ioUpdate.mData.push_back({static_cast<uint32_t>(desc->mProcessorParamId.Load()),
                                  std::vector<std::byte>(bytes, bytes + param->GetValue().GetSize())});
    }
    if (mParametersModifier != nullptr)
        if (const PolyLimiter* limiter = mParametersModifier->GetPolyLimiter(slot))
            for (const PolyLimiter::Pair& pair : limiter->GetPairs())
            {
                const ParamDescriptor& desc =
                    instruments.GetDescriptorOfParam(key, pair.mId, static_cast<uint32_t>(mSlots.size()));
                if (desc.IsTransmitted())
                    collectFloat(desc, pair.mValue);
            }
}

bool PlugInsManager::ApplyParametersToSlot(ProcessorInstance& ioRecord, bool inPresetSet, const SlotContext& inSlot,
                                           const std::function<void()>& inCallback, bool inCallerHoldsProcessLock,
                                           bool inStopSounds)
{
    if (!ioRecord.HasEngine())
        return true;
    const uint32_t slot = inSlot.mSlot;
    const InstrumentParamDescArray& instruments = InstrumentParamDescArray::GetInstance();
    ParameterDescriptors* descriptors = instruments.Find(inSlot.mInstrumentKey);
    if (descriptors == nullptr || slot >= mSlots.size())
    {
        VLOG(kCategory, CLog::kError, "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);
        return false;
    }

    // The engine is never called from two threads at once: the audio thread skips the slot meanwhile.
    std::optional<OtherThreadSlotLock> processLock;
    if (!inCallerHoldsProcessLock)
        processLock.emplace(GetProcessLock(slot));
    EngineUpdate update;
    update.mHandler = ioRecord.mHandler.get();

    // 1. "PresetLoading" brackets the whole update. 2. Every sound stops.
    update.mPresetLoading = BindPresetLoading(*update.mHandler, inSlot);
    bool allSoundsOffBound = true;
    const ParamDescriptor* allSoundsOff = BindAllSoundsOff(*update.mHandler, inSlot, allSoundsOffBound);
    if (inStopSounds)
        update.mAllSoundsOff = allSoundsOff;
    update.RunOpening();

    // 3. A new engine is bound.
    const bool bound = BindSlotParameters(ioRecord, inSlot);

    // 4. A new processor gets its engine parameter states.
    LockAllStates(1);
    if (mReadStates[slot].mProcessorId != ioRecord.mProcessorId)
        RebuildSlotParameterStates(ioRecord, inSlot, *descriptors);
    UnlockAllStates();

    if (inCallback)
        inCallback();

    // 5. Every value of the chosen set, data first.
    CollectSlotValues(ioRecord, inPresetSet, inSlot, update);
    update.RunValues();

    if (inCallback)
        inCallback();
    const bool result = bound && allSoundsOffBound;
    if (result)
        VLOG(kCategory, CLog::kNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        VLOG(kCategory, CLog::kError, "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);

    // 6. A reset and one processing call, so that the engine takes the values in at once.
    if (update.mHandler->IsInitialised())
        update.PrepareBlock(mSampleRate);
    update.RunClosing();
    return result;
}

std::unique_ptr<EngineUpdate> PlugInsManager::PrepareEngineUpdate(ProcessorInstance& ioRecord, bool inPresetSet,
                                                                  const SlotContext& inSlot, bool inStopSounds)
{
    const uint32_t slot = inSlot.mSlot;
    // A new engine is bound, and a new processor's states built, under the slot's process lock.
    if (!ioRecord.HasEngine() || ioRecord.mBindingPending || slot >= mSlots.size() ||
        InstrumentParamDescArray::GetInstance().Find(inSlot.mInstrumentKey) == nullptr)
        return nullptr;
    LockAllStates(1);
    const bool statesBuilt = mReadStates[slot].mProcessorId == ioRecord.mProcessorId;
    UnlockAllStates();
    if (!statesBuilt)
        return nullptr;

    auto update = std::make_unique<EngineUpdate>();
    update->mHandler = ioRecord.mHandler.get();
    update->mPresetLoading = BindPresetLoading(*update->mHandler, inSlot);
    bool allSoundsOffBound = true;
    bool needsBinding = false;
    const ParamDescriptor* allSoundsOff = BindAllSoundsOff(*update->mHandler, inSlot, allSoundsOffBound, &needsBinding);
    if (needsBinding)
        return nullptr;
    if (inStopSounds)
        update->mAllSoundsOff = allSoundsOff;
    CollectSlotValues(ioRecord, inPresetSet, inSlot, *update);
    VLOG(kCategory, CLog::kNotice, "[XML] Binding between vst3 and engine parameters OK");
    if (update->mHandler->IsInitialised())
        update->PrepareBlock(mSampleRate);
    return update;
}

// --- engine parameter states ---------------------------------------------------------------------

void PlugInsManager::LockAllStates(int32_t inValue) noexcept
{
    for (std::atomic<int32_t>& word : mStateLocks)
    {
        int32_t expected = 0;
        while (!word.compare_exchange_weak(expected, inValue, std::memory_order_acquire, std::memory_order_relaxed))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
}

void PlugInsManager::UnlockAllStates() noexcept
{
    for (std::atomic<int32_t>& word : mStateLocks)
        word.store(0, std::memory_order_release);
}

void PlugInsManager::RebuildSlotParameterStates(const ProcessorInstance& inRecord, const SlotContext& inSlot,
                                                const ParameterDescriptors& inDescriptors)
{
    const uint32_t slot = inSlot.mSlot;
    SlotParameterState& written = mWrittenStates[slot];
    written = SlotParameterState();
    written.mProcessorId = inRecord.mProcessorId;
    const PlugInHandler& handler = *inRecord.mHandler;
    const PlugInHandler::ParamInfoMap& infos = handler.GetParamInfoMap(0);
    for (const auto& [localId, desc] : inDescriptors.GetEngineListenedParams())
    {
        const int32_t engineId = desc->mProcessorParamId.Load();
        const ParamInterface* param = inSlot.FindParam(localId);
        if (desc->GetEngineParamName().empty() || engineId < 1 || param == nullptr)
            continue;
        int32_t valueCount = 0;
        if (desc->mTransmissionMode.Load() == TransmissionMode::kPreProcessor)
            valueCount = handler.GetPreProcessorValueCount(static_cast<uint32_t>(engineId));
        else if (const auto info = infos.find(static_cast<uint32_t>(engineId)); info != infos.end())
            valueCount = info->second.mValueNumber;
        constexpr uint64_t kSaved =
            BehaviourFlag::kSavedInState | BehaviourFlag::kSavedInPreset | BehaviourFlag::kSavedInPrefFile;
        std::vector<EngineParameterState>& list =
            (desc->mBehaviourFlags & kSaved) != 0 ? written.mFirst : written.mSecond;
        list.push_back({localId, static_cast<uint32_t>(engineId), param->GetValue(), valueCount});
    }
    mReadStates[slot] = written;
}

void PlugInsManager::ReadEngineParameter(bool inPreProcessorOnly, ProcessorInstance& ioRecord,
                                         EngineParameterState& ioEntry) noexcept
{
    if (!ioRecord.HasEngine())
        return;
    PlugInHandler& handler = *ioRecord.mHandler;
    if (inPreProcessorOnly && !handler.IsPreProcessorParameter(ioEntry.mEngineId))
        return;
    if (ioEntry.mValue.IsFloat())
    {
        float value = 0.0f;
        if (handler.GetParameterValue(ioEntry.mEngineId, value))
            ioEntry.mValue.SetFloat(value);
        return;
    }
    // Into the entry's own storage: it never grows here.
    auto size = static_cast<uint32_t>(ioEntry.mValue.Capacity());
    if (handler.GetParameterData(ioEntry.mEngineId, ioEntry.mValue.MutableBytes(), size))
        ioEntry.mValue.SetSizeInPlace(size);
}

bool PlugInsManager::RefreshSlotParameterStates(uint32_t inSlot) noexcept
{
    if (inSlot >= mSlots.size() || !mSlots[inSlot].HasEngine())
        return false;
    std::atomic<int32_t>& word = mStateLocks[inSlot];
    int32_t expected = 0;
    if (!word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    ProcessorInstance& record = mSlots[inSlot];
    SlotParameterState& state = mWrittenStates[inSlot];
    for (EngineParameterState& entry : state.mFirst)
        ReadEngineParameter(false, record, entry);
    if (mParametersModifier != nullptr && mParametersModifier->WantsSecondStateList(inSlot))
        for (EngineParameterState& entry : state.mSecond)
            ReadEngineParameter(false, record, entry);
    mStateSwapPending.store(true, std::memory_order_release);
    word.store(0, std::memory_order_release);
    return true;
}

void PlugInsManager::ClearSlotParameterStates(uint32_t inSlot) noexcept
{
    if (inSlot >= mWrittenStates.size() || inSlot >= mStateLocks.size())
        return;
    // The audio thread's refresh reads the written set under the same word.
    std::atomic<int32_t>& word = mStateLocks[inSlot];
    int32_t expected = 0;
    while (!word.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = 0;
        std::this_thread::yield();
    }
    SlotParameterState written = std::exchange(mWrittenStates[inSlot], SlotParameterState());
    SlotParameterState read = std::exchange(mReadStates[inSlot], SlotParameterState());
    word.store(0, std::memory_order_release);
}

const std::vector<SlotParameterState>& PlugInsManager::PublishSlotParameterStates()
{
    if (mStateSwapPending.load(std::memory_order_acquire))
    {
        LockAllStates(2);
        mWrittenStates.swap(mReadStates);
        mStateSwapPending.store(false, std::memory_order_release);
        UnlockAllStates();
    }
    return mReadStates;
}

} // namespace Velmora::WrapperLib
