#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::ZipTool::Testing {

// A hand-made archive of stored entries, so tests and fuzz seeds can hold what no well-behaved
// writer produces: climbing names, links, sizes that lie.
struct RawEntry
{
    RawEntry(std::string inName, std::string inData, uint32_t inUnixMode = 0100644, int64_t inDeclaredSize = -1,
             std::string inCentralName = {})
        : name(std::move(inName)),
          data(std::move(inData)),
          unixMode(inUnixMode),
          declaredSize(inDeclaredSize),
          centralName(std::move(inCentralName))
    {
    }
    std::string name;
    std::string data;
    uint32_t unixMode = 0100644; // 0120777 for a link
    // Written in the headers instead of the data's size when not negative.
    int64_t declaredSize = -1;
    // The name the central directory gives, when it differs from the local record's.
    std::string centralName;
};

inline void Put16(std::string& ioOut, uint32_t inValue)
{
    ioOut += static_cast<char>(inValue & 0xFF);
    ioOut += static_cast<char>((inValue >> 8) & 0xFF);
}

inline void Put32(std::string& ioOut, uint32_t inValue)
{
    Put16(ioOut, inValue & 0xFFFF);
    Put16(ioOut, inValue >> 16);
}

inline std::string MakeRawZip(const std::vector<RawEntry>& inEntries)
{
    std::string out;
    std::string central;
    for (const RawEntry& entry : inEntries)
    {
        const auto offset = static_cast<uint32_t>(out.size());
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        const auto size = static_cast<uint32_t>(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size());
        const std::string& centralName = entry.centralName.empty() ? entry.name : entry.centralName;
        Put32(out, 0x04034b50);
        Put16(out, 10);   // version needed
        Put16(out, 0);    // flags
        Put16(out, 0);    // stored
        Put16(out, 0);    // time
        Put16(out, 0x21); // date: 1980-01-01
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(entry.name.size()));
        Put16(out, 0);
        out += entry.name;
        out += entry.data;

        Put32(central, 0x02014b50);
        Put16(central, (3 << 8) | 20); // made by Unix
        Put16(central, 10);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(centralName.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, entry.unixMode << 16);
        Put32(central, offset);
        central += centralName;
    }
    const auto centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(inEntries.size()));
    Put16(out, static_cast<uint32_t>(inEntries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

} // namespace Velmora::ZipTool::Testing
