#pragma once

#include "GUI/GlobalMouseHandler.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace Velmora::WrapperLib {

class BaseController;

// The macOS virtual key code of the physical key a JUCE key code names, or -1. The toolkit gives
// no physical key code on Linux, only the character of the current layout, so this is the one
// place that turns letters into the codes the keyboard's table is written in (letters only; either
// case).
int GetMacVirtualKeyCode(int inJuceKeyCode) noexcept;

// Plays notes from the computer keyboard in the stand-alone application: fifteen letter keys from
// A (note 48) to L (note 62), Z and X one octave down and up (-3 to +2). Notes are writes of the
// controller's note parameters ("KeyboardNote1" of slot 0 plus the note number). It also lets go
// of held notes whose key releases were lost to a modal dialog or a popup menu. Off in plug-in
// hosts and for effects. Lives inside the editor view; message thread.
class ComputerKeyboard : public juce::Timer
{
public:
    static constexpr int kNoKeyCode = -1;
    static constexpr int kLowestOctave = -3;
    static constexpr int kHighestOctave = 2;
    static constexpr int kMacKeyOctaveDown = 6; // Z
    static constexpr int kMacKeyOctaveUp = 7;   // X
    // Velocity 100.
    static constexpr float kNoteOnValue = 100.0f / 127.0f;
    static constexpr int kModalPollMs = 50;

    struct KeyEntry
    {
        int mMacKeyCode = kNoKeyCode;
        int mNote = 0;
        bool mPressed = false;
        // The JUCE key code of the press that started the note.
        int mPressedKeyCode = kNoKeyCode;
    };

    // The product's kind from the built-in product table (9: an effect, 0: none).
    static uint32_t GetProductKind() noexcept;

    explicit ComputerKeyboard(BaseController& ioController) : ComputerKeyboard(ioController, GetProductKind()) {}
    ComputerKeyboard(BaseController& ioController, uint32_t inProductKind);
    ~ComputerKeyboard() override;
    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    // Stand-alone application and an instrument product.
    bool IsEnabled() const noexcept { return mIsStandalone && mIsInstrument; }
    // Enabled and no modifier key down, neither in the toolkit's state nor in the given modifiers.
    bool IsActive(juce::ModifierKeys inEventModifiers = {}) const noexcept;

    //--- The editor view's calls.
    // From keyPressed: true when the keyboard used the key; otherwise the view's other key rules
    // go on. The macOS code comes from GetMacVirtualKeyCode unless given.
    bool HandleKeyPressed(const juce::KeyPress& inKey);
    bool HandleKeyPressed(const juce::KeyPress& inKey, int inMacKeyCode);
    // From keyStateChanged when no key went down.
    void ReleaseKeysNoLongerDown();
    // From focusLost and focusOfChildComponentChanged.
    void ReleaseAllNotes();

    // Starts or stops a note: an edit of the note's parameter with 100/127 or 0. A stop of a note
    // whose parameter is already 0 is sent only when forced. Nothing without the note parameters.
    void SendNote(int inNote, bool inOn, bool inForce);

    int GetOctave() const noexcept { return mOctave; }
    const std::vector<KeyEntry>& GetKeyMap() const noexcept { return mKeyMap; }
    GlobalMouseHandler& GetFocusListener() noexcept { return mFocusListener; }

protected:
    // Whether the key of that JUCE key code is down now (tests replace the toolkit's answer).
    virtual bool IsKeyDown(int inJuceKeyCode) const;

private:
    void timerCallback() override;
    void Release(KeyEntry& ioEntry);
    void ChangeOctave(int inStep);

    BaseController& mController;
    int mOctave = 0;
    std::vector<KeyEntry> mKeyMap;
    bool mIsStandalone = false;
    bool mIsInstrument = false;
    GlobalMouseHandler mFocusListener;
};

} // namespace Velmora::WrapperLib
