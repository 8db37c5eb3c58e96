// Attribute look-up, substituted texts, numeric readers and the constant adders.

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include "basictools/CException.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

using namespace Velmora;
using XMLUtils::XmlNode;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

using Testing::ThrownText;

} // namespace

TEST(XMLUtils, NumericReaders)
{
    const DoubleConstantTable constants{{"W", 10.0}, {"INF", kInfinity}, {"NAN", kNaN}};
    using Result = std::variant<double, std::string>; // the value read, or the exception's text
    struct Case
    {
        const char* mValue; // the text of attribute "n"; null: the element has none
        std::function<double(const XmlNode*)> mRead;
        Result mExpected;
    };
    const auto Int = [&](int32_t inMaximum, int32_t inDefault = -7)
    {
        return [&constants, inMaximum, inDefault](const XmlNode* inNode) -> double
        { return XMLUtils::GetIntAttribute("n", inNode, nullptr, inDefault, constants, inMaximum); };
    };
    const auto Unsigned = [&](uint32_t inMaximum)
    {
        return [&constants, inMaximum](const XmlNode* inNode) -> double
        { return XMLUtils::GetUnsignedAttribute("n", inNode, nullptr, 7u, constants, inMaximum); };
    };
    const auto Unsigned64 = [&](uint64_t inMaximum)
    {
        return [&constants, inMaximum](const XmlNode* inNode) -> double
        {
            return static_cast<double>(
                XMLUtils::GetAttribute<uint64_t>("n", inNode, nullptr, constants, uint64_t{7}, inMaximum));
        };
    };
    const auto Float = [&](float inMaximum)
    {
        return [&constants, inMaximum](const XmlNode* inNode) -> double
        { return XMLUtils::GetFloatAttribute("n", inNode, nullptr, 0.5f, constants, inMaximum); };
    };
    const auto RequiredUnsigned = [&](std::string_view inContext)
    {
        return [&constants, inContext](const XmlNode* inNode) -> double
        { return XMLUtils::GetRequiredUnsignedAttribute("n", inNode, nullptr, constants, 10u, inContext); };
    };
    const auto RequiredFloat = [&](std::string_view inContext)
    {
        return [&constants, inContext](const XmlNode* inNode) -> double
        { return XMLUtils::GetRequiredFloatAttribute("n", inNode, nullptr, constants, 10.0f, inContext); };
    };
    const auto Double = [&](double inMaximum)
    {
        return [&constants, inMaximum](const XmlNode* inNode) -> double
        { return XMLUtils::GetAttribute<double>("n", inNode, nullptr, constants, 1.5, inMaximum); };
    };
    const auto RequiredDouble = [&](std::string_view inContext)
    {
        return [&constants, inContext](const XmlNode* inNode) -> double
        { return XMLUtils::GetRequiredAttribute<double>("n", inNode, nullptr, constants, 10.0, inContext); };
    };
    constexpr int32_t kIntMax = XMLUtils::kNoIntMaximum;
    constexpr uint32_t kUnsignedMax = XMLUtils::kNoUnsignedMaximum;
    constexpr float kFloatMax = XMLUtils::kNoFloatMaximum;
    const std::string largestFloat = "340282346638528859811704183484516925440.000000";

    const Case cases[] = {
        // Expressions over the constants, bare or "${}".
        {"2*W+1", Int(kIntMax), 21.0},
        {"${W}*2", Int(kIntMax), 20.0},
        {"3.7", Int(kIntMax), 3.0},
        {"-3.7", Int(kIntMax), -3.0},
        {"12 px", Int(kIntMax), "Unknown character or missing operator in expression:\n12 px\n   ^\n"},
        {"V", Int(kIntMax), "Unknown constant: V in expression:\nV\n^\n"},
        // The bound: equal passes, above fails; an absent attribute's default is not checked.
        {"10", Int(10), 10.0},
        {"11", Int(10), "attribute n too big: 11 (max 10)"},
        {nullptr, Int(10, 99), 99.0},
        // Values an int cannot hold are refused, not wrapped.
        {"1e20", Int(kIntMax), "attribute n too big: 100000000000000000000 (max 2147483647)"},
        {"2147483648", Int(kIntMax), "attribute n too big: 2147483648 (max 2147483647)"},
        {"-2147483648", Int(kIntMax), -2147483648.0},
        {"-3e9", Int(kIntMax), "attribute n too small: -3000000000 (min -2147483648)"},
        {"INF", Int(kIntMax), "attribute n too big: inf (max 2147483647)"},
        {"NAN", Int(kIntMax), "attribute n is not a number"},
        // Unsigned: through 64 bits, low 32 kept.
        {"-1", Unsigned(kUnsignedMax), 4294967295.0},
        {"-1", Unsigned(10), "attribute n too big: 4294967295 (max 10)"},
        {"4294967296", Unsigned(kUnsignedMax), 0.0},
        {"1e19", Unsigned(kUnsignedMax), "attribute n too big: 10000000000000000000 (max 4294967295)"},
        {"-1e19", Unsigned(kUnsignedMax), "attribute n too small: -10000000000000000000 (min -9223372036854775808)"},
        {"-INF", Unsigned(kUnsignedMax), "attribute n too small: -inf (min -9223372036854775808)"},
        {"NAN", Unsigned(kUnsignedMax), "attribute n is not a number"},
        {nullptr, Unsigned(3), 7.0},
        // 64-bit unsigned: the same conversion, all 64 bits kept.
        {"4294967296", Unsigned64(XMLUtils::kNoUnsigned64Maximum), 4294967296.0},
        {"-1", Unsigned64(10), "attribute n too big: 18446744073709551615 (max 10)"},
        {"1e19", Unsigned64(XMLUtils::kNoUnsigned64Maximum),
         "attribute n too big: 10000000000000000000 (max 18446744073709551615)"},
        {nullptr, Unsigned64(3), 7.0},
        // Float: six decimals in messages; infinities are too big, NaN never is.
        {"W/4", Float(kFloatMax), 2.5},
        {"INF", Float(kFloatMax), "attribute n too big: inf (max " + largestFloat + ")"},
        {"1e39", Float(kFloatMax), "attribute n too big: inf (max " + largestFloat + ")"},
        {"3.4028235e38", Float(kFloatMax), static_cast<double>(std::numeric_limits<float>::max())},
        {"NAN", Float(1.0f), kNaN},
        {"-INF", Float(1.0f), -kInfinity},
        {"2.5", Float(2.0f), "attribute n too big: 2.500000 (max 2.000000)"},
        // Required forms: the context heads the messages only when given.
        {nullptr, RequiredUnsigned("engine_cache"), "engine_cache: Attribute (n) required not defined"},
        {nullptr, RequiredUnsigned(""), "Attribute (n) required not defined"},
        {"W+1", RequiredUnsigned("engine_cache"), "engine_cache: attribute n too big: 11 (max 10)"},
        {"W+1", RequiredUnsigned(""), "attribute n too big: 11 (max 10)"},
        {nullptr, RequiredFloat(""), "Attribute (n) required not defined"},
        {"W", RequiredFloat("knob"), 10.0},
        {"W+1", RequiredFloat("knob"), "knob: attribute n too big: 11.000000 (max 10.000000)"},
        // The double template writes the context's ": " even when it is empty.
        {"W*15", Double(100.0), "attribute n too big: 150.000000 (max 100.000000)"},
        {"W*15/10", Double(100.0), 15.0},
        {nullptr, Double(1.0), 1.5},
        {"W+1", RequiredDouble(""), ": attribute n too big: 11.000000 (max 10.000000)"},
        {nullptr, RequiredDouble(""), "Attribute (n) required not defined"},
    };

    for (const Case& c : cases)
    {
        const std::string text = c.mValue == nullptr ? "<e other=\"1\"/>" : "<e n=\"" + std::string(c.mValue) + "\"/>";
        const auto document = xml_tools::ParseString(text);
        const XmlNode* node = document.GetFirstElement();
        Result result;
        try
        {
            result = c.mRead(node);
        }
        catch (const CException& error)
        {
            result = error.GetText();
        }
        if (std::holds_alternative<double>(c.mExpected) && std::isnan(std::get<double>(c.mExpected)))
            EXPECT_TRUE(std::holds_alternative<double>(result) && std::isnan(std::get<double>(result))) << text;
        else
            EXPECT_EQ(result, c.mExpected) << text;
    }
}

// The value readers and the null-node look-up are located here; a required attribute's error names
// the reader that asked for it (here this test), unless it asks for the utilities' own place.
TEST(XMLUtils, ErrorsAreLocatedWhereTheyAreDescribed)
{
    const auto document = xml_tools::ParseString(R"(<e n="11"/>)");
    const XmlNode* node = document.GetFirstElement();
    const DeclarativeUI::BasicShared shared;
    const DoubleConstantTable constants;
    const std::string utilities = "jucevelmoralib/src/Utils/XMLUtils";
    const std::string caller = "jucevelmoralib/tests/core/Utils/XMLUtilsTests";
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { XMLUtils::GetIntAttribute("n", node, nullptr, 0, constants, 10); }, utilities},
        {[&] { XMLUtils::GetRequiredFloatAttribute("gain", node, nullptr, constants, 1.0f, ""); }, utilities},
        {[&] { XMLUtils::GetAttribute("n", nullptr); }, utilities},
        {[&] { XMLUtils::RequireUtilitiesAttribute("name", node, nullptr); }, utilities},
        {[&] { XMLUtils::RequireAttribute("name", node, nullptr); }, caller},
        {[&] { XMLUtils::GetRequiredStringAttribute(shared, "name", *node); }, caller},
        {[&] { XMLUtils::RequireAttribute("name", node, nullptr, {}, "a/fixed/Place", 7); }, "a/fixed/Place"},
        // A source given with its extension is located without it, as every location is.
        {[&] { xml_tools::CheckRequiredAttribute(nullptr, "a/fixed/Place.cpp", 7, "name", {}); }, "a/fixed/Place"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Testing::ThrownLocation(cases[i].first), cases[i].second) << i;
    // Each reader's errors name the line skin and description authors look up.
    const std::vector<std::pair<std::function<void()>, std::string>> lines = {
        {[&] { XMLUtils::GetIntAttribute("n", node, nullptr, 0, constants, 10); },
         "attribute n too big: 11 (max 10) @ " + utilities + ":492"},
        {[&] { XMLUtils::GetAttribute<uint64_t>("n", node, nullptr, constants, uint64_t{0}, uint64_t{10}); },
         "attribute n too big: 11 (max 10) @ " + utilities + ":473"},
        {[&] { XMLUtils::GetRequiredUnsignedAttribute("index", node, nullptr, constants, 10u, "button"); },
         "button: Attribute (index) required not defined @ " + utilities + ":420"},
        {[&] { XMLUtils::GetRequiredUnsignedAttribute("n", node, nullptr, constants, 10u, "button"); },
         "button: attribute n too big: 11 (max 10) @ " + utilities + ":425"},
    };
    for (const auto& [call, expected] : lines)
        EXPECT_EQ(Testing::ThrownTextAt(call), expected);
}

TEST(XMLUtils, IntReaderWithoutConstants)
{
    const auto document = xml_tools::ParseString(R"(<rootnode syntax_version="2*3" w="W"/>)");
    const XmlNode* root = document.GetFirstElement();
    EXPECT_EQ(XMLUtils::GetIntAttribute("syntax_version", root, 1, XMLUtils::kNoIntMaximum), 6);
    EXPECT_EQ(XMLUtils::GetIntAttribute("absent", root, 1, 0), 1);
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetIntAttribute("w", root, 1, XMLUtils::kNoIntMaximum); }),
              "Unknown constant: W in expression:\nW\n^\n");
}

TEST(XMLUtils, AttributeLookUpFallsBackOnTheStyle)
{
    const auto document = xml_tools::ParseString(R"(<r><node w="1" x2="2"/><style w="10" h="20"/><bare/></r>)");
    const XmlNode* node = document.GetFirstElement()->first_node("node");
    const XmlNode* style = document.GetFirstElement()->first_node("style");
    const XmlNode* bare = document.GetFirstElement()->first_node("bare");

    EXPECT_EQ(XMLUtils::GetAttributeString("w", node, style, "-"), "1");
    EXPECT_EQ(XMLUtils::GetAttributeString("h", node, style, "-"), "20");
    EXPECT_EQ(XMLUtils::GetAttributeString("x", node, style, "-"), "-");
    EXPECT_EQ(XMLUtils::GetAttributeString("W", node, style, "-"), "-"); // names are case-sensitive
    EXPECT_EQ(XMLUtils::GetAttribute("h", node), nullptr);
    // An empty name gives the first attribute, the style's when the node has none.
    EXPECT_EQ(XMLUtils::GetAttributeString("", node, style, "-"), "1");
    EXPECT_EQ(XMLUtils::GetAttributeString("", bare, style, "-"), "10");
    EXPECT_EQ(XMLUtils::GetAttribute("", bare), nullptr);

    EXPECT_EQ(ThrownText([&] { XMLUtils::GetAttribute("w", nullptr, style); }),
              "Node null when accessing to attribute w");
    EXPECT_EQ(ThrownText([&] { XMLUtils::RequireAttribute("name", node, style, "if"); }),
              "if: Attribute (name) required not defined");
    EXPECT_EQ(&XMLUtils::RequireAttribute("h", node, style), XMLUtils::GetAttribute("h", style));
}

TEST(XMLUtils, StringAttributesFollowTheSyntaxVersion)
{
    const auto document = xml_tools::ParseString(R"(<e new="${A}-${B}" unknown="${Z}" open="${A" old="A" part="xB"/>)");
    const XmlNode* node = document.GetFirstElement();
    DeclarativeUI::BasicShared shared;
    XMLUtils::AddStringConstant(shared, "A", "alpha", false);
    XMLUtils::AddStringConstant(shared, "B", "beta", false);

    EXPECT_EQ(shared.GetSyntaxVersion(), 1);
    EXPECT_FALSE(shared.UsesDollarBraceSyntax());
    // Bare names: a whole name becomes its value, names inside a text are replaced.
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "old", node, nullptr, ""), "alpha");
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "part", node, nullptr, ""), "xbeta");
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "new", node, nullptr, ""), "${alpha}-${beta}");

    shared.SetSyntaxVersion(2);
    EXPECT_TRUE(shared.UsesDollarBraceSyntax());
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "new", node, nullptr, ""), "alpha-beta");
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "old", node, nullptr, ""), "A");
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetStringAttribute(shared, "unknown", node, nullptr, ""); }),
              "In string \"${Z}\", constant not found: Z");
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetStringAttribute(shared, "open", node, nullptr, ""); }),
              "Brackets mismatch in string: ${A");
    // The default is used as given.
    EXPECT_EQ(XMLUtils::GetStringAttribute(shared, "absent", node, nullptr, "${Z}"), "${Z}");

    std::string out = "previous";
    XMLUtils::GetStringAttribute(out, shared, "new", node, nullptr, "");
    EXPECT_EQ(out, "alpha-beta");
}

TEST(XMLUtils, ConstantAdders)
{
    struct Case
    {
        int mSyntaxVersion;
        std::vector<std::pair<const char*, bool>> mStrings; // name, ignore-if-exists; value "v" + index
        const char* mError;                                 // null: all added
    };
    const Case cases[] = {
        {1,
         {{"COLOR", false}, {"COLOR_DARK", false}},
         "Conflict in constant names (one is a substring of the other): COLOR_DARK vs COLOR "},
        {1,
         {{"COLOR_DARK", false}, {"DARK", false}},
         "Conflict in constant names (one is a substring of the other): DARK vs COLOR_DARK "},
        {2, {{"COLOR", false}, {"COLOR_DARK", false}}, nullptr},
        {1, {{"C", false}, {"C", false}}, "String constant C already exists !"},
        {2, {{"C", false}, {"C", false}}, "String constant C already exists !"},
        {1, {{"C", false}, {"C", true}}, nullptr},
        // The first clash in name order decides, before the existence rule.
        {1,
         {{"AC", false}, {"C", true}, {"C", true}},
         "Conflict in constant names (one is a substring of the other): C vs AC "},
    };
    for (const Case& c : cases)
    {
        DeclarativeUI::BasicShared shared;
        shared.SetSyntaxVersion(c.mSyntaxVersion);
        std::string error;
        try
        {
            for (size_t i = 0; i < c.mStrings.size(); ++i)
                XMLUtils::AddStringConstant(shared, c.mStrings[i].first, "v" + std::to_string(i), c.mStrings[i].second);
        }
        catch (const CException& e)
        {
            error = e.GetText();
        }
        EXPECT_EQ(error, c.mError == nullptr ? "" : c.mError) << c.mStrings.back().first;
    }

    DeclarativeUI::BasicShared shared;
    XMLUtils::AddStringConstant(shared, "C", "first", false);
    XMLUtils::AddStringConstant(shared, "C", "second", true);
    EXPECT_EQ(shared.GetStringConstants().at("C"), "first");

    // Numbers have no substring rule; the kept value is the first one.
    XMLUtils::AddDoubleConstant(shared, "W", false, 1.0);
    XMLUtils::AddDoubleConstant(shared, "WIDTH", false, 2.0);
    XMLUtils::AddDoubleConstant(shared, "W", true, 3.0);
    EXPECT_EQ(shared.GetDoubleConstants().at("W"), 1.0);
    EXPECT_EQ(ThrownText([&] { XMLUtils::AddDoubleConstant(shared, "W", false, 4.0); }),
              "Double constant Walready exists !");
}

TEST(XMLUtils, BoolNumberAndPrefixedReaders)
{
    const auto document = xml_tools::ParseString(
        R"(<e w="W/2" on="HALF" off="LOW" yes="yes" one="1" sum="2*3+1" k="K" hover-size="4" hover-on="ON" bad="1/"/>)");
    const XmlNode* node = document.GetFirstElement();
    DoubleConstantTable constants{{"W", 300.0}, {"HALF", 0.6}, {"LOW", 0.4}, {"K", 2.0}};

    EXPECT_EQ(XMLUtils::GetAttribute<double>("w", node, nullptr, constants, 0.0, 1000.0), 150.0);
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetAttribute<double>("w", node, nullptr, constants, 0.0, 100.0); }),
              "attribute w too big: 150.000000 (max 100.000000)");

    // Bools: a constant counts by its nearest integer; other texts only as 0, 1, true, false.
    EXPECT_TRUE(XMLUtils::GetAttribute<bool>("on", node, nullptr, false, constants));
    EXPECT_FALSE(XMLUtils::GetAttribute<bool>("off", node, nullptr, true, constants));
    EXPECT_TRUE(XMLUtils::GetAttribute<bool>("one", node, nullptr, false, constants));
    EXPECT_TRUE(XMLUtils::GetAttribute<bool>("absent", node, nullptr, true, constants));
    EXPECT_THROW(XMLUtils::GetAttribute<bool>("yes", node, nullptr, false, constants), CException);
    EXPECT_THROW(XMLUtils::GetAttribute<bool>("k", node, nullptr, false, constants), CException);

    // Numbers without constants.
    EXPECT_EQ(XMLUtils::GetAttributeNumber("sum", node), 7.0);
    EXPECT_EQ(XMLUtils::GetAttributeNumber("absent", node), std::nullopt);
    EXPECT_THROW(XMLUtils::GetAttributeNumber("k", node), CException);
    EXPECT_THROW(XMLUtils::GetAttributeNumber("bad", node), CException);

    // Prefixed names; the bound names the attribute without its prefix.
    EXPECT_EQ(XMLUtils::GetPrefixedOptionalFloat("size", "hover-", node, nullptr, constants), 4.0f);
    EXPECT_EQ(XMLUtils::GetPrefixedOptionalFloat("size", "", node, nullptr, constants), std::nullopt);
    EXPECT_EQ(XMLUtils::FindPrefixedAttribute(node, "on", "hover-"), node->first_attribute("hover-on"));
    EXPECT_TRUE(XMLUtils::HasAttributeStartingWith("hover-", node));
    EXPECT_FALSE(XMLUtils::HasAttributeStartingWith("fg-", node));
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetPrefixedAttribute("on", "hover-", nullptr); }),
              "Node null when accessing to attribute hover-on");
}

TEST(XMLUtils, ConstantAttributeToBool)
{
    const auto document = xml_tools::ParseString(R"(<e a="false" b="1" c="${S}" d="S" e="HALF" f="2"/>)");
    const XmlNode* node = document.GetFirstElement();
    const DoubleConstantTable numbers{{"HALF", 0.6}};
    const ConstantTable texts{{"S", "true"}};
    const auto read = [&](const char* inName, bool inDollarBrace)
    { return xml_tools::ConstantAttributeToBool(node->first_attribute(inName), "e", numbers, texts, inDollarBrace); };

    EXPECT_FALSE(read("a", true));
    EXPECT_TRUE(read("b", false));
    EXPECT_TRUE(read("c", true));
    EXPECT_TRUE(read("d", false));
    EXPECT_TRUE(read("e", true));
    EXPECT_THROW(read("f", true), CException);
    EXPECT_EQ(ThrownText([&] { xml_tools::ConstantAttributeToBool(nullptr, "knob", numbers, texts, true); }),
              "Attribute empty for node knob");
}

namespace {

// A build context that knows one source and one destination.
class ConnectorShared : public DeclarativeUI::BasicShared
{
public:
    DeclarativeUI::Signals* GetSignals(std::string_view inName) const override
    {
        return inName == "knob" ? &mSignals : nullptr;
    }
    DeclarativeUI::Slots* GetSlots(std::string_view inName) const override
    {
        return inName == "meter" ? &mSlots : nullptr;
    }

    mutable DeclarativeUI::Signals mSignals;
    mutable DeclarativeUI::Slots mSlots;
};

} // namespace

TEST(XMLUtils, ConnectorEnds)
{
    ConnectorShared shared;
    XMLUtils::AddStringConstant(shared, "SRC", "knob", false);
    struct Case
    {
        const char* mXml;
        bool mSource;                // source end, else destination end
        const char* mExpected;       // the error, or "found", or "none"
        const char* mName = nullptr; // the signal or slot written out
    };
    const Case cases[] = {
        {R"(<signal signal="changed" src="SRC"/>)", true, "found", "changed"},
        {R"(<signal signal="changed" src="x"/>)", true, "signal: Connector src (x) not found on component or listener"},
        {R"(<signal signal="changed"/>)", true, "signal: can't have attribute signal without attribute src."},
        {R"(<signal src="knob"/>)", true, "signal: can't have attribute src without attribute signal."},
        {R"(<signal/>)", true, "none", ""},
        {R"(<slot slot="show" dest="meter"/>)", false, "found", "show"},
        {R"(<slot slot="show" dest="y"/>)", false, "slot: Connector dest (y) not found on component or listener"},
        {R"(<slot dest="meter"/>)", false, "slot: can't have attribute dest without attribute slot."},
        {R"(<slot slot="show"/>)", false, "slot: can't have attribute slot without attribute dest."},
        {R"(<slot/>)", false, "none", ""},
    };
    for (const Case& c : cases)
    {
        const auto document = xml_tools::ParseString(c.mXml);
        const XmlNode* node = document.GetFirstElement();
        std::string name;
        std::string end;
        std::string outcome;
        try
        {
            const void* found =
                c.mSource ? static_cast<const void*>(XMLUtils::GetConnectorSource(shared, node, name, end))
                          : static_cast<const void*>(XMLUtils::GetConnectorDestination(shared, node, name, end));
            const void* expected =
                c.mSource ? static_cast<const void*>(&shared.mSignals) : static_cast<const void*>(&shared.mSlots);
            outcome = found == nullptr ? "none" : found == expected ? "found" : "other";
        }
        catch (const CException& error)
        {
            outcome = error.GetText();
        }
        EXPECT_EQ(outcome, c.mExpected) << c.mXml;
        if (c.mName != nullptr)
        {
            EXPECT_EQ(name, c.mName) << c.mXml;
        }
    }
    // A plain context knows no source.
    const DeclarativeUI::BasicShared plain;
    const auto document = xml_tools::ParseString(R"(<signal signal="changed" src="knob"/>)");
    std::string signal;
    std::string source;
    EXPECT_EQ(ThrownText([&] { XMLUtils::GetConnectorSource(plain, document.GetFirstElement(), signal, source); }),
              "signal: Connector src (knob) not found on component or listener");
    EXPECT_EQ(source, "knob");
}

namespace {

TEST(FileContent, ComparesSizeThenDigest)
{
    std::istringstream abc("abc");
    EXPECT_EQ(XMLUtils::ComputeStreamDigest(abc), "900150983cd24fb0d6963f7d28e17f72");
    std::istringstream empty;
    EXPECT_EQ(XMLUtils::ComputeStreamDigest(empty), "d41d8cd98f00b204e9800998ecf8427e");

    Testing::TempFolder folder("filecontent");
    const std::string path = (folder.Path() / "sample.bin").string();
    // More than one 8 KiB block, with bytes a text stream would mangle.
    std::string content(20000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << content;

    std::istringstream same(content);
    EXPECT_TRUE(XMLUtils::FileHasSameContent(path, same, content.size()));
    std::string changed = content;
    changed[15000] ^= 1;
    std::istringstream other(changed);
    EXPECT_FALSE(XMLUtils::FileHasSameContent(path, other, changed.size()));
    // A size that differs answers without reading the stream.
    std::istringstream unread(content);
    EXPECT_FALSE(XMLUtils::FileHasSameContent(path, unread, content.size() + 1));
    EXPECT_EQ(unread.tellg(), 0);

    std::istringstream any("x");
    EXPECT_THROW(XMLUtils::FileHasSameContent(folder.Path().string(), any, 1), std::filesystem::filesystem_error);
    EXPECT_THROW(XMLUtils::FileHasSameContent(path + ".missing", any, 1), std::filesystem::filesystem_error);
}

} // namespace
