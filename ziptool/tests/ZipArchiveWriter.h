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

// The end-of-directory record of one disk: inCount entries in a directory of inSize bytes at inOffset.
inline void PutEndRecord(std::string& ioOut, size_t inCount, size_t inSize, size_t inOffset)
{
    Put32(ioOut, 0x06054b50);
    Put16(ioOut, 0);
    Put16(ioOut, 0);
    Put16(ioOut, static_cast<uint32_t>(inCount));
    Put16(ioOut, static_cast<uint32_t>(inCount));
    Put32(ioOut, static_cast<uint32_t>(inSize));
    Put32(ioOut, static_cast<uint32_t>(inOffset));
    Put16(ioOut, 0);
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
    const size_t centralOffset = out.size();
    out += central;
    PutEndRecord(out, inEntries.size(), central.size(), centralOffset);
    return out;
}

// Raw DEFLATE (no zlib header) of the bytes, ended by a final block.
inline std::string Deflated(const std::string& inBytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(inBytes.size() + inBytes.size() / 8 + 64, '\0'); // more than DEFLATE ever needs
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(inBytes.data()));
    stream.avail_in = static_cast<uInt>(inBytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A valid archive whose entries share one compressed kernel of inKernelBytes zero bytes: each
// entry's DEFLATE data opens with a stored block that quotes the next entry's local header, then
// runs on through the next entry's data to the kernel. A few KB unpack to about inEntries times the
// kernel; every check sum and size is right, so only the overlap gives it away.
inline std::string MakeOverlappingZip(size_t inEntries, size_t inKernelBytes)
{
    const std::string kernelOutput(inKernelBytes, '\0');
    const std::string kernel = Deflated(kernelOutput);
    struct Record
    {
        std::string name;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        std::string localHeader;
    };
    // What both records of a DEFLATE entry hold, from the version needed to the extra field's length.
    const auto putFields = [](std::string& ioOut, const Record& inRecord)
    {
        Put16(ioOut, 20);
        Put16(ioOut, 0);
        Put16(ioOut, 8); // DEFLATE
        Put16(ioOut, 0);
        Put16(ioOut, 0x21);
        Put32(ioOut, inRecord.crc);
        Put32(ioOut, inRecord.compressedSize);
        Put32(ioOut, inRecord.size);
        Put16(ioOut, static_cast<uint32_t>(inRecord.name.size()));
        Put16(ioOut, 0);
    };
    std::vector<Record> records(inEntries);
    for (size_t index = inEntries; index-- > 0;)
    {
        Record& record = records[index];
        record.name = "f" + std::to_string(1000 + index).substr(1);
        // What this entry unpacks to: every later local header, then the kernel's output.
        uLong crc = crc32(0, nullptr, 0);
        uint64_t size = inKernelBytes;
        uint64_t compressed = kernel.size();
        for (size_t later = index + 1; later < inEntries; ++later)
        {
            const std::string& quoted = records[later].localHeader;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(quoted.data()), static_cast<uInt>(quoted.size()));
            size += quoted.size();
            compressed += 5 + quoted.size();
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(kernelOutput.data()), static_cast<uInt>(kernelOutput.size()));
        record.crc = static_cast<uint32_t>(crc);
        record.size = static_cast<uint32_t>(size);
        record.compressedSize = static_cast<uint32_t>(compressed);
        Put32(record.localHeader, 0x04034b50);
        putFields(record.localHeader, record);
        record.localHeader += record.name;
    }

    std::string out;
    std::vector<uint32_t> offsets;
    for (size_t index = 0; index < inEntries; ++index)
    {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += records[index].localHeader;
        if (index + 1 < inEntries)
        {
            // A stored block, not the last one, holding the next local header.
            const auto length = static_cast<uint32_t>(records[index + 1].localHeader.size());
            out += '\0';
            Put16(out, length);
            Put16(out, ~length & 0xFFFF);
        }
    }
    out += kernel;

    std::string central;
    for (size_t index = 0; index < inEntries; ++index)
    {
        const Record& record = records[index];
        Put32(central, 0x02014b50);
        Put16(central, (3 << 8) | 20);
        putFields(central, record);
        Put16(central, 0); // no comment
        Put16(central, 0); // disk 0
        Put16(central, 0); // no internal attributes
        Put32(central, 0100644u << 16);
        Put32(central, offsets[index]);
        central += record.name;
    }
    const size_t centralOffset = out.size();
    out += central;
    PutEndRecord(out, inEntries, central.size(), centralOffset);
    return out;
}

} // namespace Velmora::ZipTool::Testing
