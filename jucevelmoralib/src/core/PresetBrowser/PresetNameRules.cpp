#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include "basictools/SharedConstants.h"
#include "basictools/stlutils/utils.h"

namespace Velmora::JuceVelmoraLib {

int32_t GetNameValidity(std::string_view inName)
{
    if (inName.empty())
        return kNameEmpty;
    if (IsReservedSystemName(inName))
        return kNameReserved;
    if (inName.front() == ' ' || inName.back() == ' ')
        return kNameSpaceAtEdge;
    if (inName.front() == '.' || inName.back() == '.')
        return kNameDotAtEdge;
    return kNameValid;
}

std::string GetNameValidityMessage(std::string_view inKind, int32_t inCode)
{
    const std::string start = "This " + std::string(inKind);
    switch (inCode)
    {
    case kNameValid:
        return {};
    case kNameEmpty:
        return start + " name cannot be empty.";
    case kNameSpaceAtEdge:
        return start + " name cannot start or end with a space.";
    case kNameDotAtEdge:
        return start + " name cannot start or end with a dot.";
    case kNameReserved:
        return start + " name cannot be used because it's reserved by the system.";
    case kNameExists:
        return start + " already exists.";
    default:
        return start + " name is not allowed.";
    }
}

} // namespace Velmora::JuceVelmoraLib
