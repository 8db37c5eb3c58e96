#pragma once

// Helpers of the smart component tests: a recorder of the standard signals and a slot's callable.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmora::Testing {

using DeclarativeUI::e_void_int;
using DeclarativeUI::e_void_void;
using DeclarativeUI::SignalInfo;
using DeclarativeUI::SmartComponent;

// Records what the standard signals of a component emit, by name.
class SignalRecorder
{
public:
    void Connect(DeclarativeUI::Signals& ioComponent, const std::string& inName)
    {
        SignalInfo info;
        ASSERT_TRUE(ioComponent.GetSignal(inName, info)) << inName;
        switch (info.type)
        {
        case e_void_void:
            boost::any_cast<boost::signals2::signal<void()>*>(info.value)
                ->connect([this, inName] { mSeen.push_back(inName); });
            break;
        case e_void_int:
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.value)
                ->connect([this, inName](int inValue) { mSeen.push_back(inName + " " + std::to_string(inValue)); });
            break;
        default:
            boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.value)
                ->connect([this, inName](const std::string& inValue) { mSeen.push_back(inName + " " + inValue); });
            break;
        }
    }
    std::vector<std::string> mSeen;
};

template <class Signature>
inline std::function<Signature> SlotOf(DeclarativeUI::Slots& ioComponent, const std::string& inName)
{
    SignalInfo info;
    EXPECT_TRUE(ioComponent.GetSlot(inName, info)) << inName;
    return boost::any_cast<std::function<Signature>>(info.value);
}

// A component that extends its own showing and hiding, as pop-ups and browsers do: counts both.
class CountingShowHide : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void Show() override
    {
        ++mShows;
        SmartComponent::Show();
    }
    void Hide() override
    {
        ++mHides;
        SmartComponent::Hide();
    }
    int mShows = 0;
    int mHides = 0;
};

} // namespace Velmora::Testing
