#pragma once

#include "ipc/LocalSocket.h"
#include "ipc/SerialQueue.h"
#include "ipc/ServiceMessage.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A named local service carrying ServiceMessages: the listener publishes "<private folder>/<name>"
// and watches its peers on a thread of its own; every event (new peer, message, end of a
// connection) is run on the serial queue given to it, as the dictionary transport expects.
namespace Velmora::IPC {

class ServiceConnection
{
public:
    enum class Event
    {
        Message,
        Invalid, // the connection ended (peer gone, cancelled, broken stream); it is the last event
    };
    using EventHandler = std::function<void(Event, ServiceMessage&&)>;

    explicit ServiceConnection(int inDescriptor);
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // Set on the queue; events arriving before it are dropped.
    void SetEventHandler(EventHandler inHandler) { mHandler = std::move(inHandler); }
    // Any thread. Waits at most kSendLimit for a slow peer, then cancels; false when nothing was sent.
    bool Send(const ServiceMessage& inMessage);
    // Ends the connection; the Invalid event follows on the queue.
    void Cancel();
    bool IsCancelled() const { return mCancelled.load(); }

    static constexpr auto kSendLimit = std::chrono::milliseconds(200);

private:
    friend class ServiceListener;
    void Deliver(Event inEvent, ServiceMessage&& inMessage);

    const int mDescriptor;
    std::atomic<bool> mCancelled{false};
    std::mutex mSendMutex;
    EventHandler mHandler;        // queue only
    ServiceMessageReader mReader; // listener thread only
    bool mInvalidated = false;    // listener thread only
};

class ServiceListener
{
public:
    enum class Event
    {
        NewPeer, // an accepted peer's connection
        Invalid, // the listener ended; it is the last event
    };
    using EventHandler = std::function<void(Event, std::shared_ptr<ServiceConnection>)>;

    // inHandler runs on the queue for each event (no connection with Invalid).
    ServiceListener(std::string inFileName, SerialQueue& inQueue, EventHandler inHandler);
    ~ServiceListener();
    ServiceListener(const ServiceListener&) = delete;
    ServiceListener& operator=(const ServiceListener&) = delete;

    void SetPeerUidReader(PeerUidReader inReader) { mPeerUidReader = std::move(inReader); }
    // Starts listening (retried until the name is free) and watching peers.
    void Resume();
    // Stops watching, closes the socket and reports the end; peers get no more events.
    void Cancel();
    bool IsListening() const { return mSocket.IsOpen(); }

private:
    void Run();
    void ReadPeer(const std::shared_ptr<ServiceConnection>& inPeer);
    void Invalidate(const std::shared_ptr<ServiceConnection>& inPeer);

    ListeningSocket mSocket;
    SerialQueue& mQueue;
    EventHandler mHandler;
    PeerUidReader mPeerUidReader;
    std::atomic<bool> mCancelRequested{false};
    std::thread mThread;
};

} // namespace Velmora::IPC
