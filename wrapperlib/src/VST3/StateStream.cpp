#include "VST3/StateStream.h"

#include "VST3/ControllerConstants.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <limits>
#include <string>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr uint32_t FourCharCode(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

constexpr uint32_t kWrapperHeaderCode = FourCharCode('V', 's', 't', 'W');
constexpr uint32_t kChunkCode = FourCharCode('C', 'c', 'n', 'K');
constexpr uint32_t kOpaqueBankCode = FourCharCode('F', 'B', 'C', 'h');
constexpr uint32_t kProgramBankCode = FourCharCode('F', 'x', 'B', 'k');
// The wrapper header's own fields: its version and the bypass state.
constexpr uint32_t kWrapperHeaderMinSize = 8;
// After the bank's size field: kind, version, plug-in identifier, plug-in version, program count,
// current program and 124 reserved bytes.
constexpr size_t kBankFieldsSize = 6 * 4 + 124;
constexpr size_t kReadBlockSize = size_t{1} << 16;

// Reads big-endian fields, refusing any that run past the end.
class BigEndianReader
{
public:
    explicit BigEndianReader(std::span<const uint8_t> inBytes) : mBytes(inBytes) {}

    size_t Left() const noexcept { return mBytes.size() - mPosition; }
    bool ReadWord(uint32_t& outValue) noexcept
    {
        if (Left() < 4)
            return false;
        const uint8_t* p = mBytes.data() + mPosition;
        outValue = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        mPosition += 4;
        return true;
    }
    bool PeekWord(uint32_t& outValue) const noexcept
    {
        BigEndianReader copy(*this);
        return copy.ReadWord(outValue);
    }
    bool Skip(size_t inCount) noexcept
    {
        if (Left() < inCount)
            return false;
        mPosition += inCount;
        return true;
    }
    std::span<const uint8_t> Take(size_t inCount) noexcept
    {
        const std::span<const uint8_t> taken = mBytes.subspan(mPosition, inCount);
        mPosition += inCount;
        return taken;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mPosition = 0;
};

// The stream's bytes from its read position to its end, never more than arrive.
void ReadRest(IBStream& ioStream, std::vector<uint8_t>& outBytes)
{
    int64 start = 0;
    int64 end = 0;
    std::optional<int64> expected;
    if (ioStream.tell(&start) == kResultOk && ioStream.seek(0, IBStream::kIBSeekEnd, &end) == kResultOk)
    {
        ioStream.seek(start, IBStream::kIBSeekSet, nullptr);
        expected = std::max<int64>(end - start, 0);
    }
    // The size announced by seeking is not trusted for the allocation: bytes are taken as they come,
    // in as many reads as the stream gives them in; only a read that gives nothing ends it.
    for (;;)
    {
        const size_t want =
            expected ? std::min(kReadBlockSize, static_cast<size_t>(*expected) - outBytes.size()) : kReadBlockSize;
        if (want == 0)
            break;
        const size_t before = outBytes.size();
        outBytes.resize(before + want);
        int32 read = 0;
        const tresult result = ioStream.read(outBytes.data() + before, static_cast<int32>(want), &read);
        read = std::clamp<int32>(result == kResultOk ? read : 0, 0, static_cast<int32>(want));
        outBytes.resize(before + static_cast<size_t>(read));
        if (read == 0)
            break;
    }
    if (expected && outBytes.size() < static_cast<size_t>(*expected))
        VLOG("preset", CLog::kError, "error while reading in IBstream");
}

std::string_view AsText(std::span<const uint8_t> inBytes)
{
    return {reinterpret_cast<const char*>(inBytes.data()), inBytes.size()};
}

// Reads a whole record; the target changes only on success. False with the cause otherwise.
bool ParseArchive(std::span<const uint8_t> inBytes, JuceVelmoraLib::PresetData& ioTarget, std::string& outReason)
{
    try
    {
        JuceVelmoraLib::PresetData record;
        JuceVelmoraLib::ReadPresetArchive(AsText(inBytes), record);
        ioTarget = std::move(record);
        return true;
    }
    catch (const std::exception& e)
    {
        outReason = std::string("the archive could not be read (") + e.what() + ")";
    }
    catch (...)
    {
        outReason = "the archive could not be read";
    }
    return false;
}

// Finds and reads the archive in the bytes, as a plain archive or behind other bytes.
bool ReadArchiveIn(std::span<const uint8_t> inBytes, JuceVelmoraLib::PresetData& ioTarget, std::string& outReason)
{
    if (ParseArchive(inBytes, ioTarget, outReason))
        return true;
    // A stream that begins with the signature was the archive: what failed stays failed.
    if (AsText(inBytes).starts_with(TextArchiveSignature))
        return false;
    const std::vector<size_t> offsets = FindArchiveSignatures(inBytes);
    if (offsets.empty())
    {
        VLOG("preset", CLog::kError, "No VST3 State found in IBstream");
        outReason = "no archive in the stream";
        return false;
    }
    // A state saved behind an older one: the second archive is the newer.
    const size_t start = offsets.size() == 1 ? offsets[0] : offsets[1];
    return ParseArchive(inBytes.subspan(start), ioTarget, outReason);
}

bool IsStateDebugOn()
{
    return CLog::GetInstance().IsEnabled("state", CLog::kDebug);
}

std::string DumpPath(const std::string& inFileName)
{
    const std::string folder = Resources::GetInstance().GetUserDataFolder();
    return folder.empty() ? std::string() : folder + "/" + inFileName;
}

} // namespace

std::vector<size_t> FindArchiveSignatures(std::span<const uint8_t> inBytes)
{
    std::vector<size_t> offsets;
    const std::string_view text = AsText(inBytes);
    for (size_t at = text.find(TextArchiveSignature); at != std::string_view::npos;
         at = text.find(TextArchiveSignature, at + 1))
        offsets.push_back(at);
    return offsets;
}

Vst2State ReadVst2State(std::span<const uint8_t> inBytes)
{
    Vst2State state;
    BigEndianReader reader(inBytes);
    uint32_t code = 0;
    if (!reader.PeekWord(code) || (code != kWrapperHeaderCode && code != kChunkCode))
        return state;
    const auto malformed = [&](std::string inReason)
    {
        state.mKind = Vst2State::kMalformed;
        state.mReason = std::move(inReason);
        return state;
    };
    if (code == kWrapperHeaderCode)
    {
        reader.ReadWord(code);
        uint32_t headerSize = 0;
        if (!reader.ReadWord(headerSize) || headerSize < kWrapperHeaderMinSize || !reader.Skip(headerSize))
            return malformed("the VST2 wrapper header runs past the end");
        if (!reader.ReadWord(code) || code != kChunkCode)
            return malformed("the VST2 wrapper header holds no bank");
    }
    else
        reader.ReadWord(code);

    uint32_t bankSize = 0;
    uint32_t kind = 0;
    if (!reader.ReadWord(bankSize) || !reader.PeekWord(kind))
        return malformed("the VST2 bank is truncated");
    if (kind != kOpaqueBankCode && kind != kProgramBankCode)
    {
        // A 'CcnK' not followed by a bank kind: with no wrapper header these are not ours.
        if (inBytes.size() >= 4 && AsText(inBytes.first(4)) == "VstW")
            return malformed("the VST2 wrapper holds an unknown bank kind");
        return Vst2State{};
    }
    if (bankSize > reader.Left())
        return malformed("the VST2 bank size runs past the end");
    state.mKind = Vst2State::kBank;
    if (kind == kProgramBankCode)
        return state;
    if (!reader.Skip(kBankFieldsSize))
        return malformed("the VST2 bank is truncated");
    uint32_t chunkSize = 0;
    if (!reader.ReadWord(chunkSize) || chunkSize > reader.Left())
        return malformed("the VST2 chunk size runs past the end");
    state.mChunk = reader.Take(chunkSize);
    return state;
}

bool writeState(IBStream* inStream, const JuceVelmoraLib::PresetData& inRecord)
{
    std::string text = JuceVelmoraLib::WritePresetArchive(inRecord);
    size_t done = 0;
    // A stream may take part of a write; a write that takes nothing ends the attempt.
    while (inStream != nullptr && done < text.size())
    {
        const auto size = static_cast<int32>(std::min<size_t>(text.size() - done, std::numeric_limits<int32>::max()));
        int32 written = 0;
        if (inStream->write(text.data() + done, size, &written) != kResultOk || written <= 0 || written > size)
            break;
        done += static_cast<size_t>(written);
    }
    if (inStream != nullptr && done == text.size())
        return true;
    VLOG("preset", CLog::kError, "error while writing in IBstream");
    return false;
}

tresult readState(IBStream* inStream, JuceVelmoraLib::PresetData& ioTarget,
                  const std::optional<std::string>& inVersionText, std::string* outReason)
{
    VLOG("state", CLog::kDebug, SourceFileName(__FILE__), ":", __LINE__, " [readState] ");
    std::string reason;
    const auto fail = [&](std::string inReason)
    {
        if (outReason != nullptr)
            *outReason = std::move(inReason);
        return static_cast<tresult>(kResultFalse);
    };
    if (inStream == nullptr)
    {
        VLOG("state", CLog::kNotice, SourceFileName(__FILE__), ":", __LINE__, " [readState] Empty component state");
        return kInvalidArgument;
    }
    try
    {
        std::vector<uint8_t> bytes;
        ReadRest(*inStream, bytes);
        if (bytes.empty())
        {
            VLOG("state", CLog::kNotice, SourceFileName(__FILE__), ":", __LINE__, " [readState] Size null");
            return kInvalidArgument;
        }

        JuceVelmoraLib::PresetData record;
        const Vst2State vst2 = ReadVst2State(bytes);
        switch (vst2.mKind)
        {
        case Vst2State::kMalformed:
            // The SDK's VST2 reader trusts none of these sizes either: a whole archive behind them
            // is still the state, and the archive's own reader says whether it is whole.
            VLOG("state", CLog::kNotice, "[readState] ", vst2.mReason, ": the archive is looked for in the stream");
            if (!ReadArchiveIn(bytes, record, reason))
                return fail(vst2.mReason + ", and " + reason);
            break;
        case Vst2State::kBank:
            if (vst2.mChunk.empty())
                return fail("the VST2 bank holds no opaque chunk");
            // The SDK's VST2 wrapper put two sizes and both halves of the state in its chunk: the
            // archive is found there as in any other stream.
            if (!ReadArchiveIn(vst2.mChunk, record, reason))
                return fail(reason);
            break;
        case Vst2State::kNotVst2:
            if (!ReadArchiveIn(bytes, record, reason))
                return fail(reason);
            break;
        }

        record.mId.mFromState = true;
        record.mId.mReadVersion = inVersionText ? *inVersionText : record.mId.mInstrumentVersion;
        record.mId.mReadMark1 = 0;
        record.mId.mReadMark2 = 0;
        JuceVelmoraLib::PresetData::UpgradeVersion(record);
        ioTarget = std::move(record);
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    catch (...)
    {
        reason = "unknown exception";
    }
    CLog::GetInstance().LogConditionFailure("state", "false", __FILE__, __LINE__);
    return fail(reason);
}

void dumpState(const JuceVelmoraLib::PresetData& inRecord, const std::string& inFileName)
{
    if (!IsStateDebugOn())
        return;
    try
    {
        const std::string text = JuceVelmoraLib::WritePresetArchive(inRecord);
        dumpStateBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, inFileName);
    }
    catch (...)
    {
        // A debug aid: a record that cannot be written is not worth a failed state call.
    }
}

void dumpStateBytes(std::span<const uint8_t> inBytes, const std::string& inFileName)
{
    if (!IsStateDebugOn())
        return;
    const std::string path = DumpPath(inFileName);
    if (path.empty())
        return;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
}

void dumpStateStream(IBStream* inStream, const std::string& inFileName)
{
    int64 start = 0;
    int64 end = 0;
    if (!IsStateDebugOn() || inStream == nullptr || inStream->tell(&start) != kResultOk)
        return;
    if (inStream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk && end == 0)
        VLOG("state", CLog::kError, "Error when writing file to stream");
    else
    {
        inStream->seek(start, IBStream::kIBSeekSet, nullptr);
        std::vector<uint8_t> bytes;
        ReadRest(*inStream, bytes);
        dumpStateBytes(bytes, inFileName);
    }
    inStream->seek(start, IBStream::kIBSeekSet, nullptr);
}

} // namespace Velmora::WrapperLib
