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

    // inWhat null: an exception that is no std::exception, which has no text.
    void Keep(const char* inWhat) noexcept
    {
        mKnown = inWhat != nullptr;
        const size_t length = mKnown ? ::strnlen(inWhat, mText.size() - 1) : 0;
        std::copy_n(inWhat, length, mText.data());
        mText[length] = 0;
    }
    // Null for an exception that is no std::exception.
    const char* Get() const noexcept { return mKnown ? mText.data() : nullptr; }

private:
    std::array<char, kRoom> mText{};
    bool mKnown = true;
};

} // namespace Velmora::WrapperLib
