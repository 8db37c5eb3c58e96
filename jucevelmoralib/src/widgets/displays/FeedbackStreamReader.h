#pragma once

// The one way a display reads an engine feedback stream: the stream parameter's data block holds
// the record's address in its first 8 bytes; each tick takes the ring's flag with a single attempt
// and skips the tick when the audio thread or a ring replacement holds it. Message thread only.

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class FeedbackStreamReader
{
public:
    enum class ReadResult
    {
        kUnbound,
        kBusy,
        kRead
    };

    // From the block of a stream parameter; a block shorter than an address or a null address
    // unbinds. True when a stream is bound afterwards.
    bool BindFromData(const void* inData, size_t inSize) noexcept;
    void Bind(WrapperLib::FeedbackStream* inStream) noexcept { mStream = inStream; }
    void Unbind() noexcept { mStream = nullptr; }
    bool IsBound() const noexcept { return mStream != nullptr; }
    WrapperLib::FeedbackStream* GetStream() const noexcept { return mStream; }
    // The stream's rate when it is above 0.
    std::optional<float> GetSampleRate() const noexcept;
    // Appends up to inMax samples to ioSamples (outCount of them).
    ReadResult Read(std::vector<float>& ioSamples, size_t inMax, size_t& outCount);
    // Everything waiting, dropped; false when the ring was busy.
    bool Discard();

private:
    WrapperLib::FeedbackStream* mStream = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
