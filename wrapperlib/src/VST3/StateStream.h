#pragma once

#include "jucevelmoralib/src/core/Preset/PresetData.h"

#include <pluginterfaces/base/funknown.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Steinberg {
class IBStream;
}

namespace Velmora::WrapperLib {

// The host's state of an instance is one preset record as a text archive, written in one piece.
// Reading accepts that archive, the archive behind other bytes (found by its signature), and a
// bank chunk of the plug-in's former VST2 form whose opaque chunk holds the archive (alone, or
// behind the sizes of the two halves the SDK's VST2 wrapper wrote).
//
// The stream comes from a project file, so it is untrusted: only the bytes that arrived are parsed,
// every size field is checked against the bytes left (a VST2 bank whose sizes do not fit is read as
// any other stream), and the target changes only when a whole record was read.

// Writes the record's archive to the stream, the rest again after a write that took only part of it.
// False, with a line in the log, when there is no stream or the stream stops taking bytes or fails.
bool writeState(Steinberg::IBStream* inStream, const JuceVelmoraLib::PresetData& inRecord);

// Reads a state from the stream's read position into the target, then marks it read from a state:
// the state-origin flag, the read-version text (inVersionText, or the version the record carries
// when none is given), the two read marks cleared, and the record brought up to date.
// kResultOk; kInvalidArgument for no stream or an empty one; kResultFalse for a state that could
// not be read whole, with the target untouched and the cause in outReason. Never throws.
Steinberg::tresult readState(Steinberg::IBStream* inStream, JuceVelmoraLib::PresetData& ioTarget,
                             const std::optional<std::string>& inVersionText, std::string* outReason = nullptr);

// Only when the "state" category logs at debug level: writes the record's archive to the file of
// that name in the per-user folder. Failures are not reported.
void dumpState(const JuceVelmoraLib::PresetData& inRecord, const std::string& inFileName);
// The same for raw bytes, and for the stream's bytes from its read position, which stays put.
void dumpStateBytes(std::span<const uint8_t> inBytes, const std::string& inFileName);
void dumpStateStream(Steinberg::IBStream* inStream, const std::string& inFileName);

// The plug-in's former VST2 state: an optional 'VstW' header, then a 'CcnK' bank of kind 'FBCh'
// (an opaque chunk) or 'FxBk' (a bank of programs). Multi-byte fields are big-endian.
struct Vst2State
{
    enum Kind
    {
        // Not a VST2 state: the bytes are read as an archive.
        kNotVst2,
        // A bank; mChunk holds its opaque chunk, empty for a bank of programs.
        kBank,
        // A VST2 state whose fields do not fit the bytes; mReason says which.
        kMalformed,
    };
    Kind mKind = kNotVst2;
    std::span<const uint8_t> mChunk;
    std::string mReason;
};
Vst2State ReadVst2State(std::span<const uint8_t> inBytes);

// The offsets of every occurrence of the archive signature in the bytes.
std::vector<size_t> FindArchiveSignatures(std::span<const uint8_t> inBytes);

} // namespace Velmora::WrapperLib
