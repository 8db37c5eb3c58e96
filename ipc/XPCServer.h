#pragma once

#include "ipc/IMessageServer.h"
#include "ipc/ServerThread.h"
#include "ipc/ServiceListener.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace Velmora::IPC {

// A peer connection of the dictionary transport. Messages carry "source" (text) and "message"
// (data); a client that changes its source is cut off. Runs on the server's serial queue.
class XPCSession : public IMessageServer::Session, public std::enable_shared_from_this<XPCSession>
{
public:
    static std::shared_ptr<XPCSession> Create(int64_t inId, std::string inServerName,
                                              std::shared_ptr<ServiceConnection> inConnection,
                                              MessageHandler inHandler);
    ~XPCSession() override;

    bool Reply(const std::string& inReply) override;
    bool IsRemote() const override { return true; }
    std::string GetSource() const override;
    int64_t GetId() const override { return mId; }

    void SendMessage(const std::string& inMessage);
    // Closes the session and cancels its connection.
    void Close();
    bool IsClosed() const { return mClosed.load(); }

private:
    XPCSession(int64_t inId, std::string inServerName, std::shared_ptr<ServiceConnection> inConnection,
               MessageHandler inHandler);
    void OnPeerEvent(ServiceConnection::Event inEvent, ServiceMessage&& inMessage);
    ServiceMessage Outgoing(ServiceMessage::Kind inKind, uint64_t inNumber, const std::string& inText) const;

    const int64_t mId;
    const std::string mServerName;
    mutable std::mutex mSourceMutex;
    std::string mSource;
    MessageHandler mHandler;
    std::shared_ptr<ServiceConnection> mConnection;
    std::optional<uint64_t> mPendingReply;
    std::atomic<bool> mClosed{false};
};

// The dictionary transport: the named service "com.Velmora.<name>" in the private socket folder.
// One serial queue runs every event, handler call and send; a worker thread sets the service up,
// drops closed sessions every 50 ms and tears everything down.
class XPCServer : public IMessageServer
{
public:
    explicit XPCServer(const std::string& inName);
    ~XPCServer() override;

    void SetThreadName(const std::string& inName) override;
    void RunServer(const MessageHandler& inHandler) override;
    bool IsRunning() override;
    bool Stop() override;
    void Send(std::weak_ptr<Session> inSession, const std::string& inMessage) override;
    bool HasPendingMessages() override;
    bool IsListening() override { return true; }
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& inSource, const std::string& inMessage) override;

    static constexpr const char* kQueueLabel = "IPCServer_dispatch_queue";
    // Replaces the peer credential check (tests); set before RunServer.
    void SetPeerUidReader(PeerUidReader inReader) { mPeerUidReader = std::move(inReader); }

private:
    void ServerLoop();
    // The listener's events, on the queue: a new peer becomes a session; the listener's end stops
    // the server.
    void OnListenerEvent(ServiceListener::Event inEvent, std::shared_ptr<ServiceConnection> inConnection);
    void RemoveClosedSessions();
    void CancelAllSessions();
    // Runs the task on the queue when there is one.
    bool QueueTask(SerialQueue::Task inTask);

    std::string mThreadName;
    MessageHandler mHandler;
    PeerUidReader mPeerUidReader;
    std::mutex mSessionsMutex;
    std::list<std::shared_ptr<XPCSession>> mSessions;
    std::mutex mQueueMutex;
    std::unique_ptr<SerialQueue> mQueue;
    ServerThread mThread;
    std::atomic<bool> mListenerEnded{false};
    std::atomic<int32_t> mPendingSends{0};
    uint64_t mSessionCounter = 0; // queue only while running
};

} // namespace Velmora::IPC
