#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {

// Named values that XML attributes may refer to, ordered byte-wise by name.
using ConstantTable = std::map<std::string, std::string, std::less<>>;

// Characters accepted in names that may become file names.
inline constexpr std::string_view kAllowedFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// Punctuation refused in such names.
inline constexpr std::string_view kForbiddenFileNamePunctuation = "+,;:!?=<>#/\\\"";

enum class SplitMode
{
    // The separator is one whole text. A separator at the very start is skipped; consecutive
    // separators give empty pieces, a trailing one a final empty piece; "" gives one empty piece.
    WholeSeparator,
    // Every character of the separator separates; only non-empty runs are kept; "" gives none.
    AnyCharacter,
};

inline constexpr size_t kNoSplitLimit = std::numeric_limits<size_t>::max();

// Appends the pieces to ioPieces. With a limit, the last piece keeps the rest of the text.
void SplitString(std::string_view inText, std::vector<std::string>& ioPieces, std::string_view inSeparator,
                 SplitMode inMode, size_t inMaxPieces = kNoSplitLimit);
std::vector<std::string> SplitString(std::string_view inText, std::string_view inSeparator, SplitMode inMode,
                                     size_t inMaxPieces = kNoSplitLimit);
void SplitStringView(std::string_view inText, std::vector<std::string_view>& ioPieces, std::string_view inSeparator,
                     SplitMode inMode, size_t inMaxPieces = kNoSplitLimit);
std::vector<std::string_view> SplitStringView(std::string_view inText, std::string_view inSeparator, SplitMode inMode,
                                              size_t inMaxPieces = kNoSplitLimit);

// Replaces every occurrence, left to right, never rescanning inserted text. False when nothing
// was replaced or inWhat is empty.
bool ReplaceAll(std::string& ioText, std::string_view inWhat, std::string_view inBy);
std::string ReplaceAllCopy(std::string_view inText, std::string_view inWhat, std::string_view inBy,
                           bool* outReplaced = nullptr);

// "${name}" references replaced by their values; a missing name or an unclosed reference throws.
std::string ExpandVariables(std::string_view inText, const ConstantTable& inTable);
// As ExpandVariables, but a reference to a missing name stays as it is.
std::string SubstituteVariables(std::string_view inText, const ConstantTable& inTable);
// The value named by the whole text, else the text with every known name replaced. Never throws.
std::string ResolveConstant(std::string_view inText, const ConstantTable& inTable);
// Every known name replaced, in name order, except the excluded names.
std::string ReplaceConstants(std::string_view inText, const ConstantTable& inTable,
                             std::span<const std::string_view> inExcluded);

// Only the letters A-Z and a-z change case; every other byte (UTF-8 included) stays, whatever locale
// the host has set.
std::string ToLowerCopy(std::string_view inText);
std::string ToUpperCopy(std::string_view inText);

// True when the whole text reads as a float (no leading blank, nothing after it).
bool IsFloatString(std::string_view inText);

// Case-insensitive order in which digit runs compare by value ("a2" before "a10").
bool StringNaturalLess(std::string_view inA, std::string_view inB);

// Pairs of hex digits to bytes; an odd length or a non-hex digit gives nothing.
std::vector<uint8_t> HexStringToBytes(std::string_view inText);

// Every '%' of the template becomes a random lower-case hex digit.
std::string GenerateUuid(std::string_view inTemplate);

// Names the calling thread (truncated to what the system accepts); failures are ignored.
void SetCurrentThreadName(std::string_view inName);
void SetCurrentThreadName(const char* inName, size_t inUtf8Length);

// Background work the host's threads should not wait behind: the calling thread (and the threads
// it starts from now on) takes the scheduler's background niceness, whatever the rest of the
// process runs at; a thread already nicer keeps its own. Failures are ignored.
inline constexpr int kBackgroundNiceness = 10;
void LowerCurrentThreadPriority();

// Path texts, "/" separated.
std::string_view GetFileName(std::string_view inPath);
// A path as the standard path type writes itself: in double quotes, "&" escaping a quote or itself.
std::string QuotedPath(std::string_view inPath);
// From the last "." included; empty when there is none or a "/" follows it.
std::string_view GetFileExtension(std::string_view inPath);
// Up to the last "."; the whole text when there is none or a "/" follows it.
std::string_view RemoveExtension(std::string_view inPath);
// Strips trailing "/" and "\".
std::string_view RemoveTrailingSeparators(std::string_view inPath);
// The folder holding the path (trailing separators ignored), or "".
std::string_view GetParentFolder(std::string_view inPath);
// Folder + exactly one "/" + name.
std::string JoinPath(std::string_view inFolder, std::string_view inName);

// major.minor.bugfix; missing numbers are 0; only the first three numbers count.
class Version
{
public:
    Version() = default;
    Version(int inMajor, int inMinor, int inBugfix) : mMajor(inMajor), mMinor(inMinor), mBugfix(inBugfix) {}
    explicit Version(std::string_view inText);

    int GetMajor() const noexcept { return mMajor; }
    int GetMinor() const noexcept { return mMinor; }
    int GetBugfix() const noexcept { return mBugfix; }
    std::string ToString() const;

    auto operator<=>(const Version&) const = default;

private:
    int mMajor = 0;
    int mMinor = 0;
    int mBugfix = 0;
};

namespace stlutils {

// The texts of the range with the separator between each two of them.
template <class Iterator> std::string join(std::string_view inSeparator, Iterator inBegin, Iterator inEnd)
{
    if constexpr (std::random_access_iterator<Iterator>)
    {
        if (inEnd < inBegin)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }
    if (inBegin == inEnd)
        return {};
    size_t total = 0;
    size_t count = 0;
    for (auto it = inBegin; it != inEnd; ++it, ++count)
        total += std::string_view(*it).size();
    std::string result;
    result.reserve(total + inSeparator.size() * (count - 1));
    for (auto it = inBegin; it != inEnd; ++it)
    {
        if (it != inBegin)
            result.append(inSeparator);
        result.append(std::string_view(*it));
    }
    return result;
}

template <class Range> std::string join(const std::string& inSeparator, const Range& inRange)
{
    return join(std::string_view(inSeparator), std::begin(inRange), std::end(inRange));
}

template <class Range> std::string join(const char* inSeparator, const Range& inRange)
{
    return join(std::string_view(inSeparator), std::begin(inRange), std::end(inRange));
}

} // namespace stlutils

} // namespace Velmora
