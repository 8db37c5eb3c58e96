// Feeds byte streams to the dictionary transport's message reader, once in one piece and once cut at
// pseudo-random points chosen by the first byte. Both must give the same messages and the same
// verdict; every message read must come back the same after being written again.

#include "ipc/ServiceMessage.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace Velmora::IPC;

using Velmora::Fuzz::Check;

std::pair<std::vector<ServiceMessage>, bool> Read(std::string_view inStream, uint8_t inSeed)
{
    ServiceMessageReader reader;
    std::vector<ServiceMessage> messages;
    uint32_t state = inSeed * 2654435761u + 1;
    size_t offset = 0;
    while (offset < inStream.size() && !reader.Failed())
    {
        size_t chunk = inStream.size() - offset;
        if (inSeed != 0)
        {
            state = state * 1103515245u + 12345u;
            chunk = std::min<size_t>(chunk, 1 + (state >> 16) % 67);
        }
        reader.Feed(inStream.substr(offset, chunk));
        offset += chunk;
        while (auto message = reader.Next())
            messages.push_back(std::move(*message));
    }
    return {std::move(messages), reader.Failed()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const std::string_view stream(reinterpret_cast<const char*>(inData) + 1, inSize - 1);
    const auto whole = Read(stream, 0);
    Check(whole == Read(stream, inData[0] == 0 ? 1 : inData[0]));
    for (const auto& message : whole.first)
    {
        const std::string written = EncodeServiceMessage(message);
        Check(DecodeServiceMessage(std::string_view(written).substr(4)) == message);
    }
    return 0;
}
