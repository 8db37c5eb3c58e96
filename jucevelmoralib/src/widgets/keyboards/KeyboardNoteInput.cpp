#include "jucevelmoralib/src/widgets/keyboards/KeyboardNoteInput.h"

#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"

#include "basictools/CLog.h"

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/keyboards/KeyboardNoteInput.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

// The refusals name the keyboard's own operations, which this helper carries out for both keyboards.
template <class... Pieces> void LogRefusal(int inLine, std::string_view inOperation, const Pieces&... inPieces)
{
    CLog& log = CLog::GetInstance();
    if (log.IsEnabled("midi", CLog::kError))
        log.LogWithLocation("midi", CLog::kError, VELMORA_FILE, inLine, inOperation, inPieces...);
}

} // namespace

KeyboardNoteInput::KeyboardNoteInput(std::string inWidget, HasKey inHasKey, Write inWrite, OffLine inOffLine)
    : mWidget(std::move(inWidget)), mOffLine(inOffLine), mHasKey(std::move(inHasKey)), mWrite(std::move(inWrite))
{
}

bool KeyboardNoteInput::NoteOnMouse(unsigned inNote, unsigned inVelocity, unsigned inParentKey)
{
    if (!mHasKey(inNote))
    {
        LogRefusal(__LINE__, "NoteOnMouse", "Midi Note sent not enabled on " + mWidget,
                   MakeLogNamedValue("inKeyNum", inNote), MakeLogNamedValue("inParentKey", inParentKey));
        return false;
    }
    mHeld[inParentKey].mNote = inNote;
    mWrite(inNote, static_cast<float>(inVelocity) * (1.0f / 127.0f));
    return true;
}

KeyboardNoteInput::HeldNote* KeyboardNoteInput::Find(unsigned inParentKey)
{
    const auto found = mHeld.find(inParentKey);
    return found == mHeld.end() ? nullptr : &found->second;
}

bool KeyboardNoteInput::NoteOffMouse(unsigned inParentKey, bool inKeepRecord)
{
    const HeldNote* held = Find(inParentKey);
    if (held == nullptr || !mHasKey(held->mNote))
    {
        if (mOffLine == kHeldNote)
            LogRefusal(__LINE__, "NoteOffMouse", "Midi Note sent not enabled on " + mWidget,
                       MakeLogNamedValue("key", held != nullptr ? held->mNote : 0xFFFFFFFFu));
        else
            LogRefusal(__LINE__, "NoteOffMouse", "Midi Note sent not enabled on " + mWidget,
                       MakeLogNamedValue("inParentKey", inParentKey));
        return false;
    }
    mWrite(held->mNote, 0.0f);
    if (!inKeepRecord)
        Forget(inParentKey);
    return true;
}

void KeyboardNoteInput::MoveTo(unsigned inParentKey, unsigned inNote, unsigned inVelocity, bool inKeepRecord)
{
    if (const HeldNote* held = Find(inParentKey))
        VLOG_AT("gui_event", CLog::kNotice, "Drag kbd - release note ", held->mNote);
    NoteOffMouse(inParentKey, inKeepRecord);
    VLOG_AT("gui_event", CLog::kNotice, "Drag event from ", inParentKey, " to ", inNote, "(velo:", inVelocity, ")");
    NoteOnMouse(inNote, inVelocity, inParentKey);
}

bool KeyboardNoteInput::AcceptsSplitMove(const HeldNote& inHeld, unsigned inTarget, int inX, int inYInTarget,
                                         int inMargin)
{
    const unsigned current = inHeld.mNote;
    if ((inTarget > current && inX > inHeld.mX + inMargin) || (inTarget < current && inX < inHeld.mX - inMargin))
        return true;
    const bool targetBlack = IsBlackNote(static_cast<int>(inTarget));
    const bool currentBlack = IsBlackNote(static_cast<int>(current));
    if (targetBlack)
        return !currentBlack && inYInTarget < inHeld.mY - inMargin;
    return currentBlack && inYInTarget > inHeld.mY + inMargin;
}

} // namespace Velmora::JuceVelmoraLib
