#pragma once

#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"

#include "jucevelmoralib/src/Preset/PresetLoadState.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// A host text (names, units, titles) as ASCII, for comparisons.
inline std::string HostText(const Steinberg::Vst::String128 inText)
{
    std::string text;
    for (size_t i = 0; i < 128 && inText[i] != 0; ++i)
        text += static_cast<char>(inText[i]);
    return text;
}

// Makes the test's thread JUCE's message thread for the test's life, the way a program that
// drives JUCE itself does: controllers then start no thread of their own, and the test delivers
// posted messages with PumpMessagesUntil. The message manager goes when the test ends.
class ScopedTestMessageThread
{
public:
    ScopedTestMessageThread()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            ADD_FAILURE() << "a message manager was left over by an earlier test";
        juce::initialiseJuce_GUI();
    }
    ~ScopedTestMessageThread() { juce::shutdownJuce_GUI(); }
    ScopedTestMessageThread(const ScopedTestMessageThread&) = delete;
    ScopedTestMessageThread& operator=(const ScopedTestMessageThread&) = delete;
};

// Delivers posted messages until the condition holds; false when it still fails at the timeout.
inline bool PumpMessagesUntil(const std::function<bool()>& inCondition,
                              std::chrono::milliseconds inTimeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + inTimeout;
    for (;;)
    {
        DispatchPendingMessages();
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits, without pumping, for something another thread does.
inline bool WaitUntil(const std::function<bool()>& inCondition,
                      std::chrono::milliseconds inTimeout = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + inTimeout;
    while (!inCondition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A controller with its protected state reachable, and the slot refreshes it runs recorded.
class TestController : public BaseController
{
public:
    using BaseController::mHostName;
    using BaseController::mLoadingParameters;
    using BaseController::mParamActionsXML;
    using BaseController::mPlugView;
    using BaseController::mPresetLoading;
    using BaseController::mProcessCalled;
    using BaseController::mStateRestore;
    using IParametersModifier::GetReservedParamIds;
    using IParametersModifier::mInitialized;
    using BaseController::mHostFamily;

    Steinberg::Vst::ParameterContainer& HostParameters() { return parameters; }
    const JuceVelmoraLib::PresetData& DefaultPreset() const { return mDefaultPreset; }

    // Stands for the preset manager's load state; without it every thread sees the live tables.
    bool mHasPresetManager = false;
    JuceVelmoraLib::PresetLoadState mLoadState;

    struct Refresh
    {
        uint32_t mSlot;
        int32_t mSource;
    };
    std::vector<Refresh> mRefreshes;

protected:
    const JuceVelmoraLib::PresetLoadState* GetPresetLoadState() const override
    {
        return mHasPresetManager ? &mLoadState : nullptr;
    }

    void RefreshSlot(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback) override
    {
        mRefreshes.push_back({inSlot, inSource});
        BaseController::RefreshSlot(inSlot, inSource, inCallback);
    }
};

// The host's way of owning a controller: the last release deletes it.
template <class Controller = TestController>
Steinberg::IPtr<Controller> MakeController()
{
    return Steinberg::IPtr<Controller>(new Controller(), false);
}

} // namespace Velmora::WrapperLib::Testing
