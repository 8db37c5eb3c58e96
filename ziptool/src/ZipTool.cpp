#include "ziptool/src/ZipTool.h"

#include "basictools/SafeInput.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <set>
#include <system_error>
#include <tuple>
#include <vector>

namespace Velmora::ZipTool {

namespace fs = std::filesystem;

namespace {

ZipResult Failure(std::string inError)
{
    return {false, std::move(inError), {}};
}

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncryptedFlag = 1;
constexpr uint16_t kDataDescriptorFlag = 8;
constexpr uint16_t kUtf8NamesFlag = 0x0800;
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kLinkType = 0120000;

uint32_t ReadLittleEndian(const char* inBytes, size_t inCount)
{
    uint32_t value = 0;
    for (size_t i = 0; i < inCount; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(inBytes[i])) << (8 * i);
    return value;
}

void Put16(std::string& ioOut, uint32_t inValue)
{
    ioOut += static_cast<char>(inValue & 0xFF);
    ioOut += static_cast<char>((inValue >> 8) & 0xFF);
}

void Put32(std::string& ioOut, uint32_t inValue)
{
    Put16(ioOut, inValue & 0xFFFF);
    Put16(ioOut, inValue >> 16);
}

// One entry as the central directory lists it.
struct Entry
{
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;
    uint32_t externalAttributes = 0;

    bool IsDirectory() const { return !name.empty() && name.back() == '/'; }
    // The Unix mode sits in the high half of the external attributes.
    bool IsLink() const { return ((externalAttributes >> 16) & kTypeMask) == kLinkType; }
};

bool ReadAt(std::istream& ioArchive, std::streamoff inOffset, char* outBytes, size_t inCount)
{
    ioArchive.clear();
    ioArchive.seekg(inOffset);
    ioArchive.read(outBytes, static_cast<std::streamsize>(inCount));
    const bool whole = static_cast<size_t>(ioArchive.gcount()) == inCount;
    ioArchive.clear();
    return whole;
}

// The central directory, read from the end-of-directory record that closes the archive (its
// comment reaches the last byte). ZIP64 and archives spread over several disks are refused: our
// archives never need them, and their size fields would be trusted unchecked.
ZipResult ReadDirectory(std::istream& ioArchive, const ExtractLimits& inLimits, std::vector<Entry>& outEntries,
                        std::streamoff& outDirectoryStart)
{
    ioArchive.clear();
    ioArchive.seekg(0, std::ios::end);
    const std::streamoff size = ioArchive.tellg();
    if (size < static_cast<std::streamoff>(kEndRecordSize))
        return Failure("Not a ZIP archive");
    const std::streamoff tailSize = std::min<std::streamoff>(size, 65'535 + kEndRecordSize);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    if (!ReadAt(ioArchive, size - tailSize, tail.data(), tail.size()))
        return Failure("Cannot read the archive");
    size_t end = std::string::npos;
    for (size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;)
        if (ReadLittleEndian(&tail[at], 4) == kEndSignature &&
            at + kEndRecordSize + ReadLittleEndian(&tail[at + 20], 2) == tail.size())
        {
            end = at;
            break;
        }
    if (end == std::string::npos)
        return Failure("Not a ZIP archive");
    const char* record = &tail[end];
    const uint32_t disk = ReadLittleEndian(record + 4, 2);
    const uint32_t directoryDisk = ReadLittleEndian(record + 6, 2);
    const uint32_t onDisk = ReadLittleEndian(record + 8, 2);
    const uint32_t count = ReadLittleEndian(record + 10, 2);
    const uint32_t directorySize = ReadLittleEndian(record + 12, 4);
    const uint32_t directoryOffset = ReadLittleEndian(record + 16, 4);
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF ||
        (end >= 20 && ReadLittleEndian(&tail[end - 20], 4) == kZip64LocatorSignature))
        return Failure("ZIP64 archives are not read");
    if (disk != 0 || directoryDisk != 0 || onDisk != count)
        return Failure("Archives over several disks are not read");
    if (count > inLimits.maxEntries)
        return Failure("More than " + std::to_string(inLimits.maxEntries) + " entries");
    const std::streamoff endOffset = size - tailSize + static_cast<std::streamoff>(end);
    if (static_cast<std::streamoff>(directoryOffset) + directorySize > endOffset)
        return Failure("Damaged central directory");

    std::string directory(directorySize, '\0');
    if (!ReadAt(ioArchive, directoryOffset, directory.data(), directory.size()))
        return Failure("Damaged central directory");
    size_t at = 0;
    for (uint32_t index = 0; index < count; ++index)
    {
        if (directory.size() - at < kCentralHeaderSize || ReadLittleEndian(&directory[at], 4) != kCentralSignature)
            return Failure("Damaged central directory");
        const char* header = &directory[at];
        Entry entry;
        entry.flags = static_cast<uint16_t>(ReadLittleEndian(header + 8, 2));
        entry.method = static_cast<uint16_t>(ReadLittleEndian(header + 10, 2));
        entry.crc = ReadLittleEndian(header + 16, 4);
        entry.compressedSize = ReadLittleEndian(header + 20, 4);
        entry.size = ReadLittleEndian(header + 24, 4);
        const size_t nameSize = ReadLittleEndian(header + 28, 2);
        const size_t extraSize = ReadLittleEndian(header + 30, 2);
        const size_t commentSize = ReadLittleEndian(header + 32, 2);
        entry.externalAttributes = ReadLittleEndian(header + 38, 4);
        entry.localOffset = ReadLittleEndian(header + 42, 4);
        if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localOffset == 0xFFFFFFFF)
            return Failure("ZIP64 archives are not read");
        if (directory.size() - at - kCentralHeaderSize < nameSize + extraSize + commentSize)
            return Failure("Damaged central directory");
        entry.name = directory.substr(at + kCentralHeaderSize, nameSize);
        at += kCentralHeaderSize + nameSize + extraSize + commentSize;
        outEntries.push_back(std::move(entry));
    }
    outDirectoryStart = directoryOffset;
    return {true, {}, {}};
}

// The file an entry name stands for: "a/./b", "a//b" and "a/b/" are all "a/b".
std::string TargetKey(const std::string& inName)
{
    std::string key = fs::path(inName).lexically_normal().generic_string();
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

// Where an entry lies in the archive: its local record and its data.
struct Span
{
    std::streamoff start = 0;
    std::streamoff end = 0;
    const std::string* name = nullptr;
};

// No two entries may share bytes: entries that quote one another's records unpack one small
// compressed kernel again and again.
ZipResult CheckSpans(std::vector<Span>& ioSpans)
{
    std::sort(ioSpans.begin(), ioSpans.end(), [](const Span& inA, const Span& inB) { return inA.start < inB.start; });
    for (size_t index = 1; index < ioSpans.size(); ++index)
        if (ioSpans[index].start < ioSpans[index - 1].end)
            return Failure("Entries share their data: " + *ioSpans[index - 1].name + " and " + *ioSpans[index].name);
    return {true, {}, {}};
}

// Every entry is checked before anything is written.
ZipResult CheckEntries(std::istream& ioArchive, std::vector<Entry>& ioEntries, std::streamoff inDirectoryStart,
                       const ExtractLimits& inLimits)
{
    uint64_t total = 0;
    // A later entry of the same name would replace what an earlier one wrote.
    std::set<std::string> targets;
    std::vector<Span> spans;
    spans.reserve(ioEntries.size());
    for (Entry& entry : ioEntries)
    {
        const std::string& name = entry.name;
        if (!IsSafeEntryName(name))
            return Failure("Unsafe entry name: " + name);
        if (!targets.insert(TargetKey(name)).second)
            return Failure("Duplicate entry: " + name);
        if (entry.IsLink())
            return Failure("Link entry: " + name);
        if ((entry.flags & kEncryptedFlag) != 0)
            return Failure("Encrypted entry: " + name);
        if (entry.method != kStored && entry.method != kDeflated)
            return Failure("Unsupported compression in entry: " + name);
        if (entry.method == kStored && entry.compressedSize != entry.size)
            return Failure("Sizes disagree for entry: " + name);
        total += entry.size;
        if (total > inLimits.maxTotalSize)
            return Failure("More than " + std::to_string(inLimits.maxTotalSize) + " bytes");

        // The local record is where the data is: it must be the one the directory describes.
        std::array<char, kLocalHeaderSize> local{};
        if (!ReadAt(ioArchive, entry.localOffset, local.data(), local.size()) ||
            ReadLittleEndian(local.data(), 4) != kLocalSignature)
            return Failure("Entry missing from the archive: " + name);
        const size_t nameSize = ReadLittleEndian(&local[26], 2);
        const size_t extraSize = ReadLittleEndian(&local[28], 2);
        std::string localName(nameSize, '\0');
        if (!ReadAt(ioArchive, entry.localOffset + static_cast<std::streamoff>(kLocalHeaderSize), localName.data(),
                    nameSize) ||
            localName != name)
            return Failure("Entry names disagree: " + name);
        if (ReadLittleEndian(&local[8], 2) != entry.method ||
            ((entry.flags & kDataDescriptorFlag) == 0 &&
             (ReadLittleEndian(&local[14], 4) != entry.crc || ReadLittleEndian(&local[18], 4) != entry.compressedSize ||
              ReadLittleEndian(&local[22], 4) != entry.size)))
            return Failure("Sizes disagree for entry: " + name);
        // The data must lie before the central directory; the offset is kept for the unpacking.
        const std::streamoff data = static_cast<std::streamoff>(entry.localOffset) +
                                    static_cast<std::streamoff>(kLocalHeaderSize + nameSize + extraSize);
        if (data + entry.compressedSize > inDirectoryStart)
            return Failure("Damaged entry: " + name);
        spans.push_back({static_cast<std::streamoff>(entry.localOffset), data + entry.compressedSize, &name});
        entry.localOffset = static_cast<uint32_t>(data);
    }
    return CheckSpans(spans);
}

std::string TrimSeparators(std::string inName)
{
    while (!inName.empty() && (inName.back() == '/' || inName.back() == '\\'))
        inName.pop_back();
    return inName;
}

// Unpacks one entry's data (its offset already that of the data) into the file: never more than
// the entry declares, and its check sum must match.
ZipResult UnpackData(std::istream& ioArchive, const Entry& inEntry, std::ofstream& ioOutput)
{
    std::array<char, 64 * 1024> input{};
    std::array<char, 64 * 1024> output{};
    ioArchive.clear();
    ioArchive.seekg(inEntry.localOffset);
    uint64_t left = inEntry.compressedSize;
    uint64_t written = 0;
    uLong crc = crc32(0, nullptr, 0);
    const auto emit = [&](const char* inBytes, size_t inCount) -> bool
    {
        written += inCount;
        if (written > inEntry.size)
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(inBytes), static_cast<uInt>(inCount));
        ioOutput.write(inBytes, static_cast<std::streamsize>(inCount));
        return true;
    };
    const std::string& name = inEntry.name;
    if (inEntry.method == kStored)
    {
        while (left > 0)
        {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, input.size()));
            ioArchive.read(input.data(), static_cast<std::streamsize>(want));
            if (static_cast<size_t>(ioArchive.gcount()) != want)
                return Failure("Damaged entry: " + name);
            if (!emit(input.data(), want))
                return Failure("More data than declared in entry: " + name);
            left -= want;
        }
    }
    else
    {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return Failure("Cannot unpack entry: " + name);
        int status = Z_OK;
        while (status != Z_STREAM_END)
        {
            if (stream.avail_in == 0)
            {
                if (left == 0)
                    break;
                const size_t want = static_cast<size_t>(std::min<uint64_t>(left, input.size()));
                ioArchive.read(input.data(), static_cast<std::streamsize>(want));
                if (static_cast<size_t>(ioArchive.gcount()) != want)
                    break;
                left -= want;
                stream.next_in = reinterpret_cast<Bytef*>(input.data());
                stream.avail_in = static_cast<uInt>(want);
            }
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                break;
            if (!emit(output.data(), output.size() - stream.avail_out))
            {
                inflateEnd(&stream);
                return Failure("More data than declared in entry: " + name);
            }
        }
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            return Failure("Damaged entry: " + name);
    }
    if (written != inEntry.size || crc != inEntry.crc)
        return Failure("Damaged entry: " + name);
    return {true, {}, {}};
}

ZipResult Unpack(std::istream& ioArchive, const std::vector<Entry>& inEntries, const fs::path& inRoot)
{
    for (const Entry& entry : inEntries)
    {
        const fs::path target = (inRoot / fs::path(entry.name).relative_path()).lexically_normal();
        const fs::path folder = entry.IsDirectory() ? target : target.parent_path();
        // Checked before any folder is made, as a link already in the destination could lead out.
        if (!IsPathInside(fs::weakly_canonical(target), inRoot, Containment::kBelowOrSame) ||
            !IsPathInside(fs::weakly_canonical(folder), inRoot, Containment::kBelowOrSame))
            return Failure("Entry outside the destination: " + entry.name);
        fs::create_directories(folder);
        if (!IsPathInside(fs::canonical(folder), inRoot, Containment::kBelowOrSame))
            return Failure("Entry outside the destination: " + entry.name);
        if (entry.IsDirectory())
            continue;
        // A link where the file goes would be written through.
        if (fs::is_symlink(fs::symlink_status(target)))
            return Failure("Entry outside the destination: " + entry.name);
        std::ofstream output(target, std::ios::binary | std::ios::trunc);
        if (!output)
            return Failure("Cannot write " + target.string());
        if (ZipResult result = UnpackData(ioArchive, entry, output); !result)
            return result;
        output.close();
        if (!output)
            return Failure("Cannot write " + target.string());
    }
    return {true, {}, {}};
}

// The MS-DOS time and date of a file's last change, in local time; 1980-01-01 for older or
// unreadable times.
std::pair<uint16_t, uint16_t> DosTime(const fs::path& inPath)
{
    std::error_code error;
    const auto changed = fs::last_write_time(inPath, error);
    std::tm local{};
    if (!error)
    {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(changed));
        if (::localtime_r(&seconds, &local) == nullptr)
            local = {};
    }
    if (error || local.tm_year < 80)
        return {0, 0x21};
    const auto time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    const auto date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

// One entry as written: its record fields for the central directory.
struct Written
{
    std::string name;
    uint16_t method = kStored;
    uint16_t time = 0;
    uint16_t date = 0x21;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t mode = 0;
};

// The fields both records of an entry share, from the version needed to the name's length.
void PutEntryFields(std::string& ioOut, const Written& inEntry)
{
    Put16(ioOut, 20);
    Put16(ioOut, kUtf8NamesFlag);
    Put16(ioOut, inEntry.method);
    Put16(ioOut, inEntry.time);
    Put16(ioOut, inEntry.date);
    Put32(ioOut, inEntry.crc);
    Put32(ioOut, inEntry.compressedSize);
    Put32(ioOut, inEntry.size);
    Put16(ioOut, static_cast<uint32_t>(inEntry.name.size()));
}

std::string LocalHeader(const Written& inEntry)
{
    std::string header;
    Put32(header, kLocalSignature);
    PutEntryFields(header, inEntry);
    Put16(header, 0); // no extra field
    header += inEntry.name;
    return header;
}

constexpr uint64_t kLargest = 0xFFFFFFFEu;

// Deflates the file after its local header, then writes the header again with the sizes.
ZipResult WriteFile(std::ofstream& ioOutput, const fs::path& inFile, Written& ioEntry)
{
    std::ifstream input(inFile, std::ios::binary);
    if (!input)
        return Failure("Cannot read " + inFile.string());
    const std::streamoff start = ioOutput.tellp();
    ioOutput << LocalHeader(ioEntry);
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Failure("Cannot compress " + inFile.string());
    std::array<char, 64 * 1024> in{};
    std::array<char, 64 * 1024> out{};
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0;
    uint64_t compressed = 0;
    int flush = Z_NO_FLUSH;
    int status = Z_OK;
    do
    {
        input.read(in.data(), static_cast<std::streamsize>(in.size()));
        const auto got = static_cast<size_t>(input.gcount());
        if (input.bad())
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(got));
        size += got;
        flush = input.eof() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(got);
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            const size_t made = out.size() - stream.avail_out;
            compressed += made;
            ioOutput.write(out.data(), static_cast<std::streamsize>(made));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    if (status != Z_STREAM_END || input.bad())
        return Failure("Cannot compress " + inFile.string());
    if (size > kLargest || compressed > kLargest)
        return Failure(inFile.string() + " is too large for a ZIP archive");
    ioEntry.crc = static_cast<uint32_t>(crc);
    ioEntry.size = static_cast<uint32_t>(size);
    ioEntry.compressedSize = static_cast<uint32_t>(compressed);
    const std::streamoff end = ioOutput.tellp();
    ioOutput.seekp(start);
    ioOutput << LocalHeader(ioEntry);
    ioOutput.seekp(end);
    return {true, {}, {}};
}

} // namespace

bool IsSafeEntryName(std::string_view inName) noexcept
{
    if (inName.empty() || inName.front() == '/')
        return false;
    if (inName.size() >= 2 && inName[1] == ':')
        return false; // a drive
    size_t start = 0;
    while (start <= inName.size())
    {
        const size_t end = std::min(inName.find('/', start), inName.size());
        const std::string_view component = inName.substr(start, end - start);
        if (component == "..")
            return false;
        start = end + 1;
    }
    return std::none_of(inName.begin(), inName.end(),
                        [](char inChar)
                        {
                            const auto c = static_cast<unsigned char>(inChar);
                            return c == '\\' || c < 0x20 || c == 0x7F;
                        });
}

ZipResult ExtractArchive(const fs::path& inArchive, const fs::path& inDestination, const ExtractLimits& inLimits)
{
    std::ifstream input(inArchive, std::ios::binary);
    if (!input)
        return Failure("Cannot open " + inArchive.string());
    return ExtractArchive(input, inDestination, inLimits);
}

ZipResult ExtractArchive(std::istream& ioArchive, const fs::path& inDestination, const ExtractLimits& inLimits)
{
    try
    {
        std::vector<Entry> entries;
        std::streamoff directoryStart = 0;
        if (ZipResult directory = ReadDirectory(ioArchive, inLimits, entries, directoryStart); !directory)
            return directory;
        if (ZipResult checked = CheckEntries(ioArchive, entries, directoryStart, inLimits); !checked)
            return checked;
        fs::create_directories(inDestination);
        ZipResult result = Unpack(ioArchive, entries, fs::canonical(inDestination));
        if (result && !entries.empty())
        {
            // The first entry in byte order, as the caller names the unpacked folder after it.
            const auto first = std::min_element(entries.begin(), entries.end(),
                                                [](const Entry& inA, const Entry& inB) { return inA.name < inB.name; });
            result.firstEntry = TrimSeparators(first->name);
        }
        return result;
    }
    catch (const std::exception& error)
    {
        return Failure(error.what());
    }
}

ZipResult WriteFolderToArchive(const fs::path& inFolder, const fs::path& inArchive, const std::string& inRootName)
{
    ZipResult result{true, {}, {}};
    try
    {
        // Sorted, so the same folder gives the same archive.
        std::vector<fs::directory_entry> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(inFolder))
            if (!entry.is_symlink() && (entry.is_regular_file() || entry.is_directory()))
                entries.push_back(entry);
        std::sort(entries.begin(), entries.end());
        if (entries.size() >= 0xFFFF)
            return Failure("Too many files for a ZIP archive: " + inFolder.string());
        std::ofstream output(inArchive, std::ios::binary | std::ios::trunc);
        if (!output)
            return Failure("Cannot write " + inArchive.string());
        std::vector<Written> written;
        // The root folder is an entry of its own, first: readers name the unpacked folder after it.
        if (!inRootName.empty())
        {
            Written root;
            root.name = inRootName + "/";
            root.mode = 040755;
            std::tie(root.time, root.date) = DosTime(inFolder);
            output << LocalHeader(root);
            written.push_back(std::move(root));
        }
        for (const fs::directory_entry& entry : entries)
        {
            if (!result)
                break;
            const std::string relative = entry.path().lexically_relative(inFolder).generic_string();
            Written record;
            record.name = inRootName.empty() ? relative : inRootName + "/" + relative;
            std::tie(record.time, record.date) = DosTime(entry.path());
            const auto offset = static_cast<uint64_t>(output.tellp());
            if (offset > kLargest)
                result = Failure("Too much data for a ZIP archive: " + inFolder.string());
            record.offset = static_cast<uint32_t>(offset);
            if (entry.is_directory())
            {
                record.name += '/';
                record.mode = 040755;
                output << LocalHeader(record);
            }
            else
            {
                record.method = kDeflated;
                record.mode = 0100644;
                if (result)
                    result = WriteFile(output, entry.path(), record);
            }
            written.push_back(std::move(record));
        }
        const auto directoryStart = static_cast<uint64_t>(output.tellp());
        std::string directory;
        for (const Written& record : written)
        {
            Put32(directory, kCentralSignature);
            Put16(directory, (3 << 8) | 20); // made by Unix
            PutEntryFields(directory, record);
            Put16(directory, 0); // no extra field
            Put16(directory, 0); // no comment
            Put16(directory, 0); // disk 0
            Put16(directory, 0); // no internal attributes
            Put32(directory, (record.mode << 16) | (record.name.back() == '/' ? 0x10u : 0u));
            Put32(directory, record.offset);
            directory += record.name;
        }
        const size_t directorySize = directory.size();
        if (result && (directoryStart > kLargest || directorySize > kLargest - directoryStart))
            result = Failure("Too much data for a ZIP archive: " + inFolder.string());
        Put32(directory, kEndSignature);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, static_cast<uint32_t>(written.size()));
        Put16(directory, static_cast<uint32_t>(written.size()));
        Put32(directory, static_cast<uint32_t>(directorySize));
        Put32(directory, static_cast<uint32_t>(directoryStart));
        Put16(directory, 0);
        output << directory;
        output.close();
        if (result && !output)
            result = Failure("Cannot write " + inArchive.string());
    }
    catch (const std::exception& error)
    {
        result = Failure(error.what());
    }
    if (!result)
    {
        std::error_code ignored;
        fs::remove(inArchive, ignored);
    }
    return result;
}

} // namespace Velmora::ZipTool
