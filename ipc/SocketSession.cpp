#include "ipc/SocketSession.h"

#include "basictools/CLog.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Velmora::IPC {

namespace {

constexpr size_t kReadChunk = 1024;
constexpr auto kBlockedRetry = std::chrono::milliseconds(5);

bool WouldBlock(int inError)
{
    return inError == EAGAIN || inError == EWOULDBLOCK;
}

} // namespace

SocketSession::SocketSession(int64_t inId, std::string inServerName, MessageHandler inHandler, int inListeningSocket,
                             const PeerUidReader& inReadUid)
    : mId(inId), mServerName(std::move(inServerName)), mHandler(std::move(inHandler))
{
    // accept4 makes the descriptor non-blocking and close-on-exec at once: no child process started
    // meanwhile inherits it.
    mDescriptor = AcceptOwnUserPeer(inListeningSocket, inReadUid);
    if (mDescriptor >= 0)
        SetState(Idle);
}

SocketSession::~SocketSession()
{
    Close();
}

void SocketSession::Close()
{
    if (GetState() == Closed)
        return;
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = -1;
    SetState(Closed);
}

void SocketSession::OnReadable()
{
    for (;;)
    {
        const SessionState state = GetState();
        if (state == Closed || state == Writing)
            return;
        if (state == Idle)
        {
            SetState(ReadingLength);
            mReadRemaining = 4;
            mBody.clear();
        }
        if (GetState() == ReadingLength)
        {
            while (mReadRemaining > 0)
            {
                const ssize_t got = ::recv(mDescriptor, mLengthBytes.data() + (4 - mReadRemaining), mReadRemaining, 0);
                if (got > 0)
                    mReadRemaining -= static_cast<uint32_t>(got);
                else if (got < 0 && errno == EINTR)
                    continue;
                else if (got < 0 && WouldBlock(errno))
                {
                    if (mReadRemaining == 4)
                        SetState(Idle);
                    return;
                }
                else
                {
                    Close();
                    return;
                }
            }
            const uint32_t length = uint32_t(mLengthBytes[0]) | uint32_t(mLengthBytes[1]) << 8 |
                                    uint32_t(mLengthBytes[2]) << 16 | uint32_t(mLengthBytes[3]) << 24;
            if (length > InputLimits::kMaxFrameLength)
            {
                VLOG(kLogCategory, CLog::kWarning, "Closed session ", mId, ": a frame of ", length,
                     " bytes is longer than ", InputLimits::kMaxFrameLength);
                Close();
                return;
            }
            mReadRemaining = length;
            mBody.reserve(length);
            SetState(ReadingBody);
        }
        while (mReadRemaining > 0)
        {
            char buffer[kReadChunk];
            const ssize_t got = ::recv(mDescriptor, buffer, std::min<size_t>(kReadChunk, mReadRemaining), 0);
            if (got > 0)
            {
                mBody.append(buffer, static_cast<size_t>(got));
                mReadRemaining -= static_cast<uint32_t>(got);
            }
            else if (got < 0 && errno == EINTR)
                continue;
            else if (got < 0 && WouldBlock(errno))
                return;
            else
            {
                Close();
                return;
            }
        }
        HandleFrame();
        if (GetState() == ReadingBody)
            SetState(Idle);
    }
}

void SocketSession::HandleFrame()
{
    Header header;
    // A bad header ends the session silently: nothing goes back to the client or to the log.
    if (!ParseHeader(mBody, header))
    {
        Close();
        return;
    }
    mSource = header.mSender;
    mReplyFlag = header.mReplyRequested;
    if (mHandler)
    {
        const std::string message = GatherBody(std::string_view(mBody).substr(header.mBodyOffset));
        // A reply belongs to the message being handled: none is possible once the handler returned.
        struct ClearReplyFlag
        {
            bool& mFlag;
            ~ClearReplyFlag() { mFlag = false; }
        } clearReplyFlag{mReplyFlag};
        mHandler(shared_from_this(), message, header.mReplyRequested);
    }
}

bool SocketSession::ParseHeader(std::string_view inFrame, Header& outHeader)
{
    outHeader = Header{};
    const size_t lineEnd = inFrame.find('\n');
    if (lineEnd == std::string_view::npos)
        return false;
    const std::string_view first = inFrame.substr(0, lineEnd);
    if (first.size() < 7 || first.substr(0, 6) != kSourceKey)
        return false;
    // The separator after "source" is not checked: older clients wrote other characters there.
    std::string sender(first.substr(7));

    size_t position = lineEnd + 1;
    auto readToken = [&](std::string_view& outToken)
    {
        const size_t colon = inFrame.find(':', position);
        if (colon == std::string_view::npos)
            return false;
        outToken = inFrame.substr(position, colon - position);
        position = colon + 1;
        return true;
    };
    std::string_view token;
    if (!readToken(token))
        return false;
    bool replyRequested = false;
    if (token == kReplyKey)
    {
        const size_t valueEnd = inFrame.find('\n', position);
        if (valueEnd == std::string_view::npos)
            return false;
        const std::string_view value = inFrame.substr(position, valueEnd - position);
        if (value != "1" && value != "0")
            return false;
        replyRequested = value == "1";
        position = valueEnd + 1;
        if (!readToken(token))
            return false;
    }
    if (token != kNotificationKind && token != kMessageKey)
        return false;
    outHeader.mSender = std::move(sender);
    outHeader.mReplyRequested = replyRequested;
    outHeader.mNotification = token == kNotificationKind;
    outHeader.mBodyOffset = position;
    return true;
}

std::string SocketSession::GatherBody(std::string_view inBody)
{
    // Line by line: every line ended by a newline is taken, the last unterminated one only when
    // not empty; a newline goes between taken lines once something has been gathered.
    std::string gathered;
    gathered.reserve(inBody.size());
    size_t start = 0;
    while (start <= inBody.size())
    {
        const size_t end = inBody.find('\n', start);
        const bool terminated = end != std::string_view::npos;
        const std::string_view line = inBody.substr(start, terminated ? end - start : std::string_view::npos);
        if (terminated || !line.empty())
        {
            if (!gathered.empty())
                gathered += '\n';
            gathered.append(line);
        }
        if (!terminated)
            break;
        start = end + 1;
    }
    return gathered;
}

std::string SocketSession::BuildFrame(std::string_view inSender, std::string_view inKind, std::string_view inBody)
{
    std::string frame(4, '\0');
    frame.reserve(4 + kSourceKey.size() + inSender.size() + inKind.size() + inBody.size() + 3);
    frame.append(kSourceKey).append(":").append(inSender).append("\n");
    frame.append(inKind).append(":").append(inBody);
    const uint32_t length = static_cast<uint32_t>(frame.size() - 4);
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return frame;
}

void SocketSession::SendFrame(std::string_view inKind, std::string_view inBody, bool inBlocking, Deadline inDeadline)
{
    if (GetState() == Closed)
        return;
    mOutgoing = BuildFrame(mServerName, inKind, inBody);
    mWritten = 0;
    Write(inBlocking, inDeadline);
}

void SocketSession::Write(bool inBlocking, Deadline inDeadline)
{
    if (GetState() == Closed)
        return;
    SetState(Writing);
    while (mWritten < mOutgoing.size())
    {
        const ssize_t sent =
            ::send(mDescriptor, mOutgoing.data() + mWritten, mOutgoing.size() - mWritten, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0)
            mWritten += static_cast<size_t>(sent);
        else if (sent < 0 && errno == EINTR)
            continue;
        else if (sent < 0 && WouldBlock(errno))
        {
            if (!inBlocking)
                return;
            const auto now = std::chrono::steady_clock::now();
            if (now >= inDeadline)
            {
                VLOG(kLogCategory, CLog::kWarning, "Closed session ", mId, ": its client does not read");
                Close();
                return;
            }
            const auto wait = std::min<std::chrono::steady_clock::duration>(kBlockedRetry, inDeadline - now);
            pollfd watched{mDescriptor, POLLOUT, 0};
            ::poll(&watched, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
        }
        else
        {
            Close();
            return;
        }
    }
    mOutgoing.clear();
    mWritten = 0;
    SetState(Idle);
}

bool SocketSession::Reply(const std::string& inReply)
{
    if (!mReplyFlag)
        return false;
    mReplyFlag = false;
    SendFrame(kMessageKey, inReply, false);
    return true;
}

} // namespace Velmora::IPC
