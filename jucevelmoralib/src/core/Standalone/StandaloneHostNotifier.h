#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// What the stand-alone application registers to receive the plug-in's events.
class IStandaloneHostReceiver
{
public:
    virtual ~IStandaloneHostReceiver() = default;

    // One event: its kind, its payload (null for none) and a size (see StandaloneHostNotifier).
    virtual void OnHostNotification(int32_t inKind, const void* inPayload, size_t inSize) = 0;
};

// The payload of the events that carry a list or a block: where it starts and how many items
// (records, values or bytes) it holds.
struct StandaloneHostList
{
    size_t mCount = 0;
    const void* mFirst = nullptr;
};
struct StandaloneHostBytes
{
    const void* mBytes = nullptr;
    size_t mSize = 0;
};

using StandaloneHostRecord = std::array<uint8_t, 512>;

// The events the controller and the editor view send to the stand-alone application that can host
// the plug-in.
class IStandaloneHostNotifier
{
public:
    virtual ~IStandaloneHostNotifier() = default;

    virtual void SendOpenAudioSettings() = 0;                                         // kind 0
    virtual void SendPortName(const std::string& inPort) = 0;                         // kind 1
    virtual void SendOutputPortName(const std::string& inPort) = 0;                   // kind 2
    virtual void SendMidiOutputEnabled(int inEnabled) = 0;                            // kind 4
    virtual void SendExcludedInputPort(const std::string& inPort) = 0;                // kind 5
    virtual void SendExcludedOutputPort(const std::string& inPort) = 0;               // kind 6
    virtual void SendEvent7() = 0;                                                    // kind 7
    virtual void SendOpenAllPorts(int inAllInputs, int inAllOutputs) = 0;             // kind 8
    virtual void SendMidiMessage(const void* inBytes, size_t inSize) = 0;             // kind 3
    virtual void SendFloatEvent9(float inValue) = 0;                                  // kind 9
    virtual void SendIntEvent10(int32_t inValue) = 0;                                 // kind 10
    virtual void SendByteEvent12(int inValue) = 0;                                    // kind 12
    virtual void SendPointerEvent11(void* inPointer) = 0;                             // kind 11
    virtual void SendGlobalInputMidiChannel(int inChannelItem) = 0;                   // kind 14
    virtual void SendRecords(const std::vector<StandaloneHostRecord>& inRecords) = 0; // kind 13
    virtual void SendValues(const std::vector<uint32_t>& inValues) = 0;               // kind 16
    virtual void SetListener(IStandaloneHostReceiver* inReceiver) = 0;
    virtual void ClearListener() = 0;
};

// Sends each event to the registered receiver at once, or keeps it until one registers.
//
// Without a receiver: one payload is kept per kind (the last one sent wins, in the place of the
// kind's first event); kinds 1 and 2 keep only an empty text (a port name is lost), kinds 3 and 11
// are lost; the records of kind 13 and the values of kind 16 are kept in lists of their own.
// Registering a receiver delivers the kept events in the order their kinds were first kept, each
// with the size of its kept payload, then the kept records as one kind-13 event, and forgets them;
// the kept values stay for the owner (TakePendingValues). Registering null, or clearing, makes the
// next events kept again.
//
// Sizes passed to the receiver: the payload's bytes; 0 with a text sent as its characters (kinds 1
// and 2: the receiver reads up to the terminating zero) and with a pointer (kind 11); for the
// list and block events (3, 13, 16) the number of items the pair describes.
//
// Message thread only; no lock. Kept events are discarded with the notifier.
class StandaloneHostNotifier : public IStandaloneHostNotifier
{
public:
    void SendOpenAudioSettings() override;
    void SendPortName(const std::string& inPort) override;
    void SendOutputPortName(const std::string& inPort) override;
    void SendMidiOutputEnabled(int inEnabled) override;
    void SendExcludedInputPort(const std::string& inPort) override;
    void SendExcludedOutputPort(const std::string& inPort) override;
    void SendEvent7() override;
    void SendOpenAllPorts(int inAllInputs, int inAllOutputs) override;
    void SendMidiMessage(const void* inBytes, size_t inSize) override;
    void SendFloatEvent9(float inValue) override;
    void SendIntEvent10(int32_t inValue) override;
    void SendByteEvent12(int inValue) override;
    void SendPointerEvent11(void* inPointer) override;
    void SendGlobalInputMidiChannel(int inChannelItem) override;
    void SendRecords(const std::vector<StandaloneHostRecord>& inRecords) override;
    void SendValues(const std::vector<uint32_t>& inValues) override;
    void SetListener(IStandaloneHostReceiver* inReceiver) override;
    void ClearListener() override;

    // Sends the bytes as one event of that kind, or keeps them; no bytes is an event without payload.
    void SendEvent(int32_t inKind, std::span<const uint8_t> inBytes);

    IStandaloneHostReceiver* GetListener() const noexcept { return mReceiver; }
    // The kept events (kind, payload) in delivery order.
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& GetPendingEvents() const noexcept
    {
        return mPendingEvents;
    }
    const std::vector<StandaloneHostRecord>& GetPendingRecords() const noexcept { return mPendingRecords; }
    const std::vector<uint32_t>& GetPendingValues() const noexcept { return mPendingValues; }
    std::vector<uint32_t> TakePendingValues() noexcept { return std::exchange(mPendingValues, {}); }

private:
    // Hands one event to the registered receiver; false when none is registered.
    bool NotifyHost(int32_t inKind, const void* inPayload, size_t inSize);
    void SendText(int32_t inKind, const std::string& inText);
    void SendTextWithZero(int32_t inKind, const std::string& inText);
    void Keep(int32_t inKind, std::span<const uint8_t> inBytes);
    // Sends the list as a (count, first) pair, or keeps a copy of it.
    template <class Item> void SendList(int32_t inKind, const std::vector<Item>& inItems, std::vector<Item>& ioKept);

    std::vector<std::pair<int32_t, std::vector<uint8_t>>> mPendingEvents;
    std::vector<StandaloneHostRecord> mPendingRecords;
    std::vector<uint32_t> mPendingValues;
    IStandaloneHostReceiver* mReceiver = nullptr;
};

// Events from the stand-alone application to the plug-in.
class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;

    // An event kind and a pointer to its data (null for none).
    virtual void OnStandaloneHostEvent(int32_t inKind, const void* inData) = 0;
};

} // namespace Velmora::JuceVelmoraLib
