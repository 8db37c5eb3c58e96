#pragma once

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Velmora::Testing {

// The text of the CException the call throws, without its location. A call that throws nothing
// fails the test and gives "(nothing thrown)"; other exceptions pass through.
inline std::string ThrownText(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& error)
    {
        return error.GetText();
    }
    ADD_FAILURE() << "nothing thrown";
    return "(nothing thrown)";
}

// The text of the CException the call throws with where it is located: "<text> @ <location>:<line>".
inline std::string ThrownTextAt(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& error)
    {
        return error.GetText() + " @ " + error.GetLocation() + ":" + std::to_string(error.GetLine());
    }
    ADD_FAILURE() << "nothing thrown";
    return "(nothing thrown)";
}

// The location the call's CException names (a source path or a place of its own).
inline std::string ThrownLocation(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const CException& error)
    {
        return error.GetLocation();
    }
    ADD_FAILURE() << "nothing thrown";
    return "(nothing thrown)";
}

} // namespace Velmora::Testing
