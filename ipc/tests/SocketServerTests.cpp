#include "basictools/InputLimits.h"
#include "basictools/testing/LogCapture.h"
#include "ipc/IPCServer.h"
#include "ipc/SocketServer.h"
#include "ipc/tests/ServerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace Velmora::IPC {
namespace {

using namespace Testing;
using Velmora::Testing::LogCapture;
using namespace std::chrono_literals;

class SocketServerTest : public PrivateFolderTest
{
protected:
    std::string SocketPath(const std::string& inName) const { return PathOf("Velmora." + inName); }

    RecordingHandler mRecorder;
};

TEST_F(SocketServerTest, ExampleFramesByteForByte)
{
    mRecorder.mFixedReply = "ok";
    SocketServer server("X");
    server.RunServer(mRecorder.Handler());
    RawClient client(SocketPath("X"));
    ASSERT_TRUE(client.IsConnected());

    const std::string request("\x1F\0\0\0source:cli\nreply:1\nmessage:help", 35);
    ASSERT_TRUE(client.SendBytes(request));
    EXPECT_EQ(client.ReadFrame(), std::string("\x13\0\0\0source:X\nmessage:ok", 23));
    ASSERT_EQ(mRecorder.Count(), 1u);
    const auto call = mRecorder.Calls()[0];
    EXPECT_EQ(call.mMessage, "help");
    EXPECT_TRUE(call.mReplyRequested);
    EXPECT_EQ(call.mSource, "cli");
    EXPECT_EQ(call.mId, 1);
    EXPECT_TRUE(call.mRemote);
}

TEST_F(SocketServerTest, MergedAndSplitFramesAreHandledInOrder)
{
    SocketServer server("merge");
    server.RunServer(mRecorder.Handler());
    RawClient client(SocketPath("merge"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nmessage:first") + Framed("source:c\nmessage:second")));
    ASSERT_TRUE(mRecorder.WaitForCount(2));

    const std::string split = Framed("source:c\nreply:1\nmessage:third");
    ASSERT_TRUE(client.SendBytes(split.substr(0, 2)));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(client.SendBytes(split.substr(2, 2)));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(client.SendBytes(split.substr(4)));
    const auto reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, SocketSession::BuildFrame("merge", "message", "re:third"));

    std::vector<std::string> messages;
    for (const auto& call : mRecorder.Calls())
        messages.push_back(call.mMessage);
    EXPECT_THAT(messages, ::testing::ElementsAre("first", "second", "third"));
}

TEST_F(SocketServerTest, BadFramesCloseTheirSession)
{
    const std::pair<const char*, std::string> cases[] = {
        {"bad header", Framed("sauce:c\nmessage:x")},
        {"unknown kind", Framed("source:c\nhello:x")},
        {"bad reply value", Framed("source:c\nreply:2\nmessage:x")},
        {"length 0", Framed("")},
    };
    // Silently, even with every line of the server's category let through.
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel(kLogCategory, CLog::kDebug);
    SocketServer server("bad");
    server.RunServer(mRecorder.Handler());
    for (const auto& [what, frame] : cases)
    {
        SCOPED_TRACE(what);
        RawClient client(SocketPath("bad"));
        ASSERT_TRUE(client.SendBytes(frame));
        EXPECT_TRUE(client.WaitClosedByServer());
    }
    EXPECT_EQ(mRecorder.Count(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
    EXPECT_FALSE(log.Contains("Closed session")) << ::testing::PrintToString(log.Lines());
}

TEST_F(SocketServerTest, OversizedFrameClosesOnlyItsSession)
{
    LogCapture log;
    SocketServer server("big");
    server.RunServer(mRecorder.Handler());
    RawClient good(SocketPath("big"));
    RawClient greedy(SocketPath("big"));
    const std::string payload = "source:g\nmessage:" + std::string(65 * 1024, 'a');
    greedy.SendBytes(Framed(payload).substr(0, 4 + 1000));
    EXPECT_TRUE(greedy.WaitClosedByServer());
    EXPECT_TRUE(log.Contains("a frame of " + std::to_string(payload.size()) + " bytes"));

    ASSERT_TRUE(good.SendBytes(Framed("source:g\nreply:1\nmessage:still")));
    EXPECT_EQ(good.ReadFrame(), SocketSession::BuildFrame("big", "message", "re:still"));
    // The largest frame allowed still goes through.
    ASSERT_TRUE(good.SendBytes(Framed("source:g\nmessage:" + std::string(InputLimits::kMaxFrameLength - 17, 'b'))));
    EXPECT_TRUE(mRecorder.WaitForCount(2));
}

TEST_F(SocketServerTest, HandlerFailureEndsOnlyThatSession)
{
    LogCapture log;
    SocketServer server("throw");
    server.RunServer(
        [&](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool)
        {
            if (inMessage == "std")
                throw std::runtime_error("boom");
            if (inMessage == "int")
                throw 42;
            inSession->Reply("fine");
        });
    for (const char* failing : {"std", "int"})
    {
        RawClient client(SocketPath("throw"));
        ASSERT_TRUE(client.SendBytes(Framed(std::string("source:c\nmessage:") + failing)));
        EXPECT_TRUE(client.WaitClosedByServer()) << failing;
    }
    EXPECT_TRUE(log.Contains("boom"));
    RawClient client(SocketPath("throw"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:ok?")));
    EXPECT_EQ(client.ReadFrame(), SocketSession::BuildFrame("throw", "message", "fine"));
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(SocketServerTest, SocketIsPrivateAndForeignPeersAreRefused)
{
    LogCapture log;
    SocketServer server("private");
    std::atomic<bool> foreign{false};
    server.SetPeerUidReader(
        [&](int inDescriptor, uid_t& outUid)
        {
            if (!ReadPeerUid(inDescriptor, outUid))
                return false;
            if (foreign)
                outUid += 1;
            return true;
        });
    server.RunServer(mRecorder.Handler());

    struct stat info
    {
    };
    ASSERT_EQ(::lstat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(SocketPath("private").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    foreign = true;
    RawClient stranger(SocketPath("private"));
    stranger.SendBytes(Framed("source:s\nmessage:rm -rf"));
    EXPECT_TRUE(stranger.WaitClosedByServer());
    EXPECT_TRUE(log.Contains("Refused a connection from uid"));

    foreign = false;
    RawClient own(SocketPath("private"));
    ASSERT_TRUE(own.SendBytes(Framed("source:o\nreply:1\nmessage:hi")));
    EXPECT_TRUE(own.ReadFrame());
    ASSERT_EQ(mRecorder.Count(), 1u);
    EXPECT_EQ(mRecorder.Calls()[0].mId, 2) << "the refused connection's session took number 1";
}

TEST_F(SocketServerTest, UnsafeFolderOrLongPathLeavesTheServerWithoutSocket)
{
    LogCapture log;
    ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
    ::chmod(Folder().c_str(), 0755);
    SocketServer open("open");
    open.RunServer(mRecorder.Handler());
    EXPECT_FALSE(open.IsListening());
    EXPECT_TRUE(log.Contains("is open to other users"));
    open.Stop();

    ASSERT_EQ(::rmdir(Folder().c_str()), 0);
    ASSERT_EQ(::symlink(mTemp.Path().c_str(), Folder().c_str()), 0);
    SocketServer linked("linked");
    linked.RunServer(mRecorder.Handler());
    EXPECT_FALSE(linked.IsListening());
    EXPECT_TRUE(log.Contains("is not a folder"));
    linked.Stop();
    ::unlink(Folder().c_str());

    log.Clear();
    const std::string longName(sizeof(sockaddr_un::sun_path), 'n');
    SocketServer tooLong(longName);
    tooLong.RunServer(mRecorder.Handler());
    std::this_thread::sleep_for(250ms); // several retries, still one line
    EXPECT_FALSE(tooLong.IsListening());
    const auto lines = log.Messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("is longer than") != std::string::npos; }),
              1);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/Velmora." + longName.substr(0, 50)));
}

TEST_F(SocketServerTest, SecondServerTakesOverWhenTheFirstStops)
{
    // Waiting for the holder of the name is a normal state (the console is rebuilt this way).
    LogCapture log;
    SocketServer first("dup");
    SocketServer second("dup");
    first.RunServer(mRecorder.Handler());
    second.RunServer(mRecorder.Handler());
    EXPECT_TRUE(first.IsListening());
    EXPECT_FALSE(second.IsListening());

    EXPECT_TRUE(first.Stop());
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return second.IsListening(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 400ms);
    RawClient client(SocketPath("dup"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:who")));
    EXPECT_TRUE(client.ReadFrame());
    EXPECT_THAT(log.Messages(), ::testing::IsEmpty());
}

TEST_F(SocketServerTest, StopRemovesTheSocketAndReleasesTheLock)
{
    SocketServer server("stop");
    EXPECT_FALSE(server.Stop()); // never ran
    server.RunServer(mRecorder.Handler());
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.Stop());
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(SocketPath("stop")));
    const std::string lockPath = SocketPath("stop") + ".lock";
    ASSERT_TRUE(std::filesystem::exists(lockPath));
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);

    // A new run starts fresh: numbering from 1 again.
    server.RunServer(mRecorder.Handler());
    RawClient client(SocketPath("stop"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:again")));
    EXPECT_TRUE(client.ReadFrame());
    EXPECT_EQ(mRecorder.Calls().back().mId, 1);
}

TEST_F(SocketServerTest, StaleSocketFileIsReplaced)
{
    std::filesystem::create_directory(Folder());
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
    std::ofstream(SocketPath("stale")) << "left over";
    SocketServer server("stale");
    server.RunServer(mRecorder.Handler());
    ASSERT_TRUE(server.IsListening());
    RawClient client(SocketPath("stale"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:x")));
    EXPECT_TRUE(client.ReadFrame());
}

TEST_F(SocketServerTest, RunServerWhileRunningKeepsTheFirstHandler)
{
    RecordingHandler other;
    SocketServer server("twice");
    server.RunServer(mRecorder.Handler());
    server.RunServer(other.Handler());
    RawClient client(SocketPath("twice"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:x")));
    EXPECT_TRUE(client.ReadFrame());
    EXPECT_EQ(mRecorder.Count(), 1u);
    EXPECT_EQ(other.Count(), 0u);
}

TEST_F(SocketServerTest, NotificationsAndPostedMessages)
{
    SocketServer server("notify");
    server.RunServer(mRecorder.Handler());
    RawClient client(SocketPath("notify"));
    ASSERT_TRUE(client.SendBytes(Framed("source:c\nmessage:hello")));
    ASSERT_TRUE(mRecorder.WaitForCount(1));
    server.Send(mRecorder.LastSession(), "news");
    EXPECT_EQ(client.ReadFrame(), SocketSession::BuildFrame("notify", "notif", "news"));
    EXPECT_TRUE(WaitUntil([&] { return !server.HasPendingMessages(); }));

    // A session that is gone gets nothing, and the queue empties.
    const auto gone = mRecorder.LastSession();
    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 0; }));
    server.Send(gone, "lost");
    EXPECT_TRUE(WaitUntil([&] { return !server.HasPendingMessages(); }));

    server.PostMessage("inside", "posted");
    ASSERT_TRUE(mRecorder.WaitForCount(2));
    const auto call = mRecorder.Calls()[1];
    EXPECT_EQ(call.mMessage, "posted");
    EXPECT_EQ(call.mSource, "inside");
    EXPECT_EQ(call.mId, -1);
    EXPECT_FALSE(call.mRemote);
    EXPECT_FALSE(call.mReplyRequested);
}

TEST_F(SocketServerTest, PostedMessagesArriveWithoutSocket)
{
    SocketServer holder("busy");
    holder.RunServer(mRecorder.Handler());
    SocketServer waiting("busy");
    RecordingHandler recorder;
    waiting.RunServer(recorder.Handler());
    ASSERT_FALSE(waiting.IsListening());
    waiting.PostMessage("me", "anyway");
    EXPECT_TRUE(recorder.WaitForCount(1));
}

TEST_F(SocketServerTest, SessionNumbersAndPlacesAreReused)
{
    SocketServer server("ids");
    server.RunServer(mRecorder.Handler());
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 3; ++i)
    {
        clients.push_back(std::make_unique<RawClient>(SocketPath("ids")));
        ASSERT_TRUE(clients.back()->SendBytes(Framed("source:c\nmessage:m")));
        ASSERT_TRUE(mRecorder.WaitForCount(size_t(i) + 1));
    }
    EXPECT_EQ(server.GetSessionCount(), 3u);
    clients[1]->Close();
    ASSERT_TRUE(WaitUntil([&] { return server.GetSessionCount() == 2; }));
    RawClient fourth(SocketPath("ids"));
    ASSERT_TRUE(fourth.SendBytes(Framed("source:d\nmessage:m")));
    ASSERT_TRUE(mRecorder.WaitForCount(4));
    EXPECT_EQ(mRecorder.Calls().back().mId, 4);
    EXPECT_EQ(server.GetSessionCount(), 3u);
}

namespace {

// The descriptors this process holds.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

// Every idle connection held a descriptor of the host's process, without end. Beyond the cap a
// connection is told so and closed at once; the sessions already there are served as before, and
// a place that frees takes the next connection.
TEST_F(SocketServerTest, ConnectionsBeyondTheCapAreToldAndClosedAtOnce)
{
    constexpr size_t kMax = InputLimits::kMaxConsoleSessions;
    constexpr size_t kBeyond = 40;
    LogCapture log;
    SocketServer server("cap");
    server.RunServer(mRecorder.Handler());
    ASSERT_TRUE(WaitUntil([&] { return server.IsListening(); }));
    const size_t before = OpenDescriptors();

    std::vector<std::unique_ptr<RawClient>> served;
    for (size_t i = 0; i < kMax; ++i)
    {
        served.push_back(std::make_unique<RawClient>(SocketPath("cap")));
        ASSERT_TRUE(served.back()->IsConnected());
    }
    ASSERT_TRUE(WaitUntil([&] { return server.GetSessionCount() == kMax; }));

    const std::string refusal =
        SocketSession::BuildFrame("cap", "notif",
                                  "Error: the console serves at most " + std::to_string(kMax) +
                                      " connections at a time; this one is closed. Close another and connect again.");
    std::vector<std::unique_ptr<RawClient>> refused;
    for (size_t i = 0; i < kBeyond; ++i)
    {
        refused.push_back(std::make_unique<RawClient>(SocketPath("cap")));
        ASSERT_TRUE(refused.back()->IsConnected());
        EXPECT_EQ(refused.back()->ReadFrame(), refusal) << i;
        EXPECT_TRUE(refused.back()->WaitClosedByServer()) << i;
    }
    EXPECT_EQ(server.GetSessionCount(), kMax);
    // Ours: every client's end and one end a session on the server's side, nothing for the refused.
    EXPECT_LE(OpenDescriptors(), before + 2 * kMax + kBeyond + 2);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(
        std::count(messages.begin(), messages.end(),
                   "Message server cap refuses connections: it serves at most " + std::to_string(kMax) + " at a time"),
        1)
        << "said once while it is full";

    ASSERT_TRUE(served.front()->SendBytes(Framed("source:a\nreply:1\nmessage:still here")));
    EXPECT_EQ(served.front()->ReadFrame(), SocketSession::BuildFrame("cap", "message", "re:still here"));

    served.back()->Close();
    ASSERT_TRUE(WaitUntil([&] { return server.GetSessionCount() == kMax - 1; }));
    RawClient next(SocketPath("cap"));
    ASSERT_TRUE(next.SendBytes(Framed("source:n\nreply:1\nmessage:in")));
    EXPECT_EQ(next.ReadFrame(), SocketSession::BuildFrame("cap", "message", "re:in"));
    EXPECT_EQ(server.GetSessionCount(), kMax);
}

TEST_F(SocketServerTest, ClientThatNeverReadsHoldsStopBriefly)
{
    SocketServer server("slow");
    server.RunServer(mRecorder.Handler());
    RawClient lazy(SocketPath("slow"));
    int small = 4096;
    ::setsockopt(lazy.Descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ASSERT_TRUE(lazy.SendBytes(Framed("source:l\nmessage:hi")));
    ASSERT_TRUE(mRecorder.WaitForCount(1));
    const std::string bulk(60000, 'z');
    for (int i = 0; i < 40; ++i)
        server.Send(mRecorder.LastSession(), bulk);
    ASSERT_TRUE(WaitUntil([&] { return server.HasPendingMessages(); }));
    std::this_thread::sleep_for(150ms); // let the loop fill the socket
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(server.Stop());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, SocketServer::kFinalFlushLimit - 20ms);
    EXPECT_LT(took, 600ms);
}

TEST_F(SocketServerTest, ConcurrentClientsGetEveryReplyOnce)
{
    constexpr int kClients = 16;
    constexpr int kRequests = 200;
    SocketServer server("load");
    server.RunServer([](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool)
                     { inSession->Reply("re:" + inMessage); });
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    // Meanwhile other threads use the thread-safe side of the server.
    std::thread bystander(
        [&]
        {
            while (!done)
            {
                server.GetSessionCount();
                server.HasPendingMessages();
                server.IsListening();
                std::this_thread::sleep_for(1ms);
            }
        });
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back(
            [&, c]
            {
                RawClient client(SocketPath("load"));
                for (int r = 0; r < kRequests; ++r)
                {
                    const std::string body = std::to_string(c) + "/" + std::to_string(r);
                    if (!client.SendBytes(Framed("source:c" + std::to_string(c) + "\nreply:1\nmessage:" + body)) ||
                        client.ReadFrame() != SocketSession::BuildFrame("load", "message", "re:" + body))
                    {
                        ++failures;
                        return;
                    }
                }
            });
    for (auto& client : clients)
        client.join();
    done = true;
    bystander.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(SocketServerTest, FrontOfSocketKindListensAndCleansUpWhenDestroyed)
{
    {
        IPCServer front("front", IPCServer::kSocketTransport);
        front.SetThreadName("FrontTest");
        front.RunServer(mRecorder.Handler());
        EXPECT_TRUE(front.IsListening());
        RawClient client(SocketPath("front"));
        ASSERT_TRUE(client.SendBytes(Framed("source:c\nreply:1\nmessage:x")));
        EXPECT_EQ(client.ReadFrame(), SocketSession::BuildFrame("front", "message", "re:x"));
        EXPECT_EQ(front.GetSessionCount(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(SocketPath("front")));
    const int lock = ::open((SocketPath("front") + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
}

TEST_F(SocketServerTest, FrontOfUnknownKindIsInert)
{
    LogCapture log;
    IPCServer front("none", 7);
    EXPECT_TRUE(log.Contains("no transport of kind 7"));
    front.RunServer(mRecorder.Handler());
    front.PostMessage("a", "b");
    front.Send({}, "c");
    EXPECT_FALSE(front.IsRunning());
    EXPECT_FALSE(front.IsListening());
    EXPECT_FALSE(front.HasPendingMessages());
    EXPECT_EQ(front.GetSessionCount(), 0u);
    EXPECT_FALSE(front.Stop());
}

TEST(DummySession, AnswersNothing)
{
    IMessageServer::DummySession session("src");
    EXPECT_FALSE(session.Reply("x"));
    EXPECT_FALSE(session.IsRemote());
    EXPECT_EQ(session.GetSource(), "src");
    EXPECT_EQ(session.GetId(), -1);
}

} // namespace
} // namespace Velmora::IPC
