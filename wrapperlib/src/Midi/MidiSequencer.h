#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

// A port of another client that takes MIDI, by client and port number.
struct MidiDestination
{
    int32_t mClient = -1;
    int32_t mPort = -1;
    std::string mName;

    bool operator==(const MidiDestination&) const = default;
};

// Our layer over the system's MIDI sequencer: one enumeration of the destinations (so a device's
// name and its index agree everywhere), connections to them and whole messages sent. A message
// that the wire cannot carry as one frame is refused and logged here, whatever the implementation.
// Thread-safe.
class MidiSequencer
{
public:
    static constexpr size_t kMaxSysexSize = 8192;

    virtual ~MidiSequencer() = default;

    // The system's sequencer; std::runtime_error when it cannot be opened.
    static std::unique_ptr<MidiSequencer> OpenSystem(const std::string& inClientName);

    // Other clients' writable ports, in the sequencer's order (client, then port).
    virtual std::vector<MidiDestination> ListDestinations() = 0;
    // A connection number (never negative) or -1.
    virtual int32_t Connect(const MidiDestination& inDestination) = 0;
    virtual void Disconnect(int32_t inConnection) = 0;

    // Sends one whole message on the connection; false when refused or not delivered.
    bool Send(int32_t inConnection, std::span<const uint8_t> inMessage);

    // True for a message the wire carries as one frame: a status byte first, and a SysEx of at
    // most kMaxSysexSize bytes, ended by F7, without a byte of 0x80 or more inside.
    static bool IsSendable(std::span<const uint8_t> inMessage) noexcept;

protected:
    virtual bool SendChecked(int32_t inConnection, std::span<const uint8_t> inMessage) = 0;
};

// The sequencer's double: destinations the test sets, and every message sent recorded. It can
// refuse connections to named destinations and refuse to send.
class VirtualMidiSequencer final : public MidiSequencer
{
public:
    struct Sent
    {
        int32_t mConnection = -1;
        MidiDestination mDestination;
        std::vector<uint8_t> mBytes;
    };

    explicit VirtualMidiSequencer(std::vector<MidiDestination> inDestinations = {});

    void SetDestinations(std::vector<MidiDestination> inDestinations);
    // Destinations of that name do not connect.
    void RefuseConnections(const std::string& inName);
    void RefuseSends(bool inRefuse);

    std::vector<MidiDestination> ListDestinations() override;
    int32_t Connect(const MidiDestination& inDestination) override;
    void Disconnect(int32_t inConnection) override;

    std::vector<Sent> TakeSent();
    size_t GetSentCount() const;
    size_t GetOpenConnectionCount() const;
    size_t GetConnectCount() const;

protected:
    bool SendChecked(int32_t inConnection, std::span<const uint8_t> inMessage) override;

private:
    mutable std::mutex mMutex;
    std::vector<MidiDestination> mDestinations;
    std::set<std::string> mRefusedNames;
    bool mRefuseSends = false;
    int32_t mNextConnection = 0;
    size_t mConnectCount = 0;
    std::vector<std::pair<int32_t, MidiDestination>> mConnections;
    std::vector<Sent> mSent;
};

} // namespace Velmora::WrapperLib
