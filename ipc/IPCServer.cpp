#include "ipc/IPCServer.h"

#include "basictools/CLog.h"
#include "ipc/SocketServer.h"
#include "ipc/XPCServer.h"

namespace Velmora::IPC {

IPCServer::IPCServer(const std::string& inName, int inKind) : IMessageServer(inName)
{
    if (inKind == kDictionaryTransport)
        mTransport = std::make_unique<XPCServer>(inName);
    else if (inKind == kSocketTransport)
        mTransport = std::make_unique<SocketServer>(inName);
    else
        VLOG(kLogCategory, CLog::kError, "Message server ", inName, ": no transport of kind ", inKind);
}

IPCServer::~IPCServer()
{
    if (mTransport)
        mTransport->Stop();
}

void IPCServer::SetThreadName(const std::string& inName)
{
    if (mTransport)
        mTransport->SetThreadName(inName);
}

void IPCServer::RunServer(const MessageHandler& inHandler)
{
    if (mTransport)
        mTransport->RunServer(inHandler);
}

bool IPCServer::IsRunning()
{
    return mTransport && mTransport->IsRunning();
}

bool IPCServer::Stop()
{
    return mTransport && mTransport->Stop();
}

void IPCServer::Send(std::weak_ptr<Session> inSession, const std::string& inMessage)
{
    if (mTransport)
        mTransport->Send(std::move(inSession), inMessage);
}

bool IPCServer::HasPendingMessages()
{
    return mTransport && mTransport->HasPendingMessages();
}

bool IPCServer::IsListening()
{
    return mTransport && mTransport->IsListening();
}

uint32_t IPCServer::GetSessionCount()
{
    return mTransport ? mTransport->GetSessionCount() : 0;
}

void IPCServer::PostMessage(const std::string& inSource, const std::string& inMessage)
{
    if (mTransport)
        mTransport->PostMessage(inSource, inMessage);
}

} // namespace Velmora::IPC
