#include "basictools/PathRules.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace Velmora::PathRules {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsSeparator(char inChar) noexcept
{
    return inChar == '/';
}

// Where the last element starts; the last separator of a trailing run for a path that ends in one.
size_t FilenamePos(std::string_view inPath, size_t inEnd) noexcept
{
    if (inEnd == 2 && IsSeparator(inPath[0]) && IsSeparator(inPath[1]))
        return 0;
    if (inEnd > 0 && IsSeparator(inPath[inEnd - 1]))
        return inEnd - 1;
    const size_t separator = inEnd == 0 ? kNone : inPath.find_last_of('/', inEnd - 1);
    return separator == kNone || (separator == 1 && IsSeparator(inPath[0])) ? 0 : separator + 1;
}

// The separator at inPos is (part of) the root directory.
bool IsRootSeparator(std::string_view inPath, size_t inPos) noexcept
{
    while (inPos > 0 && IsSeparator(inPath[inPos - 1]))
        --inPos;
    if (inPos == 0)
        return true;
    if (inPos < 3 || !IsSeparator(inPath[0]) || !IsSeparator(inPath[1]))
        return false;
    return inPath.find_first_of('/', 2) == inPos;
}

size_t RootDirectoryStart(std::string_view inPath, size_t inSize) noexcept
{
    if (inSize == 2 && IsSeparator(inPath[0]) && IsSeparator(inPath[1]))
        return kNone;
    if (inSize > 3 && IsSeparator(inPath[0]) && IsSeparator(inPath[1]) && !IsSeparator(inPath[2]))
    {
        const size_t pos = inPath.find_first_of('/', 2);
        return pos < inSize ? pos : kNone;
    }
    if (inSize > 0 && IsSeparator(inPath[0]))
        return 0;
    return kNone;
}

// Where the parent path ends; kNone when the path is a root directory alone.
size_t ParentPathEnd(std::string_view inPath) noexcept
{
    size_t end = FilenamePos(inPath, inPath.size());
    const bool filenameWasSeparator = !inPath.empty() && IsSeparator(inPath[end]);
    const size_t rootDirectory = RootDirectoryStart(inPath, end);
    while (end > 0 && end - 1 != rootDirectory && IsSeparator(inPath[end - 1]))
        --end;
    return end == 1 && rootDirectory == 0 && filenameWasSeparator ? kNone : end;
}

void RemoveFilename(std::string& ioPath)
{
    const size_t end = ParentPathEnd(ioPath);
    if (end != kNone)
        ioPath.erase(end);
}

// The append of the library: a separator between the two unless one is there already.
void Append(std::string& ioPath, std::string_view inElement)
{
    if (inElement.empty())
        return;
    if (!IsSeparator(inElement.front()) && !ioPath.empty() && !IsSeparator(ioPath.back()))
        ioPath += '/';
    ioPath += inElement;
}

// The elements as the library's iterator gives them: a root name ("//net"), the root directory
// ("/"), the names, and "." for a trailing separator.
std::vector<std::string> Elements(std::string_view inPath)
{
    std::vector<std::string> elements;
    if (inPath.empty())
        return elements;
    const size_t size = inPath.size();
    // The first element.
    size_t pos = 0;
    size_t length = 0;
    if (size >= 2 && IsSeparator(inPath[0]) && IsSeparator(inPath[1]) && (size == 2 || !IsSeparator(inPath[2])))
    {
        length = 2;
        while (length < size && !IsSeparator(inPath[length]))
            ++length;
    }
    else if (IsSeparator(inPath[0]))
    {
        length = 1;
        while (pos + 1 < size && IsSeparator(inPath[pos + 1]))
            ++pos;
    }
    else
    {
        while (length < size && !IsSeparator(inPath[length]))
            ++length;
    }
    std::string element(inPath.substr(pos, length));
    while (true)
    {
        elements.push_back(element);
        pos += element.size();
        if (pos == size)
            break;
        const bool wasNet =
            element.size() > 2 && IsSeparator(element[0]) && IsSeparator(element[1]) && !IsSeparator(element[2]);
        if (IsSeparator(inPath[pos]))
        {
            if (wasNet)
            {
                element = "/";
                continue;
            }
            while (pos != size && IsSeparator(inPath[pos]))
                ++pos;
            if (pos == size && !IsRootSeparator(inPath, pos - 1))
            {
                elements.emplace_back(".");
                break;
            }
        }
        size_t end = inPath.find_first_of('/', pos);
        if (end == kNone)
            end = size;
        element = std::string(inPath.substr(pos, end - pos));
    }
    return elements;
}

bool IsDot(std::string_view inElement) noexcept
{
    return inElement == ".";
}

bool IsDotDot(std::string_view inElement) noexcept
{
    return inElement == "..";
}

} // namespace

std::string Filename(std::string_view inPath)
{
    const size_t pos = FilenamePos(inPath, inPath.size());
    if (!inPath.empty() && pos != 0 && IsSeparator(inPath[pos]) && !IsRootSeparator(inPath, pos))
        return ".";
    return std::string(inPath.substr(pos));
}

std::string Stem(std::string_view inPath)
{
    std::string name = Filename(inPath);
    if (IsDot(name) || IsDotDot(name))
        return name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string Extension(std::string_view inPath)
{
    const std::string name = Filename(inPath);
    if (IsDot(name) || IsDotDot(name))
        return {};
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ParentPath(std::string_view inPath)
{
    const size_t end = ParentPathEnd(inPath);
    return end == kNone ? std::string() : std::string(inPath.substr(0, end));
}

std::string LexicallyNormal(std::string_view inPath)
{
    if (inPath.empty())
        return {};
    const std::vector<std::string> elements = Elements(inPath);
    const size_t last = elements.size() - 1;
    std::string result;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const std::string& element = elements[i];
        if (IsDot(element) && i != 0 && i != last)
            continue;
        if (!result.empty() && IsDotDot(element))
        {
            // A name before it goes with it; a root, "." and ".." stay, and so do the two-letter
            // names that start or end with a dot, as the library has it.
            const std::string name = Filename(result);
            const size_t n = name.size();
            if (n > 0 && (n != 1 || (name[0] != '.' && name[0] != '/')) &&
                (n != 2 || (name[0] != '.' && name[1] != '.')))
            {
                RemoveFilename(result);
                if (result.empty() && i + 1 == last && IsDot(elements[last]))
                    Append(result, ".");
                continue;
            }
        }
        Append(result, element);
    }
    if (result.empty())
        Append(result, ".");
    return result;
}

std::string WeaklyCanonical(std::string_view inPath)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> elements = Elements(inPath);
    std::string head(inPath);
    size_t kept = elements.size();
    while (!head.empty())
    {
        std::error_code error;
        const fs::file_status status = fs::status(head, error);
        if (status.type() != fs::file_type::not_found)
        {
            if (error)
                throw fs::filesystem_error("weakly_canonical", fs::path(std::string(inPath)), error);
            break;
        }
        RemoveFilename(head);
        --kept;
    }
    std::string tail;
    bool tailHasDots = false;
    for (size_t i = kept; i < elements.size(); ++i)
    {
        Append(tail, elements[i]);
        tailHasDots = tailHasDots || IsDot(elements[i]) || IsDotDot(elements[i]);
    }
    if (head.empty())
        return LexicallyNormal(inPath);
    std::string result = fs::canonical(head).string();
    if (tail.empty())
        return result;
    Append(result, tail);
    return tailHasDots ? LexicallyNormal(result) : result;
}

} // namespace Velmora::PathRules
