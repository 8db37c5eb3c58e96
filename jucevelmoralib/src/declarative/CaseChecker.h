#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Velmora::JuceVelmoraLib {

// Catches resource paths whose letter case differs from the names on disk: a skin developed on a
// file system that ignores case would otherwise fail where case counts. Switched off by default;
// the font registry and the image manager derive from it and check every file they open.
//
// Message thread only; takes no lock.
class CaseChecker
{
public:
    CaseChecker();
    virtual ~CaseChecker();
    CaseChecker(const CaseChecker&) = delete;
    CaseChecker& operator=(const CaseChecker&) = delete;

    // Switching off also forgets the paths that passed.
    void SetEnabled(bool inEnabled);
    bool IsEnabled() const noexcept { return mCheckCase; }

    // While enabled, verifies a path once (VerifyPathCase) and then remembers it, as given, until
    // ClearCache; a path that fails is not remembered. Throws Velmora::CException.
    void CheckCase(const std::string& inPath);

    // Forgets the paths that passed; owners with caches of their own clear those as well.
    virtual void ClearCache();

    // Compares every component of the path, made absolute against the working folder with "." and
    // ".." and symbolic links resolved, with the names listed on disk. An entry of exactly that name
    // wins; otherwise the first entry that differs only in ASCII letter case gives
    // "Path <path so far> doesn't have the right case: expected <name on disk>" (also logged); no
    // entry at all gives "Internal error: path doesn't exist: <path so far>".
    static void VerifyPathCase(const std::string& inPath);

    // Whether a name typed by the user may name a configuration: at most inMaximumLength bytes, not
    // empty, and only letters, digits and " ._-(){}[]&'". Otherwise false, with the reason in outError.
    static bool ValidateName(std::string_view inName, int32_t inMaximumLength, std::string& outError);

private:
    bool mCheckCase = false;
    std::unordered_set<std::string> mCheckedPaths;
};

} // namespace Velmora::JuceVelmoraLib
