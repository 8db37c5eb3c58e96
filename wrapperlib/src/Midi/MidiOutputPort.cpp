#include "Midi/MidiOutputPort.h"

#include "basictools/CLog.h"

#include <charconv>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

std::span<const uint8_t> BytesOf(const juce::MidiMessage& inMessage)
{
    return {inMessage.getRawData(), static_cast<size_t>(inMessage.getRawDataSize())};
}

void LogOpenFailure(const std::exception& inError)
{
    VLOG("midi", CLog::kError, inError.what());
}

} // namespace

JuceMidiOutputPort::JuceMidiOutputPort(std::shared_ptr<MidiSequencer> inSequencer, const MidiDestination& inDestination)
    : mSequencer(std::move(inSequencer))
{
    mConnection = mSequencer->Connect(inDestination);
    if (mConnection < 0)
        throw std::runtime_error("Couldn't open port");
}

JuceMidiOutputPort::~JuceMidiOutputPort()
{
    mSequencer->Disconnect(mConnection);
}

bool JuceMidiOutputPort::SendMessageNow(const juce::MidiMessage& inMessage)
{
    mSequencer->Send(mConnection, BytesOf(inMessage));
    return true;
}

bool JuceMidiOutputPort::SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer)
{
    // Every event, no early stop.
    for (const juce::MidiMessageMetadata event : inBuffer)
        mSequencer->Send(mConnection, {event.data, static_cast<size_t>(event.numBytes)});
    return true;
}

JuceMidiOutputPortFactory::JuceMidiOutputPortFactory(std::shared_ptr<MidiSequencer> inSequencer)
    : mSequencer(inSequencer ? std::move(inSequencer)
                             : std::shared_ptr<MidiSequencer>(MidiSequencer::OpenSystem("Velmora")))
{
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputPortFactory::Open(const MidiDestination* inDestination)
{
    try
    {
        if (inDestination == nullptr)
            throw std::runtime_error("Couldn't open port");
        return std::make_unique<JuceMidiOutputPort>(mSequencer, *inDestination);
    }
    catch (const std::exception& error)
    {
        LogOpenFailure(error);
        return nullptr;
    }
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputPortFactory::CreatePort(int32_t inDeviceIndex)
{
    const std::vector<MidiDestination> destinations = mSequencer->ListDestinations();
    const bool inRange = inDeviceIndex >= 0 && static_cast<size_t>(inDeviceIndex) < destinations.size();
    return Open(inRange ? &destinations[static_cast<size_t>(inDeviceIndex)] : nullptr);
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputPortFactory::CreatePortByIdentifier(const std::string& inIdentifier)
{
    const std::vector<MidiDestination> destinations = mSequencer->ListDestinations();
    for (const MidiDestination& destination : destinations)
        if (std::to_string(destination.mClient) + ":" + std::to_string(destination.mPort) == inIdentifier)
            return Open(&destination);
    return Open(nullptr);
}

SingleMidiOutputPort::SingleMidiOutputPort(int32_t inPortIndex, SingleMidiOutputPortFactory& inFactory)
    : mPortIndex(inPortIndex), mFactory(&inFactory)
{
}

SingleMidiOutputPort::~SingleMidiOutputPort()
{
    if (mPortIndex >= 0)
        mFactory->mClosePort(mConnectionId, mPortIndex);
}

bool SingleMidiOutputPort::LockPort()
{
    return mFactory->mLockPort(mConnectionId, mPortIndex);
}

bool SingleMidiOutputPort::UnlockPort()
{
    return mFactory->mUnlockPort(mConnectionId, mPortIndex);
}

bool SingleMidiOutputPort::SendMessageNow(const juce::MidiMessage& inMessage)
{
    if (mPortIndex < 0)
        return false;
    return mFactory->mSendDataNowToPort(mConnectionId, mPortIndex, inMessage.getRawData(), inMessage.getRawDataSize());
}

bool SingleMidiOutputPort::SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer)
{
    bool sent = true;
    for (const juce::MidiMessageMetadata event : inBuffer)
    {
        sent = SendMessageNow(juce::MidiMessage(event.data, event.numBytes, event.samplePosition));
        if (!sent)
            break;
    }
    return sent;
}

bool SingleMidiOutputPort::SendSoftDisconnect()
{
    return mFactory->mSendSoftDisconnect(mConnectionId, mPortIndex);
}

bool SingleMidiOutputPort::CanSpeak()
{
    return mFactory->mCanSpeak(mConnectionId, mPortIndex);
}

int32_t SingleMidiOutputPort::GetLockState()
{
    return mFactory->mGetLockState(mConnectionId, mPortIndex);
}

void SingleMidiOutputPort::OnLibraryNotification(void* inContext, bool inValue)
{
    if (inContext == nullptr)
        return;
    const auto* port = static_cast<SingleMidiOutputPort*>(inContext);
    if (port->mFactory->mStateCallback)
        port->mFactory->mStateCallback(inValue ? 1 : 0);
}

SingleMidiOutputPortFactory::SingleMidiOutputPortFactory(std::function<void(int)> inStateCallback,
                                                         std::shared_ptr<SharedMidiOutputService> inService)
    : mStateCallback(std::move(inStateCallback)),
      mService(inService ? std::move(inService) : SharedMidiOutputService::GetProcessService())
{
    SharedMidiOutputService* service = mService.get();
    mOpenPort = [service](int inIndex, void (*inNotify)(void*, bool), void* inContext)
    { return service->OpenPort(inIndex, inNotify, inContext); };
    mIsPortOpened = [service](int inIndex) { return service->IsPortOpened(inIndex); };
    mClosePort = [service](int inConnection, int inIndex) { return service->ClosePort(inConnection, inIndex); };
    mSendDataNowToPort = [service](int inConnection, int inIndex, const unsigned char* inData, int inSize)
    { return service->SendDataNowToPort(inConnection, inIndex, inData, inSize); };
    mSendSoftDisconnect = [service](int inConnection, int inIndex)
    { return service->SendSoftDisconnect(inConnection, inIndex); };
    mGetLockState = [service](int inConnection, int inIndex) { return service->GetLockState(inConnection, inIndex); };
    mCanSpeak = [service](int inConnection, int inIndex) { return service->CanSpeak(inConnection, inIndex); };
    mLockPort = [service](int inConnection, int inIndex) { return service->LockPort(inConnection, inIndex); };
    mUnlockPort = [service](int inConnection, int inIndex) { return service->UnlockPort(inConnection, inIndex); };
}

std::unique_ptr<IMidiOutputPort> SingleMidiOutputPortFactory::CreatePort(int32_t inDeviceIndex)
{
    auto port = std::make_unique<SingleMidiOutputPort>(inDeviceIndex, *this);
    try
    {
        port->mConnectionId = mOpenPort(inDeviceIndex, &SingleMidiOutputPort::OnLibraryNotification, port.get());
        if (port->mConnectionId < 0)
            throw std::runtime_error("Can't open output midi port " + std::to_string(inDeviceIndex));
        return port;
    }
    catch (const std::exception& error)
    {
        // Never opened, so never closed.
        port->mPortIndex = -1;
        LogOpenFailure(error);
        return nullptr;
    }
}

} // namespace Velmora::WrapperLib
