#pragma once

#include "ipc/IMessageServer.h"

#include <memory>

namespace Velmora::IPC {

// The message server that users hold: owns one transport chosen by kind and hands it every call.
class IPCServer : public IMessageServer
{
public:
    enum Kind : int
    {
        kDictionaryTransport = 0, // XPCServer
        kSocketTransport = 1,     // SocketServer
    };

    // Another kind gives a front without transport: it never runs, and says so in the log.
    IPCServer(const std::string& inName, int inKind);
    ~IPCServer() override;

    void SetThreadName(const std::string& inName) override;
    void RunServer(const MessageHandler& inHandler) override;
    bool IsRunning() override;
    bool Stop() override;
    void Send(std::weak_ptr<Session> inSession, const std::string& inMessage) override;
    bool HasPendingMessages() override;
    bool IsListening() override;
    uint32_t GetSessionCount() override;
    void PostMessage(const std::string& inSource, const std::string& inMessage) override;

    IMessageServer* GetTransport() const { return mTransport.get(); }

private:
    std::unique_ptr<IMessageServer> mTransport;
};

} // namespace Velmora::IPC
