#include "jucevelmoralib/src/Tutorials/SpellChecker.h"

#include <hunspell/hunspell.hxx>

#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>

namespace Velmora::Tutorials {

namespace {

constexpr std::string_view kSeparators = "?,;:!+&-;.";
constexpr std::string_view kTitleCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

bool IsFile(const std::string& inPath)
{
    std::error_code error;
    return !inPath.empty() && std::filesystem::is_regular_file(inPath, error);
}

} // namespace

std::unique_ptr<SpellChecker> SpellChecker::Create(const std::string& inAffixPath, const std::string& inDictionaryPath,
                                                   const std::string& inExtraDictionaryPath)
{
    if (!IsFile(inAffixPath) || !IsFile(inDictionaryPath))
        return nullptr;
    auto hunspell = std::make_unique<Hunspell>(inAffixPath.c_str(), inDictionaryPath.c_str());
    if (IsFile(inExtraDictionaryPath))
        hunspell->add_dic(inExtraDictionaryPath.c_str());
    return std::unique_ptr<SpellChecker>(new SpellChecker(std::move(hunspell)));
}

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> inHunspell) : mHunspell(std::move(inHunspell)) {}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::IsCorrect(const std::string& inWord) const
{
    return mHunspell->spell(inWord);
}

std::vector<std::string> SpellChecker::Suggest(const std::string& inWord) const
{
    return mHunspell->suggest(inWord);
}

std::vector<std::string> BuildSpellWarnings(const SpellChecker* inChecker, const std::vector<std::string>& inTexts)
{
    std::vector<std::string> warnings;
    if (inChecker == nullptr)
        return warnings;
    for (const auto& text : inTexts)
    {
        std::istringstream words(text);
        std::string word;
        while (words >> word)
        {
            if (kSeparators.find(word.back()) != std::string_view::npos)
                word.pop_back();
            if (inChecker->IsCorrect(word))
                continue;
            std::string line = word + " -> ";
            for (const auto& suggestion : inChecker->Suggest(word))
                line += suggestion + " ";
            warnings.push_back(std::move(line));
        }
    }
    return warnings;
}

size_t FindWrongTitleCharacter(const std::string& inTitle)
{
    return inTitle.find_first_not_of(kTitleCharacters);
}

} // namespace Velmora::Tutorials
