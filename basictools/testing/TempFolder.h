#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace Velmora::Testing {

// A fresh folder with a unique name under the system's temporary folder, removed with its
// contents when the object goes away.
class TempFolder
{
public:
    explicit TempFolder(std::string_view inTag = "test")
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("velmora-" + std::string(inTag) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("Cannot create a temporary folder from " + pattern);
        mPath = pattern;
    }

    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& inChild) const { return mPath / inChild; }

private:
    std::filesystem::path mPath;
};

} // namespace Velmora::Testing
