#pragma once

#include "ipc/IMessageServer.h"
#include "ipc/LocalSocket.h"
#include "ipc/ServerThread.h"
#include "ipc/SocketSession.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace Velmora::IPC {

// The Unix-socket transport: "<private folder>/Velmora.<name>", guarded by "<socket path>.lock",
// served by one worker thread that accepts, reads and writes frames, delivers posted messages and
// sends queued notifications.
class SocketServer : public IMessageServer
{
public:
    // How long the last notifications may wait for slow clients when the server stops.
    static constexpr auto kFinalFlushLimit = std::chrono::milliseconds(200);

    explicit SocketServer(const std::string& inName);
    ~SocketServer() override;

    void SetThreadName(const std::string& inName) override;
    void RunServer(const MessageHandler& inHandler) override;
    bool IsRunning() override;
    bool Stop() override;
    void Send(std::weak_ptr<Session> inSession, const std::string& inMessage) override;
    bool HasPendingMessages() override;
    bool IsListening() override;
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& inSource, const std::string& inMessage) override;

    // The socket path (valid once the loop has tried to listen).
    std::string GetSocketPath() const { return mListener.Path(); }
    // Replaces the peer credential check (tests); set before RunServer.
    void SetPeerUidReader(PeerUidReader inReader) { mPeerUidReader = std::move(inReader); }

private:
    using Deadline = SocketSession::Deadline;

    void ServerLoop();
    void ServePass();
    void AcceptConnection();
    // Beyond InputLimits::kMaxConsoleSessions: accepted, told why in a notification, closed.
    void RefuseConnection();
    void FlushNotifications(bool inBlocking, Deadline inDeadline);
    void DeliverPostedMessages();
    std::vector<std::shared_ptr<SocketSession>> SessionsSnapshot();
    bool IsInSessionList(const SocketSession* inSession);

    std::string mThreadName;
    ListeningSocket mListener;
    MessageHandler mHandler;
    PeerUidReader mPeerUidReader;

    std::mutex mSessionsMutex;
    std::vector<std::shared_ptr<SocketSession>> mSessions;

    std::mutex mNotificationsMutex;
    std::list<std::pair<std::weak_ptr<Session>, std::string>> mNotifications;

    std::mutex mPostedMutex;
    std::deque<std::pair<std::string, std::string>> mPosted;

    uint64_t mSessionCounter = 0;
    // The refusals are logged once until a connection is taken again (loop thread only).
    bool mRefusalLogged = false;
    ServerThread mThread;
};

} // namespace Velmora::IPC
