// Browsing and part services for a hardware controller: steps, clamps, served sources, spoken
// feedback and the hardware-controller manager's factory.

#include "HardwareReactionsFixture.h"

#include "Midi/Controllers/SVN3Browser.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9385;

std::vector<TestParam> BrowsingParams()
{
    return {
        TestParam::Internal("Slot1_MidiChannel").Items(17).Default(0.0f),
        // A single channel: every step lands on it.
        TestParam::Internal("Slot2_MidiChannel").Items(1).Default(0.0f),
        TestParam::Internal("Slot1_Transpose").Default(0.5f),
        TestParam::Internal("Slot2_TransposeOctave").ItemTexts({"-2", "-1", "0", "+1", "+2"}).Default(0.5f),
        TestParam::Internal("MapControllerTab").Default(0.0f),
        TestParam::Internal("Hardware Display").Default(ParamValue(nullptr, 8)),
        TestParam::Internal("HardwareUndoLEDControl").Items(3).Default(0.0f),
        TestParam::Internal("HardwareRedoLEDControl").Items(3).Default(0.0f),
    };
}

class HardwareBrowsing : public HardwareReactionsFixture
{
protected:
    HardwareBrowsing() : HardwareReactionsFixture(kInstrument, BrowsingParams()) {}
};

TEST_F(HardwareBrowsing, AStepOfZeroRecordsNothingAndChangesNothing)
{
    mController->BrowseFilterFromHardware(0, true);
    mController->GetHardwareBrowsing().BrowsePreset(0);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(mSpoken.empty());
    // Only the preset step lets a browser view that is not on screen catch up.
    EXPECT_EQ(mLog, (std::vector<std::string>{"RefreshHiddenView"}));

    mController->BrowseFilterFromHardware(-2, false);
    EXPECT_EQ(mLog, (std::vector<std::string>{"RefreshHiddenView", "HW/Browse Filter", "BrowseTurn -2",
                                              "RefreshHiddenView"}));
}

TEST_F(HardwareBrowsing, ChannelStepsAreHeldToTheChannelList)
{
    struct Case
    {
        int32_t mPart;
        int32_t mSteps;
        float mExpected;
    };
    const std::vector<Case> cases = {
        {1, 3, 3.0f / 16.0f}, {1, 20, 1.0f}, {1, -1, 15.0f / 16.0f}, {1, -40, 0.0f}, {2, 5, 0.0f}, {2, -5, 0.0f},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.mPart) + " " + std::to_string(entry.mSteps));
        mController->GetHardwareBrowsing().IncrementPartMidiChannel(entry.mPart, entry.mSteps);
        EXPECT_FLOAT_EQ(Value(entry.mPart == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel"), entry.mExpected);
    }
    // Other parts have no channel.
    EXPECT_NO_THROW(mController->GetHardwareBrowsing().IncrementPartMidiChannel(0, 1));
    EXPECT_NO_THROW(mController->GetHardwareBrowsing().IncrementPartMidiChannel(3, 1));
}

TEST_F(HardwareBrowsing, BrowsingButtonsServeSourcesZeroFiveAndEleven)
{
    for (uint32_t source = 0; source <= 13; ++source)
    {
        SCOPED_TRACE(source);
        const bool served = source == 0 || source == 5 || source == 11;
        EXPECT_EQ(mController->IgnoresHardwareSource(source), !served);
    }
    // The browser's own views take over a source while they show.
    mBrowser->mIgnoredSource = 5;
    EXPECT_TRUE(mController->IgnoresHardwareSource(5));
}

TEST_F(HardwareBrowsing, ThePrefixIsSpokenOnceForARunOfPresetSteps)
{
    mBrowser->mNames = {"Warm Pad", "Glass Keys", "", "Bass"};
    for (int32_t steps : {1, 1, 1, -1})
        mController->GetHardwareBrowsing().BrowsePreset(steps);
    EXPECT_EQ(mSpoken, (std::vector<std::string>{"Browsing presets, Warm Pad", "Glass Keys", "Bass"}));
    EXPECT_EQ(Events(), std::vector<std::string>(4, "HW/Browse Preset"));

    // Loading says so; a release after a consumed long press loads nothing and clears the flag.
    mController->GetHardwareBrowsing().ValidatePreset(true);
    mController->GetHardwareBrowsing().ValidatePreset(false);
    EXPECT_EQ(mSpoken.back(), "Load Bass");
    mController->GetHardwareBrowsing().ValidatePreset(true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return mController->GetHardwareBrowsing().IsValidateLongPressConsumed(); },
                                  std::chrono::seconds(3)));
    mLog.clear();
    mController->GetHardwareBrowsing().ValidatePreset(false);
    EXPECT_TRUE(mLog.empty());
    EXPECT_FALSE(mController->GetHardwareBrowsing().IsValidateLongPressConsumed());
}

TEST_F(HardwareBrowsing, ALongPressOfTheFilterButtonLeavesTheNextPresetLoadAlone)
{
    HardwareBrowsingServices& browsing = mController->GetHardwareBrowsing();
    mBrowser->mNames = {"Bass"};
    browsing.BrowsePreset(1);
    browsing.ValidateFilter(true);
    ASSERT_TRUE(PumpMessagesUntil([&] { return browsing.IsValidateLongPressConsumed(); }, std::chrono::seconds(3)));
    browsing.ValidateFilter(false);
    EXPECT_EQ(Events().back(), "HW/Validate Filter");

    // A short press of the preset button loads the highlighted preset.
    browsing.ValidatePreset(true);
    browsing.ValidatePreset(false);
    EXPECT_EQ(Events().back(), "HW/Validate Preset");
    EXPECT_EQ(mLog.back(), "Load Bass");
    EXPECT_EQ(mSpoken.back(), "Load Bass");
}

TEST_F(HardwareBrowsing, WithoutAPresetManagerTheBrowsingStepsDoNothing)
{
    mController->SetPresetManager(nullptr);
    HardwareBrowsingServices& browsing = mController->GetHardwareBrowsing();
    mController->BrowseFilterFromHardware(1, true);
    browsing.ValidateFilter(false);
    browsing.BrowsePreset(1);
    browsing.ValidatePreset(false);
    // The previous and next buttons' display step.
    browsing.ShowBrowserStep(0, 4);
    browsing.CycleControlledPart();
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(mSpoken.empty());
    EXPECT_EQ(browsing.GetHardwarePart(), 0);
    // The fixed table of served sources still answers.
    EXPECT_FALSE(mController->IgnoresHardwareSource(5));
    EXPECT_TRUE(mController->IgnoresHardwareSource(3));
}

TEST_F(HardwareBrowsing, WithoutABrowserControllerTheBrowsingStepsThrowItsText)
{
    mPresets->SetPresetBrowserController(nullptr);
    mBrowser = nullptr;
    HardwareBrowsingServices& browsing = mController->GetHardwareBrowsing();
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"filter step", [&] { mController->BrowseFilterFromHardware(1, true); }},
        {"filter release", [&] { browsing.ValidateFilter(false); }},
        {"preset step", [&] { browsing.BrowsePreset(1); }},
        {"preset release", [&] { browsing.ValidatePreset(false); }},
        {"display step", [&] { browsing.ShowBrowserStep(0, 4); }},
        {"source test", [&] { mController->IgnoresHardwareSource(0); }},
    };
    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE(name);
        try
        {
            step();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
        }
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(HardwareBrowsing, TransposeWithoutItemsShowsNothing)
{
    mController->GetHardwareBrowsing().IncrementPartTranspose(1, 1, true);
    EXPECT_TRUE(mSpoken.empty());
    EXPECT_GT(Value("Slot1_Transpose"), 0.5f);
}

TEST_F(HardwareBrowsing, AnOctaveStepSaysThePartAndTheItemItLandsOn)
{
    HardwareBrowsingServices& browsing = mController->GetHardwareBrowsing();
    for (int32_t step = 0; step < 3; ++step)
        browsing.IncrementPartTranspose(2, 1, false);
    // Any part but the first is the second part's setting; the number said is the one asked for.
    browsing.IncrementPartTranspose(7, -1, false);
    EXPECT_EQ(mSpoken, (std::vector<std::string>{"Octave Part 2 +1", "Octave Part 2 +2", "Octave Part 2 +2",
                                                 "Octave Part 7 +1"}));
}

TEST_F(HardwareBrowsing, ThePartButtonCyclesThePartsOfASinglePreset)
{
    for (int32_t expected : {1, 2, 0, 1})
    {
        mController->GetHardwareBrowsing().CycleControlledPart();
        EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), expected);
    }
}

// The compact third-generation controller, whatever its description says.
class CompactHardware : public OutputHWManager
{
public:
    using OutputHWManager::OutputHWManager;
    bool IsSorVikNanoMk3() const override { return true; }
};

TEST_F(HardwareBrowsing, TheCompactControllerFollowsThePartButtonUnlessItIsChoosingAPart)
{
    mController->SetOutputHWManager(std::make_unique<CompactHardware>(mController->GetHardwareHost()));
    SVN3Browser& states = mController->GetOutputHWManager()->GetSVN3Browser();
    mController->GetHardwareBrowsing().CycleControlledPart();
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 1);
    EXPECT_EQ(mController->GetOutputHWManager()->GetRowKind(), SVN3Browser::kControllingPart);
    mController->GetHardwareBrowsing().CycleControlledPart();
    mController->GetHardwareBrowsing().CycleControlledPart();
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 0);
    EXPECT_EQ(mController->GetOutputHWManager()->GetRowKind(), SVN3Browser::kBrowsingPresets);

    // While it chooses the part a preset goes into, the part still cycles but the screen stays.
    states.GoTo(SVN3Browser::kAddingOrReplacingPart);
    mController->GetHardwareBrowsing().CycleControlledPart();
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 1);
    EXPECT_EQ(mController->GetOutputHWManager()->GetRowKind(), SVN3Browser::kAddingOrReplacingPart);
}

TEST_F(HardwareBrowsing, AHeldPartButtonCyclesOnceAndItsReleaseDoesNotCycleAgain)
{
    const auto press = [&](float inValue)
    { mController->ParamChanged(Id("MapControllerTab"), ParamValue(inValue), ChangeSource::kMidiCcAfterTakeover); };
    press(1.0f);
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return mController->GetHardwareBrowsing().GetHardwarePart() == 1; },
                                  std::chrono::seconds(3)));
    press(0.0f);
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 1);
    // A short press cycles on its release.
    press(1.0f);
    press(0.0f);
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 2);
    // Other sources do not press the button.
    mController->ParamChanged(Id("MapControllerTab"), ParamValue(0.0f), ChangeSource::kController);
    EXPECT_EQ(mController->GetHardwareBrowsing().GetHardwarePart(), 2);
}

// Counts the undo notices it hears, and says when it goes.
class CountingHardware : public OutputHWManager
{
public:
    CountingHardware(IHardwareControllerHost* inHost, int& ioNotices, bool& outDestroyed)
        : OutputHWManager(inHost), mNotices(ioNotices), mDestroyed(outDestroyed)
    {
    }
    ~CountingHardware() override { mDestroyed = true; }
    void UpdateUndoRedoLEDs() override { ++mNotices; }

private:
    int& mNotices;
    bool& mDestroyed;
};

TEST_F(HardwareBrowsing, AReplacedHardwareManagerLeavesTheUndoListenersBeforeItGoes)
{
    int first = 0;
    int second = 0;
    bool firstGone = false;
    bool secondGone = false;
    mController->SetOutputHWManager(
        std::make_unique<CountingHardware>(mController->GetHardwareHost(), first, firstGone));
    EXPECT_EQ(first, 1);
    mController->SetOutputHWManager(
        std::make_unique<CountingHardware>(mController->GetHardwareHost(), second, secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(second, 1);
    // Only the current manager hears the history; the destroyed one is not called (the sanitizer
    // would catch it).
    mController->GetUndoSystem().AddChange([] { return true; }, [] { return true; }, "step");
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, 1);
    mController->SetOutputHWManager(nullptr);
    EXPECT_TRUE(secondGone);
}

TEST_F(HardwareBrowsing, TheHardwareFactoryStoresItsManagerAndShowsTheUndoHistory)
{
    mController->GetUndoSystem().AddChange([] { return true; }, [] { return true; }, "step");
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo());
    mController->CreateOutputHWManager();
    const OutputHWManager* first = mController->GetOutputHWManager();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(Value("HardwareUndoLEDControl"), 0.5f);
    EXPECT_FLOAT_EQ(Value("HardwareRedoLEDControl"), 0.0f);

    // A second call replaces the manager; the new one shows the history again at once.
    Set("HardwareUndoLEDControl", 0.0f);
    mController->CreateOutputHWManager();
    EXPECT_NE(mController->GetOutputHWManager(), nullptr);
    EXPECT_FLOAT_EQ(Value("HardwareUndoLEDControl"), 0.5f);

    // Only the current manager hears the history (a destroyed one would trip the sanitizer).
    mController->GetUndoSystem().Undo();
    ASSERT_TRUE(
        PumpMessagesUntil([&] { return !mController->GetUndoSystem().IsUndoingOrRedoing(); }, std::chrono::seconds(3)));
    EXPECT_FLOAT_EQ(Value("HardwareUndoLEDControl"), 0.0f);
    EXPECT_FLOAT_EQ(Value("HardwareRedoLEDControl"), 0.5f);
}

TEST_F(HardwareBrowsing, TheMidiOutputFactoryStoresItsManager)
{
    mController->CreateOutputMidiManager();
    const OutputMidiManager* first = mController->GetMidiOutputManager();
    ASSERT_NE(first, nullptr);
    mController->CreateOutputMidiManager();
    EXPECT_NE(mController->GetMidiOutputManager(), nullptr);
    mController->SetMidiOutputManager(nullptr);
}

TEST_F(HardwareBrowsing, HardwareTextIsKeptWholeAndCutToTheDisplayParameter)
{
    // Without a hardware-controller manager nothing is shown.
    mController->ShowHardwareText("Nothing");
    EXPECT_EQ(mController->GetParamBytes(Id("Hardware Display")), std::string(8, '\0'));

    mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
    mController->ShowHardwareText("Part 1 & 2 : On");
    EXPECT_EQ(mController->GetParamBytes(Id("Hardware Display")), std::string("Part 1 &"));
    const std::vector<uint8_t>& kept = mController->GetOutputHWManager()->GetLastDisplayText();
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "Part 1 & 2 : On");
    EXPECT_FALSE(mController->IsEffectProduct());
}

} // namespace
