#pragma once

#include "Midi/MidiSequencer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmora::WrapperLib {

// Shares one sequencer connection per output device between the plug-in instances of the process.
// Each opener gets a connection number; the first opener of a device holds its lock, and only the
// holder (or anyone while nobody holds it) may speak. Openers are told when the lock is taken
// (false) or given up (true); the notification runs on the thread that changed the lock, after the
// service's own lock was released. Thread-safe.
class SharedMidiOutputService
{
public:
    using Notification = void (*)(void*, bool);

    // Lock states of GetLockState.
    static constexpr int kHeldByAnother = 0;
    static constexpr int kFree = 1;
    static constexpr int kHeldByThis = 2;

    explicit SharedMidiOutputService(std::shared_ptr<MidiSequencer> inSequencer);

    // The process's service over the system's sequencer; std::runtime_error when it cannot open.
    static std::shared_ptr<SharedMidiOutputService> GetProcessService();

    MidiSequencer& GetSequencer() const noexcept { return *mSequencer; }

    // The connection number, or -1 when the device does not exist or does not connect.
    int OpenPort(int inDeviceIndex, Notification inNotify, void* inContext);
    bool IsPortOpened(int inDeviceIndex);
    bool ClosePort(int inConnection, int inDeviceIndex);
    bool SendDataNowToPort(int inConnection, int inDeviceIndex, const unsigned char* inData, int inSize);
    bool SendSoftDisconnect(int inConnection, int inDeviceIndex);
    bool CanSpeak(int inConnection, int inDeviceIndex);
    int GetLockState(int inConnection, int inDeviceIndex);
    bool LockPort(int inConnection, int inDeviceIndex);
    bool UnlockPort(int inConnection, int inDeviceIndex);

private:
    struct Opener
    {
        int mConnection = -1;
        Notification mNotify = nullptr;
        void* mContext = nullptr;
    };
    struct Device
    {
        MidiDestination mDestination;
        int32_t mSequencerConnection = -1;
        int mLockHolder = -1;
        std::vector<Opener> mOpeners;
    };
    using Calls = std::vector<std::pair<Opener, bool>>;

    Device* FindDevice(int inConnection, int inDeviceIndex);
    static void TellOthers(const Device& inDevice, int inConnection, bool inFree, Calls& outCalls);
    static void Raise(const Calls& inCalls);

    std::shared_ptr<MidiSequencer> mSequencer;
    std::mutex mMutex;
    int mNextConnection = 0;
    std::vector<std::unique_ptr<Device>> mDevices;
};

} // namespace Velmora::WrapperLib
