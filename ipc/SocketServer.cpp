#include "ipc/SocketServer.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/stlutils/utils.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace Velmora::IPC {

namespace {

constexpr auto kPassWait = std::chrono::milliseconds(50);

} // namespace

SocketServer::SocketServer(const std::string& inName)
    : IMessageServer(inName), mListener(std::string(kSocketPrefix) + inName)
{
    mSessions.reserve(5);
}

SocketServer::~SocketServer()
{
    Stop();
}

void SocketServer::SetThreadName(const std::string& inName)
{
    if (!IsRunning())
        mThreadName = inName;
}

void SocketServer::RunServer(const MessageHandler& inHandler)
{
    if (IsRunning())
        return;
    if (!inHandler)
        throw std::invalid_argument("The message server needs a handler");
    if (mThread.HasThread())
        Stop();
    {
        std::lock_guard lock(mSessionsMutex);
        mSessions.clear();
    }
    {
        std::lock_guard lock(mNotificationsMutex);
        mNotifications.clear();
    }
    mSessionCounter = 0;
    mRefusalLogged = false;
    mHandler = inHandler;
    mThread.Start([this] { ServerLoop(); });
}

bool SocketServer::IsRunning()
{
    return mThread.IsRunning();
}

bool SocketServer::Stop()
{
    return mThread.Stop();
}

void SocketServer::Send(std::weak_ptr<Session> inSession, const std::string& inMessage)
{
    if (!IsRunning() || inSession.expired())
        return;
    std::lock_guard lock(mNotificationsMutex);
    mNotifications.emplace_back(std::move(inSession), inMessage);
}

bool SocketServer::HasPendingMessages()
{
    std::lock_guard lock(mNotificationsMutex);
    return !mNotifications.empty();
}

bool SocketServer::IsListening()
{
    return mListener.IsOpen();
}

uint32_t SocketServer::GetSessionCount()
{
    std::lock_guard lock(mSessionsMutex);
    uint32_t count = 0;
    for (const auto& session : mSessions)
        if (session->GetState() != SocketSession::Closed)
            ++count;
    return count;
}

void SocketServer::PostMessage(const std::string& inSource, const std::string& inMessage)
{
    if (!IsRunning())
        return;
    std::lock_guard lock(mPostedMutex);
    mPosted.emplace_back(inSource, inMessage);
}

std::vector<std::shared_ptr<SocketSession>> SocketServer::SessionsSnapshot()
{
    std::lock_guard lock(mSessionsMutex);
    return mSessions;
}

bool SocketServer::IsInSessionList(const SocketSession* inSession)
{
    std::lock_guard lock(mSessionsMutex);
    for (const auto& session : mSessions)
        if (session.get() == inSession)
            return true;
    return false;
}

void SocketServer::ServerLoop()
{
    SetCurrentThreadName(mThreadName.empty() ? std::string_view("SocketServer") : std::string_view(mThreadName));
    try
    {
        mListener.OpenSocket();
    }
    catch (...)
    {
    }
    mThread.MarkStarted();

    while (!mThread.StopRequested())
    {
        try
        {
            ServePass();
        }
        catch (const std::exception& e)
        {
            VLOG(kLogCategory, CLog::kError, "Message server ", GetName(), ": ", e.what());
            std::this_thread::sleep_for(kPassWait);
        }
        catch (...)
        {
            VLOG(kLogCategory, CLog::kError, "Message server ", GetName(), ": unknown failure");
            std::this_thread::sleep_for(kPassWait);
        }
    }

    try
    {
        // Replies and notifications still on their way get a bounded time, then their sessions go.
        const Deadline deadline = std::chrono::steady_clock::now() + kFinalFlushLimit;
        for (const auto& session : SessionsSnapshot())
            if (session->GetState() == SocketSession::Writing)
                session->Write(true, deadline);
        FlushNotifications(true, deadline);
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Message server ", GetName(), ": the last notifications failed");
    }
    {
        std::lock_guard lock(mSessionsMutex);
        mSessions.clear();
    }
    mListener.CloseSocket();
}

void SocketServer::ServePass()
{
    if (!mListener.IsOpen() && !mListener.OpenSocket())
        std::this_thread::sleep_for(kPassWait);
    FlushNotifications(false, Deadline::max());
    DeliverPostedMessages();
    if (!mListener.IsOpen())
    {
        std::this_thread::sleep_for(kPassWait);
        return;
    }

    const auto sessions = SessionsSnapshot();
    std::vector<pollfd> watched;
    std::vector<SocketSession*> watchedSessions;
    watched.reserve(sessions.size() + 1);
    watched.push_back({mListener.Descriptor(), POLLIN, 0});
    for (const auto& session : sessions)
    {
        const auto state = session->GetState();
        if (state == SocketSession::Closed || session->GetDescriptor() < 0)
            continue;
        watched.push_back({session->GetDescriptor(), short(state == SocketSession::Writing ? POLLOUT : POLLIN), 0});
        watchedSessions.push_back(session.get());
    }
    if (::poll(watched.data(), watched.size(), static_cast<int>(kPassWait.count())) < 0)
        return;

    if ((watched[0].revents & POLLIN) != 0)
        AcceptConnection();
    for (size_t i = 0; i < watchedSessions.size(); ++i)
    {
        if (watched[i + 1].revents == 0)
            continue;
        SocketSession& session = *watchedSessions[i];
        try
        {
            if (session.GetState() == SocketSession::Writing)
                session.Write(false);
            else
                session.OnReadable();
        }
        catch (const std::exception& e)
        {
            VLOG(kLogCategory, CLog::kError, "Closed session ", session.GetId(), ": ", e.what());
            session.Close();
        }
        catch (...)
        {
            VLOG(kLogCategory, CLog::kError, "Closed session ", session.GetId(), ": unknown failure");
            session.Close();
        }
    }
}

void SocketServer::AcceptConnection()
{
    std::lock_guard lock(mSessionsMutex);
    const auto open =
        std::count_if(mSessions.begin(), mSessions.end(),
                      [](const auto& inSession) { return inSession->GetState() != SocketSession::Closed; });
    if (static_cast<size_t>(open) >= InputLimits::kMaxConsoleSessions)
    {
        RefuseConnection();
        return;
    }
    mRefusalLogged = false;
    // The session accepts its connection itself; a failed or refused one stays as a closed session
    // whose place the next connection takes.
    auto session = std::make_shared<SocketSession>(static_cast<int64_t>(++mSessionCounter), GetName(), mHandler,
                                                   mListener.Descriptor(), mPeerUidReader);
    for (auto& place : mSessions)
    {
        if (place->GetState() == SocketSession::Closed)
        {
            place = std::move(session);
            return;
        }
    }
    mSessions.push_back(std::move(session));
}

void SocketServer::RefuseConnection()
{
    // Taken from the queue, so that it neither waits there nor makes every pass wake: the client
    // reads why, then the end of the stream. It gets no session and no number.
    const int descriptor = AcceptOwnUserPeer(mListener.Descriptor(), mPeerUidReader);
    if (descriptor < 0)
        return;
    const std::string frame = SocketSession::BuildFrame(
        GetName(), kNotificationKind,
        "Error: the console serves at most " + std::to_string(InputLimits::kMaxConsoleSessions) +
            " connections at a time; this one is closed. Close another and connect again.");
    // A new socket's buffer holds the short frame: one try, never a wait.
    [[maybe_unused]] const ssize_t sent = ::send(descriptor, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close(descriptor);
    if (!std::exchange(mRefusalLogged, true))
        VLOG(kLogCategory, CLog::kWarning, "Message server ", GetName(), " refuses connections: it serves at most ",
             InputLimits::kMaxConsoleSessions, " at a time");
}

void SocketServer::FlushNotifications(bool inBlocking, Deadline inDeadline)
{
    std::lock_guard lock(mNotificationsMutex);
    for (auto entry = mNotifications.begin(); entry != mNotifications.end();)
    {
        const auto session = std::dynamic_pointer_cast<SocketSession>(entry->first.lock());
        if (session && session->IsRemote() && IsInSessionList(session.get()))
        {
            const auto state = session->GetState();
            if (state == SocketSession::Idle)
                session->SendFrame(kNotificationKind, entry->second, inBlocking, inDeadline);
            else if (state != SocketSession::Closed)
            {
                ++entry; // a frame is being read or written: later
                continue;
            }
        }
        entry = mNotifications.erase(entry);
    }
}

void SocketServer::DeliverPostedMessages()
{
    std::deque<std::pair<std::string, std::string>> posted;
    {
        std::lock_guard lock(mPostedMutex);
        posted.swap(mPosted);
    }
    // Delivered without holding the queue's lock, so the handler may post again.
    for (const auto& [source, message] : posted)
    {
        try
        {
            mHandler(std::make_shared<DummySession>(source), message, false);
        }
        catch (const std::exception& e)
        {
            VLOG(kLogCategory, CLog::kError, "Posted message from ", source, " failed: ", e.what());
        }
        catch (...)
        {
            VLOG(kLogCategory, CLog::kError, "Posted message from ", source, " failed");
        }
    }
}

} // namespace Velmora::IPC
