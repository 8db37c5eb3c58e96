#pragma once

#include "VelmoraProcessor/PlacedChannels.h"
#include "VelmoraProcessor/ProcessorInterface.h"
#include "VelmoraProcessor/Rebufferizer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Velmora {
class DynamicLibrary;
class IPerformanceManager;
} // namespace Velmora

namespace Velmora::WrapperLib {

struct ParamDescriptor;
class ParameterDescriptors;
class PrePlugInHandler;

// Value scaling between a parameter (normalised 0 to 1) and its engine. A continuous parameter
// passes unchanged, and comes back kept within 0 to 1; a discrete one is the index of one of its
// engine's values, which number inProcessorValueNb, or the item count when that is 0.

// Normalised value to engine value. On failure (logged) outValue keeps inValue.
bool ScaleParamValueToIProcessor(const ParamDescriptor& inDesc, int32_t inProcessorValueNb, float& outValue,
                                 float inValue);
// Engine value to normalised value; 0 (logged) for an engine value no item maps to.
float ScaleIProcessorValueToParam(const ParamDescriptor& inDesc, int32_t inProcessorValueNb, float inValue);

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
    using SharedParamMap = std::unordered_map<uint32_t, uint32_t>;
    using TransitionTriggerSet = std::unordered_set<uint32_t>;

    // Located log messages name this source, whichever of the handler's files they come from.
    static constexpr std::string_view kSourceName = "PlugInHandler";
    // The largest engine block size accepted at set-up.
    static constexpr uint32_t kMaxEngineBlockSize = 4095;
    static constexpr size_t kFeedbackBlockSize = 4096;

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

    // Services to the engine, callable from any thread. On a real-time thread Log goes to the
    // real-time log and DumpDataToFile is refused.
    void Log(const char* inText, int32_t inType) override;
    void DumpDataToFile(const void* inData, uint64_t inByteCount) override;
    // Where dumps are written: the "Logs" folder of our program-data folder.
    static std::filesystem::path GetDumpFolder();

    // This handler's parameters (a variant with several engines chooses by inEngine).
    virtual const ParamInfoMap& GetParamInfoMap(int32_t inEngine) const;

    // Initialises the processor with identifier offset 0; false without one.
    virtual bool Initialize(bool inBaseInfoOnly);

    // Terminates the processor; the handler may be initialised again afterwards.
    virtual bool Terminate();

    // The handler's copy of the engine's information; readable in every state. Inline: the audio
    // path reads it several times per slot and block.
    const Processor::Info_V6& GetInfo() const noexcept { return mInfo; }

    // Initialises inProcessor and reads its parameters, keys offset by inIdOffset. Throws
    // CException when two parameters share a name; every other failure is a logged false.
    bool Init(Processor::IProcessor& inProcessor, uint32_t inIdOffset, bool inBaseInfoOnly);

    // --- processing: set-up calls never overlap Process of the same handler -----------------------

    // Tells the engine the sample rate and, from information version 2 on, takes its block size
    // (refused above kMaxEngineBlockSize, and 0). The engine's result, or 0.
    virtual int32_t SetUpProcessing(const Processor::ProcessSetup& inSetup);
    // Declares the host's block size; a fixed one is checked on every block.
    virtual bool SetHostBlockSize(uint32_t inSize, bool inFixed);
    // Forgets the partly gathered engine block and silences the pending output.
    virtual void Reset();
    // One host block, on the audio thread (which it marks real-time): straight to engines of
    // information version 0 and 1, through the rebufferizer from version 2 on. 0 when nothing ran.
    virtual int32_t Process(Processor::ProcessDataWithBuffers& ioData);
    // Set by a caller that holds a DenormalsFlushed scope on this thread around Process and gives
    // its own word back itself: each engine block then sets the word again, unread, instead of
    // opening a scope of its own.
    void SetCallerFlushesDenormals(bool inFlushes) noexcept { mCallerFlushesDenormals = inFlushes; }
    // The shared pre-processor's block, run by the handler that drives it; 0 here.
    virtual int32_t ProcessPreProcessor(Processor::ProcessDataWithBuffers& ioData);
    // Whether the engine (version 7 and later) is still loading asynchronously; logs and reports the
    // load's duration when it ends. On the audio path, every block: only a change leaves the line.
    bool PollAsyncLoad()
    {
        if (!mInitialised || mProcessor == nullptr || mInfo.mVersion < 7)
            return false;
        const bool loading = static_cast<Processor::IProcessor_V4&>(*mProcessor).IsAsyncLoading();
        if (loading != mAsyncLoading)
            NoteAsyncLoadChange(loading);
        return loading;
    }
    // One step of the engine's asynchronous load (version 7 and later). On the audio path.
    void AsyncLoadStep();
    // Tell an engine of information version 6 and later that it enters or leaves the engine cache.
    void EnterCache();
    void LeaveCache();

    // --- parameters --------------------------------------------------------------------------

    // Scales a descriptor's value for this handler's engine in place.
    bool ScaleValueForEngine(const ParamDescriptor& inDesc, float& ioValue) const;
    // The packet that sets the descriptor's engine parameter to the scaled value. False (logged)
    // before initialisation, for an id the engine does not know, and when the value cannot be scaled.
    bool CreateParameterPacket(const ParamDescriptor& inDesc, Processor::ParameterPacket& outPacket,
                               float inValue) const;

    // Forwarded to the processor; false without one or before initialisation.
    virtual bool SetParameterValue(const ParamDescriptor& inDesc, float inValue);
    virtual bool GetParameterValue(uint32_t inId, float& outValue);
    virtual bool SetParameterData(uint32_t inId, const void* inData, uint32_t& ioSize);
    // ioSize: the buffer's capacity in, the value's length out.
    virtual bool GetParameterData(uint32_t inId, void* outBuffer, uint32_t& ioSize);

    // Sets the packet's engine parameter; true when that parameter triggers an engine transition.
    virtual bool SendParameterPacket(const Processor::ParameterPacket& inPacket);
    virtual void AddTransitionTrigger(uint32_t inId);
    virtual void MapSharedParameter(uint32_t inPreProcessorId, uint32_t inProcessorId);
    virtual const SharedParamMap& GetSharedParamMap() const;
    // The value count of a pre-processor parameter; a handler without pre-processor has none (0).
    virtual int32_t GetPreProcessorValueCount(uint32_t inId) const;

    // --- the shared pre-processor: a handler without one answers no, none and nothing ----------

    virtual bool IsPreProcessorParameter(uint32_t inId) const;
    // The pre-processor's id of an engine parameter name.
    virtual std::optional<uint32_t> FindPreProcessorParameter(std::string_view inName) const;
    virtual bool DrivesPreProcessor() const;
    virtual void SetPreProcessorHandler(PrePlugInHandler* inHandler);
    virtual void SetDrivesPreProcessor(bool inDrive);
    // Ids whose values reach the pre-processor at once, even from a handler that does not drive it.
    virtual void AddSentDuringTransition(uint32_t inId);

    // The instrument's descriptor set, stored by the parameter binding; null before. Sets never move
    // or die, so the audio path reads it without the locked instrument table.
    const ParameterDescriptors* GetParameterDescriptors() const noexcept
    {
        return mParameterDescriptors.load(std::memory_order_acquire);
    }
    void SetParameterDescriptors(const ParameterDescriptors* inDescriptors) noexcept
    {
        mParameterDescriptors.store(inDescriptors, std::memory_order_release);
    }

    const ParamIdMap& GetParamIds() const noexcept { return mParamIds; }
    // The engine parameter id of a name (identifier offset included); none for an unknown name.
    std::optional<uint32_t> FindParamId(std::string_view inName) const;
    bool AreAllParamsContinuous() const noexcept { return mAllContinuous; }
    bool IsInitialised() const noexcept { return mInitialised; }
    const std::string& GetName() const noexcept { return mName; }
    int32_t GetInstrumentKey() const noexcept { return mInstrumentKey; }
    uint32_t GetIdOffset() const noexcept { return mIdOffset; }
    Processor::IProcessor* GetProcessor() const noexcept { return mProcessor.get(); }
    IPerformanceManager* GetPerformanceManager() const noexcept { return mPerformanceManager; }
    // One pointer per feedback stream, to a block of kFeedbackBlockSize floats.
    const std::vector<float*>& GetFeedbackBuffers() const noexcept { return mFeedbackBuffers.Channels(); }
    const Rebufferizer& GetRebufferizer() const noexcept { return mRebufferizer; }
    // Audio thread: the host bus layout this engine's blocks last found unsupported, so that each
    // such notice is logged once per layout rather than on every block.
    struct LayoutNotice
    {
        static constexpr uint32_t kNone = 0xFFFFFFFFu;
        bool mNoOutputBus = false;
        uint32_t mInputs = kNone;
        uint32_t mOutputs = kNone;
        uint32_t mSideChains = kNone;
    };
    LayoutNotice& GetLayoutNotice() noexcept { return mLayoutNotice; }
    // The rebufferizer's lag (engines of information version 2 on); 0 before initialisation and for
    // engines that process the host's blocks directly. Read on the thread that runs the handler.
    uint32_t GetLatencySamples() const noexcept
    {
        return mInitialised && mInfo.mVersion >= Processor::kFirstRecordVersion ? mRebufferizer.GetLatencySamples() : 0;
    }

protected:
    bool IsTransitionTrigger(uint32_t inId) const { return mTransitionTriggers.contains(inId); }
    // A value set on the engine outside the host's blocks, for the rebufferizer, whose gathered block
    // and table would otherwise bring an older one after it. By whoever holds the engine: the audio
    // thread, or another under the slot's process lock.
    void NoteValueOutsideBlocks(uint32_t inId, float inValue) noexcept
    {
        if (mInitialised && mInfo.mVersion >= Processor::kFirstRecordVersion)
            mRebufferizer.TakeValueOutsideBlocks(inId, inValue);
    }

private:
    // The rebufferizer's callbacks.
    float CurrentValue(uint32_t inId);
    int32_t ProcessBlock(Processor::ProcessDataWithBuffers& ioBlock);
    static float CurrentValueOf(void* inHandler, uint32_t inId);
    static int32_t ProcessBlockOf(void* inHandler, Processor::ProcessDataWithBuffers& ioBlock);

    // The processor's table from the operations of information version 2 on; only the operations
    // of its own version are called.
    Processor::IProcessor_V4& Engine() const noexcept;
    // The start or the end of an asynchronous load: the start is noted, the end logged and reported.
    void NoteAsyncLoadChange(bool inLoading);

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
    Rebufferizer mRebufferizer;
    PlacedChannels mFeedbackBuffers;
    SharedParamMap mSharedParams;
    TransitionTriggerSet mTransitionTriggers;
    std::chrono::steady_clock::time_point mAsyncLoadStart;
    bool mAsyncLoading = false;
    bool mCallerFlushesDenormals = false;
    LayoutNotice mLayoutNotice;
    IPerformanceManager* mPerformanceManager;
    std::atomic<const ParameterDescriptors*> mParameterDescriptors{nullptr};
};

} // namespace Velmora::WrapperLib
