#pragma once

#include "basictools/CLog.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// A timed step: logs "name : N ms" (or "micros") in its category and level when it ends.
class CTiming
{
public:
    CTiming(std::string inName, std::string inCategory, int inLevel, bool inMilliseconds)
        : mName(std::move(inName)),
          mCategory(std::move(inCategory)),
          mLevel(inLevel),
          mMilliseconds(inMilliseconds),
          mStart(Now())
    {
    }

    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    virtual ~CTiming()
    {
        if (mEnd == 0)
            mEnd = Now();
        const int64_t elapsed = (mEnd - mStart) / (mMilliseconds ? 1'000'000 : 1'000);
        CLog::GetInstance().LogConcat(mCategory, mLevel, mName, " : ", elapsed, " ", GetUnitText());
    }

    virtual std::string_view GetUnitText() const { return mMilliseconds ? "ms" : "micros"; }

    // Fixes the end time now; the log line is still written on destruction.
    void Stop() { mEnd = Now(); }

    static int64_t Now() noexcept
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

protected:
    std::string mName;
    std::string mCategory;
    int mLevel;
    bool mMilliseconds;
    int64_t mStart;
    int64_t mEnd = 0;
};
