#pragma once

// The notes the image keyboards play from the mouse: one record per press in progress, keyed by the
// key the press began on (a second press on that key takes the record over). A note is played by
// writing its key's parameter: velocity / 127 on, 0 off.

#include <functional>
#include <map>
#include <string>

namespace Velmora::JuceVelmoraLib {

class KeyboardNoteInput
{
public:
    struct HeldNote
    {
        unsigned mNote = 0;
        int mX = -1;
        int mY = -1;
    };
    using HasKey = std::function<bool(unsigned inNote)>;
    using Write = std::function<void(unsigned inNote, float inValue)>;

    // What a refused note-off names: the key the press began on, or the note it held.
    enum OffLine
    {
        kParentKey,
        kHeldNote,
    };
    // inWidget names the keyboard class in the refusal lines ("Keyboard", "EightPositionsKeyboard").
    KeyboardNoteInput(std::string inWidget, HasKey inHasKey, Write inWrite, OffLine inOffLine = kParentKey);

    // Starts note inNote for the press that began on inParentKey; false (logged) without a key.
    bool NoteOnMouse(unsigned inNote, unsigned inVelocity, unsigned inParentKey);
    // Ends the note sounding for that press; the record goes unless inKeepRecord.
    bool NoteOffMouse(unsigned inParentKey, bool inKeepRecord);
    void Forget(unsigned inParentKey) { mHeld.erase(inParentKey); }
    HeldNote* Find(unsigned inParentKey);
    // A glissando step: the sounding note ends, then inNote starts, for the same press.
    void MoveTo(unsigned inParentKey, unsigned inNote, unsigned inVelocity, bool inKeepRecord);
    size_t GetHeldCount() const noexcept { return mHeld.size(); }

    // Whether a drag with split keys changes note: far enough sideways towards the new key, or up
    // onto a black key or down onto a white one (yk: the pointer's y in the target key).
    static bool AcceptsSplitMove(const HeldNote& inHeld, unsigned inTarget, int inX, int inYInTarget, int inMargin);

private:
    std::string mWidget;
    OffLine mOffLine;
    HasKey mHasKey;
    Write mWrite;
    std::map<unsigned, HeldNote> mHeld;
};

} // namespace Velmora::JuceVelmoraLib
