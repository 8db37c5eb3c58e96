#include "VST3/HostDetection.h"

#include "VelmoraProcessor/HostNames.h"

#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <string>

namespace Velmora::WrapperLib {

namespace {

enum class Where
{
    FullPath,
    FileName,
};

struct HostRule
{
    std::string_view mText;
    Where mWhere;
    uint32_t mCode;
};

// Order matters: the first match wins ("Live 8." before "Live", "Cubase 6" before "Cubase").
constexpr std::array kRules{
    HostRule{"Live 6.", Where::FullPath, 1},
    HostRule{"Live 7.", Where::FullPath, 2},
    HostRule{"Live 8.", Where::FullPath, 3},
    HostRule{"Live", Where::FileName, 4},
    HostRule{"Adobe Premiere", Where::FileName, 6},
    HostRule{"Logic", Where::FileName, 7},
    HostRule{"Pro Tools", Where::FileName, 13},
    HostRule{"Nuendo 3", Where::FileName, 28},
    HostRule{"Nuendo 4", Where::FileName, 29},
    HostRule{"Nuendo 5", Where::FileName, 30},
    HostRule{"Nuendo", Where::FileName, 31},
    HostRule{"Cubase 4", Where::FileName, 22},
    HostRule{"Cubase 5", Where::FileName, 23},
    HostRule{"Cubase 6", Where::FileName, 25},
    HostRule{"Cubase 7", Where::FileName, 26},
    HostRule{"Cubase", Where::FileName, 27},
    HostRule{"Wavelab 7", Where::FullPath, 34},
    HostRule{"Wavelab 8", Where::FullPath, 35},
    HostRule{"Wavelab", Where::FileName, 36},
    HostRule{"WaveBurner", Where::FileName, 41},
    HostRule{"Digital Performer", Where::FileName, 14},
    HostRule{"reaper", Where::FileName, 21},
    HostRule{"Studio One", Where::FullPath, 38},
    HostRule{"Tracktion 3", Where::FullPath, 39},
    HostRule{"Tracktion", Where::FileName, 40},
    HostRule{"FL", Where::FileName, kHostFL},
    HostRule{"Bitwig", Where::FileName, kHostBitwig},
    HostRule{"GarageBand", Where::FileName, 16},
    HostRule{"MainStage", Where::FileName, 18},
    HostRule{"Mixbus", Where::FileName, 43},
    HostRule{"Reason", Where::FileName, 44},
    HostRule{"Komplete Kontrol", Where::FileName, 45},
    HostRule{"Maschine", Where::FileName, 46},
    HostRule{"Waveform", Where::FileName, kLastHostCode},
    HostRule{"Tessary V2", Where::FileName, kHostStandalone},
};

constexpr std::string_view kAudioUnitService = "AUHostingServiceXPC";

// ASCII folding: the host may have changed the C locale, and every name sought is ASCII.
constexpr char FoldCase(char inChar) noexcept
{
    return inChar >= 'A' && inChar <= 'Z' ? static_cast<char>(inChar - 'A' + 'a') : inChar;
}

bool ContainsIgnoringCase(std::string_view inText, std::string_view inSought) noexcept
{
    const auto found = std::search(inText.begin(), inText.end(), inSought.begin(), inSought.end(),
                                   [](char inA, char inB) { return FoldCase(inA) == FoldCase(inB); });
    return found != inText.end() || inSought.empty();
}

uint32_t Classify(std::string_view inFullPath, std::string_view inFileName) noexcept
{
    for (const HostRule& rule : kRules)
        if (ContainsIgnoringCase(rule.mWhere == Where::FullPath ? inFullPath : inFileName, rule.mText))
            return rule.mCode;
    return 0;
}

} // namespace

uint32_t GetHostNameOf(std::string_view inFullPath, std::string_view inMainBundleName)
{
    if (ContainsIgnoringCase(inFullPath, kAudioUnitService))
        return Classify(inMainBundleName, inMainBundleName);
    return Classify(inFullPath, GetFileName(inFullPath));
}

uint32_t GetHostName()
{
    const std::string fullPath = GetHostFullPath();
    if (ContainsIgnoringCase(fullPath, kAudioUnitService))
        return GetHostNameOf(fullPath, GetMainBundleName());
    return GetHostNameOf(fullPath, {});
}

int32_t GetHostFamily(uint32_t inHostCode) noexcept
{
    switch (inHostCode)
    {
    case 1:
    case 2:
    case 3:
    case 4:
        return 1;
    case 7:
        return 2;
    case 15:
        return 3;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
        return 4;
    case 11:
    case 12:
        return 5;
    case 38:
        return 6;
    case 13:
        return 7;
    case 18:
        return 8;
    case 16:
        return 9;
    case 21:
        return 10;
    case 14:
        return 11;
    default:
        return 0;
    }
}

static_assert(kHostNames.size() == kLastHostCode + 1, "a name for every host code");

std::string_view GetHostDisplayName(uint32_t inHostCode) noexcept
{
    return inHostCode < kHostNames.size() ? kHostNames[inHostCode] : kHostNames[0];
}

} // namespace Velmora::WrapperLib
