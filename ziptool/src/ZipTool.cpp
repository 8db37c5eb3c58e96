#include "ziptool/src/ZipTool.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace Velmora::ZipTool
{

namespace fs = std::filesystem;

namespace
{

ZipResult Failure(std::string inError)
{
    return {false, std::move(inError), {}};
}

// The central directory record keeps the Unix mode in the high half of its external attributes.
bool IsLink(const Poco::Zip::ZipFileInfo& inInfo)
{
    const std::string header = inInfo.createHeader();
    constexpr size_t kExternalAttributes = 38;
    if (header.size() < kExternalAttributes + 4)
        return false;
    uint32_t attributes = 0;
    for (size_t i = 0; i < 4; ++i)
        attributes |= static_cast<uint32_t>(static_cast<unsigned char>(header[kExternalAttributes + i])) << (8 * i);
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kLink = 0120000;
    return ((attributes >> 16) & kTypeMask) == kLink;
}

// Whole components: the target is the root itself or lies below it.
bool IsInside(const fs::path& inTarget, const fs::path& inRoot)
{
    auto target = inTarget.begin();
    for (auto root = inRoot.begin(); root != inRoot.end(); ++root, ++target)
    {
        if (root->empty() && std::next(root) == inRoot.end())
            break; // a trailing separator
        if (target == inTarget.end() || *target != *root)
            return false;
    }
    return true;
}

std::string TrimSeparators(std::string inName)
{
    while (!inName.empty() && (inName.back() == '/' || inName.back() == '\\'))
        inName.pop_back();
    return inName;
}

uint32_t ReadLittleEndian(const char* inBytes, size_t inCount)
{
    uint32_t value = 0;
    for (size_t i = 0; i < inCount; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(inBytes[i])) << (8 * i);
    return value;
}

// Walks the records in the order the ZIP reader will meet them, before it does. An archive must end
// with its end-of-directory record ("PK\5\6" within the last 64 KiB + 22 bytes); ZIP64 records are
// refused, as the reader sizes a buffer from their length field unchecked (our archives never need
// them: the caps are far below the classic format's limits). Behind an entry whose sizes follow its
// data the walk goes on after the data descriptor, where the reader goes on too.
ZipResult CheckRecords(std::istream& ioArchive)
{
    ioArchive.seekg(0, std::ios::end);
    const std::streamoff size = ioArchive.tellg();
    if (size < 22)
        return Failure("Not a ZIP archive");
    const std::streamoff tail = std::min<std::streamoff>(size, 65'535 + 22);
    std::string text(static_cast<size_t>(tail), '\0');
    ioArchive.seekg(size - tail);
    ioArchive.read(text.data(), tail);
    ioArchive.clear();
    if (text.find(std::string("PK\5\6", 4)) == std::string::npos)
        return Failure("Not a ZIP archive");

    // After an unknown header the reader searches from behind it for "PK" and a known pair, once
    // in a row; a second unknown header ends its reading.
    const auto resync = [&](std::streamoff inFrom) -> std::streamoff
    {
        std::string rest(static_cast<size_t>(std::max<std::streamoff>(size - inFrom, 0)), '\0');
        ioArchive.seekg(inFrom);
        ioArchive.read(rest.data(), static_cast<std::streamsize>(rest.size()));
        ioArchive.clear();
        for (size_t at = rest.find("PK"); at != std::string::npos && at + 4 <= rest.size();
             at = rest.find("PK", at + 1))
        {
            const uint32_t pair = ReadLittleEndian(&rest[at + 2], 2);
            if (pair == 0x0403 || pair == 0x0605 || pair == 0x0201 || pair == 0x0807)
                return inFrom + static_cast<std::streamoff>(at);
        }
        return -1;
    };
    // The first "PK\7\8" at or after inFrom, as the reader searches for a data descriptor; -1 when
    // there is none. Read in slices, so a large archive is never read whole.
    const auto findDescriptor = [&](std::streamoff inFrom) -> std::streamoff
    {
        const std::string signature("PK\7\x08", 4);
        std::string slice(64 * 1024, '\0');
        for (std::streamoff at = inFrom; at < size; at += static_cast<std::streamoff>(slice.size() - 3))
        {
            ioArchive.seekg(at);
            ioArchive.read(slice.data(), static_cast<std::streamsize>(slice.size()));
            const auto got = static_cast<size_t>(ioArchive.gcount());
            ioArchive.clear();
            const size_t found = std::string_view(slice.data(), got).find(signature);
            if (found != std::string_view::npos)
                return at + static_cast<std::streamoff>(found);
            if (got < slice.size())
                break;
        }
        return -1;
    };
    std::streamoff position = 0;
    bool synced = false;
    std::array<char, 46> header{};
    while (position >= 0 && position + 4 <= size)
    {
        ioArchive.seekg(position);
        const std::streamsize want = static_cast<std::streamsize>(std::min<std::streamoff>(46, size - position));
        header.fill('\0');
        ioArchive.read(header.data(), want);
        ioArchive.clear();
        const uint32_t signature = ReadLittleEndian(header.data(), 4);
        if (signature == 0x06064b50 || signature == 0x07064b50)
            return Failure("ZIP64 archives are not read");
        if (signature == 0x04034b50)
        {
            const uint32_t compressed = ReadLittleEndian(&header[18], 4);
            if (compressed == 0xFFFFFFFF || ReadLittleEndian(&header[22], 4) == 0xFFFFFFFF)
                return Failure("ZIP64 archives are not read");
            const std::streamoff data = position + 30 + ReadLittleEndian(&header[26], 2) + ReadLittleEndian(&header[28], 2);
            if ((ReadLittleEndian(&header[6], 2) & 8) != 0)
            {
                // The sizes follow the data, in a descriptor of signature, check sum and two sizes.
                const std::streamoff descriptor = findDescriptor(data);
                if (descriptor < 0)
                    break; // the reader fails on the entry
                position = descriptor + 16;
            }
            else
                position = data + compressed;
        }
        else if (signature == 0x02014b50)
            position += 46 + ReadLittleEndian(&header[28], 2) + ReadLittleEndian(&header[30], 2) +
                        ReadLittleEndian(&header[32], 2);
        else if (signature == 0x06054b50)
            position += 22 + ReadLittleEndian(&header[20], 2);
        else if (!synced)
        {
            position = resync(position + 4);
            synced = true;
            continue;
        }
        else
            break;
        synced = false;
    }
    ioArchive.seekg(0);
    return {true, {}, {}};
}

ZipResult CheckEntries(const Poco::Zip::ZipArchive& inArchive, const ExtractLimits& inLimits)
{
    size_t count = 0;
    uint64_t total = 0;
    for (auto info = inArchive.fileInfoBegin(); info != inArchive.fileInfoEnd(); ++info)
    {
        const std::string& name = info->second.getFileName();
        if (!IsSafeEntryName(name))
            return Failure("Unsafe entry name: " + name);
        if (IsLink(info->second))
            return Failure("Link entry: " + name);
        if (info->second.isEncrypted())
            return Failure("Encrypted entry: " + name);
        if (++count > inLimits.maxEntries)
            return Failure("More than " + std::to_string(inLimits.maxEntries) + " entries");
        total += info->second.getUncompressedSize();
        if (total > inLimits.maxTotalSize)
            return Failure("More than " + std::to_string(inLimits.maxTotalSize) + " bytes");
    }
    // The local records are what gets unpacked: each must be one the directory listed.
    for (auto header = inArchive.headerBegin(); header != inArchive.headerEnd(); ++header)
    {
        const std::string& name = header->second.getFileName();
        if (!IsSafeEntryName(name) || header->second.isEncrypted())
            return Failure("Unsafe entry: " + name);
        const auto info = std::find_if(inArchive.fileInfoBegin(), inArchive.fileInfoEnd(),
                                       [&](const auto& inInfo) { return inInfo.second.getFileName() == name; });
        if (info == inArchive.fileInfoEnd())
            return Failure("Entry missing from the central directory: " + name);
        if (header->second.getUncompressedSize() != info->second.getUncompressedSize())
            return Failure("Sizes disagree for entry: " + name);
    }
    return {true, {}, {}};
}

ZipResult Unpack(std::istream& ioArchive, const Poco::Zip::ZipArchive& inArchive, const fs::path& inRoot)
{
    std::array<char, 64 * 1024> buffer{};
    for (auto header = inArchive.headerBegin(); header != inArchive.headerEnd(); ++header)
    {
        const Poco::Zip::ZipLocalFileHeader& entry = header->second;
        const fs::path target = (inRoot / fs::path(entry.getFileName()).relative_path()).lexically_normal();
        const fs::path folder = entry.isDirectory() ? target : target.parent_path();
        // Checked before any folder is made, as a link already in the destination could lead out.
        if (!IsInside(fs::weakly_canonical(target), inRoot) || !IsInside(fs::weakly_canonical(folder), inRoot))
            return Failure("Entry outside the destination: " + entry.getFileName());
        fs::create_directories(folder);
        if (!IsInside(fs::canonical(folder), inRoot))
            return Failure("Entry outside the destination: " + entry.getFileName());
        if (entry.isDirectory())
            continue;
        const uint64_t declared = entry.getUncompressedSize();
        Poco::Zip::ZipInputStream input(ioArchive, entry, true);
        std::ofstream output(target, std::ios::binary | std::ios::trunc);
        if (!output)
            return Failure("Cannot write " + target.string());
        uint64_t written = 0;
        while (input)
        {
            input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<uint64_t>(input.gcount());
            written += got;
            if (written > declared)
                return Failure("More data than declared in entry: " + entry.getFileName());
            output.write(buffer.data(), static_cast<std::streamsize>(got));
        }
        if (input.bad() || written != declared)
            return Failure("Damaged entry: " + entry.getFileName());
        output.close();
        if (!output)
            return Failure("Cannot write " + target.string());
    }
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
        if (ZipResult records = CheckRecords(ioArchive); !records)
            return records;
        const Poco::Zip::ZipArchive archive(ioArchive);
        ZipResult checked = CheckEntries(archive, inLimits);
        if (!checked)
            return checked;
        fs::create_directories(inDestination);
        ioArchive.clear();
        ZipResult result = Unpack(ioArchive, archive, fs::canonical(inDestination));
        if (result && archive.headerBegin() != archive.headerEnd())
            result.firstEntry = TrimSeparators(archive.headerBegin()->first);
        return result;
    }
    catch (const Poco::Exception& error)
    {
        return Failure(error.displayText());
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
        std::ofstream output(inArchive, std::ios::binary | std::ios::trunc);
        if (!output)
            return Failure("Cannot write " + inArchive.string());
        Poco::Zip::Compress zip(output, true);
        for (const fs::directory_entry& entry : entries)
        {
            const std::string relative = entry.path().lexically_relative(inFolder).generic_string();
            const std::string name = inRootName.empty() ? relative : inRootName + "/" + relative;
            if (entry.is_directory())
                zip.addDirectory(Poco::Path(name + "/", Poco::Path::PATH_UNIX), Poco::DateTime());
            else
                zip.addFile(Poco::Path(entry.path().string(), Poco::Path::PATH_UNIX),
                            Poco::Path(name, Poco::Path::PATH_UNIX), Poco::Zip::ZipCommon::CM_DEFLATE,
                            Poco::Zip::ZipCommon::CL_MAXIMUM);
        }
        zip.close();
        output.close();
        if (!output)
            result = Failure("Cannot write " + inArchive.string());
    }
    catch (const Poco::Exception& error)
    {
        result = Failure(error.displayText());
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
