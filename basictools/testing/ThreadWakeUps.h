#pragma once

// How often the threads of this process with a given name went to sleep and woke again, read from
// the kernel's per-thread counters (Linux): the measure of a thread that is idle, whatever the
// machine's load.

#include "basictools/stlutils/Numbers.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace Velmora::Testing {

// The sum of the voluntary context switches of every thread named inName (as the kernel keeps it:
// at most 15 characters); nothing when no such thread exists.
inline std::optional<uint64_t> VoluntarySwitchesOfThreads(const std::string& inName)
{
    std::optional<uint64_t> total;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != inName.substr(0, 15))
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total = total.value_or(0) + CNumber<unsigned long long>::Sto(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace Velmora::Testing
