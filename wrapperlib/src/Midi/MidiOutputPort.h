#pragma once

#include "Midi/MidiSequencer.h"
#include "Midi/SharedMidiOutput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::WrapperLib {

// The one channel to a hardware controller's MIDI input. Destroying a port closes it.
class IMidiOutputPort
{
public:
    virtual bool LockPort() = 0;
    virtual bool UnlockPort() = 0;
    virtual bool SendMessageNow(const juce::MidiMessage& inMessage) = 0;
    virtual bool SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer) = 0;
    virtual bool SendSoftDisconnect() = 0;
    virtual bool CanSpeak() = 0;
    virtual int32_t GetLockState() = 0;
    virtual ~IMidiOutputPort() = default;
};

// Opens output ports by device index: the position in the sequencer's list of destinations.
class IMidiOutputPortFactory
{
public:
    // None when the device cannot be opened (the reason is logged).
    virtual std::unique_ptr<IMidiOutputPort> CreatePort(int32_t inDeviceIndex) = 0;
    virtual std::unique_ptr<IMidiOutputPort> CreatePortByIdentifier(const std::string& inIdentifier) = 0;
    // The text shown when the controller's port fails to open.
    virtual std::string GetOpenFailureMessage(const std::string& inPortName) const = 0;
    virtual ~IMidiOutputPortFactory() = default;
};

// A port of its own on the device, straight through the sequencer.
class JuceMidiOutputPort final : public IMidiOutputPort
{
public:
    // std::runtime_error "Couldn't open port" when the destination does not connect.
    JuceMidiOutputPort(std::shared_ptr<MidiSequencer> inSequencer, const MidiDestination& inDestination);
    ~JuceMidiOutputPort() override;

    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override;
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer) override;
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int32_t GetLockState() override { return 0; }

private:
    std::shared_ptr<MidiSequencer> mSequencer;
    int32_t mConnection = -1;
};

class JuceMidiOutputPortFactory final : public IMidiOutputPortFactory
{
public:
    // The system's sequencer when none is given; std::runtime_error when it cannot open.
    explicit JuceMidiOutputPortFactory(std::shared_ptr<MidiSequencer> inSequencer = nullptr);

    std::unique_ptr<IMidiOutputPort> CreatePort(int32_t inDeviceIndex) override;
    // The identifier is the destination's "client:port".
    std::unique_ptr<IMidiOutputPort> CreatePortByIdentifier(const std::string& inIdentifier) override;
    std::string GetOpenFailureMessage(const std::string& inPortName) const override
    {
        return "Couldn't open port " + inPortName + ".";
    }

    MidiSequencer* GetSequencer() const noexcept { return mSequencer.get(); }

private:
    std::unique_ptr<IMidiOutputPort> Open(const MidiDestination* inDestination);

    std::shared_ptr<MidiSequencer> mSequencer;
};

class SingleMidiOutputPortFactory;

// A connection to a device shared with the other instances of the process.
class SingleMidiOutputPort final : public IMidiOutputPort
{
public:
    SingleMidiOutputPort(int32_t inPortIndex, SingleMidiOutputPortFactory& inFactory);
    ~SingleMidiOutputPort() override;

    bool LockPort() override;
    bool UnlockPort() override;
    bool SendMessageNow(const juce::MidiMessage& inMessage) override;
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer) override;
    bool SendSoftDisconnect() override;
    bool CanSpeak() override;
    int32_t GetLockState() override;

    // The service's notification; the context is the port.
    static void OnLibraryNotification(void* inContext, bool inValue);

private:
    friend class SingleMidiOutputPortFactory;

    int32_t mPortIndex = -1;
    int32_t mConnectionId = -1;
    SingleMidiOutputPortFactory* mFactory = nullptr;
};

// Ports over the process's shared output service. Must outlive its ports.
class SingleMidiOutputPortFactory final : public IMidiOutputPortFactory
{
public:
    // inStateCallback hears the service's notifications for an open port (0 or 1), on the thread
    // that raised them. Without a service, the process's own; std::runtime_error when the
    // sequencer cannot open.
    explicit SingleMidiOutputPortFactory(std::function<void(int)> inStateCallback,
                                         std::shared_ptr<SharedMidiOutputService> inService = nullptr);

    std::unique_ptr<IMidiOutputPort> CreatePort(int32_t inDeviceIndex) override;
    std::unique_ptr<IMidiOutputPort> CreatePortByIdentifier(const std::string&) override { return nullptr; }
    std::string GetOpenFailureMessage(const std::string& inPortName) const override
    {
        return "To enjoy full controller integration with feedback, please disable the MIDI Port called " + inPortName +
               " in the DAW's MIDI Out preferences, then click Retry.";
    }

private:
    friend class SingleMidiOutputPort;

    std::function<void(int)> mStateCallback;
    std::function<int(int, void (*)(void*, bool), void*)> mOpenPort;
    std::function<bool(int)> mIsPortOpened;
    std::function<bool(int, int)> mClosePort;
    std::function<bool(int, int, const unsigned char*, int)> mSendDataNowToPort;
    std::function<bool(int, int)> mSendSoftDisconnect;
    std::function<int(int, int)> mGetLockState;
    std::function<bool(int, int)> mCanSpeak;
    std::function<bool(int, int)> mLockPort;
    std::function<bool(int, int)> mUnlockPort;
    std::shared_ptr<SharedMidiOutputService> mService;
};

} // namespace Velmora::WrapperLib
