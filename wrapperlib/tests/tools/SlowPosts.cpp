// Preloaded into a test process: a thread other than the main one that writes a single byte (JUCE
// waking its message loop for a posted message) pauses afterwards, so that the message thread,
// which the test's main thread is, handles the message before the poster goes on.

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern "C" ssize_t write(int inFile, const void* inBytes, size_t inCount)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    const ssize_t written = next(inFile, inBytes, inCount);
    if (inCount == 1 && syscall(SYS_gettid) != getpid())
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    return written;
}
