#pragma once

// A controller over a small instrument with the preset manager, its wrapper and browser installed,
// as initialisation leaves them: the ground of the initial-state and the host-state tests.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::WrapperLib::Testing {

class StateController : public TestController
{
public:
    using BaseController::mAccessibilityState;
    using BaseController::mSlotTables;
    // The host state's record and the component half it keeps.
    JuceVelmoraLib::PresetData& mComponentStateData = mHostState.ComponentHalf();
    JuceVelmoraLib::PresetData& mStateData = mHostState.Record();

    // The hooks the host state reaches on the controller: counted, then the controller's own.
    Steinberg::tresult loadComponentState(Steinberg::IBStream* ioState) override
    {
        ++mComponentLoads;
        return TestController::loadComponentState(ioState);
    }
    void OnStateRestored() override { ++mStatesRestored; }
    int mComponentLoads = 0;
    int mStatesRestored = 0;
    // Told before each slot's MIDI settings reload, which a record's load runs.
    void ReloadSlotMidiSettings(uint32_t inSlot) override
    {
        if (mBeforeMidiReload)
            mBeforeMidiReload(inSlot);
        TestController::ReloadSlotMidiSettings(inSlot);
    }
    std::function<void(uint32_t)> mBeforeMidiReload;
};

// A playlist side that knows the playlists it is given and records the selections.
class FakePlaylists : public JuceVelmoraLib::Testing::NeutralPlaylistSide
{
public:
    std::string GetCurrentPlaylistName() const override { return mCurrent; }
    std::string GetCurrentEntryUuid() const override { return mEntry; }
    bool HasPlaylist(const std::string& inName) const override
    {
        return std::find(mPlaylists.begin(), mPlaylists.end(), inName) != mPlaylists.end();
    }
    void OpenPlaylistByName(const std::string& inName) override { mCurrent = inName; }
    bool SelectEntry(const std::string& inUuid) override
    {
        if (std::find(mEntries.begin(), mEntries.end(), inUuid) == mEntries.end())
            return false;
        mEntry = inUuid;
        return true;
    }
    void SelectFirstEntry() override { mEntry = mEntries.empty() ? "" : mEntries.front(); }

    std::vector<std::string> mPlaylists;
    std::vector<std::string> mEntries;
    std::string mCurrent;
    std::string mEntry;
};

// One instance as initialisation leaves it: the instrument in both table sets, the preset manager with
// its wrapper and browser installed. Needs the test's message thread.
class StateInstance
{
public:
    static constexpr uint32_t kInstrument = 9341;
    static constexpr ParamId kCutoff = 0;
    static constexpr ParamId kLevel = kInternalParamBit | 0;
    static constexpr ParamId kMidiChannel = kInternalParamBit | 1;
    static constexpr ParamId kMidiController = kInternalParamBit | 2;
    static constexpr ParamId kAccessibility = kInternalParamBit | 3;
    static constexpr ParamId kSlotActive1 = kInternalParamBit | 4;
    static constexpr ParamId kSlotActive2 = kInternalParamBit | 5;
    static constexpr ParamId kTheme = kInternalParamBit | 6;
    static constexpr ParamId kPlain = kInternalParamBit | 7;
    static constexpr ParamId kPattern = kInternalParamBit | 8;
    static constexpr ParamId kControllerName = kInternalParamBit | 9;
    static constexpr size_t kPatternSize = 8;
    static constexpr size_t kControllerNameSize = 64;

    // The value of "MIDI Controller" at an item of ControllerItems.
    static float ControllerItemValue(size_t inIndex) { return static_cast<float>(inIndex) / 6.0f; }
    static std::vector<std::string> ControllerItems()
    {
        return {"Generic MIDI Controller",
                "Generic 9 Knobs",
                "SorVik mk3",
                "SorVik mkII",
                "PemBrin 3",
                "Keys Pro",
                "Keys 40 Pro"};
    }

    explicit StateInstance(const Velmora::Testing::TempFolder& inFolder, bool inInitialised = true)
    {
        using namespace BehaviourFlag;
        DefineInstrument(
            kInstrument,
            {
                TestParam::Host("Cutoff").Default(0.5f),
                TestParam::Internal("Level").Default(0.25f),
                TestParam::Internal("MIDI Channel").Default(0.0f).Items(16).Behaviour(kDefault | kSavedInPrefFile),
                TestParam::Internal("MIDI Controller")
                    .Default(0.0f)
                    .ItemTexts(ControllerItems())
                    .Behaviour(kIgnoreOnLoad),
                TestParam::Internal("EnableAccessibility").Default(0.0f).Items(2),
                TestParam::Internal("SlotActive1").Default(0.0f),
                TestParam::Internal("SlotActive2").Default(0.0f),
                TestParam::Internal("Theme").Default(0.25f).Behaviour(kDefault | kSavedInPrefFile),
                TestParam::Internal("Plain").Default(0.25f),
                TestParam::Internal("Pattern")
                    .Default(ParamValue(nullptr, kPatternSize))
                    .Behaviour(kDefault | kSavedInPrefFile),
                TestParam::Internal("MidiControllerName")
                    .Default(ParamValue(nullptr, kControllerNameSize))
                    .Behaviour(kSavedInState | kNotSetModified | kVariableSize),
            });
        for (uint8_t set : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, set);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(set), kInstrument);
        }
        mController->mInitialized = inInitialised ? 1 : 0;
        mController->mAccessibilityState.SetPath((inFolder / "Velmora" / "AccessibilityState.txt").string());

        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = inFolder.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mPresets->SetPresetParamWrapper(
            std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, *mController.get()));
        auto browser =
            std::make_unique<JuceVelmoraLib::PresetBrowserController>("", mPresets.get(), std::vector<std::string>{});
        mBrowser = browser.get();
        mPresets->SetPresetBrowserController(std::move(browser));
        mController->SetPresetManager(mPresets.get());
    }
    ~StateInstance()
    {
        mPresets->GetAsyncLoader().Stop();
        mController->SetPresetManager(nullptr);
    }
    StateInstance(const StateInstance&) = delete;
    StateInstance& operator=(const StateInstance&) = delete;

    float Value(ParamId inId) { return mController->GetParamValue(inId); }
    void Set(ParamId inId, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, inId, value);
    }
    // Installs a playlist side on the browser and hands it back.
    FakePlaylists& InstallPlaylists()
    {
        auto playlists = std::make_unique<FakePlaylists>();
        FakePlaylists& installed = *playlists;
        mBrowser->SetPlaylistController(std::move(playlists));
        return installed;
    }

    Steinberg::IPtr<StateController> mController = MakeController<StateController>();
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
    JuceVelmoraLib::PresetBrowserController* mBrowser = nullptr;
};

// The message thread and a folder, built before the instances that need them.
struct StateGround
{
    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"controller-state"};
};

class StateFixture : public testing::Test, protected StateGround, public StateInstance
{
public:
    explicit StateFixture(bool inInitialised = true) : StateInstance(mFolder, inInitialised) {}
};

} // namespace Velmora::WrapperLib::Testing
