// The function editor over its 868-byte data parameter: construction checks, the stored record in
// both directions, the edits behind the slots, menus and keys, column drawing, sustain and loop
// points with their pins, the preset path slot, the curve's vertices and feedback, and its look.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"
#include "jucevelmoralib/src/widgets/functions/ParamDataFunctionEditor.h"
#include "jucevelmoralib/tests/JuceAssertionCapture.h"
#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/declarative/DispatchTestSupport.h"
#include "jucevelmoralib/tests/declarative/GLRecorder.h"
#include "jucevelmoralib/tests/widgets/MenuTestSupport.h"
#include "jucevelmoralib/tests/widgets/envelopes/EnvelopeTestSupport.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Velmora;
using JuceVelmoraLib::DraggablePoint;
using JuceVelmoraLib::FunctionData;
using JuceVelmoraLib::FunctionEditor;
using JuceVelmoraLib::ParamDataFunctionEditor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct StoredPoint
{
    float mX;
    float mY;
    float mTension = 0.5f;
};

std::vector<char> FunctionBytes(uint32_t inCount, const std::vector<StoredPoint>& inPoints,
                                size_t inSize = FunctionData::kSize)
{
    std::vector<char> bytes(inSize, 0);
    std::memcpy(bytes.data(), &inCount, 4);
    for (size_t i = 0; i < inPoints.size() && 16 + 12 * i <= inSize; ++i)
    {
        std::memcpy(bytes.data() + 4 + 12 * i, &inPoints[i].mX, 4);
        std::memcpy(bytes.data() + 8 + 12 * i, &inPoints[i].mY, 4);
        std::memcpy(bytes.data() + 12 + 12 * i, &inPoints[i].mTension, 4);
    }
    return bytes;
}

// Evenly spread points at alternating heights.
std::vector<StoredPoint> Spread(size_t inCount)
{
    std::vector<StoredPoint> points;
    for (size_t i = 0; i < inCount; ++i)
        points.push_back({static_cast<float>(i) / static_cast<float>(inCount), i % 2 == 0 ? 0.25f : 0.75f});
    return points;
}

// Roles with their discrete value counts (0: continuous).
using Roles = std::vector<std::pair<std::string, int>>;

class FunctionEditorTest : public Testing::EnvelopeFixture
{
protected:
    FunctionEditorTest()
    {
        Declare("Data");
        Param("Data").mDataSize = FunctionData::kSize;
        mPreviousShower = JuceVelmoraLib::SetMenuPickRunner(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                menus.push_back(Testing::MenuItemTexts(inMenu));
                menuDone = std::move(inDone);
            });
    }
    ~FunctionEditorTest() override { JuceVelmoraLib::SetMenuPickRunner(std::move(mPreviousShower)); }

    std::string Xml(const std::string& inAttributes, const Roles& inRoles = {})
    {
        std::string xml =
            "<paramdata-functioneditor " + inAttributes + "><multiple_params param=\"Data\" title=\"function-data\"/>";
        for (const auto& [role, items] : inRoles)
        {
            Declare(role, items);
            xml += "<multiple_params param=\"" + role + "\" title=\"" + role + "\"/>";
        }
        return xml + "</paramdata-functioneditor>";
    }

    // 340 x 140 with the default point size: a margin of 20 around 300 x 100.
    std::unique_ptr<ParamDataFunctionEditor> Editor(const std::string& inAttributes = {}, const Roles& inRoles = {})
    {
        return Make<ParamDataFunctionEditor>(Xml(inAttributes, inRoles), 340, 140);
    }

    void Receive(ParamDataFunctionEditor& ioEditor, std::vector<char> inBytes)
    {
        Param("Data").mData = std::move(inBytes);
        ioEditor.UpdateFromParam(Id("Data"));
    }
    void Change(ParamDataFunctionEditor& ioEditor, const std::string& inRole, float inValue, int inIndex = 0)
    {
        Param(inRole).mValue = inValue;
        Param(inRole).mIndex = inIndex;
        ioEditor.UpdateFromParam(Id(inRole));
    }
    size_t DataWrites() const
    {
        const std::string prefix = "data " + std::to_string(Id("Data")) + " ";
        return static_cast<size_t>(std::count_if(generator.mWrites.begin(), generator.mWrites.end(),
                                                 [&](const std::string& inWrite)
                                                 { return inWrite.rfind(prefix, 0) == 0; }));
    }
    FunctionData Stored() { return FunctionData::Decode(Param("Data").mData.data(), Param("Data").mData.size()); }
    static std::vector<std::pair<float, float>> PointsOf(const FunctionEditor& inEditor)
    {
        std::vector<std::pair<float, float>> points;
        for (size_t i = 0; i < inEditor.GetPoints().size(); ++i)
            points.emplace_back(inEditor.GetPoints()[i].mX, inEditor.GetPoints()[i].mY);
        return points;
    }
    juce::MouseEvent At(FunctionEditor& ioEditor, float inX, float inY,
                        juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier,
                        juce::Point<float> inDown = {-1.0f, -1.0f})
    {
        return Testing::MakeMouseEvent(ioEditor, {inX, inY}, inMods,
                                       inDown.x < 0.0f ? juce::Point<float>(inX, inY) : inDown);
    }

    std::vector<std::vector<std::string>> menus;
    std::function<void(int)> menuDone;

private:
    JuceVelmoraLib::MenuPickRunner mPreviousShower;
};

} // namespace

TEST_F(FunctionEditorTest, ConstructionRefusesWhatItCannotHold)
{
    struct Case
    {
        std::string mAttributes;
        std::vector<std::string> mGridItems;
        size_t mDataSize;
        std::string mError;
    };
    for (const Case& c :
         {Case{"feedback-type=\"laser\"", {}, 868, "[FunctionEditor] Unknown feedback type laser"},
          Case{"stereo-feedback=\"1\"", {}, 868, "Mandatory param feedback-phase-additional not found "},
          Case{"points-limit=\"73\"", {}, 868, "points-limit must not exceed 72"},
          Case{"points-limit=\"72\" feedback-type=\"point\"", {}, 868, ""},
          Case{"", {}, 900, "function-data must hold 868 bytes, not 900"},
          Case{"", {"4", "0"}, 868, "Grid choice 0 must lie between 1 and 254"},
          Case{"", {"255"}, 868, "Grid choice 255 must lie between 1 and 254"},
          Case{"", {"300"}, 868, "Grid choice 300 must lie between 1 and 254"}, Case{"", {"1", "254"}, 868, ""}})
    {
        SCOPED_TRACE(c.mAttributes + " " + std::to_string(c.mGridItems.size()) + " " + std::to_string(c.mDataSize));
        Param("Data").mDataSize = c.mDataSize;
        std::string xml = Xml(c.mAttributes, c.mGridItems.empty() ? Roles{} : Roles{{"horizontal-grid", 0}});
        if (!c.mGridItems.empty())
            Param("horizontal-grid").mItems = c.mGridItems;
        if (c.mError.empty())
            EXPECT_EQ(BuildError(xml), "");
        else
            EXPECT_THAT(BuildError(xml), HasSubstr(c.mError));
    }
}

TEST_F(FunctionEditorTest, GridItemsReplaceTheChoicesAndPickTheCount)
{
    auto builtIn = Editor();
    EXPECT_THAT(builtIn->GetColumnChoices(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32));
    EXPECT_EQ(builtIn->GetRowChoices().size(), 24u);

    const std::string xml = Xml({}, {{"horizontal-grid", 0}, {"vertical-grid", 0}});
    Param("horizontal-grid").mItems = {"2 steps", "8", "32"};
    auto editor = Make<ParamDataFunctionEditor>(xml, 340, 140);
    EXPECT_THAT(editor->GetColumnChoices(), ElementsAre(2, 8, 32));
    for (const auto& [value, columns] : std::vector<std::pair<float, int>>{{0.0f, 2}, {0.5f, 8}, {1.0f, 32}})
    {
        Change(*editor, "horizontal-grid", value);
        EXPECT_EQ(editor->GetGridColumnsShown(), columns) << value;
        EXPECT_EQ(editor->GetPoints().mGridColumns, static_cast<uint32_t>(columns));
    }
    Change(*editor, "vertical-grid", 0.2f);
    EXPECT_EQ(editor->GetGridRowsShown(), 5);
}

TEST_F(FunctionEditorTest, ModesNeedTheirIndexParameters)
{
    struct Case
    {
        Roles mRoles;
        int mMode;
        std::string mError;
    };
    for (const Case& c :
         {Case{{}, 1, "[FunctionEditor] Must declare parameter sustain-point to use the envelope mode"},
          Case{{{"sustain-point", 32}},
               2,
               "[FunctionEditor] Must declare parameters sustain-point and loopstart-point to use the loopable "
               "envelope mode"},
          Case{{{"sustain-point", 32}}, 1, ""}, Case{{{"sustain-point", 32}, {"loopstart-point", 32}}, 2, ""}})
    {
        SCOPED_TRACE(c.mMode);
        auto editor = Editor("point-specific-color=\"FF00FF00\"", c.mRoles);
        Receive(*editor, FunctionBytes(3, Spread(3)));
        // The check's error goes to the slot's guard, which logs it.
        Velmora::Testing::LogCapture log;
        EXPECT_NO_THROW(Testing::CallSlot<void(int)>(*editor, "SetFunctionMode", c.mMode));
        if (c.mError.empty())
            EXPECT_FALSE(log.Contains("failed"));
        else
            EXPECT_TRUE(log.Contains("slot SetFunctionMode failed: " + c.mError));
        // The mode and the colours change before the check.
        EXPECT_EQ(editor->GetMode(), c.mMode);
        EXPECT_EQ(editor->GetPoints()[0].mPoint->GetColour(), juce::Colour(0xFF00FF00u));
        EXPECT_EQ(editor->GetStartPin().isVisible(), c.mMode == 2 && c.mError.empty());
    }
}

TEST_F(FunctionEditorTest, AnEmptyRecordIsReplacedByTheDefaultFunction)
{
    struct Case
    {
        std::string mAttributes;
        std::vector<std::pair<float, float>> mPoints;
    };
    for (const Case& c : {Case{"", {{0.5f, 0.0f}}}, Case{"reset-value=\"0.5\"", {{0.5f, 0.5f}}},
                          Case{"edge-continuity=\"false\" reset-value=\"0.25\"", {{0.0f, 0.25f}, {1.0f, 0.25f}}},
                          Case{"edge-continuity=\"false\" midi-curve=\"true\"", {{0.0f, 0.0f}, {1.0f, 1.0f}}}})
    {
        SCOPED_TRACE(c.mAttributes);
        generator.mWrites.clear();
        auto editor = Editor(c.mAttributes);
        EXPECT_EQ(editor->IsBipolar(), c.mAttributes == "reset-value=\"0.5\"");
        Receive(*editor, FunctionBytes(0, {}));
        EXPECT_EQ(PointsOf(*editor), c.mPoints);
        EXPECT_EQ(DataWrites(), 1u) << "the default function is written once";
        const FunctionData stored = Stored();
        ASSERT_EQ(stored.mCount, c.mPoints.size());
        EXPECT_FLOAT_EQ(stored.mPoints[0].mY, c.mPoints[0].second);
    }
}

TEST_F(FunctionEditorTest, ApplyingTheRecordRebuildsAsStoredAndNeverWritesBack)
{
    auto editor = Editor("max-tension=\"500\"", {{"bipolar", 0}});
    // Out of x order, a full bend and a straight segment.
    Receive(*editor, FunctionBytes(3, {{0.7f, 0.2f, 1.0f}, {0.1f, 0.9f, 0.5f}, {0.4f, 0.5f, 0.0f}}));
    EXPECT_EQ(DataWrites(), 0u);
    const auto& points = editor->GetPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{0.7f, 0.2f}, {0.1f, 0.9f}, {0.4f, 0.5f}}));
    EXPECT_FLOAT_EQ(points[0].mSegment->GetBend(), 500.0f) << "a stored 1.0 is limited to max-tension";
    EXPECT_FLOAT_EQ(points[2].mSegment->GetBend(), -500.0f);
    EXPECT_FLOAT_EQ(points[1].mSegment->GetBend(), 0.0f);
    EXPECT_EQ(points[2].mNextPoint, points[0].mPoint.get());
    EXPECT_TRUE(points[2].mSegment->isVisible());
    // Handles sit on the stored positions: margin 20 of 340 x 140.
    EXPECT_EQ(points[0].mPoint->GetCentre(), juce::Point<int>(230, 100));
    EXPECT_EQ(points[0].mPoint->getParentComponent(), &editor->GetPointsContainer());
    EXPECT_TRUE(editor->GetSelectedPoints().empty());

    // Another role never writes the function, even though the editor redraws.
    Change(*editor, "bipolar", 1.0f);
    EXPECT_TRUE(editor->IsBipolar());
    EXPECT_EQ(DataWrites(), 0u);

    // Bad stored numbers are read as values in 0..1; a short block reads only whole entries.
    Receive(*editor, FunctionBytes(500, {{2.0f, -1.0f}, {0.5f, 0.5f}}, 4 + 12 * 2));
    EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{1.0f, 0.0f}, {0.5f, 0.5f}}));
    EXPECT_EQ(DataWrites(), 0u);

    // Without edge continuity the closing segment is hidden.
    auto oneShot = Editor("edge-continuity=\"false\"");
    Receive(*oneShot, FunctionBytes(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_FALSE(oneShot->GetPoints()[1].mSegment->isVisible());
}

TEST_F(FunctionEditorTest, EditsWriteTheWholeRecordWithZerosAfterThePoints)
{
    auto editor = Editor();
    Receive(*editor, FunctionBytes(1, {{0.5f, 0.0f}}));
    // Two clicks add two points (each is also dragged to where it was pressed).
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{95.0f, 70.0f}, {245.0f, 40.0f}})
    {
        editor->mouseDown(At(*editor, x, y));
        editor->mouseUp(At(*editor, x, y));
    }
    ASSERT_EQ(editor->GetPoints().size(), 3u);
    const std::vector<char>& bytes = Param("Data").mData;
    ASSERT_EQ(bytes.size(), FunctionData::kSize);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(std::all_of(bytes.begin() + 40, bytes.end(), [](char inByte) { return inByte == 0; }));
    const FunctionData stored = Stored();
    EXPECT_FLOAT_EQ(stored.mPoints[0].mX, 0.25f);
    EXPECT_FLOAT_EQ(stored.mPoints[0].mY, 0.5f);
    EXPECT_FLOAT_EQ(stored.mPoints[2].mX, 0.75f);
    EXPECT_FLOAT_EQ(stored.mPoints[2].mY, 0.8f);
    EXPECT_FLOAT_EQ(stored.mPoints[0].mTension, 0.5f);

    // Bends are stored normalised: +1000 as 1, -1000 as 0.
    for (const auto& [bend, stored] : std::vector<std::pair<float, float>>{{1000.0f, 1.0f}, {-1000.0f, 0.0f}})
    {
        editor->GetPoints()[1].mSegment->SetBend(bend);
        editor->OnBendChanged(1);
        editor->OnSegmentChanged(1);
        EXPECT_FLOAT_EQ(Stored().mPoints[1].mTension, stored) << bend;
    }

    // At the points limit a click adds nothing and drags nothing.
    auto limited = Editor("points-limit=\"1\"");
    Receive(*limited, FunctionBytes(1, {{0.5f, 0.5f}}));
    limited->mouseDown(At(*limited, 100.0f, 100.0f));
    limited->mouseDrag(At(*limited, 120.0f, 30.0f, juce::ModifierKeys::leftButtonModifier, {100.0f, 100.0f}));
    EXPECT_EQ(PointsOf(*limited), (std::vector<std::pair<float, float>>{{0.5f, 0.5f}}));
}

TEST_F(FunctionEditorTest, ClickDragsTheNewPointAndABackgroundClickOnlyClearsTheSelection)
{
    auto editor = Editor({}, {{"snap-to-grid", 0}});
    Receive(*editor, FunctionBytes(1, {{0.5f, 0.5f}}));
    editor->mouseDown(At(*editor, 80.0f, 70.0f));
    editor->mouseDrag(At(*editor, 110.0f, 45.0f, juce::ModifierKeys::leftButtonModifier, {80.0f, 70.0f}));
    editor->mouseUp(At(*editor, 110.0f, 45.0f));
    ASSERT_EQ(editor->GetPoints().size(), 2u);
    EXPECT_FLOAT_EQ(editor->GetPoints()[0].mX, 0.3f);
    EXPECT_FLOAT_EQ(editor->GetPoints()[0].mY, 0.75f);

    // Alt selects; the next background click clears the selection and adds nothing.
    DraggablePoint& point = *editor->GetPoints()[1].mPoint;
    editor->PointPressed(point, 1, point.GetCentre(), At(*editor, 0, 0, juce::ModifierKeys::altModifier));
    EXPECT_EQ(editor->GetSelectedPoints().size(), 1u);
    editor->mouseDown(At(*editor, 250.0f, 60.0f));
    editor->mouseDrag(At(*editor, 260.0f, 50.0f, juce::ModifierKeys::leftButtonModifier, {250.0f, 60.0f}));
    editor->mouseUp(At(*editor, 260.0f, 50.0f));
    EXPECT_TRUE(editor->GetSelectedPoints().empty());
    EXPECT_EQ(editor->GetPoints().size(), 2u);

    // Shift inverts snap-to-grid for one drag: 16 columns of 18.75 px, capture 300 / 64.
    Change(*editor, "snap-to-grid", 1.0f);
    DraggablePoint& first = *editor->GetPoints()[0].mPoint;
    const auto drag = [&](juce::ModifierKeys inMods)
    {
        editor->PointDragged(first, 0, {97, 70}, At(*editor, 0, 0, inMods));
        return editor->GetPoints()[0].mScreenX;
    };
    EXPECT_FLOAT_EQ(drag(juce::ModifierKeys::leftButtonModifier), 95.0f);
    EXPECT_FLOAT_EQ(
        drag(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)), 97.0f);
}

TEST_F(FunctionEditorTest, ADisabledEditorAddsPointsOnlyWhenSetToReactWhileDisabled)
{
    for (const bool reacts : {false, true})
    {
        SCOPED_TRACE(reacts);
        auto editor = Editor();
        Receive(*editor, FunctionBytes(1, {{0.5f, 0.5f}}));
        editor->SetReactToMouseWhenDisabled(reacts);
        editor->setEnabled(false);
        editor->mouseDown(At(*editor, 80.0f, 70.0f));
        editor->mouseUp(At(*editor, 80.0f, 70.0f));
        EXPECT_EQ(editor->GetPoints().size(), reacts ? 2u : 1u);
    }
}

TEST_F(FunctionEditorTest, DeleteAndBackspaceRemoveTheSelectedPoints)
{
    for (const int key : {juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey})
    {
        auto editor = Editor();
        Receive(*editor, FunctionBytes(4, Spread(4)));
        EXPECT_FALSE(editor->keyPressed(juce::KeyPress(key))) << "nothing selected";
        for (const int index : {1, 3})
        {
            DraggablePoint& point = *editor->GetPoints()[static_cast<size_t>(index)].mPoint;
            editor->PointPressed(point, index, point.GetCentre(), At(*editor, 0, 0, juce::ModifierKeys::altModifier));
        }
        EXPECT_FALSE(editor->keyPressed(juce::KeyPress('x')));
        EXPECT_TRUE(editor->keyPressed(juce::KeyPress(key)));
        EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{0.0f, 0.25f}, {0.5f, 0.25f}}));
        EXPECT_TRUE(editor->GetSelectedPoints().empty());
        EXPECT_EQ(Stored().mCount, 2u);
    }
}

TEST_F(FunctionEditorTest, RubberBandAndSelectedSegmentsMoveTogether)
{
    auto editor = Editor();
    Receive(*editor, FunctionBytes(4, Spread(4)));
    // Points at x 20, 95, 170, 245: an Alt drag over the middle two selects them.
    const juce::ModifierKeys alt(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    editor->mouseDrag(At(*editor, 200.0f, 130.0f, alt, {60.0f, 10.0f}));
    ASSERT_EQ(editor->GetSelectedPoints().size(), 2u);
    EXPECT_EQ(editor->GetSelectedPoints()[0], editor->GetPoints()[1].mPoint.get());
    EXPECT_TRUE(editor->GetPoints()[1].mPoint->GetStyle().mCircled);
    EXPECT_FALSE(editor->GetPoints()[0].mPoint->GetStyle().mCircled);
    editor->mouseUp(At(*editor, 200.0f, 130.0f));
    EXPECT_TRUE(editor->GetSelectionRect().isEmpty());

    // Two segments picked with Alt bend together.
    editor->ClearSelection();
    auto& first = *editor->GetPoints()[0].mSegment;
    auto& second = *editor->GetPoints()[2].mSegment;
    editor->OnSegmentPressed(first, 0, {}, At(*editor, 0, 0, alt));
    editor->OnSegmentPressed(second, 2, {}, At(*editor, 0, 0, alt));
    ASSERT_EQ(editor->GetSelectedSegments().size(), 2u);
    editor->OnSegmentDragged(first, 0, {},
                             At(*editor, 0.0f, -10.0f, juce::ModifierKeys::leftButtonModifier, {0.0f, 0.0f}));
    EXPECT_NE(first.GetBend(), 0.0f);
    EXPECT_FLOAT_EQ(second.GetBend(), first.GetBend()) << "both rise the same way";
    EXPECT_NE(Stored().mPoints[0].mTension, 0.5f);
    EXPECT_NE(Stored().mPoints[2].mTension, 0.5f);

    // With edge continuity, deleting the only point left rebuilds the default function.
    Receive(*editor, FunctionBytes(1, {{0.2f, 0.9f}}));
    editor->RemovePoint(0);
    EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{0.5f, 0.0f}}));
    EXPECT_EQ(Stored().mCount, 1u);
}

TEST_F(FunctionEditorTest, TwoMirrorsOfEitherKindRestoreTheFunction)
{
    auto editor = Editor();
    Receive(*editor, FunctionBytes(3, {{0.1f, 0.2f, 0.8f}, {0.5f, 0.9f, 0.3f}, {0.8f, 0.4f, 0.5f}}));
    const auto before = PointsOf(*editor);
    for (const std::string slot : {"MirrorHorizontal", "MirrorVertical"})
    {
        Testing::CallSlot<void()>(*editor, slot);
        EXPECT_NE(PointsOf(*editor), before) << slot;
        Testing::CallSlot<void()>(*editor, slot);
        const auto after = PointsOf(*editor);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_NEAR(after[i].first, before[i].first, 1e-6f) << slot << i;
            EXPECT_NEAR(after[i].second, before[i].second, 1e-6f) << slot << i;
        }
        EXPECT_NEAR(Stored().mPoints[0].mTension, 0.8f, 1e-5f) << slot;
        EXPECT_NEAR(Stored().mPoints[1].mTension, 0.3f, 1e-5f) << slot;
    }
}

TEST_F(FunctionEditorTest, DuplicateFitsOnlyUnderHalfTheLimit)
{
    for (const auto& [count, after] : std::vector<std::pair<uint32_t, size_t>>{{16, 32}, {17, 17}, {1, 2}})
    {
        auto editor = Editor();
        Receive(*editor, FunctionBytes(count, Spread(count)));
        Testing::CallSlot<void()>(*editor, "DoubleCurve");
        ASSERT_EQ(editor->GetPoints().size(), after) << count;
        if (after == count)
            continue;
        const auto& points = editor->GetPoints();
        if (count > 1)
        {
            EXPECT_FLOAT_EQ(points[1].mX, 0.5f / static_cast<float>(count)) << "the first half is squeezed";
        }
        EXPECT_FLOAT_EQ(points[count].mX, 0.5f) << "the copy of the first point starts the second half";
        EXPECT_FLOAT_EQ(points[count].mY, points[0].mY);
        EXPECT_EQ(Stored().mCount, after);
    }
}

TEST_F(FunctionEditorTest, ShiftStepsFollowTheGridAndWrapTheIndices)
{
    struct Case
    {
        float mGridValue; // over the 15 built-in choices
        float mStep;
    };
    for (const Case& c : {Case{0.0f, 0.25f}, Case{0.1f, 0.25f}, Case{0.15f, 1.0f / 6.0f}, Case{0.85f, 1.0f / 16.0f}})
    {
        SCOPED_TRACE(c.mGridValue);
        auto editor = Editor({}, {{"horizontal-grid", 0}});
        Change(*editor, "horizontal-grid", c.mGridValue);
        Receive(*editor, FunctionBytes(2, {{0.25f, 0.1f}, {0.5f, 0.9f}}));
        Testing::CallSlot<void(int)>(*editor, "Shift", 1);
        EXPECT_NEAR(editor->GetPoints()[0].mX, 0.25f + c.mStep, 1e-6f);
        Testing::CallSlot<void(int)>(*editor, "Shift", -1);
        EXPECT_NEAR(editor->GetPoints()[0].mX, 0.25f, 1e-6f);
    }
    // A point pushed past the right edge comes round first; the indices follow it.
    auto editor = Editor({}, {{"sustain-point", 32}, {"loopstart-point", 32}, {"horizontal-grid", 0}});
    Change(*editor, "horizontal-grid", 0.0f);
    Receive(*editor, FunctionBytes(3, {{0.1f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.9f}}));
    editor->SetSustainPoint(2);
    Testing::CallSlot<void(int)>(*editor, "Shift", 1);
    EXPECT_NEAR(editor->GetPoints()[0].mX, 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ(editor->GetPoints()[0].mY, 0.9f);
    EXPECT_EQ(editor->GetSustainIndex(), 0);
    EXPECT_EQ(editor->GetPoints()[2].mNextPoint, editor->GetPoints()[0].mPoint.get());

    // Without edge continuity there is no shift slot.
    auto oneShot = Editor("edge-continuity=\"false\"");
    DeclarativeUI::SignalInfo info;
    EXPECT_FALSE(oneShot->GetSlot("Shift", info));
}

TEST_F(FunctionEditorTest, DrawingColumnsPutsStepsBetweenTheOldLevels)
{
    auto editor = Editor({}, {{"draw-mode", 4}});
    Change(*editor, "draw-mode", 1.0f / 3.0f, 1);
    EXPECT_EQ(editor->GetDrawCursorImage().getWidth(), FunctionEditor::kDrawCursorSide);
    EXPECT_EQ(editor->GetDrawCursorImage().getHeight(), FunctionEditor::kDrawCursorSide);
    Receive(*editor, FunctionBytes(1, {{0.5f, 0.2f}}));
    // Column 2 of 16 (x 57.5..76.25), at three quarters of the height.
    editor->mouseDown(At(*editor, 60.0f, 45.0f));
    const float w = 2.0f / 16.0f;
    const float g = 3.0f / 16.0f;
    EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{w, 0.2f}, {w, 0.75f}, {g, 0.75f}, {g, 0.2f}}));
    EXPECT_EQ(Stored().mCount, 4u);

    // A fast drag to column 5 fills columns 3 to 5 at the current height.
    editor->mouseDrag(At(*editor, 120.0f, 95.0f, juce::ModifierKeys::leftButtonModifier, {60.0f, 45.0f}));
    editor->mouseUp(At(*editor, 120.0f, 95.0f));
    const auto& points = editor->GetPoints();
    for (const float x : {3.5f / 16.0f, 4.5f / 16.0f, 5.5f / 16.0f})
    {
        size_t j = 0;
        while (j < points.size() && points[j].mX <= x)
            ++j;
        ASSERT_GT(j, 0u);
        EXPECT_FLOAT_EQ(points[j - 1].mY, 0.25f) << x;
    }
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].mX, points[i].mX);

    // A fast stroke stops at the column that would pass the points limit.
    auto limited = Editor("points-limit=\"8\"", {{"draw-mode", 4}});
    Change(*limited, "draw-mode", 1.0f / 3.0f, 1);
    Receive(*limited, FunctionBytes(1, {{0.5f, 0.2f}}));
    limited->mouseDown(At(*limited, 60.0f, 45.0f));
    limited->mouseDrag(At(*limited, 300.0f, 95.0f, juce::ModifierKeys::leftButtonModifier, {60.0f, 45.0f}));
    EXPECT_LE(limited->GetPoints().size(), 8u);
    EXPECT_LE(Stored().mCount, 8u);

    // Mode 2 draws ramps rising from 0.
    auto ramps = Editor({}, {{"draw-mode", 4}});
    Change(*ramps, "draw-mode", 2.0f / 3.0f, 2);
    Receive(*ramps, FunctionBytes(1, {{0.5f, 0.2f}}));
    ramps->mouseDown(At(*ramps, 60.0f, 45.0f));
    EXPECT_EQ(PointsOf(*ramps), (std::vector<std::pair<float, float>>{{w, 0.2f}, {w, 0.0f}, {g, 0.75f}, {g, 0.2f}}));
}

TEST_F(FunctionEditorTest, LoopAndSustainPointsAndTheirPins)
{
    auto editor = Editor("loop-on-last-point=\"false\"", {{"sustain-point", 32}, {"loopstart-point", 32}});
    // Points every 50 px from x 20.
    Receive(*editor, FunctionBytes(6, Spread(6)));
    Testing::CallSlot<void(int)>(*editor, "SetFunctionMode", 2);
    editor->SetSustainPoint(3);
    editor->SetLoopStartPoint(1);
    // A loop start past the sustain swaps their roles.
    editor->SetLoopStartPoint(5);
    EXPECT_EQ(editor->GetLoopStartIndex(), 3);
    EXPECT_EQ(editor->GetSustainIndex(), 5);
    EXPECT_NEAR(WritesTo("sustain-point").back(), 5.0f / 31.0f, 1e-5f);
    EXPECT_NEAR(WritesTo("loopstart-point").back(), 3.0f / 31.0f, 1e-5f);
    EXPECT_EQ(editor->GetEndPin().getRight(), editor->GetPoints()[5].mPoint->GetCentre().x);
    EXPECT_EQ(editor->GetStartPin().getX(), editor->GetPoints()[3].mPoint->GetCentre().x);

    // Half-way between points 1 (x 70) and 2 (x 120) goes to the right-hand one.
    editor->PinPressed(0);
    editor->PinDragged(0, {95, 0});
    EXPECT_EQ(editor->GetLoopStartIndex(), 2);
    editor->PinDragged(1, {0, 0});
    EXPECT_EQ(editor->GetSustainIndex(), 5) << "only the pressed pin moves";
    editor->PinReleased(0);
    // The end pin stops one past the loop start without "support-empty-loop", and short of the
    // last point without "loop-on-last-point".
    editor->PinPressed(1);
    for (const auto& [x, sustain] : std::vector<std::pair<int, int>>{{170, 3}, {400, 4}, {0, 3}})
    {
        editor->PinDragged(1, {x, 0});
        EXPECT_EQ(editor->GetSustainIndex(), sustain) << x;
    }
    editor->PinReleased(1);

    // A point added before the loop moves both indices up.
    editor->mouseDown(At(*editor, 21.0f, 60.0f));
    editor->mouseUp(At(*editor, 21.0f, 60.0f));
    EXPECT_EQ(editor->GetSustainIndex(), 4);
    EXPECT_EQ(editor->GetLoopStartIndex(), 3);
    // Removing a point inside the loop moves both down again.
    editor->RemovePoint(2);
    EXPECT_EQ(editor->GetSustainIndex(), 3);
    EXPECT_EQ(editor->GetLoopStartIndex(), 2);
}

TEST_F(FunctionEditorTest, PinsFollowTheirPointsThroughDuplicateAndMirror)
{
    auto editor = Editor({}, {{"sustain-point", 32}, {"loopstart-point", 32}});
    Receive(*editor, FunctionBytes(4, Spread(4)));
    Testing::CallSlot<void(int)>(*editor, "SetFunctionMode", 2);
    editor->SetSustainPoint(2);
    editor->SetLoopStartPoint(1);
    for (const std::string slot : {"DoubleCurve", "MirrorHorizontal"})
    {
        Testing::CallSlot<void()>(*editor, slot);
        const auto& points = editor->GetPoints();
        EXPECT_EQ(editor->GetEndPin().getRight(), points[2].mPoint->GetCentre().x) << slot;
        EXPECT_EQ(editor->GetStartPin().getX(), points[1].mPoint->GetCentre().x) << slot;
    }
}

TEST_F(FunctionEditorTest, MenusOfferWhatTheModeAndEdgesAllow)
{
    auto editor = Editor("edge-continuity=\"false\"", {{"sustain-point", 32}});
    Receive(*editor, FunctionBytes(3, {{0.0f, 0.5f}, {0.5f, 0.2f}, {1.0f, 0.5f}}));
    int resets = 0;
    Testing::SignalOf<void()>(*editor, "FunctionReset")->connect([&resets] { ++resets; });
    editor->mouseDown(At(*editor, 100.0f, 60.0f, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_THAT(menus[0], ElementsAre("1 Reset", "2 Duplicate", "3 Horizontal Flip", "4 Vertical Flip"));
    EXPECT_TRUE(editor->IsMenuOpen());
    editor->mouseDown(At(*editor, 100.0f, 60.0f));
    EXPECT_EQ(editor->GetPoints().size(), 3u) << "no click while a menu shows";
    menuDone(FunctionEditor::kReset);
    EXPECT_FALSE(editor->IsMenuOpen());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(PointsOf(*editor), (std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {1.0f, 0.0f}}));

    Receive(*editor, FunctionBytes(3, {{0.0f, 0.5f}, {0.5f, 0.2f}, {1.0f, 0.5f}}));
    Testing::CallSlot<void(int)>(*editor, "SetFunctionMode", 1);
    const auto pointMenu = [&](size_t inIndex)
    {
        DraggablePoint& point = *editor->GetPoints()[inIndex].mPoint;
        editor->PointPressed(point, static_cast<int>(inIndex), point.GetCentre(),
                             At(*editor, 0, 0, juce::ModifierKeys::rightButtonModifier));
        const auto items = menus.back();
        menuDone(0);
        return items;
    };
    EXPECT_THAT(pointMenu(0), ElementsAre("4 Set sustain")) << "an end is never deleted without edge continuity";
    EXPECT_THAT(pointMenu(1), ElementsAre("1 Delete point", "4 Set sustain"));
    editor->PointDoubleClicked(*editor->GetPoints()[2].mPoint, 2, At(*editor, 0, 0));
    EXPECT_EQ(editor->GetPoints().size(), 3u);
    editor->PointDoubleClicked(*editor->GetPoints()[1].mPoint, 1, At(*editor, 0, 0));
    EXPECT_EQ(editor->GetPoints().size(), 2u);
}

TEST_F(FunctionEditorTest, PresetPathSlotStaysUnderTheRoot)
{
    shared.mResourcesFolder = "/res";
    struct Case
    {
        std::string mText;
        std::string mWritten; // empty: refused
    };
    for (const Case& c :
         {Case{"Factory/Bass.xml", "/res/Factory/Bass.xml"}, Case{"a.xml", "/res/a.xml"}, Case{"../x", ""},
          Case{"Factory/../../x", ""}, Case{"/etc/passwd", ""}, Case{"a//b", ""}, Case{"./a", ""}, Case{"", ""}})
    {
        SCOPED_TRACE(c.mText);
        generator.mWrites.clear();
        Testing::LogCapture log;
        auto editor = Editor({}, {{"current-preset-path", 0}});
        Param("current-preset-path").mDataSize = 64;
        Param("current-preset-path").mData.clear();
        Testing::CallSlot<void(const std::string&)>(*editor, "SetCurrentPresetRelativeToPresetRootFolder", c.mText);
        const std::vector<char>& data = Param("current-preset-path").mData;
        if (c.mWritten.empty())
        {
            EXPECT_TRUE(data.empty());
            EXPECT_EQ(log.Lines().size(), 1u);
        }
        else
        {
            ASSERT_EQ(data.size(), 64u);
            EXPECT_EQ(std::string(data.data()), c.mWritten);
        }
    }
    // A text longer than the parameter is cut to its size.
    auto editor = Editor({}, {{"current-preset-path", 0}});
    Param("current-preset-path").mDataSize = 8;
    Testing::CallSlot<void(const std::string&)>(*editor, "SetCurrentPresetRelativeToPresetRootFolder",
                                                std::string("Factory.xml"));
    EXPECT_EQ(std::string(Param("current-preset-path").mData.begin(), Param("current-preset-path").mData.end()),
              "/res/Fac");
}

TEST_F(FunctionEditorTest, ColourSlotsParseHexadecimalText)
{
    auto editor = Editor();
    Receive(*editor, FunctionBytes(2, Spread(2)));
    for (const auto& [text, colour] : std::vector<std::pair<std::string, uint32_t>>{
             {"FF112233", 0xFF112233u}, {"0x80FFFFFF", 0x80FFFFFFu}, {"zz", 0x00FFFFFFu}, {"1FF000000", 0xFF000000u}})
    {
        Testing::CallSlot<void(const std::string&)>(*editor, "SetCurveColor", text);
        EXPECT_EQ(editor->GetPoints()[0].mSegment->GetColour(), juce::Colour(colour)) << text;
        EXPECT_EQ(editor->BuildSnapshot().mCurve, juce::Colour(colour)) << text;
    }
}

TEST_F(FunctionEditorTest, CurveVerticesAndFeedback)
{
    struct Case
    {
        std::string mAttributes;
        float mWidth;
    };
    for (const Case& c : {Case{"", 34.0f}, Case{"feedback-width=\"12\"", 12.0f}, Case{"feedback-width=\"0.2\"", 1.0f}})
        EXPECT_FLOAT_EQ(Editor(c.mAttributes)->FeedbackWidthPixels(), c.mWidth) << c.mAttributes;
    auto wide = Make<ParamDataFunctionEditor>(Xml(""), 300, 140);
    EXPECT_FLOAT_EQ(wide->FeedbackWidthPixels(), 30.0f);

    auto editor = Editor({}, {{"feedback-phase", 0}, {"feedback-next-segment-index", 8}});
    // One point: a flat pair from margin to margin at its height (y up).
    Receive(*editor, FunctionBytes(1, {{0.3f, 0.75f}}));
    const auto flat = editor->BuildVertices();
    ASSERT_EQ(flat.mCount, 2);
    EXPECT_THAT(std::vector<float>(flat.mData.begin(), flat.mData.begin() + 4),
                ElementsAre(20.0f, 95.0f, 320.0f, 95.0f));
    EXPECT_EQ(flat.mData.size(), 4u + 128u);

    // Straight segments: the wrap value at the left margin, then one vertex per point, then the right margin.
    Receive(*editor, FunctionBytes(2, {{0.0f, 0.0f}, {0.5f, 1.0f}}));
    const auto straight = editor->BuildVertices();
    EXPECT_THAT(std::vector<float>(straight.mData.begin(), straight.mData.begin() + 2 * straight.mCount),
                ElementsAre(20.0f, 20.0f, 20.0f, 20.0f, 170.0f, 120.0f, 320.0f, 20.0f));

    // The marker on segment 1 half-way, and on the wrap segment (index = count) inside the band.
    EXPECT_FALSE(editor->FeedbackMarker(false).has_value());
    Param("feedback-phase").mValue = 0.5f;
    Change(*editor, "feedback-next-segment-index", 1.0f / 7.0f, 1);
    ASSERT_TRUE(editor->FeedbackMarker(false).has_value());
    EXPECT_EQ(*editor->FeedbackMarker(false), juce::Point<float>(95.0f, 70.0f));
    EXPECT_TRUE(editor->BuildSnapshot().mFeedbackOn);
    Change(*editor, "feedback-next-segment-index", 2.0f / 7.0f, 2);
    EXPECT_EQ(*editor->FeedbackMarker(false), juce::Point<float>(245.0f, 70.0f));
    Change(*editor, "feedback-next-segment-index", 3.0f / 7.0f, 3);
    EXPECT_FALSE(editor->FeedbackMarker(false).has_value());

    // The last point on the right edge: the wrap segment has no width and starts the curve at the last
    // level, so the jump to the first level stands at the left margin.
    Receive(*editor, FunctionBytes(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    const auto edge = editor->BuildVertices();
    EXPECT_THAT(std::vector<float>(edge.mData.begin(), edge.mData.begin() + 2 * edge.mCount),
                ElementsAre(20.0f, 120.0f, 20.0f, 20.0f, 320.0f, 120.0f));

    // The dot type still tells the shader that feedback is on, as a smooth scanner.
    auto dot = Editor("feedback-type=\"point\" feedback-point-size=\"20\"",
                      {{"feedback-phase", 0}, {"feedback-next-segment-index", 8}});
    Receive(*dot, FunctionBytes(2, {{0.0f, 0.0f}, {0.5f, 1.0f}}));
    Change(*dot, "feedback-next-segment-index", 1.0f / 7.0f, 1);
    const FunctionEditor::GLSnapshot snapshot = dot->BuildSnapshot();
    EXPECT_TRUE(snapshot.mFeedbackOn);
    EXPECT_EQ(snapshot.mFeedbackType, 0);
    EXPECT_FLOAT_EQ(snapshot.mPointRadius, 10.0f);
    EXPECT_EQ(snapshot.mCurve, juce::Colour(0xFFFF0000u));
}

TEST_F(FunctionEditorTest, OpenGLRenderDrawsThePublishedCurveAndTheRubberBand)
{
    auto editor = Editor({}, {{"feedback-phase", 0}, {"feedback-next-segment-index", 8}});
    EXPECT_TRUE(editor->RendersOpenGL());
    Receive(*editor, FunctionBytes(2, {{0.0f, 0.0f}, {0.5f, 1.0f}}));
    Param("feedback-phase").mValue = 0.5f;
    Change(*editor, "feedback-next-segment-index", 1.0f / 7.0f, 1);
    // An Alt drag draws the rubber band.
    editor->mouseDrag(At(*editor, 150.0f, 70.0f,
                         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier),
                         {50.0f, 30.0f}));
    EXPECT_EQ(editor->GetSelectionRect(), juce::Rectangle<int>(50, 30, 100, 40));
    EXPECT_EQ(editor->GetSelectedPoints().size(), 0u);

    JuceVelmoraLib::VelmoraContext context;
    editor->SetContext(&context);
    Testing::GLRecorder recorder;
    editor->RenderOpenGLWithinParentContext();
    const auto has = [&](const std::string& inCall)
    { return std::find(recorder.Calls().begin(), recorder.Calls().end(), inCall) != recorder.Calls().end(); };
    EXPECT_TRUE(has("Ortho(0,340,0,140,-340,340)"));
    EXPECT_TRUE(has("Uniform1i(looped,1)"));
    EXPECT_TRUE(has("Uniform1i(curve_feedback,1)"));
    EXPECT_TRUE(has("Uniform1f(feedback_width,34)"));
    EXPECT_TRUE(has("Uniform1f(feedback_x0,95)"));
    EXPECT_TRUE(has("Uniform1i(feedback_type,0)"));
    EXPECT_TRUE(has("Rectf(50,110,150,70)")) << "the band in GL coordinates, y up";
    editor->mouseUp(At(*editor, 150.0f, 70.0f));
    recorder.Clear();
    editor->RenderOpenGLWithinParentContext();
    EXPECT_TRUE(recorder.CallsStartingWith("Rectf").empty());
    editor->SetContext(nullptr);
}

TEST_F(FunctionEditorTest, ConcurrentRenderReadsOnlyTheHandedOverSnapshot)
{
    auto editor = Editor();
    Receive(*editor, FunctionBytes(3, Spread(3)));
    std::atomic<bool> stop{false};
    // Without a context the render only takes the snapshot handed over; edits rebuild every point meanwhile.
    std::thread render(
        [&]
        {
            while (!stop.load())
                editor->RenderOpenGLWithinParentContext();
        });
    for (uint32_t i = 0; i < 200; ++i)
        Receive(*editor, FunctionBytes(1 + i % 8, Spread(1 + i % 8)));
    stop = true;
    render.join();
    EXPECT_EQ(editor->GetPoints().size(), 1u + 199u % 8u);
    EXPECT_EQ(editor->BuildSnapshot().mVertices.mCount, editor->BuildVertices().mCount);
}

TEST_F(FunctionEditorTest, PictureInLoopableMode)
{
    auto editor = Editor("grid-color=\"FF606060\" curve-color=\"FF40C0F0\" point-specific-color=\"FFFFC000\" "
                         "loop-color=\"4000FF00\" pin-color=\"FFE04040\" point-color=\"FF303030\" "
                         "unselected-fill-point-color=\"FF909090\" point-size=\"16\" segment-handle-size=\"10\"",
                         {{"sustain-point", 32}, {"loopstart-point", 32}, {"vertical-grid", 0}});
    Change(*editor, "vertical-grid", 0.1f);
    Receive(*editor,
            FunctionBytes(5, {{0.0f, 0.1f}, {0.2f, 0.9f, 0.8f}, {0.45f, 0.6f}, {0.7f, 0.8f, 0.2f}, {0.9f, 0.2f}}));
    Testing::CallSlot<void(int)>(*editor, "SetFunctionMode", 2);
    editor->SetSustainPoint(3);
    editor->SetLoopStartPoint(1);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(*editor, "function-editor-loopable"));
}

// The grid is inset by the margin (20 pixels here) on each side: an editor narrower or lower than
// twice that paints its background and no grid (no rectangle of negative size reaches the graphics).
TEST_F(FunctionEditorTest, AnEditorWithNoRoomInsideItsMarginDrawsNoGrid)
{
    for (const auto& [width, height] : {std::pair{39, 140}, std::pair{340, 39}, std::pair{1, 1}})
    {
        auto editor =
            Make<ParamDataFunctionEditor>(Xml("bg-color=\"FF102030\" grid-color=\"FFFFFFFF\""), width, height);
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        Testing::JuceAssertionCapture assertions;
        {
            juce::Graphics graphics(image);
            editor->PaintBackground(graphics);
        }
        EXPECT_EQ(assertions.Failures(), std::vector<std::string>{}) << width << " x " << height;
    }
}
