// The cursor's placement, drags and build errors, and the joystick path's points, clicks, snapping
// and mirrors; one picture of a path with a cursor.

#include "jucevelmoralib/src/widgets/indicators/Cursor.h"
#include "jucevelmoralib/src/widgets/indicators/JoystickPath.h"

#include "jucevelmoralib/tests/declarative/SmartComponentTestSupport.h"

#include "jucevelmoralib/tests/widgets/indicators/IndicatorTestSupport.h"

#include "basictools/xml_tools.h"

#include <stdexcept>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

namespace {

class Cursors : public Testing::IndicatorFixture
{
protected:
    Cursors()
    {
        Params().mStoreWrites = true;
        Params().mParams[1] = {"Pos", {"a", "b", "c", "d", "e"}, 0.0f};
    }
    Cursor& Make(const std::string& inAttributes, const std::string& inChildren = {})
    {
        const std::string name = "K" + std::to_string(++made);
        Build("<cursor title=\"" + name + R"(" x="0" y="0" w="100" h="40" param="1" )" + inAttributes + ">" +
              inChildren + "</cursor>");
        return Get<Cursor>(name);
    }
    void Move(Cursor& ioCursor, float inValue)
    {
        Params().mParams[1].mValue = inValue;
        ioCursor.OnParamChanged(1);
    }
    int made = 0;
};

TEST_F(Cursors, BarAndOverlayFollowTheValue)
{
    auto& cursor = Make(R"(horizontal="1" margin-left="10" margin-right="10" cursor-thickness="4")");
    Move(cursor, 0.0f);
    EXPECT_EQ(cursor.GetBar(), juce::Rectangle<float>(8.0f, 0.0f, 4.0f, 40.0f)) << "centred on the left margin";
    EXPECT_EQ(cursor.GetOverlay(), juce::Rectangle<float>(10.0f, 0.0f, 80.0f, 40.0f));
    Move(cursor, 1.0f);
    EXPECT_EQ(cursor.GetOverlay().getWidth(), 0.0f);
    auto& vertical = Make(R"(margin-top="5" margin-bottom="5")");
    Move(vertical, 1.0f);
    EXPECT_FLOAT_EQ(vertical.GetBar().getCentreY(), 5.0f) << "value 1 at the top margin";
    EXPECT_EQ(vertical.GetOverlay(), juce::Rectangle<float>(0.0f, 5.0f, 100.0f, 30.0f));
    Move(vertical, 0.0f);
    EXPECT_EQ(vertical.GetOverlay().getHeight(), 0.0f);
    auto& clamped = Make(R"(horizontal="1" margin-left="10" cursor-thickness="10" selector-clamp-to-edges="1")");
    Move(clamped, 0.0f);
    EXPECT_FLOAT_EQ(clamped.GetBar().getX(), 10.0f) << "starts at the margin, not 5 px before";
}

TEST_F(Cursors, TheStyleIsTheOneNamedByStyleElsePredefinedStyle)
{
    auto style = xml_tools::ParseString(R"(<s horizontal="1" cursor-thickness="9"/>)");
    builder.GetShared().GetStyles()["S"] = style.GetFirstElement();
    auto& named = Make(R"(style="S")");
    EXPECT_FLOAT_EQ(named.GetBar().getWidth(), 9.0f);
    auto& predefined = Make(R"(predefined-style="S")");
    EXPECT_FLOAT_EQ(predefined.GetBar().getWidth(), 9.0f) << "a node without \"style\" keeps the usual name";
}

TEST_F(Cursors, DragsPickTheNearestItem)
{
    auto& cursor = Make(R"(horizontal="1")");
    struct Case
    {
        float x;
        float value;
    };
    for (const Case& c : {Case{100.0f / 3.0f, 0.25f}, Case{-50.0f, 0.0f}, Case{500.0f, 1.0f}, Case{60.0f, 0.5f}})
    {
        Params().mGestures.clear();
        cursor.SetValueFromMouse({c.x, 10.0f});
        EXPECT_FLOAT_EQ(Params().mParams[1].mValue, c.value) << c.x;
        cursor.OnParamChanged(1);
    }
    Params().mGestures.clear();
    cursor.SetValueFromMouse({60.0f, 10.0f});
    EXPECT_TRUE(Params().mGestures.empty()) << "the same value opens no gesture";
    cursor.SetValueFromMouse({0.0f, 10.0f});
    EXPECT_EQ(Params().mGestures, (std::vector<std::string>{"begin 1", "end 1"}));
    // Without items, or without a parameter, drags do nothing.
    Params().mParams[2] = {"Free", {}, 0.3f};
    Build(R"(<cursor title="free" x="0" y="0" w="100" h="40" param="2" horizontal="1"/>)");
    Get<Cursor>("free").SetValueFromMouse({90.0f, 10.0f});
    EXPECT_FLOAT_EQ(Params().mParams[2].mValue, 0.3f);
    Cursor unbound("unbound", &Params(), DeclarativeUI::IViewControlled::kNoParamId);
    unbound.setSize(100, 40);
    unbound.SetValueFromMouse({50.0f, 10.0f});
}

TEST_F(Cursors, ReleaseWarpsThePointerBackOntoTheBar)
{
    auto& cursor = Make(R"(horizontal="1" cursor-thickness="4")");
    Move(cursor, 0.5f);
    cursor.mouseUp(EventAt(cursor, {70.0f, 12.0f}));
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].x, cursor.localPointToGlobal(juce::Point<int>(50, 0)).x);
}

TEST_F(Cursors, OnlyTheBarAndTheSelectorTakeTheMouse)
{
    auto& cursor = Make(R"(horizontal="1" cursor-thickness="4" selector-hover-only="1")",
                        R"(<smartcomponent title="K1_CursorSelector" x="0" y="20" w="10" h="10"/>)");
    ASSERT_NE(cursor.GetSelector(), nullptr);
    EXPECT_FALSE(cursor.GetSelector()->isVisible()) << "hidden after building";
    Move(cursor, 0.5f);
    EXPECT_EQ(cursor.GetSelector()->getBounds().getCentreX(), 50);
    EXPECT_TRUE(cursor.hitTest(50, 5));
    EXPECT_TRUE(cursor.hitTest(54, 25)) << "the selector";
    EXPECT_FALSE(cursor.hitTest(10, 5));
    cursor.mouseEnter(EventAt(cursor, {50.0f, 5.0f}));
    EXPECT_TRUE(cursor.GetSelector()->isVisible());
    cursor.mouseExit(EventAt(cursor, {52.0f, 25.0f}));
    EXPECT_TRUE(cursor.GetSelector()->isVisible()) << "moved onto the selector";
    cursor.mouseExit(EventAt(cursor, {90.0f, 5.0f}));
    EXPECT_FALSE(cursor.GetSelector()->isVisible());
}

TEST_F(Cursors, MarginsAcrossTheDragDirectionFail)
{
    EXPECT_EQ(BuildError(R"(<cursor title="H" x="0" y="0" w="10" h="10" param="1" horizontal="1" margin-top="2"/>)"),
              "H: you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal");
    EXPECT_EQ(BuildError(R"(<cursor title="V" x="0" y="0" w="10" h="10" param="1" margin-left="2"/>)"),
              "V: you cannot use margin-left or margin-right attr if cursor drag direction is vertical");
    EXPECT_NO_THROW(Build(R"(<cursor title="N" x="0" y="0" w="10" h="10" param="1" horizontal="1" margin-top="-2"/>)"));
}

// ---- joystick path ----

// The text of the std::logic_error a build throws.
std::string LogicError(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::logic_error& inError)
    {
        return inError.what();
    }
    return "(nothing thrown)";
}

class JoystickPaths : public Testing::IndicatorFixture
{
protected:
    // Four points: X 100.., Y 110.., synced 120.., free 130..; single roles from 200.
    JoystickPaths()
    {
        Params().mStoreWrites = true;
        Params().mWritesMoveIndex = true;
        const std::vector<std::string> points{"0", "1", "2", "3"};
        for (uint32_t i = 0; i < 4; ++i)
        {
            Params().mParams[100 + i] = {i == 0 ? "J First Point X" : "J X" + std::to_string(i), {}, 0.5f};
            Params().mParams[110 + i] = {i == 0 ? "J First Point Y" : "J Y" + std::to_string(i), {}, 0.5f};
            Params().mParams[120 + i] = {
                i == 0 ? "J First Point Rate Synced" : "J S" + std::to_string(i), {}, 0.0f, 0.25f};
            Params().mParams[130 + i] = {
                i == 0 ? "J First Point Rate UnSynced" : "J U" + std::to_string(i), {}, 0.0f, 0.75f};
        }
        Params().mParams[200] = {"J Last Active Point Index", points, 0.0f};
        Params().mParams[201] = {"J Feedback Next Point", points, 0.0f};
        Params().mParams[202] = {"J Feedback Position In Segment", {}, 0.0f};
        Params().mParams[203] = {"J Edited Point", points, 0.0f};
        Params().mParams[204] = {"J Edited X", {}, 0.0f};
        Params().mParams[205] = {"J Edited Y", {}, 0.0f};
    }
    JoystickPath& Make(const std::string& inAttributes,
                       const std::vector<uint32_t>& inIds = {100, 110, 120, 130, 200, 201, 202, 203, 204, 205})
    {
        std::string params;
        for (uint32_t id : inIds)
            params += "<multiple_params param=\"" + Params().mParams[id].mName + "\" title=\"" +
                      Params().mParams[id].mName + "\"/>";
        const std::string name = "J" + std::to_string(++made);
        Build("<joystick-path title=\"" + name + R"(" x="0" y="0" w="280" h="280" )" + inAttributes + ">" + params +
              "</joystick-path>");
        auto& path = Get<JoystickPath>(name);
        path.SetRandomSource([this] { return draws[next++ % draws.size()]; });
        return path;
    }
    void SetIndex(JoystickPath& ioPath, uint32_t inId, int inIndex)
    {
        Params().mParams[inId].mIndex = inIndex;
        Params().mParams[inId].mValue = static_cast<float>(inIndex) / 3.0f;
        ioPath.OnParamChanged(inId);
    }
    static inline const juce::ModifierKeys kLeftClick{juce::ModifierKeys::leftButtonModifier};
    static inline const juce::ModifierKeys kRightClick{juce::ModifierKeys::rightButtonModifier};
    static inline const juce::ModifierKeys kControlClick{juce::ModifierKeys::leftButtonModifier |
                                                         juce::ModifierKeys::ctrlModifier};
    int made = 0;
    std::vector<uint32_t> draws{5u, 1u << 30, 1u << 29, 3u << 29};
    size_t next = 0;
};

TEST_F(JoystickPaths, PopupClicksRemoveDownToTheMinimumAndLeftClicksAdd)
{
    auto& path = Make(R"(nb-points="4" min-points="2")");
    SetIndex(path, 200, 1);
    EXPECT_EQ(path.GetLastActive(), 1);
    Params().mWrites.clear();
    path.PadClicked({100.0f, 100.0f}, kRightClick);
    EXPECT_TRUE(Params().mWrites.empty()) << "min points 2: point 1 stays";
    SetIndex(path, 200, 3);
    Params().mWrites.clear();
    path.PadClicked({100.0f, 100.0f}, kRightClick);
    EXPECT_EQ(Params().mWrites, (std::vector<std::string>{"value 200 0.666667", "value 203 0.666667"}));
    // A left click at the pad's centre adds point 3 there.
    path.OnParamChanged(200);
    Params().mWrites.clear();
    path.PadClicked({140.0f, 140.0f}, kLeftClick);
    EXPECT_EQ(Params().mWrites, (std::vector<std::string>{"value 203 1.000000", "value 200 1.000000",
                                                          "value 103 0.500000", "value 113 0.500000"}));
}

// A popup-menu click removes the last point only while one is shown above the minimum; a
// control-click at the minimum is then a left press: on the pad it adds a point, on a point it
// makes that point the edited one.
TEST_F(JoystickPaths, PopupClicksAtTheMinimumAreLeftPresses)
{
    struct Case
    {
        const char* mWhat;
        int mLastActive;
        int mPressedPoint; // -1: the pad at its centre
        juce::ModifierKeys mMods;
        std::vector<std::string> mWrites;
    };
    const std::vector<Case> cases{
        {"pad, control-click at the minimum",
         1,
         -1,
         kControlClick,
         {"value 203 0.666667", "value 200 0.666667", "value 102 0.500000", "value 112 0.500000"}},
        {"pad, right click at the minimum", 1, -1, kRightClick, {}},
        {"point, control-click at the minimum", 1, 1, kControlClick, {"value 203 0.333333"}},
        {"point, right click at the minimum", 1, 1, kRightClick, {}},
        {"point, control-click above the minimum", 3, 1, kControlClick, {"value 200 0.666667", "value 203 0.666667"}},
    };
    for (const Case& c : cases)
    {
        auto& path = Make(R"(nb-points="4" min-points="2")");
        SetIndex(path, 200, c.mLastActive);
        Params().mWrites.clear();
        if (c.mPressedPoint < 0)
            path.mouseDown(EventAt(path, {140.0f, 140.0f}, c.mMods));
        else
        {
            DraggablePoint& point = path.GetPoint(c.mPressedPoint);
            point.mouseDown(EventAt(point, {2.0f, 2.0f}, c.mMods));
        }
        EXPECT_EQ(Params().mWrites, c.mWrites) << c.mWhat;
    }
}

TEST_F(JoystickPaths, DragsSnapOntoTheFirstPointUnlessShift)
{
    auto& path = Make(R"(nb-points="4")");
    const float s = static_cast<float>(path.GetPointSize());
    const auto centreFor = [&](float inX, float inY)
    { return juce::Point<float>(s / 2.0f + inX * (280.0f - s), s / 2.0f + (1.0f - inY) * (280.0f - s)); };
    path.DragPoint(1, centreFor(0.53f, 0.47f), false);
    EXPECT_FLOAT_EQ(Params().mParams[101].mValue, 0.5f);
    EXPECT_FLOAT_EQ(Params().mParams[111].mValue, 0.5f);
    path.DragPoint(1, centreFor(0.53f, 0.47f), true);
    EXPECT_NEAR(Params().mParams[101].mValue, 0.53f, 1e-4f);
    path.DragPoint(2, {-500.0f, 900.0f}, false);
    EXPECT_FLOAT_EQ(Params().mParams[102].mValue, 0.0f) << "clamped";
    EXPECT_FLOAT_EQ(Params().mParams[112].mValue, 0.0f);
}

TEST_F(JoystickPaths, APlacedPointRecordsItsCentreRelativeToThePad)
{
    auto& path = Make(R"(nb-points="4")");
    Params().mParams[102].mValue = 0.9f;
    Params().mParams[112].mValue = 0.25f;
    path.OnParamChanged(102);
    const int s = path.GetPointSize();
    const int cx = static_cast<int>(s / 2.0f + 0.9f * (280 - s));
    const int cy = static_cast<int>(s / 2.0f + 0.75f * (280 - s));
    EXPECT_EQ(path.GetPoint(2).GetRelativePosition(), juce::Point<float>(cx / 280.0f, cy / 280.0f));
    path.setSize(560, 140);
    EXPECT_NEAR(path.GetPoint(2).GetRelativePosition().x, path.GetPoint(2).GetCentre().x / 560.0f, 1e-6f)
        << "the layout records it again at the new size";
}

TEST_F(JoystickPaths, EditedPointMirrorsWithoutNotification)
{
    auto& path = Make(R"(nb-points="4")");
    SetIndex(path, 200, 3);
    SetIndex(path, 203, 2);
    EXPECT_EQ(path.GetEdited(), 2);
    EXPECT_TRUE(path.GetPoint(2).IsPointSelected());
    Params().mWrites.clear();
    Params().mParams[102].mValue = 0.9f;
    path.OnParamChanged(102);
    EXPECT_FLOAT_EQ(Params().mParams[204].mValue, 0.9f);
    Params().mParams[205].mValue = 0.2f;
    path.OnParamChanged(205);
    EXPECT_FLOAT_EQ(Params().mParams[112].mValue, 0.2f) << "the mirror moves the point";
    // An edited index past the last active point is pulled back.
    SetIndex(path, 200, 1);
    SetIndex(path, 203, 3);
    EXPECT_FLOAT_EQ(Params().mParams[203].mValue, 1.0f / 3.0f);
}

TEST_F(JoystickPaths, FeedbackDotAndSlots)
{
    auto& path = Make(R"(nb-points="4")");
    path.LayoutChildren();
    SetIndex(path, 201, 1);
    EXPECT_FALSE(path.FeedbackDot().has_value()) << "point 1 at position 0";
    Params().mParams[202].mValue = 0.5f;
    path.OnParamChanged(202);
    ASSERT_TRUE(path.FeedbackDot().has_value());
    EXPECT_EQ(*path.FeedbackDot(), path.GetPoint(0).GetCentre().toFloat());
    SetIndex(path, 200, 3);
    Testing::SlotOf<void()>(path, "ResetPath")();
    EXPECT_FLOAT_EQ(Params().mParams[200].mValue, 0.0f);
    EXPECT_FLOAT_EQ(Params().mParams[133].mValue, 0.75f) << "free rates back to their default";
    EXPECT_FLOAT_EQ(Params().mParams[123].mValue, 0.25f);
    next = 0;
    path.GenerateRandomPath();
    EXPECT_FLOAT_EQ(Params().mParams[200].mValue, 1.0f) << "5 % 3 + 1 = 3 points past the first";
    EXPECT_FLOAT_EQ(Params().mParams[101].mValue, 0.5f);
    EXPECT_FLOAT_EQ(Params().mParams[111].mValue, 0.25f);
    EXPECT_FLOAT_EQ(Params().mParams[100].mValue, 0.5f) << "point 0 is not changed";
}

TEST_F(JoystickPaths, BuildRefusalsAndUnboundLastActive)
{
    EXPECT_EQ(
        LogicError(
            [&]
            {
                Build(
                    R"(<joystick-path title="One" x="0" y="0" w="10" h="10" nb-points="1"><multiple_params param="J First Point X" title="J First Point X"/></joystick-path>)");
            }),
        "JoystickPath nb-points must be 2 or more");
    // A decimal text as atoi reads it, no expression: "1+3" is one point.
    EXPECT_EQ(
        LogicError(
            [&]
            {
                Build(
                    R"(<joystick-path title="Sum" x="0" y="0" w="10" h="10" nb-points="1+3"><multiple_params param="J First Point X" title="J First Point X"/></joystick-path>)");
            }),
        "JoystickPath nb-points must be 2 or more");
    EXPECT_EQ(LogicError(
                  [&] {
                      Make(R"(nb-points="4")", {100, 200, 201, 202});
                  }),
              "JoystickPath mandatory X or Y param missing");
    EXPECT_EQ(LogicError(
                  [&] {
                      Make(R"(nb-points="4")", {100, 110, 200});
                  }),
              "JoystickPath mandatory feedback param missing");
    auto& path = Make(R"(nb-points="4" pt-img-index="9")", {100, 110, 201, 202});
    Params().mWrites.clear();
    path.PadClicked({100.0f, 100.0f}, kLeftClick);
    path.PadClicked({100.0f, 100.0f}, kRightClick);
    path.ResetPath();
    path.GenerateRandomPath();
    EXPECT_TRUE(Params().mWrites.empty()) << "no Last Active Point Index: nothing to add, remove or reset";
    EXPECT_TRUE(path.GetPoint(3).GetStyle().mDisplayImage) << "an image index past the points names the last";
}

} // namespace

namespace {

TEST_F(JoystickPaths, PathWithACursorPicture)
{
    auto& path = Make(R"(nb-points="4" segment-color="FF358ABE" bg-color="FF202020")");
    const std::vector<std::pair<float, float>> points{{0.2f, 0.2f}, {0.8f, 0.3f}, {0.6f, 0.8f}, {0.2f, 0.7f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Params().mParams[100 + i].mValue = points[i].first;
        Params().mParams[110 + i].mValue = points[i].second;
    }
    path.LayoutChildren();
    SetIndex(path, 200, 2);
    SetIndex(path, 201, 2);
    Params().mParams[202].mValue = 0.5f;
    path.OnParamChanged(202);
    Params().mParams[1] = {"Pos", {"a", "b", "c", "d", "e"}, 0.75f};
    Build(
        R"(<cursor title="KP" x="0" y="0" w="280" h="280" param="1" horizontal="1" cursor-thickness="6" cursor-color="FFFFFFFF" upper-overlay-color="40FF0000"/>)");
    auto& cursor = Get<Cursor>("KP");
    cursor.OnParamChanged(1);
    path.addAndMakeVisible(cursor);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(path, "joystick-path-cursor"));
    path.removeChildComponent(&cursor);
}

} // namespace
