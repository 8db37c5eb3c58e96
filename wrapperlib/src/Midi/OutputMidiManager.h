#pragma once

#include "Midi/HardwareItemMessages.h"
#include "Midi/MidiControllerDesc.h"
#include "Midi/MidiOutputPort.h"
#include "Midi/MidiRPN.h"
#include "Midi/MidiSequencer.h"

#include "Params/SpscQueue.h"
#include "VelmoraProcessor/DropRun.h"
#include "VelmoraProcessor/ProcessDataServices.h"

#include "Params/IParamListener.h"
#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include "jucevelmoralib/src/core/Midi/IMidiAssignmentManager.h"
#include "jucevelmoralib/src/core/Midi/MidiConfig.h"

#include "basictools/xml_tools.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Velmora::WrapperLib {

// The edit controller's link to the MIDI output of the hardware controller the user works with:
// the controller descriptions, which one is current, its device among the system's and the port
// opened on it. The audio path hands notes and parameter packets over through lock-free queues
// that the sender thread "OutputMidiMgr" empties onto the port. Everything else runs on the
// message thread.
class OutputMidiManager : public IOutputMidiManager, public IParamListener
{
public:
    // The names of the system's MIDI output devices, in the sequencer's order.
    using DeviceLister = std::function<std::vector<std::string>()>;

    // The parameter feedback's 1 ms timer (JUCE's by default).
    class FeedbackTimer
    {
    public:
        virtual ~FeedbackTimer() = default;
        virtual void Start(int inMilliseconds) = 0;
        virtual void Stop() = 0;
        virtual bool IsRunning() const = 0;
    };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the manager works through; each left empty takes the system's.
    struct Seams
    {
        // Calls the manager's timerCallback when it fires.
        std::function<std::unique_ptr<FeedbackTimer>(std::function<void()>)> mMakeTimer;
        Clock mClock;
        // The shared output service (the process's own by default); it lists the devices.
        std::shared_ptr<SharedMidiOutputService> mService;
        std::unique_ptr<IMidiOutputPortFactory> mFactory;
        DeviceLister mDevices;
    };

    explicit OutputMidiManager(MidiRPN::Format inFormat = MidiRPN::Unsigned14Bit, Seams inSeams = {});
    ~OutputMidiManager() override;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // Message thread: whether this instance holds the shared port's lock (2) or not (0, 1). Port
    // notifications from any thread are posted to the message thread and dropped once the
    // manager is gone.
    void SetLockStateHandler(std::function<void(int32_t)> inHandler) { mLockStateHandler = std::move(inHandler); }
    // Message thread: after SetCurrentController, with the controller's name.
    void SetControllerSelectedHandler(std::function<void(const std::string&)> inHandler)
    {
        mControllerSelectedHandler = std::move(inHandler);
    }
    // Message thread: once, when the chosen controller asks for an output and the port layer (the
    // ALSA sequencer) cannot be had.
    void SetPortLayerMissingHandler(std::function<void()> inHandler)
    {
        mPortLayerMissingHandler = std::move(inHandler);
    }

    // What the description reader asks of the edit controller's parameters.
    struct ParamLookup
    {
        // The identifier of a parameter name, all ones for none.
        std::function<uint32_t(const std::string&)> mIdFromName;
        // The item count of a discrete parameter, 0 for any other; empty without an edit controller.
        std::function<int32_t(uint32_t)> mItemCount;
    };

    // The stand-alone host's MIDI settings of the description file.
    struct StandaloneSettings
    {
        bool mOpenAllInputs = false;
        bool mOpenAllOutputs = false;
        bool mEnableMidiOutput = false;
        std::vector<std::string> mMidiInputs;
        std::vector<std::string> mMidiOutputs;
        std::vector<std::string> mExcludedMidiInputs;
        std::vector<std::string> mExcludedMidiOutputs;
    };

    // What the parameter feedback asks of the edit controller; each may stay empty.
    struct FeedbackHooks
    {
        // The host is automating a parameter: no change goes to the controller meanwhile.
        std::function<bool()> mHostAutomating;
        std::function<std::optional<ParamValue>(uint32_t)> mCurrentValue;
        // Registers the manager as listener of the parameter.
        std::function<void(uint32_t)> mListen;
        // The descriptor an rpn or nrpn action's value is mapped through.
        std::function<const ParamDescriptor*(uint32_t)> mDescriptorOf;
        // Clears the hardware-controller manager's display when the controller changes.
        std::function<void()> mResetHardwareDisplay;
    };

    // A parameter value waiting for the feedback timer to send it.
    struct PendingChange
    {
        uint32_t mParamId = 0;
        ParamValue mValue;
    };

    // ---- Controller descriptions and selection (message thread)

    // Reads a description file and selects the remembered or default controller. A file that does
    // not parse, or any bad declaration, empties the list, logs "Error when parsing xml file: " and
    // throws Velmora::CException.
    bool LoadMIDIControllersFromFile(const std::string& inPath, const ParamLookup& inParams);
    // One file's root (null when it could not be read): false when there is nothing to select.
    virtual bool LoadMIDIControllers(const rapidxml::xml_node<>* inRoot, const std::string& inPath,
                                     const ParamLookup& inParams);
    // Makes the named controller current with the system's devices; false when its output failed
    // to open, and on any thread but the message thread.
    bool SelectController(const std::string& inName);
    const StandaloneSettings& GetStandaloneSettings() const noexcept { return mStandalone; }
    // The product's own description file, read after the main file's when it exists; by default
    // "controllers/<product>.xml" in the shared folder.
    void SetProductFile(std::optional<std::string> inPath) { mProductFile = std::move(inPath); }
    std::string GetProductFile() const;
    // The controller the user chose last ("" for none): the preference "MidiController".
    void SetStoredControllerName(std::function<std::string()> inStored) { mStoredControllerName = std::move(inStored); }

    void AddController(MidiControllerDesc inDescription);
    const std::vector<MidiControllerDesc>& GetControllers() const noexcept { return mControllers; }
    // The first description of that name, else a default one.
    const MidiControllerDesc& FindController(const std::string& inName) const;

    // Makes the description current and opens its output: 0 the output failed to open, 1 it
    // opened, 2 nothing to open. Empty names are chosen here (the last matching device wins).
    int SetCurrentController(const MidiControllerDesc& inDescription, const std::vector<std::string>& inDevices,
                             std::string& ioInputName, std::string& ioOutputName);
    // Opens the device at inPortIndex for the description; results as SetCurrentController.
    int SetMidiOutput(const MidiControllerDesc& inDescription, const std::string& inInputName,
                      const std::string& inOutputName, int inPortIndex);
    // The stand-alone host's device events: an input device came or went.
    bool SelectControllerForInputDevice(const std::string& inInputDevice);
    void CloseControllerOfInputDevice(const std::string& inInputDevice);
    // The controllers whose output device is present, once per matching device and name; logs
    // "Device found : " and each device.
    std::vector<std::string> GetControllersWithPresentOutputs() const;
    // The system's MIDI output devices, for the current controller or the given one: none, with the
    // sequencer left closed, while no controller that asks for an output was chosen.
    std::vector<std::string> ListDevices() const;
    std::vector<std::string> ListDevicesFor(const MidiControllerDesc& inDescription) const;

    // The chosen device, else the current description's first name, else "".
    std::string GetInputPortName() const;
    std::string GetOutputPortName() const;

    const std::string& GetCurrentControllerName() const noexcept { return mCurrentControllerName; }
    void SetCurrentControllerName(std::string inName) { mCurrentControllerName = std::move(inName); }

    // Opens the named device for the current controller (true at once when the open one matches the
    // name as the controller's description matches its devices).
    // Message thread only: elsewhere, and when the port does not open, false.
    bool OpenControllerPort(const std::string& inPortName);
    // The output device chosen last ("" before).
    const std::string& GetCurrentOutputPortName() const noexcept { return mOutputPortName; }
    // Null while no port is open.
    IMidiOutputPort* GetControllerPort() const noexcept { return mPort.get(); }
    // Null when no factory could be made, and until output was first asked for: the system's
    // sequencer opens only once the chosen controller asks for an output (every MIDI program of the
    // machine sees its client).
    const IMidiOutputPortFactory* GetPortFactory() const noexcept { return mPortFactory.get(); }
    // Whether the current controller (or the given description) asks for an output device.
    bool WantsOutput() const;
    static bool WantsOutput(const MidiControllerDesc& inDescription) noexcept;

    MidiRPN::Format GetMidiRPNFormat() const noexcept { return mRpnFormat; }
    int32_t GetRpnFormat() const noexcept { return mRpnFormat; }
    void SetRpnFormat(int32_t inFormat) noexcept { mRpnFormat = static_cast<MidiRPN::Format>(inFormat); }

    // The assignment manager's current configuration after a change; inCC is the controller whose
    // assignment changed, -1 when the whole configuration did. Kept for the controller's items.
    virtual void HandOverMidiConfig(const JuceVelmoraLib::MidiConfig& inConfig, int inCC);
    const JuceVelmoraLib::MidiConfig& GetMidiConfig() const noexcept { return mMidiConfig; }
    // Resends the current values to a controller whose description asks for refreshes (its
    // lights show the learn mode).
    virtual void RefreshController();

    // The controller names a description file declares: with inMainFile the default controller's
    // (required then), every "controller" in order, then the names of the files its "include"s
    // name (IncludedFile) that are not listed yet. Empty (logged) when the file cannot be read, is
    // not XML or has no "rootnode". An include already being read is skipped and logged. With
    // inMainFile the product file's names that are not listed yet follow.
    static std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inMainFile);
    // As above, with the product file given (empty for none).
    static std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inMainFile,
                                                         const std::string& inProductFile);
    // The product's own description file in the shared folder; empty when it cannot be named.
    static std::string DefaultProductFile();
    // The file an "include" names: the including file's folder (its path up to the last "/",
    // trailing separators removed first), "/" and the name; the name alone for a bare file name.
    static std::string IncludedFile(std::string inIncluding, const std::string& inName);

    // ---- Parameter feedback (message thread): changes of the parameters the current controller's
    // actions name go out as item messages, deferred to a 1 ms timer.

    void SetFeedbackHooks(FeedbackHooks inHooks) { mHooks = std::move(inHooks); }
    void ParamChanged(ParamId inParamId, const ParamValue& inValue, ParamChangeSource inSource) override;
    // Host automation (0), the takeover and the sender's replay (6), or any change while the host
    // automates.
    bool IsIgnoredSource(ParamChangeSource inSource) const;
    // More than 50 ms since the action last took a learned CC's value as shown.
    bool HardwareHoldOffElapsed(const HWAction& inAction) const;
    void timerCallback();
    bool ExecuteActionIfChanged(const HWAction& inAction, const ParamValue& inValue);
    void ExecuteAction(const HWAction& inAction, const ParamValue& inValue);
    void SendAllCurrentValues();
    void OnControllerOpened(const MidiControllerDesc& inDescription);
    void OnControllerClosed(const MidiControllerDesc& inDescription);
    void RegisterParamListeners();
    // Shut-down: the current controller's close actions (the open port is its device), then no
    // parameter is listened to any more.
    void CloseCurrentController();
    void UnregisterParamListeners();
    const std::set<uint32_t>& GetListenedParamIds() const noexcept { return mListenedParamIds; }
    // RPN and NRPN actions for the controller layout's enabled RPN/NRPN assignments.
    void AddRpnNrpnActions(const JuceVelmoraLib::MidiConfigManager& inConfigs);
    // Binds the control actions to what is learned on their controller numbers (-1: all).
    void BindControlActionsToMidiConfig(JuceVelmoraLib::MidiConfigManager& ioConfigs, int inControllerNumber);
    // RPN and NRPN feedback stays off in the system; tests switch it on.
    void SetSkipRpnNrpnFeedback(bool inSkip) noexcept { mSkipRpnNrpnFeedback = inSkip; }
    const std::vector<PendingChange>& GetPendingChanges() const noexcept { return mPendingChanges; }
    ItemMessageContext GetItemMessageContext() const;

    // ---- Audio path (audio thread; never blocks, allocates or locks)

    // Drops the packet, logged, when the queue is full.
    void AddParameterPacketOnAudioMidiOutputQueue(const ParameterEntry& inPacket) noexcept;
    void AddMidiNoteOnAudioMidiOutputQueue(int inNote, int inVelocity, bool inNoteOn, int inSlot,
                                           int inChannel) noexcept;
    // All notes off on MIDI channels 1 and 2.
    void SendAllNotesOffOnAudioMidiOutputQueue() noexcept;

    bool IsEnabled() const noexcept override { return mMidiForwardEnabled.load(std::memory_order_relaxed); }
    int32_t GetState() const noexcept override { return mMidiForwardMode.load(std::memory_order_relaxed); }
    bool PushParameter(const ParameterEntry& inEntry) noexcept override { return mParameterOutputQueue.Push(inEntry); }
    bool PushMidiNote(uint32_t inMessage) noexcept override { return mMidiNotesOutputQueue.Push(inMessage); }
    bool HasQueuedOutput() const noexcept override;
    void WakeSender() noexcept override;
    void ShowNote(uint8_t inNote, uint8_t inVelocity, bool inOn, uint32_t inSlot, uint8_t inChannel) noexcept override;

protected:
    // The sender thread's steps.
    void DrainParameterOutputQueue();
    void DrainSecondParameterQueue();
    void SendMidiNotesOutputQueue();

private:
    void WaitAndSendQueueDataToOutput();
    // The sender tells each run of refused pushes once it is over (or the manager ends).
    void ReportDrops(bool inRunEnds);
    // Makes the port factory once (the seams' one, else the shared service's, else the direct
    // family's); null when none could be made.
    IMidiOutputPortFactory* EnsurePortFactory() const;
    void PostLockState(int32_t inState);
    void AcquirePort() noexcept;
    void ReleasePort() noexcept;

    void ParseControllerNodes(const rapidxml::xml_node<>& inRoot, const std::string& inPath,
                              const ParamLookup& inParams);
    void ReadControllersOf(const std::string& inFile, const std::string& inPath, const ParamLookup& inParams);

    MidiControllerDesc& CurrentController();
    void HandleParamChange(ParamChangeSource inSource, uint32_t inParamId, const ParamValue& inValue,
                           HWAction& ioAction);
    void QueueChange(uint32_t inParamId, const ParamValue& inValue, bool inReplace);

    std::vector<MidiControllerDesc> mControllers;
    std::set<uint32_t> mListenedParamIds;
    MidiControllerDesc mDefaultController;
    bool mSkipRpnNrpnFeedback = true;
    std::unordered_map<uint32_t, ParamValue> mLastSentValues;
    std::vector<PendingChange> mPendingChanges;
    FeedbackHooks mHooks;
    Clock mClock;
    std::unique_ptr<FeedbackTimer> mTimer;
    StandaloneSettings mStandalone;
    std::optional<std::string> mProductFile;
    std::function<std::string()> mStoredControllerName;
    std::atomic<bool> mMidiForwardEnabled{false};
    std::atomic<int32_t> mMidiForwardMode{0};
    int32_t mPatchIdSetValues = 0;
    int32_t mPatchIdGlobal = 0;

    SpscQueue<ParameterEntry, kQueueCapacity> mParameterOutputQueue;
    SpscQueue<ParameterEntry, kQueueCapacity> mSecondParameterQueue;
    SpscQueue<uint32_t, kQueueCapacity> mMidiNotesOutputQueue;
    DropRun mParameterDrops;
    DropRun mNoteDrops;
    std::atomic<bool> mPortSpinLock{false};
    std::atomic<bool> mQuit{false};
    // 1 once something waits for the sender; the sender sleeps on this word (a futex of its own
    // size, so the wake-up is direct).
    std::atomic<uint32_t> mDataReady{0};

    std::string mCurrentControllerName;
    std::string mInputPortName;
    std::string mOutputPortName;
    // Made on first need, also from the const device listing.
    mutable std::shared_ptr<SharedMidiOutputService> mService;
    DeviceLister mDeviceLister;
    mutable std::unique_ptr<IMidiOutputPortFactory> mPortFactory;
    mutable bool mPortFactoryTried = false;
    // Destroyed before the factory that made it.
    std::unique_ptr<IMidiOutputPort> mPort;
    MidiRPN::Format mRpnFormat;
    JuceVelmoraLib::MidiConfig mMidiConfig;
    std::function<void(int32_t)> mLockStateHandler;
    std::function<void(const std::string&)> mControllerSelectedHandler;
    std::function<void()> mPortLayerMissingHandler;
    // Posted lock states find nothing once this is gone.
    std::shared_ptr<OutputMidiManager*> mAlive = std::make_shared<OutputMidiManager*>(this);
    std::thread mSenderThread;
};

} // namespace Velmora::WrapperLib
