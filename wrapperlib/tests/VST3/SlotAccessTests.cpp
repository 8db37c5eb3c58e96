// What the GUI, the actions and the preset code ask of the controller per slot: descriptor queries
// by name, values by identifier, the table set a thread sees, the reserved look-ups and the small
// services of the slot views.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "Remote/RemoteController.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kQuery = 9131;
constexpr uint32_t kLoaded = 9132;
constexpr uint32_t kServices = 9133;

const std::string kThreeBytes("\x07\x08\x09", 3);

void DefineInstruments()
{
    using namespace BehaviourFlag;
    DefineInstrument(kQuery, {
                                 // host 0 to 2
                                 TestParam::Host("Cutoff").Default(0.7f).Behaviour(kSavedInState | kOptimizeSave),
                                 TestParam::Host("Program")
                                     .Default(0.2f)
                                     .Behaviour(kSavedInPreset)
                                     .HostFlags(HostFlag::kCanAutomate | HostFlag::kIsProgramChange),
                                 TestParam::Host("Gain").Default(0.3f),
                                 // internal 0 to 2
                                 TestParam::Internal("Flags").Default(0.1f).Behaviour(kResetOnLoad | kOptimizeSave),
                                 TestParam::Internal("Blob").Default(ParamValue(kThreeBytes.data(), 3)),
                                 TestParam::Internal("Level").Default(0.6f),
                             });
    DefineInstrument(kLoaded, {TestParam::Host("Cutoff").Default(0.9f), TestParam::Internal("PresetLoading")});
    DefineInstrument(kServices, {TestParam::Internal("MIDI Controller Lock").Default(0.5f),
                                 TestParam::Internal("MIDI Assign").Default(0.0f),
                                 TestParam::Internal("CurrentParamIdSelectedForMidiCCAssignment").Default(0.0f)});
}

class SlotAccess : public testing::Test
{
protected:
    SlotAccess() { DefineInstruments(); }

    void Build(uint32_t inSlot, uint32_t inInstrument, uint8_t inTableSet = 0)
    {
        SlotData data = mController->MakeSlotData(inSlot, inTableSet);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(inTableSet), inInstrument);
    }

    // Runs the function on another thread, marked as the preset loader's when asked.
    template <class Function>
    void OnWorker(bool inLoaderMark, Function&& inFunction)
    {
        std::thread worker(
            [&]
            {
                std::optional<JuceVelmoraLib::ScopedPresetLoaderMark> mark;
                if (inLoaderMark)
                    mark.emplace();
                inFunction();
            });
        worker.join();
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

// --- Descriptor queries by name ---------------------------------------------------------------

TEST_F(SlotAccess, DescriptorFlagsAndDefaultsByName)
{
    constexpr float kUntouched = -7.0f;
    enum class Query { k400, k1, k2, k100 };
    struct Case
    {
        std::string mText;
        Query mQuery;
        bool mResult;
        float mDefault; // what the output holds afterwards
    };
    const std::vector<Case> cases = {
        {"Cutoff", Query::k400, true, 0.7f},
        {"Cutoff", Query::k1, true, 0.7f},
        {"Cutoff", Query::k2, false, 0.7f},
        {"Gain", Query::k2, true, 0.3f},
        // A program-change parameter is never "saved in preset"; its default is still written.
        {"Program", Query::k2, false, 0.2f},
        {"Program", Query::k1, false, 0.2f},
        {"Flags", Query::k100, true, kUntouched},
        {"Flags", Query::k400, true, 0.1f},
        {"Cutoff", Query::k100, false, kUntouched},
        // A byte-block default writes nothing.
        {"Blob", Query::k1, true, kUntouched},
        {"_Slot1_Gain", Query::k2, true, 0.3f},
        {"Nope", Query::k1, false, kUntouched},
        {"Nope", Query::k2, false, kUntouched},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mText + " query " + std::to_string(static_cast<int>(entry.mQuery)));
        float output = kUntouched;
        bool result = false;
        switch (entry.mQuery)
        {
        case Query::k400: result = mController->GetParamDescriptorFlag400(entry.mText, &output, kQuery); break;
        case Query::k1: result = mController->GetParamDescriptorFlag1(entry.mText, &output, kQuery); break;
        case Query::k2: result = mController->GetParamDescriptorFlag2(entry.mText, &output, kQuery); break;
        case Query::k100: result = mController->GetParamDescriptorFlag100(entry.mText, kQuery); break;
        }
        EXPECT_EQ(result, entry.mResult);
        EXPECT_EQ(output, entry.mDefault);
    }
    EXPECT_TRUE(mController->HasParamDescriptor("Level", kQuery));
    EXPECT_TRUE(mController->HasParamDescriptor("_Slot2_Level", kQuery));
    EXPECT_FALSE(mController->HasParamDescriptor("Level", kLoaded));
    EXPECT_FALSE(mController->HasParamDescriptor("Nope", kQuery));
}

TEST_F(SlotAccess, AnIdentifierBeyondTheSlotsAnswersFromTheDefaultDescriptor)
{
    LogCapture log;
    float output = -7.0f;
    // The default descriptor is saved in state and preset, with a default of 0.5.
    EXPECT_TRUE(mController->GetParamDescriptorFlag1("_Slot3_Cutoff", &output, kQuery));
    EXPECT_EQ(output, 0.5f);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"out of range param id 3000000. Deduced slot id :3"}));

    log.Clear();
    EXPECT_TRUE(mController->GetParamDescriptorFlag2("_Slot3_Cutoff", &output, kQuery));
    EXPECT_EQ(log.Messages().size(), 2u);

    // The descriptor of any identifier of slot 3 or more is the default one.
    EXPECT_EQ(&mController->GetParamDescriptor(3'000'000), &mController->GetDefaultDescriptor());
    EXPECT_EQ(&mController->GetParamDescriptor(kNoParamId), &mController->GetDefaultDescriptor());
}

// --- Values by identifier ---------------------------------------------------------------------

TEST_F(SlotAccess, ValuesAndChangedMarksByIdentifier)
{
    Build(0, kQuery);
    constexpr ParamId kFlags = 0x80000000u;
    constexpr ParamId kBlob = 0x80000001u;
    constexpr ParamId kLevel = 0x80000002u;

    bool changed = true;
    EXPECT_EQ(mController->GetParamValueAndChanged(kNoParamId, changed), -1.0f);
    EXPECT_TRUE(changed); // untouched
    EXPECT_EQ(mController->GetParamValueAndChanged(0x80000009u, changed), -1.0f);
    EXPECT_TRUE(changed);
    EXPECT_EQ(mController->GetParamValueAndChanged(kLevel, changed), 0.6f);
    EXPECT_FALSE(changed);
    mController->GetSlot(0).mInternalParameters[2].SetValue(ParamValue(0.8f), ChangeSource::kController, false);
    EXPECT_EQ(mController->GetParamValueAndChanged(kLevel, changed), 0.8f);
    EXPECT_TRUE(changed);
    EXPECT_EQ(mController->GetParamValue(2u), 0.3f);
    EXPECT_EQ(mController->GetParamValue(kNoParamId), -1.0f);
    {
        LogCapture log;
        EXPECT_EQ(mController->GetParamValue(kBlob), 0.0f);
        EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));
    }

    int32_t length = -1;
    const void* data = nullptr;
    EXPECT_TRUE(mController->GetInternalParamData(kLevel, length, data, changed));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(data, mController->GetSlot(0).mInternalParameters[2].GetValue().GetBytes());
    EXPECT_FALSE(mController->GetInternalParamData(kBlob, length, data, changed));
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(length)), kThreeBytes);
    EXPECT_FALSE(changed);
    // The index counts, not the top bit: host identifier 1 reads internal parameter 1.
    EXPECT_FALSE(mController->GetInternalParamData(1u, length, data, changed));
    EXPECT_EQ(length, 3);
    for (const ParamId absent : {kNoParamId, 0x80000003u, 3'000'000u, kFlags + 1'000'000u})
    {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(mController->GetInternalParamData(absent, length, data, changed));
        EXPECT_EQ(length, 0);
        EXPECT_EQ(data, nullptr);
    }
    size_t size = 0;
    EXPECT_EQ(mController->GetParamData(kBlob, size), mController->GetSlot(0).mInternalParameters[1].GetValue().GetBytes());
    EXPECT_EQ(size, 3u);

    int32_t kind = 0;
    EXPECT_TRUE(mController->GetParamValue(kLevel, kind, data, size));
    EXPECT_EQ(kind, IParametersModifier::kInternalValueKind);
    EXPECT_TRUE(mController->GetParamValue(0u, kind, data, size));
    EXPECT_EQ(kind, IParametersModifier::kFloatKind);
    EXPECT_TRUE(mController->GetParamValue(kBlob, kind, data, size));
    EXPECT_EQ(kind, IParametersModifier::kDataKind);
}

// --- The table set of the calling thread ------------------------------------------------------

TEST_F(SlotAccess, TheLoaderThreadSeesTheLoadingSetOnlyDuringALoad)
{
    Build(1, kQuery);
    Build(1, kLoaded, 1);
    mController->mHasPresetManager = true;
    mController->mLoadState.mState = JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;

    struct Seen
    {
        int32_t mSelector = -1;
        uint8_t mTableSet = 9;
        const SlotRecord* mRecord = nullptr;
        uint32_t mInstrument = 0;
        float mCutoff = 0.0f;
        std::optional<ParamId> mPresetLoading;
    };
    const auto look = [this]
    {
        Seen seen;
        seen.mSelector = mController->GetCurrentRecordSet();
        const SlotData data = mController->GetSlotData(1);
        seen.mTableSet = data.mTableSet;
        seen.mRecord = data.mSlot;
        seen.mInstrument = mController->GetSlotInstrumentId(1);
        seen.mCutoff = mController->GetParamValue(1'000'000u);
        seen.mPresetLoading = mController->GetReservedParamId(BaseController::ReservedFamily::kReservedInternal,
                                                              ReservedInternal::kPresetLoading, 1);
        return seen;
    };
    const auto expectLive = [this](const Seen& inSeen)
    {
        EXPECT_EQ(inSeen.mTableSet, 0);
        EXPECT_EQ(inSeen.mRecord, &mController->GetSlot(1, 0));
        EXPECT_EQ(inSeen.mInstrument, kQuery);
        EXPECT_EQ(inSeen.mCutoff, 0.7f);
        EXPECT_EQ(inSeen.mPresetLoading, std::nullopt);
    };

    // The message thread, even during a load.
    expectLive(look());
    EXPECT_TRUE(mController->SlotHasInstrument(1));

    Seen loader;
    OnWorker(true, [&] { loader = look(); });
    EXPECT_EQ(loader.mSelector, 1);
    EXPECT_EQ(loader.mTableSet, 1);
    EXPECT_EQ(loader.mRecord, &mController->GetSlot(1, 1));
    EXPECT_EQ(loader.mInstrument, kLoaded);
    EXPECT_EQ(loader.mCutoff, 0.9f);
    EXPECT_EQ(loader.mPresetLoading, 0x80000000u + 1'000'000u);

    Seen other;
    OnWorker(false, [&] { other = look(); });
    expectLive(other);

    // Outside a load, and without a preset manager, the loader sees the live set too.
    mController->mLoadState.mState = 0;
    OnWorker(true, [&] { loader = look(); });
    expectLive(loader);
    mController->mLoadState.mState = JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;
    mController->mHasPresetManager = false;
    OnWorker(true, [&] { loader = look(); });
    expectLive(loader);

    // The engine host names the set itself.
    EXPECT_EQ(mController->GetPresetLoadingParamId(1, 1), 0x80000000u + 1'000'000u);
    EXPECT_EQ(mController->GetPresetLoadingParamId(0, 1), kNoParamId);
}

TEST_F(SlotAccess, SlotsBeyondTheRecordsHoldNothing)
{
    EXPECT_FALSE(mController->SlotHasInstrument(3));
    EXPECT_EQ(mController->GetSlotInstrumentId(3), 0u);
    EXPECT_EQ(mController->GetPolyLimiter(3), nullptr);
    EXPECT_THROW(mController->GetSlotData(3), std::out_of_range);
}

// --- Services ---------------------------------------------------------------------------------

TEST_F(SlotAccess, PresetBrowserModeLocksTheMidiController)
{
    Build(0, kServices);
    const ParamId lock = 0x80000000u;
    struct Case
    {
        uint32_t mMode;
        float mLock;
    };
    for (const Case entry : {Case{2, 1.0f}, Case{0, 0.0f}, Case{2, 1.0f}, Case{3, 1.0f}, Case{1, 0.0f}, Case{7, 0.0f}})
    {
        SCOPED_TRACE(entry.mMode);
        mController->SetPresetBrowserMode(entry.mMode);
        EXPECT_EQ(mController->GetParamValue(lock), entry.mLock);
    }
    // Without the parameter nothing happens.
    Build(0, kQuery);
    EXPECT_NO_THROW(mController->SetPresetBrowserMode(2));
}

TEST_F(SlotAccess, MidiControllerNameAndRemoteConsole)
{
    mController->OnMidiControllerChanged("Keys 49");
    mController->OnMidiControllerChanged("Pads");
    std::string name;
    ASSERT_TRUE(mController->GetSlot(0).mPreferences.GetStringPref("MidiController", name));
    EXPECT_EQ(name, "Pads");

    // The stand-alone application's event 2 starts the console; asked again, a new one replaces it.
    EXPECT_EQ(mController->GetRemoteController(), nullptr);
    mController->OnStandaloneHostEvent(2, nullptr);
    RemoteController* first = mController->GetRemoteController();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetServer().GetName(), "Tessary V2.control");
    EXPECT_EQ(first->RunCommand("midi 90 3c 40"), "Error: midi commands only available in standalone.");
    mController->OnStandaloneHostEvent(2, nullptr);
    EXPECT_NE(mController->GetRemoteController(), nullptr);
}

TEST_F(SlotAccess, TheBrowserHearsTheModeAndTheMidiControllerName)
{
    Build(0, kServices);
    Velmora::Testing::TempFolder folder{"slotaccessbrowser"};
    std::unique_ptr<JuceVelmoraLib::PresetManager> presets = MakeTestPresetManager(*mController, folder.Path().string());
    mController->SetPresetManager(presets.get());
    struct Restore
    {
        TestController& mController;
        ~Restore() { mController.SetPresetManager(nullptr); }
    } restore{*mController};

    // A preset manager without its browser: both refuse, after what they do not need it for.
    EXPECT_THROW(mController->SetPresetBrowserMode(2), std::runtime_error);
    EXPECT_THROW(mController->OnMidiControllerChanged("Keys 49"), std::runtime_error);
    std::string stored;
    ASSERT_TRUE(mController->GetSlot(0).mPreferences.GetStringPref("MidiController", stored));
    EXPECT_EQ(stored, "Keys 49");

    presets->SetPresetBrowserController(
        std::make_unique<JuceVelmoraLib::PresetBrowserController>("", presets.get(), std::vector<std::string>{}));
    JuceVelmoraLib::PresetBrowserController& browser = *presets->GetPresetBrowserController();
    const ParamId lock = 0x80000000u;
    mController->SetPresetBrowserMode(1);
    EXPECT_EQ(browser.GetMode(), 1);
    EXPECT_EQ(mController->GetParamValue(lock), 0.0f);
    mController->SetPresetBrowserMode(2);
    EXPECT_EQ(browser.GetMode(), 2);
    EXPECT_EQ(mController->GetParamValue(lock), 1.0f);
    // An unknown mode reaches the browser and leaves the lock alone.
    mController->SetPresetBrowserMode(3);
    EXPECT_EQ(mController->GetParamValue(lock), 1.0f);

    mController->OnMidiControllerChanged("Pads");
    EXPECT_EQ(browser.GetHardwareControllerName(), "Pads");
}

TEST_F(SlotAccess, MidiAssignmentParametersComeFromSlotZerosTables)
{
    EXPECT_EQ(mController->GetMidiAssignParamId(), kNoParamId);
    EXPECT_NO_THROW(mController->SetMidiAssignMode(true));
    Build(0, kServices);
    EXPECT_EQ(mController->GetMidiAssignParamId(), 0x80000001u);
    mController->SetMidiAssignMode(true);
    EXPECT_EQ(mController->GetParamValue(0x80000001u), 1.0f);
    mController->SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
    EXPECT_EQ(mController->GetParamValue(0x80000002u), -1.0f);
    mController->SetParamIdSelectedForMidiCCAssignment(7, false);
    EXPECT_EQ(mController->GetParamValue(0x80000002u), 7.0f);
}

// --- What the actions ask ---------------------------------------------------------------------

TEST_F(SlotAccess, ActionsFindListenAndSetParametersOfTheirSlot)
{
    Build(1, kQuery);
    const ParamId level = 0x80000002u + 1'000'000u;
    RecordingParamListener listener;
    EXPECT_EQ(&mController->AddParamListener(level, listener), &mController->GetSlot(1).mInternalParameters[2]);
    mController->AddParamListener(level, listener);
    const ParamChangeSource source = mController->TakeNextChangeSource();
    EXPECT_EQ(source, 13u);
    EXPECT_EQ(mController->TakeNextChangeSource(), 14u);
    mController->SetParamValue(source, level, ParamValue(0.2f));
    // Registered once, told once.
    EXPECT_EQ(listener.mChanges, (std::vector<RecordingParamListener::Change>{{level, 0.2f, source}}));
    EXPECT_EQ(mController->GetParamData(level + 1), (IActionController::DataBlock{nullptr, 0}));
    const IActionController::DataBlock blob = mController->GetParamData(level - 1);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.first), blob.second), kThreeBytes);

    struct Unknown
    {
        ParamId mId;
        std::string mInternalFlag;
    };
    for (const Unknown& unknown : {Unknown{kNoParamId, "1"}, Unknown{0x80000007u, "1"}, Unknown{7u, "0"}})
    {
        SCOPED_TRACE(unknown.mId);
        LogCapture log;
        try
        {
            mController->GetParamInterface(unknown.mId);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_EQ(std::string(e.what()), "ParamInterface " + std::to_string(unknown.mId) + " not found");
        }
        EXPECT_TRUE(log.Contains("paraminterface is null \n[LOG] ## inParamId = " + std::to_string(unknown.mId) +
                                 "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = " + unknown.mInternalFlag));
    }
    EXPECT_THROW(mController->AddParamListener(kNoParamId, listener), std::logic_error);

    // The controller's state flags as the actions see them.
    EXPECT_FALSE(mController->IsInitialising());
    mController->mPresetLoading = true;
    EXPECT_TRUE(mController->IsInitialising());
    mController->mStateRestore = true;
    EXPECT_TRUE(mController->IsApplyingPresetAsState());
    mController->GetSlot(2).mBusy = true;
    EXPECT_TRUE(mController->IsBuildingGui(2));
    EXPECT_FALSE(mController->IsBuildingGui(3));
    EXPECT_FALSE(mController->IsUndoingOrRedoing());
}

} // namespace
