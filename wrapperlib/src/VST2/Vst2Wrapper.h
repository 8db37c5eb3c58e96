#pragma once

// A VST2 host's face of a VST3 class: one AEffect whose dispatcher, process and parameter calls
// drive the class's component, processor and edit controller, and a host context that sends the
// controller's edits and restarts back to the VST2 host.

#include "VST2/Vst2Abi.h"
#include "VST2/Vst2EditorWrapper.h"
#include "VST2/Vst2Events.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora {
class NKSHostNotifier;
}

namespace Velmora::WrapperLib {

class VstParam;

class Vst2Wrapper
{
public:
    // What the host reads of the effect besides the class.
    struct Identity
    {
        std::string name;
        std::string vendor;
        int32_t version = 0;
    };

    // The class's instance, initialised with a host context named "VST2 Wrapper", and init run;
    // null when any step fails. inOnClosed runs after effClose has released the instance.
    static Vst2Wrapper* create(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inClassId,
                               int32_t inUniqueId, Vst2::HostCallback inHost, Identity inIdentity,
                               std::function<void()> inOnClosed = {});

    // The same over a component the caller made, initialised and terminates itself: the wrapper
    // only drives it and gives it back untouched when the host closes the effect.
    static Vst2Wrapper* createOver(Steinberg::Vst::IComponent* inComponent, int32_t inUniqueId,
                                   Vst2::HostCallback inHost, Identity inIdentity);

    Vst2::AEffect* GetEffect() noexcept { return &mEffect; }
    bool init();

    ~Vst2Wrapper();

private:
    class HostContext;

    Vst2Wrapper(Vst2::HostCallback inHost, std::function<void()> inOnClosed);
    bool Setup(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inClassId, int32_t inUniqueId);
    bool Attach();

    static Vst2Wrapper* From(Vst2::AEffect* inEffect) noexcept;
    static intptr_t Dispatch(Vst2::AEffect* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                             void* inPointer, float inOption);
    static void ProcessReplacing(Vst2::AEffect* inEffect, float** inInputs, float** outOutputs, int32_t inFrames);
    static void SetParameter(Vst2::AEffect* inEffect, int32_t inIndex, float inValue);
    static float GetParameter(Vst2::AEffect* inEffect, int32_t inIndex);

    intptr_t DispatchOnHostThread(int32_t inOpcode, int32_t inIndex, intptr_t inValue, void* inPointer, float inOption);
    void Process(float** inInputs, float** outOutputs, int32_t inFrames) noexcept;
    // One piece of at most mProcessBlock frames through the processor, with the pending lists.
    void ProcessPiece(float** inInputs, float** outOutputs, int32_t inFrames) noexcept;
    void SetMains(bool inOn);
    // The processor's latency as the effect's initial delay, which the host compensates.
    void ReadLatency();
    intptr_t GetChunk(void** outData);
    intptr_t SetChunk(const void* inData, intptr_t inSize);
    void SetProgram(int32_t inProgram);
    bool ProgramName(int32_t inProgram, char* outText);
    void ApplyPendingToController();
    // The host's thread: one line for the pieces that failed since the last call.
    void ReportFailedPieces();
    // The editor and its flag: made unless a host that takes the vendor's callbacks gets no view
    // from the controller; without it the host's editor calls are refused.
    void DeclareEditor();
    int32_t IndexOfParam(Steinberg::Vst::ParamID inId) const noexcept;
    // The controller's host parameter object of the identifier, when it is one of ours.
    const VstParam* HostParam(Steinberg::Vst::ParamID inId) const;
    intptr_t CallHost(int32_t inOpcode, int32_t inIndex = 0, intptr_t inValue = 0, void* inPointer = nullptr,
                      float inOption = 0.f) const;

    Vst2::AEffect mEffect{};
    Vst2::HostCallback mHost;
    std::function<void()> mOnClosed;
    Steinberg::IPtr<HostContext> mContext;
    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> mUnitInfo;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mMidiMapping;
    std::unique_ptr<Vst2EditorWrapper> mEditor;
    NKSHostNotifier* mNotifier = nullptr;
    bool mOwnsComponent = true;
    Identity mIdentity;
    std::string mSubCategories;
    std::string mHostProduct;

    std::vector<Steinberg::Vst::ParamID> mParamIds;
    // A host's set parameter, waiting for the next block and for the controller (NaN: none).
    std::unique_ptr<std::atomic<float>[]> mPendingForBlock;
    std::unique_ptr<std::atomic<float>[]> mPendingForController;
    std::atomic<bool> mControllerDirty{false};
    // Pieces whose processing threw, counted by the audio thread; logged from the host's thread.
    std::atomic<uint64_t> mFailedPieces{0};
    uint64_t mReportedFailedPieces = 0;

    Steinberg::Vst::ProgramListID mProgramList = Steinberg::Vst::kNoProgramListId;
    Steinberg::Vst::ParamID mProgramParam = Steinberg::Vst::kNoParamId;
    int32_t mCurrentProgram = 0;

    double mSampleRate = 44100.0;
    int32_t mMaxBlock = 1024;
    // The largest block the processor was set up for at the last mains on.
    int32_t mProcessBlock = 1024;
    bool mProcessing = false;
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuses;
    std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuses;
    // The host's channels from the start of the piece being processed, one per channel.
    std::vector<float*> mPieceInputs;
    std::vector<float*> mPieceOutputs;
    // What the audio thread maps controllers through; refreshed on the message thread.
    Vst2::MidiMappingTable mMidiTable;
    Vst2::FixedEventList mEvents;
    Vst2::FixedParameterChanges mChanges;
    std::vector<char> mChunk;
};

} // namespace Velmora::WrapperLib
