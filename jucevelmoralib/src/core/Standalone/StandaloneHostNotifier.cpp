#include "jucevelmoralib/src/core/Standalone/StandaloneHostNotifier.h"

#include <algorithm>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

namespace {

template <class T> std::span<const uint8_t> BytesOf(const T& inValue) noexcept
{
    return {reinterpret_cast<const uint8_t*>(&inValue), sizeof(T)};
}

} // namespace

void StandaloneHostNotifier::Keep(int32_t inKind, std::span<const uint8_t> inBytes)
{
    const auto found = std::find_if(mPendingEvents.begin(), mPendingEvents.end(),
                                    [inKind](const auto& inEvent) { return inEvent.first == inKind; });
    if (found != mPendingEvents.end())
        found->second.assign(inBytes.begin(), inBytes.end());
    else
        mPendingEvents.emplace_back(inKind, std::vector<uint8_t>(inBytes.begin(), inBytes.end()));
}

bool StandaloneHostNotifier::NotifyHost(int32_t inKind, const void* inPayload, size_t inSize)
{
    if (mReceiver == nullptr)
        return false;
    mReceiver->OnHostNotification(inKind, inPayload, inSize);
    return true;
}

void StandaloneHostNotifier::SendEvent(int32_t inKind, std::span<const uint8_t> inBytes)
{
    if (!NotifyHost(inKind, inBytes.empty() ? nullptr : inBytes.data(), inBytes.size()))
        Keep(inKind, inBytes);
}

void StandaloneHostNotifier::SendText(int32_t inKind, const std::string& inText)
{
    if (inText.empty())
        SendEvent(inKind, {});
    else
        NotifyHost(inKind, inText.c_str(), 0);
}

void StandaloneHostNotifier::SendTextWithZero(int32_t inKind, const std::string& inText)
{
    if (inText.empty())
        SendEvent(inKind, {});
    else
        SendEvent(inKind, {reinterpret_cast<const uint8_t*>(inText.c_str()), inText.size() + 1});
}

void StandaloneHostNotifier::SendOpenAudioSettings()
{
    SendEvent(0, {});
}

void StandaloneHostNotifier::SendPortName(const std::string& inPort)
{
    SendText(1, inPort);
}

void StandaloneHostNotifier::SendOutputPortName(const std::string& inPort)
{
    SendText(2, inPort);
}

void StandaloneHostNotifier::SendMidiOutputEnabled(int inEnabled)
{
    const auto byte = static_cast<uint8_t>(inEnabled);
    SendEvent(4, BytesOf(byte));
}

void StandaloneHostNotifier::SendExcludedInputPort(const std::string& inPort)
{
    SendTextWithZero(5, inPort);
}

void StandaloneHostNotifier::SendExcludedOutputPort(const std::string& inPort)
{
    SendTextWithZero(6, inPort);
}

void StandaloneHostNotifier::SendEvent7()
{
    SendEvent(7, {});
}

void StandaloneHostNotifier::SendOpenAllPorts(int inAllInputs, int inAllOutputs)
{
    const std::array<uint8_t, 2> bytes{static_cast<uint8_t>(inAllInputs), static_cast<uint8_t>(inAllOutputs)};
    SendEvent(8, bytes);
}

void StandaloneHostNotifier::SendMidiMessage(const void* inBytes, size_t inSize)
{
    const StandaloneHostBytes block{inBytes, inSize};
    NotifyHost(3, &block, inSize);
}

void StandaloneHostNotifier::SendFloatEvent9(float inValue)
{
    SendEvent(9, BytesOf(inValue));
}

void StandaloneHostNotifier::SendIntEvent10(int32_t inValue)
{
    SendEvent(10, BytesOf(inValue));
}

void StandaloneHostNotifier::SendByteEvent12(int inValue)
{
    const auto byte = static_cast<uint8_t>(inValue);
    SendEvent(12, BytesOf(byte));
}

void StandaloneHostNotifier::SendPointerEvent11(void* inPointer)
{
    NotifyHost(11, inPointer, 0);
}

void StandaloneHostNotifier::SendGlobalInputMidiChannel(int inChannelItem)
{
    const auto byte = static_cast<uint8_t>(inChannelItem);
    SendEvent(14, BytesOf(byte));
}

template <class Item>
void StandaloneHostNotifier::SendList(int32_t inKind, const std::vector<Item>& inItems, std::vector<Item>& ioKept)
{
    const StandaloneHostList list{inItems.size(), inItems.data()};
    if (!NotifyHost(inKind, &list, inItems.size()) && &inItems != &ioKept)
        ioKept = inItems;
}

void StandaloneHostNotifier::SendRecords(const std::vector<StandaloneHostRecord>& inRecords)
{
    SendList(13, inRecords, mPendingRecords);
}

void StandaloneHostNotifier::SendValues(const std::vector<uint32_t>& inValues)
{
    SendList(16, inValues, mPendingValues);
}

void StandaloneHostNotifier::SetListener(IStandaloneHostReceiver* inReceiver)
{
    mReceiver = inReceiver;
    if (inReceiver == nullptr)
        return;
    // The kept events leave the notifier before any is delivered: a receiver that sends from its
    // callback reaches itself directly and does not disturb the replay.
    const auto events = std::exchange(mPendingEvents, {});
    for (const auto& [kind, payload] : events)
        inReceiver->OnHostNotification(kind, payload.empty() ? nullptr : payload.data(), payload.size());
    if (!mPendingRecords.empty())
    {
        const auto records = std::exchange(mPendingRecords, {});
        const StandaloneHostList list{records.size(), records.data()};
        inReceiver->OnHostNotification(13, &list, records.size());
    }
}

void StandaloneHostNotifier::ClearListener()
{
    mReceiver = nullptr;
}

} // namespace Velmora::JuceVelmoraLib
