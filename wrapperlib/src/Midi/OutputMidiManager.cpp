#include "Midi/OutputMidiManager.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sched.h>
#include <set>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kParseFunction = "ParseControllerNames";

// The XML tools' errors after the file's path, as the description reader writes them.
std::string RequiredText(const rapidxml::xml_node<>& inNode, const char* inName, const std::string& inPath)
{
    const rapidxml::xml_attribute<>* attribute = inNode.first_attribute(inName);
    xml_tools::CheckRequiredAttribute(attribute, __FILE__, __LINE__, inName, inPath);
    return std::string(attribute->value(), attribute->value_size());
}

void AppendNew(std::vector<std::string>& ioNames, std::vector<std::string> inMore)
{
    for (std::string& name : inMore)
        if (std::find(ioNames.begin(), ioNames.end(), name) == ioNames.end())
            ioNames.push_back(std::move(name));
}

std::vector<std::string> ParseNames(const std::string& inPath, bool inMainFile, std::set<std::string>& ioOpen)
{
    rapidxml::xml_document<> document;
    std::string buffer;
    const rapidxml::xml_node<>* root = nullptr;
    try
    {
        if (xml_tools::ParseFile(inPath, document, buffer))
            root = document.first_node("rootnode");
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        VLOG_IN(kParseFunction, "midi", CLog::kError, " Error on opening XML file : ", inPath);
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        VLOG_IN(kParseFunction, "midi", CLog::kInfo, inPath, ": no MIDI controller.");
        return {};
    }
    std::vector<std::string> names;
    const rapidxml::xml_node<>* defaultController = root->first_node("defaultcontroller");
    if (inMainFile)
        xml_tools::CheckRequiredNode(defaultController, __FILE__, __LINE__, "defaultcontroller", inPath);
    if (defaultController != nullptr)
        names.push_back(RequiredText(*defaultController, "name", inPath));
    for (const rapidxml::xml_node<>* node = root->first_node("controller"); node != nullptr;
         node = node->next_sibling("controller"))
        names.push_back(RequiredText(*node, "name", inPath));

    // The load's rule: the main file's folder, "/" and the attribute, so both list the same files.
    for (const rapidxml::xml_node<>* node = root->first_node("include"); node != nullptr;
         node = node->next_sibling("include"))
    {
        const std::string name = RequiredText(*node, "controllers", inPath);
        const std::string included =
            std::filesystem::path(OutputMidiManager::IncludedFile(inPath, name)).lexically_normal().string();
        // A cycle of includes would never end.
        if (ioOpen.count(included) != 0)
        {
            VLOG_IN(kParseFunction, "midi", CLog::kError, inPath, ": include skipped: ", name);
            continue;
        }
        ioOpen.insert(included);
        AppendNew(names, ParseNames(included, false, ioOpen));
        ioOpen.erase(included);
    }
    return names;
}

} // namespace

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool inMainFile)
{
    return ParseControllerNames(inPath, inMainFile, inMainFile ? DefaultProductFile() : std::string());
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool inMainFile,
                                                                 const std::string& inProductFile)
{
    std::set<std::string> open{std::filesystem::path(inPath).lexically_normal().string()};
    std::vector<std::string> names = ParseNames(inPath, inMainFile, open);
    if (inMainFile && !inProductFile.empty() && std::filesystem::exists(inProductFile))
    {
        std::set<std::string> productOpen{std::filesystem::path(inProductFile).lexically_normal().string()};
        AppendNew(names, ParseNames(inProductFile, false, productOpen));
    }
    return names;
}

namespace {

// A device name matches a port name when equal; with substr also when the name is empty or inside.
bool Matches(const std::string& inDevice, const std::string& inName, bool inSubstr)
{
    return inDevice == inName || (inSubstr && (inName.empty() || inDevice.find(inName) != std::string::npos));
}

int PositionOf(const std::vector<std::string>& inDevices, const std::string& inName)
{
    const auto found = std::find(inDevices.begin(), inDevices.end(), inName);
    return found == inDevices.end() ? -1 : static_cast<int>(found - inDevices.begin());
}

} // namespace

std::unique_ptr<OutputMidiManager::FeedbackTimer> MakeJuceFeedbackTimer(std::function<void()> inCallback);

OutputMidiManager::OutputMidiManager(MidiRPN::Format inFormat, Seams inSeams)
    : mClock(inSeams.mClock ? std::move(inSeams.mClock) : Clock([] { return std::chrono::steady_clock::now(); })),
      mService(std::move(inSeams.mService)),
      mDeviceLister(std::move(inSeams.mDevices)),
      mRpnFormat(inFormat)
{
    auto onTimer = [this] { timerCallback(); };
    mTimer = inSeams.mMakeTimer ? inSeams.mMakeTimer(onTimer) : MakeJuceFeedbackTimer(onTimer);
    mPortFactory = std::move(inSeams.mFactory);
    mPortFactoryTried = mPortFactory != nullptr;
    mSenderThread = std::thread([this] { WaitAndSendQueueDataToOutput(); });
}

OutputMidiManager::~OutputMidiManager()
{
    mTimer.reset();
    mQuit = true;
    WakeSender();
    mSenderThread.join();
    ReportDrops(true);
    mPort.reset();
    mPortFactory.reset();
}

IMidiOutputPortFactory* OutputMidiManager::EnsurePortFactory() const
{
    if (mPortFactoryTried)
        return mPortFactory.get();
    mPortFactoryTried = true;
    const auto onState = [alive = std::weak_ptr<OutputMidiManager*>(mAlive)](int inState)
    {
        if (const std::shared_ptr<OutputMidiManager*> manager = alive.lock())
            (*manager)->PostLockState(inState);
    };
    try
    {
        if (mService == nullptr)
            mService = SharedMidiOutputService::GetProcessService();
        mPortFactory = std::make_unique<SingleMidiOutputPortFactory>(onState, mService);
        return mPortFactory.get();
    }
    catch (const std::exception& error)
    {
        // The shared port layer is our in-process service over the ALSA sequencer, which is what
        // is missing here; the direct family would fail the same way. Only a controller the user
        // chose asks for it: the user is told, once. A machine without a sequencer has no MIDI
        // devices to feed back to; nothing else depends on the output (the controls still play).
        VLOG("midi", CLog::kNotice, "MIDI output port layer not found ! (the ALSA sequencer: ", error.what(), ")");
        if (mPortLayerMissingHandler)
            mPortLayerMissingHandler();
    }
    return nullptr;
}

bool OutputMidiManager::WantsOutput(const MidiControllerDesc& inDescription) noexcept
{
    return inDescription.mOpenOutput && !inDescription.mOutputNames.empty();
}

bool OutputMidiManager::WantsOutput() const
{
    return WantsOutput(FindController(mCurrentControllerName));
}

void OutputMidiManager::PostLockState(int32_t inState)
{
    // The service raises this on any thread; the controller is only touched on the message thread.
    juce::MessageManager::callAsync(
        [alive = std::weak_ptr<OutputMidiManager*>(mAlive), inState]
        {
            if (const std::shared_ptr<OutputMidiManager*> manager = alive.lock())
                if ((*manager)->mLockStateHandler)
                    (*manager)->mLockStateHandler(inState);
        });
}

void OutputMidiManager::AddController(MidiControllerDesc inDescription)
{
    mControllers.push_back(std::move(inDescription));
}

const MidiControllerDesc& OutputMidiManager::FindController(const std::string& inName) const
{
    const auto found = std::find_if(mControllers.begin(), mControllers.end(),
                                    [&](const MidiControllerDesc& inEntry) { return inEntry.mName == inName; });
    return found != mControllers.end() ? *found : mDefaultController;
}

std::vector<std::string> OutputMidiManager::ListDevices() const
{
    return ListDevicesFor(FindController(mCurrentControllerName));
}

std::vector<std::string> OutputMidiManager::ListDevicesFor(const MidiControllerDesc& inDescription) const
{
    if (mDeviceLister)
        return mDeviceLister();
    // The controller has no device to match: the process's sequencer stays closed.
    if (mService == nullptr && mPortFactory == nullptr && !WantsOutput(inDescription))
        return {};
    EnsurePortFactory();
    // One enumeration for names and indexes: the sequencer the ports open on.
    MidiSequencer* sequencer = mService != nullptr ? &mService->GetSequencer() : nullptr;
    if (const auto* direct = dynamic_cast<const JuceMidiOutputPortFactory*>(mPortFactory.get()))
        sequencer = direct->GetSequencer();
    std::vector<std::string> names;
    if (sequencer != nullptr)
        for (const MidiDestination& destination : sequencer->ListDestinations())
            names.push_back(destination.mName);
    return names;
}

int OutputMidiManager::SetCurrentController(const MidiControllerDesc& inDescription,
                                            const std::vector<std::string>& inDevices, std::string& ioInputName,
                                            std::string& ioOutputName)
{
    VLOG("midi", CLog::kNotice, "OutputMidiManager::SetCurrentController ", inDescription.mName);
    // The caller's description may live in mControllers, which nothing below changes.
    if (mPort != nullptr && inDescription.mName == mCurrentControllerName && ioInputName.empty() &&
        ioOutputName.empty() && PositionOf(inDevices, mOutputPortName) > 0)
    {
        ioInputName = mInputPortName;
        ioOutputName = mOutputPortName;
    }

    // The old controller's close actions go out on its port, after its pending changes.
    OnControllerClosed(FindController(mCurrentControllerName));
    if (mHooks.mResetHardwareDisplay)
        mHooks.mResetHardwareDisplay();
    timerCallback();
    mTimer->Stop();
    mPendingChanges.clear();
    mLastSentValues.clear();

    mCurrentControllerName = inDescription.mName;
    mMidiForwardMode = inDescription.mMidiForward;
    mInputPortName.clear();
    mOutputPortName.clear();
    AcquirePort();
    std::unique_ptr<IMidiOutputPort> old = std::move(mPort);
    ReleasePort();
    old.reset();
    mPatchIdSetValues = inDescription.mPatchIdSetValues;
    mPatchIdGlobal = inDescription.mPatchIdGlobal;

    int result = 2;
    if (inDescription.mOpenOutput && !inDescription.mOutputNames.empty())
    {
        int portIndex = -1;
        if (!ioOutputName.empty())
            portIndex = PositionOf(inDevices, ioOutputName);
        else
            for (size_t d = 0; d < inDevices.size(); ++d)
            {
                const std::string& device = inDevices[d];
                VLOG("midi", CLog::kNotice, "OutputMidiManager::SetCurrentController Device found: ", device);
                // Nothing stops the scan: the last match wins, for output and input separately.
                for (size_t i = 0; i < inDescription.mOutputNames.size(); ++i)
                {
                    if (Matches(device, inDescription.mOutputNames[i], inDescription.mSubstr))
                    {
                        ioOutputName = device;
                        portIndex = static_cast<int>(d);
                    }
                    if (i >= inDescription.mInputNames.size() ||
                        Matches(device, inDescription.mInputNames[i], inDescription.mSubstr))
                        ioInputName = device;
                }
            }
        result = SetMidiOutput(inDescription, ioInputName, ioOutputName, portIndex);
    }
    if (mControllerSelectedHandler)
        mControllerSelectedHandler(mCurrentControllerName);
    return result;
}

int OutputMidiManager::SetMidiOutput(const MidiControllerDesc& inDescription, const std::string& inInputName,
                                     const std::string& inOutputName, int inPortIndex)
{
    if (inPortIndex < 0)
    {
        if (mLockStateHandler)
            mLockStateHandler(0);
        return 2;
    }
    if (mPort != nullptr)
        mPort->UnlockPort();
    mInputPortName = inInputName;
    mOutputPortName = inOutputName;
    IMidiOutputPortFactory* factory = EnsurePortFactory();
    std::unique_ptr<IMidiOutputPort> port = factory != nullptr ? factory->CreatePort(inPortIndex) : nullptr;
    // The sender thread may be writing to the old port.
    AcquirePort();
    std::swap(port, mPort);
    ReleasePort();
    port.reset();
    if (mPort == nullptr)
    {
        VLOG("midi", CLog::kError, "OutputMidiManager::SetMidiOutput ", mOutputPortName, " Failed to open device");
        return 0;
    }
    VLOG("midi", CLog::kNotice, "OutputMidiManager::SetMidiOutput ", mOutputPortName, " open device");
    OnControllerOpened(inDescription);
    return 1;
}

bool OutputMidiManager::SelectControllerForInputDevice(const std::string& inInputDevice)
{
    for (const MidiControllerDesc& description : mControllers)
        for (size_t p = 0; p < description.mInputNames.size(); ++p)
        {
            if (!Matches(inInputDevice, description.mInputNames[p], description.mSubstr))
                continue;
            const std::vector<std::string> devices = ListDevicesFor(description);
            const std::string paired = p < description.mOutputNames.size() ? description.mOutputNames[p] : "";
            std::string output = paired;
            if (description.mSubstr)
            {
                const auto found =
                    std::find_if(devices.begin(), devices.end(),
                                 [&](const std::string& inDevice) { return Matches(inDevice, paired, true); });
                output = found != devices.end() ? *found : inInputDevice;
            }
            std::string input = inInputDevice;
            SetCurrentController(description, devices, input, output);
            return true;
        }
    return false;
}

void OutputMidiManager::CloseControllerOfInputDevice(const std::string& inInputDevice)
{
    // The port stays open: only the controller's close actions go out.
    for (const MidiControllerDesc& description : mControllers)
    {
        const bool matches =
            std::any_of(description.mInputNames.begin(), description.mInputNames.end(),
                        [&](const std::string& inName) { return Matches(inInputDevice, inName, description.mSubstr); });
        if (matches && description.mName == mCurrentControllerName)
        {
            OnControllerClosed(description);
            return;
        }
    }
}

std::vector<std::string> OutputMidiManager::GetControllersWithPresentOutputs() const
{
    const std::vector<std::string> devices = ListDevices();
    for (const std::string& device : devices)
        VLOG("midi", CLog::kNotice, "Device found : ", device);
    std::vector<std::string> names;
    for (const MidiControllerDesc& description : mControllers)
        for (const std::string& output : description.mOutputNames)
            for (const std::string& device : devices)
                if (Matches(device, output, description.mSubstr))
                    names.push_back(description.mName);
    return names;
}

std::string OutputMidiManager::GetInputPortName() const
{
    if (!mInputPortName.empty())
        return mInputPortName;
    const MidiControllerDesc& current = FindController(mCurrentControllerName);
    return current.mInputNames.empty() ? std::string() : current.mInputNames.front();
}

std::string OutputMidiManager::GetOutputPortName() const
{
    if (!mOutputPortName.empty())
        return mOutputPortName;
    const MidiControllerDesc& current = FindController(mCurrentControllerName);
    return current.mOutputNames.empty() ? std::string() : current.mOutputNames.front();
}

bool OutputMidiManager::OpenControllerPort(const std::string& inPortName)
{
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return false;
    // The choice of a controller has just opened its device, which the controller's name may only
    // be part of (its description's substr): it is not opened twice.
    if (mPort != nullptr && Matches(mOutputPortName, inPortName, FindController(mCurrentControllerName).mSubstr))
        return true;
    const int index = PositionOf(ListDevices(), inPortName);
    return index >= 0 && SetMidiOutput(FindController(mCurrentControllerName), mInputPortName, inPortName, index) == 1;
}

void OutputMidiManager::HandOverMidiConfig(const JuceVelmoraLib::MidiConfig& inConfig, int /*inCC*/)
{
    mMidiConfig = inConfig;
}

// ---- Audio path

void OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const ParameterEntry& inPacket) noexcept
{
    if (!mParameterOutputQueue.Push(inPacket))
        mParameterDrops.Count();
}

void OutputMidiManager::AddMidiNoteOnAudioMidiOutputQueue(int inNote, int inVelocity, bool inNoteOn, int inSlot,
                                                          int inChannel) noexcept
{
    const int channel = IsEnabled() && GetState() == 2 ? inSlot - 1 : inChannel;
    const auto status = static_cast<uint8_t>(0x80 + (inNoteOn ? 0x10 : 0) + (channel & 0x0F));
    if (!mMidiNotesOutputQueue.Push(
            PackMessage(status, static_cast<uint8_t>(inNote & 0x7F), static_cast<uint8_t>(inVelocity & 0x7F))))
        mNoteDrops.Count();
}

void OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue() noexcept
{
    for (const uint32_t message : {uint32_t{0x7BB0}, uint32_t{0x7BB1}})
        if (!mMidiNotesOutputQueue.Push(message))
            mNoteDrops.Count();
}

bool OutputMidiManager::HasQueuedOutput() const noexcept
{
    return !mParameterOutputQueue.IsEmpty() || !mMidiNotesOutputQueue.IsEmpty();
}

void OutputMidiManager::WakeSender() noexcept
{
    // The flag is also the word the sender sleeps on: no wake-up is lost between its test and its
    // sleep, and the audio thread takes no lock (a futex wake, only while the sender sleeps).
    mDataReady.store(1);
    mDataReady.notify_one();
}

void OutputMidiManager::ShowNote(uint8_t inNote, uint8_t inVelocity, bool inOn, uint32_t inSlot,
                                 uint8_t inChannel) noexcept
{
    AddMidiNoteOnAudioMidiOutputQueue(inNote, inVelocity, inOn, static_cast<int>(inSlot), inChannel);
}

// ---- Sender thread

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    SetCurrentThreadName("OutputMidiMgr");
    while (!mQuit)
    {
        // Sleeps, without a time-out, until something is queued or the manager ends.
        mDataReady.wait(0);
        if (mDataReady.exchange(0) == 0)
            continue;
        try
        {
            DrainSecondParameterQueue();
            DrainParameterOutputQueue();
            SendMidiNotesOutputQueue();
            ReportDrops(false);
        }
        catch (...)
        {
            VLOG_AT("message", CLog::kError,
                    "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly");
        }
    }
}

void OutputMidiManager::ReportDrops(bool inRunEnds)
{
    // Values: the controller's display follows the later ones. Notes: a lost note-off may leave a
    // note sounding on the device.
    if (const uint64_t run = mParameterDrops.TakeEndedRun(inRunEnds); run != 0)
        VLOG("parameters", CLog::kNotice, "No more space available in the parameter outputqueue: ", run,
             " value(s) for the MIDI output dropped");
    if (const uint64_t run = mNoteDrops.TakeEndedRun(inRunEnds); run != 0)
        VLOG("parameters", CLog::kError, "No more space available in the midi notes outputqueue: ", run,
             " note message(s) for the MIDI output dropped");
}

void OutputMidiManager::DrainParameterOutputQueue()
{
    // Engine output packets reach the parameter feedback as source 6, which its filter turns away
    // before it touches anything the message thread owns.
    ParameterEntry packet;
    while (mParameterOutputQueue.Pop(packet))
        ParamChanged(packet.mParamId, ParamValue(packet.mValue), ChangeSource::kMidiCcRaw);
}

void OutputMidiManager::DrainSecondParameterQueue()
{
    ParameterEntry packet;
    while (mSecondParameterQueue.Pop(packet))
        ParamChanged(packet.mParamId, ParamValue(packet.mValue), ChangeSource::kMidiCcRaw);
}

void OutputMidiManager::SendMidiNotesOutputQueue()
{
    uint32_t packed = 0;
    while (mMidiNotesOutputQueue.Pop(packed))
    {
        AcquirePort();
        if (mPort != nullptr)
        {
            const juce::MidiMessage message(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0x7F),
                                            static_cast<int>((packed >> 16) & 0x7F), 0.0);
            VLOG("midi", CLog::kDebug, "[MIDIForward] Send ", message.getDescription().toStdString());
            // The bytes are logged as every message to the controller's port is.
            LogHardwareMessage(*mPort, message);
        }
        else
            VLOG("midi", CLog::kError, "Cannot send midi message. Output port seems closed.");
        ReleasePort();
    }
}

void OutputMidiManager::AcquirePort() noexcept
{
    while (mPortSpinLock.exchange(true))
        sched_yield();
}

void OutputMidiManager::ReleasePort() noexcept
{
    mPortSpinLock = false;
}

} // namespace Velmora::WrapperLib
