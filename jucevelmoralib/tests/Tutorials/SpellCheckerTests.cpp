#include "jucevelmoralib/src/Tutorials/SpellChecker.h"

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
