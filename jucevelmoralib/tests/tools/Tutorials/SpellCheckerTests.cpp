#include "jucevelmoralib/src/tools/Tutorials/SpellChecker.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velmora::Tutorials;

namespace {

constexpr const char* kAffix = "/usr/share/hunspell/en_US.aff";
constexpr const char* kWords = "/usr/share/hunspell/en_US.dic";

} // namespace

TEST(SpellChecker, ExistsOnlyWithBothFiles)
{
    EXPECT_EQ(SpellChecker::Create(kAffix, "/nowhere/en_US.dic"), nullptr);
    EXPECT_EQ(SpellChecker::Create("/nowhere/en_US.aff", kWords), nullptr);
    EXPECT_EQ(SpellChecker::Create("", ""), nullptr);
    EXPECT_TRUE(BuildSpellWarnings(nullptr, {"Teh"}).empty()) << "no checker, no warnings";
}

TEST(SpellChecker, WarningsListMisspelledWordsWithSuggestions)
{
    auto checker = SpellChecker::Create(kAffix, kWords);
    if (checker == nullptr)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    const auto warnings = BuildSpellWarnings(checker.get(), {"Teh cat, sat.", "word?! Modulaton"});
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].rfind("Teh -> ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("The "), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("word? -> ", 0), 0u) << "only one trailing separator is dropped: " << warnings[1];
    EXPECT_EQ(warnings[2].rfind("Modulaton -> ", 0), 0u) << warnings[2];
    EXPECT_EQ(warnings[0].back(), ' ');

    // A product word list extends the dictionary.
    Velmora::Testing::TempFolder folder("spell");
    const auto extra = (folder / "extra.dic").string();
    std::ofstream(extra) << "1\nModulaton\n";
    auto extended = SpellChecker::Create(kAffix, kWords, extra);
    ASSERT_NE(extended, nullptr);
    EXPECT_TRUE(extended->IsCorrect("Modulaton"));
}

TEST(SpellChecker, WithoutTheLibraryThereIsNoCheckerAndItIsSaidOnce)
{
    if (SpellChecker::Create(kAffix, kWords) == nullptr)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Velmora::Testing::LogCapture log;
    // Each name is tried once for the process: a name of this run's own, so that a repeated run
    // sees its first try too.
    static int run = 0;
    const std::string missing = "libhunspell-missing-" + std::to_string(++run) + ".so.0";
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(SpellChecker::Create(kAffix, kWords, {}, missing), nullptr);
    EXPECT_TRUE(BuildSpellWarnings(nullptr, {"Teh"}).empty()) << "nothing is marked";
    int said = 0;
    for (const std::string& message : log.Messages())
        said += message.find("The spell check is off: " + missing + " cannot be loaded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1) << ::testing::PrintToString(log.Messages());

    // A library that loads but lacks the functions is no better.
    EXPECT_EQ(SpellChecker::Create(kAffix, kWords, {}, "libz.so.1"), nullptr);
    if (run == 1) // said at the process's first try only
        EXPECT_TRUE(log.Contains("libz.so.1 cannot be loaded (a function is missing"));
}

TEST(SpellChecker, StepTitlesAllowOnlyTheirCharacters)
{
    const std::pair<const char*, size_t> cases[] = {{"Intro 2", std::string::npos},
                                                    {"", std::string::npos},
                                                    {"A_(b)-[c]{d}&'e.", std::string::npos},
                                                    {"Intro!", 5},
                                                    {"Line\nbreak", 4},
                                                    {"caf\xC3\xA9", 3}};
    for (const auto& [title, position] : cases)
        EXPECT_EQ(FindWrongTitleCharacter(title), position) << title;
}
