// The basic envelope editor over parameters: its parameter layout, roles, encodings, undo
// transactions, grid snapping, status and configuration errors.

#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace Velmora;
using JuceVelmoraLib::BasicMultiPointEnvelopEditor;
using Testing::CallSlot;
using ::testing::HasSubstr;
using Testing::MakeMouseEvent;

namespace {

using BasicEnvelopeEditor = Testing::EnvelopeFixture;

std::vector<int> Range(int inFrom, int inCount)
{
    std::vector<int> values(static_cast<size_t>(inCount));
    std::iota(values.begin(), values.end(), inFrom);
    return values;
}

} // namespace

TEST_F(BasicEnvelopeEditor, PointsAndCurvesTakeTheirPositions)
{
    SpreadPoints(8, 8);
    auto editor = Make<BasicMultiPointEnvelopEditor>(
        EnvelopeXml("multisegment", 8, "", {"EnvelopLastActivePointIndex", "Env 1 Edited X Value"}));
    EXPECT_EQ(editor->GetPointParamPositions(), Range(0, 16));
    EXPECT_EQ(editor->GetSegmentParamPositions(), Range(16, 7));
    EXPECT_EQ(editor->GetEditedXParamPos(), 24);
}

TEST_F(BasicEnvelopeEditor, WithoutLevelTheCurvesStillStartAtTwiceN)
{
    auto editor =
        Make<BasicMultiPointEnvelopEditor>(EnvelopeXml("multisegment", 5, "without-level=\"true\"", {}, false));
    EXPECT_EQ(editor->GetPointParamPositions(), Range(0, 5));
    EXPECT_EQ(editor->GetSegmentParamPositions(), Range(10, 4));
    EXPECT_EQ(editor->ReadPointLevel(3), 0.5f);
}

// A point reads its time from its own parameter, and with levels its level from the one after it;
// a wrong stride would read a neighbour's time as a level.
TEST_F(BasicEnvelopeEditor, EachPointReadsItsOwnTimeAndLevel)
{
    for (const bool withLevel : {true, false})
    {
        SCOPED_TRACE(withLevel ? "with level" : "without level");
        SpreadPoints(5, 5);
        SetValue("T2", 0.3f);
        SetValue("L2", 0.8f);
        auto editor = Make<BasicMultiPointEnvelopEditor>(
            EnvelopeXml("multisegment", 5, withLevel ? "" : "without-level=\"true\"", {}, withLevel));
        EXPECT_FLOAT_EQ(editor->ReadPointTime(2), 0.3f);
        EXPECT_FLOAT_EQ(editor->ReadPointTime(3), 0.75f);
        EXPECT_FLOAT_EQ(editor->ReadPointLevel(2), withLevel ? 0.8f : 0.5f);
        EXPECT_FLOAT_EQ(editor->ReadPointLevel(3), withLevel ? 0.75f : 0.5f);
    }
}

// The base reading leaves an attribute that is absent as the editor has it: a second reading
// without "without-level" keeps the level off.
TEST_F(BasicEnvelopeEditor, AnAbsentWithoutLevelLeavesTheLevelAsItIs)
{
    auto editor =
        Make<BasicMultiPointEnvelopEditor>(EnvelopeXml("multisegment", 5, "without-level=\"true\"", {}, false));
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(
        xml_tools::ParseString(R"(<multisegment segment-color="FF40C0F0" max-points="5"/>)")));
    editor->JuceVelmoraLib::IMultiPointEnvelopeEditor::InitFromXML({}, *documents.back()->GetFirstElement(), shared);
    EXPECT_EQ(editor->ReadPointLevel(3), 0.5f);
}

TEST_F(BasicEnvelopeEditor, RandomnessNamesFillTheirEntries)
{
    SpreadPoints(8, 8);
    auto editor =
        Make<BasicMultiPointEnvelopEditor>(EnvelopeXml("multisegment", 8, "", {"RandX3", "RandY3", "RandX9"}));
    const std::vector<int>& random = editor->GetRandomParamPositions();
    ASSERT_EQ(random.size(), 16u);
    for (size_t i = 0; i < random.size(); ++i)
        EXPECT_EQ(random[i], i == 4 ? 23 : i == 5 ? 24 : -1) << i;
    SetValue("RandY3", 0.4f);
    EXPECT_FLOAT_EQ(editor->ReadPointLevelRandomness(2), 0.4f);
}

TEST_F(BasicEnvelopeEditor, PointCountIsTheDiscreteIndexPlusOne)
{
    SpreadPoints(6, 16);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 6, 16, "", {"Added Point"});
    EXPECT_EQ(editor->GetNumPoints(), 6);
    editor->WriteNumPoints();
    EXPECT_NEAR(WritesTo("EnvelopLastActivePointIndex").back(), 5.0f / 15.0f, 1e-5f);
    // Adding one point writes 7 points and the added index.
    ASSERT_EQ(editor->InsertPoint(30, 80, 0.5f, 0.5f, true), 1);
    EXPECT_NEAR(WritesTo("EnvelopLastActivePointIndex").back(), 6.0f / 15.0f, 1e-5f);
    EXPECT_NEAR(WritesTo("Added Point").back(), 2.0f / 15.0f, 1e-5f);
}

TEST_F(BasicEnvelopeEditor, GridSizeSlotPicksTheColumns)
{
    auto editor = Make<BasicMultiPointEnvelopEditor>(EnvelopeXml("multisegment", 4, "", {}));
    for (const auto& [amount, columns] : std::vector<std::pair<double, int>>{{0.2, 128}, {0.5, 64}, {0.9, 32}})
    {
        CallSlot<void(double, double)>(*editor, "SetGridSize", amount, 0.0);
        EXPECT_EQ(editor->GetGridSizeX(), columns) << amount;
    }
}

TEST_F(BasicEnvelopeEditor, AddingAPointIsOneTransactionAndJoinsAnOpenOne)
{
    SpreadPoints(2, 8);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 2, 8);
    const juce::Point<float> at(100.0f, 80.0f);
    editor->mouseDown(MakeMouseEvent(*editor, at, juce::ModifierKeys::leftButtonModifier, at));
    editor->mouseUp(MakeMouseEvent(*editor, at, juce::ModifierKeys::leftButtonModifier, at));
    ASSERT_EQ(editor->GetNumPoints(), 3);
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin E : Adding Point 1", "end 1"}));
    undo.mCalls.clear();
    undo.mOpen = 1;
    editor->InsertPoint(200, 80, 0.5f, 0.5f, true);
    EXPECT_TRUE(undo.mCalls.empty());
    EXPECT_EQ(undo.mOpen, 1);
    undo.mOpen = 0;
    editor->RemovePoint(1, true);
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin E : Removing Point 1", "end 1"}));
}

TEST_F(BasicEnvelopeEditor, MagnetismSnapsOnlyNearAGridLine)
{
    SpreadPoints(3, 4);
    Declare("Env Snap To Grid");
    SetValue("Env Snap To Grid", 1.0f);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 3, 4, "grid-size=\"16\"", {"Env Snap To Grid"});
    editor->UpdateFromParam(Id("Env Snap To Grid"));
    for (const auto& [x, expected] : std::vector<std::pair<int, int>>{{103, 100}, {108, 108}, {97, 100}})
        EXPECT_EQ(editor->ClampPointX(1, x, false), expected) << x;
    EXPECT_FLOAT_EQ(editor->PixelToTime(103, 0), 5.0f / 16.0f);
}

TEST_F(BasicEnvelopeEditor, StatusDecidesLookAndEditing)
{
    auto editor = Make<BasicMultiPointEnvelopEditor>(
        EnvelopeXml("multisegment", 4, "hl-color=\"FF00FF00\" display-color=\"FF0000FF\"", {}));
    struct Case
    {
        int mStatus;
        uint32_t mColour;
        float mFillAlpha;
        bool mEditable;
    };
    for (const Case& c : {Case{1, 0xFF0000FFu, 0.2f, false}, Case{2, 0xFF00FF00u, 0.2f, false},
                          Case{0, 0x3300FF00u, 0.2f, false}, Case{3, 0xFF40C0F0u, 0.1f, true}})
    {
        CallSlot<void(int, int)>(*editor, "Status", 0, c.mStatus);
        EXPECT_EQ(editor->GetStatus(), c.mStatus);
        EXPECT_EQ(editor->mSegmentColour.getARGB(), c.mColour) << c.mStatus;
        EXPECT_FLOAT_EQ(editor->GetFillAlpha(), c.mFillAlpha) << c.mStatus;
        EXPECT_EQ(editor->IsEditable(), c.mEditable) << c.mStatus;
    }
    // Another editor's index leaves this one alone.
    CallSlot<void(int, int)>(*editor, "Status", 1, 1);
    EXPECT_EQ(editor->GetStatus(), 3);

    // "index" is an expression truncated to a whole number, every digit of it kept.
    for (const auto& [text, index] : std::vector<std::pair<std::string, int>>{{"2.9", 2}, {"16777217", 16777217}})
    {
        auto numbered =
            Make<BasicMultiPointEnvelopEditor>(EnvelopeXml("multisegment", 4, "index=\"" + text + "\"", {}));
        CallSlot<void(int, int)>(*numbered, "Status", index - 2, 1);
        EXPECT_NE(numbered->GetStatus(), 1) << text;
        CallSlot<void(int, int)>(*numbered, "Status", index - 1, 1);
        EXPECT_EQ(numbered->GetStatus(), 1) << text;
    }
}

TEST_F(BasicEnvelopeEditor, TheElementsLookHoldsUntilAStatusChange)
{
    // A line from (0, 104) to (320, 56) over a 320 x 160 editor, its fill down to the bottom.
    SpreadPoints(2, 2);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 2, 2, "draw-glow=\"false\"");
    ASSERT_EQ(editor->CentreOf(0), juce::Point<int>(0, 104));
    ASSERT_EQ(editor->CentreOf(1), juce::Point<int>(320, 56));
    const auto paint = [&editor]
    {
        juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics graphics(image);
        editor->paint(graphics);
        return image;
    };
    struct Look
    {
        int mFillAlpha;
        bool mGlow;
    };
    const auto look = [&paint]
    {
        const juce::Image image = paint();
        // Deep under the line only the fill shows; 6 px above it only the glow could.
        return Look{image.getPixelAt(160, 150).getAlpha(), image.getPixelAt(160, 74).getAlpha() > 0};
    };
    // As built: the element's glow setting and the base fill of 0.3: round(76.5), halves away from
    // zero, is 77.
    const Look built = look();
    EXPECT_EQ(built.mFillAlpha, 77);
    EXPECT_FALSE(built.mGlow);
    // The status slot then sets the front editor's own look.
    CallSlot<void(int, int)>(*editor, "Status", 0, 3);
    const Look front = look();
    EXPECT_EQ(front.mFillAlpha, 26);
    EXPECT_TRUE(front.mGlow);
}

TEST_F(BasicEnvelopeEditor, BusyControllerSkipsTheEditedPoint)
{
    SpreadPoints(4, 4);
    Declare("Env Edited Point", 4);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 4, 4, "", {"Env Edited Point"});
    SetIndex("Env Edited Point", 2);
    // The first bound parameter answers the busy queries.
    Param("T0").mBusy = true;
    editor->UpdateFromParam(Id("Env Edited Point"));
    EXPECT_EQ(editor->GetSelectedPointIndex(), 0);
    Param("T0").mBusy = false;
    editor->UpdateFromParam(Id("Env Edited Point"));
    EXPECT_EQ(editor->GetSelectedPointIndex(), 2);
}

// Shrinking can leave the selection past the points in use (the last point stays, the one before it
// goes): the edited time and level then move nothing, nor read past the stored points.
TEST_F(BasicEnvelopeEditor, EditedCoordinatesOfASelectionPastThePointsMoveNothing)
{
    SpreadPoints(2, 2);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 2, 2, "min-points=\"1\"",
                                                        {"Env Edited X", "Env Edited Y"});
    editor->setVisible(true);
    editor->addToDesktop(0);
    ASSERT_TRUE(editor->isShowing());
    editor->SelectPoint(1, false);
    SetIndex("EnvelopLastActivePointIndex", 0);
    editor->UpdateFromParam(Id("EnvelopLastActivePointIndex"));
    ASSERT_EQ(editor->GetNumPoints(), 1);
    ASSERT_EQ(editor->GetSelectedPointIndex(), 1);
    const std::vector<float> times = editor->GetTimes();
    const std::vector<float> levels = editor->GetLevels();
    const size_t writes = WritesTo("T1").size() + WritesTo("L1").size();
    SetValue("Env Edited X", 0.3f);
    editor->UpdateFromParam(Id("Env Edited X"));
    SetValue("Env Edited Y", 0.6f);
    editor->UpdateFromParam(Id("Env Edited Y"));
    EXPECT_EQ(editor->GetTimes(), times);
    EXPECT_EQ(editor->GetLevels(), levels);
    EXPECT_EQ(WritesTo("T1").size() + WritesTo("L1").size(), writes);
}

TEST_F(BasicEnvelopeEditor, ConfigurationErrors)
{
    struct Case
    {
        std::string mXml;
        std::string mText;
    };
    Declare("Snap To Grid");
    Declare("RandX");
    shared.GetStringConstants()["ON"] = "1";
    const std::vector<Case> cases = {
        {R"(<multisegment max-points="4"/>)", "Attribute (segment-color) required not defined"},
        {R"(<multisegment segment-color="FFFFFFFF"/>)", "Attribute (max-points) required not defined"},
        {R"(<multisegment segment-color="FFFFFFFF" max-points="1"/>)", "max-points must be at least 2"},
        {R"(<multisegment segment-color="FFFFFFFF" max-points="3" min-points="4"/>)",
         "min-points must lie between 1 and max-points"},
        {R"(<multisegment segment-color="FFFFFFFF" max-points="2"><multiple_params param="Snap To Grid"/></multisegment>)",
         "Attribute (grid-size) required not defined"},
        {R"(<multisegment segment-color="FFFFFFFF" max-points="2"><multiple_params param="RandX"/></multisegment>)",
         "stoi"}, // std::stoi's std::invalid_argument
        {R"(<multisegment segment-color="FFFFFFFF" max-points="2" link-first-last="yes"/>)", "yes"},
        // The strict flags are read as written: a text constant's name is not one of the four words.
        {R"(<multisegment segment-color="FFFFFFFF" max-points="2" zero-first-last="ON"/>)",
         "required one of 0, false, 1, true instead of : ON"},
        {R"(<multisegment segment-color="FFFFFFFF" max-points="2" index="1e10"/>)", "attribute index too big"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(BuildError(c.mXml), HasSubstr(c.mText)) << c.mXml;
}

// "widgets-scale" is a plain decimal as written, read as atof reads it: the points grow with it, a
// trailing unit is ignored, and a constant's name is not substituted but gives 0.
TEST_F(BasicEnvelopeEditor, WidgetsScaleIsAPlainDecimalAsWritten)
{
    shared.GetStringConstants()["BIG"] = "2";
    const std::pair<const char*, int> cases[] = {{"1.5", 96}, {"0.5px", 32}, {"BIG", 0}, {"0x1p1", 128}};
    for (const auto& [text, side] : cases)
    {
        SpreadPoints(3, 3);
        auto editor =
            Counted<BasicMultiPointEnvelopEditor>("multisegment", 3, 3, std::string("widgets-scale=\"") + text + "\"");
        ASSERT_NE(editor->GetPoint(1), nullptr) << text;
        EXPECT_EQ(editor->GetPoint(1)->getWidth(), side) << text;
    }
}

TEST_F(BasicEnvelopeEditor, LinkedEndsShareTheirLevel)
{
    SpreadPoints(3, 3);
    auto editor = Counted<BasicMultiPointEnvelopEditor>("multisegment", 3, 3, "link-first-last=\"true\"");
    editor->MovePoint(0, 32, 0, true, false);
    EXPECT_FLOAT_EQ(editor->GetLevels()[0], 1.0f);
    EXPECT_FLOAT_EQ(editor->GetLevels()[2], 1.0f);
    EXPECT_NEAR(WritesTo("L2").back(), 1.0f, 1e-5f);
    EXPECT_FALSE(editor->CanRemoveLastPoint());
}
