// Attribute tables: one row per attribute reads the element (else its predefined style) with the
// constants, fills defaults, refuses bad texts naming the attribute, and enters the same rows into
// the class's attribute map.

#include "jucevelmoralib/src/declarative/AttributeTable.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

enum class Shape : int32_t
{
    kCircle = 0,
    kSquare = 1,
};

struct Looks
{
    bool mOn = false;
    bool mStrict = true;
    float mSize = 1.0f;
    int32_t mCount = 3;
    uint32_t mPlain = 0;
    int32_t mLenient = 0;
    std::string mLabel;
    std::string mRaw;
    juce::Colour mColour{0xFF000000u};
    Shape mShape = Shape::kCircle;
    float mRatio = 0.5f;
};

using Row = AttributeRow<Looks>;
using Flags = AttributeRowFlags;

const AttributeNames<Shape> kShapes{{"circle", Shape::kCircle}, {"square", Shape::kSquare}};

const AttributeTable<Looks> kLooks{
    {"on", &Looks::mOn, AttributeParse::Flag, false},
    {"strict", &Looks::mStrict, AttributeParse::StrictFlag, true, Flags::Once},
    {"size", &Looks::mSize, AttributeParse::Number, 1.0f},
    {"count", &Looks::mCount, AttributeParse::Number, 3, Flags::KeepWhenAbsent},
    {"plain", &Looks::mPlain, AttributeParse::PlainNumber, 0u},
    {"lenient", &Looks::mLenient, AttributeParse::AtoNumber, 0},
    {"label", &Looks::mLabel, AttributeParse::Text, ""},
    {"raw", &Looks::mRaw, AttributeParse::RawText, "", Flags::XmlOnly},
    {"colour", &Looks::mColour, AttributeParse::Colour, juce::Colour(0xFF000000u)},
    {"shape", &Looks::mShape, kShapes, Shape::kCircle},
    {"ratio", &Looks::mRatio,
     AttributeTextParser<float>{[](const std::string& inText, const std::string& inLabel, std::string_view inName)
                                {
                                    if (inText == "half")
                                        return 0.5f;
                                    VELMORA_THROW(inLabel + ": " + std::string(inName) + " is no ratio: " + inText);
                                },
                                true},
     0.5f},
};

// A holder whose looks the map reaches through the record member.
class Widget : public AttributesHolder
{
public:
    Looks mLooks;
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = []
        {
            AttributesMap built("widget");
            kLooks.EnterInto(built, &Widget::mLooks);
            return built;
        }();
        return map;
    }
};

class AttributeTableTest : public ::testing::Test
{
protected:
    AttributeTableTest()
    {
        mShared.GetDoubleConstants()["BIG"] = 7.0;
        mShared.GetDoubleConstants()["ONE"] = 1.0;
        mShared.GetStringConstants()["GREETING"] = "hello";
        mShared.GetColourConstants() = {{"accent", 0xFFFF8800u}};
        mShared.GetStyles()["S"] = Element("<s size='BIG * 2' label='from style' on='1'/>");
    }

    const rapidxml::xml_node<>* Element(const std::string& inXml)
    {
        mDocuments.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString(inXml)));
        return mDocuments.back()->GetFirstElement();
    }

    Looks Read(const std::string& inXml, Looks inStart = {})
    {
        kLooks.Read(AttributeReader(*Element(inXml), mShared), inStart);
        return inStart;
    }

    std::string Error(const std::string& inXml)
    {
        return ThrownText([&] { Read(inXml); });
    }

    DeclarativeUI::SShared mShared{nullptr, 0};
    std::vector<std::unique_ptr<xml_tools::XmlDocumentHolder>> mDocuments;
};

} // namespace

TEST_F(AttributeTableTest, ReadsEveryKindFromTheNodeWithTheConstants)
{
    const Looks looks = Read("<knob on='ONE' strict='false' size='BIG + 0.5' count='BIG' plain=' 42' "
                             "label='GREETING' raw='GREETING' colour='accent' shape='square' ratio='half'/>");
    EXPECT_TRUE(looks.mOn);
    EXPECT_FALSE(looks.mStrict);
    EXPECT_FLOAT_EQ(looks.mSize, 7.5f);
    EXPECT_EQ(looks.mCount, 7);
    EXPECT_EQ(looks.mPlain, 42u);
    EXPECT_EQ(looks.mLabel, "hello");
    EXPECT_EQ(looks.mRaw, "GREETING");
    EXPECT_EQ(looks.mColour, juce::Colour(0xFFFF8800u));
    EXPECT_EQ(looks.mShape, Shape::kSquare);
    EXPECT_FLOAT_EQ(looks.mRatio, 0.5f);
}

TEST_F(AttributeTableTest, TheStyleFillsWhatTheNodeLacksAndDefaultsTheRest)
{
    Looks changed;
    changed.mOn = true;
    changed.mSize = 99.0f;
    changed.mCount = 12;
    changed.mLabel = "old";
    changed.mShape = Shape::kSquare;

    const Looks styled = Read("<knob predefined-style='S' label='own'/>", changed);
    EXPECT_TRUE(styled.mOn);
    EXPECT_FLOAT_EQ(styled.mSize, 14.0f);
    EXPECT_EQ(styled.mLabel, "own") << "the node's own attribute wins over the style's";

    const Looks bare = Read("<knob/>", changed);
    EXPECT_FALSE(bare.mOn);
    EXPECT_FLOAT_EQ(bare.mSize, 1.0f);
    EXPECT_EQ(bare.mLabel, "");
    EXPECT_EQ(bare.mShape, Shape::kCircle);
    EXPECT_EQ(bare.mCount, 12) << "a kept row leaves the member alone when the attribute is absent";
}

TEST_F(AttributeTableTest, DefaultsAreTheRecordsOwn)
{
    const Looks fresh;
    Looks read = fresh;
    kLooks.Read(AttributeReader(*Element("<knob/>"), mShared), read);
    Widget widget;
    for (const Row& row : kLooks.GetRows())
        if (!HasFlag(row.GetFlags(), Flags::XmlOnly))
            EXPECT_EQ(row.GetDefault().Describe(), row.GetGetter()(fresh).Describe()) << row.GetName();
    EXPECT_EQ(read.mCount, fresh.mCount);
    EXPECT_EQ(read.mRatio, fresh.mRatio);
}

TEST_F(AttributeTableTest, BadTextsNameTheAttributeAndTheText)
{
    struct Case
    {
        const char* mXml;
        const char* mMessage;
    };
    const Case cases[] = {
        {"<knob on='maybe'/>",
         "Invalid argument for attribute on in node knob: required one of 0, false, 1, true instead of : maybe"},
        {"<knob strict='ONE'/>",
         "Invalid argument for attribute strict in node knob: required one of 0, false, 1, true instead of : "
         "ONE"},
        {"<knob plain='12px'/>", "attribute \"plain\" of <knob>: \"12px\" is not a whole number"},
        {"<knob plain='-1'/>", "attribute \"plain\" of <knob>: \"-1\" is out of range (0 to 4294967295)"},
        {"<knob shape='triangle'/>", "knob: shape unknown: triangle"},
        {"<knob ratio='GREETING'/>", "knob: ratio is no ratio: GREETING"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Error(c.mXml), c.mMessage) << c.mXml;
    EXPECT_NE(Error("<knob size='1 +'/>"), "(nothing thrown)");
    EXPECT_NE(Error("<knob colour='not a colour'/>"), "(nothing thrown)");
}

TEST_F(AttributeTableTest, MessagesNameTheNodeByTheReadersLabel)
{
    AttributeReader reader(*Element("<knob shape='oval' on='2'/>"), mShared);
    reader.WithLabel("Cutoff");
    Looks looks;
    EXPECT_EQ(ThrownText(
                  [&] {
                      AttributeTable<Looks>{{"shape", &Looks::mShape, kShapes, Shape::kCircle}}.Read(reader, looks);
                  }),
              "Cutoff: shape unknown: oval");
    EXPECT_EQ(ThrownText([&] { reader.Flag("on", false); }),
              "Invalid argument for attribute on in node Cutoff: required one of 0, false, 1, true instead of : 2");
}

TEST_F(AttributeTableTest, TheMapServesTheSameRows)
{
    Widget widget;
    const AttributesMap& map = widget.GetAttributesMap();
    EXPECT_EQ(map.GetDefinitions().count("raw"), 0u) << "an XML-only row stays out of the map";
    EXPECT_TRUE(HasFlag(map.GetAttribute("strict").mFlags, AttributeFlags::ReadOnly));
    EXPECT_FALSE(HasFlag(map.GetAttribute("size").mFlags, AttributeFlags::ReadOnly));
    EXPECT_EQ(map.GetAttribute("shape").mType, AttributeType::Int);
    EXPECT_EQ(map.GetAttribute("colour").mDefault.Describe(), "FF000000");

    // A text the map parses and writes is what the XML build reads from the same text.
    struct Case
    {
        const char* mName;
        const char* mText;
    };
    const Case cases[] = {{"on", "true"}, {"plain", "42"}, {"shape", "square"}, {"ratio", "half"}};
    for (const Case& c : cases)
    {
        const AttributeDef& definition = map.GetAttribute(c.mName);
        ASSERT_TRUE(definition.mParser) << c.mName;
        definition.mSetter(widget, definition.mParser(c.mText, "knob"));
        const Looks read = Read(std::string("<knob ") + c.mName + "='" + c.mText + "'/>");
        EXPECT_EQ(definition.mGetter(widget).Describe(), kLooks.FindRow(c.mName)->GetGetter()(read).Describe())
            << c.mName;
    }
    EXPECT_EQ(ThrownText([&] { map.GetAttribute("shape").mParser("oval", "knob"); }), "knob: shape unknown: oval");

    map.GetAttribute("size").mSetter(widget, AttributeValue(3.5));
    map.GetAttribute("label").mSetter(widget, AttributeValue(std::string("typed")));
    EXPECT_FLOAT_EQ(widget.mLooks.mSize, 3.5f);
    EXPECT_EQ(AttributeCast<std::string>(map.GetAttribute("label").mGetter(widget)), "typed");
}

// The readings a description gives as C's atoi or atof, or as a standard conversion: the number the
// text as written starts with (no constants), 0 or the conversion's own exception when there is none.
TEST_F(AttributeTableTest, TheCReadingsTakeTheNumberTheTextStartsWith)
{
    struct Case
    {
        std::string mText;
        int mAtoi;
        float mAtof;
        std::string mStoi;
    };
    const Case cases[] = {
        {"12", 12, 12.0f, "12"},    {" 8px", 8, 8.0f, "8"},
        {"3.7", 3, 3.7f, "3"},      {"0x10", 0, 16.0f, "0"},
        {"BIG", 0, 0.0f, "stoi"},   {"", 0, 0.0f, "stoi"},
        {"-2e1", -2, -20.0f, "-2"}, {"99999999999", 2147483647, 99999997952.0f, "stoi"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE('"' + c.mText + '"');
        const AttributeReader reader(*Element("<knob n='" + c.mText + "'/>"), mShared);
        EXPECT_EQ(reader.AtoNumber<int>("n", -1), c.mAtoi);
        EXPECT_EQ(reader.RequiredAtoNumber<int>("n"), c.mAtoi);
        EXPECT_FLOAT_EQ(reader.AtoNumber<float>("n", -1.0f), c.mAtof);
        const auto stoi = [&]() -> std::string
        {
            try
            {
                return std::to_string(reader.StoNumber<int>("n", -1));
            }
            catch (const std::logic_error& inError)
            {
                return inError.what();
            }
        };
        EXPECT_EQ(stoi(), c.mStoi);
        EXPECT_EQ(Read("<knob lenient='" + c.mText + "'/>").mLenient, c.mAtoi);
    }
    const AttributeReader absent(*Element("<knob/>"), mShared);
    EXPECT_EQ(absent.AtoNumber<int>("n", -1), -1);
    EXPECT_EQ(absent.StoNumber<float>("n", 2.5f), 2.5f);
    // The map reads the row's text the same way.
    Widget widget;
    const auto& definition = widget.GetAttributesMap().GetAttribute("lenient");
    ASSERT_TRUE(definition.mParser);
    definition.mSetter(widget, definition.mParser("42 px", "knob"));
    EXPECT_EQ(widget.mLooks.mLenient, 42);
}

TEST_F(AttributeTableTest, RequiredReadsNameTheMissingOrBadAttributeWhereTheCallerSays)
{
    mShared.GetStyles()["R"] = Element("<s count='5' title='styled'/>");
    struct Case
    {
        const char* mXml;
        bool mWithStyle;
        const char* mContext;
        // The count read as a whole number, or the message when it fails.
        const char* mOutcome;
    };
    const Case cases[] = {
        {"<knob count='12'/>", true, "", "12"},
        {"<knob predefined-style='R'/>", true, "", "5"},
        {"<knob count='12' predefined-style='R'/>", true, "", "12"},
        // The style is not looked at by a reader made without one.
        {"<knob predefined-style='R'/>", false, "", "Attribute (count) required not defined"},
        {"<knob/>", true, "Cutoff", "Cutoff: Attribute (count) required not defined"},
        // As written: no constants, no expression.
        {"<knob count='BIG'/>", true, "", "attribute \"count\" of <knob>: \"BIG\" is not a whole number"},
        {"<knob count='1 + 1'/>", true, "Cutoff", "attribute \"count\" of <knob>: \"1 + 1\" is not a whole number"},
        {"<knob count='99999999999'/>", true, "",
         "attribute \"count\" of <knob>: \"99999999999\" is out of range (-2147483648 to 2147483647)"},
    };
    for (const Case& c : cases)
    {
        const AttributeReader reader(Element(c.mXml), mShared, c.mWithStyle);
        try
        {
            EXPECT_EQ(std::to_string(reader.RequiredPlainNumber<int>("count", c.mContext, "widgets/Knob", 77)),
                      c.mOutcome)
                << c.mXml;
        }
        catch (const CException& inError)
        {
            EXPECT_EQ(inError.GetText(), c.mOutcome) << c.mXml;
            EXPECT_EQ(inError.GetLocation(), "widgets/Knob") << c.mXml;
            EXPECT_EQ(inError.GetLine(), 77) << c.mXml;
        }
    }

    // A text is kept as written; without a source the caller's own file names the failure.
    const AttributeReader styled(*Element("<knob predefined-style='R' label='GREETING'/>"), mShared);
    EXPECT_EQ(styled.RequiredRaw("title"), "styled");
    EXPECT_EQ(styled.RequiredRaw("label"), "GREETING");
    EXPECT_EQ(&styled.Required("label"), styled.Find("label"));
    EXPECT_EQ(Testing::ThrownLocation([&] { styled.RequiredRaw("missing"); }),
              "jucevelmoralib/tests/declarative/AttributeTableTests");
}
