#pragma once

#include "basictools/InputLimits.h"
#include "ipc/IMessageServer.h"
#include "ipc/LocalSocket.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Velmora::IPC {

// One connection of the socket server. Frames in both directions: a 4-byte little-endian length of
// what follows, "source:<sender>\n", optionally "reply:1\n" or "reply:0\n" (clients only), then
// "message:" or "notif:" and the body. Every operation runs on the server's loop thread, except
// the state and descriptor reads.
class SocketSession : public IMessageServer::Session, public std::enable_shared_from_this<SocketSession>
{
public:
    enum SessionState : int
    {
        Idle = 0,
        ReadingBody = 1,
        ReadingLength = 2,
        Writing = 3,
        Closed = 4,
    };

    using Deadline = std::chrono::steady_clock::time_point;

    struct Header
    {
        std::string mSender;
        bool mReplyRequested = false;
        bool mNotification = false;
        size_t mBodyOffset = 0; // where the body starts in the frame
    };

    // Accepts one connection from the listening socket. A failed accept, or a peer of another user
    // (AcceptOwnUserPeer, through inReadUid when given), leaves a closed session.
    SocketSession(int64_t inId, std::string inServerName, MessageHandler inHandler, int inListeningSocket,
                  const PeerUidReader& inReadUid = {});
    ~SocketSession() override;
    SocketSession(const SocketSession&) = delete;
    SocketSession& operator=(const SocketSession&) = delete;

    // Reads what has arrived and hands every complete frame to the handler. Exceptions of the
    // handler pass through; the caller closes the session.
    void OnReadable();
    // Builds one frame and starts sending it; it must not be called while Writing.
    void SendFrame(std::string_view inKind, std::string_view inBody, bool inBlocking,
                   Deadline inDeadline = Deadline::max());
    // Sends what is left of the outgoing frame. Blocking waits for the peer until the deadline,
    // then closes the session.
    void Write(bool inBlocking, Deadline inDeadline = Deadline::max());
    void Close();

    bool Reply(const std::string& inReply) override;
    bool IsRemote() const override { return true; }
    std::string GetSource() const override { return mSource; }
    int64_t GetId() const override { return mId; }

    SessionState GetState() const { return static_cast<SessionState>(mState.load()); }
    int GetDescriptor() const { return mDescriptor; }

    // The header of a whole frame (after its length field); false for a bad one.
    static bool ParseHeader(std::string_view inFrame, Header& outHeader);
    // The body as the handler gets it: newlines at its start and one newline at its end dropped.
    static std::string GatherBody(std::string_view inBody);
    // A whole frame, length field included, as this side writes it.
    static std::string BuildFrame(std::string_view inSender, std::string_view inKind, std::string_view inBody);

private:
    void SetState(SessionState inState) { mState.store(inState); }
    void HandleFrame();

    const int64_t mId;
    int mDescriptor = -1;
    std::atomic<int> mState{Closed};
    const std::string mServerName;
    std::string mSource;
    MessageHandler mHandler;
    bool mReplyFlag = false;
    uint32_t mReadRemaining = 0;
    std::array<unsigned char, 4> mLengthBytes{};
    std::string mBody;
    std::string mOutgoing;
    size_t mWritten = 0;
};

} // namespace Velmora::IPC
