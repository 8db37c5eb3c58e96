#pragma once

#include "basictools/CLog.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Testing {

// Collects the logger's lines while alive; the logger is quiet on the console meanwhile.
// Categories are reset on entry and exit so that tests do not leak thresholds.
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        CLog& log = CLog::GetInstance();
        log.Reset();
        log.SetConsoleOutput(false);
        log.SetOutput(this);
    }

    ~LogCapture() override { CLog::GetInstance().Reset(); }

    void Write(std::string_view inLine) override
    {
        std::lock_guard lock(mMutex);
        mLines.emplace_back(inLine);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mMutex);
        return mLines;
    }

    // The message part of every line ("| ... | level   | message\n" -> "message").
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const auto& line : Lines())
            messages.push_back(MessageOf(line));
        return messages;
    }

    bool Contains(std::string_view inText) const
    {
        for (const auto& line : Lines())
            if (line.find(inText) != std::string::npos)
                return true;
        return false;
    }

    // How many lines hold the text.
    size_t Count(std::string_view inText) const
    {
        size_t count = 0;
        for (const auto& line : Lines())
            count += line.find(inText) != std::string::npos ? 1 : 0;
        return count;
    }

    void Clear()
    {
        std::lock_guard lock(mMutex);
        mLines.clear();
    }

    static std::string MessageOf(const std::string& inLine)
    {
        // The message follows the fourth " | " of a plain line.
        size_t pos = inLine.find(" | ");
        for (int i = 1; i < 4 && pos != std::string::npos; ++i)
            pos = inLine.find(" | ", pos + 3);
        if (pos == std::string::npos)
            return inLine;
        std::string message = inLine.substr(pos + 3);
        if (!message.empty() && message.back() == '\n')
            message.pop_back();
        return message;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace Velmora::Testing
