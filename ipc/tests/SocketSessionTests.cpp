#include "ipc/SocketSession.h"
#include "ipc/tests/TestClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace Velmora::IPC {
namespace {

using Testing::Framed;

struct HeaderCase
{
    const char* mFrame;
    bool mGood;
    const char* mSender;
    bool mReply;
    bool mNotification;
    const char* mBody;
};

TEST(SocketSessionHeader, AcceptsAndRefusesHeaders)
{
    const HeaderCase cases[] = {
        {"source:cli\nreply:1\nmessage:help", true, "cli", true, false, "help"},
        {"source:cli\nreply:0\nmessage:help", true, "cli", false, false, "help"},
        {"source:cli\nmessage:a:b", true, "cli", false, false, "a:b"},
        {"source:cli\nnotif:x", true, "cli", false, true, "x"},
        {"source=cli\nmessage:x", true, "cli", false, false, "x"}, // 7th character unchecked
        {"source:\nmessage:x", true, "", false, false, "x"},
        {"source\nmessage:x", false, "", false, false, ""}, // first line shorter than 7
        {"sourcX:cli\nmessage:x", false, "", false, false, ""},
        {"source:cli\nreply:11\nmessage:x", false, "", false, false, ""},
        {"source:cli\nreply:\nmessage:x", false, "", false, false, ""},
        {"source:cli\nhello:x", false, "", false, false, ""},
        {"source:cli\nreply:1\nreply:1\nmessage:x", false, "", false, false, ""},
        {"source:cli", false, "", false, false, ""},
        {"", false, "", false, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFrame);
        SocketSession::Header header;
        ASSERT_EQ(SocketSession::ParseHeader(c.mFrame, header), c.mGood);
        if (!c.mGood)
            continue;
        EXPECT_EQ(header.mSender, c.mSender);
        EXPECT_EQ(header.mReplyRequested, c.mReply);
        EXPECT_EQ(header.mNotification, c.mNotification);
        EXPECT_EQ(std::string(c.mFrame).substr(header.mBodyOffset), c.mBody);
    }
}

TEST(SocketSessionBody, DropsLeadingNewlinesAndOneTrailingNewline)
{
    const std::pair<const char*, const char*> cases[] = {
        {"help", "help"}, {"a\n\nb\n", "a\n\nb"}, {"\n\nx", "x"}, {"a\n\n", "a\n"}, {"", ""},
        {"\n", ""},       {"a\nb", "a\nb"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(SocketSession::GatherBody(body), expected) << body;
}

TEST(SocketSessionFrame, BuildsTheServerFrameByteForByte)
{
    EXPECT_EQ(SocketSession::BuildFrame("X", "message", "ok"), std::string("\x13\0\0\0source:X\nmessage:ok", 23));
    EXPECT_EQ(SocketSession::BuildFrame("X", "notif", ""), std::string("\x0F\0\0\0source:X\nnotif:", 19));
}

// A listening socket under an abstract name (no file), non-blocking like the server's.
class Listener
{
public:
    Listener()
    {
        static std::atomic<int> counter{0};
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const std::string name = "velmora-session-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        mAddress.sun_family = AF_UNIX;
        std::memcpy(mAddress.sun_path + 1, name.data(), name.size()); // sun_path[0] == 0: abstract
        mLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        EXPECT_EQ(::bind(mSocket, reinterpret_cast<const sockaddr*>(&mAddress), mLength), 0);
        EXPECT_EQ(::listen(mSocket, 4), 0);
    }
    ~Listener() { ::close(mSocket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // A connected client end, blocking, with a 2 s receive limit.
    int Connect() const
    {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&mAddress), mLength), 0);
        timeval limit{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        return client;
    }
    int Descriptor() const { return mSocket; }

private:
    int mSocket = -1;
    sockaddr_un mAddress{};
    socklen_t mLength = 0;
};

// The session accepts its connection from the listening socket, without blocking, and only from
// a peer of our own user.
TEST(SocketSessionAccept, AcceptsOneOwnUserConnectionOrStaysClosed)
{
    Listener listener;
    const MessageHandler none;
    SocketSession idle(1, "X", none, listener.Descriptor());
    EXPECT_EQ(idle.GetState(), SocketSession::Closed) << "no connection waiting";
    EXPECT_EQ(idle.GetDescriptor(), -1);

    const int client = listener.Connect();
    SocketSession accepted(2, "X", none, listener.Descriptor());
    ASSERT_EQ(accepted.GetState(), SocketSession::Idle);
    EXPECT_NE(::fcntl(accepted.GetDescriptor(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(accepted.GetDescriptor(), F_GETFD) & FD_CLOEXEC, 0);

    const int stranger = listener.Connect();
    const PeerUidReader foreign = [](int, uid_t& outUid)
    {
        outUid = ::geteuid() + 1;
        return true;
    };
    SocketSession refused(3, "X", none, listener.Descriptor(), foreign);
    EXPECT_EQ(refused.GetState(), SocketSession::Closed);
    char byte = 0;
    EXPECT_EQ(::recv(stranger, &byte, 1, 0), 0) << "the stranger's connection is closed";
    ::close(stranger);
    ::close(client);
}

// A session over an accepted connection; the test writes to the client end.
class SocketSessionPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPeer = mListener.Connect();
        mSession = std::make_shared<SocketSession>(
            7, "X",
            [this](auto inSession, const std::string& inMessage, bool inReply)
            {
                mCalls.push_back(inMessage);
                if (mReplyWith)
                    mReplies.push_back(inSession->Reply(*mReplyWith));
                if (mReplyTwice)
                    mReplies.push_back(inSession->Reply("second"));
                (void)inReply;
            },
            mListener.Descriptor());
        ASSERT_EQ(mSession->GetState(), SocketSession::Idle);
    }
    void TearDown() override { ::close(mPeer); }

    void Write(std::string_view inBytes)
    {
        ASSERT_EQ(::send(mPeer, inBytes.data(), inBytes.size(), 0), ssize_t(inBytes.size()));
    }
    std::string ReadAvailable()
    {
        char buffer[256];
        const ssize_t n = ::recv(mPeer, buffer, sizeof(buffer), MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }

    Listener mListener;
    int mPeer = -1;
    std::shared_ptr<SocketSession> mSession;
    std::vector<std::string> mCalls;
    std::vector<bool> mReplies;
    std::optional<std::string> mReplyWith;
    bool mReplyTwice = false;
};

TEST_F(SocketSessionPair, PartialLengthWaitsInReadingLength)
{
    const std::string frame = Framed("source:cli\nmessage:help");
    Write(frame.substr(0, 3));
    mSession->OnReadable();
    EXPECT_EQ(mSession->GetState(), SocketSession::ReadingLength);
    Write(frame.substr(3, 10));
    mSession->OnReadable();
    EXPECT_EQ(mSession->GetState(), SocketSession::ReadingBody);
    EXPECT_TRUE(mCalls.empty());
    Write(frame.substr(13));
    mSession->OnReadable();
    EXPECT_EQ(mSession->GetState(), SocketSession::Idle);
    EXPECT_THAT(mCalls, ::testing::ElementsAre("help"));
    EXPECT_EQ(mSession->GetSource(), "cli");
}

TEST_F(SocketSessionPair, RepliesOnceAndOnlyWhenAsked)
{
    mReplyWith = "ok";
    mReplyTwice = true;
    EXPECT_EQ(mSession->GetSource(), "");
    Write(Framed("source:a\nreply:1\nmessage:one") + Framed("source:b\nmessage:two"));
    mSession->OnReadable();
    EXPECT_THAT(mCalls, ::testing::ElementsAre("one", "two"));
    EXPECT_THAT(mReplies, ::testing::ElementsAre(true, false, false, false));
    EXPECT_EQ(ReadAvailable(), SocketSession::BuildFrame("X", "message", "ok"));
    EXPECT_EQ(mSession->GetSource(), "b"); // another sender name keeps the session open
    EXPECT_EQ(mSession->GetState(), SocketSession::Idle);
    // No reply once the handler has returned.
    EXPECT_FALSE(mSession->Reply("late"));
}

TEST_F(SocketSessionPair, PeerThatClosesClosesTheSession)
{
    ::shutdown(mPeer, SHUT_WR);
    mSession->OnReadable();
    EXPECT_EQ(mSession->GetState(), SocketSession::Closed);
    EXPECT_EQ(mSession->GetDescriptor(), -1);
}

TEST_F(SocketSessionPair, WritingAfterThePeerLeftClosesWithoutSignal)
{
    ::close(mPeer);
    mPeer = ::open("/dev/null", O_RDONLY | O_CLOEXEC); // keep TearDown's close harmless
    mSession->SendFrame("notif", "x", false);
    EXPECT_EQ(mSession->GetState(), SocketSession::Closed);
}

} // namespace
} // namespace Velmora::IPC
