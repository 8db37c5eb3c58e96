#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/vst/vstbus.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

namespace Steinberg::Vst {

// The component's and the edit controller's state calls have the same names and signatures, so
// one object that is both would answer them with one function. Each face hands its own calls to
// functions of their own, and the host gets the state once, from the component.
class ComponentStateFace : public IComponent
{
public:
    tresult PLUGIN_API setState(IBStream* state) final { return loadComponentState(state); }
    tresult PLUGIN_API getState(IBStream* state) final { return saveComponentState(state); }

protected:
    virtual tresult loadComponentState(IBStream* state) = 0;
    virtual tresult saveComponentState(IBStream* state) = 0;
};

class ControllerStateFace : public EditControllerEx1
{
public:
    tresult PLUGIN_API setState(IBStream* state) final { return loadControllerState(state); }
    tresult PLUGIN_API getState(IBStream* state) final { return saveControllerState(state); }

protected:
    virtual tresult loadControllerState(IBStream* state) = 0;
    virtual tresult saveControllerState(IBStream* state) = 0;
};

// One object that is at once the component, the audio processor and the edit controller: the
// host sees a single class and never connects two halves. The SDK copy we build against lacks
// this helper, so it is ours; it keeps the SDK's conventions (names, results, bus handling).
//
// Buses: the derived class adds them (usually in initialize); terminate removes them and the
// parameters. Only 32-bit processing is accepted. The state operations of both faces, routing
// and processing are left to the derived class (not implemented here).
class SingleComponentEffect : public ControllerStateFace,
                              public ComponentStateFace,
                              public IAudioProcessor,
                              public IProcessContextRequirements
{
public:
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    //--- IPluginBase
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    //--- IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;

    //--- IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    //--- IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override;

    //--- Buses; the new bus belongs to its list.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult renameBus(MediaType type, BusDirection dir, int32 index, const String128 newName);

    //--- FUnknown: every face of the object answers on the FObject's one count.
    OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    REFCOUNT_METHODS(EditControllerEx1)

    // A host's IComponent and IEditController, for callers that hold the object itself.
    IComponent* componentFace() { return static_cast<IComponent*>(this); }
    IEditController* controllerFace() { return static_cast<IEditController*>(static_cast<EditControllerEx1*>(this)); }

protected:
    BusList* getBusList(MediaType type, BusDirection dir);
    tresult removeAllBusses();

    ProcessSetup processSetup{};
    // IProcessContextRequirements flags the derived class asks the host for.
    uint32 processContextRequirements = 0;

    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;
};

} // namespace Steinberg::Vst
