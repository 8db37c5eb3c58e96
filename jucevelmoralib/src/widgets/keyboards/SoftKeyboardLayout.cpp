#include "jucevelmoralib/src/widgets/keyboards/SoftKeyboardLayout.h"

#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

std::vector<SoftKeyPlacement> LayOutSoftKeys(int inFirstNote, int inNbKeys, int inOffset, int inWidth, int inWhiteWidth,
                                             int inBlackWidth, bool inStretch)
{
    int whites = 0;
    for (int i = 0; i < inNbKeys; ++i)
        whites += IsBlackNote(inFirstNote + i) ? 0 : 1;
    const float gap =
        whites > 1 ? static_cast<float>(inWidth - inWhiteWidth * whites) / static_cast<float>(whites - 1) : 0.0f;
    const int wholeGap = static_cast<int>(gap);
    const int step = inWhiteWidth + wholeGap;
    const int blackOffset = inWhiteWidth + (wholeGap - inBlackWidth) / 2;
    const float fraction = gap - static_cast<float>(wholeGap);
    int whiteX = inStretch ? 0 : static_cast<int>((static_cast<float>(whites) * 0.5f - 0.5f) * fraction);
    int blackX = 0;
    float carry = 0.0f;
    std::vector<SoftKeyPlacement> keys;
    for (int i = 0; i < inNbKeys; ++i)
    {
        const bool black = IsBlackNote(inFirstNote + i + inOffset);
        const int extra = inStretch && !black && carry >= 1.0f ? 1 : 0;
        keys.push_back({black ? blackX : whiteX, (black ? inBlackWidth : inWhiteWidth) + extra, black});
        if (!black)
        {
            blackX = whiteX + blackOffset + extra;
            whiteX += step + extra;
            carry += fraction - static_cast<float>(extra);
        }
    }
    return keys;
}

void SoftKeyGestures::WriteIfListed(int inParam, float inValue) const
{
    if (inParam >= 0 && inParam < mHandled)
        mWrite(inParam, inValue);
}

void SoftKeyGestures::Press(int inKey, int inOffset, unsigned inVelocity)
{
    mPressed[inKey] = {inKey, inKey + inOffset};
    WriteIfListed(inKey + inOffset, static_cast<float>(inVelocity) / 127.0f);
}

void SoftKeyGestures::Release(int inKey)
{
    const auto found = mPressed.find(inKey);
    if (found == mPressed.end() || found->second.mKey == -1)
        return;
    WriteIfListed(found->second.mParam, 0.0f);
    mPressed.erase(found);
}

void SoftKeyGestures::Drag(int inKey, int inTarget, int inOffset, unsigned inVelocity)
{
    const auto found = mPressed.find(inKey);
    if (found == mPressed.end())
        return;
    Pressed& pressed = found->second;
    if (inTarget != pressed.mKey && pressed.mKey != -1)
    {
        WriteIfListed(pressed.mParam, 0.0f);
        pressed = {};
    }
    if (inTarget != -1 && inTarget != pressed.mKey)
    {
        pressed = {inTarget, inTarget + inOffset};
        WriteIfListed(pressed.mParam, static_cast<float>(inVelocity) / 127.0f);
    }
}

} // namespace Velmora::JuceVelmoraLib
