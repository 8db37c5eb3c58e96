#pragma once

#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora {
class DynamicLibrary;
class IPerformanceManager;
} // namespace Velmora

namespace Velmora::WrapperLib {

// The host-side companion of one engine processor: it owns the processor, learns its parameters
// and information when initialised, and gives the engine its callbacks. Not synchronised: its
// owners never let initialisation, set-up, processing and termination of one handler overlap.
class PlugInHandler : public Processor::IProcessorHandler
{
public:
    using ParamInfoMap = std::unordered_map<uint32_t, Processor::ParameterInfo>;
    using ParamIdMap = std::unordered_map<std::string, uint32_t>;
    // {pre-processor factory or null, processor factory}.
    using FactoryPair = std::pair<Processor::FactoryPtr, Processor::FactoryPtr>;

    static constexpr size_t kFeedbackBlockSize = 4096;
    using FeedbackBlock = std::array<float, kFeedbackBlockSize>;

    // Opens the engine library at inPath into ioLibrary (closing what it held) and makes its
    // factories. Both are null when the file, the library or its processor export is missing or
    // the processor factory cannot be made; nothing throws.
    static FactoryPair LoadFactories(DynamicLibrary& ioLibrary, const std::string& inPath);

    // Creates the processor from inFactory when one is given. The engine library must stay loaded
    // until the handler is gone.
    PlugInHandler(std::string inName, int32_t inInstrumentKey, Processor::IProcessorFactory* inFactory,
                  IPerformanceManager* inPerformanceManager);
    ~PlugInHandler() override;

    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // Services to the engine, callable from any thread.
    void Log(const char* inText, int32_t inType) override;
    void DumpDataToFile(const void* inData, uint64_t inByteCount) override;

    // This handler's parameters (a variant with several engines chooses by inEngine).
    virtual const ParamInfoMap& GetParamInfoMap(int32_t inEngine) const;

    // Initialises the processor with identifier offset 0; false without one.
    virtual bool Initialize(bool inBaseInfoOnly);

    // Terminates the processor; the handler may be initialised again afterwards.
    virtual bool Terminate();

    // The handler's copy of the engine's information; readable in every state.
    virtual const Processor::Info_V6& GetInfo() const;

    // Initialises inProcessor and reads its parameters, keys offset by inIdOffset. Throws
    // CException when two parameters share a name; every other failure is a logged false.
    bool Init(Processor::IProcessor& inProcessor, uint32_t inIdOffset, bool inBaseInfoOnly);

    const ParamIdMap& GetParamIds() const noexcept { return mParamIds; }
    bool AreAllParamsContinuous() const noexcept { return mAllContinuous; }
    bool IsInitialised() const noexcept { return mInitialised; }
    const std::string& GetName() const noexcept { return mName; }
    int32_t GetInstrumentKey() const noexcept { return mInstrumentKey; }
    uint32_t GetIdOffset() const noexcept { return mIdOffset; }
    Processor::IProcessor* GetProcessor() const noexcept { return mProcessor.get(); }
    IPerformanceManager* GetPerformanceManager() const noexcept { return mPerformanceManager; }
    // One pointer per feedback stream, to a block of kFeedbackBlockSize floats.
    const std::vector<float*>& GetFeedbackBuffers() const noexcept { return mFeedbackPointers; }

private:
    // Declared first: released last, after every other member.
    Processor::ProcessorPtr mProcessor;
    std::string mName;
    int32_t mInstrumentKey;
    ParamInfoMap mParamInfos;
    ParamIdMap mParamIds;
    bool mAllContinuous = true;
    bool mInitialised = false;
    Processor::Info_V6 mInfo;
    uint32_t mIdOffset = 0;
    std::vector<FeedbackBlock> mFeedbackBuffers;
    std::vector<float*> mFeedbackPointers;
    IPerformanceManager* mPerformanceManager;
};

} // namespace Velmora::WrapperLib
