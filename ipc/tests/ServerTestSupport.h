#pragma once

#include "basictools/testing/TempFolder.h"
#include "ipc/IMessageServer.h"
#include "ipc/LocalSocket.h"
#include "ipc/tests/TestClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora::IPC::Testing {

// Records every handler call; answers "re:" + message when asked to reply (or a fixed text).
class RecordingHandler
{
public:
    struct Call
    {
        std::string mMessage;
        bool mReplyRequested = false;
        std::string mSource;
        int64_t mId = 0;
        bool mRemote = false;
        bool mReplied = false;
    };

    MessageHandler Handler()
    {
        return [this](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inMessage, bool inReply)
        {
            // Recorded before replying: a client that has its reply finds the call recorded.
            size_t index = 0;
            {
                std::lock_guard lock(mMutex);
                index = mCalls.size();
                mCalls.push_back(
                    {inMessage, inReply, inSession->GetSource(), inSession->GetId(), inSession->IsRemote(), false});
                mLastSession = inSession;
            }
            if (!inReply)
                return;
            const bool replied = inSession->Reply(mFixedReply.empty() ? "re:" + inMessage : mFixedReply);
            std::lock_guard lock(mMutex);
            mCalls[index].mReplied = replied;
        };
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard lock(mMutex);
        return mCalls;
    }
    size_t Count() const { return Calls().size(); }
    bool WaitForCount(size_t inCount) const
    {
        return WaitUntil([&] { return Count() >= inCount; });
    }
    std::weak_ptr<IMessageServer::Session> LastSession() const
    {
        std::lock_guard lock(mMutex);
        return mLastSession;
    }

    std::string mFixedReply;

private:
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    std::weak_ptr<IMessageServer::Session> mLastSession;
};

// Points the socket folder at "run" in a fresh temporary folder for the length of a test.
class PrivateFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSocketFolderOverride(Folder()); }
    void TearDown() override { SetSocketFolderOverride(""); }

    std::string Folder() const { return (mTemp / "run").string(); }
    std::string PathOf(const std::string& inFileName) const { return Folder() + "/" + inFileName; }

    Velmora::Testing::TempFolder mTemp{"ipc"};
};

} // namespace Velmora::IPC::Testing
