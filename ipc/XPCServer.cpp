#include "ipc/XPCServer.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <stdexcept>
#include <thread>

namespace Velmora::IPC {

namespace {

constexpr auto kCleanUpPeriod = std::chrono::milliseconds(50);
constexpr auto kListenerEndStep = std::chrono::milliseconds(10);
constexpr int kListenerEndSteps = 10;

} // namespace

XPCSession::XPCSession(int64_t inId, std::string inServerName, std::shared_ptr<ServiceConnection> inConnection,
                       MessageHandler inHandler)
    : mId(inId),
      mServerName(std::move(inServerName)),
      mHandler(std::move(inHandler)),
      mConnection(std::move(inConnection))
{
}

std::shared_ptr<XPCSession> XPCSession::Create(int64_t inId, std::string inServerName,
                                               std::shared_ptr<ServiceConnection> inConnection,
                                               MessageHandler inHandler)
{
    std::shared_ptr<XPCSession> session(
        new XPCSession(inId, std::move(inServerName), std::move(inConnection), std::move(inHandler)));
    session->mConnection->SetEventHandler(
        [weak = std::weak_ptr<XPCSession>(session)](ServiceConnection::Event inEvent, ServiceMessage&& inMessage)
        {
            if (auto alive = weak.lock())
                alive->OnPeerEvent(inEvent, std::move(inMessage));
        });
    return session;
}

XPCSession::~XPCSession()
{
    Close();
}

void XPCSession::Close()
{
    if (!mClosed.exchange(true))
        mConnection->Cancel();
}

std::string XPCSession::GetSource() const
{
    std::lock_guard lock(mSourceMutex);
    return mSource;
}

ServiceMessage XPCSession::Outgoing(ServiceMessage::Kind inKind, uint64_t inNumber, const std::string& inText) const
{
    ServiceMessage message;
    message.mKind = inKind;
    message.mNumber = inNumber;
    message.mValues.emplace(kSourceKey, mServerName);
    message.mValues.emplace(kMessageKey, ServiceData{inText});
    return message;
}

bool XPCSession::Reply(const std::string& inReply)
{
    if (!mPendingReply || mConnection->IsCancelled())
        return false;
    const uint64_t number = *mPendingReply;
    mPendingReply.reset();
    return mConnection->Send(Outgoing(ServiceMessage::kReply, number, inReply));
}

void XPCSession::SendMessage(const std::string& inMessage)
{
    mConnection->Send(Outgoing(ServiceMessage::kMessage, 0, inMessage));
}

void XPCSession::OnPeerEvent(ServiceConnection::Event inEvent, ServiceMessage&& inMessage)
{
    if (inEvent == ServiceConnection::Event::Invalid)
    {
        mClosed = true;
        return;
    }
    const std::string* source = inMessage.GetString(kSourceKey);
    const ServiceData* data = inMessage.GetData(kMessageKey);
    if (source == nullptr || data == nullptr || inMessage.mKind == ServiceMessage::kReply)
    {
        Close();
        return;
    }
    {
        std::lock_guard lock(mSourceMutex);
        // A connection speaks for one client: another name ends it, this message still counts.
        if (!mSource.empty() && mSource != *source)
            Close();
        mSource = *source;
    }
    if (inMessage.mKind == ServiceMessage::kRequest)
        mPendingReply = inMessage.mNumber;
    struct DropPendingReply
    {
        std::optional<uint64_t>& mPending;
        ~DropPendingReply() { mPending.reset(); }
    } dropPendingReply{mPendingReply};
    if (!mHandler)
        return;
    try
    {
        mHandler(shared_from_this(), data->mBytes, inMessage.mKind == ServiceMessage::kRequest);
    }
    catch (const std::exception& e)
    {
        VLOG(kLogCategory, CLog::kError, "Closed session ", mId, ": ", e.what());
        Close();
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Closed session ", mId, ": unknown failure");
        Close();
    }
}

XPCServer::XPCServer(const std::string& inName) : IMessageServer(inName) {}

XPCServer::~XPCServer()
{
    Stop();
}

void XPCServer::SetThreadName(const std::string& inName)
{
    if (!IsRunning())
        mThreadName = inName;
}

void XPCServer::RunServer(const MessageHandler& inHandler)
{
    // A stop that the listener requested is completed first.
    if (mThread.StopRequested() && mThread.HasThread())
        Stop();
    if (IsRunning())
        return;
    if (!inHandler)
        throw std::invalid_argument("The message server needs a handler");
    {
        std::lock_guard lock(mSessionsMutex);
        mSessions.clear();
    }
    mListenerEnded = false;
    mHandler = inHandler;
    mSessionCounter = 0;
    mThread.Start([this] { ServerLoop(); });
}

bool XPCServer::IsRunning()
{
    return mThread.IsRunning();
}

bool XPCServer::Stop()
{
    const bool started = mThread.Stop();
    std::unique_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(mQueueMutex);
        queue.swap(mQueue);
    }
    queue.reset(); // runs what is still queued
    return started;
}

bool XPCServer::QueueTask(SerialQueue::Task inTask)
{
    std::lock_guard lock(mQueueMutex);
    if (!mQueue)
        return false;
    mQueue->Async(std::move(inTask));
    return true;
}

void XPCServer::Send(std::weak_ptr<Session> inSession, const std::string& inMessage)
{
    ++mPendingSends;
    const bool queued = QueueTask(
        [this, weak = std::move(inSession), inMessage]
        {
            struct CountDown
            {
                std::atomic<int32_t>& mCount;
                ~CountDown() { --mCount; }
            } countDown{mPendingSends};
            const auto session = std::dynamic_pointer_cast<XPCSession>(weak.lock());
            if (session && session->IsRemote() && !session->IsClosed())
                session->SendMessage(inMessage);
        });
    if (!queued)
        --mPendingSends;
}

bool XPCServer::HasPendingMessages()
{
    return mPendingSends.load() != 0;
}

uint32_t XPCServer::GetSessionCount()
{
    std::lock_guard lock(mSessionsMutex);
    uint32_t count = 0;
    for (const auto& session : mSessions)
        if (!session->IsClosed())
            ++count;
    return count;
}

void XPCServer::PostMessage(const std::string& inSource, const std::string& inMessage)
{
    QueueTask([this, inSource, inMessage] { mHandler(std::make_shared<DummySession>(inSource), inMessage, false); });
}

void XPCServer::OnListenerEvent(ServiceListener::Event inEvent, std::shared_ptr<ServiceConnection> inConnection)
{
    switch (inEvent)
    {
    case ServiceListener::Event::NewPeer:
    {
        std::lock_guard lock(mSessionsMutex);
        mSessions.push_back(
            XPCSession::Create(static_cast<int64_t>(mSessionCounter++), GetName(), std::move(inConnection), mHandler));
        return;
    }
    case ServiceListener::Event::Invalid:
        mListenerEnded = true;
        mThread.RequestStop();
        return;
    }
}

void XPCServer::RemoveClosedSessions()
{
    std::lock_guard lock(mSessionsMutex);
    mSessions.remove_if([](const auto& session) { return session->IsClosed(); });
}

void XPCServer::CancelAllSessions()
{
    std::lock_guard lock(mSessionsMutex);
    for (const auto& session : mSessions)
        session->Close();
}

void XPCServer::ServerLoop()
{
    if (!mThreadName.empty())
        SetCurrentThreadName(mThreadName);
    try
    {
        SerialQueue* queue = nullptr;
        {
            std::lock_guard lock(mQueueMutex);
            mQueue = std::make_unique<SerialQueue>(kQueueLabel);
            queue = mQueue.get();
        }
        ServiceListener listener(std::string(kServicePrefix) + GetName(), *queue,
                                 [this](ServiceListener::Event inEvent, std::shared_ptr<ServiceConnection> inConnection)
                                 { OnListenerEvent(inEvent, std::move(inConnection)); });
        listener.SetPeerUidReader(mPeerUidReader);
        listener.Resume();
        mThread.MarkStarted();

        while (!mThread.StopRequested())
        {
            std::this_thread::sleep_for(kCleanUpPeriod);
            queue->Async([this] { RemoveClosedSessions(); });
        }

        listener.Cancel();
        for (int step = 0; step < kListenerEndSteps && !mListenerEnded.load(); ++step)
            std::this_thread::sleep_for(kListenerEndStep);
        queue->Sync([this] { CancelAllSessions(); });
        std::lock_guard lock(mSessionsMutex);
        mSessions.clear();
    }
    catch (const std::exception& e)
    {
        VLOG(kLogCategory, CLog::kError, "Message server ", GetName(), ": ", e.what());
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Message server ", GetName(), ": unknown failure");
    }
}

} // namespace Velmora::IPC
