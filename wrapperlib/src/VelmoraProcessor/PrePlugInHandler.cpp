#include "VelmoraProcessor/PrePlugInHandler.h"

#include "Params/ParamDescriptor.h"
#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

PrePlugInHandler::PrePlugInHandler(std::string inName, int32_t inInstrumentKey, IProcessorFactory* inFactory,
                                   IPerformanceManager* inPerformanceManager)
    : PlugInHandler(std::move(inName), inInstrumentKey, inFactory, inPerformanceManager)
{
}

bool PrePlugInHandler::InitializeShared(uint32_t inIdOffset, bool inBaseInfoOnly, std::vector<uint32_t>& outIds)
{
    std::lock_guard lock(mInitMutex);
    bool result = true;
    if (!IsInitialised())
    {
        mIdOffset = inIdOffset;
        result = Initialize(inBaseInfoOnly);
    }
    for (const auto& entry : GetParamInfoMap(0))
        outIds.push_back(entry.first);
    return result;
}

bool PrePlugInHandler::TerminateShared()
{
    std::lock_guard lock(mInitMutex);
    return Terminate();
}

bool PrePlugInHandler::SetEngineValue(uint32_t inId, float inValue)
{
    if (!HasEngine() || inId < mIdOffset)
        return false;
    return GetProcessor()->SetParameterValue(inId - mIdOffset, inValue);
}

bool PrePlugInHandler::SetEngineData(uint32_t inId, const void* inData, uint32_t& ioSize)
{
    if (!HasEngine() || inId < mIdOffset)
        return false;
    return GetProcessor()->SetParameterData(inId - mIdOffset, inData, &ioSize);
}

int32_t PrePlugInHandler::ProcessPreProcessor(ProcessDataWithBuffers& ioData)
{
    return Process(ioData);
}

bool PrePlugInHandler::Initialize(bool inBaseInfoOnly)
{
    if (GetProcessor() == nullptr)
    {
        VLOG("process", CLog::kError, "Processor has not been initialized");
        return false;
    }
    const bool result = Init(*GetProcessor(), mIdOffset, inBaseInfoOnly);
    mPresetLoadingId = FindParamId("PresetLoading");
    return result;
}

bool PrePlugInHandler::SetParameterValue(const ParamDescriptor& inDesc, float inValue)
{
    auto id = static_cast<uint32_t>(inDesc.mProcessorParamId.Load());
    if (id < mIdOffset)
    {
        const std::optional<int32_t> preId = inDesc.GetPreProcessorParamId();
        if (!preId)
            return false;
        id = static_cast<uint32_t>(*preId);
    }
    if (!SetEngineValue(id, inValue))
        return false;
    NoteValueOutsideBlocks(id, inValue);
    return true;
}

bool PrePlugInHandler::GetParameterValue(uint32_t inId, float& outValue)
{
    if (!HasEngine() || inId < mIdOffset)
        return false;
    return GetProcessor()->GetParameterValue(inId - mIdOffset, &outValue);
}

bool PrePlugInHandler::SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize)
{
    return SetEngineData(inId, inData, ioSize);
}

bool PrePlugInHandler::GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize)
{
    if (!HasEngine() || inId < mIdOffset)
        return false;
    return GetProcessor()->GetParameterData(inId - mIdOffset, outBuffer, &ioSize);
}

bool PrePlugInHandler::IsPreProcessorParameter(uint32_t inId) const
{
    return inId >= mIdOffset;
}

bool PrePlugInHandler::SendParameterPacket(const ParameterPacket& inPacket)
{
    if (inPacket.mParamId >= mIdOffset)
    {
        SetEngineValue(inPacket.mParamId, inPacket.mValue);
        NoteValueOutsideBlocks(inPacket.mParamId, inPacket.mValue);
    }
    return IsTransitionTrigger(inPacket.mParamId);
}

std::optional<uint32_t> PrePlugInHandler::FindPreProcessorParameter(std::string_view inName) const
{
    return FindParamId(inName);
}

int32_t PrePlugInHandler::GetPreProcessorValueCount(uint32_t inId) const
{
    if (AreAllParamsContinuous())
        return 0;
    const ParamInfoMap& infos = GetParamInfoMap(0);
    const auto found = infos.find(inId);
    return found != infos.end() ? found->second.mValueNumber : 0;
}

} // namespace Velmora::WrapperLib
