#include "jucevelmoralib/src/declarative/CaseChecker.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/CaseChecker.cpp"

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib {

namespace {

// The lines its errors have always been reported at.
constexpr int kNoSuchPathLine = 47;
constexpr int kWrongCaseLine = 54;

char ToUpperCopy(char inChar) noexcept
{
    return inChar >= 'a' && inChar <= 'z' ? static_cast<char>(inChar - 'a' + 'A') : inChar;
}

bool EqualIgnoringCase(std::string_view inA, std::string_view inB) noexcept
{
    return inA.size() == inB.size() && std::equal(inA.begin(), inA.end(), inB.begin(),
                                                  [](char a, char b) { return ToUpperCopy(a) == ToUpperCopy(b); });
}

// The entry of the folder that the component names: the one spelt exactly so, else the first, in
// listing order, that differs only in letter case (several may on a file system where case counts).
std::optional<std::string> FindEntry(const std::string& inFolder, std::string_view inComponent)
{
    std::error_code error;
    fs::directory_iterator entries(inFolder, error);
    if (error)
        VELMORA_THROW_FILE("Internal error: cannot list folder " + inFolder + ": " + error.message());
    std::optional<std::string> caseless;
    for (const fs::directory_entry& entry : entries)
    {
        std::string name = entry.path().filename().string();
        if (name == inComponent)
            return name;
        if (!caseless && EqualIgnoringCase(name, inComponent))
            caseless = std::move(name);
    }
    return caseless;
}

} // namespace

CaseChecker::CaseChecker() = default;
CaseChecker::~CaseChecker() = default;

void CaseChecker::SetEnabled(bool inEnabled)
{
    mCheckCase = inEnabled;
    if (!inEnabled)
        mCheckedPaths.clear();
}

void CaseChecker::CheckCase(const std::string& inPath)
{
    if (!mCheckCase || mCheckedPaths.contains(inPath))
        return;
    VerifyPathCase(inPath);
    mCheckedPaths.insert(inPath);
}

void CaseChecker::ClearCache()
{
    mCheckedPaths.clear();
}

void CaseChecker::VerifyPathCase(const std::string& inPath)
{
    // Where case counts a wrongly cased component does not exist, so only the part of the path that
    // exists is resolved (links, "." and ".."); the rest is compared as written.
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(inPath, error), error);
    if (error || inPath.empty())
        throw CException("Internal error: path doesn't exist: " + inPath, VELMORA_LOCATION, kNoSuchPathLine);

    std::string prefix = resolved.root_path().string();
    for (const fs::path& part : resolved.relative_path())
    {
        const std::string component = part.string();
        if (component.empty())
            continue;
        const std::optional<std::string> onDisk = FindEntry(prefix, component);
        prefix = JoinPath(prefix, component);
        if (!onDisk)
            throw CException("Internal error: path doesn't exist: " + prefix, VELMORA_LOCATION, kNoSuchPathLine);
        if (*onDisk != component)
        {
            std::string text = "Path " + prefix + " doesn't have the right case: expected " + *onDisk;
            VLOG("gui", CLog::kError, text);
            throw CException(std::move(text), VELMORA_LOCATION, kWrongCaseLine);
        }
    }
}

bool CaseChecker::ValidateName(std::string_view inName, int32_t inMaximumLength, std::string& outError)
{
    if (static_cast<int64_t>(inName.size()) > inMaximumLength)
    {
        outError = "The name's length cannot exceed " + std::to_string(inMaximumLength) + " characters";
        return false;
    }
    if (inName.empty())
    {
        outError = "Please enter a name for this config";
        return false;
    }
    if (inName.find_first_not_of(kAllowedFileNameCharacters) != std::string_view::npos)
    {
        outError = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
        return false;
    }
    return true;
}

} // namespace Velmora::JuceVelmoraLib
