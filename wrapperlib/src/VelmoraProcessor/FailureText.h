#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace Velmora::WrapperLib {

// The text of an exception caught on a real-time thread, kept in fixed room (cut to it, never
// allocated) for a thread that may log to read later.
class FailureText
{
public:
    static constexpr size_t kRoom = 256;

    // inWhat null: an exception that is no std::exception.
    void Keep(const char* inWhat) noexcept
    {
        const char* text = inWhat != nullptr ? inWhat : kNoStdException;
        const size_t length = ::strnlen(text, mText.size() - 1);
        std::copy_n(text, length, mText.data());
        mText[length] = 0;
    }
    const char* Get() const noexcept { return mText.data(); }

    static constexpr const char* kNoStdException = "an exception that is no std::exception";

private:
    std::array<char, kRoom> mText{};
};

} // namespace Velmora::WrapperLib
