#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// The payload of an audio-sample parameter: a sample path in a fixed text buffer, its length, a
// state (-1 in the empty record, 0 otherwise) and the index of the sample folder the path is
// relative to (-1: a whole path).
struct ParamData
{
    static constexpr size_t kTextCapacity = 256;
    // One byte of the buffer stays for the terminator.
    static constexpr size_t kMaxTextLength = kTextCapacity - 1;

    ParamData() noexcept = default;
    // Keeps at most kMaxTextLength characters of the text.
    ParamData(std::string_view inPath, int32_t inState, int32_t inRootIndex) noexcept;

    std::string_view GetText() const noexcept { return {mPath.data(), static_cast<size_t>(mPathLength)}; }

    std::array<char, kTextCapacity> mPath{};
    int64_t mPathLength = 0;
    int32_t mState = 0;
    int32_t mRootIndex = 0;

    bool operator==(const ParamData& inOther) const noexcept
    {
        return GetText() == inOther.GetText() && mState == inOther.mState && mRootIndex == inOther.mRootIndex;
    }
};

} // namespace Velmora::WrapperLib
