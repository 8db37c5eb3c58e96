// The accessibility choice on disk and in the process.

#include "VST3/AccessibilityStateFile.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Velmora::WrapperLib {

namespace {

// Whether widgets speak their accessibility announcements; every instance of the process shares it.
std::atomic<bool> AccessibilityAnnouncementsOn{false};

} // namespace

std::optional<bool> AccessibilityStateFile::Read() const
{
    if (std::ifstream file(mPath, std::ios::binary); !mPath.empty() && file)
    {
        std::string line;
        std::getline(file, line);
        const bool on = line == "1";
        AccessibilityAnnouncementsOn = on;
        return on;
    }
    return std::nullopt;
}

void AccessibilityStateFile::Save(bool inOn) const
{
    AccessibilityAnnouncementsOn = inOn;
    if (mPath.empty())
        return;
    // A file that holds the choice already is left alone: a restored state applies the choice each
    // time, and truncating and rewriting the file waits on the disk, on the host's thread.
    const char* const text = inOn ? "1" : "0";
    if (std::ifstream held(mPath, std::ios::binary); held)
    {
        char content[2] = {};
        held.read(content, sizeof(content));
        if (held.gcount() == 1 && content[0] == text[0])
            return;
    }
    // The vendor folder may not exist yet on a fresh system; without it the choice would be lost. Only
    // it: never the folders it lies in (a home that is not there).
    std::error_code ignored;
    std::filesystem::create_directory(std::filesystem::path(mPath).parent_path(), ignored);
    if (std::ofstream file(mPath, std::ios::binary | std::ios::trunc); file)
        file << text;
}

bool AccessibilityStateFile::IsEnabled() noexcept
{
    return AccessibilityAnnouncementsOn.load();
}

} // namespace Velmora::WrapperLib
