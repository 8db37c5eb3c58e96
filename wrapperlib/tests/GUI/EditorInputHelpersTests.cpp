// The editor's input helpers: notes from the computer keyboard, its release of held notes when key
// releases get lost (modal dialogs, popup menus, focus), and the slot view's size polling timers.

#include "../VST3/ControllerTestSupport.h"
#include "../VST3/InstrumentFixture.h"

#include "GUI/ComputerKeyboard.h"
#include "GUI/GlobalMouseHandler.h"
#include "GUI/SizeUpdaterTimer.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kKeyboardInstrument = 9481;
constexpr uint32_t kShortKeyboardInstrument = 9482;
constexpr uint32_t kNoKeyboardInstrument = 9483;
constexpr uint32_t kInstrumentKind = 1;
constexpr uint32_t kEffectKind = 9;

// An instrument whose first internal parameters are the note parameters "KeyboardNote1"...
std::vector<TestParam> NoteParams(int inCount)
{
    std::vector<TestParam> params;
    for (int note = 1; note <= inCount; ++note)
        params.push_back(TestParam::Internal("KeyboardNote" + std::to_string(note)).Default(0.0f));
    return params;
}

// The toolkit's modifier state for one test.
class ScopedModifiers
{
public:
    explicit ScopedModifiers(int inFlags) : mSaved(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(inFlags);
    }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = mSaved; }

private:
    juce::ModifierKeys mSaved;
};

// The keyboard with the keys' up/down state under the test's control.
class TestKeyboard : public ComputerKeyboard
{
public:
    using ComputerKeyboard::ComputerKeyboard;

    // A key-down event for the letter; the key stays down until Lift.
    bool Press(char inLetter, juce::ModifierKeys inModifiers = {})
    {
        mDown.insert(inLetter);
        return HandleKeyPressed(juce::KeyPress(inLetter, inModifiers, 0));
    }
    void Lift(char inLetter)
    {
        LiftWithoutEvent(inLetter);
        ReleaseKeysNoLongerDown();
    }
    // The key goes up and the editor hears nothing of it (a modal dialog took the event).
    void LiftWithoutEvent(char inLetter) { mDown.erase(inLetter); }

protected:
    bool IsKeyDown(int inJuceKeyCode) const override { return mDown.contains(inJuceKeyCode); }

private:
    std::set<int> mDown;
};

struct NoteEdit
{
    int mNote;
    float mValue;
    bool operator==(const NoteEdit&) const = default;
};

void PrintTo(const NoteEdit& inEdit, std::ostream* ioOut)
{
    *ioOut << "{" << inEdit.mNote << ", " << inEdit.mValue << "}";
}

class ComputerKeyboardTest : public testing::Test
{
protected:
    ComputerKeyboardTest()
    {
        DefineInstrument(kKeyboardInstrument, NoteParams(128));
        DefineInstrument(kShortKeyboardInstrument, NoteParams(50));
        DefineInstrument(kNoKeyboardInstrument, {TestParam::Internal("GUI Size").Default(0.0f)});
        mController->mHostName = "Standalone Velmora";
    }

    // Slot 0 gets the instrument; every note parameter it has is recorded.
    void UseInstrument(uint32_t inInstrument)
    {
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inInstrument);
        mFirstNote = mController->GetReservedInstrumentParamId(ReservedInternal::kKeyboardNote1, 0);
        if (!mFirstNote)
            return;
        for (ParamId id = *mFirstNote; id < *mFirstNote + 128; ++id)
        {
            try
            {
                mController->AddParamListener(id, &mListener);
            }
            catch (const std::out_of_range&)
            {
                break;
            }
        }
    }

    // The note edits since the last call.
    std::vector<NoteEdit> TakeEdits()
    {
        std::vector<NoteEdit> edits;
        for (const RecordingParamListener::Change& change : mListener.mChanges)
        {
            EXPECT_EQ(change.mSource, ChangeSource::kController);
            edits.push_back({static_cast<int>(change.mId - *mFirstNote), change.mValue});
        }
        mListener.mChanges.clear();
        return edits;
    }

    static NoteEdit On(int inNote) { return {inNote, ComputerKeyboard::kNoteOnValue}; }
    static NoteEdit Off(int inNote) { return {inNote, 0.0f}; }

    ScopedTestMessageThread mMessageThread;
    // Outlives the controller that holds it.
    RecordingParamListener mListener;
    Steinberg::IPtr<TestController> mController = MakeController();
    std::optional<ParamId> mFirstNote;
};

TEST(ComputerKeyboardKeys, LettersMapToTheirPhysicalKeyCodesInEitherCase)
{
    struct Case
    {
        int mJuceKeyCode;
        int mMacKeyCode;
    };
    for (const Case c : {Case{'A', 0}, Case{'a', 0}, Case{'S', 1}, Case{'w', 13}, Case{'K', 40}, Case{'l', 37},
                         Case{'Z', 6}, Case{'x', 7}, Case{'Q', 12}, Case{'m', 46}, Case{'1', -1}, Case{' ', -1},
                         Case{juce::KeyPress::escapeKey, -1}, Case{juce::KeyPress::F1Key, -1}})
    {
        SCOPED_TRACE(c.mJuceKeyCode);
        EXPECT_EQ(GetMacVirtualKeyCode(c.mJuceKeyCode), c.mMacKeyCode);
    }
}

TEST_F(ComputerKeyboardTest, FifteenKeysPlayOneAndAQuarterOctavesAtVelocity100)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    ASSERT_TRUE(keyboard.IsActive());
    const std::string keys = "awsedftgyhujkol";
    for (size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE(keys[i]);
        EXPECT_TRUE(keyboard.Press(keys[i]));
        EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(48 + static_cast<int>(i))});
    }
    EXPECT_FLOAT_EQ(ComputerKeyboard::kNoteOnValue, 0.78740156f);
    EXPECT_FLOAT_EQ(mController->GetParamInterface(*mFirstNote + 48).GetValue().GetFloat(), 100.0f / 127.0f);
}

TEST_F(ComputerKeyboardTest, OctavesShiftNotesFromTwelveToEightySix)
{
    UseInstrument(kKeyboardInstrument);
    struct Case
    {
        std::string mOctaveKeys;
        char mKey;
        int mNote;
        int mOctave;
    };
    for (const Case& c : {Case{"", 'a', 48, 0}, Case{"zzz", 'a', 12, -3}, Case{"zzzz", 'a', 12, -3},
                          Case{"xx", 'l', 86, 2}, Case{"xxx", 'l', 86, 2}, Case{"xzx", 'k', 72, 1}})
    {
        SCOPED_TRACE(c.mOctaveKeys + c.mKey);
        TestKeyboard keyboard(*mController, kInstrumentKind);
        for (const char octaveKey : c.mOctaveKeys)
            keyboard.Press(octaveKey);
        EXPECT_EQ(keyboard.GetOctave(), c.mOctave);
        EXPECT_TRUE(keyboard.Press(c.mKey));
        EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(c.mNote)});
        keyboard.Lift(c.mKey);
        EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(c.mNote)});
    }
}

TEST_F(ComputerKeyboardTest, OctaveKeyReleasesTheHeldNoteFirstAndIsLeftAloneAtEitherEnd)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    ASSERT_TRUE(keyboard.Press('a'));
    ASSERT_TRUE(keyboard.Press('s'));
    TakeEdits();

    EXPECT_TRUE(keyboard.Press('x'));
    EXPECT_EQ(TakeEdits(), (std::vector<NoteEdit>{Off(48), Off(50)}));
    EXPECT_EQ(keyboard.GetOctave(), 1);
    // A no longer counts as pressed: its release sends nothing, a new press plays the new octave.
    keyboard.Lift('a');
    EXPECT_TRUE(TakeEdits().empty());
    EXPECT_TRUE(keyboard.Press('a'));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(60)});

    EXPECT_TRUE(keyboard.Press('x'));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(60)});
    EXPECT_FALSE(keyboard.Press('x'));
    EXPECT_EQ(keyboard.GetOctave(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(keyboard.Press('z'));
    EXPECT_FALSE(keyboard.Press('z'));
    EXPECT_EQ(keyboard.GetOctave(), -3);
}

TEST_F(ComputerKeyboardTest, RepeatedKeyDownPlaysNoNewNote)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    EXPECT_TRUE(keyboard.Press('a'));
    EXPECT_TRUE(keyboard.Press('a'));
    EXPECT_TRUE(keyboard.Press('A'));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(48)});
    // Keys outside the table are left to the view.
    EXPECT_FALSE(keyboard.Press('q'));
    EXPECT_FALSE(keyboard.HandleKeyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(TakeEdits().empty());
}

TEST_F(ComputerKeyboardTest, SilentInPluginHostsForEffectsAndWhileAModifierIsDown)
{
    UseInstrument(kKeyboardInstrument);
    struct Case
    {
        const char* mName;
        std::string mHost;
        uint32_t mKind;
        int mHeldModifiers;
        int mEventModifiers;
        bool mPlays;
    };
    const Case cases[] = {
        {"stand-alone instrument", "Standalone Velmora", kInstrumentKind, 0, 0, true},
        {"plug-in host", "Some Host", kInstrumentKind, 0, 0, false},
        {"VST2 wrapper", "VST2 Wrapper", kInstrumentKind, 0, 0, false},
        {"name with a suffix", "Standalone Velmora 2", kInstrumentKind, 0, 0, false},
        {"effect", "Standalone Velmora", kEffectKind, 0, 0, false},
        {"no product kind", "Standalone Velmora", 0, 0, 0, false},
        {"Shift held", "Standalone Velmora", kInstrumentKind, juce::ModifierKeys::shiftModifier, 0, false},
        {"Ctrl held", "Standalone Velmora", kInstrumentKind, juce::ModifierKeys::ctrlModifier, 0, false},
        {"Alt held", "Standalone Velmora", kInstrumentKind, juce::ModifierKeys::altModifier, 0, false},
        {"Shift in the event", "Standalone Velmora", kInstrumentKind, 0, juce::ModifierKeys::shiftModifier, false},
        {"mouse button only", "Standalone Velmora", kInstrumentKind, juce::ModifierKeys::leftButtonModifier, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mController->mHostName = c.mHost;
        TestKeyboard keyboard(*mController, c.mKind);
        const ScopedModifiers modifiers(c.mHeldModifiers);
        EXPECT_EQ(keyboard.Press('a', juce::ModifierKeys(c.mEventModifiers)), c.mPlays);
        EXPECT_EQ(keyboard.Press('x', juce::ModifierKeys(c.mEventModifiers)), c.mPlays);
        EXPECT_EQ(TakeEdits(), c.mPlays ? (std::vector<NoteEdit>{On(48), Off(48)}) : std::vector<NoteEdit>{});
        EXPECT_EQ(keyboard.GetOctave(), c.mPlays ? 1 : 0);
    }
}

TEST_F(ComputerKeyboardTest, ReleasesEndOnlyTheNotesWhoseKeysAreUp)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    keyboard.Press('a');
    keyboard.Press('d');
    TakeEdits();
    keyboard.Lift('d');
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(52)});
    keyboard.ReleaseKeysNoLongerDown();
    EXPECT_TRUE(TakeEdits().empty());

    // A modifier pressed while the note sounds must not keep it on: its release may be the only
    // key event that comes.
    {
        const ScopedModifiers shift(juce::ModifierKeys::shiftModifier);
        keyboard.Lift('a');
    }
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(48)});
}

TEST_F(ComputerKeyboardTest, FocusLossReleasesEveryHeldNoteOnce)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    keyboard.Press('z');
    keyboard.Press('a');
    keyboard.Press('h');
    TakeEdits();
    keyboard.ReleaseAllNotes();
    EXPECT_EQ(TakeEdits(), (std::vector<NoteEdit>{Off(36), Off(45)}));
    keyboard.ReleaseAllNotes();
    EXPECT_TRUE(TakeEdits().empty());
    // Keys still down play again on their next press.
    EXPECT_TRUE(keyboard.Press('a'));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(36)});

    // Switching windows with Alt (or Cmd) takes the focus while the modifier is down; the note
    // must end all the same, or it sounds on while the user is in another window.
    {
        const ScopedModifiers alt(juce::ModifierKeys::altModifier);
        keyboard.ReleaseAllNotes();
    }
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(36)});
}

TEST_F(ComputerKeyboardTest, AStopOfASilentNoteIsSentOnlyWhenForced)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    keyboard.SendNote(50, false, false);
    EXPECT_TRUE(TakeEdits().empty());
    keyboard.SendNote(50, true, false);
    keyboard.SendNote(50, false, false);
    EXPECT_EQ(TakeEdits(), (std::vector<NoteEdit>{On(50), Off(50)}));
    keyboard.SendNote(50, false, true);
    EXPECT_FLOAT_EQ(mController->GetParamInterface(*mFirstNote + 50).GetValue().GetFloat(), 0.0f);
}

TEST_F(ComputerKeyboardTest, MissingNoteParametersSendNothing)
{
    UseInstrument(kShortKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    // Notes 0 to 49 exist: A two octaves down is note 24, L at octave 0 (62) is beyond them.
    EXPECT_TRUE(keyboard.Press('l'));
    EXPECT_TRUE(TakeEdits().empty());
    keyboard.Lift('l');
    keyboard.Press('z');
    keyboard.Press('z');
    EXPECT_TRUE(keyboard.Press('a'));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{On(24)});

    UseInstrument(kNoKeyboardInstrument);
    ASSERT_EQ(mFirstNote, std::nullopt);
    TestKeyboard silent(*mController, kInstrumentKind);
    EXPECT_TRUE(silent.Press('s'));
    silent.ReleaseAllNotes();
}

TEST_F(ComputerKeyboardTest, WithAModalDialogTheTimerEndsNotesWhoseKeysWereReleased)
{
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);
    EXPECT_FALSE(keyboard.isTimerRunning()) << "no note is held: nothing to poll";
    keyboard.Press('a');
    keyboard.Press('s');
    EXPECT_TRUE(keyboard.isTimerRunning());
    EXPECT_EQ(keyboard.getTimerInterval(), 50);
    TakeEdits();

    // Without a modal component the timer leaves lost releases to the editor's key events.
    keyboard.LiftWithoutEvent('a');
    EXPECT_FALSE(PumpMessagesUntil([&] { return !mListener.mChanges.empty(); }, std::chrono::milliseconds(200)));

    juce::Component dialog;
    dialog.setBounds(0, 0, 10, 10);
    dialog.enterModalState(false);
    ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // 'a' is up, 's' stays down.
    std::vector<NoteEdit> edits;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpMessagesUntil(
        [&]
        {
            for (const NoteEdit& edit : TakeEdits())
                edits.push_back(edit);
            return !edits.empty();
        }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(edits, std::vector<NoteEdit>{Off(48)});
    EXPECT_TRUE(keyboard.isTimerRunning()) << "'s' still holds its note";
    keyboard.LiftWithoutEvent('s');
    EXPECT_TRUE(PumpMessagesUntil([&] { return !keyboard.isTimerRunning(); })) << "the poll ends with the last note";
    EXPECT_EQ(TakeEdits().size(), 1u);
    dialog.exitModalState(0);
    DispatchPendingMessages();
}

TEST_F(ComputerKeyboardTest, APopupMenuTakingTheFocusReleasesTheNotes)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "the popup menu needs a display";
    UseInstrument(kKeyboardInstrument);
    TestKeyboard keyboard(*mController, kInstrumentKind);

    juce::Component editor;
    editor.setBounds(0, 0, 400, 300);
    juce::PopupMenu menu;
    menu.addItem(1, "One");
    menu.addItem(2, "Two");
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(&editor).withTargetScreenArea({10, 10, 1, 1}));
    juce::Component* window = nullptr;
    for (juce::Component* child : editor.getChildren())
        if (child->getName() == "menu")
            window = child;
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->getNumChildComponents(), 0);

    juce::Component namedMenu("menu");
    EXPECT_TRUE(GlobalMouseHandler::IsInsidePopupMenu(window));
    EXPECT_TRUE(GlobalMouseHandler::IsInsidePopupMenu(window->getChildComponent(0)));
    EXPECT_FALSE(GlobalMouseHandler::IsInsidePopupMenu(&editor));
    EXPECT_FALSE(GlobalMouseHandler::IsInsidePopupMenu(&namedMenu));
    EXPECT_FALSE(GlobalMouseHandler::IsInsidePopupMenu(nullptr));

    keyboard.Press('a');
    TakeEdits();
    GlobalMouseHandler& listener = keyboard.GetFocusListener();
    EXPECT_EQ(listener.GetOwner(), &keyboard);
    listener.globalFocusChanged(nullptr);
    listener.globalFocusChanged(&editor);
    listener.globalFocusChanged(&namedMenu);
    EXPECT_TRUE(TakeEdits().empty());
    listener.globalFocusChanged(window->getChildComponent(0));
    EXPECT_EQ(TakeEdits(), std::vector<NoteEdit>{Off(48)});

    // A listener whose keyboard is going away does nothing.
    keyboard.Press('s');
    TakeEdits();
    GlobalMouseHandler orphan(nullptr);
    orphan.globalFocusChanged(window);
    EXPECT_TRUE(TakeEdits().empty());

    juce::PopupMenu::dismissAllActiveMenus();
    DispatchPendingMessages();
}

class RecordingSizeTarget : public ISizeUpdateTarget
{
public:
    void UpdateSize() override
    {
        ++mCalls;
        if (mThrow)
            throw std::runtime_error("size failed");
    }
    int mCalls = 0;
    bool mThrow = false;
};

TEST(SizeUpdaterTimer, ScreenFittedWaitsOnTimerOneOtherwisePollsOnTimerZero)
{
    ScopedTestMessageThread messageThread;
    RecordingSizeTarget target;
    {
        SizeUpdaterTimer timer(target);
        timer.Start(true);
        EXPECT_FALSE(timer.isTimerRunning(SizeUpdaterTimer::kPollTimer));
        EXPECT_EQ(timer.getTimerInterval(SizeUpdaterTimer::kPauseTimer), 1000);
        timer.timerCallback(SizeUpdaterTimer::kPauseTimer);
        EXPECT_FALSE(timer.isTimerRunning(SizeUpdaterTimer::kPauseTimer));
        EXPECT_EQ(timer.getTimerInterval(SizeUpdaterTimer::kPollTimer), 100);
        EXPECT_EQ(target.mCalls, 0);
        timer.timerCallback(SizeUpdaterTimer::kPollTimer);
        EXPECT_EQ(target.mCalls, 1);
    }
    SizeUpdaterTimer timer(target);
    timer.Start(false);
    EXPECT_FALSE(timer.isTimerRunning(SizeUpdaterTimer::kPauseTimer));
    EXPECT_EQ(timer.getTimerInterval(SizeUpdaterTimer::kPollTimer), 100);
    EXPECT_TRUE(PumpMessagesUntil([&] { return target.mCalls >= 3; }));
}

TEST(SizeUpdaterTimer, ALayoutPausesPollingForOneSecond)
{
    ScopedTestMessageThread messageThread;
    RecordingSizeTarget target;
    SizeUpdaterTimer timer(target);
    timer.Start(false);
    timer.PausePolling();
    EXPECT_FALSE(timer.isTimerRunning(SizeUpdaterTimer::kPollTimer));
    EXPECT_EQ(timer.getTimerInterval(SizeUpdaterTimer::kPauseTimer), 1000);
    // A second layout during the pause starts the second again.
    timer.PausePolling();
    EXPECT_FALSE(timer.isTimerRunning(SizeUpdaterTimer::kPollTimer));
    EXPECT_TRUE(timer.isTimerRunning(SizeUpdaterTimer::kPauseTimer));
    EXPECT_FALSE(PumpMessagesUntil([&] { return target.mCalls > 0; }, std::chrono::milliseconds(300)));
}

TEST(SizeUpdaterTimer, AFailingUpdateStaysInsideTheTimer)
{
    ScopedTestMessageThread messageThread;
    RecordingSizeTarget target;
    target.mThrow = true;
    SizeUpdaterTimer timer(target);
    timer.timerCallback(SizeUpdaterTimer::kPollTimer);
    timer.timerCallback(SizeUpdaterTimer::kPollTimer);
    EXPECT_EQ(target.mCalls, 2);
}

} // namespace
