// Random vendor-specific requests of an NKS host: any request code, size and data (or none) go
// through the notifier's answer. Only the requests it knows are recognised, and only the view-mode
// request raises the view flag.

#include "FuzzCheck.h"

#include "VST3/NKSHostNotifier.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

using Velmora::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize < 6)
        return 0;
    uint32_t request = 0;
    std::memcpy(&request, inData, sizeof(request));
    // A few families are worth hitting: fold the upper half onto them most of the time.
    static constexpr std::array<uint32_t, 4> kFamilies = {0x4E49u, 0x4E69u, 0x6E69u, 0x4B49u};
    if ((inData[4] & 0x80u) == 0)
        request = (kFamilies[inData[4] & 3u] << 16) | (request & 0xFFFFu);
    const uint64_t size = inData[5] & 0x0Fu;
    const bool withData = (inData[5] & 0x10u) != 0;
    // The host's buffer holds the largest answer (a size and a flag).
    std::array<uint8_t, 16> buffer{};
    std::memcpy(buffer.data(), inData + 6, std::min(inSize - 6, buffer.size()));

    Velmora::NKSHostNotifier notifier;
    const bool recognised = notifier.HandleVendorSpecific(request, size, withData ? buffer.data() : nullptr);
    const uint32_t family = request >> 16;
    if (family != 0x4E49u && family != 0x4E69u && family != 0x6E69u)
        Check(!recognised);
    Check(!notifier.IsViewChanged() || (request == 0x6E69000Du && recognised));
    return 0;
}
