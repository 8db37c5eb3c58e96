#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace Velmora::Testing {

// Sets (or unsets, with nullopt) an environment variable and restores it on exit.
class ScopedEnv
{
public:
    ScopedEnv(const char* inName, std::optional<std::string> inValue) : mName(inName)
    {
        if (const char* old = std::getenv(inName))
            mOld = old;
        Apply(inValue);
    }
    ~ScopedEnv() { Apply(mOld); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& inValue)
    {
        if (inValue)
            ::setenv(mName, inValue->c_str(), 1);
        else
            ::unsetenv(mName);
    }
    const char* mName;
    std::optional<std::string> mOld;
};

} // namespace Velmora::Testing
