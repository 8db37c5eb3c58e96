#include "ipc/ServiceListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Velmora::IPC {

namespace {

constexpr int kWatchWaitMs = 50;

} // namespace

ServiceConnection::ServiceConnection(int inDescriptor) : mDescriptor(inDescriptor) {}

ServiceConnection::~ServiceConnection()
{
    ::close(mDescriptor);
}

void ServiceConnection::Cancel()
{
    if (!mCancelled.exchange(true))
        ::shutdown(mDescriptor, SHUT_RDWR);
}

bool ServiceConnection::Send(const ServiceMessage& inMessage)
{
    const std::string frame = EncodeServiceMessage(inMessage);
    std::lock_guard lock(mSendMutex);
    if (IsCancelled())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + kSendLimit;
    size_t written = 0;
    while (written < frame.size())
    {
        const ssize_t sent =
            ::send(mDescriptor, frame.data() + written, frame.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0)
        {
            written += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && now < deadline)
        {
            pollfd watched{mDescriptor, POLLOUT, 0};
            ::poll(&watched, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
            continue;
        }
        // A frame cut in the middle leaves the stream unreadable: the connection ends.
        Cancel();
        return false;
    }
    return true;
}

void ServiceConnection::Deliver(Event inEvent, ServiceMessage&& inMessage)
{
    if (mHandler)
        mHandler(inEvent, std::move(inMessage));
}

ServiceListener::ServiceListener(std::string inFileName, SerialQueue& inQueue, EventHandler inHandler)
    : mSocket(std::move(inFileName)), mQueue(inQueue), mHandler(std::move(inHandler))
{
}

ServiceListener::~ServiceListener()
{
    Cancel();
}

void ServiceListener::Resume()
{
    if (mThread.joinable())
        return;
    mSocket.OpenSocket(); // the name is served from here on when free; else the thread keeps trying
    mThread = std::thread([this] { Run(); });
}

void ServiceListener::Cancel()
{
    if (mCancelRequested.exchange(true) || !mThread.joinable())
        return;
    mThread.join();
}

void ServiceListener::Invalidate(const std::shared_ptr<ServiceConnection>& inPeer)
{
    if (inPeer->mInvalidated)
        return;
    inPeer->mInvalidated = true;
    mQueue.Async([inPeer] { inPeer->Deliver(ServiceConnection::Event::Invalid, {}); });
}

void ServiceListener::ReadPeer(const std::shared_ptr<ServiceConnection>& inPeer)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::recv(inPeer->mDescriptor, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0 || !inPeer->mReader.Feed(std::string_view(buffer, static_cast<size_t>(got))))
        {
            Invalidate(inPeer);
            return;
        }
        while (auto message = inPeer->mReader.Next())
            mQueue.Async([inPeer, delivered = std::move(*message)]() mutable
                         { inPeer->Deliver(ServiceConnection::Event::Message, std::move(delivered)); });
        if (inPeer->mReader.Failed())
        {
            inPeer->Cancel();
            Invalidate(inPeer);
            return;
        }
    }
}

void ServiceListener::Run()
{
    std::vector<std::shared_ptr<ServiceConnection>> peers;
    while (!mCancelRequested.load())
    {
        if (!mSocket.IsOpen() && !mSocket.OpenSocket())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchWaitMs));
            continue;
        }
        std::vector<pollfd> watched;
        watched.push_back({mSocket.Descriptor(), POLLIN, 0});
        for (const auto& peer : peers)
            watched.push_back({peer->mDescriptor, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), kWatchWaitMs) < 0)
            continue;
        for (size_t i = 0; i < peers.size(); ++i)
            if (watched[i + 1].revents != 0)
                ReadPeer(peers[i]);
        std::erase_if(peers, [](const auto& peer) { return peer->mInvalidated; });
        if ((watched[0].revents & POLLIN) != 0)
        {
            const int descriptor = AcceptOwnUserPeer(mSocket.Descriptor(), mPeerUidReader);
            if (descriptor >= 0)
            {
                auto peer = std::make_shared<ServiceConnection>(descriptor);
                peers.push_back(peer);
                mQueue.Async([handler = mHandler, peer] { handler(Event::NewPeer, peer); });
            }
        }
    }
    for (const auto& peer : peers)
    {
        peer->Cancel();
        Invalidate(peer);
    }
    mSocket.CloseSocket();
    mQueue.Async([handler = mHandler] { handler(Event::Invalid, nullptr); });
}

} // namespace Velmora::IPC
