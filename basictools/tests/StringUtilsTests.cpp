#include "basictools/CException.h"
#include "basictools/stlutils/Blanks.h"
#include "basictools/stlutils/utils.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <regex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace Velmora;
using Velmora::Testing::LogCapture;

TEST(SplitString, BothModes)
{
    using V = std::vector<std::string>;
    struct Case
    {
        std::string_view text, separator;
        SplitMode mode;
        V expected;
    };
    const Case cases[] = {
        {",a,,b,", ",", SplitMode::WholeSeparator, {"a", "", "b", ""}},
        {",a,,b,", ",", SplitMode::AnyCharacter, {"a", "b"}},
        {"", ",", SplitMode::WholeSeparator, {""}},
        {"", ",", SplitMode::AnyCharacter, {}},
        {",,a", ",", SplitMode::WholeSeparator, {"", "a"}},
        {"a::b:c", "::", SplitMode::WholeSeparator, {"a", "b:c"}},
        {"a::b:c", "::", SplitMode::AnyCharacter, {"a", "b", "c"}},
        {" a; b ", "; ", SplitMode::AnyCharacter, {"a", "b"}},
        {" a b ", " ", SplitMode::WholeSeparator, {"a", "b", ""}},
        {"abc", ",", SplitMode::WholeSeparator, {"abc"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SplitString(c.text, c.separator, c.mode), c.expected) << c.text;
        const auto views = SplitStringView(c.text, c.separator, c.mode);
        EXPECT_EQ(V(views.begin(), views.end()), c.expected) << c.text;
    }
}

TEST(SplitString, AppendsAndHonoursTheLimit)
{
    std::vector<std::string> pieces{"kept"};
    SplitString("a,b,c", pieces, ",", SplitMode::WholeSeparator);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b", "c"}));
    EXPECT_EQ(SplitString("a,b,c", ",", SplitMode::WholeSeparator, 2), (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(SplitString(",,a,,b", ",", SplitMode::AnyCharacter, 1), (std::vector<std::string>{"a,,b"}));
}

TEST(ReplaceAll, LeftToRightWithoutRescanning)
{
    struct Case
    {
        std::string text, what, by, expected;
        bool replaced;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa", true}, {"aaaa", "aa", "b", "bb", true},    {"abc", "x", "y", "abc", false},
        {"abc", "", "y", "abc", false},     {"W/2", "W", "100", "100/2", true}, {"", "a", "b", "", false},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(ReplaceAll(text, c.what, c.by), c.replaced) << c.text;
        EXPECT_EQ(text, c.expected);
        bool replaced = !c.replaced;
        EXPECT_EQ(ReplaceAllCopy(c.text, c.what, c.by, &replaced), c.expected);
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST(AsciiCase, OnlyLettersAToZChange)
{
    EXPECT_EQ(ToUpperCopy("com1 \xC3\xA9z"), "COM1 \xC3\xA9Z");
    EXPECT_EQ(ToLowerCopy("Hard BASS \xC3\x89"), "hard bass \xC3\x89");
    EXPECT_EQ(ToLowerCopy(""), "");
}

TEST(IsFloatString, WholeTextMustReadAsAFloat)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"", false},   {".", false},  {"1.2.3", false}, {"5.", true}, {"-1.5e3", true},
        {" 1", false}, {"1 ", false}, {"abc", false},   {"0", true},  {".5", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IsFloatString(text), expected) << '"' << text << '"';
}

TEST(StringNaturalLess, Ordering)
{
    std::vector<std::string> names{"a10", "", "a2", "A1", "b", "a19", "a100", "a02"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return StringNaturalLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"", "A1", "a02", "a2", "a10", "a19", "a100", "b"}));

    EXPECT_FALSE(StringNaturalLess("", ""));
    EXPECT_TRUE(StringNaturalLess("abc", "ABCD"));
    EXPECT_FALSE(StringNaturalLess("ABC", "abc"));
    // Non-ASCII bytes compare as signed, so they come before ASCII.
    EXPECT_TRUE(StringNaturalLess("\xC3\xA9", "a"));
}

TEST(StringNaturalLess, OverflowingDigitRunCountsAsTheLargestAndIsLogged)
{
    LogCapture capture;
    EXPECT_TRUE(StringNaturalLess("x5", "x99999999999999999999"));
    EXPECT_FALSE(StringNaturalLess("x99999999999999999999", "x5"));
    EXPECT_TRUE(
        capture.Contains("| common      | error   | Conversion from string to Long Long Int reached out of range."));
}

TEST(HexStringToBytes, PairsOfDigits)
{
    EXPECT_EQ(HexStringToBytes("00ff7F"), (std::vector<uint8_t>{0x00, 0xff, 0x7f}));
    EXPECT_TRUE(HexStringToBytes("abc").empty());
    EXPECT_TRUE(HexStringToBytes("zz").empty());
    EXPECT_TRUE(HexStringToBytes("").empty());
}

TEST(GenerateUuid, ReplacesEveryPercentWithALowerCaseHexDigit)
{
    const std::string a = GenerateUuid("%%%%-%%%%-%%%%-%%%%");
    EXPECT_EQ(a.size(), 19u);
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}"))) << a;
    EXPECT_NE(GenerateUuid("%%%%%%%%%%%%%%%%"), GenerateUuid("%%%%%%%%%%%%%%%%"));
    EXPECT_EQ(GenerateUuid("no digits"), "no digits");
}

TEST(Join, SeparatorBetweenTexts)
{
    const std::vector<std::string> words{"a", "b", "c"};
    EXPECT_EQ(stlutils::join("\n", words), "a\nb\nc");
    EXPECT_EQ(stlutils::join(std::string(", "), words), "a, b, c");
    EXPECT_EQ(stlutils::join(",", std::vector<std::string>{}), "");
    EXPECT_EQ(stlutils::join(",", std::list<std::string_view>{"x"}), "x");
    try
    {
        stlutils::join(",", words.end(), words.begin());
        FAIL() << "nothing thrown";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "stlutils::join : end must be reachable from begin");
    }
}

TEST(Version, LenientParsingAndOrder)
{
    LogCapture capture;
    struct Case
    {
        std::string_view text;
        Version expected;
        const char* logged;
    };
    const Case cases[] = {
        {"", {0, 0, 0}, "Empty version"},
        {"1.2", {1, 2, 0}, nullptr},
        {"1.2.3.4",
         {1, 2, 3},
         "Version provided with more than 3 numbers. Be careful, comparison is only performed on the 3 first numbers"},
        {"10", {10, 0, 0}, nullptr},
    };
    for (const auto& c : cases)
    {
        capture.Clear();
        ::testing::internal::CaptureStdout();
        CLog::GetInstance().SetCategoryLevel("common", CLog::kNotice);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(Version(c.text), c.expected) << c.text;
        if (c.logged != nullptr)
            EXPECT_EQ(capture.Messages(), std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(capture.Messages().empty());
    }
    EXPECT_LT(Version("1.2.3"), Version("1.10"));
    EXPECT_EQ(Version("2.0.1").ToString(), "2.0.1");
    EXPECT_EQ(Version("2.0.1-rc1"), Version(2, 0, 1));
    EXPECT_THROW(Version("x.1"), CException);
    EXPECT_THROW(Version("1.99999999999"), CException);
}

TEST(FileNameCharacters, Sets)
{
    EXPECT_EQ(kAllowedFileNameCharacters.size(), 74u);
    EXPECT_EQ(kForbiddenFileNamePunctuation.size(), 13u);
    for (char c : kForbiddenFileNamePunctuation)
        EXPECT_EQ(kAllowedFileNameCharacters.find(c), std::string_view::npos) << c;
}

TEST(SetCurrentThreadName, TruncatesAtACharacterBoundary)
{
    std::string name;
    std::thread(
        [&]
        {
            // 14 ASCII bytes then a two-byte character that would straddle the 15-byte limit.
            SetCurrentThreadName("OutputMidiMgr_\xC3\xA9tail");
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            name = buffer;
        })
        .join();
    EXPECT_EQ(name, "OutputMidiMgr_");

    std::thread(
        [&]
        {
            SetCurrentThreadName("Slot B");
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            name = buffer;
        })
        .join();
    EXPECT_EQ(name, "Slot B");
}

// The niceness a thread starting at inStart ends with after lowering its priority, and the one a
// thread it starts afterwards begins with.
struct Niceness
{
    int mOwn = -100;
    int mChild = -100;
};

Niceness NicenessAfterLowering(int inStart)
{
    Niceness result;
    std::thread(
        [&]
        {
            const auto self = static_cast<id_t>(gettid());
            setpriority(PRIO_PROCESS, self, inStart);
            LowerCurrentThreadPriority();
            result.mOwn = getpriority(PRIO_PROCESS, self);
            std::thread([&] { result.mChild = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }).join();
        })
        .join();
    return result;
}

TEST(LowerCurrentThreadPriority, TheCallingThreadAloneGoesToTheBackground)
{
    const auto caller = static_cast<id_t>(gettid());
    const int callerBefore = getpriority(PRIO_PROCESS, caller);

    struct Case
    {
        int mStart;
        int mExpected;
    };
    // A thread never gets less nice by it: one started nicer keeps its own. A run started under
    // nice cannot start a thread below the background level, so that case needs a plain run.
    std::vector<Case> cases{{kBackgroundNiceness, kBackgroundNiceness}, {15, 15}};
    if (callerBefore < kBackgroundNiceness)
        cases.push_back({callerBefore, kBackgroundNiceness});
    for (const Case& c : cases)
    {
        const Niceness got = NicenessAfterLowering(c.mStart);
        EXPECT_EQ(got.mOwn, c.mExpected) << "from " << c.mStart;
        EXPECT_EQ(got.mChild, c.mExpected) << "from " << c.mStart;
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, caller), callerBefore);
    std::thread([&] { EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerBefore); }).join();
}

// The blanks are C's in the "C" locale: a UTF-8 no-break space is text, the inner blanks stay.
TEST(TrimBlanks, OnlyTheCBlanksAtBothEndsGo)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  Warm Pad \t", "Warm Pad"},
        {"\v\f\r\nLead\n", "Lead"},
        {" \t\n ", ""},
        {"", ""},
        {"Bass  Line", "Bass  Line"},
        {"\xC2\xA0Pad\xC2\xA0", "\xC2\xA0Pad\xC2\xA0"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TrimBlanks(text), expected) << '"' << text << '"';
}
