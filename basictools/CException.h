#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Velmora {

// Source path without its extension: "basictools/xml_tools.cpp" -> "basictools/xml_tools".
// __FILE__ is already repository-relative (the build maps the source prefix away).
constexpr std::string_view SourceLocationWithoutExtension(std::string_view inPath) noexcept
{
    const auto slash = inPath.find_last_of('/');
    const auto dot = inPath.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return inPath;
    return inPath.substr(0, dot);
}

// The exception thrown for resource, content and format errors.
// what() is the text followed by "(" location ":" line ")".
class CException : public std::exception
{
public:
    CException(std::string inText, std::string_view inLocation, int inLine);

    const char* what() const noexcept override { return mWhat.c_str(); }

    const std::string& GetText() const noexcept { return mText; }
    const std::string& GetLocation() const noexcept { return mLocation; }
    int GetLine() const noexcept { return mLine; }

private:
    std::string mText;
    std::string mLocation;
    int mLine;
    std::string mWhat;
};

} // namespace Velmora

// Throws a CException located at the calling source file (without extension) and line.
#define VELMORA_THROW(text) \
    throw ::Velmora::CException((text), ::Velmora::SourceLocationWithoutExtension(__FILE__), __LINE__)

// A source whose location is fixed (it reports the path it had when its errors were first published,
// wherever it lives now) names that path once, after its includes:
//   #undef VELMORA_FILE
//   #define VELMORA_FILE "jucevelmoralib/src/Utils/XMLUtils.cpp"
// and uses VELMORA_FILE for __FILE__, VELMORA_LOCATION for its location and VELMORA_THROW_FILE to
// throw. (The #undef keeps a unity group's sources apart.)
#define VELMORA_LOCATION ::Velmora::SourceLocationWithoutExtension(VELMORA_FILE)
#define VELMORA_THROW_FILE(text) throw ::Velmora::CException((text), VELMORA_LOCATION, __LINE__)
