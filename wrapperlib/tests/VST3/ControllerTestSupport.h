#pragma once

#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"

#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <base/source/fobject.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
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
        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    ScopedTestMessageThread(const ScopedTestMessageThread&) = delete;
    ScopedTestMessageThread& operator=(const ScopedTestMessageThread&) = delete;

private:
    // Counted with the bridges' own: the last bridge to go leaves JUCE to the test.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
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

// The options of a preset manager that posts to the test's message thread; its marker files go into
// the folder.
inline JuceVelmoraLib::PresetManager::Options TestPresetManagerOptions(const std::string& inMarkerFolder)
{
    JuceVelmoraLib::PresetManager::Options options;
    options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
    options.mIsMessageThread = [] { return IsOnMessageThread(); };
    options.mMarkerFolder = inMarkerFolder;
    return options;
}

// A preset manager of the controller's own kind with those options.
inline std::unique_ptr<JuceVelmoraLib::PresetManager> MakeTestPresetManager(BaseController& ioController,
                                                                            const std::string& inMarkerFolder)
{
    return std::make_unique<JuceVelmoraLib::PresetManager>(&ioController, TestPresetManagerOptions(inMarkerFolder));
}

// A controller with its protected state reachable, and the slot refreshes it runs recorded.
class TestController : public BaseController
{
public:
    using BaseController::CreateOutputHWManager;
    using BaseController::CreateOutputMidiManager;
    using BaseController::mHostName;
    using BaseController::mNKSHostInterface;
    using BaseController::mParamActionsXML;
    using BaseController::mPresetLoading;
    using BaseController::mSlotTables;
    using BaseController::mStateRestore;
    using IParametersModifier::GetReservedParamIds;
    using IParametersModifier::mInitialized;
    // Whether a host state arrived (the host state's flag).
    bool& mStateDataReceived = mHostState.ReceivedState();
    // Whether a process call came (the host-block clock's flag).
    std::atomic<bool>& mProcessCalled = mHostBlocks.ProcessCalled();
    HostBlockClock& HostBlocks() { return mHostBlocks; }

    HostParameterList& HostParameters() { return mSlotTables.LiveHostParameters(); }
    const JuceVelmoraLib::PresetData& DefaultPreset() const { return mDefaultPreset; }
    void ResetDefaultPreset() { mDefaultPreset = JuceVelmoraLib::PresetData(); }

    // Stands for the preset manager's load state; without it the installed manager's counts.
    bool mHasPresetManager = false;
    JuceVelmoraLib::PresetLoadState mLoadState;

    struct Refresh
    {
        uint32_t mSlot;
        int32_t mSource;
    };
    std::vector<Refresh> mRefreshes;
    // The NKS2 view's menus, kept rather than shown.
    std::vector<juce::PopupMenu> mNKS2Menus;
    void ShowNKS2Menu(juce::PopupMenu inMenu) override { mNKS2Menus.push_back(std::move(inMenu)); }

protected:
    const JuceVelmoraLib::PresetLoadState* GetPresetLoadState() const override
    {
        return mHasPresetManager ? &mLoadState : BaseController::GetPresetLoadState();
    }

    void SetPresetLoadingParam(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback) override
    {
        mRefreshes.push_back({inSlot, inSource});
        BaseController::SetPresetLoadingParam(inSlot, inSource, inCallback);
    }
};

// A parameter listener that keeps what it was told.
class RecordingParamListener : public IParamListener
{
public:
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override
    {
        mChanges.push_back({inId, inValue.TryGetFloat().value_or(-1.0f), inSource});
    }

    struct Change
    {
        ParamId mId;
        float mValue;
        ParamChangeSource mSource;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> mChanges;
};

// The host's side of the edit calls, in order: "begin 0", "perform 0 0.25", "end 0", "restart 16".
class RecordingComponentHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID inId) override
    {
        mCalls.push_back("begin " + std::to_string(inId));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID inId, Steinberg::Vst::ParamValue inValue) override
    {
        mCalls.push_back("perform " + std::to_string(inId) + " " + std::to_string(inValue).substr(0, 4));
        return mPerformEditResult;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID inId) override
    {
        mCalls.push_back("end " + std::to_string(inId));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 inFlags) override
    {
        mCalls.push_back("restart " + std::to_string(inFlags));
        return Steinberg::kResultOk;
    }
    // What performEdit answers: a host may refuse an edit.
    Steinberg::tresult mPerformEditResult = Steinberg::kResultOk;
    size_t CountOf(std::string_view inPrefix) const
    {
        size_t count = 0;
        for (const std::string& call : mCalls)
            count += call.starts_with(inPrefix) ? 1 : 0;
        return count;
    }

    OBJ_METHODS(RecordingComponentHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

    std::vector<std::string> mCalls;
};

// The host's way of owning a controller: the last release deletes it.
template <class Controller = TestController> Steinberg::IPtr<Controller> MakeController()
{
    return Steinberg::IPtr<Controller>(new Controller(), false);
}

} // namespace Velmora::WrapperLib::Testing
