#include "GUI/ComputerKeyboard.h"

#include "Params/InstrumentTable.h"
#include "Params/ParamValue.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VST3/IParamManager.h"
#include "VST3/MessageThread.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

// macOS virtual key codes of the letters A to Z (the ANSI layout's physical keys).
constexpr std::array<int, 26> kMacLetterKeyCodes = {
    0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46, // A..M
    45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6,  // N..Z
};

// The keyboard's keys in their order: (macOS virtual key code, note).
constexpr std::array<std::pair<int, int>, 15> kKeyNotes = {{
    {0, 48},  // A
    {13, 49}, // W
    {1, 50},  // S
    {14, 51}, // E
    {2, 52},  // D
    {3, 53},  // F
    {17, 54}, // T
    {5, 55},  // G
    {16, 56}, // Y
    {4, 57},  // H
    {32, 58}, // U
    {38, 59}, // J
    {40, 60}, // K
    {31, 61}, // O
    {37, 62}, // L
}};

} // namespace

int GetMacVirtualKeyCode(int inJuceKeyCode) noexcept
{
    if (inJuceKeyCode >= 'A' && inJuceKeyCode <= 'Z')
        return kMacLetterKeyCodes[static_cast<size_t>(inJuceKeyCode - 'A')];
    if (inJuceKeyCode >= 'a' && inJuceKeyCode <= 'z')
        return kMacLetterKeyCodes[static_cast<size_t>(inJuceKeyCode - 'a')];
    return ComputerKeyboard::kNoKeyCode;
}

uint32_t ComputerKeyboard::GetProductKind() noexcept
{
    return GetInstrumentInfo(kProductInstrumentKey).mCategory;
}

ComputerKeyboard::ComputerKeyboard(BaseController& ioController, uint32_t inProductKind)
    : mController(ioController),
      mIsStandalone(ioController.GetHostApplicationName() == kStandaloneHostName),
      mIsInstrument(inProductKind != 0 && inProductKind != kEffectCategory),
      mFocusListener(this)
{
    mKeyMap.reserve(kKeyNotes.size());
    for (const auto& [macKeyCode, note] : kKeyNotes)
        mKeyMap.push_back({macKeyCode, note, false, kNoKeyCode});
    juce::Desktop::getInstance().addFocusChangeListener(&mFocusListener);
}

ComputerKeyboard::~ComputerKeyboard()
{
    mFocusListener.SetOwner(nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener(&mFocusListener);
    mKeyMap.clear();
    stopTimer();
}

bool ComputerKeyboard::IsActive(juce::ModifierKeys inEventModifiers) const noexcept
{
    return IsEnabled() && !juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown() &&
           !inEventModifiers.isAnyModifierKeyDown();
}

bool ComputerKeyboard::HandleKeyPressed(const juce::KeyPress& inKey)
{
    return HandleKeyPressed(inKey, GetMacVirtualKeyCode(inKey.getKeyCode()));
}

bool ComputerKeyboard::HandleKeyPressed(const juce::KeyPress& inKey, int inMacKeyCode)
{
    if (!IsActive(inKey.getModifiers()) || inMacKeyCode == kNoKeyCode)
        return false;
    if (inMacKeyCode == kMacKeyOctaveUp || inMacKeyCode == kMacKeyOctaveDown)
    {
        const int step = inMacKeyCode == kMacKeyOctaveUp ? 1 : -1;
        const int octave = mOctave + step;
        // At either end the key is left to the view's other rules.
        if (octave < kLowestOctave || octave > kHighestOctave)
            return false;
        ChangeOctave(step);
        return true;
    }
    for (KeyEntry& entry : mKeyMap)
    {
        if (entry.mMacKeyCode != inMacKeyCode)
            continue;
        // Key repeat plays nothing new.
        if (entry.mPressed)
            return true;
        entry.mPressed = true;
        entry.mPressedKeyCode = inKey.getKeyCode();
        SendNote(mOctave * 12 + entry.mNote, true, false);
        // The modal poll only matters while a note is held.
        if (!isTimerRunning())
            startTimer(kModalPollMs);
        return true;
    }
    return false;
}

void ComputerKeyboard::ChangeOctave(int inStep)
{
    // Released before the octave moves, so each note stops at the pitch it started at.
    ReleaseAllNotes();
    mOctave += inStep;
}

void ComputerKeyboard::ReleaseKeysNoLongerDown()
{
    // A held modifier does not keep a note on: its key's release may be the only one we get.
    if (!IsEnabled())
        return;
    for (KeyEntry& entry : mKeyMap)
        if (entry.mPressed && !IsKeyDown(entry.mPressedKeyCode))
            Release(entry);
}

void ComputerKeyboard::ReleaseAllNotes()
{
    if (!IsEnabled())
        return;
    for (KeyEntry& entry : mKeyMap)
        if (entry.mPressed)
            Release(entry);
}

void ComputerKeyboard::Release(KeyEntry& ioEntry)
{
    ioEntry.mPressed = false;
    SendNote(mOctave * 12 + ioEntry.mNote, false, true);
}

void ComputerKeyboard::SendNote(int inNote, bool inOn, bool inForce)
{
    const std::optional<ParamId> first = mController.GetReservedInstrumentParamId(ReservedInternal::kKeyboardNote1, 0);
    if (!first || inNote < 0)
        return;
    const ParamId id = *first + static_cast<ParamId>(inNote);
    ParamInterface* parameter = nullptr;
    try
    {
        parameter = &mController.GetParamInterface(id);
    }
    catch (const std::out_of_range&)
    {
        // The instrument has fewer note parameters than the keyboard spans; the look-up logged it.
        return;
    }
    if (parameter->GetValue().GetFloat() == 0.0f && !inOn && !inForce)
        return;
    IParamManager& manager = mController;
    ParamValue value(inOn ? kNoteOnValue : 0.0f);
    manager.BeginEdit(ChangeSource::kController, id);
    manager.SetParamValue(ChangeSource::kController, id, value);
    manager.EndEdit(ChangeSource::kController, id);
}

bool ComputerKeyboard::IsKeyDown(int inJuceKeyCode) const
{
    return juce::KeyPress::isKeyCurrentlyDown(inJuceKeyCode);
}

void ComputerKeyboard::timerCallback()
{
    // A modal dialog takes the key releases; let go of the notes whose keys are up.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        GuardBoundary("ComputerKeyboard::timerCallback", 0,
                      [&]
                      {
                          ReleaseKeysNoLongerDown();
                          return 0;
                      });
    if (std::none_of(mKeyMap.begin(), mKeyMap.end(), [](const KeyEntry& inEntry) { return inEntry.mPressed; }))
        stopTimer();
}

} // namespace Velmora::WrapperLib
