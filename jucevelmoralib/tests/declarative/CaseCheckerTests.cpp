// The letter-case check of resource paths and the check of names typed by the user.

#include "jucevelmoralib/src/declarative/CaseChecker.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include "jucevelmoralib/tests/declarative/SkinTestSupport.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Velmora;
using JuceVelmoraLib::CaseChecker;
using Testing::ThrownText;

namespace fs = std::filesystem;

namespace {

class CaseCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::WriteFile(mTemp / "fonts" / "title.ttf", "font");
        mRoot = fs::canonical(mTemp.Path()).string();
    }

    Testing::LogCapture mLog;
    Testing::TempFolder mTemp{"case"};
    std::string mRoot; // the folder as the check resolves it (the system's temporary folder may be a link)
};

} // namespace

TEST_F(CaseCheckerTest, WrongCaseIsReportedAtTheFirstComponentThatDiffers)
{
    EXPECT_EQ(ThrownText([&] { CaseChecker::VerifyPathCase(mRoot + "/fonts/Title.ttf"); }),
              "Path " + mRoot + "/fonts/Title.ttf doesn't have the right case: expected title.ttf");
    EXPECT_TRUE(mLog.Contains("Path " + mRoot + "/fonts/Title.ttf doesn't have the right case: expected title.ttf"));
    EXPECT_EQ(ThrownText([&] { CaseChecker::VerifyPathCase(mRoot + "/Fonts/Title.ttf"); }),
              "Path " + mRoot + "/Fonts doesn't have the right case: expected fonts");
    EXPECT_EQ(ThrownText([&] { CaseChecker::VerifyPathCase(mRoot + "/fonts/other.ttf"); }),
              "Internal error: path doesn't exist: " + mRoot + "/fonts/other.ttf");
    EXPECT_NO_THROW(CaseChecker::VerifyPathCase(mRoot + "/fonts/./../fonts/title.ttf"));
    // Each error at its own line of the checker's source.
    for (const auto& [path, line] : {std::pair{"/fonts/Title.ttf", 54}, std::pair{"/fonts/other.ttf", 47}})
        try
        {
            CaseChecker::VerifyPathCase(mRoot + path);
            ADD_FAILURE() << path;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetLocation(), "jucevelmoralib/src/CaseChecker") << path;
            EXPECT_EQ(inError.GetLine(), line) << path;
        }
}

TEST_F(CaseCheckerTest, ExactNameWinsWhereCaseCounts)
{
    // Both spellings exist: whichever the folder lists first, the exact one is the file meant.
    Testing::WriteFile(mTemp / "fonts" / "Title.ttf", "other font");
    EXPECT_NO_THROW(CaseChecker::VerifyPathCase(mRoot + "/fonts/Title.ttf"));
    EXPECT_NO_THROW(CaseChecker::VerifyPathCase(mRoot + "/fonts/title.ttf"));
}

TEST_F(CaseCheckerTest, LinksAreResolvedFirst)
{
    fs::create_directory_symlink(mTemp / "fonts", mTemp / "Linked");
    EXPECT_NO_THROW(CaseChecker::VerifyPathCase(mRoot + "/Linked/title.ttf"));
    EXPECT_EQ(ThrownText([&] { CaseChecker::VerifyPathCase(mRoot + "/Linked/Title.ttf"); }),
              "Path " + mRoot + "/fonts/Title.ttf doesn't have the right case: expected title.ttf");
}

TEST_F(CaseCheckerTest, PassedPathsAreRememberedUntilCleared)
{
    const std::string path = mRoot + "/fonts/title.ttf";
    CaseChecker checker;
    // Off: nothing is compared, not even whether the path exists.
    EXPECT_NO_THROW(checker.CheckCase(mRoot + "/nowhere/Title.ttf"));

    checker.SetEnabled(true);
    checker.CheckCase(path);
    // Once passed, the path is not compared again: the disk may change under it unnoticed.
    fs::rename(mTemp / "fonts", mTemp / "FONTS");
    EXPECT_NO_THROW(checker.CheckCase(path));
    checker.ClearCache();
    EXPECT_EQ(ThrownText([&] { checker.CheckCase(path); }),
              "Path " + mRoot + "/fonts doesn't have the right case: expected FONTS");
    // A failed path is not remembered either.
    EXPECT_EQ(ThrownText([&] { checker.CheckCase(path); }),
              "Path " + mRoot + "/fonts doesn't have the right case: expected FONTS");

    fs::rename(mTemp / "FONTS", mTemp / "fonts");
    checker.CheckCase(path);
    fs::rename(mTemp / "fonts", mTemp / "FONTS");
    checker.SetEnabled(false); // switching off forgets as well
    checker.SetEnabled(true);
    EXPECT_ANY_THROW(checker.CheckCase(path));
}

TEST(CaseChecker, ValidateName)
{
    struct Case
    {
        std::string mName;
        int32_t mMaximum;
        const char* mError; // null: accepted
    };
    const char* const kCharacters = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
    const Case cases[] = {
        {"abcde", 5, nullptr},
        {"abcdef", 5, "The name's length cannot exceed 5 characters"},
        {std::string(33, 'a'), 32, "The name's length cannot exceed 32 characters"},
        {"", 5, "Please enter a name for this config"},
        {"My Patch (2)", 64, nullptr},
        {"Bass & Lead's {1} [x] v1.2_a-b", 64, nullptr},
        {"a/b", 64, kCharacters},
        {"Bass #2", 64, kCharacters},
        {"na\xC3\xAFve", 64, kCharacters},
    };
    for (const Case& test : cases)
    {
        std::string error = "untouched";
        const bool accepted = CaseChecker::ValidateName(test.mName, test.mMaximum, error);
        EXPECT_EQ(accepted, test.mError == nullptr) << test.mName;
        EXPECT_EQ(error, test.mError != nullptr ? test.mError : "untouched") << test.mName;
    }
}
