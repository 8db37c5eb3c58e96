#pragma once

// The drawn soft keyboard's geometry and gestures: template keys placed side by side like a piano
// (stretched over the width or centred), and the presses that write a parameter per key.

#include <functional>
#include <map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct SoftKeyPlacement
{
    int mX = 0;
    int mWidth = 0;
    bool mBlack = false;
};

// Key i shows note inFirstNote + i + inOffset; the white count is taken without the offset.
std::vector<SoftKeyPlacement> LayOutSoftKeys(int inFirstNote, int inNbKeys, int inOffset, int inWidth, int inWhiteWidth,
                                             int inBlackWidth, bool inStretch);

// The presses in progress, each remembering the parameter it pressed, so a release or a glissando
// frees that one even when the start offset changed meanwhile. Parameters outside the list are
// never written.
class SoftKeyGestures
{
public:
    using Write = std::function<void(int inParamIndex, float inValue)>;
    SoftKeyGestures(int inHandled, Write inWrite) : mHandled(inHandled), mWrite(std::move(inWrite)) {}

    void Press(int inKey, int inOffset, unsigned inVelocity);
    void Release(int inKey);
    // inTarget -1: over no key.
    void Drag(int inKey, int inTarget, int inOffset, unsigned inVelocity);
    bool IsHeld(int inKey) const { return mPressed.count(inKey) != 0; }

private:
    struct Pressed
    {
        int mKey = -1;
        int mParam = -1;
    };
    void WriteIfListed(int inParam, float inValue) const;

    int mHandled;
    Write mWrite;
    std::map<int, Pressed> mPressed;
};

} // namespace Velmora::JuceVelmoraLib
