#pragma once

#include "basictools/CLog.h"

#include <exception>
#include <string>
#include <string_view>

namespace Velmora::DeclarativeUI {

// Slots, paint and mouse bodies run inside toolkit callbacks and signal emissions, where an
// exception would end the host: a failure is logged as "<name> failed: <reason>" and goes no
// further. The name is made only for the log line, so paint paths pay nothing for it. False when the
// body threw.
template <class Name, class Body> bool GuardedCallNamed(Name&& inName, Body&& inBody)
{
    try
    {
        inBody();
        return true;
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, inName(), " failed: ", inError.what());
        return false;
    }
}

// The same with the name "<owner>: <what>".
template <class Body> bool GuardedCall(std::string_view inOwner, std::string_view inWhat, Body&& inBody)
{
    return GuardedCallNamed([&] { return std::string(inOwner) + ": " + std::string(inWhat); },
                            std::forward<Body>(inBody));
}

} // namespace Velmora::DeclarativeUI
