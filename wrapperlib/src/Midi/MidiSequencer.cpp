#include "Midi/MidiSequencer.h"

#include "basictools/CLog.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace Velmora::WrapperLib {

bool MidiSequencer::IsSendable(std::span<const uint8_t> inMessage) noexcept
{
    if (inMessage.empty() || inMessage.front() < 0x80)
        return false;
    if (inMessage.front() != 0xF0)
        return true;
    if (inMessage.size() < 2 || inMessage.size() > kMaxSysexSize || inMessage.back() != 0xF7)
        return false;
    // Any such byte inside would end the frame on the wire.
    return std::all_of(inMessage.begin() + 1, inMessage.end() - 1, [](uint8_t inByte) { return inByte < 0x80; });
}

bool MidiSequencer::Send(int32_t inConnection, std::span<const uint8_t> inMessage)
{
    if (!IsSendable(inMessage))
    {
        VLOG("midi", CLog::kError, "MIDI message of ", inMessage.size(), " bytes refused: not one whole message");
        return false;
    }
    return SendChecked(inConnection, inMessage);
}

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// The system's ALSA sequencer: one client with one output port; each connection subscribes that
// port to a destination, and messages go to their destination directly.
class AlsaMidiSequencer final : public MidiSequencer
{
public:
    explicit AlsaMidiSequencer(const std::string& inClientName)
    {
        // Without the device ALSA would still read its configuration, and keep it for the process.
        if (!std::filesystem::exists(kSequencerDevice) ||
            snd_seq_open(&mSeq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
            throw std::runtime_error("Cannot open the MIDI sequencer");
        snd_seq_set_client_name(mSeq, inClientName.c_str());
        mClient = snd_seq_client_id(mSeq);
        mPort = snd_seq_create_simple_port(mSeq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // Large enough for the longest SysEx we send.
        if (mPort < 0 || snd_midi_event_new(kMaxSysexSize, &mEncoder) < 0)
        {
            snd_seq_close(mSeq);
            throw std::runtime_error("Cannot open the MIDI sequencer");
        }
        snd_midi_event_no_status(mEncoder, 1);
        // A SysEx goes out as one event of its full size.
        snd_seq_set_output_buffer_size(mSeq, kMaxSysexSize * 2);
    }

    ~AlsaMidiSequencer() override
    {
        for (const auto& [connection, destination] : mConnections)
            snd_seq_disconnect_to(mSeq, mPort, destination.mClient, destination.mPort);
        snd_midi_event_free(mEncoder);
        snd_seq_close(mSeq);
    }

    std::vector<MidiDestination> ListDestinations() override
    {
        const std::lock_guard lock(mMutex);
        std::vector<MidiDestination> destinations;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        snd_seq_client_info_set_client(client, -1);
        constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        while (snd_seq_query_next_client(mSeq, client) >= 0)
        {
            const int id = snd_seq_client_info_get_client(client);
            // The system client (timer, announcements) and ourselves are no devices.
            if (id == SND_SEQ_CLIENT_SYSTEM || id == mClient)
                continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(mSeq, port) >= 0)
            {
                if ((snd_seq_port_info_get_capability(port) & kWritable) != kWritable ||
                    (snd_seq_port_info_get_capability(port) & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;
                destinations.push_back({id, snd_seq_port_info_get_port(port), snd_seq_port_info_get_name(port)});
            }
        }
        return destinations;
    }

    int32_t Connect(const MidiDestination& inDestination) override
    {
        const std::lock_guard lock(mMutex);
        if (snd_seq_connect_to(mSeq, mPort, inDestination.mClient, inDestination.mPort) < 0)
            return -1;
        const int32_t connection = mNextConnection++;
        mConnections.emplace(connection, inDestination);
        return connection;
    }

    void Disconnect(int32_t inConnection) override
    {
        const std::lock_guard lock(mMutex);
        const auto found = mConnections.find(inConnection);
        if (found == mConnections.end())
            return;
        snd_seq_disconnect_to(mSeq, mPort, found->second.mClient, found->second.mPort);
        mConnections.erase(found);
    }

protected:
    bool SendChecked(int32_t inConnection, std::span<const uint8_t> inMessage) override
    {
        const std::lock_guard lock(mMutex);
        const auto found = mConnections.find(inConnection);
        if (found == mConnections.end())
            return false;
        snd_midi_event_reset_encode(mEncoder);
        size_t offset = 0;
        while (offset < inMessage.size())
        {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            const long used = snd_midi_event_encode(mEncoder, inMessage.data() + offset,
                                                    static_cast<long>(inMessage.size() - offset), &event);
            if (used <= 0)
                return false;
            offset += static_cast<size_t>(used);
            if (event.type == SND_SEQ_EVENT_NONE)
                continue;
            snd_seq_ev_set_source(&event, static_cast<unsigned char>(mPort));
            snd_seq_ev_set_dest(&event, static_cast<unsigned char>(found->second.mClient),
                                static_cast<unsigned char>(found->second.mPort));
            snd_seq_ev_set_direct(&event);
            if (snd_seq_event_output_direct(mSeq, &event) < 0)
                return false;
        }
        return true;
    }

private:
    std::mutex mMutex;
    snd_seq_t* mSeq = nullptr;
    snd_midi_event_t* mEncoder = nullptr;
    int mClient = -1;
    int mPort = -1;
    int32_t mNextConnection = 0;
    std::map<int32_t, MidiDestination> mConnections;
};

} // namespace

std::unique_ptr<MidiSequencer> MidiSequencer::OpenSystem(const std::string& inClientName)
{
    return std::make_unique<AlsaMidiSequencer>(inClientName);
}

VirtualMidiSequencer::VirtualMidiSequencer(std::vector<MidiDestination> inDestinations)
    : mDestinations(std::move(inDestinations))
{
}

void VirtualMidiSequencer::SetDestinations(std::vector<MidiDestination> inDestinations)
{
    const std::lock_guard lock(mMutex);
    mDestinations = std::move(inDestinations);
}

void VirtualMidiSequencer::RefuseConnections(const std::string& inName)
{
    const std::lock_guard lock(mMutex);
    mRefusedNames.insert(inName);
}

void VirtualMidiSequencer::RefuseSends(bool inRefuse)
{
    const std::lock_guard lock(mMutex);
    mRefuseSends = inRefuse;
}

std::vector<MidiDestination> VirtualMidiSequencer::ListDestinations()
{
    const std::lock_guard lock(mMutex);
    return mDestinations;
}

int32_t VirtualMidiSequencer::Connect(const MidiDestination& inDestination)
{
    const std::lock_guard lock(mMutex);
    if (mRefusedNames.count(inDestination.mName) != 0 ||
        std::find(mDestinations.begin(), mDestinations.end(), inDestination) == mDestinations.end())
        return -1;
    ++mConnectCount;
    mConnections.emplace_back(mNextConnection, inDestination);
    return mNextConnection++;
}

void VirtualMidiSequencer::Disconnect(int32_t inConnection)
{
    const std::lock_guard lock(mMutex);
    std::erase_if(mConnections, [&](const auto& inEntry) { return inEntry.first == inConnection; });
}

bool VirtualMidiSequencer::SendChecked(int32_t inConnection, std::span<const uint8_t> inMessage)
{
    const std::lock_guard lock(mMutex);
    const auto found = std::find_if(mConnections.begin(), mConnections.end(),
                                    [&](const auto& inEntry) { return inEntry.first == inConnection; });
    if (mRefuseSends || found == mConnections.end())
        return false;
    mSent.push_back({inConnection, found->second, {inMessage.begin(), inMessage.end()}});
    return true;
}

std::vector<VirtualMidiSequencer::Sent> VirtualMidiSequencer::TakeSent()
{
    const std::lock_guard lock(mMutex);
    return std::exchange(mSent, {});
}

size_t VirtualMidiSequencer::GetSentCount() const
{
    const std::lock_guard lock(mMutex);
    return mSent.size();
}

size_t VirtualMidiSequencer::GetOpenConnectionCount() const
{
    const std::lock_guard lock(mMutex);
    return mConnections.size();
}

size_t VirtualMidiSequencer::GetConnectCount() const
{
    const std::lock_guard lock(mMutex);
    return mConnectCount;
}

} // namespace Velmora::WrapperLib
