// Feeds arbitrary bytes to the checked ZIP extractor as an archive. Whatever the bytes, extraction
// must end in success or a refusal, never a crash, and nothing may appear outside the destination
// folder, nor any link inside it, nor more bytes than the cap.

#include "ziptool/src/ZipTool.h"

#include "FuzzCheck.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Velmora::Fuzz::Check;

fs::path gRoot;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = Velmora::Fuzz::ScratchFolder("zipfuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    const fs::path destination = gRoot / "out" / "tmp";
    std::istringstream input(std::string(reinterpret_cast<const char*>(inData), inSize));
    // Small caps keep one input cheap; the checks are the same at any size.
    constexpr uint64_t kMaxBytes = 1u << 20;
    Velmora::ZipTool::ExtractArchive(input, destination, {64, kMaxBytes});

    for (const auto& entry : fs::directory_iterator(gRoot))
        Check(entry.path().filename() == "out");
    if (fs::exists(gRoot / "out"))
    {
        for (const auto& entry : fs::directory_iterator(gRoot / "out"))
            Check(entry.path().filename() == "tmp");
        uint64_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(gRoot / "out"))
        {
            Check(!entry.is_symlink());
            if (entry.is_regular_file())
                written += entry.file_size();
        }
        Check(written <= kMaxBytes);
    }
    fs::remove_all(gRoot / "out");
    return 0;
}
