// The interface's push of parameters the host does not see: queued for the audio thread while the
// host processes, given to the slot's engine directly otherwise. Message thread.

#include "VelmoraProcessor/ProcessDataManager.h"

#include "Params/ParamDescriptor.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataQueues.h"
#include "basictools/CLog.h"

#include <cstring>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr uint32_t kNoteCount = 128;

} // namespace

bool ProcessDataManager::PushParamDataToProcessorFromUIThread(ParamId inId, const void* inData, size_t inSize)
{
    CLog& log = CLog::GetInstance();
    if (!IsSetUp())
        log.LogConcat("message", CLog::kError, "you need to call setup first to use the base processor ptr");
    if (mController == nullptr || inData == nullptr)
        return false;

    const uint32_t slot = SlotOf(inId);
    const uint32_t slotCount = mController->GetSlotCount();
    if (slot >= slotCount)
    {
        log.LogConcat("internal", CLog::kError, "out of range slot id ", MakeLogNamedValue("outSlotId", slot),
                      MakeLogNamedValue("mSlotNb", slotCount));
        log.LogConcat("internal", CLog::kError, "out of range param id ", inId, MakeLogNamedValue("slot_id", slot));
        return false;
    }
    const ParamDescriptor& desc = mController->GetParamDescriptor(inId);
    if (desc.mName.empty())
    {
        log.LogConcat("internal", CLog::kError,
                      "message could not be delivered because descriptor does not exist for param ", desc.mName);
        return false;
    }
    if (desc.mTransmissionMode.Load() == TransmissionMode::kNotTransmitted)
    {
        const ParamId noteBase = slot < kSlotCount ? mNoteBaseId[slot].load(std::memory_order_relaxed) : kNoParamId;
        if (noteBase != kNoParamId && inId >= noteBase && inId - noteBase < kNoteCount && inSize >= sizeof(float))
            return PushNoteFromInterface(slot, inId - noteBase, inData);
        log.LogConcat("internal", CLog::kInfo, "this message is not handled yet for param ", desc.mName);
        return true;
    }

    // A float is always its 4 bytes (its descriptor's data size stays 0); data at most the
    // descriptor's size unless it may vary.
    const bool isFloat = desc.mDefaultValue.IsFloat();
    const bool variable = (desc.mBehaviourFlags & BehaviourFlag::kVariableSize) != 0;
    if (isFloat ? inSize != desc.MaxValueSize() : (inSize > desc.MaxValueSize() && !variable))
    {
        log.LogConcat("internal", CLog::kError, "message and data size are not coherent for param ", desc.mName);
        return false;
    }
    if (slot >= kSlotCount)
    {
        log.LogConcat("process", CLog::kError, "Slot id not defined ");
        return false;
    }
    if (isFloat)
    {
        float value = 0.0f;
        std::memcpy(&value, inData, sizeof(float));
        return PushFloat(slot, inId, desc, value);
    }
    return PushData(slot, desc, inData, inSize);
}

bool ProcessDataManager::PushNoteFromInterface(uint32_t inSlot, uint32_t inNote, const void* inData)
{
    float value = 0.0f;
    std::memcpy(&value, inData, sizeof(float));
    const auto velocity = static_cast<uint8_t>(static_cast<int>(value * 127.0f) & 0x7F);
    MIDIPacket packet;
    packet.mStatus = velocity != 0 ? 0x90 : 0x80;
    packet.mData1 = static_cast<uint8_t>(inNote);
    packet.mData2 = velocity;
    packet.mSampleOffset = 0;
    packet.mSize = 3;
    // Slot 0's keyboard plays every slot.
    if (inSlot != 0)
        mQueues[inSlot].mMidiInputQueue.Push(packet);
    else
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            mQueues[slot].mMidiInputQueue.Push(packet);
    return true;
}

bool ProcessDataManager::PushFloat(uint32_t inSlot, ParamId inId, const ParamDescriptor& inDesc, float inValue)
{
    CLog& log = CLog::GetInstance();
    if (mController->IsProcessing())
    {
        if (mQueues[inSlot].mParamInputQueue.Push(
                GuiParamEntry{mController->GetSlotInstrumentKey(inSlot), inId, inValue}))
            return true;
        log.LogConcat("message", CLog::kError, " Push failed in mParamInputQueue for param ", inDesc.mName);
        return false;
    }
    // Not processing: the engine is called here, under its slot's process lock, so that a block
    // starting meanwhile cannot run it at the same time.
    if (mPlugInsManager == nullptr || inSlot >= mPlugInsManager->GetSlotCount())
    {
        log.LogConcat("message", CLog::kError, " CreateParamPacket failed for param ", inDesc.mName);
        return false;
    }
    OtherThreadSlotLock lock(mPlugInsManager->GetProcessLock(inSlot));
    ParameterPacket packet;
    PlugInHandler* handler = mPlugInsManager->GetSlotHandler(inSlot);
    if (handler == nullptr || !mPlugInsManager->ScaleValueForSlot(inSlot, inDesc, packet, inValue))
    {
        log.LogConcat("message", CLog::kError, " CreateParamPacket failed for param ", inDesc.mName);
        return false;
    }
    return handler->SetParameterValue(inDesc, packet.mValue);
}

bool ProcessDataManager::PushData(uint32_t inSlot, const ParamDescriptor& inDesc, const void* inData, size_t inSize)
{
    CLog& log = CLog::GetInstance();
    log.LogConcat("parameters", CLog::kInfo, "Controller::pushToProcessQueue Data (", inDesc.mName, ")");
    const auto engineId = static_cast<uint32_t>(inDesc.mProcessorParamId.Load());
    if (mController->IsProcessing())
    {
        // Messages the engine has consumed are freed first: the free queue then always has room.
        FreeConsumedMessages(inSlot, kMessageFreeCapacity);
        auto* payload = new std::byte[inSize];
        std::memcpy(payload, inData, inSize);
        VLOG_AT("message", CLog::kDebug, " Push on message queue ", inDesc.mName, " : data ");
        MessagePacket packet;
        packet.mParamId = engineId;
        packet.mSize = inSize;
        packet.mData = payload;
        if (mQueues[inSlot].mMessageInputQueue.Push(packet))
            return true;
        delete[] payload;
        log.LogConcat("message", CLog::kError, " Push failed in mMessageInputQueue for param ", inDesc.mName);
        return false;
    }
    if (mPlugInsManager == nullptr || inSlot >= mPlugInsManager->GetSlotCount())
        return false;
    OtherThreadSlotLock lock(mPlugInsManager->GetProcessLock(inSlot));
    PlugInHandler* handler = mPlugInsManager->GetSlotHandler(inSlot);
    if (handler == nullptr)
        return false;
    auto size = static_cast<uint32_t>(inSize);
    return handler->SetParameterData(engineId, inData, size);
}

} // namespace Velmora::WrapperLib
