#pragma once

#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace Velmora::Tutorials {

// A Hunspell dictionary: made only when both its affix and its word files exist.
class SpellChecker
{
public:
    // Null when either file is missing; the extra dictionary is added when it exists.
    static std::unique_ptr<SpellChecker> Create(const std::string& inAffixPath, const std::string& inDictionaryPath,
                                                const std::string& inExtraDictionaryPath = {});
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool IsCorrect(const std::string& inWord) const;
    std::vector<std::string> Suggest(const std::string& inWord) const;

private:
    explicit SpellChecker(std::unique_ptr<Hunspell> inHunspell);
    std::unique_ptr<Hunspell> mHunspell;
};

// The step editor's word check: words at white space, one trailing separator of "?,;:!+&-;." dropped;
// one line per misspelled word, in text order: the word, " -> ", each suggestion and a blank.
std::vector<std::string> BuildSpellWarnings(const SpellChecker* inChecker, const std::vector<std::string>& inTexts);

// The first character of a step title outside the allowed set, or npos.
size_t FindWrongTitleCharacter(const std::string& inTitle);
inline constexpr const char* kWrongTitleText = "Wrong character in step name !";

} // namespace Velmora::Tutorials
