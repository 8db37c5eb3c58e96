#pragma once

#include "basictools/CLog.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// What the guard of one object has logged: the last reason per body. A body that keeps failing the
// same way (a paint at every repaint, a move handler at every mouse move) is logged once; another
// reason is logged again.
class GuardLog
{
public:
    // True, and the reason kept, when it is not the last one logged for the body.
    bool IsNew(std::string_view inBody, std::string_view inReason)
    {
        for (auto& [body, reason] : mLast)
            if (body == inBody)
            {
                if (reason == inReason)
                    return false;
                reason = inReason;
                return true;
            }
        mLast.emplace_back(inBody, inReason);
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> mLast;
};

// The guard of an object's bodies: "<owner>: <what> failed: <reason>", once per body and reason.
template <class Owner, class Body>
bool GuardedCallOnce(GuardLog& ioLog, std::string_view inWhat, Owner&& inOwnerName, Body&& inBody)
{
    try
    {
        inBody();
        return true;
    }
    catch (const std::exception& inError)
    {
        if (ioLog.IsNew(inWhat, inError.what()))
            VLOG("gui", CLog::kError, inOwnerName(), ": ", inWhat, " failed: ", inError.what());
        return false;
    }
}

} // namespace Velmora::DeclarativeUI
