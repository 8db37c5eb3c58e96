#pragma once

// What the animation tests share: a log of an action's signals and calls of its slots by name.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::Testing {

class SignalLog
{
public:
    // Notes each void() signal as "name" and each void(int) one as "name value".
    void Record(DeclarativeUI::Signals& ioSource, const std::vector<std::string>& inVoid,
                const std::vector<std::string>& inInt = {})
    {
        for (const std::string& name : inVoid)
        {
            DeclarativeUI::SignalInfo info;
            ASSERT_TRUE(ioSource.GetSignal(name, info)) << name;
            boost::any_cast<boost::signals2::signal<void()>*>(info.value)
                ->connect([this, name] { mSeen.push_back(name); });
        }
        for (const std::string& name : inInt)
        {
            DeclarativeUI::SignalInfo info;
            ASSERT_TRUE(ioSource.GetSignal(name, info)) << name;
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                ->connect([this, name](int inValue) { mSeen.push_back(name + " " + std::to_string(inValue)); });
        }
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(mSeen);
        return taken;
    }

private:
    std::vector<std::string> mSeen;
};

template <class Signature, class... Args>
void CallSlot(DeclarativeUI::Slots& ioSlots, const std::string& inName, Args... inArgs)
{
    DeclarativeUI::SignalInfo info;
    ASSERT_TRUE(ioSlots.GetSlot(inName, info)) << inName;
    boost::any_cast<std::function<Signature>>(info.value)(inArgs...);
}

} // namespace Velmora::Testing
