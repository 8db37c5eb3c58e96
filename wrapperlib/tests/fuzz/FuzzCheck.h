#pragma once

#include "basictools/CLog.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Velmora::Fuzz {

// A broken invariant aborts, so libFuzzer keeps the input that broke it.
inline void Check(bool inCondition)
{
    if (!inCondition)
        std::abort();
}

// A scratch folder of this process, "velmora-<name>-<pid>" in the temporary folder, removed at exit;
// the log stays off the console, which libFuzzer's output needs.
struct ProcessFolder
{
    explicit ProcessFolder(const std::string& inName)
        : folder(std::filesystem::temp_directory_path() / ("velmora-" + inName + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        CLog::GetInstance().SetConsoleOutput(false);
    }
    ~ProcessFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    std::filesystem::path folder;
};

} // namespace Velmora::Fuzz
