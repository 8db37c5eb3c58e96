#include "basictools/testing/FailingReads.h"

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Target
{
    dev_t mDevice = 0;
    ino_t mInode = 0;
    int mRemaining = 0;
};

thread_local Target tTarget;

} // namespace

// With --wrap=read this is the system's read; weak, so that an executable linked without the option
// (which never calls the wrapper) links too.
extern "C" ssize_t __real_read(int inDescriptor, void* outBuffer, size_t inCount) __attribute__((weak));

extern "C" ssize_t __wrap_read(int inDescriptor, void* outBuffer, size_t inCount)
{
    if (tTarget.mRemaining > 0)
    {
        struct stat status
        {
        };
        if (::fstat(inDescriptor, &status) == 0 && status.st_dev == tTarget.mDevice && status.st_ino == tTarget.mInode)
        {
            --tTarget.mRemaining;
            errno = EIO;
            return -1;
        }
    }
    return __real_read(inDescriptor, outBuffer, inCount);
}

namespace Velmora::Testing {

FailingReads::FailingReads(const std::string& inPath, int inCount)
{
    if (&__real_read == nullptr)
        throw std::logic_error("this test executable is not linked with --wrap=read");
    struct stat status
    {
    };
    if (::stat(inPath.c_str(), &status) != 0)
        throw std::runtime_error("no file to fail the reads of: " + inPath);
    tTarget = {status.st_dev, status.st_ino, inCount};
}

FailingReads::~FailingReads()
{
    tTarget = {};
}

int FailingReads::Remaining() const noexcept
{
    return tTarget.mRemaining;
}

} // namespace Velmora::Testing
