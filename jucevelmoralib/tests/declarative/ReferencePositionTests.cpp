// Reference positions: the alignment grammar, the attributes and their old names, the aligned
// position against the reference, and the checks that keep the component inside its parent.

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/ReferencePosition.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "basictools/testing/DecimalCommaLocale.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using Testing::ThrownText;

namespace {

TEST(ReferenceAlignment, ParsesOneOrTwoSpecs)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 128}, {"C", 0},   {"CC", 0},     {"CTO", 1},     {"TOC", 1},  {"TOLI", 17}, {"LITO", 17},
        {"TI", 2},  {"TX", 2},  {"BO", 3},     {"BI", 4},      {"LO", 8},   {"LI", 16},   {"RI", 24},
        {"RO", 32}, {"BOC", 3}, {"BOCxyz", 3}, {"BOROzz", 35}, {"TOBO", 3}, {"CRO", 32},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ReferencePosition::ParseAlignment(text), code) << text;
    const std::pair<const char*, const char*> errors[] = {
        {"", "bad alignment syntax for reference position: \"\""},
        {"T", "bad alignment syntax for reference position: \"T\""},
        {"TOL", "bad alignment syntax for reference position: \"TOL\""},
        {"CT", "bad alignment syntax for reference position: \"CT\""},
        {"XO", "bad alignment syntax for reference position: \"XO\""},
        {"TOXO", "bad alignment syntax for reference position: \"XO\""},
        {"c", "bad alignment syntax for reference position: \"c\""},
    };
    for (const auto& [text, error] : errors)
        EXPECT_EQ(ThrownText([&, &text = text] { ReferencePosition::ParseAlignment(text); }), error) << text;
}

class ReferencePositions : public ::testing::Test
{
protected:
    ReferencePositions()
    {
        parent.setSize(400, 300);
        parent.addAndMakeVisible(reference);
        parent.addAndMakeVisible(popup);
        reference.setBounds(100, 150, 80, 40);
        popup.setSize(60, 50);
        shared.SetSyntaxVersion(2);
        position.mReferences["ref"] = &reference;
        position.mReferenceName = "ref";
    }

    void Read(const std::string& inXml)
    {
        document = xml_tools::ParseString(inXml);
        position.InitFromXML(document.GetFirstElement(), nullptr, "popup", shared);
    }

    SmartComponent parent{"parent"};
    SmartComponent reference{"ref"};
    SmartComponent popup{"popup"};
    BasicShared shared;
    ReferencePosition position;
    xml_tools::XmlDocumentHolder document;
};

TEST_F(ReferencePositions, ReadsItsAttributes)
{
    shared.GetDoubleConstants()["ON"] = 0.2;
    shared.GetStringConstants()["AL"] = "TO";
    Read(R"(<c rf-alignment="${AL}LI" rf-padding-alignment="3+4" rf-change-comp-pos="ON"/>)");
    EXPECT_EQ(position.mAlignment, 17);
    EXPECT_EQ(position.mPaddingX, 7);
    EXPECT_EQ(position.mPaddingY, 7);
    EXPECT_FALSE(position.mChangePosition);

    // "0" leaves coordinates possible.
    position = {};
    Read(R"(<c rf-alignment="0" rf-x="10*2" rf-y="5"/>)");
    EXPECT_EQ(position.mAlignment, 128);
    EXPECT_EQ(position.mX, 20.0f);
    EXPECT_EQ(position.mY, 5.0f);
    EXPECT_TRUE(position.mChangePosition);

    // The old relative form centres and rounds half away from zero.
    position = {};
    Testing::LogCapture log;
    Read(R"(<c custom-comp-x-rel="4.5" custom-comp-y="-2" />)");
    EXPECT_EQ(position.mPaddingX, 5);
    EXPECT_EQ(position.mAlignment, 0);
    EXPECT_EQ(position.mY, -2.0f);
    EXPECT_TRUE(log.Contains(
        "Old xml parameter used for component popup: replace custom-comp-x-rel by alignment and padding."));
    EXPECT_TRUE(log.Contains("Old xml parameter used for component popup: replace custom-comp-y by rf-y"));

    position = {};
    EXPECT_EQ(ThrownText([&] { Read(R"(<c rf-x="1" rf-alignment="TOLI"/>)"); }),
              "popup : rf-alignment is not compatible with rf-{x|y}[-rel]");
}

TEST_F(ReferencePositions, AlignsAgainstTheReference)
{
    struct Case
    {
        const char* alignment;
        int padding;
        float scale;
        juce::Point<float> expected;
    };
    // Reference (100,150) 80x40; popup 60x50.
    const Case cases[] = {
        {"TOLI", 0, 1.0f, {120, 100}}, // bottom on the reference's top, right edges together
        {"C", 0, 1.0f, {110, 145}},    {"BORO", 0, 1.0f, {180, 190}},
        {"TOLO", 10, 1.0f, {50, 110}}, // up and left: padding toward the reference
        {"BORI", 10, 1.0f, {90, 180}}, // down and right: away from the direction
        {"TOLO", 10, 2.0f, {60, 120}}, {"TI", 0, 1.0f, {110, 140}},
    };
    for (const auto& c : cases)
    {
        ReferencePosition p;
        p.mReferences["ref"] = &reference;
        p.mReferenceName = "ref";
        p.mAlignment = ReferencePosition::ParseAlignment(c.alignment);
        p.mPaddingX = p.mPaddingY = c.padding;
        JuceVelmoraLib::VelmoraContext context;
        context.mUIScale = c.scale;
        popup.SetContext(&context);
        p.ComputeAlignedPosition(popup);
        popup.SetContext(nullptr);
        EXPECT_EQ(juce::Point<float>(p.mX, p.mY), c.expected) << c.alignment << " " << c.scale;
    }
}

TEST_F(ReferencePositions, InitRefPositionChecksAndLeavesFractions)
{
    // Default: bottom-left corner on the reference's top-left corner.
    position.InitRefPosition(popup);
    EXPECT_FLOAT_EQ(position.mX, 100.0f / 400.0f);
    EXPECT_FLOAT_EQ(position.mY, 100.0f / 300.0f);
    EXPECT_FALSE(position.mExplicit);

    struct Case
    {
        const char* xml;
        juce::Rectangle<int> referenceBounds;
        int popupWidth;
        const char* error;
    };
    const Case cases[] = {
        {"<c rf-x=\"10\"/>", {100, 150, 80, 40}, 60, "Component not well positionned - y:-1.000000"},
        {"<c/>", {100, 20, 80, 40}, 60, "Component not well positionned - y:-30.000000"},
        {"<c rf-x=\"380\" rf-y=\"0\"/>",
         {100, 150, 80, 40},
         60,
         "Component too large - x:380.000000 w:60 pw:400 for component ref"},
        {"<c rf-x=\"0\" rf-y=\"260\"/>",
         {100, 150, 80, 40},
         60,
         "Component too high - y:260.000000 h:50 ph:300 for component ref"},
        // Wider than the parent: a negative x is clamped to 0, then refused as too large.
        {"<c rf-alignment=\"TOLO\"/>",
         {0, 150, 80, 40},
         500,
         "Component too large - x:0.000000 w:500 pw:400 for component ref"},
        // Otherwise the clamp gives parent width - w, which is negative.
        {"<c rf-alignment=\"TORO\"/>", {0, 150, 80, 40}, 500, "Component not well positionned - x:-100.000000"},
    };
    for (const auto& c : cases)
    {
        position = {};
        position.mReferences["ref"] = &reference;
        position.mReferenceName = "ref";
        reference.setBounds(c.referenceBounds);
        popup.setSize(c.popupWidth, 50);
        Read(c.xml);
        EXPECT_EQ(ThrownText([&] { position.InitRefPosition(popup); }), c.error) << c.xml;
    }

    // Explicit coordinates are kept and marked.
    position = {};
    position.mReferences["ref"] = &reference;
    position.mReferenceName = "ref";
    popup.setSize(60, 50);
    Read(R"(<c rf-x="40" rf-y="30"/>)");
    position.InitRefPosition(popup);
    EXPECT_TRUE(position.mExplicit);
    EXPECT_FLOAT_EQ(position.mX, 0.1f);
    EXPECT_FLOAT_EQ(position.mY, 0.1f);
}

// A host that sets a decimal comma does not change the refusal's text.
TEST_F(ReferencePositions, RefusalsWriteAPointUnderAHostsDecimalComma)
{
    Read(R"(<c rf-x="10.5"/>)");
    std::string thrown;
    {
        Testing::DecimalCommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
        thrown = ThrownText([&] { position.InitRefPosition(popup); });
    }
    EXPECT_EQ(thrown, "Component not well positionned - y:-1.000000");
    Read(R"(<c rf-x="350.5" rf-y="0"/>)");
    {
        Testing::DecimalCommaLocale comma;
        thrown = ThrownText([&] { position.InitRefPosition(popup); });
    }
    EXPECT_EQ(thrown, "Component too large - x:350.500000 w:60 pw:400 for component ref");
}

TEST_F(ReferencePositions, AMissingReferenceChangesNothing)
{
    Read(R"(<c rf-x="10" rf-y="20"/>)");
    for (juce::Component* reference : {static_cast<juce::Component*>(nullptr)})
    {
        position.mReferences["ref"] = reference;
        position.InitRefPosition(popup);
        position.ComputeAlignedPosition(popup);
        EXPECT_EQ(position.mX, 10.0f);
        EXPECT_EQ(position.mY, 20.0f);
    }
    position.mReferenceName = "other";
    position.InitRefPosition(popup);
    EXPECT_EQ(position.mX, 10.0f);
    EXPECT_FALSE(position.mExplicit);
}

} // namespace
