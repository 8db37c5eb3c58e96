#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using namespace std::string_literals;

TEST(PresetTextFiles, CommentLinesSplitAtTheFirstSeparatorAndLoseOnlyOuterQuotes)
{
    struct Case
    {
        std::string mLine;
        bool mValid;
        std::string mPath;
        std::string mComment;
    };
    const Case cases[] = {
        {"Inst/Factory/B/p;A warm pad", true, "Inst/Factory/B/p", "A warm pad"},
        {"Inst/p;one, two", true, "Inst/p", "one, two"},
        {"Inst/p,one;two", true, "Inst/p", "one;two"},
        {"Inst/p;\"say \"\"hi\"\"\"", true, "Inst/p", "say \"\"hi\"\""},
        {"Inst/p;\"", true, "Inst/p", "\""},
        {"Inst/p;", true, "Inst/p", ""},
        {"", false, "", ""},
        {"no separator", false, "", ""},
    };
    for (const Case& c : cases)
    {
        CommentLine line;
        ASSERT_EQ(SplitCommentLine(c.mLine, line), c.mValid) << c.mLine;
        if (!c.mValid)
            continue;
        EXPECT_EQ(line.mRelativePath, c.mPath) << c.mLine;
        EXPECT_EQ(line.mComment, c.mComment) << c.mLine;
    }
}

TEST(PresetTextFiles, TheReaderGivesEveryLineAndRefusesOversizedOnes)
{
    std::istringstream text("a;b\nlast without end");
    CommentsFileReader reader(text);
    std::string line;
    EXPECT_EQ(reader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(line, "a;b");
    EXPECT_EQ(reader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(line, "last without end");
    EXPECT_EQ(reader.ReadLine(line), CommentsFileReader::Next::End);

    std::istringstream trailing("a;b\n\n");
    CommentsFileReader trailingReader(trailing);
    EXPECT_EQ(trailingReader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(trailingReader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(line, "") << "a trailing empty line is a line of its own";
    EXPECT_EQ(trailingReader.ReadLine(line), CommentsFileReader::Next::End);

    // A line of any length is one line.
    const std::string longText = "p;" + std::string(size_t{1} << 20, 'x');
    std::istringstream longLine(longText + "\nq;y\n");
    CommentsFileReader longReader(longLine);
    EXPECT_EQ(longReader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(line, longText);
    EXPECT_EQ(longReader.ReadLine(line), CommentsFileReader::Next::Line);
    EXPECT_EQ(line, "q;y");
}

TEST(PresetTextFiles, RelativePathsStayUnderTheirRoot)
{
    const std::pair<std::string, bool> cases[] = {
        {"Inst/Factory/Bank/Pad", true},
        {"Inst/../Other/Pad", true},
        {"../Pad", false},
        {"Inst/../../Pad", false},
        {"/etc/passwd", false},
        {"", false},
        {".", false},
        {"Inst/./..", false},
    };
    for (const auto& [relative, inside] : cases)
    {
        std::string path;
        EXPECT_EQ(ResolveUnderRoot("/presets", relative, path), inside) << relative;
        if (inside)
            EXPECT_EQ(path, "/presets/" + relative);
    }
}

TEST(PresetTextFiles, FieldsNumbersAndCounts)
{
    EXPECT_EQ(SemicolonLine({"a;b", "c", ";"}), "a.b;c;.\n");
    EXPECT_EQ(FloatText(0.25f), "0.25");
    EXPECT_EQ(FloatText(1.0f), "1");
    EXPECT_EQ(FloatText(0.000001f), "1e-06");
    EXPECT_EQ(ConversionCountsText(3, 2, 10), "(Presets :3 created, 2 replaced, 5 left)");
    EXPECT_EQ(ConversionCountsText(4, 2, 5), "(Presets :4 created, 2 replaced, 0 left)");

    struct Case
    {
        ParameterComparison mComparison;
        float mStored;
        bool mMatches;
    };
    const Case cases[] = {
        {Equal, 0.5f, true},
        {Equal, 0.5000001f, false},
        {NotEqual, 0.5f, false},
        {NotEqual, 0.4f, true},
        {LessOrEqual, 0.5f, true},
        {Less, 0.5f, false},
        {Less, 0.4f, true},
        {GreaterOrEqual, 0.5f, true},
        {Greater, 0.5f, false},
        {Greater, 0.6f, true},
        {static_cast<ParameterComparison>(9), 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesComparison(c.mStored, c.mComparison, 0.5f), c.mMatches)
            << static_cast<int>(c.mComparison) << " " << c.mStored;
}

TEST(PresetTextFiles, DataValuesArePrintable)
{
    const auto names = [](uint32_t inId) { return inId == 5 ? std::string("Cutoff") : std::string(); };
    const auto sample = [](std::string_view inBytes, DecodedSample& outSample)
    {
        if (inBytes != "ok")
            return false;
        outSample = {"Pads/a.wav", 3, -1};
        return true;
    };
    struct Case
    {
        std::string mName;
        std::string mBytes;
        std::string mText;
    };
    const Case table[] = {
        {"__Mapped1", "\xff\xff\xff\xff"s, "None"},
        {"__Mapped1", "\x05\x00\x00\x00"s, "Cutoff"},
        {"__HW_MappedA", "\x07\x00\x00\x00"s, "7"},
        {"Macro1_Mapped", "\x01\x02"s, "(hexdump) 0102"},
        {"Voice_SampleObject", "ok", "AudioSample(\"Pads/a.wav\", 3, -1)"},
        {"Voice_SampleObject", "broken", "AudioSample()"},
        {"Data", "\x01\xff\x00"s, "(hexdump) 01ff00"},
        {"Data", "ab\0\0cd\0"s, "ab cd"},
        {"Data", "\0ab"s, " ab"},
        {"Data", "tab\there\n"s, "tab\there\n"},
    };
    for (const Case& c : table)
        EXPECT_EQ(FormatDataBytes(c.mName, c.mBytes, names, sample), c.mText) << c.mName;
}
