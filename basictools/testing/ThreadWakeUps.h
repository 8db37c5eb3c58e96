#pragma once

// How often the threads of this process with a given name went to sleep and woke again, read from
// the kernel's per-thread counters (Linux): the measure of a thread that is idle, whatever the
// machine's load; and which threads bear the name.

#include "basictools/stlutils/Numbers.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Testing {

// The kernel's identifiers of the threads named inName (at most 15 characters kept), for a test
// that places them on processors.
inline std::vector<int> ThreadIdsNamed(const std::string& inName)
{
    std::vector<int> ids;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == inName.substr(0, 15))
            ids.push_back(std::stoi(task.path().filename().string()));
    }
    return ids;
}

// The sum of the voluntary context switches of every thread named inName (as the kernel keeps it:
// at most 15 characters); nothing when no such thread exists.
inline std::optional<uint64_t> VoluntarySwitchesOfThreads(const std::string& inName)
{
    std::optional<uint64_t> total;
    for (const int id : ThreadIdsNamed(inName))
    {
        std::ifstream status("/proc/self/task/" + std::to_string(id) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total = total.value_or(0) + CNumber<unsigned long long>::Sto(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace Velmora::Testing
