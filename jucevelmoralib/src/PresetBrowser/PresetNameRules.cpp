#include "jucevelmoralib/src/PresetBrowser/PresetNameRules.h"

#include "basictools/SharedConstants.h"

namespace Velmora::JuceVelmoraLib
{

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

bool IsSafePathComponent(std::string_view inName) noexcept
{
    if (inName.empty() || inName == "." || inName == "..")
        return false;
    return inName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace Velmora::JuceVelmoraLib
