#include "Params/ISamplesManager.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kSignature = "serialization::archive";
constexpr uint64_t kLibraryVersion = 10;
constexpr uint8_t kBigEndianFlag = 0x40;

// Integers as the portable binary archive writes them: 0 as one zero byte; otherwise a size byte
// (the count of magnitude bytes, negated for a negative value), then the magnitude, least
// significant byte first.
void WritePortableInteger(std::string& ioBytes, int64_t inValue)
{
    if (inValue == 0)
    {
        ioBytes.push_back('\0');
        return;
    }
    const bool negative = inValue < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(inValue) : static_cast<uint64_t>(inValue);
    std::string digits;
    while (magnitude != 0)
    {
        digits.push_back(static_cast<char>(magnitude & 0xFF));
        magnitude >>= 8;
    }
    const auto size = static_cast<int8_t>(digits.size());
    ioBytes.push_back(static_cast<char>(negative ? -size : size));
    ioBytes += digits;
}

// The archive's own failures, told apart from other exceptions in the log.
struct ArchiveError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class ArchiveReader
{
public:
    explicit ArchiveReader(std::string_view inBytes) noexcept : mBytes(inBytes) {}

    uint8_t ReadByte()
    {
        if (mPosition >= mBytes.size())
            throw ArchiveError("input stream error");
        return static_cast<uint8_t>(mBytes[mPosition++]);
    }

    int64_t ReadInteger(size_t inMaxBytes)
    {
        const auto size = static_cast<int8_t>(ReadByte());
        if (size == 0)
            return 0;
        const bool negative = size < 0;
        const size_t count = negative ? static_cast<size_t>(-static_cast<int>(size)) : static_cast<size_t>(size);
        if (count > inMaxBytes)
            throw ArchiveError("integer cannot be represented");
        uint8_t digits[8] = {};
        for (size_t i = 0; i < count; ++i)
            digits[i] = ReadByte();
        if (mReversed)
            std::reverse(digits, digits + count);
        uint64_t magnitude = 0;
        for (size_t i = count; i-- > 0;)
            magnitude = (magnitude << 8) | digits[i];
        return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }

    void ReadHeader()
    {
        const int64_t length = ReadInteger(8);
        std::string signature;
        for (int64_t i = 0; i < length && signature.size() <= kSignature.size(); ++i)
            signature.push_back(static_cast<char>(ReadByte()));
        if (signature != kSignature)
            throw ArchiveError("invalid signature");
        if (static_cast<uint64_t>(ReadInteger(2)) > kLibraryVersion)
            throw ArchiveError("unsupported version");
        mReversed = (ReadByte() & kBigEndianFlag) != 0;
    }

private:
    std::string_view mBytes;
    size_t mPosition = 0;
    bool mReversed = false;
};

} // namespace

std::string GetSampleStatusText(unsigned inStatus)
{
    static constexpr std::string_view kTexts[] = {"Success",
                                                  "Internal error",
                                                  "Indexer not found",
                                                  "Path not found in indexer",
                                                  "Path doesn't exist on filesystem",
                                                  "Invalid folder path format",
                                                  "File not found on filesystem",
                                                  "Invalid filename format",
                                                  "Invalid node dependency",
                                                  "Empty sample",
                                                  "Path to sample file is too long"};
    return inStatus < std::size(kTexts) ? std::string(kTexts[inStatus]) : std::string();
}

ISamplesManager::~ISamplesManager()
{
    // A listener may erase itself while told.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->SamplesManagerDeleted(this);
    mListeners.clear();
}

std::string ISamplesManager::SerializeAudioSample(const AudioSample& inData)
{
    std::string bytes;
    WritePortableInteger(bytes, static_cast<int64_t>(kSignature.size()));
    bytes += kSignature;
    WritePortableInteger(bytes, kLibraryVersion);
    bytes.push_back('\0');          // flags
    WritePortableInteger(bytes, 0); // tracking
    WritePortableInteger(bytes, 0); // class version
    bytes.append(inData.mPath.data(), inData.mPath.size());
    WritePortableInteger(bytes, inData.mPathLength);
    WritePortableInteger(bytes, inData.mState);
    WritePortableInteger(bytes, inData.mRootIndex);
    return bytes;
}

ISamplesManager::AudioSample ISamplesManager::DeserializeAudioSample(std::string_view inBytes)
{
    AudioSample sample = EmptyAudioSample();
    if (inBytes.empty())
        return sample;
    try
    {
        ArchiveReader reader(inBytes);
        reader.ReadHeader();
        reader.ReadInteger(1); // tracking
        reader.ReadInteger(1); // class version
        for (char& byte : sample.mPath)
            byte = static_cast<char>(reader.ReadByte());
        // The length bounds every reading of the text: never beyond the buffer's terminator.
        const int64_t length = reader.ReadInteger(8);
        sample.mPathLength = std::clamp<int64_t>(length, 0, AudioSample::kMaxTextLength);
        sample.mState = static_cast<int32_t>(reader.ReadInteger(4));
        sample.mRootIndex = static_cast<int32_t>(reader.ReadInteger(4));
    }
    catch (const ArchiveError& e)
    {
        VLOG("parameters", CLog::kError,
             "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", e.what());
    }
    catch (const std::exception& e)
    {
        VLOG("parameters", CLog::kError,
             "[AudioSample]: Unable to deserialize audio sample data with error : ", e.what());
    }
    catch (...)
    {
        VLOG("parameters", CLog::kError, "[AudioSample]: Unable to deserialize audio sample data");
    }
    return sample;
}

} // namespace Velmora::WrapperLib
