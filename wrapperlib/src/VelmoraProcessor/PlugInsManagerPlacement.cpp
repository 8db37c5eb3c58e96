// Slot records: placing an engine of a processor into a record, making engines, and passing the
// host's set-up to them.

#include "VelmoraProcessor/PlugInsManager.h"

#include "Params/InstrumentTable.h"
#include "basictools/CLog.h"
#include "basictools/CTiming.h"

#include <cstring>
#include <exception>

namespace Velmora::WrapperLib {

namespace {

std::string FactoryName(const Processor::IProcessorFactory& inFactory)
{
    return std::string(inFactory.mName, strnlen(inFactory.mName, sizeof(inFactory.mName)));
}

} // namespace

bool PlugInsManager::PutProcessorInstanceInSlot(ProcessorInstance& ioRecord, int32_t inProcessorId,
                                                uint32_t inInstrumentKey)
{
    std::lock_guard lock(mMutex);
    return PutProcessorInstanceInSlotLocked(ioRecord, inProcessorId, inInstrumentKey);
}

bool PlugInsManager::PutProcessorInstanceInSlotLocked(ProcessorInstance& ioRecord, int32_t inProcessorId,
                                                      uint32_t inInstrumentKey)
{
    CTiming timing("PutProcessorInstanceInSlot " + GetInstrumentNameFromKey(inInstrumentKey, true), "timing",
                   CLog::kInfo, true);
    if (mParametersModifier == nullptr)
        return false;

    if (ioRecord.HasEngine())
    {
        // An engine whose initialisation failed is made again, not kept silent in the slot.
        if (ioRecord.mProcessorId == inProcessorId && ioRecord.mHandler->IsInitialised())
            return SetUpRecord(ioRecord);
        AddToCacheOrDestroyLocked(std::move(ioRecord));
    }
    if (inProcessorId == -1)
    {
        ioRecord.mProcessorId = -1;
        return true;
    }
    if (TakeFromCacheLocked(ioRecord, inProcessorId))
        return SetUpRecord(ioRecord);
    if (CountEnginesAlive() >= mCacheMaxCount)
        EvictOneFromCacheLocked();
    return MakeProcessorInstance(ioRecord, inProcessorId, inInstrumentKey,
                                 inInstrumentKey == kBaseInfoOnlyInstrumentKey);
}

bool PlugInsManager::PlaceNextEngine(uint32_t inSlot, int32_t inProcessorId, uint32_t inInstrumentKey)
{
    if (inSlot >= mPendingSlots.size())
        return false;
    const OtherThreadSlotLock swapLock(GetSwapLock(inSlot));
    mNextEnginePlaced[inSlot] = true;
    return PutProcessorInstanceInSlot(mPendingSlots[inSlot], inProcessorId, inInstrumentKey);
}

bool PlugInsManager::CreateProcessorInstance(ProcessorInstance& ioRecord, int32_t inProcessorId,
                                             uint32_t inInstrumentKey, bool inBaseInfoOnly)
{
    std::lock_guard lock(mMutex);
    return MakeProcessorInstance(ioRecord, inProcessorId, inInstrumentKey, inBaseInfoOnly);
}

bool PlugInsManager::MakeProcessorInstance(ProcessorInstance& ioRecord, int32_t inProcessorId, uint32_t inInstrumentKey,
                                           bool inBaseInfoOnly)
{
    ioRecord.Clear();
    ioRecord.mProcessorId = inProcessorId;

    const auto factories = mPlugInFactories.find(inProcessorId);
    if (factories == mPlugInFactories.end())
    {
        VLOG("process", CLog::kError, "invalid processorid ", inProcessorId, " for mPlugInFactories");
        return false;
    }
    if (factories->second.second == nullptr)
    {
        VLOG("process", CLog::kError, "invalid handler ", inProcessorId, " for mPlugInFactories");
        return false;
    }

    const std::string name = FactoryName(*factories->second.second);
    try
    {
        ioRecord.mHandler = CreatePlugInHandler(name, static_cast<int32_t>(inInstrumentKey), factories->second,
                                                *mPreProcessorHandler, mPerformanceManager);
        if (ioRecord.mHandler->Initialize(inBaseInfoOnly))
        {
            ioRecord.mBindingPending = true;
            return SetUpRecord(ioRecord);
        }
    }
    catch (const std::exception& inError)
    {
        // Two engine parameters of one name: the engine cannot be bound.
        VLOG("internal", CLog::kError, inError.what());
    }
    VLOG("internal", CLog::kError, "could not init the engine ", name);
    return false;
}

bool PlugInsManager::SetUpPluginSlot(ProcessorInstance& ioRecord)
{
    std::lock_guard lock(mMutex);
    return SetUpRecord(ioRecord);
}

bool PlugInsManager::SetUpRecord(ProcessorInstance& ioRecord)
{
    if (!ioRecord.HasEngine())
    {
        ioRecord.mSampleRate = 0.0f;
        ioRecord.mHostBlockSize.reset();
        return true;
    }
    PlugInHandler& handler = *ioRecord.mHandler;
    const auto logError = [&handler](int inLine)
    {
        VLOG("init", CLog::kError, "error when setting processor::setup on plug in handler ", handler.GetName(), " ",
             "PlugInsManager", ":", inLine, " [", "SetUpPluginSlot", "] ");
    };

    bool result = true;
    if (ioRecord.mSampleRate != mSampleRate)
    {
        Processor::ProcessSetup setup;
        setup.mSampleRate = mSampleRate;
        if (handler.SetUpProcessing(setup) != 0)
            ioRecord.mSampleRate = mSampleRate;
        else
        {
            logError(__LINE__);
            ioRecord.mSampleRate = 0.0f;
            result = false;
        }
    }
    if (ioRecord.mHostBlockSize != mHostBlockSize)
    {
        if (handler.SetHostBlockSize(static_cast<uint32_t>(mHostBlockSize.value_or(0)), mHostBlockSize.has_value()))
            ioRecord.mHostBlockSize = mHostBlockSize;
        else
        {
            logError(__LINE__);
            ioRecord.mHostBlockSize.reset();
            result = false;
        }
    }
    return result;
}

bool PlugInsManager::SetUpProcessing(float inSampleRate, std::optional<int32_t> inHostBlockSize)
{
    std::lock_guard lock(mMutex);
    mSampleRate = inSampleRate;
    mHostBlockSize = inHostBlockSize;
    for (std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
        for (ProcessorInstance& record : *records)
            SetUpRecord(record);
    for (std::vector<ProcessorInstance>* records : {&mSlots, &mPendingSlots, &mPreloadedSlots})
        for (ProcessorInstance& record : *records)
            if (record.HasEngine())
                record.mHandler->Reset();
    return true;
}

bool PlugInsManager::ScaleValueForSlot(uint32_t inSlot, const ParamDescriptor& inDesc,
                                       Processor::ParameterPacket& outPacket, float inValue) const
{
    if (inSlot >= mSlots.size() || !mSlots[inSlot].HasEngine())
        return false;
    return mSlots[inSlot].mHandler->CreateParameterPacket(inDesc, outPacket, inValue);
}

} // namespace Velmora::WrapperLib
