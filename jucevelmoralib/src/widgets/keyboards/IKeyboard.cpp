#include "jucevelmoralib/src/widgets/keyboards/IKeyboard.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/widgets/keyboards/IKeyboard.cpp"

namespace Velmora::JuceVelmoraLib {

unsigned VelocityFromRatio(float inRatio) noexcept
{
    if (!(inRatio >= 1.0f / 127.0f))
        return 1;
    return static_cast<unsigned>(127.0f * std::min(inRatio, 1.0f));
}

unsigned ImageKeyboardVelocity(int inIsBlackKey, bool inPlainRatio, int inPosition, int inExtent) noexcept
{
    // A key of no height divides by zero as floats do: a press below its top is loudest (an infinite
    // ratio), one at its top (0 / 0) the softest.
    const float factor = inIsBlackKey != 0 && !inPlainRatio ? 2.0f : 1.0f;
    return VelocityFromRatio(factor * static_cast<float>(inPosition) / static_cast<float>(inExtent));
}

void AddSizeEntry(std::map<std::string, std::string>& ioMap, const std::string& inValue)
{
    ioMap.emplace("__SIZE__", inValue);
}

void LogLegacySoftKeyboardDescription()
{
    VLOG_AT("gui", CLog::kWarning,
            "Using old XML description for <soft-keyboard/>, you might consider moving to the new description with "
            "templates.");
}

void LogEightPositionsKeyClicked(std::string_view inParamName, float inVelocity)
{
    CLog& log = CLog::GetInstance();
    if (!log.IsEnabled("gui_event", CLog::kNotice))
        return;
    std::ostringstream text;
    text << "EightPositionsKeyboard key clicked, param:" << inParamName << " velocity:" << inVelocity;
    log.LogWithLocation("gui_event", CLog::kNotice, VELMORA_FILE, __LINE__, __func__, text.str());
}

} // namespace Velmora::JuceVelmoraLib
