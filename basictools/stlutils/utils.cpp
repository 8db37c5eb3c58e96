#include "basictools/stlutils/utils.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <iomanip>
#include <locale>
#include <pthread.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace Velmora {

namespace {

template <class Piece>
void SplitInto(std::string_view inText, std::vector<Piece>& ioPieces, std::string_view inSeparator, SplitMode inMode,
               size_t inMaxPieces)
{
    if (inMaxPieces == 0)
        return;
    size_t produced = 0;
    if (inMode == SplitMode::AnyCharacter)
    {
        size_t pos = inText.find_first_not_of(inSeparator);
        while (pos != std::string_view::npos)
        {
            if (++produced == inMaxPieces)
            {
                ioPieces.emplace_back(inText.substr(pos));
                return;
            }
            const size_t end = inText.find_first_of(inSeparator, pos);
            ioPieces.emplace_back(inText.substr(pos, end == std::string_view::npos ? end : end - pos));
            pos = end == std::string_view::npos ? end : inText.find_first_not_of(inSeparator, end);
        }
        return;
    }

    if (inSeparator.empty())
    {
        ioPieces.emplace_back(inText);
        return;
    }
    size_t pos = inText.starts_with(inSeparator) ? inSeparator.size() : 0;
    while (true)
    {
        const size_t end = inText.find(inSeparator, pos);
        if (end == std::string_view::npos || ++produced == inMaxPieces)
        {
            ioPieces.emplace_back(inText.substr(pos));
            return;
        }
        ioPieces.emplace_back(inText.substr(pos, end - pos));
        pos = end + inSeparator.size();
    }
}

// First position at or after inFrom holding "}" or the "{" of a "${" that lies wholly there: a "$"
// before inFrom ends an inserted value, which is never scanned again. npos when none.
size_t FindReferenceEnd(const std::string& inText, size_t inFrom)
{
    for (size_t i = inFrom; i < inText.size(); ++i)
    {
        if (inText[i] == '}')
            return i;
        if (inText[i] == '{' && i > inFrom && inText[i - 1] == '$')
            return i;
    }
    return std::string::npos;
}

[[noreturn]] void ThrowBracketsMismatch(std::string_view inInput)
{
    VELMORA_THROW("Brackets mismatch in string: " + std::string(inInput));
}

// Replaces the reference whose "{" is at inOpen and whose end candidate is inEnd.
// Returns the position just after the inserted value (or after the reference left in place).
size_t ReplaceReference(std::string& ioText, size_t inOpen, size_t inEnd, std::string_view inInput,
                        const ConstantTable& inTable, bool inMissingThrows)
{
    if (inEnd == std::string::npos)
        ThrowBracketsMismatch(inInput);
    while (ioText[inEnd] == '{')
    {
        const size_t nestedEnd = FindReferenceEnd(ioText, inEnd + 1);
        const size_t after = ReplaceReference(ioText, inEnd, nestedEnd, inInput, inTable, inMissingThrows);
        inEnd = FindReferenceEnd(ioText, after);
        if (inEnd == std::string::npos)
            ThrowBracketsMismatch(inInput);
    }
    const std::string_view name = std::string_view(ioText).substr(inOpen + 1, inEnd - inOpen - 1);
    const auto it = inTable.find(name);
    if (it == inTable.end())
    {
        if (inMissingThrows)
            VELMORA_THROW("In string \"" + std::string(inInput) + "\", constant not found: " + std::string(name));
        return inEnd + 1;
    }
    ioText.replace(inOpen - 1, inEnd - inOpen + 2, it->second);
    return inOpen - 1 + it->second.size();
}

std::string ExpandReferences(std::string_view inText, const ConstantTable& inTable, bool inMissingThrows)
{
    size_t start = inText.find("${");
    if (start == std::string_view::npos)
        return std::string(inText);
    std::string result;
    result.reserve(inText.size() * 2);
    result.assign(inText);
    while (start != std::string::npos)
    {
        const size_t open = start + 1;
        const size_t after =
            ReplaceReference(result, open, FindReferenceEnd(result, open + 1), inText, inTable, inMissingThrows);
        start = result.find("${", after);
    }
    return result;
}

bool ReplaceNames(std::string& ioText, const ConstantTable& inTable, std::span<const std::string_view> inExcluded)
{
    bool replaced = false;
    for (const auto& [name, value] : inTable)
    {
        // An empty name could never make progress.
        if (name.empty() || std::find(inExcluded.begin(), inExcluded.end(), name) != inExcluded.end())
            continue;
        replaced |= ReplaceAll(ioText, name, value);
    }
    return replaced;
}

constexpr char ToLowerCopy(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpperCopy(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int HexDigitValue(char c) noexcept
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of the digit run starting at inPos; the largest value when it does not fit.
int64_t DigitRunValue(std::string_view inText, size_t inPos)
{
    size_t end = inPos;
    while (end < inText.size() && IsDigit(inText[end]))
        ++end;
    // strtol's reading, which clamps at the largest value.
    const CReading<long> read = CNumber<long>::Strto(inText.substr(inPos, end - inPos));
    if (read.mOutOfRange)
        CLog::GetInstance().LogConcat("common", CLog::kError,
                                      "Conversion from string to Long Long Int reached out of range.");
    return read.mValue;
}

} // namespace

void SplitString(std::string_view inText, std::vector<std::string>& ioPieces, std::string_view inSeparator,
                 SplitMode inMode, size_t inMaxPieces)
{
    SplitInto(inText, ioPieces, inSeparator, inMode, inMaxPieces);
}

std::vector<std::string> SplitString(std::string_view inText, std::string_view inSeparator, SplitMode inMode,
                                     size_t inMaxPieces)
{
    std::vector<std::string> pieces;
    SplitInto(inText, pieces, inSeparator, inMode, inMaxPieces);
    return pieces;
}

void SplitStringView(std::string_view inText, std::vector<std::string_view>& ioPieces, std::string_view inSeparator,
                     SplitMode inMode, size_t inMaxPieces)
{
    SplitInto(inText, ioPieces, inSeparator, inMode, inMaxPieces);
}

std::vector<std::string_view> SplitStringView(std::string_view inText, std::string_view inSeparator, SplitMode inMode,
                                              size_t inMaxPieces)
{
    std::vector<std::string_view> pieces;
    SplitInto(inText, pieces, inSeparator, inMode, inMaxPieces);
    return pieces;
}

bool ReplaceAll(std::string& ioText, std::string_view inWhat, std::string_view inBy)
{
    if (inWhat.empty())
        return false;
    bool replaced = false;
    size_t pos = ioText.find(inWhat);
    while (pos != std::string::npos)
    {
        ioText.replace(pos, inWhat.size(), inBy);
        replaced = true;
        pos = ioText.find(inWhat, pos + inBy.size());
    }
    return replaced;
}

std::string ReplaceAllCopy(std::string_view inText, std::string_view inWhat, std::string_view inBy, bool* outReplaced)
{
    std::string result(inText);
    const bool replaced = ReplaceAll(result, inWhat, inBy);
    if (outReplaced != nullptr)
        *outReplaced = replaced;
    return result;
}

std::string ExpandVariables(std::string_view inText, const ConstantTable& inTable)
{
    return ExpandReferences(inText, inTable, true);
}

std::string SubstituteVariables(std::string_view inText, const ConstantTable& inTable)
{
    return ExpandReferences(inText, inTable, false);
}

std::string ResolveConstant(std::string_view inText, const ConstantTable& inTable)
{
    if (auto it = inTable.find(inText); it != inTable.end())
        return it->second;
    std::string work(inText);
    if (ReplaceNames(work, inTable, {}))
    {
        if (auto it = inTable.find(work); it != inTable.end())
            return it->second;
    }
    return work;
}

std::string ReplaceConstants(std::string_view inText, const ConstantTable& inTable,
                             std::span<const std::string_view> inExcluded)
{
    std::string work(inText);
    ReplaceNames(work, inTable, inExcluded);
    return work;
}

std::string ToLowerCopy(std::string_view inText)
{
    std::string text(inText);
    for (char& c : text)
        c = ToLowerCopy(c);
    return text;
}

std::string ToUpperCopy(std::string_view inText)
{
    std::string text(inText);
    for (char& c : text)
        c = ToUpperCopy(c);
    return text;
}

bool IsFloatString(std::string_view inText)
{
    std::istringstream stream{std::string(inText)};
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.eof();
}

bool StringNaturalLess(std::string_view inA, std::string_view inB)
{
    if (inA.empty() || inB.empty())
        return inA.empty() && !inB.empty();
    const size_t common = std::min(inA.size(), inB.size());
    size_t i = 0;
    while (i < common && ToLowerCopy(inA[i]) == ToLowerCopy(inB[i]))
        ++i;
    if (i == common)
        return inA.size() < inB.size();
    if (IsDigit(inA[i]) && IsDigit(inB[i]))
    {
        // Compare the whole digit runs that hold the difference (the characters before it are equal),
        // so that "a19" comes before "a100".
        size_t runStart = i;
        while (runStart > 0 && IsDigit(inA[runStart - 1]))
            --runStart;
        const int64_t a = DigitRunValue(inA, runStart);
        const int64_t b = DigitRunValue(inB, runStart);
        if (a != b)
            return a < b;
    }
    return static_cast<signed char>(ToLowerCopy(inA[i])) < static_cast<signed char>(ToLowerCopy(inB[i]));
}

std::vector<uint8_t> HexStringToBytes(std::string_view inText)
{
    if (inText.size() % 2 != 0)
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(inText.size() / 2);
    for (size_t i = 0; i < inText.size(); i += 2)
    {
        const int high = HexDigitValue(inText[i]);
        const int low = HexDigitValue(inText[i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string GenerateUuid(std::string_view inTemplate)
{
    static constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string result(inTemplate);
    for (char& c : result)
    {
        if (c == '%')
            c = kHexDigits[static_cast<size_t>(digit(generator))];
    }
    return result;
}

void SetCurrentThreadName(std::string_view inName)
{
    // Linux keeps at most 15 bytes; cut at a UTF-8 character boundary.
    constexpr size_t kMaxBytes = 15;
    size_t length = std::min(inName.size(), kMaxBytes);
    if (length < inName.size())
    {
        while (length > 0 && (static_cast<unsigned char>(inName[length]) & 0xC0) == 0x80)
            --length;
    }
    const std::string name(inName.substr(0, length));
    pthread_setname_np(pthread_self(), name.c_str());
}

void LowerCurrentThreadPriority()
{
    // On Linux the niceness belongs to the thread named by its id, not to the whole process.
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current >= kBackgroundNiceness)
        return;
    setpriority(PRIO_PROCESS, self, kBackgroundNiceness);
}

void SetCurrentThreadName(const char* inName, size_t inUtf8Length)
{
    if (inName != nullptr)
        SetCurrentThreadName(std::string_view(inName, inUtf8Length));
}

std::string_view GetFileName(std::string_view inPath)
{
    const size_t slash = inPath.find_last_of('/');
    return slash == std::string_view::npos ? inPath : inPath.substr(slash + 1);
}

std::string QuotedPath(std::string_view inPath)
{
    std::ostringstream quoted;
    quoted << std::quoted(std::string(inPath), '"', '&');
    return quoted.str();
}

std::string_view GetFileExtension(std::string_view inPath)
{
    const size_t dot = inPath.find_last_of('.');
    if (dot == std::string_view::npos || inPath.find('/', dot) != std::string_view::npos)
        return {};
    return inPath.substr(dot);
}

std::string_view RemoveExtension(std::string_view inPath)
{
    const size_t dot = inPath.find_last_of('.');
    if (dot == std::string_view::npos || inPath.find('/', dot) != std::string_view::npos)
        return inPath;
    return inPath.substr(0, dot);
}

std::string_view RemoveTrailingSeparators(std::string_view inPath)
{
    const size_t last = inPath.find_last_not_of("/\\");
    return last == std::string_view::npos ? std::string_view{} : inPath.substr(0, last + 1);
}

std::string_view GetParentFolder(std::string_view inPath)
{
    const std::string_view trimmed = RemoveTrailingSeparators(inPath);
    const size_t slash = trimmed.find_last_of('/');
    return slash == std::string_view::npos ? std::string_view{} : trimmed.substr(0, slash);
}

std::string JoinPath(std::string_view inFolder, std::string_view inName)
{
    if (inFolder.empty())
        return std::string(inName);
    const size_t last = inFolder.find_last_not_of('/');
    std::string result(last == std::string_view::npos ? std::string_view{} : inFolder.substr(0, last + 1));
    const size_t first = inName.find_first_not_of('/');
    result += '/';
    if (first != std::string_view::npos)
        result.append(inName.substr(first));
    return result;
}

namespace {

// The decimal number a field starts with, as versions have always been read: "3b" or "3-rc1" is 3.
// A field that starts with no number, or one beyond 32 bits, throws, naming the version.
int ReadVersionField(std::string_view inField, std::string_view inVersion)
{
    const CReading<int> read = CNumber<int>::Strto(inField);
    if (!read.Checked())
        VELMORA_THROW(WholeNumber<int>::Describe(inField, "version \"" + std::string(inVersion) + "\"", read.Error()));
    return read.mValue;
}

} // namespace

Version::Version(std::string_view inText)
{
    if (inText.empty())
    {
        CLog::GetInstance().LogConcat("common", CLog::kNotice, "Empty version");
        return;
    }
    const auto numbers = SplitString(inText, ".", SplitMode::WholeSeparator);
    if (numbers.size() > 3)
        CLog::GetInstance().LogConcat(
            "common", CLog::kNotice,
            "Version provided with more than 3 numbers. Be careful, comparison is only performed "
            "on the 3 first numbers");
    int* const fields[] = {&mMajor, &mMinor, &mBugfix};
    for (size_t i = 0; i < 3 && i < numbers.size(); ++i)
        *fields[i] = ReadVersionField(numbers[i], inText);
}

std::string Version::ToString() const
{
    return std::to_string(mMajor) + "." + std::to_string(mMinor) + "." + std::to_string(mBugfix);
}

} // namespace Velmora
