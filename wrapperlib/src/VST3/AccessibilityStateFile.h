#pragma once

#include <optional>
#include <string>

namespace Velmora::WrapperLib {

// The user's accessibility choice, kept in a one-line file of the vendor folder that every
// instance reads, and the process-wide flag that follows the last state read or written.
class AccessibilityStateFile
{
public:
    // Empty: no file is read or written.
    void SetPath(std::string inPath) { mPath = std::move(inPath); }
    const std::string& GetPath() const noexcept { return mPath; }
    // The state the file holds ("1" on, anything else off), which the process-wide flag then
    // takes; none without a path or a readable file.
    std::optional<bool> Read() const;
    // Sets the process-wide flag and writes "1" or "0" to the file, its folder included (not the
    // folders above it); an unwritable file is left alone.
    void Save(bool inOn) const;
    // The last state read or written by any instance.
    static bool IsEnabled() noexcept;

private:
    std::string mPath;
};

} // namespace Velmora::WrapperLib
