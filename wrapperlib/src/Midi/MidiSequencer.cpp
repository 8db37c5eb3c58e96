#include "Midi/MidiSequencer.h"

#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <vector>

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
constexpr const char* kAlsaLibrary = "libasound.so.2";

// The ALSA functions the sequencer calls.
#define VELMORA_ALSA_FUNCTIONS(X)                                                                                      \
    X(snd_seq_open)                                                                                                    \
    X(snd_seq_close)                                                                                                   \
    X(snd_seq_set_client_name)                                                                                         \
    X(snd_seq_client_id)                                                                                               \
    X(snd_seq_create_simple_port)                                                                                      \
    X(snd_seq_set_output_buffer_size)                                                                                  \
    X(snd_seq_connect_to)                                                                                              \
    X(snd_seq_disconnect_to)                                                                                           \
    X(snd_seq_event_output_direct)                                                                                     \
    X(snd_seq_query_next_client)                                                                                       \
    X(snd_seq_query_next_port)                                                                                         \
    X(snd_seq_client_info_sizeof)                                                                                      \
    X(snd_seq_client_info_set_client)                                                                                  \
    X(snd_seq_client_info_get_client)                                                                                  \
    X(snd_seq_port_info_sizeof)                                                                                        \
    X(snd_seq_port_info_set_client)                                                                                    \
    X(snd_seq_port_info_set_port)                                                                                      \
    X(snd_seq_port_info_get_port)                                                                                      \
    X(snd_seq_port_info_get_capability)                                                                                \
    X(snd_seq_port_info_get_name)                                                                                      \
    X(snd_midi_event_new)                                                                                              \
    X(snd_midi_event_free)                                                                                             \
    X(snd_midi_event_no_status)                                                                                        \
    X(snd_midi_event_reset_encode)                                                                                     \
    X(snd_midi_event_encode)

// The ALSA library, loaded by name when a sequencer is first opened: the module's opening maps it
// only in a process that sends MIDI to a device. All its functions, or none.
struct Alsa
{
    DynamicLibrary mLibrary;
#define VELMORA_ALSA_POINTER(name) decltype(&::name) name = nullptr;
    VELMORA_ALSA_FUNCTIONS(VELMORA_ALSA_POINTER)
#undef VELMORA_ALSA_POINTER

    bool Load()
    {
        if (!mLibrary.Load(kAlsaLibrary))
            return false;
#define VELMORA_ALSA_FIND(name)                                                                                        \
    name = mLibrary.GetFunctionAs<std::remove_pointer_t<decltype(name)>>(#name);                                       \
    if (name == nullptr)                                                                                               \
        return false;
        VELMORA_ALSA_FUNCTIONS(VELMORA_ALSA_FIND)
#undef VELMORA_ALSA_FIND
        return true;
    }
};

// The process's ALSA functions, or null (logged once) when the library cannot be loaded. Kept
// until the module goes: a sequencer may still be open on another instance.
const Alsa* GetAlsa()
{
    static const std::unique_ptr<Alsa> alsa = []
    {
        auto loaded = std::make_unique<Alsa>();
        if (loaded->Load())
            return loaded;
        VLOG("midi", CLog::kError, "No MIDI output: ", kAlsaLibrary, " cannot be loaded (",
             loaded->mLibrary.GetLastError(), ")");
        return std::unique_ptr<Alsa>();
    }();
    return alsa.get();
}

// Zeroed storage for one of ALSA's opaque records, whose size only the library knows.
using AlsaRecord = std::vector<std::max_align_t>;
AlsaRecord MakeAlsaRecord(size_t inBytes)
{
    return AlsaRecord((inBytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
}

// The system's ALSA sequencer: one client with one output port; each connection subscribes that
// port to a destination, and messages go to their destination directly.
class AlsaMidiSequencer final : public MidiSequencer
{
public:
    explicit AlsaMidiSequencer(const std::string& inClientName)
    {
        // Without the device ALSA would still read its configuration, and keep it for the process.
        if (!std::filesystem::exists(kSequencerDevice) || (mAlsa = GetAlsa()) == nullptr ||
            mAlsa->snd_seq_open(&mSeq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
            throw std::runtime_error("Cannot open the MIDI sequencer");
        mAlsa->snd_seq_set_client_name(mSeq, inClientName.c_str());
        mClient = mAlsa->snd_seq_client_id(mSeq);
        mPort = mAlsa->snd_seq_create_simple_port(mSeq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // Large enough for the longest SysEx we send.
        if (mPort < 0 || mAlsa->snd_midi_event_new(kMaxSysexSize, &mEncoder) < 0)
        {
            mAlsa->snd_seq_close(mSeq);
            throw std::runtime_error("Cannot open the MIDI sequencer");
        }
        mAlsa->snd_midi_event_no_status(mEncoder, 1);
        // A SysEx goes out as one event of its full size.
        mAlsa->snd_seq_set_output_buffer_size(mSeq, kMaxSysexSize * 2);
    }

    ~AlsaMidiSequencer() override
    {
        for (const auto& [connection, destination] : mConnections)
            mAlsa->snd_seq_disconnect_to(mSeq, mPort, destination.mClient, destination.mPort);
        mAlsa->snd_midi_event_free(mEncoder);
        mAlsa->snd_seq_close(mSeq);
    }

    std::vector<MidiDestination> ListDestinations() override
    {
        const std::lock_guard lock(mMutex);
        std::vector<MidiDestination> destinations;
        AlsaRecord clientRecord = MakeAlsaRecord(mAlsa->snd_seq_client_info_sizeof());
        AlsaRecord portRecord = MakeAlsaRecord(mAlsa->snd_seq_port_info_sizeof());
        auto* client = reinterpret_cast<snd_seq_client_info_t*>(clientRecord.data());
        auto* port = reinterpret_cast<snd_seq_port_info_t*>(portRecord.data());
        mAlsa->snd_seq_client_info_set_client(client, -1);
        constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        while (mAlsa->snd_seq_query_next_client(mSeq, client) >= 0)
        {
            const int id = mAlsa->snd_seq_client_info_get_client(client);
            // The system client (timer, announcements) and ourselves are no devices.
            if (id == SND_SEQ_CLIENT_SYSTEM || id == mClient)
                continue;
            mAlsa->snd_seq_port_info_set_client(port, id);
            mAlsa->snd_seq_port_info_set_port(port, -1);
            while (mAlsa->snd_seq_query_next_port(mSeq, port) >= 0)
            {
                if ((mAlsa->snd_seq_port_info_get_capability(port) & kWritable) != kWritable ||
                    (mAlsa->snd_seq_port_info_get_capability(port) & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;
                destinations.push_back(
                    {id, mAlsa->snd_seq_port_info_get_port(port), mAlsa->snd_seq_port_info_get_name(port)});
            }
        }
        return destinations;
    }

    int32_t Connect(const MidiDestination& inDestination) override
    {
        const std::lock_guard lock(mMutex);
        if (mAlsa->snd_seq_connect_to(mSeq, mPort, inDestination.mClient, inDestination.mPort) < 0)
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
        mAlsa->snd_seq_disconnect_to(mSeq, mPort, found->second.mClient, found->second.mPort);
        mConnections.erase(found);
    }

protected:
    bool SendChecked(int32_t inConnection, std::span<const uint8_t> inMessage) override
    {
        const std::lock_guard lock(mMutex);
        const auto found = mConnections.find(inConnection);
        if (found == mConnections.end())
            return false;
        mAlsa->snd_midi_event_reset_encode(mEncoder);
        size_t offset = 0;
        while (offset < inMessage.size())
        {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            const long used = mAlsa->snd_midi_event_encode(mEncoder, inMessage.data() + offset,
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
            if (mAlsa->snd_seq_event_output_direct(mSeq, &event) < 0)
                return false;
        }
        return true;
    }

private:
    std::mutex mMutex;
    const Alsa* mAlsa = nullptr;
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
