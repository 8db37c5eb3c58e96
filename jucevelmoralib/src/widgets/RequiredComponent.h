#pragma once

// A named shared component of a required type, as the widgets that use the shared popups ask for
// it: "Mandatory component <name> not found." when absent, "... has wrong type." when of another type.

#include "jucevelmoralib/src/DeclarativeUI/SShared.h"
#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include "basictools/CException.h"

#include <string>
#include <string_view>

namespace Velmora::JuceVelmoraLib {

template <class T> T& GetRequiredComponentAs(const DeclarativeUI::SShared& inShared, std::string_view inName)
{
    DeclarativeUI::SmartComponent& component = DeclarativeUI::GetRequiredComponent(inShared, inName, {}, {});
    if (auto* typed = dynamic_cast<T*>(&component))
        return *typed;
    throw CException("Mandatory component " + std::string(inName) + " has wrong type.", "GetRequiredComponentAs", 0);
}

// The component when it is registered and of the type; null otherwise.
template <class T> T* FindComponentAs(const DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto found = inShared.GetComponents().find(inName);
    return found == inShared.GetComponents().end() ? nullptr : dynamic_cast<T*>(found->second);
}

} // namespace Velmora::JuceVelmoraLib
