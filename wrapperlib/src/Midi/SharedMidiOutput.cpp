#include "Midi/SharedMidiOutput.h"

#include <algorithm>

namespace Velmora::WrapperLib {

SharedMidiOutputService::SharedMidiOutputService(std::shared_ptr<MidiSequencer> inSequencer)
    : mSequencer(std::move(inSequencer))
{
}

std::shared_ptr<SharedMidiOutputService> SharedMidiOutputService::GetProcessService()
{
    static std::mutex mutex;
    static std::weak_ptr<SharedMidiOutputService> shared;
    const std::lock_guard lock(mutex);
    std::shared_ptr<SharedMidiOutputService> service = shared.lock();
    if (service == nullptr)
    {
        service = std::make_shared<SharedMidiOutputService>(MidiSequencer::OpenSystem("Velmora"));
        shared = service;
    }
    return service;
}

int SharedMidiOutputService::OpenPort(int inDeviceIndex, Notification inNotify, void* inContext)
{
    const std::vector<MidiDestination> destinations = mSequencer->ListDestinations();
    if (inDeviceIndex < 0 || static_cast<size_t>(inDeviceIndex) >= destinations.size())
        return -1;
    const MidiDestination& destination = destinations[static_cast<size_t>(inDeviceIndex)];
    const std::lock_guard lock(mMutex);
    auto found = std::find_if(mDevices.begin(), mDevices.end(),
                              [&](const auto& inDevice) { return inDevice->mDestination == destination; });
    if (found == mDevices.end())
    {
        const int32_t connection = mSequencer->Connect(destination);
        if (connection < 0)
            return -1;
        auto device = std::make_unique<Device>();
        device->mDestination = destination;
        device->mSequencerConnection = connection;
        found = mDevices.insert(mDevices.end(), std::move(device));
    }
    Device& device = **found;
    const int connection = mNextConnection++;
    device.mOpeners.push_back({connection, inNotify, inContext});
    if (device.mLockHolder < 0)
        device.mLockHolder = connection;
    return connection;
}

SharedMidiOutputService::Device* SharedMidiOutputService::FindDevice(int inConnection, int /*inDeviceIndex*/)
{
    // The connection number alone names the device: indexes shift when devices come and go.
    for (const auto& device : mDevices)
        for (const Opener& opener : device->mOpeners)
            if (opener.mConnection == inConnection)
                return device.get();
    return nullptr;
}

bool SharedMidiOutputService::IsPortOpened(int inDeviceIndex)
{
    const std::vector<MidiDestination> destinations = mSequencer->ListDestinations();
    if (inDeviceIndex < 0 || static_cast<size_t>(inDeviceIndex) >= destinations.size())
        return false;
    const std::lock_guard lock(mMutex);
    return std::any_of(mDevices.begin(), mDevices.end(),
                       [&](const auto& inDevice)
                       { return inDevice->mDestination == destinations[static_cast<size_t>(inDeviceIndex)]; });
}

void SharedMidiOutputService::TellOthers(const Device& inDevice, int inConnection, bool inFree, Calls& outCalls)
{
    for (const Opener& opener : inDevice.mOpeners)
        if (opener.mConnection != inConnection && opener.mNotify != nullptr)
            outCalls.emplace_back(opener, inFree);
}

void SharedMidiOutputService::Raise(const Calls& inCalls)
{
    for (const auto& [opener, free] : inCalls)
        opener.mNotify(opener.mContext, free);
}

bool SharedMidiOutputService::ClosePort(int inConnection, int inDeviceIndex)
{
    Calls calls;
    {
        const std::lock_guard lock(mMutex);
        Device* device = FindDevice(inConnection, inDeviceIndex);
        if (device == nullptr)
            return false;
        std::erase_if(device->mOpeners, [&](const Opener& inOpener) { return inOpener.mConnection == inConnection; });
        if (device->mOpeners.empty())
        {
            mSequencer->Disconnect(device->mSequencerConnection);
            std::erase_if(mDevices, [&](const auto& inEntry) { return inEntry.get() == device; });
        }
        else if (device->mLockHolder == inConnection)
        {
            device->mLockHolder = -1;
            TellOthers(*device, inConnection, true, calls);
        }
    }
    Raise(calls);
    return true;
}

bool SharedMidiOutputService::SendDataNowToPort(int inConnection, int inDeviceIndex, const unsigned char* inData,
                                                int inSize)
{
    int32_t sequencerConnection = -1;
    {
        const std::lock_guard lock(mMutex);
        Device* device = FindDevice(inConnection, inDeviceIndex);
        if (device == nullptr || inData == nullptr || inSize <= 0 ||
            (device->mLockHolder >= 0 && device->mLockHolder != inConnection))
            return false;
        sequencerConnection = device->mSequencerConnection;
    }
    return mSequencer->Send(sequencerConnection, {inData, static_cast<size_t>(inSize)});
}

bool SharedMidiOutputService::SendSoftDisconnect(int inConnection, int inDeviceIndex)
{
    // A generic device has no soft connection to end; the call only checks the connection.
    const std::lock_guard lock(mMutex);
    return FindDevice(inConnection, inDeviceIndex) != nullptr;
}

bool SharedMidiOutputService::CanSpeak(int inConnection, int inDeviceIndex)
{
    return GetLockState(inConnection, inDeviceIndex) != kHeldByAnother;
}

int SharedMidiOutputService::GetLockState(int inConnection, int inDeviceIndex)
{
    const std::lock_guard lock(mMutex);
    const Device* device = FindDevice(inConnection, inDeviceIndex);
    if (device == nullptr)
        return kHeldByAnother;
    if (device->mLockHolder < 0)
        return kFree;
    return device->mLockHolder == inConnection ? kHeldByThis : kHeldByAnother;
}

bool SharedMidiOutputService::LockPort(int inConnection, int inDeviceIndex)
{
    Calls calls;
    {
        const std::lock_guard lock(mMutex);
        Device* device = FindDevice(inConnection, inDeviceIndex);
        if (device == nullptr || (device->mLockHolder >= 0 && device->mLockHolder != inConnection))
            return false;
        if (device->mLockHolder != inConnection)
        {
            device->mLockHolder = inConnection;
            TellOthers(*device, inConnection, false, calls);
        }
    }
    Raise(calls);
    return true;
}

bool SharedMidiOutputService::UnlockPort(int inConnection, int inDeviceIndex)
{
    Calls calls;
    {
        const std::lock_guard lock(mMutex);
        Device* device = FindDevice(inConnection, inDeviceIndex);
        if (device == nullptr || device->mLockHolder != inConnection)
            return false;
        device->mLockHolder = -1;
        TellOthers(*device, inConnection, true, calls);
    }
    Raise(calls);
    return true;
}

} // namespace Velmora::WrapperLib
