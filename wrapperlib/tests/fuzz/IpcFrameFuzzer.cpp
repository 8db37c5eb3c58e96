// Feeds byte streams to a message-server session over an accepted local connection, once in one piece and once
// cut at pseudo-random points chosen by the first byte. Whatever the bytes, reading must not crash,
// no message may exceed the frame cap, and both deliveries must give the same handler calls and end
// in the same state: how the bytes were cut must never matter.

#include "ipc/SocketSession.h"

#include "basictools/CLog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Velmora::IPC::IMessageServer;
using Velmora::IPC::SocketSession;

using Velmora::Fuzz::Check;

struct Outcome
{
    std::vector<std::string> mCalls;
    bool mClosed = false;
    bool operator==(const Outcome&) const = default;
};

void Drain(int inDescriptor)
{
    char buffer[4096];
    while (::recv(inDescriptor, buffer, sizeof(buffer), MSG_DONTWAIT) > 0)
    {
    }
}

// One listening socket under an abstract name (no file) for the whole run; the session accepts
// each connection from it as the server's sessions do.
struct Listener
{
    Listener()
    {
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const std::string name = "velmora-ipc-fuzz-" + std::to_string(::getpid());
        mAddress.sun_family = AF_UNIX;
        std::memcpy(mAddress.sun_path + 1, name.data(), name.size());
        mLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        Check(::bind(mSocket, reinterpret_cast<const sockaddr*>(&mAddress), mLength) == 0);
        Check(::listen(mSocket, 4) == 0);
    }
    int Connect() const
    {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Check(::connect(client, reinterpret_cast<const sockaddr*>(&mAddress), mLength) == 0);
        return client;
    }
    int mSocket = -1;
    sockaddr_un mAddress{};
    socklen_t mLength = 0;
};

Outcome Deliver(std::string_view inStream, uint8_t inSeed)
{
    static const Listener listener;
    Outcome outcome;
    const int peer = listener.Connect();
    auto session = std::make_shared<SocketSession>(
        1, "fuzz",
        [&outcome](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool inReply)
        {
            Check(inMessage.size() <= Velmora::InputLimits::kMaxFrameLength);
            outcome.mCalls.push_back(std::string(inReply ? "R:" : "M:") + inSession->GetSource() + "|" + inMessage);
            if (inReply)
                Check(inSession->Reply(inMessage));
            Check(!inSession->Reply("again"));
        },
        listener.mSocket);
    Check(session->GetState() == SocketSession::Idle);

    uint32_t state = inSeed * 2654435761u + 1;
    size_t offset = 0;
    while (offset < inStream.size() && session->GetState() != SocketSession::Closed)
    {
        size_t chunk = inStream.size() - offset;
        if (inSeed != 0)
        {
            state = state * 1103515245u + 12345u;
            chunk = std::min<size_t>(chunk, 1 + (state >> 16) % 67);
        }
        if (::send(peer, inStream.data() + offset, chunk, MSG_NOSIGNAL) <= 0)
            break;
        offset += chunk;
        // Replies are read away so that the session never waits on a full socket.
        do
        {
            Drain(peer);
            if (session->GetState() == SocketSession::Writing)
                session->Write(false);
            session->OnReadable();
        } while (session->GetState() == SocketSession::Writing);
    }
    outcome.mClosed = session->GetState() == SocketSession::Closed;
    session.reset();
    ::close(peer);
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const std::string_view stream(reinterpret_cast<const char*>(inData) + 1, inSize - 1);
    Check(Deliver(stream, 0) == Deliver(stream, inData[0] == 0 ? 1 : inData[0]));
    return 0;
}
