#pragma once

#include "VelmoraProcessor/PlugInHandler.h"

#include <mutex>
#include <optional>
#include <vector>

namespace Velmora::WrapperLib {

// The handler of the one pre-processor engine that every processor engine of a library with a
// pre-processor shares. Its parameter ids carry the offset mIdOffset (the processor engine's
// parameter count); its own engine sees them without it.
class PrePlugInHandler final : public PlugInHandler
{
public:
    PrePlugInHandler(std::string inName, int32_t inInstrumentKey, Processor::IProcessorFactory* inFactory,
                     IPerformanceManager* inPerformanceManager);

    // The offset the next Initialize uses.
    void SetIdOffset(uint32_t inOffset) noexcept { mIdOffset = inOffset; }
    std::optional<uint32_t> GetPresetLoadingId() const noexcept { return mPresetLoadingId; }
    // The one handler that drives it (null: none), so that taking over lets the last one go.
    PlugInHandler* GetDriver() const noexcept { return mDriver; }
    void SetDriver(PlugInHandler* inDriver) noexcept { mDriver = inDriver; }

    // Initialises the engine, once for all the handlers that share it: the first one to come sets
    // the offset, the others wait for it and find it done. The ids of its parameters are appended
    // to outIds. The result of the initialisation, or true when it was done already.
    bool InitializeShared(uint32_t inIdOffset, bool inBaseInfoOnly, std::vector<uint32_t>& outIds);
    // Terminate, under the same lock.
    bool TerminateShared();

    // Sets one parameter of its engine by id (offset included); false without an initialised
    // engine or for an id below the offset.
    bool SetEngineValue(uint32_t inId, float inValue);
    bool SetEngineData(uint32_t inId, const void* inData, uint32_t& ioSize);

    int32_t ProcessPreProcessor(Processor::ProcessDataWithBuffers& ioData) override;
    bool Initialize(bool inBaseInfoOnly) override;
    bool SetParameterValue(const ParamDescriptor& inDesc, float inValue) override;
    bool GetParameterValue(uint32_t inId, float& outValue) override;
    bool SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize) override;
    bool GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize) override;
    bool IsPreProcessorParameter(uint32_t inId) const override;
    bool SendParameterPacket(const Processor::ParameterPacket& inPacket) override;
    std::optional<uint32_t> FindPreProcessorParameter(std::string_view inName) const override;
    int32_t GetPreProcessorValueCount(uint32_t inId) const override;

private:
    bool HasEngine() const noexcept { return IsInitialised() && GetProcessor() != nullptr; }

    uint32_t mIdOffset = 0;
    std::optional<uint32_t> mPresetLoadingId;
    PlugInHandler* mDriver = nullptr;
    std::mutex mInitMutex;
};

} // namespace Velmora::WrapperLib
