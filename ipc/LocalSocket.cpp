#include "ipc/LocalSocket.h"

#include "basictools/CLog.h"
#include "ipc/IMessageServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Velmora::IPC {

namespace {

std::mutex gFolderMutex;
std::string gFolderOverride;

std::string ErrnoText(int inError)
{
    return std::strerror(inError);
}

} // namespace

std::string GetSocketFolder()
{
    {
        std::lock_guard lock(gFolderMutex);
        if (!gFolderOverride.empty())
            return gFolderOverride;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/Velmora";
    return "/tmp/Velmora-" + std::to_string(::geteuid());
}

void SetSocketFolderOverride(const std::string& inFolder)
{
    std::lock_guard lock(gFolderMutex);
    gFolderOverride = inFolder;
}

bool PreparePrivateFolder(const std::string& inFolder, std::string& outError)
{
    if (::mkdir(inFolder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        outError = "cannot create " + inFolder + ": " + ErrnoText(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::lstat(inFolder.c_str(), &info) != 0)
    {
        outError = "cannot read " + inFolder + ": " + ErrnoText(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        outError = inFolder + " is not a folder";
    else if (info.st_uid != ::geteuid())
        outError = inFolder + " belongs to another user";
    else if ((info.st_mode & 077) != 0)
        outError = inFolder + " is open to other users";
    else
        return true;
    return false;
}

bool ReadPeerUid(int inDescriptor, uid_t& outUid)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(inDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    outUid = credentials.uid;
    return true;
}

int AcceptOwnUserPeer(int inListeningSocket, const PeerUidReader& inReadUid)
{
    const int peer = ::accept4(inListeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (peer < 0)
        return -1;
    uid_t uid = 0;
    const bool known = inReadUid ? inReadUid(peer, uid) : ReadPeerUid(peer, uid);
    if (!known || uid != ::geteuid())
    {
        VLOG(kLogCategory, CLog::kWarning, "Refused a connection from ",
             known ? "uid " + std::to_string(uid) : std::string("an unknown user"));
        ::close(peer);
        return -1;
    }
    return peer;
}

std::string ListeningSocket::Path() const
{
    std::lock_guard lock(mPathMutex);
    return mPath;
}

bool ListeningSocket::Fail(const std::string& inReason)
{
    if (inReason != mLastFailure)
    {
        VLOG(kLogCategory, CLog::kWarning, "Cannot listen on ", mFileName, ": ", inReason);
        mLastFailure = inReason;
    }
    return false;
}

bool ListeningSocket::OpenSocket()
{
    if (IsOpen())
        return true;
    const std::string folder = GetSocketFolder();
    const std::string path = folder + "/" + mFileName;
    {
        std::lock_guard lock(mPathMutex);
        mPath = path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return Fail("the path " + path + " is longer than " + std::to_string(sizeof(address.sun_path) - 1) +
                    " characters");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    std::string folderError;
    if (!PreparePrivateFolder(folder, folderError))
        return Fail(folderError);

    const std::string lockPath = path + ".lock";
    const int lockFile = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFile < 0)
        return Fail("cannot open " + lockPath + ": " + ErrnoText(errno));
    if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(lockFile);
        // Waiting for the server that holds the name is a normal state, not worth a log line.
        if (error == EWOULDBLOCK)
            return false;
        return Fail("cannot lock " + lockPath);
    }

    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listening < 0)
    {
        ::close(lockFile);
        return Fail("cannot create a socket: " + ErrnoText(errno));
    }
    // With the lock held, whatever lies at the path is a leftover of an earlier run.
    ::unlink(path.c_str());
    std::string failure;
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        failure = "cannot bind " + path + ": " + ErrnoText(errno);
    else if (::chmod(path.c_str(), 0600) != 0)
        failure = "cannot restrict " + path + ": " + ErrnoText(errno);
    else if (::listen(listening, 3) != 0)
        failure = "cannot listen on " + path + ": " + ErrnoText(errno);
    if (!failure.empty())
    {
        ::close(listening);
        ::unlink(path.c_str());
        ::close(lockFile);
        return Fail(failure);
    }
    mLock = lockFile;
    mSocket.store(listening);
    mLastFailure.clear();
    return true;
}

void ListeningSocket::CloseSocket()
{
    const int listening = mSocket.exchange(-1);
    if (listening >= 0)
        ::close(listening);
    if (mLock >= 0)
    {
        ::unlink(Path().c_str());
        ::close(mLock);
        mLock = -1;
    }
}

} // namespace Velmora::IPC
