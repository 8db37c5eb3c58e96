#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::IPC {

// Names and keys shared by the transports.
inline constexpr std::string_view kServicePrefix = "com.Velmora.";
inline constexpr std::string_view kSocketPrefix = "Velmora.";
inline constexpr std::string_view kSourceKey = "source";
inline constexpr std::string_view kMessageKey = "message";
inline constexpr std::string_view kReplyKey = "reply";
inline constexpr std::string_view kNotificationKind = "notif";
// Log category of the message server.
inline constexpr std::string_view kLogCategory = "ipc";

// A local message server: clients of the same user send short texts, the handler answers.
class IMessageServer
{
public:
    // A client connection as the handler sees it.
    class Session
    {
    public:
        virtual ~Session() = default;
        // Answers the message being handled; sends only once, and only when a reply was asked for.
        virtual bool Reply(const std::string& inReply) = 0;
        virtual bool IsRemote() const = 0;
        virtual std::string GetSource() const = 0;
        virtual int64_t GetId() const = 0;
    };

    // The session of a message posted from inside the process: nobody to answer.
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string inSource) : mSource(std::move(inSource)) {}
        bool Reply(const std::string&) override { return false; }
        bool IsRemote() const override { return false; }
        std::string GetSource() const override { return mSource; }
        int64_t GetId() const override { return -1; }

    private:
        std::string mSource;
    };

    using MessageHandler =
        std::function<void(std::shared_ptr<Session> inSession, const std::string& inMessage, bool inReplyRequested)>;

    explicit IMessageServer(std::string inName) : mName(std::move(inName)) {}
    virtual ~IMessageServer() = default;
    IMessageServer(const IMessageServer&) = delete;
    IMessageServer& operator=(const IMessageServer&) = delete;

    virtual void SetThreadName(const std::string&) {}
    virtual void RunServer(const MessageHandler& inHandler) = 0;
    virtual bool IsRunning() = 0;
    virtual bool Stop() = 0;
    virtual void Send(std::weak_ptr<Session> inSession, const std::string& inMessage) = 0;
    virtual bool HasPendingMessages() = 0;
    virtual bool IsListening() = 0;
    virtual uint32_t GetSessionCount() = 0;
    virtual void PostMessage(const std::string& inSource, const std::string& inMessage) = 0;

    const std::string& GetName() const { return mName; }

private:
    const std::string mName;
};

using MessageHandler = IMessageServer::MessageHandler;

} // namespace Velmora::IPC
