#include "ConsoleTestSupport.h"

#include "ipc/tests/ServerTestSupport.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace Velmora::WrapperLib::Testing {
namespace {

using IPC::Testing::Framed;
using IPC::Testing::RawClient;

class RemoteConsoleServer : public IPC::Testing::PrivateFolderTest
{
protected:
    void SetUp() override
    {
        PrivateFolderTest::SetUp();
        juce::MessageManager::getInstance();
    }
    void TearDown() override
    {
        Velmora::Testing::RunPostedMessages();
        juce::MessageManager::deleteInstance();
        PrivateFolderTest::TearDown();
    }
    std::string SocketPath(const std::string& inName) const { return PathOf("Velmora." + inName); }

    // Sends the line from a thread of its own and returns its reply frame, if any.
    std::future<std::optional<std::string>> Send(const std::string& inName, const std::string& inLine, bool inReply)
    {
        return std::async(std::launch::async,
                          [path = SocketPath(inName), inLine, inReply]
                          {
                              RawClient client(path);
                              if (!client.IsConnected())
                                  return std::optional<std::string>();
                              client.SendBytes(Framed(std::string("source:cli\nreply:") + (inReply ? "1" : "0") +
                                                      "\nmessage:" + inLine));
                              return inReply ? client.ReadFrame() : std::optional<std::string>(std::string());
                          });
    }

    FakeConsoleController mController;
};

TEST_F(RemoteConsoleServer, HelpComesBackOverTheSocket)
{
    RemoteController console(&mController, "console-help");
    auto reply = Send("console-help", "help", true);
    ASSERT_TRUE(Velmora::Testing::PumpUntil(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, std::chrono::seconds(5)));
    const std::optional<std::string> frame = reply.get();
    ASSERT_TRUE(frame.has_value());
    EXPECT_NE(frame->find("source:console-help\nmessage:Available commands: (type 'help <command>' for more info)"),
              std::string::npos);
}

TEST_F(RemoteConsoleServer, LineWithoutReplyStillRuns)
{
    RemoteController console(&mController, "console-noreply");
    auto sent = Send("console-noreply", "cc 0 64 127", false);
    ASSERT_TRUE(Velmora::Testing::PumpUntil([&] { return !mController.mMidi.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(mController.MidiTexts(), std::vector<std::string>{"B0 40 7F"});
    sent.get();
}

TEST_F(RemoteConsoleServer, WithoutMessageManagerTheClientIsTold)
{
    Velmora::Testing::RunPostedMessages();
    juce::MessageManager::deleteInstance();
    RemoteController console(&mController, "console-nomm", false);
    IPC::Testing::RecordingHandler recorder;
    class Session : public IPC::IMessageServer::Session
    {
    public:
        bool Reply(const std::string& inReply) override
        {
            mReply = inReply;
            return true;
        }
        bool IsRemote() const override { return true; }
        std::string GetSource() const override { return "cli"; }
        int64_t GetId() const override { return 1; }
        std::string mReply;
    };
    auto session = std::make_shared<Session>();
    console.HandleMessage(session, "help", true);
    EXPECT_EQ(session->mReply, "Error: Can't execute command: message manager not created.");
    juce::MessageManager::getInstance();
}

// The console is destroyed on the message thread while the server's thread waits for a command that
// has not run yet: the destruction must not wait for it, and the posted command finds nothing.
TEST_F(RemoteConsoleServer, ThreadWaitingForACommandDoesNotHoldTheDestruction)
{
    auto console = std::make_unique<RemoteController>(&mController, "console-closing");
    auto reply = Send("console-closing", "cc 0 64 127", true);
    // The line reaches the server's thread, which posts it and waits; the loop is not run meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    console.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    Velmora::Testing::RunPostedMessages();
    EXPECT_TRUE(mController.mMidi.empty()) << "the posted command ran on a destroyed console";
    reply.get();
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
