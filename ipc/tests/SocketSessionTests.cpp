#include "ipc/SocketSession.h"
#include "ipc/tests/TestClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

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
        {"source\nmessage:x", false, "", false, false, ""},  // first line shorter than 7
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
        {"help", "help"},         {"a\n\nb\n", "a\n\nb"}, {"\n\nx", "x"}, {"a\n\n", "a\n"},
        {"", ""},                 {"\n", ""},             {"a\nb", "a\nb"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(SocketSession::GatherBody(body), expected) << body;
}

TEST(SocketSessionFrame, BuildsTheServerFrameByteForByte)
{
    EXPECT_EQ(SocketSession::BuildFrame("X", "message", "ok"), std::string("\x13\0\0\0source:X\nmessage:ok", 23));
    EXPECT_EQ(SocketSession::BuildFrame("X", "notif", ""), std::string("\x0F\0\0\0source:X\nnotif:", 19));
}

// A session over one end of a socket pair; the test writes to the other end.
class SocketSessionPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        mPeer = ends[1];
        timeval limit{2, 0};
        ::setsockopt(mPeer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        mSession = std::make_shared<SocketSession>(7, "X", [this](auto inSession, const std::string& inMessage, bool inReply) {
            mCalls.push_back(inMessage);
            if (mReplyWith)
                mReplies.push_back(inSession->Reply(*mReplyWith));
            if (mReplyTwice)
                mReplies.push_back(inSession->Reply("second"));
            (void)inReply;
        }, ends[0]);
    }
    void TearDown() override { ::close(mPeer); }

    void Write(std::string_view inBytes) { ASSERT_EQ(::send(mPeer, inBytes.data(), inBytes.size(), 0), ssize_t(inBytes.size())); }
    std::string ReadAvailable()
    {
        char buffer[256];
        const ssize_t n = ::recv(mPeer, buffer, sizeof(buffer), MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }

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
