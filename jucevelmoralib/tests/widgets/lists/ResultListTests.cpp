// The result list and its header: the look read from the GUI, column and row geometry, the pointer
// and key reactions with explicit event times, the marquee driven tick by tick, row drags, and the
// header's sort and option choices.

#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "jucevelmoralib/src/declarative/ModulationManager.h"
#include "jucevelmoralib/src/widgets/ResultList.h"
#include "jucevelmoralib/src/widgets/UndoSystemDisplay.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/presets/PresetBrowser/BuiltGuiFixture.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"
#include "jucevelmoralib/tests/widgets/lists/ListTestSupport.h"

#include "basictools/testing/ThrownText.h"
#include "basictools/xml_tools.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <numeric>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Testing::ListRecorder;
using Testing::MakeListInfos;
using Testing::MakeMouseEvent;
using Testing::TestList;
using Testing::ThrownText;

namespace {

class UndoPresets : public Testing::RecordingPreferences
{
public:
    IUndoSystemGetter* GetUndoSystemGetter() override { return &mHistory; }
    Testing::FakeUndoHistory mHistory;
};

class ListLook : public Testing::BuiltGui<DeclarativeUI::SmartComponent, UndoPresets>
{
protected:
    SResultListInfos Read(const std::string& inAttributes)
    {
        documents.push_back(xml_tools::ParseString("<list " + inAttributes + "/>"));
        return SResultListInfos::FromXml(*documents.back().GetFirstElement(), "list", builder.GetShared());
    }
};

TEST_F(ListLook, OptionalAttributesTakeTheirDefaultsAndARequiredOneIsNamed)
{
    const SResultListInfos infos = Read(Testing::ListLookAttributes());
    EXPECT_EQ(infos.mPaddingX, 0.0f);
    EXPECT_EQ(infos.mFontTitle, "DejaVu Sans") << "the title font falls back to the font";
    EXPECT_EQ(infos.mNonClickableIcon, "");
    EXPECT_TRUE(infos.mDisplayTitle);
    EXPECT_EQ(infos.mRowHeight, 20.0f);
    EXPECT_EQ(infos.mBgActiveColor, juce::Colour(0xFF3A5070u));

    std::string withoutRowHeight = Testing::ListLookAttributes();
    withoutRowHeight.erase(withoutRowHeight.find(R"(row-height="20" )"), std::string(R"(row-height="20" )").size());
    EXPECT_NE(ThrownText([&] { Read(withoutRowHeight); }).find("Attribute (row-height) required not defined"),
              std::string::npos);
}

TEST(ResultListColumns, WidthsIndentsAndPaddingFollowTheWidth)
{
    struct Case
    {
        std::vector<std::pair<float, float>> mColumns; // relative width, relative indent
        float mPadding;
        int mWidth;
        std::vector<int> mWidths, mXs, mTextXs;
    };
    const Case cases[] = {
        // Not normalised: the second column ends at 1076, past the right padding.
        {{{0.64f, 0.0f}, {0.5f, 0.0f}}, 0.05f, 1000, {576, 450}, {50, 626}, {50, 626}},
        {{{0.5f, 0.1f}, {0.5f, 0.0f}}, 0.0f, 300, {150, 150}, {0, 150}, {30, 150}},
    };
    for (const Case& c : cases)
    {
        std::vector<SResultListColumn> columns(c.mColumns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            std::tie(columns[i].mRelativeWidth, columns[i].mRelativeIndent) = c.mColumns[i];
        LayoutResultListColumns(columns, c.mWidth, c.mPadding);
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_EQ(columns[i].mWidth, c.mWidths[i]) << c.mWidth << " column " << i;
            EXPECT_EQ(columns[i].mX, c.mXs[i]) << c.mWidth << " column " << i;
            EXPECT_EQ(columns[i].mTextX, c.mTextXs[i]) << c.mWidth << " column " << i;
            EXPECT_EQ(columns[i].mTextWidth, columns[i].mWidth - (columns[i].mTextX - columns[i].mX));
        }
    }
}

TEST_F(ListLook, RowsAndTextScaleFromTheDesignWidth)
{
    Build(R"(<undosystemdisplaylist title="history" x="0" y="0" w="300" h="100" )" + Testing::ListLookAttributes() +
          "/>");
    auto& list = dynamic_cast<UndoSystemDisplayList&>(*builder.GetComponent("history"));
    EXPECT_EQ(list.GetRowHeight(), 20);
    const float designFont = list.GetFontHeight();
    EXPECT_FLOAT_EQ(designFont, 11.0f);
    list.setSize(600, 100);
    EXPECT_EQ(list.GetRowHeight(), 40);
    EXPECT_FLOAT_EQ(list.GetFontHeight(), 2.0f * designFont);
    list.LayoutChildren();
    EXPECT_EQ(list.getHeight(), 40) << "one row (Initial State), no extra row";
}

class ResultLists : public ::testing::Test
{
protected:
    ResultLists()
    {
        list.setBounds(0, 0, 200, 100);
        list.SetTextColour(juce::Colour(0xFFFFFFFFu));
        list.InitAfterBuild();
        list.AddListener(&recorder);
        list.SetNumberedRows(10);
    }
    void Release(int inRow, int64_t inTimeMs, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> at{20.0f, static_cast<float>(inRow * 20 + 5)};
        list.mouseUp(MakeMouseEvent(list, at, inMods, at, inTimeMs));
    }
    void Key(int inCode) { list.keyPressed(juce::KeyPress(inCode)); }

    TestList list{MakeListInfos()};
    ListRecorder recorder;
};

TEST_F(ResultLists, ReleasesPairIntoDoubleClicksWithin399Milliseconds)
{
    const struct
    {
        int64_t mSecond;
        std::vector<std::pair<int, int>> mClicks;
    } cases[] = {{399, {{3, 1}, {3, 0}}}, {400, {{3, 1}, {3, 1}}}};
    for (const auto& c : cases)
    {
        TestList fresh(MakeListInfos());
        fresh.setBounds(0, 0, 200, 100);
        fresh.InitAfterBuild();
        fresh.SetNumberedRows(10);
        ListRecorder clicks;
        fresh.AddListener(&clicks);
        for (int64_t time : {int64_t(0), c.mSecond})
        {
            const juce::Point<float> at{20.0f, 65.0f};
            fresh.mouseUp(MakeMouseEvent(fresh, at, juce::ModifierKeys::leftButtonModifier, at, time));
        }
        EXPECT_EQ(clicks.mClicks, c.mClicks) << c.mSecond;
    }
}

TEST_F(ResultLists, ModifierClicksChangeTheSelectionWithoutAClick)
{
    list.SetSelectedRows({5}, false);
    recorder.mClicks.clear();
    Release(2, 1000, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(recorder.mClicks.empty());

    Release(7, 3000, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 3, 4, 5, 7}));
    Release(3, 5000, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 4, 5, 7}));
    EXPECT_TRUE(recorder.mClicks.empty());
    EXPECT_EQ(recorder.mSelections.back(), (std::vector<int>{2, 4, 5, 7}));

    // A plain click replaces the selection and is told.
    Release(1, 7000);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{1}));
    EXPECT_EQ(recorder.mClicks, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(ResultLists, ARightClickSelectsAndIsToldOnlyWhenEnabled)
{
    for (bool enabled : {false, true})
    {
        list.mRightClickEnabled = enabled;
        recorder.mClicks.clear();
        const int64_t t = enabled ? 30000 : 20000;
        Release(2, t, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ(list.GetSelection(), (std::vector<int>{2}));
        Release(2, t + 100);
        // The right click never pairs with the next release.
        const std::vector<std::pair<int, int>> expected =
            enabled ? std::vector<std::pair<int, int>>{{2, 2}, {2, 1}} : std::vector<std::pair<int, int>>{{2, 1}};
        EXPECT_EQ(recorder.mClicks, expected) << enabled;
    }
}

TEST_F(ResultLists, ArrowsWrapRoundAndDeleteFollowsItsSwitch)
{
    Key(juce::KeyPress::downKey);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{0})) << "an empty selection starts at row 0";
    list.SetSelectedRows({9}, false);
    Key(juce::KeyPress::downKey);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{0}));
    Key(juce::KeyPress::upKey);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{9}));
    EXPECT_EQ(recorder.mClicks.back(), (std::pair<int, int>{9, 1}));

    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(recorder.mDeletes, (std::vector<std::vector<int>>{{9}}));
    list.mDeleteEnabled = false;
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(recorder.mDeletes.size(), 1u);
}

TEST_F(ResultLists, HoveringTheExtraRowReportsNoRow)
{
    list.LayoutChildren();
    list.mouseMove(MakeMouseEvent(list, {20.0f, 205.0f}));
    EXPECT_EQ(list.GetHoveredRow(), 10);
    EXPECT_EQ(recorder.mHovers, (std::vector<int>{-1}));
    list.mouseMove(MakeMouseEvent(list, {20.0f, 25.0f}));
    EXPECT_EQ(recorder.mHovers, (std::vector<int>{-1, 1}));
}

TEST_F(ResultLists, AMarqueeRestsTravelsRestsAndStartsAgain)
{
    list.mMarqueeEnabled = true;
    list.LayoutChildren();
    // Every text area is 60 pixels narrower than the row's first text.
    const juce::Font font = ResultListFont("DejaVu Sans", list.GetFontHeight());
    list.mTextWidth = static_cast<int>(std::ceil(font.getStringWidthFloat("5"))) - 60;
    list.mouseMove(MakeMouseEvent(list, {20.0f, 105.0f}));
    ASSERT_EQ(list.GetMarqueeRow(), 5);
    std::vector<std::pair<int, int>> timeline; // elapsed ms when the tick ran, offset of column 0
    for (int tick = 0; tick < 80; ++tick)
    {
        // A cycle is 2 x 500 ms of rest plus 60 px x 20 ms of travel, counted in 30 ms ticks.
        const int elapsed = tick % 74 * 30;
        list.timerCallback(ResultList::kMarqueeTimer);
        timeline.emplace_back(elapsed, list.GetMarqueeOffsets().at(0));
    }
    for (const auto& [elapsed, offset] : timeline)
    {
        if (elapsed <= 500)
            EXPECT_EQ(offset, 0) << elapsed;
        else if (elapsed >= 1700)
            EXPECT_EQ(offset, -60) << elapsed;
        else
            EXPECT_TRUE(offset <= 0 && offset > -60) << elapsed << " " << offset;
    }
    EXPECT_EQ(timeline[37], (std::pair<int, int>{1110, -30})) << "about halfway through the travel";
    // Past 2200 ms the cycle starts again at its beginning.
    EXPECT_EQ(timeline[73], (std::pair<int, int>{2190, -60}));
    EXPECT_EQ(timeline[74], (std::pair<int, int>{0, 0}));
    EXPECT_EQ(list.GetMarqueeOffsets().at(1), 0) << "a text that fits does not move";
}

// Records the scroll requests a list makes of its container.
class RecordingScroller : public ZoomableComponent
{
public:
    RecordingScroller() : ZoomableComponent("scroller", "list", false, false, false, false) {}
    void AutoScrollAt(int inX, int inY, int inBorder, int inSpeed) override
    {
        mRequests.push_back({inX, inY, inBorder, inSpeed});
    }
    std::vector<std::array<int, 4>> mRequests;
};

TEST_F(ResultLists, SelectionsAndArrowsScrollTheContainer)
{
    RecordingScroller scroller;
    list.SetScrollContainer(&scroller);
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    list.SetSelectedRows({}, true);
    list.SetSelectedRows({4}, true);
    list.SetSelectedRows({4}, true);
    list.SetSelectedRows({2, 3}, true);
    EXPECT_EQ(scroller.mRequests, (std::vector<std::array<int, 4>>{{0, 0, 60, kNoLimit}, {0, 80, 60, kNoLimit}}))
        << "to the top, to row 4, then nothing for the same row or several rows";
    EXPECT_EQ(recorder.mSelections.size(), 4u) << "every call tells the listeners";

    scroller.mRequests.clear();
    list.SetSelectedRows({9}, false);
    Key(juce::KeyPress::downKey);
    Key(juce::KeyPress::downKey);
    // A wrap moves by the whole list (10 rows of 20 pixels); a step by one and a half rows.
    EXPECT_EQ(scroller.mRequests, (std::vector<std::array<int, 4>>{{0, 0, 60, 200}, {0, 20, 60, 30}}));
    list.SetScrollContainer(nullptr);
}

// A panel handing the focus to the list selects its first row and shows it; it clicks nothing, so
// the owner's click reaction (a load in the browser) stays with whoever asked.
TEST_F(ResultLists, SelectingTheFirstRowForTheFocusTellsTheSelectionButClicksNothing)
{
    RecordingScroller scroller;
    list.SetScrollContainer(&scroller);
    list.SetSelectedRows({6}, true);
    scroller.mRequests.clear();
    recorder.mSelections.clear();
    list.SelectFirstRowAndFocus();
    EXPECT_EQ(list.GetSelection(), std::vector<int>{0});
    EXPECT_EQ(recorder.mSelections, (std::vector<std::vector<int>>{{0}}));
    EXPECT_EQ(scroller.mRequests.size(), 1u) << "scrolled to row 0";
    EXPECT_TRUE(recorder.mClicks.empty());

    list.SetRows({});
    list.SetSelectedRows({}, false);
    recorder.mSelections.clear();
    list.SelectFirstRowAndFocus();
    EXPECT_TRUE(list.GetSelection().empty());
    EXPECT_TRUE(recorder.mSelections.empty()) << "no rows: nothing to select";
    EXPECT_TRUE(recorder.mClicks.empty());
    list.SetScrollContainer(nullptr);
}

class DragHost : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    DragHost() : SmartComponent("host") {}
};

TEST_F(ResultLists, ADragStartsAtSevenPixelsWithTheGrabbedRowAloneThenRestoresTheSelection)
{
    DragHost host;
    host.setBounds(0, 0, 200, 300);
    host.addAndMakeVisible(list);
    list.mDragEnabled = true;
    list.SetSelectedRows({1, 2}, false);
    const juce::Point<float> down{20.0f, 85.0f};
    list.mouseDrag(
        MakeMouseEvent(list, down + juce::Point<float>(6.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, down));
    EXPECT_FALSE(list.IsDragging()) << "6 pixels are not a drag";
    list.mouseDrag(
        MakeMouseEvent(list, down + juce::Point<float>(7.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, down));
    ASSERT_TRUE(list.IsDragging());
    EXPECT_EQ(list.GetDraggedRows(), (std::vector<int>{4}));
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{1, 2})) << "the selection is as before the drag";
    ASSERT_EQ(list.mDragImages.size(), 1u);
    EXPECT_EQ(list.mDragImages[0].getBounds(), juce::Rectangle<int>(0, 0, 195, 20));
    EXPECT_EQ(list.mDragOffsets[0], juce::Point<int>(-20, 10 - 20));
    // The release that ends the drag is no click.
    recorder.mClicks.clear();
    list.mouseUp(MakeMouseEvent(list, down, juce::ModifierKeys::leftButtonModifier, down, 9000));
    EXPECT_TRUE(recorder.mClicks.empty());
    EXPECT_FALSE(list.IsDragging());
    host.removeChildComponent(&list);
}

TEST_F(ResultLists, TheDragImageShowsAtMost25Rows)
{
    list.SetNumberedRows(40);
    std::vector<int> all(40);
    std::iota(all.begin(), all.end(), 0);
    DragHost host;
    host.addAndMakeVisible(list);
    list.mDragEnabled = true;
    list.SetSelectedRows(all, false);
    const juce::Point<float> down{20.0f, 5.0f};
    list.mouseDrag(
        MakeMouseEvent(list, down + juce::Point<float>(0.0f, 10.0f), juce::ModifierKeys::leftButtonModifier, down));
    ASSERT_EQ(list.mDragImages.size(), 1u);
    EXPECT_EQ(list.mDragImages[0].getHeight(), 25 * 20);
    host.removeChildComponent(&list);
}

TEST_F(ResultLists, ColourSlotsReadHexadecimalTexts)
{
    Testing::CallSlot<void(const std::string&)>(list, "SetTextActiveColor", std::string("FF00FF00"));
    EXPECT_EQ(list.GetTextActiveColour(), juce::Colour(0xFF00FF00u));
    Testing::CallSlot<void(const std::string&)>(list, "SetTextActiveColor", std::string("green"));
    EXPECT_EQ(list.GetTextActiveColour(), juce::Colour(0x00FFFFFFu));
}

TEST_F(ResultLists, SelectionHelpersKeepTheAnchorAndTheMarkedRow)
{
    list.SetMarkedRow(3);
    list.SetSelectedRows({}, false);
    EXPECT_EQ(list.GetMarkedRow(), 3) << "an empty selection keeps the marked row";
    list.SetSelectedRows({7, 5}, false);
    EXPECT_EQ(list.GetMarkedRow(), -1);
    list.ExtendSelectionTo(2);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 3, 4, 5})) << "anchor 5";
    const size_t told = recorder.mSelections.size();
    list.RemoveFromSelection(9);
    EXPECT_EQ(recorder.mSelections.size(), told + 1) << "removing an unselected row still tells";

    list.SetRows({{"Lead", "Bright"}, {"Bass", "Dark"}});
    list.SetSelectedRows({1}, false);
    list.UpdateAccessibleTitle({}, false);
    EXPECT_EQ(list.getTitle(), "Bass, Dark");
    // Called directly: no accessibility backend runs on Linux.
    const auto handler = list.createAccessibilityHandler();
    ASSERT_NE(dynamic_cast<ResultList::ResultListAH*>(handler.get()), nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::listItem);
}

//--- Header ----------------------------------------------------------------------------------------

class HeaderRecorder : public ResultListHeader::IListener
{
public:
    void OnColumnChosen(int inColumn, int inOption, bool inChosen) override
    {
        mCalls.push_back("chosen " + std::to_string(inColumn) + " " + std::to_string(inOption) + " " +
                         (inChosen ? "1" : "0"));
    }
    void OnSortChanged(int inColumn, int inOption, bool inAscending) override
    {
        mCalls.push_back("sort " + std::to_string(inColumn) + " " + std::to_string(inOption) + " " +
                         (inAscending ? "up" : "down"));
    }
    std::vector<std::string> mCalls;
};

class ListHeaders : public ::testing::Test
{
protected:
    ListHeaders()
    {
        header.setBounds(0, 0, 300, 40);
        header.GetColumns().resize(3);
        header.GetColumns()[1].mOptions = {"Name", "Author", "Date"};
        header.GetColumns()[2].mOptions = {"Only"};
        for (int k = 1; k <= 2; ++k)
            AddButton("header Sort Button " + std::to_string(k));
        AddButton("header Sel Button 2");
        AddButton("header Sel Button 3");
        header.setBounds(0, 0, 300, 40);
        header.InitAfterBuild();
        header.AddListener(&recorder);
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void(int)> inDone)
            {
                ++mMenus;
                inDone(mAnswer);
            });
    }
    ~ListHeaders() override { JuceVelmoraLib::SetMenuPickRunner(mPrevious); }

    void AddButton(const std::string& inName)
    {
        auto button = std::make_unique<Button>(inName, false);
        header.AddSmartChild(std::move(button));
    }
    DeclarativeUI::SmartComponent& Child(const std::string& inName) { return *header.GetChild(inName, true); }
    void Click(const std::string& inName)
    {
        header.onSmartComponentClicked(&Child(inName), MakeMouseEvent(header, {}));
    }
    std::string Glyph(const std::string& inName) { return Child(inName).GetText(); }

    ResultListHeader header{"header", MakeListInfos()};
    HeaderRecorder recorder;
    JuceVelmoraLib::MenuPickRunner mPrevious;
    int mMenus = 0;
    int mAnswer = 0;
};

TEST_F(ListHeaders, SortButtonsFlipTheSortColumnAndSelectAnother)
{
    Click("header Sort Button 1");
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string>{"sort 0 0 down"}));
    EXPECT_EQ(Glyph("header Sort Button 1"), juce::String::charToString(0xF0D7).toStdString());
    Click("header Sort Button 2");
    EXPECT_EQ(recorder.mCalls.back(), "sort 1 0 up") << "another column keeps its direction";
    EXPECT_EQ(Glyph("header Sort Button 2"), juce::String::charToString(0xF0D8).toStdString());
    EXPECT_EQ(header.GetSelectedColumn(), 1u);
}

TEST_F(ListHeaders, PickingAnOptionOfAnotherColumnChoosesAndSortsIt)
{
    mAnswer = 3;
    Click("header Sel Button 2");
    EXPECT_EQ(mMenus, 1);
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string>{"chosen 1 2 1", "sort 1 2 up"}));
    EXPECT_EQ(header.GetColumns()[1].mLabel, "Date");
    // A dismissed menu changes nothing; a single option opens no menu.
    mAnswer = 0;
    Click("header Sel Button 2");
    Click("header Sel Button 3");
    EXPECT_EQ(mMenus, 2);
    EXPECT_EQ(recorder.mCalls.size(), 2u);
}

TEST_F(ListHeaders, AHeaderComponentWithoutASortButtonFlipsWithoutAGlyph)
{
    // Column 3 has a header component and no sort button: its clicks must not reach for one.
    auto component = std::make_unique<DeclarativeUI::SmartComponent>("header Header Component 3");
    auto* raw = component.get();
    ResultListHeader second("header", MakeListInfos());
    second.setBounds(0, 0, 300, 40);
    second.GetColumns().resize(3);
    second.AddSmartChild(std::move(component));
    second.setBounds(0, 0, 300, 40);
    second.InitAfterBuild();
    HeaderRecorder calls;
    second.AddListener(&calls);
    second.onSmartComponentClicked(raw, MakeMouseEvent(second, {}));
    EXPECT_EQ(calls.mCalls, (std::vector<std::string>{"chosen 2 0 1", "sort 2 0 up"}));
    second.onSmartComponentClicked(raw, MakeMouseEvent(second, {}));
    EXPECT_EQ(calls.mCalls.back(), "sort 2 0 down");
}

//--- Picture ---------------------------------------------------------------------------------------

TEST(ResultListPicture, AListUnderItsHeader)
{
    DeclarativeUI::SmartComponent frame("frame");
    frame.setBounds(0, 0, 240, 120);
    frame.SetBackgroundColour(juce::Colour(0xFF202428u));
    ResultListHeader header("header", MakeListInfos());
    header.GetColumns().resize(2);
    header.GetColumns()[0].mLabel = "Name";
    header.GetColumns()[1].mLabel = "Author";
    header.SetTitle("Presets");
    header.SetTextColour(juce::Colour(0xFFFFFFFFu));
    header.setBounds(0, 0, 240, 40);
    TestList list(MakeListInfos());
    list.SetTextColour(juce::Colour(0xFFE0E0E0u));
    list.setBounds(0, 40, 240, 80);
    header.InitAfterBuild();
    list.InitAfterBuild();
    frame.addAndMakeVisible(header);
    frame.addAndMakeVisible(list);
    list.SetRows({{"Warm Pad", "Ann"}, {"Deep Bass", "Bo"}, {"Glass Bell", "Cy"}});
    header.LayoutChildren();
    list.SetSelectedRows({1}, false);
    list.SetMarkedRow(2);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(frame, "result_list_with_header"));
}

} // namespace
