#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// Unix-domain socket plumbing shared by the transports: the per-user private folder, the listening
// socket guarded by its lock file, and accepting only peers of our own user.
namespace Velmora::IPC {

// The folder holding every server socket of this user: the test override when set, else
// "$XDG_RUNTIME_DIR/Velmora", else "/tmp/Velmora-<uid>".
std::string GetSocketFolder();
// Points GetSocketFolder at another folder (tests give a TempFolder); "" restores the default.
void SetSocketFolderOverride(const std::string& inFolder);

// Creates the folder with mode 0700 when missing (its parent must exist) and checks it: a real
// folder (not a symbolic link), owned by us, no access for group or others. outError says why not.
bool PreparePrivateFolder(const std::string& inFolder, std::string& outError);

// Reads the user id of a connected peer; false when it cannot be read.
using PeerUidReader = std::function<bool(int inDescriptor, uid_t& outUid)>;
bool ReadPeerUid(int inDescriptor, uid_t& outUid);

// Accepts one connection, non-blocking and close-on-exec. A peer whose uid is not ours (or
// unreadable) is closed with a log line. Returns the descriptor, or -1.
int AcceptOwnUserPeer(int inListeningSocket, const PeerUidReader& inReadUid);

// A listening Unix-domain socket "<folder>/<file name>" that only one process of the user holds at a
// time, through an exclusive lock on "<socket path>.lock". OpenSocket may be retried until it succeeds.
class ListeningSocket
{
public:
    explicit ListeningSocket(std::string inFileName) : mFileName(std::move(inFileName)) {}
    ~ListeningSocket() { CloseSocket(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Takes the lock, replaces a stale socket file, binds (mode 0600) and listens. A failure is
    // logged once until the reason changes or the socket opens; the caller retries later.
    bool OpenSocket();
    // Removes the socket file (only when the lock is ours), then releases the lock; the lock file stays.
    void CloseSocket();

    bool IsOpen() const { return mSocket.load() >= 0; }
    int Descriptor() const { return mSocket.load(); }
    // The socket path of the last OpenSocket attempt.
    std::string Path() const;

private:
    bool Fail(const std::string& inReason);

    const std::string mFileName;
    std::atomic<int> mSocket{-1};
    int mLock = -1;
    mutable std::mutex mPathMutex;
    std::string mPath;
    std::string mLastFailure;
};

} // namespace Velmora::IPC
