#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Velmora::Tutorials {

// A Hunspell dictionary: made only when both its affix and its word files exist and the system's
// hunspell library can be loaded. The library is loaded at run time and looked up by name, so the
// plug-in runs where it is missing (the spell check then marks nothing).
class SpellChecker
{
public:
    static constexpr const char* kLibraryName = "libhunspell-1.7.so.0";

    // Null when either file is missing or the library cannot be loaded (which is logged once per
    // library name); the extra dictionary is added when it exists.
    static std::unique_ptr<SpellChecker> Create(const std::string& inAffixPath, const std::string& inDictionaryPath,
                                                const std::string& inExtraDictionaryPath = {},
                                                const std::string& inLibraryName = kLibraryName);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool IsCorrect(const std::string& inWord) const;
    std::vector<std::string> Suggest(const std::string& inWord) const;

    struct Library; // the loaded library and its functions, shared by every checker
    struct Handle;

private:
    SpellChecker(std::shared_ptr<const Library> inLibrary, Handle* inHandle);
    std::shared_ptr<const Library> mLibrary;
    Handle* mHandle;
};

// The step editor's word check: words at white space, one trailing separator of "?,;:!+&-;." dropped;
// one line per misspelled word, in text order: the word, " -> ", each suggestion and a blank.
std::vector<std::string> BuildSpellWarnings(const SpellChecker* inChecker, const std::vector<std::string>& inTexts);

// The first character of a step title outside the allowed set, or npos.
size_t FindWrongTitleCharacter(const std::string& inTitle);
inline constexpr const char* kWrongTitleText = "Wrong character in step name !";

} // namespace Velmora::Tutorials
