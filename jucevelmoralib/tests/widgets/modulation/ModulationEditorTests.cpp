// The modulation editor base (counts, owner protocol, hover timers, "OwnerChanged"), the drag
// container, and the slot and matrix parameter controllers.

#include "jucevelmoralib/tests/widgets/modulation/ModulationTestSupport.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ThrownText.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::DeclarativeUI;
using namespace Velmora::JuceVelmoraLib;
using Testing::ThrownText;

namespace {

class CountingEditor : public IModulationEditor
{
public:
    using IModulationEditor::IModulationEditor;
    void Refresh() override
    {
        refreshedFor.push_back(mOwnerIndex);
        Show();
    }
    std::vector<uint32_t> refreshedFor;
};

class EditorBase : public Testing::ModulationFixture
{
protected:
    CountingEditor& Make(const std::string& inAttributes = "")
    {
        documents.push_back(
            std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString("<editor " + inAttributes + "/>")));
        editor = std::make_unique<CountingEditor>(*documents.back()->GetFirstElement(), "Ed", Shared());
        root.addChildComponent(*editor);
        editor->setBounds(10, 100, 50, 40);
        return *editor;
    }
    juce::MouseEvent ExitAt(juce::Point<int> inInParent)
    {
        return Testing::MakeMouseEvent(*editor, (inInParent - editor->getPosition()).toFloat());
    }

    std::unique_ptr<CountingEditor> editor;
    Testing::StubOwner a{3, {100, 40, 30, 30}};
    Testing::StubOwner b{5, {200, 40, 30, 30}};
};

TEST_F(EditorBase, AbsentCountsAreMinusOneAndTheLimitFollowsTheSources)
{
    auto& none = Make();
    EXPECT_EQ(none.mNbSrc, -1);
    EXPECT_EQ(none.mSrcLimit, -1);
    EXPECT_EQ(none.mNbDest, -1);
    EXPECT_EQ(CountOf(none.mSrcLimit), 0u);
    auto& eight = Make(R"(nb-src="8" nb-dest="2*3")");
    EXPECT_EQ(eight.mSrcLimit, 8);
    EXPECT_EQ(eight.mNbDest, 6);
    EXPECT_EQ(Make(R"(nb-src="8" src-limit="3")").mSrcLimit, 3);
}

// The counts are 32-bit: a source editor may show more sources and slots than a drag source can name;
// only a slot count beyond the signed count it is kept in is refused.
TEST_F(EditorBase, CountsTakeAnyThirtyTwoBitValue)
{
    auto& most = Make(R"(nb-src="300" src-limit="2147483647" nb-dest="100000")");
    EXPECT_EQ(most.mNbSrc, 300);
    EXPECT_EQ(most.mSrcLimit, 2147483647);
    EXPECT_EQ(most.mNbDest, 100000);
    EXPECT_EQ(Make(R"(nb-src="257")").mSrcLimit, 257);
    EXPECT_EQ(Testing::ThrownText([&] { Make(R"(src-limit="2147483648")"); }),
              "attribute src-limit: 2147483648 is beyond the limit of 2147483647");
}

TEST_F(EditorBase, LeavingBackOntoTheOwnerKeepsTheEditorOpen)
{
    auto& ed = Make();
    ed.OwnerEntered(a);
    EXPECT_TRUE(ed.isTimerRunning(IModulationEditor::kShowTimer));
    a.over = true;
    ed.timerCallback(IModulationEditor::kShowTimer);
    EXPECT_FALSE(ed.isTimerRunning(IModulationEditor::kShowTimer));
    ASSERT_TRUE(ed.isVisible());
    EXPECT_EQ(ed.refreshedFor, std::vector<uint32_t>{3});

    ed.OnMouseEnterGroup(ExitAt({20, 110}));
    EXPECT_TRUE(ed.IsMouseOver());
    // Into the owner's rectangle (in the parent's coordinates).
    ed.OnMouseExitGroup(ExitAt({105, 45}));
    EXPECT_FALSE(ed.IsMouseOver());
    EXPECT_FALSE(ed.isTimerRunning(IModulationEditor::kHideTimer));
    EXPECT_TRUE(ed.isVisible());
}

TEST_F(EditorBase, LeavingElsewhereHidesUnlessHoveredAgain)
{
    auto& ed = Make();
    ed.OwnerEntered(a);
    a.over = true;
    ed.timerCallback(IModulationEditor::kShowTimer);
    a.over = false;

    // A pending show is cancelled by the exit.
    ed.OwnerEntered(a);
    ed.OnMouseEnterGroup(ExitAt({20, 110}));
    ed.OnMouseExitGroup(ExitAt({300, 280}));
    EXPECT_FALSE(ed.isTimerRunning(IModulationEditor::kShowTimer));
    EXPECT_TRUE(ed.isTimerRunning(IModulationEditor::kHideTimer));
    // Hovered again before the delay: stays.
    ed.OnMouseEnterGroup(ExitAt({20, 110}));
    ed.timerCallback(IModulationEditor::kHideTimer);
    EXPECT_TRUE(ed.isVisible());

    ed.OnMouseExitGroup(ExitAt({300, 280}));
    ed.timerCallback(IModulationEditor::kHideTimer);
    EXPECT_FALSE(ed.isVisible());
    EXPECT_FALSE(ed.isTimerRunning(IModulationEditor::kHideTimer));
}

TEST_F(EditorBase, ShowTimerWithNothingHoveredShowsNothing)
{
    auto& ed = Make();
    ed.OwnerEntered(a);
    ed.timerCallback(IModulationEditor::kShowTimer);
    EXPECT_TRUE(ed.refreshedFor.empty());
    EXPECT_FALSE(ed.isVisible());
}

TEST_F(EditorBase, ANewOwnerHidesEmitsOnceAndRefreshesLater)
{
    auto& ed = Make();
    // Nothing is connected yet: the signal does not exist and nothing is emitted.
    ed.OwnerEntered(a);
    a.over = true;
    ed.timerCallback(IModulationEditor::kShowTimer);
    Record(ed, "OwnerChanged");
    ed.OwnerEntered(a);
    EXPECT_TRUE(TakeEmitted().empty());
    ASSERT_TRUE(ed.isVisible());

    a.over = false;
    ed.OwnerLeft();
    ed.OwnerEntered(b);
    EXPECT_FALSE(ed.isVisible());
    EXPECT_EQ(TakeEmitted(), std::vector<std::string>{"OwnerChanged()"});
    EXPECT_EQ(ed.mOwnerIndex, 5u);
    EXPECT_EQ(ed.mOwnerBounds, b.bounds);
    EXPECT_FALSE(ed.isTimerRunning(IModulationEditor::kHideTimer));
    b.over = true;
    ed.timerCallback(IModulationEditor::kShowTimer);
    EXPECT_EQ(ed.refreshedFor, (std::vector<uint32_t>{3, 5}));
    EXPECT_TRUE(ed.isVisible());
}

TEST_F(EditorBase, OwnerChangedAskedTwiceKeepsOneSignal)
{
    auto& ed = Make();
    SignalInfo first;
    SignalInfo second;
    ASSERT_TRUE(ed.GetSignal("OwnerChanged", first));
    EXPECT_TRUE(ed.RegisterSignalImpl("OwnerChanged"));
    ASSERT_TRUE(ed.GetSignal("OwnerChanged", second));
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void()>*>(first.value),
              boost::any_cast<boost::signals2::signal<void()>*>(second.value));
    Record(ed, "OwnerChanged");
    ed.OwnerEntered(a);
    EXPECT_EQ(TakeEmitted().size(), 1u);
}

TEST_F(EditorBase, AFailingRefreshIsLoggedAtTheTimer)
{
    class FailingEditor : public IModulationEditor
    {
    public:
        using IModulationEditor::IModulationEditor;
        void Refresh() override { throw CException("no parameters", "Refresh", 1); }
    };
    Testing::LogCapture log;
    documents.push_back(std::make_unique<xml_tools::XmlDocumentHolder>(xml_tools::ParseString("<editor/>")));
    FailingEditor failing(*documents.back()->GetFirstElement(), "Failing", Shared());
    failing.OwnerEntered(a);
    a.over = true;
    EXPECT_NO_THROW(failing.timerCallback(IModulationEditor::kShowTimer));
    EXPECT_TRUE(log.Contains("[Failing] timer failed: no parameters"));
    EXPECT_FALSE(failing.isTimerRunning(IModulationEditor::kShowTimer));
}

TEST_F(EditorBase, TheContainerEndsOnlyModulationDrags)
{
    DraggableModulationContainer container("Box");
    Testing::FakeDragSource source(2);
    juce::Component other;
    container.dragOperationEnded(Testing::DragOf(other));
    container.dragOperationEnded(Testing::DragOf(source));
    EXPECT_EQ(source.mEnded, 1);
}

// ---- Parameter controllers ----

SParameterAttribute Declared(size_t inCount, uint32_t inFirstId, const std::vector<std::string>& inNames)
{
    SParameterAttribute declared;
    for (size_t i = 0; i < inCount; ++i)
    {
        declared.mParamIds.push_back(inFirstId + 10 * static_cast<uint32_t>(i));
        declared.mParamNames.push_back(inNames[i]);
    }
    return declared;
}

const std::vector<std::string> kSixNames{"dest0-amount-first", "dest0-src-first",    "dest1-amount-first",
                                         "dest1-src-first",    "dest2-amount-first", "dest2-src-first"};
const std::vector<std::string> kElevenNames{"src0-activated",  "src1-activated",        "dest0-amount-first",
                                            "dest0-src-first", "dest0-activated-first", "dest1-amount-first",
                                            "dest1-src-first", "dest1-activated-first", "dest2-amount-first",
                                            "dest2-src-first", "dest2-activated-first"};

TEST(ModulationSlotsParamController, LayoutWithoutActivation)
{
    Testing::FakeParameterGenerator generator;
    ModulationSlotsParamController controller(&generator, nullptr, Declared(6, 100, kSixNames), 3, 2, 4);
    EXPECT_FALSE(controller.HasActivationParams());
    EXPECT_EQ(controller.GetParamIdList().size(), 24u);
    EXPECT_EQ(controller.Position(2, 1, 0), 14u);
    // Destination 1's first-slot amount is the third declaration (id 120): slot 2 is +2.
    EXPECT_EQ(controller.GetAmountParamId(2, 1), 122u);
    EXPECT_EQ(controller.GetSourceParamId(3, 2), 153u);
    EXPECT_EQ(controller.GetActivationParamId(1, 0), ModulationSlotsParamController::kNoParam);
    EXPECT_EQ(controller.GetSourceActivationParamId(0), ModulationSlotsParamController::kNoParam);
}

TEST(ModulationSlotsParamController, LayoutWithActivation)
{
    Testing::FakeParameterGenerator generator;
    ModulationSlotsParamController controller(&generator, nullptr, Declared(11, 100, kElevenNames), 3, 2, 4);
    ASSERT_TRUE(controller.HasActivationParams());
    EXPECT_EQ(controller.GetParamIdList().size(), 38u);
    EXPECT_EQ(controller.Position(1, 0, 2), 13u);
    // The first-slot activation of destination 0 is the fifth declaration (id 140).
    EXPECT_EQ(controller.GetActivationParamId(1, 0), 141u);
    EXPECT_EQ(controller.GetSourceActivationParamId(1), 110u);
    EXPECT_EQ(controller.GetSourceActivationParamId(2), ModulationSlotsParamController::kNoParam);
}

TEST(ModulationSlotsParamController, RefusesOtherDeclarationCounts)
{
    Testing::FakeParameterGenerator generator;
    auto names = kSixNames;
    names.push_back("src0-activated");
    EXPECT_EQ(
        ThrownText([&] { ModulationSlotsParamController(&generator, nullptr, Declared(7, 100, names), 3, 2, 4); }),
        "[ModulationSlotsParamController] Must declare 6 or  11 param ids");
    // A name declared twice leaves a required position unresolved.
    auto twice = kSixNames;
    twice[5] = "dest2-amount-first";
    EXPECT_EQ(
        ThrownText([&] { ModulationSlotsParamController(&generator, nullptr, Declared(6, 100, twice), 3, 2, 1); }),
        ": Missing required parameter .");
}

TEST(ModulationSlotsParamController, AbsentCountsComeFromTheDeclaration)
{
    Testing::FakeParameterGenerator generator;
    ModulationSlotsParamController controller(&generator, nullptr, Declared(11, 100, kElevenNames), -1, -1, -1);
    EXPECT_EQ(controller.DestCount(), 3u);
    EXPECT_EQ(controller.SrcCount(), 2u);
    EXPECT_EQ(controller.SlotCount(), 1u);
    EXPECT_TRUE(controller.HasActivationParams());
}

TEST(ModulationSlotsParamController, AssignmentsSkipEmptyAndNeutralSlots)
{
    Testing::FakeParameterGenerator generator;
    ModulationSlotsParamController controller(&generator, nullptr, Declared(6, 100, kSixNames), 3, 2, 2);
    auto& params = generator.mParams;
    // Destination 0: slot 0 source 1 with an amount, slot 1 source 0 at exactly 0.5.
    params[100] = Testing::FakeParameter("a", {}, 0.7f);
    params[110] = Testing::FakeParameter("s", {"none", "A", "B"}, 1.0f, 0.0f, 0, 2);
    params[101] = Testing::FakeParameter("a", {}, 0.5f);
    params[111] = Testing::FakeParameter("s", {"none", "A", "B"}, 0.5f, 0.0f, 0, 1);
    // Destination 2: slot 1 with no source but an amount.
    params[141] = Testing::FakeParameter("a", {}, 0.2f);
    params[151] = Testing::FakeParameter("s", {"none", "A", "B"});
    // Destination 1: slot 1 source 0.
    params[121] = Testing::FakeParameter("a", {}, 0.1f);
    params[131] = Testing::FakeParameter("s", {"none", "A", "B"}, 0.5f, 0.0f, 0, 1);
    controller.CollectAssignments();
    const auto& found = controller.GetAssignments();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ((std::tuple(found[0].mSource, found[0].mDest, found[0].mSlot)), std::tuple(1, 0, 0));
    EXPECT_EQ((std::tuple(found[1].mSource, found[1].mDest, found[1].mSlot)), std::tuple(0, 1, 1));
}

TEST(ModulationMatrixParamController, CellsAndRanges)
{
    Testing::LogCapture log;
    Testing::FakeParameterGenerator generator;
    ModulationMatrixParamController controller(&generator, nullptr, Declared(1, 1000, {"first-amount"}), 3, 4);
    EXPECT_EQ(controller.GetAmountParamId(1, 2), 1009u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(controller.GetAmountParamId(4, 0), IViewControlled::kNoParamId);
    EXPECT_TRUE(log.Contains("ModulationMatrixParamController: out of range src index."));
    EXPECT_EQ(controller.GetAmountParamId(0, 3), IViewControlled::kNoParamId);
    EXPECT_TRUE(log.Contains("ModulationMatrixParamController: out of range dest index."));
    log.Clear();
    // Not declared: silently none.
    EXPECT_EQ(controller.GetActivationParamId(1, 1), IViewControlled::kNoParamId);
    EXPECT_EQ(controller.GetSourceActivationParamId(1), IViewControlled::kNoParamId);
    EXPECT_TRUE(log.Lines().empty());
    generator.mParams[1009] = Testing::FakeParameter("cell", {}, 0.8f);
    EXPECT_FLOAT_EQ(controller.ReadAmount(1009), 0.8f);
    EXPECT_EQ(controller.GetParamIdList()[ModulationMatrixParamController::kParamGetter], 1009u);
    EXPECT_TRUE(std::isnan(controller.ReadAmount(IViewControlled::kNoParamId)));
}

class PresetLoadingMatrix : public ModulationMatrixParamController
{
public:
    using ModulationMatrixParamController::ModulationMatrixParamController;
    void OnPresetLoadingChanged(bool inLoading) override { calls.push_back(inLoading); }
    std::vector<bool> calls;
};

TEST(ModulationMatrixParamController, PresetLoadingChangesReachTheHook)
{
    Testing::FakeParameterGenerator generator;
    PresetLoadingMatrix controller(&generator, nullptr, Declared(2, 1000, {"first-amount", "preset-loading"}), 3, 4);
    generator.mParams[1010] = Testing::FakeParameter("loading", {}, 1.0f);
    controller.UpdateFromParam(1010);
    generator.mParams[1010].mValue = 0.5f;
    controller.UpdateFromParam(1010);
    controller.UpdateFromParam(1000);
    EXPECT_EQ(controller.calls, (std::vector<bool>{true, false}));
}

TEST(ModulationMatrixParamController, AbsentDestinationCountFromTheNames)
{
    Testing::FakeParameterGenerator generator;
    generator.mParams[1010] = Testing::FakeParameter("names", {"Cutoff", "Pitch", "Pan"});
    ModulationMatrixParamController controller(&generator, nullptr, Declared(2, 1000, {"first-amount", "dest-names"}),
                                               -1, 2);
    EXPECT_EQ(controller.DestCount(), 3u);
    EXPECT_EQ(controller.GetAmountParamId(1, 2), 1005u);
}

} // namespace
