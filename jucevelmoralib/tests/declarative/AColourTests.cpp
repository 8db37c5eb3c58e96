// The named colours and the colour grammar of the GUI description.

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/AColour.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::AColour;
using Testing::ThrownText;

namespace {

using Expected = std::variant<uint32_t, std::string>; // the ARGB read, or the exception's text

std::string Describe(const Expected& inExpected)
{
    if (const auto* argb = std::get_if<uint32_t>(&inExpected))
        return juce::String::toHexString(static_cast<juce::int64>(*argb)).toStdString();
    return std::get<std::string>(inExpected);
}

Expected Parse(const DeclarativeUI::BasicShared& inShared, std::string_view inText)
{
    try
    {
        return AColour::ParseColour(inShared, inText).getARGB();
    }
    catch (const CException& error)
    {
        return error.GetText();
    }
}

const std::string kMixMalformed = ". Expecting color formated as mix(colorA,colorB,amountOfB).";
const std::string kAlphaMalformed = ". Expecting color formated as COLOR_NAME/alpha_value.";

} // namespace

TEST(AColour, Grammar)
{
    DeclarativeUI::BasicShared shared; // old syntax: constants referenced by bare names
    shared.GetColourConstants() = {{"accent", 0xFFFF8800}, {"halfblue", 0x800000FF}, {"remix-bg", 0xFF123456}};
    shared.GetStringConstants() = {{"MYCOL", "#FF8800"}, {"ALIAS", "accent"}, {"BAD", "#F80"}};

    struct Case
    {
        const char* mText;
        Expected mExpected;
    };
    const Case cases[] = {
        // Hexadecimal: "#", "0x", "0X" or nothing before six (opaque) or eight digits.
        {"#FF8800", 0xFFFF8800u},
        {"FF8800", 0xFFFF8800u},
        {"0xff8800", 0xFFFF8800u},
        {"0XFF8800", 0xFFFF8800u},
        {"#80FF8800", 0x80FF8800u},
        {"#F80", "Attribute color malformed #F80"},
        {"#FF88000", "Attribute color malformed #FF88000"},
        {" FF8800", "Attribute color malformed  FF8800"},
        {"#", "Attribute color malformed #"},
        // The toolkit's colour names, in any case and with blanks around; only the exact "white"
        // is white, since white is also the look-up's answer for an unknown name.
        {"red", 0xFFFF0000u},
        {" RED ", 0xFFFF0000u},
        {"white", 0xFFFFFFFFu},
        {"White", "Attribute color malformed White"},
        {" white", "Attribute color malformed  white"},
        // Names are ASCII: other bytes, even cut-off UTF-8, are malformed, never read past.
        {"r\xC3\xA9"
         "d",
         "Attribute color malformed r\xC3\xA9"
         "d"},
        {"red\xE2\x82", "Attribute color malformed red\xE2\x82"},
        // Colour constants, bare or in reference marks, directly or through a text constant.
        {"accent", 0xFFFF8800u},
        {"{accent}", 0xFFFF8800u},
        {"${accent}", 0xFFFF8800u},
        {"ALIAS", 0xFFFF8800u},
        {"MYCOL", 0xFFFF8800u},
        {"BAD", "Attribute color malformed #F80"}, // the expanded text is named
        // Opacity: the constant's alpha scaled by a percentage clamped to 0..100.
        {"accent/50", 0x80FF8800u},
        {"accent/150", 0xFFFF8800u},
        {"accent/-5", 0x00FF8800u},
        {"halfblue/50", 0x400000FFu},
        {"accent//50", 0x80FF8800u},
        {"/accent/50/", 0x80FF8800u},
        {"accent/ 50", 0x80FF8800u},
        {"accent/50/2", "Attribute color malformed accent/50/2" + kAlphaMalformed},
        {"red/50", "red is not a valid color constant name."},
        {"#FF8800/50", "#FF8800 is not a valid color constant name."},
        {"accent/abc", "Attribute color malformed accent/abc"},
        {"accent/nan", "Attribute color malformed accent/nan"},
        // std::stof's reading: the leading number, a hexadecimal float, an infinity clamped.
        {"accent/50%", 0x80FF8800u},
        {"accent/0x32", 0x80FF8800u},
        {"accent/inf", 0xFFFF8800u},
        // Blends: "mix" anywhere makes the text a blend.
        {"mix(#FF0000,#0000FF,0.5)", 0xFF7F007Fu}, // the toolkit's blend of premultiplied channels
        {"mix(#FF0000,#0000FF,2)", 0xFF0000FFu},
        {"mix(#FF0000,#0000FF,-1)", 0xFFFF0000u},
        {"mix(#FF0000,#0000FF,.25)", 0xFFBF003Fu},
        {"mix(#FF0000,#0000FF,+1)", 0xFF0000FFu},
        {"mix(accent,halfblue,0)", 0xFFFF8800u},
        // An amount beyond a float clamps as any other.
        {"mix(#FF0000,#0000FF,10000000000000000000000000000000000000000000000000)", 0xFF0000FFu},
        {"mix(#FF0000,#0000FF,-10000000000000000000000000000000000000000000000000)", 0xFFFF0000u},
        {"mix(mix(#FF0000,#00FF00,0.5),#0000FF,0)", 0xFF7F7F00u},
        {"mix(#FF0000,#0000FF,1.)", "Attribute color malformed mix(#FF0000,#0000FF,1.)" + kMixMalformed},
        {"mix(#FF0000,#0000FF)", "Attribute color malformed mix(#FF0000,#0000FF)" + kMixMalformed},
        {"mix(#FF0000,\n#0000FF,1)", "Attribute color malformed mix(#FF0000,\n#0000FF,1)" + kMixMalformed},
        {"xmix(#FF0000,#0000FF,1)", "Attribute color malformed xmix(#FF0000,#0000FF,1)" + kMixMalformed},
        // Nested in the second argument, the greedy first group swallows part of it.
        {"mix(#FF0000,mix(#00FF00,#0000FF,0.5),0.5)",
         "Attribute color malformed #FF0000,mix(#00FF00,#0000FF" + kMixMalformed},
        {"remix-bg", "Attribute color malformed remix-bg" + kMixMalformed},
        {"", "Attribute color empty"},
    };
    for (const Case& test : cases)
    {
        const Expected result = Parse(shared, test.mText);
        EXPECT_EQ(result, test.mExpected) << test.mText << " gave " << Describe(result);
    }
}

TEST(AColour, EachMessageNamesItsSourceLine)
{
    DeclarativeUI::BasicShared shared;
    shared.GetColourConstants() = {{"accent", 0xFFFF8800}};
    auto node = xml_tools::ParseString(R"(<knob/>)");
    struct Case
    {
        const char* mWhat;
        std::function<void()> mCall;
        int mLine;
    };
    const std::vector<Case> cases = {
        {"malformed", [&] { AColour::ParseColour(shared, "#F80"); }, 100},
        {"empty", [&] { AColour::ParseColour(shared, ""); }, 118},
        {"blend", [&] { AColour::ParseColour(shared, "mix(#FF0000)"); }, 164},
        {"opacity pieces", [&] { AColour::ParseColour(shared, "accent/50/2"); }, 173},
        {"opacity constant", [&] { AColour::ParseColour(shared, "red/50"); }, 178},
        {"null attribute", [&] { AColour::GetColourFromAttribute(nullptr, shared); }, 210},
        {"required", [&] { AColour::GetColourAttribute("fill", node.GetFirstElement(), nullptr, shared, ""); }, 227},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        try
        {
            test.mCall();
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const CException& error)
        {
            EXPECT_EQ(error.GetLocation(), "jucevelmoralib/src/AColour");
            EXPECT_EQ(error.GetLine(), test.mLine);
        }
    }

    AColour colours;
    try
    {
        colours.SetColour("no-such-colour", juce::Colour(0xFF000000));
        ADD_FAILURE() << "an unknown name was set";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetLine(), 54);
    }
    Testing::LogCapture log;
    colours.GetColour("no-such-colour");
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "AColour.cpp:64 [GetColour] Colour no-such-colour not found.");
}

TEST(AColour, ConstantsFollowTheSyntaxVersion)
{
    DeclarativeUI::BasicShared shared;
    shared.GetColourConstants() = {{"red", 0xFF010203}};
    shared.GetStringConstants() = {{"MYCOL", "#FF8800"}};
    // A colour constant wins over the toolkit's name and over hexadecimal text written the same way.
    EXPECT_EQ(AColour::ParseColour(shared, "red").getARGB(), 0xFF010203u);

    shared.SetSyntaxVersion(2);
    EXPECT_EQ(AColour::ParseColour(shared, "${MYCOL}").getARGB(), 0xFFFF8800u);
    EXPECT_EQ(ThrownText([&] { AColour::ParseColour(shared, "MYCOL"); }), "Attribute color malformed MYCOL");
    EXPECT_EQ(ThrownText([&] { AColour::ParseColour(shared, "${NOPE}"); }),
              "In string \"${NOPE}\", constant not found: NOPE");
}

TEST(AColour, NamedColours)
{
    AColour colours;
    EXPECT_EQ(colours.GetColour("popupmenu-bg").getARGB(), 0xFF2E3033u);
    EXPECT_EQ(colours.GetColour("sc-hover").getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(colours.GetColour("window-title-bg").getARGB(), 0xFF111015u);

    colours.SetColour("popupmenu-bg", juce::Colour(0xFF123456));
    EXPECT_EQ(colours.GetColour("popupmenu-bg").getARGB(), 0xFF123456u);

    try
    {
        colours.SetColour("no-such-colour", juce::Colour(0xFF000000));
        FAIL() << "an unknown name was set";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetText(), "Colour no-such-colour not defined.");
        EXPECT_EQ(error.GetLocation(), "SetColour");
    }

    Testing::LogCapture log;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(colours.GetColour("no-such-colour").getARGB(), 0xFFFF0000u);
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u) << "one line per look-up";
    EXPECT_TRUE(messages[0].starts_with("AColour.cpp:")) << messages[0];
    EXPECT_TRUE(messages[0].ends_with(" [GetColour] Colour no-such-colour not found.")) << messages[0];
}

TEST(AColour, Attributes)
{
    DeclarativeUI::BasicShared shared;
    shared.GetColourConstants() = {{"accent", 0xFFFF8800}};
    auto document = xml_tools::ParseString(R"(<style fill="accent"/>)");
    auto node = xml_tools::ParseString(R"(<knob stroke="#00FF00" empty=""/>)");
    const auto* style = document.GetFirstElement();
    const auto* knob = node.GetFirstElement();

    EXPECT_EQ(AColour::GetColourAttribute("stroke", knob, style, shared, "").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(AColour::GetColourAttribute("fill", knob, style, shared, "").getARGB(), 0xFFFF8800u);
    EXPECT_EQ(AColour::GetOptionalColourAttribute("fill", knob, style, shared)->getARGB(), 0xFFFF8800u);
    EXPECT_FALSE(AColour::GetOptionalColourAttribute("glow", knob, style, shared).has_value());

    EXPECT_EQ(ThrownText([&] { AColour::GetColourAttribute("glow", knob, style, shared, "knob1"); }),
              "knob1: Attribute (glow) required not defined");
    EXPECT_EQ(ThrownText([&] { AColour::GetColourAttribute("empty", knob, style, shared, ""); }),
              "Attribute color empty");
    EXPECT_EQ(ThrownText([&] { AColour::GetColourFromAttribute(nullptr, shared); }),
              "Attribute color empty - should be tested before calling function");
    try
    {
        AColour::GetColourAttribute("glow", knob, style, shared, "");
    }
    catch (const CException& error)
    {
        EXPECT_EQ(error.GetLocation(), "jucevelmoralib/src/AColour");
    }
}
