#include "Params/ScaledUnit.h"

namespace Velmora::WrapperLib {

void ReadUnitPrecisions(std::string_view inUnit, size_t inPrefixLength, int& ioFirst, int& ioSecond) noexcept
{
    const size_t first = inPrefixLength + 6;
    if (inUnit.size() <= first || inUnit.substr(inPrefixLength, 6) != "-prec-")
        return;
    auto digit = [&](size_t inAt, int& ioValue)
    {
        if (inUnit[inAt] >= '0' && inUnit[inAt] <= '9')
            ioValue = inUnit[inAt] - '0';
    };
    digit(first, ioFirst);
    if (inUnit.size() > first + 2 && inUnit[first + 1] == '-')
        digit(first + 2, ioSecond);
}

std::optional<ScaledUnit> ReadCompoundUnit(std::string_view inUnit) noexcept
{
    if (inUnit.starts_with("s-ms") || inUnit.starts_with("ms-s"))
    {
        int seconds = 2;
        int milliseconds = 0;
        ReadUnitPrecisions(inUnit, 4, seconds, milliseconds);
        return ScaledUnit{"ms", "s", inUnit.starts_with("s-ms"), milliseconds, seconds};
    }
    if (inUnit.starts_with("Hz-kHz"))
    {
        int hertz = 1;
        int kilohertz = 2;
        ReadUnitPrecisions(inUnit, 6, hertz, kilohertz);
        return ScaledUnit{"Hz", "kHz", false, hertz, kilohertz};
    }
    return std::nullopt;
}

} // namespace Velmora::WrapperLib
