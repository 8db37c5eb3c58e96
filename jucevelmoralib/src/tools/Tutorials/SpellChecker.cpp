#include "jucevelmoralib/src/tools/Tutorials/SpellChecker.h"

#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"

#include <filesystem>
#include <map>
#include <mutex>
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

// The library's C interface, found by name; all must be found.
struct SpellChecker::Library
{
    DynamicLibrary mLibrary;
    Handle* (*create)(const char* inAffixPath, const char* inDictionaryPath) = nullptr;
    void (*destroy)(Handle*) = nullptr;
    int (*add_dic)(Handle*, const char* inDictionaryPath) = nullptr;
    int (*spell)(Handle*, const char* inWord) = nullptr;
    int (*suggest)(Handle*, char*** outList, const char* inWord) = nullptr;
    void (*free_list)(Handle*, char*** ioList, int inCount) = nullptr;

    // The library of that name, loaded once for the process; null (said once) when it cannot be.
    static std::shared_ptr<const Library> Get(const std::string& inName)
    {
        static std::mutex mutex;
        static std::map<std::string, std::shared_ptr<const Library>, std::less<>> loaded;
        std::lock_guard lock(mutex);
        if (const auto found = loaded.find(inName); found != loaded.end())
            return found->second;
        auto library = std::make_shared<Library>();
        std::string problem;
        if (!library->mLibrary.Load(inName))
            problem = library->mLibrary.GetLastError();
        else if (!library->Resolve())
            problem = "a function is missing: " + library->mLibrary.GetLastError();
        if (!problem.empty())
        {
            VLOG("gui", CLog::kWarning, "The spell check is off: ", inName, " cannot be loaded (", problem, ")");
            library.reset();
        }
        return loaded.emplace(inName, std::move(library)).first->second;
    }

private:
    bool Resolve()
    {
        return Find(create, "Hunspell_create") && Find(destroy, "Hunspell_destroy") &&
               Find(add_dic, "Hunspell_add_dic") && Find(spell, "Hunspell_spell") &&
               Find(suggest, "Hunspell_suggest") && Find(free_list, "Hunspell_free_list");
    }
    template <class Function> bool Find(Function*& outFunction, const char* inName)
    {
        outFunction = mLibrary.GetFunctionAs<Function>(inName);
        return outFunction != nullptr;
    }
};

std::unique_ptr<SpellChecker> SpellChecker::Create(const std::string& inAffixPath, const std::string& inDictionaryPath,
                                                   const std::string& inExtraDictionaryPath,
                                                   const std::string& inLibraryName)
{
    if (!IsFile(inAffixPath) || !IsFile(inDictionaryPath))
        return nullptr;
    std::shared_ptr<const Library> library = Library::Get(inLibraryName);
    if (library == nullptr)
        return nullptr;
    Handle* handle = library->create(inAffixPath.c_str(), inDictionaryPath.c_str());
    if (handle == nullptr)
        return nullptr;
    if (IsFile(inExtraDictionaryPath))
        library->add_dic(handle, inExtraDictionaryPath.c_str());
    return std::unique_ptr<SpellChecker>(new SpellChecker(std::move(library), handle));
}

SpellChecker::SpellChecker(std::shared_ptr<const Library> inLibrary, Handle* inHandle)
    : mLibrary(std::move(inLibrary)), mHandle(inHandle)
{
}

SpellChecker::~SpellChecker()
{
    mLibrary->destroy(mHandle);
}

bool SpellChecker::IsCorrect(const std::string& inWord) const
{
    return mLibrary->spell(mHandle, inWord.c_str()) != 0;
}

std::vector<std::string> SpellChecker::Suggest(const std::string& inWord) const
{
    char** list = nullptr;
    const int count = mLibrary->suggest(mHandle, &list, inWord.c_str());
    std::vector<std::string> suggestions;
    if (list == nullptr)
        return suggestions;
    suggestions.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k)
        suggestions.emplace_back(list[k] != nullptr ? list[k] : "");
    mLibrary->free_list(mHandle, &list, count);
    return suggestions;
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
