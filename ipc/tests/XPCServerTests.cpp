#include "basictools/testing/LogCapture.h"
#include "ipc/IPCServer.h"
#include "ipc/ServiceMessage.h"
#include "ipc/XPCServer.h"
#include "ipc/tests/ServerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <thread>

namespace Velmora::IPC {
namespace {

using namespace Testing;
using Velmora::Testing::LogCapture;

ServiceMessage Request(ServiceMessage::Kind inKind, uint64_t inNumber, const std::string& inSource,
                       const std::string& inText)
{
    ServiceMessage message;
    message.mKind = inKind;
    message.mNumber = inNumber;
    message.mValues.emplace("source", inSource);
    message.mValues.emplace("message", ServiceData{inText});
    return message;
}

std::optional<ServiceMessage> ReadMessage(RawClient& inClient)
{
    const auto frame = inClient.ReadFrame();
    if (!frame)
        return std::nullopt;
    return DecodeServiceMessage(std::string_view(*frame).substr(4));
}

TEST(ServiceMessage, RoundTripsEveryValueType)
{
    ServiceMessage message;
    message.mKind = ServiceMessage::kRequest;
    message.mNumber = 1ull << 40;
    message.mValues.emplace("text", std::string("h\0llo", 5));
    message.mValues.emplace("negative", int64_t(-5));
    message.mValues.emplace("big", int64_t(INT64_MAX));
    message.mValues.emplace("data", ServiceData{std::string("\0\xFF", 2)});
    message.mValues.emplace("", std::string());
    const std::string frame = EncodeServiceMessage(message);
    EXPECT_EQ(frame.size() - 4, uint32_t(uint8_t(frame[0])) | uint32_t(uint8_t(frame[1])) << 8);
    EXPECT_EQ(DecodeServiceMessage(std::string_view(frame).substr(4)), message);
    EXPECT_EQ(*DecodeServiceMessage(std::string_view(frame).substr(4))->GetData("data"),
              (ServiceData{std::string("\0\xFF", 2)}));
    EXPECT_EQ(DecodeServiceMessage(std::string_view(frame).substr(4))->GetData("text"), nullptr);
}

TEST(ServiceMessage, RefusesWhatIsNotOneMessage)
{
    const std::string good = EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "a", "b")).substr(4);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"trailing byte", good + "\x01"},
        {"cut short", good.substr(0, good.size() - 1)},
        {"not an array", "\x81\xA1k\x01"},
        {"two elements", "\x92\x00\x00"},
        {"unknown kind", "\x93\x03\x00\x80"},
        {"negative number", "\x93\x00\xFF\x80"},
        {"integer key", "\x93\x00\x00\x81\x01\x01"},
        {"float value", std::string("\x93\x00\x00\x81\xA1k\xCA\x00\x00\x00\x00", 11)},
        {"nested map", "\x93\x00\x00\x81\xA1k\x80"},
        {"key twice", "\x93\x00\x00\x82\xA1k\x01\xA1k\x02"},
        {"forged count", "\x93\x00\x00\xDF\xFF\xFF\xFF\xFF"},
        {"too large", std::string(InputLimits::kMaxServiceMessageLength + 1, '\xC0')},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(DecodeServiceMessage(bytes)) << what;
}

TEST(ServiceMessageReader, CutsAStreamAndFailsForGoodOnOversize)
{
    const std::string one = EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "a", "1"));
    const std::string two = EncodeServiceMessage(Request(ServiceMessage::kRequest, 9, "a", "2"));
    ServiceMessageReader reader;
    const std::string stream = one + two;
    for (char byte : stream)
        ASSERT_TRUE(reader.Feed(std::string_view(&byte, 1)));
    EXPECT_EQ(reader.Next()->mNumber, 0u);
    EXPECT_EQ(reader.Next()->mNumber, 9u);
    EXPECT_FALSE(reader.Next());

    ServiceMessageReader oversized;
    EXPECT_FALSE(oversized.Feed(std::string("\x01\x00\x01\x00", 4)));
    EXPECT_TRUE(oversized.Failed());
}

class XPCServerTest : public PrivateFolderTest
{
protected:
    std::string ServicePath(const std::string& inName) const { return PathOf("com.Velmora." + inName); }

    RecordingHandler mRecorder;
};

TEST_F(XPCServerTest, RequestGetsTheReplyOfItsNumber)
{
    XPCServer server("X");
    server.RunServer(mRecorder.Handler());
    RawClient client(ServicePath("X"));
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, 41, "cli", "help"))));
    EXPECT_EQ(ReadMessage(client), Request(ServiceMessage::kReply, 41, "X", "re:help"));

    ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "cli", "quiet"))));
    ASSERT_TRUE(mRecorder.WaitForCount(2));
    const auto calls = mRecorder.Calls();
    EXPECT_TRUE(calls[0].mReplyRequested);
    EXPECT_EQ(calls[0].mId, 0); // this transport numbers from 0
    EXPECT_EQ(calls[0].mSource, "cli");
    EXPECT_FALSE(calls[1].mReplyRequested);
    EXPECT_FALSE(calls[1].mReplied);
    EXPECT_EQ(server.GetSessionCount(), 1u);
}

TEST_F(XPCServerTest, AnotherSourceCutsTheConnectionButIsHandled)
{
    XPCServer server("src");
    server.RunServer(mRecorder.Handler());
    RawClient client(ServicePath("src"));
    ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "A", "one")) +
                                 EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "B", "two"))));
    EXPECT_TRUE(client.WaitClosedByServer());
    ASSERT_TRUE(mRecorder.WaitForCount(2));
    EXPECT_EQ(mRecorder.Calls()[1].mSource, "B");
    EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
}

TEST_F(XPCServerTest, MalformedMessagesCloseTheConnection)
{
    ServiceMessage noSource = Request(ServiceMessage::kMessage, 0, "a", "x");
    noSource.mValues.erase("source");
    ServiceMessage textMessage = Request(ServiceMessage::kMessage, 0, "a", "x");
    textMessage.mValues["message"] = std::string("x");
    const std::pair<const char*, std::string> cases[] = {
        {"no source", EncodeServiceMessage(noSource)},
        {"text instead of data", EncodeServiceMessage(textMessage)},
        {"reply from a client", EncodeServiceMessage(Request(ServiceMessage::kReply, 1, "a", "x"))},
        {"not msgpack", Framed("\xC1\xC1")},
        {"oversized", std::string("\x01\x00\x01\x00", 4)},
    };
    XPCServer server("bad");
    server.RunServer(mRecorder.Handler());
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        RawClient client(ServicePath("bad"));
        ASSERT_TRUE(client.SendBytes(bytes));
        EXPECT_TRUE(client.WaitClosedByServer());
    }
    EXPECT_EQ(mRecorder.Count(), 0u);
}

TEST_F(XPCServerTest, NotificationsPostedMessagesAndHandlerFailures)
{
    LogCapture log;
    XPCServer server("note");
    server.RunServer(
        [&](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool inReply)
        {
            if (inMessage == "fail")
                throw std::runtime_error("handler broke");
            mRecorder.Handler()(inSession, inMessage, inReply);
        });
    RawClient client(ServicePath("note"));
    ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kMessage, 0, "c", "hello"))));
    ASSERT_TRUE(mRecorder.WaitForCount(1));
    server.Send(mRecorder.LastSession(), "news");
    EXPECT_EQ(ReadMessage(client), Request(ServiceMessage::kMessage, 0, "note", "news"));
    EXPECT_TRUE(WaitUntil([&] { return !server.HasPendingMessages(); }));

    server.PostMessage("inside", "posted");
    ASSERT_TRUE(mRecorder.WaitForCount(2));
    EXPECT_EQ(mRecorder.Calls()[1].mId, -1);
    EXPECT_EQ(mRecorder.Calls()[1].mSource, "inside");

    ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, 3, "c", "fail"))));
    EXPECT_TRUE(client.WaitClosedByServer());
    EXPECT_TRUE(log.Contains("handler broke"));
    RawClient other(ServicePath("note"));
    ASSERT_TRUE(other.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, 4, "d", "ok"))));
    EXPECT_EQ(ReadMessage(other), Request(ServiceMessage::kReply, 4, "note", "re:ok"));
}

TEST_F(XPCServerTest, StopReleasesTheNameAndANewRunStartsFresh)
{
    IPCServer front("svc", IPCServer::kDictionaryTransport);
    EXPECT_FALSE(front.Stop());
    front.RunServer(mRecorder.Handler());
    EXPECT_TRUE(front.IsRunning());
    EXPECT_TRUE(front.IsListening());
    {
        RawClient client(ServicePath("svc"));
        ASSERT_TRUE(client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, 1, "c", "a"))));
        EXPECT_TRUE(ReadMessage(client));
        EXPECT_TRUE(front.Stop());
        EXPECT_TRUE(client.WaitClosedByServer());
    }
    EXPECT_FALSE(front.Stop());
    EXPECT_FALSE(std::filesystem::exists(ServicePath("svc")));
    const int lock = ::open((ServicePath("svc") + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);

    front.RunServer(mRecorder.Handler());
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath("svc")); }));
    RawClient again(ServicePath("svc"));
    ASSERT_TRUE(again.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, 2, "c", "b"))));
    EXPECT_TRUE(ReadMessage(again));
    EXPECT_EQ(mRecorder.Calls().back().mId, 0);
}

TEST_F(XPCServerTest, ConcurrentRequestsAreAnsweredInOrderPerClient)
{
    constexpr int kClients = 8;
    constexpr int kRequests = 50;
    XPCServer server("load");
    server.RunServer([](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool)
                     { inSession->Reply(inMessage); });
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ServicePath("load")); }));
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back(
            [&, c]
            {
                RawClient client(ServicePath("load"));
                const std::string source = "c" + std::to_string(c);
                for (int r = 0; r < kRequests; ++r)
                {
                    const std::string text = source + "/" + std::to_string(r);
                    if (!client.SendBytes(EncodeServiceMessage(Request(ServiceMessage::kRequest, r, source, text))) ||
                        ReadMessage(client) != Request(ServiceMessage::kReply, r, "load", text))
                    {
                        ++failures;
                        return;
                    }
                }
            });
    std::thread bystander(
        [&]
        {
            for (int i = 0; i < 50; ++i)
            {
                server.PostMessage("inside", "tick");
                server.GetSessionCount();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (auto& client : clients)
        client.join();
    bystander.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace Velmora::IPC
