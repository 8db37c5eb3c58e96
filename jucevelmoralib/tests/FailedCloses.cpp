#include "jucevelmoralib/tests/FailedCloses.h"

#include <cerrno>

namespace {

thread_local int tFailedCloses = 0;

} // namespace

// The executable is linked with --wrap=close (tests/CMakeLists.txt).
extern "C" int __real_close(int inDescriptor);

extern "C" int __wrap_close(int inDescriptor)
{
    const int result = __real_close(inDescriptor);
    if (result != 0 && errno == EBADF)
        ++tFailedCloses;
    return result;
}

namespace Velmora::Testing {

int FailedClosesOnThisThread() noexcept
{
    return tFailedCloses;
}

} // namespace Velmora::Testing
