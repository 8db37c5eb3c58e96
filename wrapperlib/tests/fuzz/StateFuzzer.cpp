// Feeds arbitrary bytes to the host-state reader as an in-memory stream and a fresh record, whole and
// a few bytes a read. Whatever the bytes, the read must end with a known result and never crash, hang
// or grow without bound, the same both ways; a refused stream leaves the record as it was, and a
// record it accepts reads back the same from its own archive.

#include "VST3/StateStream.h"

#include "FuzzCheck.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

using Velmora::Fuzz::Check;
using Velmora::JuceVelmoraLib::PresetData;

namespace {

// A host stream that gives at most a few bytes a read.
class PiecemealStream : public Steinberg::MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    Steinberg::tresult PLUGIN_API read(void* outBuffer, Steinberg::int32 inBytes, Steinberg::int32* outRead) override
    {
        return MemoryStream::read(outBuffer, std::min<Steinberg::int32>(inBytes, 7), outRead);
    }
};

template <typename Stream = Steinberg::MemoryStream>
Steinberg::tresult Read(const void* inData, size_t inSize, PresetData& ioRecord)
{
    // The stream reads the fuzzer's buffer in place; nothing writes to it.
    Steinberg::IPtr<Steinberg::MemoryStream> stream(
        new Stream(const_cast<void*>(inData), static_cast<Steinberg::TSize>(inSize)), false);
    return Velmora::WrapperLib::readState(stream, ioRecord, std::nullopt);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Lines are still composed, but go nowhere.
    CLog::GetInstance().SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    PresetData record;
    const Steinberg::tresult result = Read(inData, inSize, record);
    Check(result == Steinberg::kResultOk || result == Steinberg::kResultFalse || result == Steinberg::kInvalidArgument);
    // The same bytes given a few at a time read the same.
    PresetData inPieces;
    Check(Read<PiecemealStream>(inData, inSize, inPieces) == result);
    Check(inPieces == record);
    if (result != Steinberg::kResultOk)
    {
        Check(record == PresetData());
        return 0;
    }
    std::string text;
    try
    {
        text = Velmora::JuceVelmoraLib::WritePresetArchive(record);
    }
    catch (const std::exception&)
    {
        // A value the archive cannot hold (not finite) is refused by the writer, not lost silently.
        return 0;
    }
    PresetData again;
    Check(Read(text.data(), text.size(), again) == Steinberg::kResultOk);
    Check(Velmora::JuceVelmoraLib::WritePresetArchive(again) == text);
    return 0;
}
