#include "basictools/platform/RuntimeZlib.h"

#include "basictools/platform/RuntimeLibrary.h"

#include <zlib.h>

#include <cstdint>

namespace {

// Every zlib function the plug-in calls.
#define VELMORA_ZLIB_FUNCTIONS(X)                                                                                      \
    X(crc32)                                                                                                           \
    X(deflate)                                                                                                         \
    X(deflateEnd)                                                                                                      \
    X(deflateInit2_)                                                                                                   \
    X(deflateParams)                                                                                                   \
    X(inflate)                                                                                                         \
    X(inflateEnd)                                                                                                      \
    X(inflateInit2_)

struct Functions
{
    VELMORA_RUNTIME_FUNCTIONS(VELMORA_ZLIB_FUNCTIONS)
};

constinit Velmora::RuntimeLibrary<Functions> sZlib(
    Velmora::RuntimeZlib::kLibraryName, "internal",
    "Compressed data (ZIP archives, gzip streams) is not read or written");
static_assert(std::is_trivially_destructible_v<decltype(sZlib)>);

// The CRC-32 of zlib and ZIP archives (reflected, polynomial 0xEDB88320), a bit at a time.
uLong ComputeCrc32(uLong inCrc, const Bytef* inBytes, uInt inCount)
{
    if (inBytes == nullptr)
        return 0;
    uint32_t crc = ~static_cast<uint32_t>(inCrc);
    for (uInt index = 0; index < inCount; ++index)
    {
        crc ^= inBytes[index];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

namespace Velmora::RuntimeZlib {

bool IsAvailable()
{
    return sZlib.Get() != nullptr;
}

void UseLibrary(const char* inName)
{
    static_cast<void>(sZlib.Use(inName));
}

} // namespace Velmora::RuntimeZlib

// Without the library a stream does not start (as zlib answers an incompatible version) and every
// other call answers as zlib does for a stream it never initialised.
VELMORA_RUNTIME_FORWARD(sZlib, uLong, crc32, (uLong inCrc, const Bytef* inBytes, uInt inCount),
                        (inCrc, inBytes, inCount), return ComputeCrc32(inCrc, inBytes, inCount))
VELMORA_RUNTIME_FORWARD(sZlib, int, deflate, (z_streamp ioStream, int inFlush), (ioStream, inFlush),
                        return Z_STREAM_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, deflateEnd, (z_streamp ioStream), (ioStream), return Z_STREAM_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, deflateInit2_,
                        (z_streamp ioStream, int inLevel, int inMethod, int inWindowBits, int inMemoryLevel,
                         int inStrategy, const char* inVersion, int inStreamSize),
                        (ioStream, inLevel, inMethod, inWindowBits, inMemoryLevel, inStrategy, inVersion, inStreamSize),
                        return Z_VERSION_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, deflateParams, (z_streamp ioStream, int inLevel, int inStrategy),
                        (ioStream, inLevel, inStrategy), return Z_STREAM_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, inflate, (z_streamp ioStream, int inFlush), (ioStream, inFlush),
                        return Z_STREAM_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, inflateEnd, (z_streamp ioStream), (ioStream), return Z_STREAM_ERROR)
VELMORA_RUNTIME_FORWARD(sZlib, int, inflateInit2_,
                        (z_streamp ioStream, int inWindowBits, const char* inVersion, int inStreamSize),
                        (ioStream, inWindowBits, inVersion, inStreamSize), return Z_VERSION_ERROR)
