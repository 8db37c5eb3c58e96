#include "Samples/SamplePaths.h"

#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

namespace Velmora::WrapperLib {

namespace fs = std::filesystem;

fs::path LexicallyNormalPath(const fs::path& inPath)
{
    const std::string text = inPath.generic_string();
    if (text.empty())
        return {};
    const bool absolute = text.front() == '/';
    std::vector<std::string_view> elements;
    bool onlyDots = true;
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string_view element(text.data() + start, end - start);
        if (!element.empty() && element != ".")
            onlyDots = false;
        if (!element.empty() && element != ".")
            elements.push_back(element);
        start = end + 1;
    }
    if (onlyDots && !absolute)
        return ".";

    // From the last element to the first, with the ".." still to apply.
    std::vector<std::string_view> kept;
    size_t pending = 0;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    {
        if (*it == "..")
            ++pending;
        else if (pending > 0)
            --pending;
        else
            kept.push_back(*it);
    }
    std::string result = absolute ? "/" : "";
    if (!absolute)
        for (size_t i = 0; i < pending; ++i)
            result += result.empty() ? ".." : "/..";
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    {
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += *it;
    }
    return result;
}

std::string NormalizedPathText(const fs::path& inPath)
{
    return LexicallyNormalPath(inPath).string();
}

std::string JoinPath(std::string_view inFirst, std::string_view inSecond)
{
    if (inFirst.empty())
        return std::string(inSecond);
    if (inSecond.empty())
        return std::string(inFirst);
    std::string joined(inFirst);
    if (joined.back() != '/')
        joined += '/';
    joined += inSecond;
    return joined;
}

bool PathExists(const fs::path& inPath) noexcept
{
    std::error_code error;
    return !inPath.empty() && fs::exists(inPath, error) && !error;
}

bool IsRegularFile(const fs::path& inPath) noexcept
{
    std::error_code error;
    return !inPath.empty() && fs::is_regular_file(inPath, error) && !error;
}

std::string WeaklyCanonicalPath(std::string_view inPath)
{
    fs::path remaining(inPath);
    std::vector<fs::path> tailParts;
    while (!remaining.empty() && !PathExists(remaining))
    {
        tailParts.insert(tailParts.begin(), remaining.filename());
        fs::path parent = remaining.parent_path();
        if (parent == remaining)
            break;
        remaining = std::move(parent);
    }
    std::string tail;
    for (const fs::path& part : tailParts)
        tail = JoinPath(tail, part.string());
    tail = NormalizedPathText(tail);

    std::error_code error;
    if (!remaining.empty())
    {
        fs::path canonical = fs::canonical(remaining, error);
        return JoinPath(error ? remaining.string() : canonical.string(), tail);
    }
    if (tail.empty() || tail.front() == '/')
        return tail;
    fs::path current = fs::current_path(error);
    if (!error)
        current = fs::canonical(current, error);
    return JoinPath(error ? std::string() : current.string(), tail);
}

bool IsContainedRelativePath(std::string_view inPath)
{
    if (inPath.empty() || inPath.front() == '/')
        return false;
    for (size_t start = 0; start <= inPath.size();)
    {
        const size_t end = std::min(inPath.find('/', start), inPath.size());
        if (inPath.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string LowerCaseExtension(std::string_view inPath)
{
    return ToLowerCopy(fs::path(inPath).extension().string());
}

std::string AudioSamplePathText(const ISamplesManager::AudioSample& inSample)
{
    const std::string_view text = inSample.GetText();
    return std::string(text.substr(0, std::min(text.size(), text.find('\0'))));
}

ISamplesManager::AudioSample MakeAudioSample(std::string_view inText, int32_t inFolderIndex)
{
    return ISamplesManager::AudioSample(inText, 0, inFolderIndex);
}

} // namespace Velmora::WrapperLib
