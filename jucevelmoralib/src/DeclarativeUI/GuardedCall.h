#pragma once

#include "basictools/CLog.h"

#include <exception>
#include <string_view>

namespace Velmora::DeclarativeUI {

// Slots, paint and mouse bodies run inside toolkit callbacks and signal emissions, where an
// exception would end the host: a failure is logged as "<owner>: <what> failed: <reason>" and goes
// no further. False when the body threw.
template <class Body> bool GuardedCall(std::string_view inOwner, std::string_view inWhat, Body&& inBody)
{
    try
    {
        inBody();
        return true;
    }
    catch (const std::exception& inError)
    {
        VLOG("gui", CLog::kError, inOwner, ": ", inWhat, " failed: ", inError.what());
        return false;
    }
}

} // namespace Velmora::DeclarativeUI
