#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Velmora::WrapperLib {

// The payload of an audio-sample parameter: a sample path in a fixed text buffer and two integers
// whose meaning belongs to the samples manager.
struct ParamData
{
    static constexpr size_t kTextCapacity = 256;
    // One byte of the buffer stays for the terminator.
    static constexpr size_t kMaxTextLength = kTextCapacity - 1;

    ParamData() noexcept = default;
    // Keeps at most kMaxTextLength characters of the text.
    ParamData(std::string_view inText, int32_t inFirst, int32_t inSecond) noexcept;

    std::string_view GetText() const noexcept { return {mText.data(), mLength}; }

    std::array<char, kTextCapacity> mText{};
    uint32_t mLength = 0;
    int32_t mFirst = 0;
    int32_t mSecond = 0;

    bool operator==(const ParamData& inOther) const noexcept
    {
        return GetText() == inOther.GetText() && mFirst == inOther.mFirst && mSecond == inOther.mSecond;
    }
};

} // namespace Velmora::WrapperLib
