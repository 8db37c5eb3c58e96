// The MIDI-learn overlay record, the assignment cells and the assignment list, painted and driven
// headless.

#include "jucevelmoralib/tests/Pictures/PictureCheck.h"
#include "jucevelmoralib/tests/presets/Midi/ScriptedAssignmentMenus.h"
#include "jucevelmoralib/tests/widgets/MidiAssignmentTestSupport.h"
#include "jucevelmoralib/tests/widgets/SliderTestSupport.h"

#include "jucevelmoralib/src/declarative/MidiAssignable.h"
#include "jucevelmoralib/src/presets/Midi/MidiAssignmentCells.h"
#include "jucevelmoralib/src/presets/Midi/MidiAssignmentResultList.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

namespace Velmora {
namespace {

using JuceVelmoraLib::MidiAssignable;
using JuceVelmoraLib::MidiAssignementCC;
using JuceVelmoraLib::MidiAssignementChannel;
using JuceVelmoraLib::MidiAssignmentResultList;
using JuceVelmoraLib::MidiMinMaxSlider;

// A widget that fills itself with the overlay colour, as the parameter-bound widgets do.
class OverlayWidget : public DeclarativeUI::SmartComponent
{
public:
    OverlayWidget() : SmartComponent("overlay") { setBounds(0, 0, 40, 20); }
    void paint(juce::Graphics& ioGraphics) override
    {
        if (mRecord.PaintOverlay(ioGraphics))
            ioGraphics.fillRect(getLocalBounds().reduced(3));
    }
    MidiAssignable mRecord;
};

using ScriptedMenus = Testing::ScriptedAssignmentMenus;

juce::Colour Pixel(juce::Component& ioComponent, int inX, int inY)
{
    return Testing::RenderComponent(ioComponent).getPixelAt(inX, inY);
}

bool Near(juce::Colour inActual, juce::uint32 inExpected)
{
    const juce::Colour expected(inExpected);
    const auto close = [](int a, int b) { return std::abs(a - b) <= 3; };
    return close(inActual.getAlpha(), expected.getAlpha()) && close(inActual.getRed(), expected.getRed()) &&
           close(inActual.getGreen(), expected.getGreen()) && close(inActual.getBlue(), expected.getBlue());
}

class MidiAssignmentViews : public ::testing::Test
{
protected:
    MidiAssignmentViews()
    {
        for (uint32_t id : {100u, 101u, 102u, 103u, 104u, 1001u})
            mParams.mParams[id] = Testing::FakeParameter(mManager.GetParamName(id));
        mParams.mParams[1001].mMapping.SetRange(0.0f, 100.0f);
        mParams.mParams[1001].mMapping.SetPrecision(0, 1);
        mParams.mParams[1001].mUnit = "%";
    }

    Testing::RecordingMidiManager mManager;
    Testing::FakeParameterGenerator mParams;
};

//--- The overlay record ------------------------------------------------------------------------------

TEST_F(MidiAssignmentViews, OverlayColoursFollowTheModesAndTheAssignment)
{
    OverlayWidget widget;
    auto cutoff = mParams.CreateParameterController(1001, 0, nullptr);
    widget.mRecord.Init(&mManager, &widget, cutoff.get());
    ASSERT_TRUE(widget.mRecord.IsMidiAssignable());

    EXPECT_EQ(widget.mRecord.GetOverlayColour(), juce::Colour(0x00FFFFFFu)) << "no mode on";
    EXPECT_TRUE(Near(Pixel(widget, 20, 10), 0x00000000u));

    widget.mRecord.SetLearnModeOn(true);
    EXPECT_EQ(widget.mRecord.GetOverlayColour().getARGB(), 0x808A2BE2u) << "assignable and unassigned";
    EXPECT_TRUE(Near(Pixel(widget, 20, 10), 0x808A2BE2u));
    widget.mRecord.SetAssignedCc(74, 0);
    EXPECT_EQ(widget.mRecord.GetOverlayColour().getARGB(), 0x80FF0000u) << "assigned";

    // The learn target gets a black two-pixel outline inside its bounds, under the fill.
    EXPECT_TRUE(Near(Pixel(widget, 1, 10), 0x00000000u));
    widget.mRecord.SetIsLearnTarget(true);
    EXPECT_TRUE(Near(Pixel(widget, 1, 10), 0xFF000000u));
    EXPECT_TRUE(Near(Pixel(widget, 0, 10), 0xFF000000u));
    EXPECT_TRUE(Near(Pixel(widget, 20, 10), 0x80FF0000u));

    // Transfer mode wins over learn mode.
    auto transfer = std::make_unique<Testing::FakeParameterController>(1001, mParams);
    struct TransferController : Testing::FakeParameterController
    {
        using FakeParameterController::FakeParameterController;
        bool IsParamTransferTarget() const override { return true; }
    } transferable(1001, mParams);
    widget.mRecord.AttachTarget(&transferable);
    widget.mRecord.SetTransferModeOn(true);
    EXPECT_EQ(widget.mRecord.GetOverlayColour().getARGB(), 0x808A2BE2u);
    widget.mRecord.SetIsTransferTarget(true);
    EXPECT_EQ(widget.mRecord.GetOverlayColour().getARGB(), 0x80FF0000u);
}

TEST_F(MidiAssignmentViews, NoOverlayUnderADisabledParentUnlessTheWidgetReactsWhenDisabled)
{
    DeclarativeUI::SmartComponent panel("panel");
    panel.setBounds(0, 0, 40, 20);
    OverlayWidget widget;
    panel.addAndMakeVisible(widget);
    auto cutoff = mParams.CreateParameterController(1001, 0, nullptr);
    widget.mRecord.Init(&mManager, &widget, cutoff.get());
    widget.mRecord.SetLearnModeOn(true);
    EXPECT_TRUE(Near(Pixel(panel, 20, 10), 0x808A2BE2u));

    panel.setEnabled(false);
    EXPECT_EQ(widget.mRecord.GetOverlayColour(), juce::Colour(0x00FFFFFFu));
    EXPECT_TRUE(Near(Pixel(panel, 20, 10), 0x00000000u));
    widget.SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(widget.mRecord.GetOverlayColour().getARGB(), 0x808A2BE2u);
}

TEST_F(MidiAssignmentViews, AttachTargetReadsTheExclusiveAssignmentOfTheParameter)
{
    OverlayWidget widget;
    auto cutoff = mParams.CreateParameterController(1001, 0, nullptr);
    mManager.UseAssignments({{74, 0, 1001}});
    widget.mRecord.Init(&mManager, &widget, cutoff.get());
    EXPECT_EQ((std::pair{widget.mRecord.GetAssignedCc(), widget.mRecord.GetAssignedChannel()}), (std::pair{74, 0}));
    EXPECT_EQ(cutoff->GetParamId(), 1001u);

    // Only non-exclusive assignments: the record keeps what it had.
    mManager.UseAssignments({{7, 2, 1001}});
    mManager.SetCCNonExclusive(true, 7, 2, false);
    widget.mRecord.AttachTarget(cutoff.get());
    EXPECT_EQ((std::pair{widget.mRecord.GetAssignedCc(), widget.mRecord.GetAssignedChannel()}), (std::pair{74, 0}));
    mManager.UseAssignments({});
    widget.mRecord.AttachTarget(cutoff.get());
    EXPECT_EQ(widget.mRecord.GetAssignedCc(), -1);

    // Without a manager no overlay is painted; a null owner is refused.
    MidiAssignable alone;
    alone.Init(nullptr, &widget, cutoff.get());
    alone.SetLearnModeOn(true);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    EXPECT_FALSE(alone.PaintOverlay(g));
    try
    {
        alone.Init(&mManager, nullptr, cutoff.get());
        FAIL() << "no exception";
    }
    catch (const CException& inError)
    {
        EXPECT_EQ(inError.GetText(), "Cannot have a parent null");
        EXPECT_EQ(inError.GetLocation(), "Init");
    }
}

//--- The cells --------------------------------------------------------------------------------------------

TEST_F(MidiAssignmentViews, TheCCCellCommitsAClampedNumberAndEscapeRestoresIt)
{
    mManager.UseAssignments({{7, 0, 100}});
    mManager.SetCCRange(7, 0, false, 10 / 127.0f, 100 / 127.0f);
    mManager.mCalls.clear();
    MidiAssignementCC cell("CC", {}, &mManager, 7, 0, false);
    EXPECT_EQ(cell.GetEditor().getText(), "7");

    cell.GetEditor().setText("7");
    cell.textEditorReturnKeyPressed(cell.GetEditor());
    EXPECT_TRUE(mManager.mCalls.empty()) << "the same number changes nothing";

    cell.GetEditor().setText("200");
    cell.textEditorReturnKeyPressed(cell.GetEditor());
    EXPECT_EQ(mManager.mCalls,
              (std::vector<std::string>{"unassign 7 0 host", "assign 100 127 0 host", "range 127 0 10 100"}));
    EXPECT_EQ(cell.GetCC(), 127);
    EXPECT_EQ(mManager.FindAssignmentByCC(127, 0, false).mParamId, 100u);

    cell.GetEditor().setText("5");
    cell.textEditorEscapeKeyPressed(cell.GetEditor());
    EXPECT_EQ(cell.GetEditor().getText(), "200") << "the last committed text";
}

TEST_F(MidiAssignmentViews, TheCCCellTakesTheDecimalNumberItsTextStartsWith)
{
    const std::pair<const char*, int32_t> typed[] = {
        {" 12", 12}, {"+64 cc", 64}, {"3.9", 3}, {"0x20", 0}, {"-5", 0}, {"abc", 0}, {"99999999999", 127},
    };
    for (const auto& [text, cc] : typed)
    {
        SCOPED_TRACE(text);
        mManager.UseAssignments({{7, 0, 100}});
        MidiAssignementCC cell("CC", {}, &mManager, 7, 0, false);
        cell.GetEditor().setText(text);
        cell.textEditorReturnKeyPressed(cell.GetEditor());
        EXPECT_EQ(cell.GetCC(), cc);
    }
}

// Clicking away from a cell ends its editing like Return, also when the number did not change.
TEST_F(MidiAssignmentViews, TheCCCellLeavesEditingWhenItLosesTheFocus)
{
    mManager.UseAssignments({{7, 0, 100}});
    mManager.mCalls.clear();
    // As the assignment list makes its cells.
    JuceVelmoraLib::TextBox::STextBoxAttribute attributes;
    attributes.mEditable = true;
    attributes.mHideEditorIfNotFocused = true;
    MidiAssignementCC cell("CC", attributes, &mManager, 7, 0, false);
    cell.setBounds(0, 0, 40, 20);
    for (const char* typed : {"7", "9"})
    {
        SCOPED_TRACE(typed);
        cell.mouseDown(Testing::MakeMouseEvent(cell, {5.0f, 5.0f})); // a click in
        ASSERT_TRUE(cell.IsEditing());
        cell.GetEditor().setText(typed);
        cell.textEditorFocusLost(cell.GetEditor());
        EXPECT_FALSE(cell.IsEditing());
    }
    EXPECT_EQ(cell.GetCC(), 9) << "a new number is committed like Return";
}

TEST_F(MidiAssignmentViews, MovingToATakenChannelEvictsItsHolderAndNotifiesOnce)
{
    mManager.UseAssignments({{74, 0, 100}, {74, 2, 101}});
    ScriptedMenus menus;
    menus.mAnswer = 3;
    MidiAssignementChannel cell("Ch", &mManager, 74, 0, false);
    cell.setBounds(0, 0, 20, 10);
    cell.mouseUp(Testing::MakeMouseEvent(cell, {5.0f, 5.0f}));
    ASSERT_EQ(menus.mShown.size(), 1u);
    EXPECT_EQ(menus.LastItems().size(), 16u);
    EXPECT_EQ(mManager.mCalls,
              (std::vector<std::string>{"unassign 74 2", "unassign 74 0", "assign 100 74 2 host", "range 74 2 0 127"}));
    EXPECT_EQ(mManager.FindAssignmentByCC(74, 2, false).mParamId, 100u);
    EXPECT_EQ(cell.GetChannel(), 2);

    // Disabled (controller-edit mode): no menu.
    cell.setEnabled(false);
    cell.mouseUp(Testing::MakeMouseEvent(cell, {5.0f, 5.0f}));
    EXPECT_EQ(menus.mShown.size(), 1u);
}

TEST_F(MidiAssignmentViews, DraggingTheMaxCellThirtyPixelsDownStoresStep89)
{
    mManager.UseAssignments({{74, 0, 1001}});
    auto cutoff = mParams.CreateParameterController(1001, 0, nullptr);
    MidiMinMaxSlider max("Max", &mManager, cutoff.get(), 74, 0, MidiMinMaxSlider::RangeEnd::kUpper, false);
    max.setBounds(0, 0, 40, 20);
    EXPECT_EQ(max.GetText(), "100 %");
    max.mouseDown(Testing::MakeMouseEvent(max, {10.0f, 5.0f}));
    max.mouseDrag(Testing::MakeMouseEvent(max, {10.0f, 35.0f}, juce::ModifierKeys::leftButtonModifier, {10.0f, 5.0f}));
    max.mouseUp(Testing::MakeMouseEvent(max, {10.0f, 35.0f}));
    const JuceVelmoraLib::CCAssignment* entry = mManager.GetCurrentMidiConfig(false).FindCC(74, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mMax, 89);
    EXPECT_EQ(entry->mMin, 0) << "the other end keeps its value";
    EXPECT_EQ(max.GetText(), "70 %");

    // Halves go away from zero; the ends are not ordered.
    MidiMinMaxSlider min("Min", &mManager, cutoff.get(), 74, 0, MidiMinMaxSlider::RangeEnd::kLower, false);
    min.OnValueChanged(63.5f / 127.0f);
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(74, 0)->mMin, 64);
    min.OnValueChanged(1.0f);
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(74, 0)->mMin, 127);
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(74, 0)->mMax, 89);

    // A flipped parameter at 0 reads as the unflipped one at 1.
    mParams.mParams[1001].mMapping.SetFlipped(true);
    MidiMinMaxSlider flipped("F", &mManager, cutoff.get(), 5, 5, MidiMinMaxSlider::RangeEnd::kLower, false);
    EXPECT_EQ(flipped.GetText(), "100 %");
    EXPECT_EQ(MidiMinMaxSlider("N", &mManager, nullptr, 5, 5, MidiMinMaxSlider::RangeEnd::kLower, false).GetText(), "");
}

//--- The list ---------------------------------------------------------------------------------------------

class MidiAssignmentLists : public MidiAssignmentViews
{
protected:
    std::unique_ptr<MidiAssignmentResultList> MakeList(bool inControllerEditMode = false)
    {
        JuceVelmoraLib::SResultListInfos infos;
        infos.mRowHeight = 20.0f;
        JuceVelmoraLib::MidiAssignmentListLook look;
        look.controllerEditMode = inControllerEditMode;
        auto list = std::make_unique<MidiAssignmentResultList>("list", infos, nullptr, &mManager, &mParams, look);
        list->setBounds(0, 0, 400, 200);
        return list;
    }

    static std::vector<std::string> Column(const MidiAssignmentResultList& inList, int inColumn)
    {
        std::vector<std::string> texts;
        for (int32_t row = 0; row < inList.GetNumRows(); ++row)
            texts.push_back(inList.GetCellText(row, inColumn));
        return texts;
    }
};

TEST_F(MidiAssignmentLists, RowsComeInChannelThenCCOrder)
{
    auto list = MakeList();
    EXPECT_EQ(list->GetNumRows(), 1) << "the placeholder";
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"-"}));

    mManager.UseAssignments({{7, 1, 100}, {74, 0, 101}});
    mManager.NotifyConfigChanged();
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P101", "P100"}));
    EXPECT_EQ(list->GetRows()[0].cc, 74);
    EXPECT_EQ(list->GetRows()[0].ccSelector->GetEditor().getText(), "74");
    EXPECT_EQ(list->GetRows()[1].minSlider->getBounds().getY(), 20) << "row height 400 x 20 / 400";
    EXPECT_THROW(list->GetCellText(0, 5), CException);
}

TEST_F(MidiAssignmentLists, DeletingRowsOneAndThreeOfFiveSendsTwoUnassignments)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}, {3, 0, 102}, {4, 0, 103}, {5, 0, 104}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    mManager.mCalls.clear();
    list->SetSelectedRows({1, 3}, false);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"unassign 4 0 host", "unassign 2 0 host"}));
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P100", "P102", "P104"}));
    EXPECT_TRUE(list->GetSelection().empty());

    // An empty list lets Backspace through; controller-edit mode swallows it and deletes nothing.
    mManager.UseAssignments({});
    mManager.NotifyConfigChanged();
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    auto edit = MakeList(true);
    EXPECT_TRUE(edit->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_TRUE(mManager.mCalls.empty());
}

// A parameter driven by two controls (two CCs, or one CC on two channels, the first kept when the
// second came) lists two rows; deleting one leaves the other row and its control driving the parameter.
TEST_F(MidiAssignmentLists, DeletingOneOfAParametersTwoRowsKeepsTheOther)
{
    struct Case
    {
        const char* mName;
        std::pair<int, int> mFirst;
        std::pair<int, int> mSecond;
        bool mDeleteFirst;
    };
    const std::vector<Case> cases = {
        {"two CCs, the kept one deleted", {20, 0}, {21, 0}, true},
        {"two CCs, the newer one deleted", {20, 0}, {21, 0}, false},
        {"one CC on two channels, the kept one deleted", {20, 0}, {20, 1}, true},
        {"one CC on two channels, the newer one deleted", {20, 0}, {20, 1}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        JuceVelmoraLib::MidiConfig live = Testing::MakeConfig("Live", false, {});
        live.AssignCC(test.mFirst.first, test.mFirst.second, 100, false, false);
        live.FindCC(test.mFirst.first, test.mFirst.second)->mNonExclusive = true;
        live.AssignCC(test.mSecond.first, test.mSecond.second, 100, false, false);
        mManager.StoreMidiConfig({"Live", false}, live, false);
        mManager.SetCurrentMidiConfigName({"Live", false});
        mManager.SetUserConfigsLoaded(true);
        auto list = MakeList();
        mManager.NotifyConfigChanged();
        ASSERT_EQ(Column(*list, 2), (std::vector<std::string>{"P100", "P100"}));

        const auto deleted = test.mDeleteFirst ? test.mFirst : test.mSecond;
        const auto kept = test.mDeleteFirst ? test.mSecond : test.mFirst;
        const auto row = std::find_if(list->GetRows().begin(), list->GetRows().end(),
                                      [&](const auto& inRow)
                                      { return inRow.cc == deleted.first && inRow.channel == deleted.second; });
        ASSERT_NE(row, list->GetRows().end());
        list->SetSelectedRows({static_cast<int32_t>(row - list->GetRows().begin())}, false);
        EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

        ASSERT_EQ(list->GetNumRows(), 1);
        EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P100"}));
        EXPECT_EQ(list->GetRows()[0].cc, kept.first);
        EXPECT_EQ(list->GetRows()[0].channel, kept.second);
        EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{std::to_string(kept.second + 1)}));
        EXPECT_EQ(mManager.FindAssignmentByCC(kept.first, kept.second, false).mParamId, 100u)
            << "the kept control still moves the parameter";
        EXPECT_TRUE(mManager.FindAssignmentByCC(kept.first, kept.second, false).mFound);
        EXPECT_NE(mManager.FindAssignmentByCC(deleted.first, deleted.second, false).mParamId, 100u);

        // A rebuild from the configuration shows the same: the kept assignment is still there.
        mManager.NotifyConfigChanged();
        std::vector<std::pair<int, int>> listed;
        for (const auto& rebuilt : list->GetRows())
            if (rebuilt.paramId == 100)
                listed.emplace_back(rebuilt.cc, rebuilt.channel);
        EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{kept}));
    }
}

// The command key with A selects every row, then none; each time the rows show it at once, since
// Delete and the row menu act on what is selected.
TEST_F(MidiAssignmentLists, CommandATwiceSelectsEveryRowThenNoneAndShowsIt)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}, {3, 0, 102}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    list->SetSelectedRows({1}, false);
    list->setVisible(true);
    int repaints = 0;
    list->setCachedComponentImage(new Testing::RepaintCounter(repaints));
    const juce::KeyPress commandA('a', juce::ModifierKeys::commandModifier, 0);
    const std::vector<std::vector<int32_t>> selections{{0, 1, 2}, {}};
    for (const std::vector<int32_t>& selection : selections)
    {
        SCOPED_TRACE(selection.size());
        repaints = 0;
        EXPECT_TRUE(list->keyPressed(commandA));
        EXPECT_EQ(list->GetSelection(), selection);
        EXPECT_GE(repaints, 1) << "the selection shows";
    }
    list->setCachedComponentImage(nullptr);
    EXPECT_TRUE(mManager.mCalls.empty());
}

TEST_F(MidiAssignmentLists, TheLearnTargetGetsATemporaryRowUntilTheNextTarget)
{
    mManager.UseAssignments({{74, 0, 100}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    mManager.SetParamIdSelectedForMidiCCAssignment(101, false);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"1", "-"}));
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P100", "P101"}));
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{1}));

    mManager.SetParamIdSelectedForMidiCCAssignment(100, false);
    EXPECT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{0}));
}

TEST_F(MidiAssignmentLists, ARemovedAssignmentKeepsItsRowAndAPendingPatchSurvivesARebuild)
{
    mManager.UseAssignments({{74, 0, 100}, {7, 0, 101}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    mManager.SetMIDICCAssigned(100, -1, -1, false, true);
    ASSERT_EQ(list->GetNumRows(), 2);
    EXPECT_EQ(Column(*list, 0), (std::vector<std::string>{"1", "-"}));
    EXPECT_EQ(list->GetRows()[1].minSlider, nullptr);
    mManager.SetParamIdSelectedForMidiCCAssignment(102, false);
    EXPECT_EQ(list->GetNumRows(), 3) << "a kept row survives a learn-target change";

    // A change to a listed row is patched at the next tick (the tick runs only while a patch
    // waits); a rebuild before it drops the patch.
    EXPECT_FALSE(list->isTimerRunning(MidiAssignmentResultList::kDeferredUpdateTimer));
    mManager.SetMIDICCAssigned(101, 9, 0, false, true);
    EXPECT_TRUE(list->HasPendingUpdate());
    EXPECT_TRUE(list->isTimerRunning(MidiAssignmentResultList::kDeferredUpdateTimer));
    mManager.UseAssignments({});
    mManager.NotifyConfigChanged();
    EXPECT_FALSE(list->HasPendingUpdate());
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    EXPECT_EQ(list->GetNumRows(), 0);

    mManager.UseAssignments({{7, 0, 101}});
    mManager.NotifyConfigChanged();
    mManager.SetMIDICCAssigned(101, 9, 0, false, true);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    EXPECT_FALSE(list->isTimerRunning(MidiAssignmentResultList::kDeferredUpdateTimer));
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(list->GetRows()[0].cc, 9);
    EXPECT_EQ(list->GetRows()[0].ccSelector->GetEditor().getText(), "9");

    // Hiding in normal mode ends learning and drops rows without a controller.
    mManager.SetMidiAssignMode(true);
    mManager.SetParamIdSelectedForMidiCCAssignment(103, false);
    list->setVisible(true);
    list->setVisible(false);
    EXPECT_FALSE(mManager.IsMidiAssignModeOn());
    EXPECT_EQ(list->GetNumRows(), 1);
}

TEST_F(MidiAssignmentLists, ThePopupMenuSetsEverySelectedRowRelative)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}, {3, 0, 102}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    ScriptedMenus menus;
    menus.mAnswer = 2;
    list->SetSelectedRows({0, 2}, false);
    list->mouseUp(Testing::MakeMouseEvent(*list, {100.0f, 45.0f}, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(menus.mShown.size(), 1u);
    EXPECT_EQ(menus.LastItems(), (std::vector<std::string>{"*Absolute", "Relative", "Delete"}))
        << "no Change Parameter with two rows selected";
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{0, 2})) << "a right click on a selected row keeps them";
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(1, 0)->mRelative, 1);
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(2, 0)->mRelative, 0);
    EXPECT_EQ(mManager.GetCurrentMidiConfig(false).FindCC(3, 0)->mRelative, 1);

    // A right click on an unselected row selects it alone.
    menus.mAnswer = 0;
    list->mouseUp(Testing::MakeMouseEvent(*list, {100.0f, 25.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{1}));
    EXPECT_EQ(menus.LastItems().back(), "Change Parameter");
}

} // namespace
} // namespace Velmora

#include "jucevelmoralib/tests/MessageLoopSupport.h"

namespace Velmora {
namespace {

TEST_F(MidiAssignmentViews, TheRealChannelMenuOpensOnTheDesktopAndADismissChangesNothing)
{
    Testing::DesktopLock desktopLock; // before any window, let go after them
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    mManager.UseAssignments({{74, 0, 100}});
    auto cell = std::make_unique<MidiAssignementChannel>("Ch", &mManager, 74, 0, false);
    cell->setBounds(0, 0, 40, 20);
    cell->addToDesktop(0);
    cell->setVisible(true);
    cell->mouseUp(Testing::MakeMouseEvent(*cell, {5.0f, 5.0f}));
    for (int i = 0; i < 20 && !juce::PopupMenu::dismissAllActiveMenus(); ++i)
        Testing::RunPostedMessages();
    Testing::RunPostedMessages();
    EXPECT_TRUE(mManager.mCalls.empty());
    // The cell goes while its menu is open: the answer finds nothing.
    cell->mouseUp(Testing::MakeMouseEvent(*cell, {5.0f, 5.0f}));
    cell->removeFromDesktop();
    cell.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    Testing::RunPostedMessages();
    EXPECT_TRUE(mManager.mCalls.empty());
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// One picture of the family: the header over a list of two assignments, the second selected, with
// a learn overlay beside it.
TEST_F(MidiAssignmentLists, ListPicture)
{
    JuceVelmoraLib::SResultListInfos infos;
    infos.mRowHeight = 20.0f;
    infos.mFontSize = 12.0f;
    infos.mHeaderColor = juce::Colour(0xFFE0E0E0u);
    infos.mTextColorGrey = juce::Colour(0xFFE0E0E0u);
    infos.mTextActiveColor = juce::Colour(0xFFE0E0E0u);
    infos.mBgActiveColor = juce::Colour(0xFF3A5070u);
    JuceVelmoraLib::MidiAssignmentListLook look;
    look.sliderTextColour = juce::Colour(0xFFFFD080u);
    mManager.UseAssignments({{7, 1, 1001}, {74, 0, 100}});
    mManager.SetCCRange(7, 1, false, 0.25f, 0.75f);

    DeclarativeUI::SmartComponent frame("frame");
    frame.setBounds(0, 0, 300, 80);
    JuceVelmoraLib::MidiAssignmentResultListHeader header("header", infos);
    header.setBounds(0, 0, 300, 20);
    // The CC number at the titles' size, here the rows' size.
    JuceVelmoraLib::SResultListInfos listInfos = infos;
    listInfos.mFontSizeTitle = 12.0f;
    MidiAssignmentResultList list("list", listInfos, nullptr, &mManager, &mParams, look);
    list.setBounds(0, 20, 300, 40);
    OverlayWidget widget;
    widget.setBounds(0, 62, 40, 16);
    auto cutoff = mParams.CreateParameterController(1001, 0, nullptr);
    widget.mRecord.Init(&mManager, &widget, cutoff.get());
    widget.mRecord.SetLearnModeOn(true);
    widget.mRecord.SetIsLearnTarget(true);
    frame.addAndMakeVisible(header);
    frame.addAndMakeVisible(list);
    frame.addAndMakeVisible(widget);
    header.SetTextColour(juce::Colour(0xFFE0E0E0u));
    list.SetTextColour(juce::Colour(0xFFE0E0E0u));
    header.InitAfterBuild();
    list.InitAfterBuild();
    header.LayoutChildren();
    mManager.NotifyConfigChanged();
    list.SetSelectedRows({1}, false);
    EXPECT_TRUE(Testing::ComponentMatchesReferencePicture(frame, "midiassignment_list"));
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// No click of the list's own reaches this branch (the keep-selection switch is set for popup
// clicks only); a caller that sets it gets the learn toggle.
TEST_F(MidiAssignmentLists, ASingleClickWithTheSelectionKeptTogglesTheLearnTarget)
{
    mManager.UseAssignments({{74, 0, 100}, {7, 0, 101}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    list->SetKeepSelectionOnClick(true);
    list->HandleRowCommand(JuceVelmoraLib::ResultList::kSingleClick, 1, 0, {});
    EXPECT_EQ(mManager.GetParamIdSelectedForMidiCCAssignment(), 100u) << "row 1: CC 74 after CC 7";
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{1}));
    list->HandleRowCommand(JuceVelmoraLib::ResultList::kSingleClick, 1, 0, {});
    EXPECT_EQ(mManager.GetParamIdSelectedForMidiCCAssignment(), JuceVelmoraLib::kNoMidiParamId);
    EXPECT_TRUE(list->GetSelection().empty());

    // Without the switch a click only selects.
    list->SetKeepSelectionOnClick(false);
    list->mouseUp(
        Testing::MakeMouseEvent(*list, {100.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, {100.0f, 5.0f}, 5000));
    EXPECT_EQ(mManager.GetParamIdSelectedForMidiCCAssignment(), JuceVelmoraLib::kNoMidiParamId);
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{0}));
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// The channel and CC cells take the hover colour; every placement gives the range and CC cells'
// looks state 0 again.
TEST_F(MidiAssignmentLists, TheSelectorCellsGetTheHoverColourAndTheCellsStateZero)
{
    mManager.UseAssignments({{74, 0, 100}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    const JuceVelmoraLib::MidiAssignmentRow& row = list->GetRows()[0];
    EXPECT_EQ(row.channelSelector->GetHoverColour(), juce::Colour(0x16FFFFFFu));
    EXPECT_EQ(row.ccSelector->GetHoverColour(), juce::Colour(0x16FFFFFFu));
    EXPECT_FALSE(row.channelSelector->GetBackground().HasOwnColour()) << "lit only under the mouse";

    const std::vector<DeclarativeUI::SmartComponent*> stateCells{row.minSlider.get(), row.maxSlider.get(),
                                                                 row.ccSelector.get()};
    for (DeclarativeUI::SmartComponent* cell : stateCells)
        cell->GetNormalDrawable().SetStateValue(4);
    list->LayoutChildren();
    for (DeclarativeUI::SmartComponent* cell : stateCells)
    {
        EXPECT_EQ(cell->GetNormalDrawable().GetStateValue(), 0) << cell->getName().toStdString();
        EXPECT_EQ(cell->GetNormalDrawable().GetTextPart().GetStateValue(), 0) << cell->getName().toStdString();
    }
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// The part's parameters, as the parameter menu lists them.
class PartParameters : public JuceVelmoraLib::IPresetManager
{
public:
    std::vector<uint32_t> GetParamIds(int /*inPart*/, int /*inSelector*/) const override
    {
        return {100, 101, 102, 103, 104};
    }
};

// Menus that stay open until the test answers them, as the real ones stay open while MIDI and the
// host keep changing the assignments.
class HeldMenus
{
public:
    HeldMenus()
    {
        mPrevious = JuceVelmoraLib::SetMenuPickRunner(
            [this](const juce::PopupMenu&, const juce::PopupMenu::Options&, JuceVelmoraLib::MenuPickDone inDone)
            { mOpen.push_back(std::move(inDone)); });
    }
    ~HeldMenus() { JuceVelmoraLib::SetMenuPickRunner(std::move(mPrevious)); }
    HeldMenus(const HeldMenus&) = delete;
    HeldMenus& operator=(const HeldMenus&) = delete;

    void Answer(int inItem)
    {
        ASSERT_FALSE(mOpen.empty()) << "no menu open";
        auto done = std::move(mOpen.front());
        mOpen.erase(mOpen.begin());
        done(inItem);
    }

    std::vector<JuceVelmoraLib::MenuPickDone> mOpen;

private:
    JuceVelmoraLib::MenuPickRunner mPrevious;
};

class MidiAssignmentChangeParameter : public MidiAssignmentViews
{
protected:
    std::unique_ptr<MidiAssignmentResultList> MakeList()
    {
        JuceVelmoraLib::SResultListInfos infos;
        infos.mRowHeight = 20.0f;
        auto list = std::make_unique<MidiAssignmentResultList>("list", infos, &mPresets, &mManager, &mParams,
                                                               JuceVelmoraLib::MidiAssignmentListLook{});
        list->setBounds(0, 0, 400, 200);
        return list;
    }

    // A right click on the row, "Change Parameter", and the parameter menu left open.
    void OpenChangeParameter(MidiAssignmentResultList& ioList, int inRow)
    {
        const float y = 20.0f * static_cast<float>(inRow) + 5.0f;
        ioList.mouseUp(Testing::MakeMouseEvent(ioList, {100.0f, y}, juce::ModifierKeys::rightButtonModifier));
        mMenus.Answer(4);
        ASSERT_EQ(mMenus.mOpen.size(), 1u) << "the parameter menu";
    }

    static std::vector<std::pair<int32_t, std::string>> Rows(const MidiAssignmentResultList& inList)
    {
        std::vector<std::pair<int32_t, std::string>> rows;
        for (int32_t row = 0; row < inList.GetNumRows(); ++row)
            rows.emplace_back(inList.GetRows()[static_cast<size_t>(row)].cc, inList.GetCellText(row, 2));
        return rows;
    }

    uint32_t HolderOf(int inCC) const
    {
        const JuceVelmoraLib::CCAssignment* entry = mManager.GetCurrentMidiConfig(false).FindCC(inCC, 0);
        return entry != nullptr ? entry->mParamId : JuceVelmoraLib::kNoMidiParamId;
    }

    PartParameters mPresets;
    HeldMenus mMenus;
};

// The parameter menu's items: 1 = P100 ... 5 = P104.
TEST_F(MidiAssignmentChangeParameter, TheClickedRowKeepsItsPlaceWhenItsOwnParameterIsPicked)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    OpenChangeParameter(*list, 0);
    mMenus.Answer(1);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    EXPECT_EQ(Rows(*list), (std::vector<std::pair<int32_t, std::string>>{{1, "P100"}, {2, "P101"}}));
    EXPECT_EQ(HolderOf(1), 100u);

    // Another row's parameter: that row goes, the controller moves to it, and the old parameter's row
    // stays unassigned.
    OpenChangeParameter(*list, 0);
    mMenus.Answer(2);
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);
    EXPECT_EQ(Rows(*list), (std::vector<std::pair<int32_t, std::string>>{{-1, "P100"}, {1, "P101"}}));
    EXPECT_EQ(HolderOf(1), 101u);
    EXPECT_EQ(HolderOf(2), JuceVelmoraLib::kNoMidiParamId);
}

// While the parameter menu is open the rows move (a configuration arrives); the pick changes the
// assignment the menu was opened on, and nothing once that assignment is gone.
TEST_F(MidiAssignmentChangeParameter, ThePickChangesTheClickedAssignmentAfterTheRowsMoved)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}, {3, 0, 102}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    OpenChangeParameter(*list, 1); // CC 2, P101
    mManager.UseAssignments({{0, 0, 103}, {1, 0, 100}, {2, 0, 101}, {3, 0, 102}});
    mManager.NotifyConfigChanged();
    mMenus.Answer(5);
    EXPECT_EQ(HolderOf(2), 104u);
    EXPECT_EQ(HolderOf(1), 100u) << "the row now at the clicked index keeps its parameter";
    EXPECT_EQ(HolderOf(0), 103u);

    OpenChangeParameter(*list, 2); // CC 3, P102
    mManager.UseAssignments({{1, 0, 100}});
    mManager.NotifyConfigChanged();
    mMenus.Answer(4);
    EXPECT_TRUE(mManager.mCalls.empty());
    EXPECT_EQ(HolderOf(1), 100u);
    EXPECT_EQ(HolderOf(3), JuceVelmoraLib::kNoMidiParamId);
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// The CC number reads at the titles' size, the names at the rows' size.
TEST_F(MidiAssignmentLists, TheCCNumberTakesTheTitleSize)
{
    JuceVelmoraLib::SResultListInfos infos;
    infos.mRowHeight = 20.0f;
    infos.mFontSize = 10.0f;
    infos.mFontSizeTitle = 16.0f;
    MidiAssignmentResultList list("list", infos, nullptr, &mManager, &mParams, {});
    list.setBounds(0, 0, 400, 200);
    list.InitAfterBuild();
    mManager.UseAssignments({{74, 0, 100}});
    mManager.NotifyConfigChanged();
    ASSERT_EQ(list.GetNumRows(), 1);
    EXPECT_FLOAT_EQ(list.GetRows()[0].ccSelector->GetTextPart().GetFontSize(), 16.0f);
    EXPECT_FLOAT_EQ(list.GetRows()[0].minSlider->GetTextPart().GetFontSize(), 10.0f);
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// The row that gives up the new parameter goes: the selection still names the rows the user sees
// selected, so the next Delete removes only the changed assignment.
TEST_F(MidiAssignmentChangeParameter, TheSelectionFollowsTheRowsWhenTheHolderRowGoes)
{
    mManager.UseAssignments({{1, 0, 100}, {2, 0, 101}, {3, 0, 102}, {4, 0, 103}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    OpenChangeParameter(*list, 2); // CC 3, P102
    mMenus.Answer(1);              // P100, held by the CC 1 row
    EXPECT_EQ(HolderOf(3), 100u);
    std::vector<int32_t> selectedCCs;
    for (const int32_t row : list->GetSelection())
        selectedCCs.push_back(list->GetRows()[static_cast<size_t>(row)].cc);
    EXPECT_EQ(selectedCCs, (std::vector<int32_t>{3}));

    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(HolderOf(3), JuceVelmoraLib::kNoMidiParamId);
    EXPECT_EQ(HolderOf(2), 101u);
    EXPECT_EQ(HolderOf(4), 103u) << "an assignment the user never selected";
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// A new learn target drops the former target's row; rows selected below it keep their selection
// where they moved, so the next Delete removes what the user selected and nothing else.
TEST_F(MidiAssignmentLists, ANewLearnTargetKeepsTheSelectedRowsWhereTheyMoved)
{
    mManager.UseAssignments({{1, 0, 100}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    mManager.SetParamIdSelectedForMidiCCAssignment(101, false); // the target's row, without a controller
    mManager.SetMIDICCAssigned(102, 5, 0, false, true);         // assignments arriving meanwhile
    mManager.SetMIDICCAssigned(103, 6, 0, false, true);
    ASSERT_EQ(Column(*list, 2), (std::vector<std::string>{"P100", "P101", "P102", "P103"}));
    list->SetSelectedRows({0, 2}, false); // CC 1 and CC 5

    mManager.SetParamIdSelectedForMidiCCAssignment(104, false);
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P100", "P102", "P103", "P104"}));
    EXPECT_EQ(list->GetSelection(), (std::vector<int32_t>{0, 1, 3}));

    mManager.mCalls.clear();
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(Column(*list, 2), (std::vector<std::string>{"P103"}));
    EXPECT_NE(mManager.GetCurrentMidiConfig(false).FindCC(6, 0), nullptr) << "CC 6 was never selected";
}

} // namespace
} // namespace Velmora

namespace Velmora {
namespace {

// Cutoff (P100) on CC 21, kept non-exclusive when CC 23 came; Resonance is P101.
void UseTwoControlsOfCutoff(Testing::RecordingMidiManager& ioManager,
                            const std::vector<std::tuple<int, uint32_t, bool>>& inMore = {})
{
    JuceVelmoraLib::MidiConfig live = Testing::MakeConfig("Live", false, {});
    live.AssignCC(21, 0, 100, false, false);
    live.FindCC(21, 0)->mNonExclusive = true;
    live.AssignCC(23, 0, 100, false, false);
    for (const auto& [cc, param, nonExclusive] : inMore)
    {
        live.AssignCC(cc, 0, param, false, false);
        live.FindCC(cc, 0)->mNonExclusive = nonExclusive;
    }
    ioManager.StoreMidiConfig({"Live", false}, live, false);
    ioManager.SetCurrentMidiConfigName({"Live", false});
}

// Typing another CC into one of Cutoff's two rows moves that control alone: the other still drives
// Cutoff, and a holder of the typed CC keeps its own other control.
TEST_F(MidiAssignmentLists, EditingOneOfAParametersTwoRowsKeepsTheOther)
{
    UseTwoControlsOfCutoff(mManager, {{24, 101, true}, {25, 101, false}});
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    ASSERT_EQ(list->GetRows()[0].cc, 21);
    auto& cell = *list->GetRows()[0].ccSelector;
    cell.GetEditor().setText("24");
    cell.textEditorReturnKeyPressed(cell.GetEditor());
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);

    EXPECT_EQ(mManager.FindAssignmentByCC(23, 0, false).mParamId, 100u) << "CC 23 still moves Cutoff";
    EXPECT_EQ(mManager.FindAssignmentByCC(24, 0, false).mParamId, 100u);
    EXPECT_NE(mManager.FindAssignmentByCC(21, 0, false).mParamId, 100u);
    EXPECT_EQ(mManager.FindAssignmentByCC(25, 0, false).mParamId, 101u) << "Resonance keeps CC 25";
    const auto* moved = mManager.GetCurrentMidiConfig(false).FindCC(24, 0);
    const auto* other = mManager.GetCurrentMidiConfig(false).FindCC(23, 0);
    ASSERT_TRUE(moved != nullptr && other != nullptr);
    EXPECT_TRUE(moved->mNonExclusive) << "the row keeps its flag";
    EXPECT_FALSE(other->mNonExclusive);

    mManager.NotifyConfigChanged();
    std::vector<std::pair<int32_t, std::string>> rows;
    for (int32_t row = 0; row < list->GetNumRows(); ++row)
        if (const auto& rebuilt = list->GetRows()[static_cast<size_t>(row)];
            rebuilt.paramId == 100 || rebuilt.paramId == 101)
            rows.emplace_back(rebuilt.cc, list->GetCellText(row, 2));
    EXPECT_EQ(rows, (std::vector<std::pair<int32_t, std::string>>{{23, "P100"}, {24, "P100"}, {25, "P101"}}));
}

// "Change Parameter" on one of Cutoff's two rows gives that control alone to Resonance.
TEST_F(MidiAssignmentChangeParameter, RetargetingOneOfAParametersTwoRowsKeepsTheOther)
{
    UseTwoControlsOfCutoff(mManager);
    auto list = MakeList();
    mManager.NotifyConfigChanged();
    ASSERT_EQ(Rows(*list), (std::vector<std::pair<int32_t, std::string>>{{21, "P100"}, {23, "P100"}}));
    OpenChangeParameter(*list, 0);
    mMenus.Answer(2); // P101
    list->timerCallback(MidiAssignmentResultList::kDeferredUpdateTimer);

    EXPECT_EQ(HolderOf(21), 101u);
    EXPECT_EQ(HolderOf(23), 100u) << "CC 23 still moves Cutoff";
    EXPECT_EQ(Rows(*list), (std::vector<std::pair<int32_t, std::string>>{{-1, "P100"}, {23, "P100"}, {21, "P101"}}));
}

} // namespace
} // namespace Velmora
