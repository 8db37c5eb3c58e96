// Binding a slot's parameters to the parameters of its engine: the engine ids go into the
// instrument's descriptors, and the engine gets each parameter's current value.

#include "VelmoraProcessor/PlugInsManager.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kCategory = "parameters";

} // namespace

bool PlugInsManager::BindSlotParameters(ProcessorInstance& ioRecord, const SlotContext& inSlot)
{
    std::lock_guard lock(mMutex);
    return BindSlotParametersLocked(ioRecord, inSlot);
}

bool PlugInsManager::BindSlotParametersLocked(ProcessorInstance& ioRecord, const SlotContext& inSlot)
{
    if (!ioRecord.mBindingPending)
        return true;
    ioRecord.mBindingPending = false;

    ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(inSlot.mInstrumentKey);
    if (descriptors == nullptr)
    {
        VLOG(kCategory, CLog::kError, "no parameter descriptors for instrument ", inSlot.mInstrumentKey);
        return false;
    }
    if (ioRecord.HasEngine())
        ioRecord.mHandler->SetParameterDescriptors(descriptors);

    bool result = true;
    const auto bindTable = [&](const DescriptorTable& inTable, bool inInternal)
    {
        for (uint32_t index = 0; index < inTable.size(); ++index)
        {
            const ParamId localId = inInternal ? (index | kInternalParamBit) : index;
            result = InitBindingParamId(ioRecord, MakeParamId(inSlot.mSlot, index, inInternal), inSlot.mSlot, localId,
                                        inTable[index], *descriptors, inSlot) &&
                     result;
        }
    };
    bindTable(descriptors->GetInternalDescriptors(), true);
    bindTable(descriptors->GetHostDescriptors(), false);
    return result;
}

bool PlugInsManager::InitBindingParamId(ProcessorInstance& ioRecord, ParamId inId, uint32_t inSlot, ParamId inLocalId,
                                        const ParamDescriptor& inDesc, ParameterDescriptors& ioDescriptors,
                                        const SlotContext& inSlotContext)
{
    CLog& log = CLog::GetInstance();
    if (inSlot >= mSlots.size())
    {
        log.LogConcat(kCategory, CLog::kError, "InitBindingParamId: slot id out of range: ", inSlot);
        return false;
    }
    const int32_t mode = inDesc.mTransmissionMode.Load();
    if (!ioRecord.HasEngine() || inDesc.mProcessorIndex != ioRecord.mProcessorId ||
        mode == TransmissionMode::kNotTransmitted)
        return true;
    const std::string& engineName = inDesc.GetEngineParamName();
    if (engineName.empty())
    {
        log.LogConcat(kCategory, CLog::kError, "the parameter ", inDesc.mName,
                      " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    // Sent by the bulk update around the values instead.
    if (engineName == "PresetLoading")
    {
        ioDescriptors.SetShouldBeSentToEngine(inLocalId, false);
        return true;
    }

    PlugInHandler& handler = *ioRecord.mHandler;
    PrePlugInHandler* pre = GetPreProcessorHandler();
    std::optional<int32_t> preId;
    int32_t processorId = -1;
    if (mode == TransmissionMode::kPreProcessor)
    {
        if (pre == nullptr)
        {
            log.LogConcat("internal", CLog::kError, "could not set bindinginfo of the descriptor ");
            return false;
        }
        const std::optional<uint32_t> found = pre->FindParamId(engineName);
        if (!found)
            return ReportMissingEngineParam(ioDescriptors, inLocalId, inDesc, *pre);
        processorId = static_cast<int32_t>(*found);
    }
    else
    {
        const std::optional<uint32_t> found = handler.FindParamId(engineName);
        if (!found)
            return ReportMissingEngineParam(ioDescriptors, inLocalId, inDesc, handler);
        processorId = static_cast<int32_t>(*found);
        if (mode == TransmissionMode::kBoth && pre != nullptr)
        {
            const std::optional<uint32_t> foundInPre = pre->FindParamId(engineName);
            if (!foundInPre)
                return ReportMissingEngineParam(ioDescriptors, inLocalId, inDesc, *pre);
            preId = static_cast<int32_t>(*foundInPre);
            pre->MapSharedParameter(*foundInPre, *found);
        }
    }

    if (!ioDescriptors.SetDescriptorPlugInsBinding(inLocalId, preId, processorId))
    {
        log.LogConcat("internal", CLog::kError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    if (inDesc.mSendToPreProcessorDuringTransition)
        handler.AddSentDuringTransition(static_cast<uint32_t>(preId.value_or(processorId)));
    if (inDesc.mTriggerTransition)
    {
        handler.AddTransitionTrigger(static_cast<uint32_t>(processorId));
        if (preId)
            handler.AddTransitionTrigger(static_cast<uint32_t>(*preId));
    }

    if ((inDesc.mBehaviourFlags & BehaviourFlag::kIgnoreOnLoad) != 0)
        return true;

    if (!inDesc.IsDataParameter())
    {
        float value = 0.0f;
        if (mParametersModifier != nullptr)
        {
            const std::optional<float> current = mParametersModifier->GetParamFloatForSlot(inId, inSlotContext);
            if (!current)
                return false;
            value = *current;
        }
        else
            value = inDesc.mDefaultValue.GetFloat();
        const PlugInHandler& packetHandler = mode == TransmissionMode::kPreProcessor && pre != nullptr ? *pre : handler;
        Processor::ParameterPacket packet;
        if (!packetHandler.CreateParameterPacket(inDesc, packet, value) ||
            !handler.SetParameterValue(inDesc, packet.mValue))
        {
            log.LogConcat(kCategory, CLog::kWarning, "set parameter failed for param ", inDesc.mName, " param id ",
                          inId);
            return false;
        }
        return true;
    }

    // A pre-processor parameter gets no data here.
    if (mode == TransmissionMode::kPreProcessor)
        return true;
    const void* data = nullptr;
    size_t size = 0;
    if (mParametersModifier != nullptr)
        data = mParametersModifier->GetParamData(inId, size);
    else
    {
        data = inDesc.mDefaultValue.GetBytes();
        size = inDesc.mDefaultValue.GetSize();
    }
    uint32_t sent = static_cast<uint32_t>(size);
    bool ok = handler.SetParameterData(static_cast<uint32_t>(processorId), data, sent);
    if (ok && preId)
    {
        sent = static_cast<uint32_t>(size);
        ok = handler.SetParameterData(static_cast<uint32_t>(*preId), data, sent);
    }
    if (!ok)
    {
        log.LogConcat(kCategory, CLog::kWarning, "set parameter data failed for param ", inDesc.mName, " param id ",
                      inId);
        return false;
    }
    return true;
}

bool PlugInsManager::ReportMissingEngineParam(ParameterDescriptors& ioDescriptors, ParamId inLocalId,
                                              const ParamDescriptor& inDesc, const PlugInHandler& inSearched)
{
    CLog& log = CLog::GetInstance();
    const std::optional<int32_t> preId = inDesc.GetPreProcessorParamId();
    const int32_t processorId = inDesc.mProcessorParamId.Load();
    if (inDesc.mTransmissionMode.Load() == TransmissionMode::kBoth && (!preId || processorId == -1))
    {
        const std::string preText = preId ? std::to_string(*preId) : std::string("nullop");
        log.LogConcat(kCategory, CLog::kError, "param `", inDesc.GetEngineParamName(), "` with flag `",
                      "SharedByPreAndProcessor", "` not found in the engine `", inSearched.GetName(),
                      "`. PreProcessorParamId is: `", preText, "`. ProcessorParamId is: `", processorId, "`");
        return false;
    }
    if (ioDescriptors.IsReservedParameter(inLocalId))
    {
        ioDescriptors.SetShouldBeSentToEngine(inLocalId, false);
        return true;
    }
    log.LogConcat(kCategory, CLog::kError, "param `", inDesc.GetEngineParamName(), "` not found in the engine `",
                  inSearched.GetName(), "`. Meaning VST not recognized");
    return false;
}

} // namespace Velmora::WrapperLib
