// Value scaling between parameters and engines, the handler's parameter packets and the parameter
// calls it forwards to its processor. These run on the audio thread as well as on the threads
// that apply presets: nothing here allocates, and the log goes through CLog (which takes the
// real-time path on a marked thread).

#include "VelmoraProcessor/PlugInHandler.h"

#include "Params/ParamDescriptor.h"
#include "basictools/CLog.h"

#include <algorithm>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

// A descriptor without a list reads as an empty automatic one. Built at load time: a function
// static could take its guard's lock on the audio thread.
const ItemList kNoItems{};

const ItemList& ItemsOf(const ParamDescriptor& inDesc) noexcept
{
    return inDesc.mItemList != nullptr ? *inDesc.mItemList : kNoItems;
}

// Index of the item a value in [0, 1] falls on, among inCount: the truncated product, kept within
// 0 and inCount - 1.
int32_t IndexOfValue(int64_t inCount, float inValue) noexcept
{
    if (inCount < 1)
        return 0;
    const float product = static_cast<float>(inCount) * inValue;
    if (!(product >= 1.0f)) // below 1, or not a number
        return 0;
    if (product >= static_cast<float>(inCount - 1))
        return static_cast<int32_t>(inCount - 1);
    return static_cast<int32_t>(product);
}

uint32_t EngineIdOf(const ParamDescriptor& inDesc) noexcept
{
    return static_cast<uint32_t>(inDesc.mProcessorParamId.Load());
}

} // namespace

bool ScaleParamValueToIProcessor(const ParamDescriptor& inDesc, int32_t inProcessorValueNb, float& outValue,
                                 float inValue)
{
    outValue = inValue;
    if (!inDesc.mHasItems)
        return true;

    const ItemList& items = ItemsOf(inDesc);
    const auto itemCount = static_cast<int64_t>(items.GetCount());
    int64_t index = IndexOfValue(itemCount, inValue);
    if (!items.mAutomatic)
    {
        if (index >= static_cast<int64_t>(items.mProcessorValues.size()))
        {
            CLog::GetInstance().LogConcat("parameters", CLog::kError, "wrong value to map",
                                          MakeLogNamedValue("desc_value_mapped", index),
                                          MakeLogNamedValue("processor_values_size", items.mProcessorValues.size()));
            return false;
        }
        index = items.mProcessorValues[static_cast<size_t>(index)];
    }

    const int64_t count = inProcessorValueNb != 0 ? inProcessorValueNb : itemCount;
    if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(count))
    {
        CLog::GetInstance().LogWithLocation(
            "parameters", CLog::kError, PlugInHandler::kSourceName, __LINE__, "ScaleParamValueToIProcessor",
            "wrong value to map", MakeLogNamedValue("desc.mName", inDesc.mName),
            MakeLogNamedValue("desc_value_mapped", index), MakeLogNamedValue("inProcessorValueNb", count));
        return false;
    }
    outValue = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    return true;
}

float ScaleIProcessorValueToParam(const ParamDescriptor& inDesc, int32_t inProcessorValueNb, float inValue)
{
    // What the engine reports becomes the parameter's value, which is normalised whatever the
    // engine sends back (not a number: 0).
    if (!inDesc.mHasItems)
        return inValue > 0.0f ? std::min(inValue, 1.0f) : 0.0f;

    const ItemList& items = ItemsOf(inDesc);
    const auto itemCount = static_cast<int64_t>(items.GetCount());
    const int64_t count = inProcessorValueNb != 0 ? inProcessorValueNb : itemCount;
    const int32_t engineIndex = IndexOfValue(count, inValue);
    const auto found = std::find(items.mProcessorValues.begin(), items.mProcessorValues.end(), engineIndex);
    if (found != items.mProcessorValues.end())
    {
        const auto position = found - items.mProcessorValues.begin();
        return itemCount == 1 ? 0.0f : static_cast<float>(position) / static_cast<float>(itemCount - 1);
    }
    CLog::GetInstance().LogWithLocation(
        "parameters", CLog::kError, PlugInHandler::kSourceName, __LINE__, "ScaleIProcessorValueToParam",
        "wrong value to map", MakeLogNamedValue("inDesc.mName", inDesc.mName),
        MakeLogNamedValue("processor_values_size", items.mProcessorValues.size()),
        MakeLogNamedValue("processor_int", engineIndex), MakeLogNamedValue("inProcessorValueNb", inProcessorValueNb));
    return 0.0f;
}

bool PlugInHandler::ScaleValueForEngine(const ParamDescriptor& inDesc, float& ioValue) const
{
    if (!inDesc.mHasItems)
        return true;
    const uint32_t id = EngineIdOf(inDesc);
    int32_t valueCount = 0;
    if (inDesc.mTransmissionMode.Load() == TransmissionMode::kPreProcessor)
        valueCount = GetPreProcessorValueCount(id);
    else if (!mAllContinuous)
    {
        if (const auto found = mParamInfos.find(id); found != mParamInfos.end())
            valueCount = found->second.mValueNumber;
    }
    return ScaleParamValueToIProcessor(inDesc, valueCount, ioValue, ioValue);
}

bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& inDesc, ParameterPacket& outPacket,
                                          float inValue) const
{
    CLog& log = CLog::GetInstance();
    const int32_t id = inDesc.mProcessorParamId.Load();
    outPacket.mParamId = static_cast<uint32_t>(id);
    outPacket.mSampleOffset = 0;
    if (!mInitialised)
    {
        log.LogConcat("internal", CLog::kError, " The Pluginhandler is not initialized ", kSourceName, ":", __LINE__,
                      " [", "CreateParameterPacket", "] ");
        return false;
    }

    const ParamInfoMap& infos = GetParamInfoMap(inDesc.mTransmissionMode.Load());
    const auto found = infos.find(static_cast<uint32_t>(id));
    if (found == infos.end())
    {
        log.LogWithLocation("internal", CLog::kError, kSourceName, __LINE__, "CreateParameterPacket",
                            "processor param id ", id, " (", inDesc.mName, ") not found on audio engine (map size is ",
                            infos.size(), ") '", mName, "'");
        return false;
    }
    if (found->second.mName[0] == '\0')
    {
        log.LogWithLocation("process", CLog::kError, kSourceName, __LINE__, "CreateParameterPacket",
                            "error paramid unknown");
        return false;
    }

    // A value that cannot be scaled goes to the engine as it is (still within 0 to 1).
    float value = inValue;
    if (!ScaleParamValueToIProcessor(inDesc, found->second.mValueNumber, value, inValue))
        log.LogWithLocation("parameters", CLog::kError, kSourceName, __LINE__, "CreateParameterPacket", "couldnot map");
    outPacket.mValue = value;
    return true;
}

bool PlugInHandler::SetParameterValue(const ParamDescriptor& inDesc, float inValue)
{
    if (!mInitialised || mProcessor == nullptr)
        return false;
    // Given outside the host's blocks (the interface while the host is stopped, a preset's update):
    // the gathered engine block and the kept values must not bring an older one back after it.
    const uint32_t id = EngineIdOf(inDesc);
    if (!mProcessor->SetParameterValue(id, inValue))
        return false;
    NoteValueOutsideBlocks(id, inValue);
    return true;
}

bool PlugInHandler::GetParameterValue(uint32_t inId, float& outValue)
{
    if (!mInitialised || mProcessor == nullptr)
        return false;
    return mProcessor->GetParameterValue(inId, &outValue);
}

bool PlugInHandler::SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize)
{
    if (!mInitialised || mProcessor == nullptr)
        return false;
    return mProcessor->SetParameterData(inId, inData, &ioSize);
}

bool PlugInHandler::GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize)
{
    if (!mInitialised || mProcessor == nullptr)
        return false;
    return mProcessor->GetParameterData(inId, outBuffer, &ioSize);
}

bool PlugInHandler::SendParameterPacket(const ParameterPacket& inPacket)
{
    if (!mInitialised || mProcessor == nullptr)
        return false;
    mProcessor->SetParameterValue(inPacket.mParamId, inPacket.mValue);
    NoteValueOutsideBlocks(inPacket.mParamId, inPacket.mValue);
    return mTransitionTriggers.contains(inPacket.mParamId);
}

void PlugInHandler::AddTransitionTrigger(uint32_t inId)
{
    mTransitionTriggers.insert(inId);
}

void PlugInHandler::MapSharedParameter(uint32_t inPreProcessorId, uint32_t inProcessorId)
{
    mSharedParams.insert_or_assign(inPreProcessorId, inProcessorId);
}

const PlugInHandler::SharedParamMap& PlugInHandler::GetSharedParamMap() const
{
    return mSharedParams;
}

int32_t PlugInHandler::GetPreProcessorValueCount(uint32_t /*inId*/) const
{
    return 0;
}

std::optional<uint32_t> PlugInHandler::FindParamId(std::string_view inName) const
{
    const auto found = mParamIds.find(std::string(inName));
    if (found == mParamIds.end())
        return std::nullopt;
    return found->second;
}

bool PlugInHandler::IsPreProcessorParameter(uint32_t /*inId*/) const
{
    return false;
}

std::optional<uint32_t> PlugInHandler::FindPreProcessorParameter(std::string_view /*inName*/) const
{
    return std::nullopt;
}

bool PlugInHandler::DrivesPreProcessor() const
{
    return false;
}

void PlugInHandler::SetPreProcessorHandler(PrePlugInHandler* /*inHandler*/) {}

void PlugInHandler::SetDrivesPreProcessor(bool /*inDrive*/) {}

void PlugInHandler::AddSentDuringTransition(uint32_t /*inId*/) {}

} // namespace Velmora::WrapperLib
