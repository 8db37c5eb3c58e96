#include "jucevelmoralib/src/widgets/keyboards/KeyboardSelectorModel.h"

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"

#include "basictools/stlutils/Numbers.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

namespace {
// Centre of the first black key above a white note, in white-key widths, by the white note's step.
float FirstBlackOffset(int inWhiteStep) noexcept
{
    switch (inWhiteStep)
    {
    case 0:
        return 0.95f;
    case 2:
        return 1.05f;
    case 4:
        return 1.9f;
    case 5:
        return 0.9f;
    case 7:
        return 1.0f;
    case 9:
        return 1.1f;
    default:
        return 1.95f;
    }
}
} // namespace

std::vector<SelectorKey> ComputeSelectorKeys(int inFirstKey, int inNbKeys, float inWidth, float inAreaHeight,
                                             bool inPiano, float inBlackWidth, float inBlackHeight)
{
    std::vector<SelectorKey> keys;
    const int fullHeight = static_cast<int>(std::ceil(inAreaHeight));
    if (inNbKeys <= 0)
        return keys;
    if (!inPiano)
    {
        const float c = inWidth / static_cast<float>(inNbKeys);
        for (int j = 0; j < inNbKeys; ++j)
        {
            const int x = static_cast<int>(std::floor(static_cast<float>(j) * c));
            const int right = static_cast<int>(std::ceil(static_cast<float>(j + 1) * c));
            keys.push_back({inFirstKey + j, x, right - x, fullHeight, IsBlackNote(inFirstKey + j)});
        }
        return keys;
    }
    int whites = 0;
    for (int j = 0; j < inNbKeys; ++j)
        whites += IsBlackNote(inFirstKey + j) ? 0 : 1;
    const float c = inWidth / static_cast<float>(std::max(whites, 1));
    const int blackWidth = static_cast<int>(inBlackWidth * c);
    const int blackHeight = static_cast<int>(std::ceil(inAreaHeight * inBlackHeight));
    int white = 0;
    int left = 0;
    float centre = 0.0f;
    int previousBlack = -1;
    for (int j = 0; j < inNbKeys; ++j)
    {
        const int note = inFirstKey + j;
        if (!IsBlackNote(note))
        {
            const int right = static_cast<int>(std::ceil(static_cast<float>(white + 1) * c - 1.0f));
            keys.push_back({note, left, right - left, fullHeight, false});
            left = right;
            ++white;
            continue;
        }
        if (previousBlack < 0)
            centre = FirstBlackOffset(((inFirstKey % 12) + 12) % 12) * c;
        else
            centre += (previousBlack % 12 == 3 || previousBlack % 12 == 10) ? 1.85f * c : 1.1f * c;
        const float start = centre - static_cast<float>(blackWidth) / 2.0f;
        const int x = static_cast<int>(std::floor(start));
        const int right = static_cast<int>(std::ceil(start + static_cast<float>(blackWidth)));
        keys.push_back({note, x, right - x, blackHeight, true});
        previousBlack = note;
    }
    return keys;
}

std::pair<int, int> ActiveZoneFromArguments(int inFirst, int inLast) noexcept
{
    const int first = inFirst & 0xFF;
    const auto last = static_cast<int8_t>(static_cast<uint8_t>(inLast & 0xFF));
    return {first < 127 ? first : 127, last > 0 ? last : 0};
}

uint32_t ColourFromHexText(std::string_view inText) noexcept
{
    return DeclarativeUI::ColourFromSlotText(inText).getARGB();
}

std::string_view CheckSelectorKeys(int inFirstKey, int inNbKeys) noexcept
{
    if (IsBlackNote(inFirstKey))
        return ": first key must be white";
    if (IsBlackNote(inFirstKey + inNbKeys - 1))
        return ": last key must be white";
    if (inFirstKey + inNbKeys > 128)
        return ": keys must be in [0,127]";
    return {};
}

RangeGrab GrabRangeMarker(float inX, float inY, float inStartX, float inStopX, float inGrabDistance) noexcept
{
    if (inY > 10.0f)
        return RangeGrab::kNone;
    if (std::fabs(inX - inStartX) < inGrabDistance)
        return RangeGrab::kStart;
    if (std::fabs(inX - inStopX) < inGrabDistance)
        return RangeGrab::kStop;
    return RangeGrab::kNone;
}

} // namespace Velmora::JuceVelmoraLib
