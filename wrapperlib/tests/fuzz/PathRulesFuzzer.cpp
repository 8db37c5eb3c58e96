// Feeds arbitrary bytes as a path to the Boost-rule path module, as preset, sample and parameter texts
// reach it. Nothing may throw but the weakly canonical form's file-system error, and the parts must
// hold together: the file name ends the path (or is "." for a trailing separator), the parent path
// starts it, and stem and extension make up the file name unless it is "." or "..".

#include "basictools/PathRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

void Check(bool inHolds)
{
    if (!inHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    using namespace Velmora;
    const std::string path(reinterpret_cast<const char*>(inData), inSize);
    const std::string name = PathRules::Filename(path);
    const std::string stem = PathRules::Stem(path);
    const std::string extension = PathRules::Extension(path);
    const std::string parent = PathRules::ParentPath(path);
    Check(EndsWith(path, name) || (name == "." && !path.empty() && path.back() == '/'));
    Check(path.compare(0, parent.size(), parent) == 0);
    Check(name == "." || name == ".." ? stem == name && extension.empty() : stem + extension == name);
    Check(path.empty() == name.empty());
    const std::string normal = PathRules::LexicallyNormal(path);
    Check(path.empty() == normal.empty());
    // Only paths below a folder of the fuzzer's own reach the file system.
    if (path.find('/') == std::string::npos || path.front() != '/')
    {
        try
        {
            (void)PathRules::WeaklyCanonical("velmora-pathrules-fuzz/" + path);
        }
        catch (const std::filesystem::filesystem_error&)
        {
            // A name too long, a loop: the library's error.
        }
    }
    return 0;
}
