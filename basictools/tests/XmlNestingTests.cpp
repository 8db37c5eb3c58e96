// The nesting measure must follow the XML parser exactly: never below its real depth (or a hostile
// file gets through to the parser's recursion), never above it on files the parser reads.

#include "basictools/xml_nesting.h"

#include "basictools/testing/XmlTreeDepth.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using Velmora::xml_tools::IsXmlNestingWithin;

namespace {

// The depth the parser reaches, when it reads the text without error.
std::optional<size_t> ParsedDepth(const std::string& inText)
{
    try
    {
        const auto holder = Velmora::xml_tools::ParseString(inText);
        return Velmora::Testing::XmlTreeDepth(holder.GetDocument());
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// The measure of the text, which must not change when the text is handed over with the NUL that
// ends it (as the parse does): the scan then runs on another path. Nor may it change without the
// processor's wider instructions.
bool Within(std::string_view inText, size_t inDepth)
{
    const std::string terminated(inText);
    const bool measured = IsXmlNestingWithin(inText, inDepth);
    EXPECT_EQ(IsXmlNestingWithin(std::string_view(terminated.c_str(), terminated.size() + 1), inDepth), measured)
        << "with its terminator: " << inText;
    EXPECT_EQ(Velmora::xml_tools::IsXmlNestingWithinPortably(inText, inDepth), measured) << "portably: " << inText;
    return measured;
}

} // namespace

TEST(XmlNestingCheck, CountsWhatTheParserNestsAndNothingElse)
{
    struct Case
    {
        std::string mText;
        size_t mDepth;
    };
    const Case cases[] = {
        {"", 0},
        {"<a/>", 1},
        {"<a></a>", 1},
        {"<a><b><c/></b></a>", 3},
        {"<a><b/><b/><b><c></c></b></a>", 3},
        {"<a><!-- <b><b><b> --></a>", 1},
        {"<a><![CDATA[<b><b><b>]]></a>", 1},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [ <!ELEMENT a (b)> [<b>] ]><a></a>", 1},
        {"<a x=\"<b><b>\" y='>'><c></c></a>", 2},
        {"<a'><b><c></c></b></a'>", 3}, // a quote inside an element name is a name character
        {"<a x='1'\"><b></b></a>", 0},  // the parser stops at the stray quote, before <a> opens
        {"<a>text<b>more</b>text<b><c/></b></a>", 3},
        {"<a></a><a><b></b></a>", 2},
        {"\xEF\xBB\xBF<a><b></b></a>", 2},
        {"<a><b></b ></a>", 2},
        // Long runs reach over the 64-character blocks the first measure reads.
        {"<a x=\"" + std::string(100, '>') + "\" y='<<\"'><b/></a>", 2},
        {"<a><!--" + std::string(70, '>') + "--><b><c/></b></a>", 3},
        {"<?pi " + std::string(70, '>') + "?><a><b/></a>", 2},
        {"<a<b c=\"1\"><d></d></a<b>", 2}, // '<' is a name character of elements
        {"<a b\"c=\"1\"><d/></a>", 2},     // and a quote one of attributes
        {"<" + std::string(80, 'n') + " v=\"1\"><m/></" + std::string(80, 'n') + ">", 2},
        // A value holding the other quote, or '<' or '>', then '=' right before its own closing quote.
        {"<a x='\"='><b><c/></b></a>", 3},
        {"<a x=\"'=\"><b><c/></b></a>", 3},
        {"<a x='>='><b><c/></b></a>", 3},
        {"<a x=\"<=\"><b><c/></b></a>", 3},
        // Double-quoted values alone, which the quickest measure reads: markup inside a value is not
        // markup, and a '>' or a quote in an element's text is not one of a tag.
        {"<a x=\"<b><b>\" y=\"</a>\"><c z=\"/>\"></c></a>", 2},
        {"<a>x > y<b v=\"1\"/></a>", 2},
        {"<a>say x=\"<b>\"<c/></a>", 3},
        {"<?xml version=\"1.0\"?><a x=\"1\"y=\"2\"><b/><b><c/></b></a>", 3},
        // A name may hold '=' and a quote: what follows is no value.
        {"<a=\"x'>\n<b\"c=\"1\"/>\n</a>", 2},
        {"<a><b=\"<c>\"><d/></b></a>", 3},
        {"<a></a=\"<b>\"><c/>", 1},
        // A closing tag may have no name: its "/>" empties nothing.
        {"<i></>\n<\xff><i/></>\n", 2},
        {[]
         {
             std::string deep;
             for (int i = 0; i < 40; ++i)
                 deep += "<e v=\"" + std::to_string(i) + "\">";
             for (int i = 0; i < 40; ++i)
                 deep += "</e>";
             return deep;
         }(),
         40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_TRUE(Within(c.mText, c.mDepth));
        if (c.mDepth > 0)
        {
            EXPECT_FALSE(Within(c.mText, c.mDepth - 1));
        }
    }
}

TEST(XmlNestingCheck, ReadsTheSameAcrossTheBlocksItReads)
{
    // Each document is measured at every shift against the 64 characters the quick measure reads at
    // once, so that its values, names and quotes fall on both sides of every block edge.
    const std::string documents[] = {
        "<a x=\"1\" y=\"22\" z=\"333\"><b v=\"" + std::string(70, 'v') + "\"><c/></b></a>",
        "<a x='1' y=\"2\" z='\"' w=\"'\"><b q='>' r=\"<\"/></a>", // both kinds of quote in one tag
        "<a x = \"1\"\ty\n=\n'2'><b/></a>",                       // blanks around '='
        "<a x=\"\" y=''><b x=\"\"><c/></b></a>",                  // empty values
        "<a><b x=\"1\"/><b x=\"2\"/><b x=\"3\"><c/></b></a>",
        "<" + std::string(70, 'n') + " v=\"1\"><m x=\"2\"/></" + std::string(70, 'n') + ">",
        // Empty and closing tags, and markup in values, on both sides of a block's edge.
        "<a x=\"1\"><b y=\"</c>\"/><b z=\"/>\"><c q=\"<d>\"/></b><b/><b></b></a>",
        // A name holding '=' and a quote, whose false value would hide a tag.
        "<a><b=\"x><c\"d=\"1\"/></b></a>",
        "<a></><b><c></></b>",
    };
    for (const auto& document : documents)
    {
        const auto depth = ParsedDepth(document);
        ASSERT_TRUE(depth.has_value()) << document;
        for (size_t shift = 0; shift < 130; ++shift)
        {
            const std::string text = std::string(shift, ' ') + document;
            SCOPED_TRACE(text);
            EXPECT_TRUE(Within(text, *depth));
            EXPECT_FALSE(Within(text, *depth - 1));
        }
    }
}

TEST(XmlNestingCheck, TextsEndingInsideAValueNestNoFurther)
{
    // The parser fails at a value that never closes: what its quotes hide is never read.
    const std::string longValue(100, 'v');
    const struct
    {
        std::string mText;
        size_t mDepth;
    } cases[] = {
        {"<a><b x=\"<c><d><e>", 1},
        {"<a><b x='" + longValue + "<c><d>", 1},
        {"<a><b x=\"1\" y='" + longValue, 1},
        {"<a><b x=\"", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        EXPECT_TRUE(Within(c.mText, c.mDepth));
        EXPECT_FALSE(Within(c.mText, c.mDepth - 1));
    }
}

TEST(XmlNestingCheck, StopsWhereTheParserWouldFail)
{
    // Past a point where the parser fails, nothing more is nested.
    EXPECT_TRUE(Within("<a><b x=1><c><d><e>", 2));
    EXPECT_TRUE(IsXmlNestingWithin(std::string("<a><b>\0<c><d><e>", 16), 2));
    EXPECT_TRUE(Within("<a><!-- never closed <b><c><d>", 1));
    EXPECT_TRUE(Within("<a><b", 1));
    EXPECT_FALSE(Within("<a><b><c><d>", 3)) << "an unfinished file still nests as far as it goes";
}

TEST(XmlNestingCheck, AgreesWithTheParserOnGeneratedDocuments)
{
    const std::string longValue = " z='" + std::string(60, '"') + "<a>'";
    const std::string longComment = "<!-- " + std::string(60, '>') + " <a> -->";
    const std::string pieces[] = {
        "<a>",        "</a>",    "<b/>", "<c x='1'>",   "</c>",  "text",  "<!-- <a> -->", "<![CDATA[<a>]]>",
        " y=\"<a>\"", ">",       "'",    "<?pi <a> ?>", "</ a>", "<a\t>", longValue,      longComment,
        "<d\"e='1'>", "</d\"e>", "=\"",  "<!DOCTYPE a>"};
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int parsed = 0;
    size_t deepest = 0;
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        const auto depth = ParsedDepth(text);
        if (!depth)
            continue;
        ++parsed;
        deepest = std::max(deepest, *depth);
        ASSERT_TRUE(Within(text, *depth)) << text;
        if (*depth > 0)
        {
            ASSERT_FALSE(Within(text, *depth - 1)) << text;
        }
    }
    EXPECT_GT(parsed, 500) << "too few generated documents parse to compare";
    EXPECT_GE(deepest, 4u);
}
