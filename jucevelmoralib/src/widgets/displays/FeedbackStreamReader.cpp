#include "jucevelmoralib/src/widgets/displays/FeedbackStreamReader.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Velmora::JuceVelmoraLib {

bool FeedbackStreamReader::BindFromData(const void* inData, size_t inSize) noexcept
{
    mStream = nullptr;
    if (inData == nullptr || inSize < sizeof(uint64_t))
        return false;
    uint64_t address = 0;
    std::memcpy(&address, inData, sizeof(address));
    mStream = reinterpret_cast<WrapperLib::FeedbackStream*>(static_cast<uintptr_t>(address));
    return mStream != nullptr;
}

std::optional<float> FeedbackStreamReader::GetSampleRate() const noexcept
{
    if (mStream == nullptr)
        return std::nullopt;
    const float rate = mStream->GetSampleRate();
    if (!(rate > 0.0f))
        return std::nullopt;
    return rate;
}

FeedbackStreamReader::ReadResult FeedbackStreamReader::Read(std::vector<float>& ioSamples, size_t inMax,
                                                            size_t& outCount)
{
    outCount = 0;
    if (mStream == nullptr)
        return ReadResult::kUnbound;
    const size_t before = ioSamples.size();
    // No more than the ring can hold: a long pause must not make a huge buffer.
    const size_t wanted = std::min(inMax, mStream->GetCapacity());
    ioSamples.resize(before + wanted);
    const bool taken = mStream->TryPop(ioSamples.data() + before, wanted, outCount);
    ioSamples.resize(before + outCount);
    return taken ? ReadResult::kRead : ReadResult::kBusy;
}

bool FeedbackStreamReader::Discard()
{
    if (mStream == nullptr)
        return true;
    std::array<float, 512> sink{};
    size_t popped = 0;
    do
    {
        if (!mStream->TryPop(sink.data(), sink.size(), popped))
            return false;
    } while (popped == sink.size());
    return true;
}

} // namespace Velmora::JuceVelmoraLib
