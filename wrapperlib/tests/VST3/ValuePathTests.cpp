// The controller's value path: what each change source does, the host's value calls, gestures,
// changes from other threads, the message listener, and undo of parameter and preset changes.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/PresetUndoableChange.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kInstrument = 9171;
const std::string kBlob("\x01\x02\x03", 3);

// Records the engine queue's pushes.
class ValuePathController : public TestController
{
public:
    using BaseController::mEditedParamId;
    using BaseController::mSlotTables;
    using BaseController::mUndo;
    std::vector<std::pair<ParamId, std::string>> mEnginePushes;

protected:
    std::optional<bool> PushParamDataToEngine(ParamId inId, const void* inData, size_t inSize) override
    {
        mEnginePushes.emplace_back(inId, std::string(static_cast<const char*>(inData), inSize));
        return true;
    }
};

class ValuePath : public testing::Test
{
public:
    static constexpr ParamId kCutoff = 0;
    static constexpr ParamId kQuiet = 1;
    static constexpr ParamId kLevel = kInternalParamBit | 0;
    static constexpr ParamId kBlobId = kInternalParamBit | 1;
    static constexpr ParamId kResonance = 2;

    ValuePath()
    {
        using namespace BehaviourFlag;
        DefineInstrument(
            kInstrument,
            {
                TestParam::Host("Cutoff").Default(0.5f).Behaviour(kSavedInState | kSavedInPreset),
                TestParam::Host("Quiet").Default(0.5f).Behaviour(kSavedInState | kNeverUndone),
                TestParam::Internal("Level").Default(0.25f).Behaviour(kSavedInPreset),
                TestParam::Internal("Blob").Default(ParamValue(kBlob.data(), kBlob.size())).Behaviour(kSavedInPreset),
                TestParam::Host("Resonance").Default(0.25f).Behaviour(kSavedInState | kSavedInPreset),
            });
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kInstrument);
        mController->mInitialized = 1;
        mController->setComponentHandler(mHandler);
        mController->SetPresetManager(&mManager);
        mController->RegisterController(kCutoff, &mListener);
        mController->RegisterController(kLevel, &mListener);
    }
    ~ValuePath() override
    {
        if (mController)
            mController->setComponentHandler(nullptr);
    }

    float Value(ParamId inId) const { return mController->GetParamValue(inId); }
    bool Set(uint32_t inSource, ParamId inId, ParamValue inValue)
    {
        return mController->SetParamValue(inSource, inId, inValue);
    }
    JuceVelmoraLib::UndoSystem& History()
    {
        return static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<ValuePathController> mController = MakeController<ValuePathController>();
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
    JuceVelmoraLib::IPresetManager mManager;
    RecordingParamListener mListener;
};

// --- What each change source does -------------------------------------------------------------

struct SourceCase
{
    uint32_t mSource;
    bool mForwarded; // performEdit for the host parameter, the engine queue for the internal one
    bool mRecorded;
    bool mMarksModified;
    bool mResult;
    bool mStored = true; // else the listeners are only shown the value
};

class ValuePathSources : public ValuePath, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(ValuePathSources, StoreNotifyForwardRecordAndMarkAsTheSourceSays)
{
    const SourceCase& c = GetParam();
    for (const ParamId id : {kCutoff, kLevel})
    {
        SCOPED_TRACE(id);
        mManager.SetPresetModified(false);
        mListener.mChanges.clear();
        mHandler->mCalls.clear();
        mController->mEnginePushes.clear();
        const float before = Value(id);
        const float after = before + 0.125f;

        EXPECT_EQ(Set(c.mSource, id, ParamValue(after)), c.mResult);

        EXPECT_FLOAT_EQ(Value(id), c.mStored ? after : before) << "stored";
        ASSERT_EQ(mListener.mChanges.size(), 1u) << "listeners told once";
        EXPECT_EQ(mListener.mChanges[0].mSource, c.mSource);
        EXPECT_FLOAT_EQ(mListener.mChanges[0].mValue, after);
        EXPECT_EQ(mManager.IsPresetModified(), c.mMarksModified);
        if (id == kCutoff)
        {
            EXPECT_EQ(mHandler->CountOf("perform"), c.mForwarded ? 1u : 0u);
            EXPECT_TRUE(mController->mEnginePushes.empty());
        }
        else
        {
            EXPECT_EQ(mHandler->CountOf("perform"), 0u);
            ASSERT_EQ(mController->mEnginePushes.size(), c.mForwarded ? 1u : 0u);
            // A float travels as its four bytes, not refused for its descriptor's data size of 0.
            if (c.mForwarded)
            {
                EXPECT_EQ(mController->mEnginePushes[0].second,
                          std::string(reinterpret_cast<const char*>(&after), sizeof(float)));
            }
        }
    }
    // Both changes come within 120 ms: recorded, they are one step.
    if (c.mRecorded)
    {
        ASSERT_EQ(History().GetTransactionCount(), 1u);
        EXPECT_EQ(History().GetTransactionName(1), "Cutoff | Level");
    }
    else
        EXPECT_EQ(History().GetTransactionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ValuePathSources,
    testing::Values(SourceCase{0, false, false, true, true}, SourceCase{2, true, false, true, true},
                    SourceCase{3, false, true, false, true}, SourceCase{5, false, true, true, true},
                    SourceCase{6, false, false, false, false, false}, SourceCase{7, false, false, true, true},
                    SourceCase{8, false, false, false, true}, SourceCase{9, true, true, true, true},
                    SourceCase{10, true, true, true, true}, SourceCase{11, true, true, true, true},
                    SourceCase{12, true, true, true, true}),
    [](const testing::TestParamInfo<SourceCase>& inInfo) { return "Source" + std::to_string(inInfo.param.mSource); });

TEST_F(ValuePath, KindAndSizeAreCheckedBeforeAnythingIsStored)
{
    LogCapture log;
    EXPECT_FALSE(Set(2, kCutoff, ParamValue(kBlob.data(), kBlob.size())));
    EXPECT_TRUE(log.Contains("Invalid parameter type"));
    EXPECT_FALSE(Set(2, kBlobId, ParamValue(0.5f)));

    const std::string longer("\x04\x05\x06\x07", 4);
    EXPECT_FALSE(Set(2, kBlobId, ParamValue(longer.data(), longer.size())));
    EXPECT_TRUE(log.Contains("is bigger than the param data descriptor size (3)"));
    EXPECT_EQ(std::string(static_cast<const char*>(mController->GetParamData(kBlobId).first), 3), kBlob);

    const std::string same("\x09\x08\x07", 3);
    EXPECT_TRUE(Set(2, kBlobId, ParamValue(same.data(), same.size())));
    ASSERT_EQ(mController->mEnginePushes.size(), 1u);
    EXPECT_EQ(mController->mEnginePushes[0].second, same);
    EXPECT_TRUE(mHandler->mCalls.empty());
}

TEST_F(ValuePath, OutOfRangeSlotsAndUnknownParametersAreRefused)
{
    {
        LogCapture log;
        EXPECT_FALSE(Set(2, IParametersModifier::mSlotNb * kParamIdsPerSlot, ParamValue(0.5f)));
        // Each value on a line of its own, as every named value of the log.
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"GetSlotIdFromParamId out of range slot id "
                                                            "\n[LOG] ## outSlotId = 3\n[LOG] ## mSlotNb = 3"}));
    }
    EXPECT_FALSE(Set(2, 77, ParamValue(0.5f)));
    EXPECT_THROW(mController->GetParamInterface(77), std::out_of_range);
}

TEST_F(ValuePath, ASingleEditIsBracketedByTheHostsGesture)
{
    EXPECT_TRUE(Set(ChangeSource::kEditWithoutGesture, kCutoff, ParamValue(0.75f)));
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"begin 0", "perform 0 0.75", "end 0"}));

    // A refused value still closes the gesture it opened.
    mHandler->mCalls.clear();
    EXPECT_FALSE(Set(ChangeSource::kEditWithoutGesture, kCutoff, ParamValue(kBlob.data(), kBlob.size())));
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST_F(ValuePath, NothingIsForwardedBeforeInitialisationEnds)
{
    mController->mInitialized = 0;
    EXPECT_TRUE(Set(2, kCutoff, ParamValue(0.75f)));
    EXPECT_TRUE(Set(2, kLevel, ParamValue(0.75f)));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f);
    EXPECT_TRUE(mHandler->mCalls.empty());
    EXPECT_TRUE(mController->mEnginePushes.empty());
}

TEST(ValuePathMidiChannel, AMidiChannelFromAMacroOrAnRpnStopsEverySound)
{
    constexpr uint32_t kChannelInstrument = 9176;
    DefineInstrument(kChannelInstrument, {
                                             TestParam::Host("VST3_CtrlAllSoundsOff").Default(0.0f),
                                             TestParam::Internal("MIDI Channel").Default(0.0f).Items(17),
                                             TestParam::Internal("KeyboardNote1").Default(0.0f),
                                             TestParam::Internal("KeyboardNote2").Default(0.0f),
                                         });
    constexpr ParamId kAllSoundsOff = 0;
    constexpr ParamId kChannel = kInternalParamBit | 0;
    constexpr ParamId kFirstKey = kInternalParamBit | 1;
    constexpr ParamId kSecondKey = kInternalParamBit | 2;
    ScopedTestMessageThread messageThread;
    auto controller = MakeController<ValuePathController>();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kChannelInstrument);
    controller->mInitialized = 1;
    Steinberg::IPtr<RecordingComponentHandler> handler{new RecordingComponentHandler(), false};
    controller->setComponentHandler(handler);
    ASSERT_EQ(controller->GetReservedInternalParamId(MandatoryInternal::kMidiChannel, 0), kChannel);

    struct Case
    {
        uint32_t mSource;
        bool mStops;
    };
    for (const Case entry : {Case{ChangeSource::kMacroGesture, true}, Case{12, true},
                             Case{ChangeSource::kEditWithoutGesture, false}, Case{ChangeSource::kController, false}})
    {
        SCOPED_TRACE(entry.mSource);
        ParamValue down(1.0f);
        controller->SetParamValue(ChangeSource::kOther, kSecondKey, down);
        handler->mCalls.clear();
        ParamValue channel(0.5f);
        controller->SetParamValue(entry.mSource, kChannel, channel);
        const std::vector<std::string> pulse{"perform 0 1.00", "perform 0 0.00"};
        std::vector<std::string> performs;
        for (const std::string& call : handler->mCalls)
            if (call.starts_with("perform"))
                performs.push_back(call);
        EXPECT_EQ(performs, entry.mStops ? pulse : std::vector<std::string>{});
        EXPECT_EQ(controller->GetParamValue(kSecondKey), entry.mStops ? 0.0f : 1.0f) << "the key that was down";
        EXPECT_EQ(controller->GetParamValue(kFirstKey), 0.0f);
        EXPECT_EQ(controller->GetParamValue(kAllSoundsOff), 0.0f);
        ParamValue reset(0.0f);
        controller->SetParamValue(ChangeSource::kOther, kChannel, reset);
    }
    controller->setComponentHandler(nullptr);
}

// A host of the third family hands pitch bend and the modulation wheel over as host changes of
// those rows' parameters: the ones it does not automate go on to the processor. Other host changes,
// and every host change in another family, stay with the host.
TEST(ValuePathHostFamilies, OnlyTheThirdFamilysBendAndWheelChangesGoOnToTheProcessor)
{
    constexpr uint32_t kRowsInstrument = 9173;
    DefineInstrument(kRowsInstrument, {
                                          TestParam::Host("VST3_PitchBend").Default(0.5f).HostFlags(0),
                                          TestParam::Host("Channel2_VST3_CtrlModWheel").Default(0.0f).HostFlags(0),
                                          TestParam::Host("VST3_CtrlExpression").Default(0.0f).HostFlags(0),
                                          TestParam::Host("VST3_CtrlModWheel").Default(0.0f),
                                      });
    ScopedTestMessageThread messageThread;
    auto controller = MakeController<ValuePathController>();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kRowsInstrument);
    controller->mInitialized = 1;
    Steinberg::IPtr<RecordingComponentHandler> handler{new RecordingComponentHandler(), false};
    controller->setComponentHandler(handler);

    struct Case
    {
        int32_t mFamily;
        ParamId mId;
        bool mForwarded;
    };
    const Case cases[] = {
        {3, 0, true}, {3, 1, true}, {3, 2, false}, {3, 3, false}, {0, 0, false}, {0, 1, false}, {7, 0, false},
    };
    float value = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "family " << c.mFamily << ", id " << c.mId);
        controller->GetValuePath().SetHostFamily(c.mFamily);
        handler->mCalls.clear();
        value += 0.0625f;
        ParamValue changed(value);
        EXPECT_TRUE(controller->SetParamValue(ChangeSource::kHost, c.mId, changed));
        EXPECT_FLOAT_EQ(controller->GetParamValue(c.mId), value);
        EXPECT_EQ(handler->CountOf("perform"), c.mForwarded ? 1u : 0u);
    }
    controller->setComponentHandler(nullptr);
}

// The seventh family's host is not sent an edit while it automates another parameter: the edit goes
// to the processor instead. The log says which way each edit went, in the words support reads.
TEST_F(ValuePath, TheLogSaysWhetherAnEditWentToTheHostOrPastIt)
{
    // While the host moves Cutoff, the editor moves Quiet.
    struct EditDuringAutomation : IParamListener
    {
        ValuePathController& mController;
        explicit EditDuringAutomation(ValuePathController& ioController) : mController(ioController) {}
        void ParamChanged(ParamId inId, const ParamValue& /*inValue*/, ParamChangeSource inSource) override
        {
            ParamValue quiet(0.875f);
            if (inId == kCutoff && inSource == ChangeSource::kHost)
                mController.SetParamValue(ChangeSource::kController, kQuiet, quiet);
        }
    } editor(*mController);
    mController->RegisterController(kCutoff, &editor);
    mController->GetValuePath().SetHostFamily(7);

    struct Case
    {
        std::string mWhat;
        std::function<void()> mEdit;
        std::string mLogged;
        std::vector<std::string> mHostCalls;
        size_t mEnginePushes;
    };
    const std::vector<Case> cases = {
        {"an editor change with no automation under way",
         [&] { Set(ChangeSource::kController, kCutoff, ParamValue(0.75f)); },
         "[performEdit] 0 Cutoff",
         {"perform 0 0.75"},
         0},
        {"an editor change while the host automates another parameter",
         [&] { Set(ChangeSource::kHost, kCutoff, ParamValue(0.625f)); },
         "dont performEdit 1 (Quiet) during parameter 0 automation. Send directly to the processor.",
         {},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("parameters", CLog::kNotice);
        mHandler->mCalls.clear();
        mController->mEnginePushes.clear();
        c.mEdit();
        EXPECT_TRUE(log.Contains(c.mLogged)) << testing::PrintToString(log.Messages());
        EXPECT_EQ(mHandler->mCalls, c.mHostCalls);
        EXPECT_EQ(mController->mEnginePushes.size(), c.mEnginePushes);
    }
    mController->UnregisterController(kCutoff, &editor);
    EXPECT_FLOAT_EQ(Value(kQuiet), 0.875f);
    EXPECT_EQ(mController->GetParamIdAutomation(), -1);
}

// A parameter the slot's preferences keep: the preferences follow every change that goes on to the
// host or the engine, and the engine's own, once the controller is initialised. A host change that
// stays with the host leaves them alone.
TEST(ValuePathPreferences, ThePreferencesFollowTheChangesThatGoOn)
{
    constexpr uint32_t kPrefsInstrument = 9174;
    using namespace BehaviourFlag;
    DefineInstrument(kPrefsInstrument,
                     {
                         TestParam::Host("Velocity Curve").Default(0.5f).Behaviour(kSavedInPrefFile),
                         TestParam::Internal("Pitch Range").Default(0.25f).Behaviour(kSavedInPrefFile),
                         TestParam::Internal("Plain").Default(0.25f).Behaviour(kSavedInPreset),
                     });
    constexpr ParamId kCurve = 0;
    constexpr ParamId kRange = kInternalParamBit | 0;
    constexpr ParamId kPlain = kInternalParamBit | 1;
    ScopedTestMessageThread messageThread;
    auto controller = MakeController<ValuePathController>();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kPrefsInstrument);
    Steinberg::IPtr<RecordingComponentHandler> handler{new RecordingComponentHandler(), false};
    controller->setComponentHandler(handler);
    const Preferences& preferences = controller->mSlotTables.Live()[0].mPreferences;
    const auto kept = [&](const std::string& inName) -> std::optional<float>
    {
        float value = 0.0f;
        return preferences.GetFloatPref(inName, value) ? std::optional<float>(value) : std::nullopt;
    };

    struct Case
    {
        bool mInitialised;
        uint32_t mSource;
        ParamId mId;
        std::string mName;
        bool mKept;
    };
    const Case cases[] = {
        {true, ChangeSource::kController, kRange, "Pitch Range", true},
        {true, ChangeSource::kController, kCurve, "Velocity Curve", true},
        {true, ChangeSource::kEngine, kRange, "Pitch Range", true},
        {true, ChangeSource::kHost, kCurve, "Velocity Curve", false},
        {true, ChangeSource::kController, kPlain, "Plain", false},
        {false, ChangeSource::kController, kRange, "Pitch Range", false},
    };
    float value = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.mSource << ", " << c.mName << ", initialised "
                                        << c.mInitialised);
        controller->mInitialized = c.mInitialised ? 1 : 0;
        controller->mSlotTables.Live()[0].mPreferences.Clear();
        value += 0.0625f;
        ParamValue changed(value);
        EXPECT_TRUE(controller->SetParamValue(c.mSource, c.mId, changed));
        EXPECT_EQ(kept(c.mName), c.mKept ? std::optional<float>(value) : std::nullopt);
    }
    controller->setComponentHandler(nullptr);
}

// --- The host's value calls --------------------------------------------------------------------

TEST_F(ValuePath, SetParamNormalizedAcceptsRefusesOrIgnores)
{
    struct Case
    {
        double mValue;
        Steinberg::tresult mResult;
    };
    // A value that is no number is outside 0..1 too: stored, it would make every later save fail.
    for (const Case& c :
         {Case{-1.0, Steinberg::kResultOk}, Case{1.5, Steinberg::kResultFalse}, Case{-0.5, Steinberg::kResultFalse},
          Case{std::numeric_limits<double>::quiet_NaN(), Steinberg::kResultFalse}})
    {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(mController->setParamNormalized(kCutoff, c.mValue), c.mResult);
        EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    }
    EXPECT_TRUE(mListener.mChanges.empty());

    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.25), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.25f);
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(kCutoff), 0.25);
    ASSERT_EQ(mListener.mChanges.size(), 1u);
    EXPECT_EQ(mListener.mChanges[0].mSource, ChangeSource::kHost);
    // A host change goes not back to the host, and leaves no automation mark behind.
    EXPECT_TRUE(mHandler->mCalls.empty());
    EXPECT_EQ(mController->GetParamIdAutomation(), -1);
    EXPECT_TRUE(mManager.IsPresetModified());
}

TEST_F(ValuePath, SetParamNormalizedIgnoresEqualValuesGesturesAndLoads)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kInfo);
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.5), Steinberg::kResultOk);
    EXPECT_TRUE(log.Contains("IGNORED (equal value)"));

    mController->BeginEdit(ChangeSource::kMacroManager, kCutoff);
    EXPECT_EQ(mController->mEditedParamId, static_cast<int32_t>(kCutoff));
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.9), Steinberg::kResultOk);
    EXPECT_TRUE(log.Contains("IGNORED (param under edition)"));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    mController->EndEdit(ChangeSource::kMacroManager, kCutoff);
    EXPECT_EQ(mController->mEditedParamId, -1);

    mController->mPresetLoading = true;
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.9), Steinberg::kResultFalse);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    EXPECT_TRUE(mListener.mChanges.empty());
}

// A host may hand on a value it set before it read a load's values again (JUCE's hosting keeps a
// value set off its message thread until its next tick): the first host value after a load has the
// host read every value once more, after the call; later ones, and one with no load before it, not.
TEST_F(ValuePath, TheFirstHostValueAfterALoadHasTheHostReadTheValuesAgain)
{
    const std::string restart = "restart " + std::to_string(Steinberg::Vst::kParamValuesChanged);
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.25), Steinberg::kResultOk);
    DispatchPendingMessages();
    EXPECT_EQ(mHandler->CountOf(restart), 0u) << "no load, nothing to read again";

    mController->OnPresetLoadingDone();
    EXPECT_EQ(mHandler->CountOf(restart), 1u) << "the load's own";
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.75), Steinberg::kResultOk);
    EXPECT_EQ(mHandler->CountOf(restart), 1u) << "not inside the host's call";
    EXPECT_TRUE(PumpMessagesUntil([&] { return mHandler->CountOf(restart) == 2u; }));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f) << "the host's value plays";
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.5), Steinberg::kResultOk);
    DispatchPendingMessages();
    EXPECT_EQ(mHandler->CountOf(restart), 2u) << "once per load";
}

// A host value refused while a preset loads is one the host shows but the plug-in does not play:
// once the call has returned the host reads every value again, once for the refused values of one
// turn of the message thread.
TEST_F(ValuePath, AHostValueRefusedDuringALoadHasTheHostReadTheValuesAgain)
{
    const std::string restart = "restart " + std::to_string(Steinberg::Vst::kParamValuesChanged);
    mController->mPresetLoading = true;
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.9), Steinberg::kResultFalse);
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.8), Steinberg::kResultFalse);
    EXPECT_EQ(mHandler->CountOf(restart), 0u) << "not inside the host's call";
    EXPECT_TRUE(PumpMessagesUntil([&] { return mHandler->CountOf(restart) == 1u; }));
    DispatchPendingMessages();
    EXPECT_EQ(mHandler->CountOf(restart), 1u) << "one read for both";
    EXPECT_DOUBLE_EQ(mController->getParamNormalized(kCutoff), 0.5) << "what the host reads is what plays";
    mController->mPresetLoading = false;
}

// --- Gestures and registrations ---------------------------------------------------------------

TEST_F(ValuePath, GesturesTellTheHostAboutSlotZerosHostParametersOnly)
{
    LogCapture log;
    mController->BeginEdit(ChangeSource::kMacroManager, kLevel);
    EXPECT_TRUE(mHandler->mCalls.empty());

    mController->BeginEdit(ChangeSource::kMacroManager, kCutoff);
    mController->BeginEdit(ChangeSource::kMacroManager, kQuiet);
    EXPECT_TRUE(log.Contains("[BeginEdit] Currently editing param 0 while receiving another param 1"));
    mController->EndEdit(ChangeSource::kMacroManager, kCutoff);
    EXPECT_TRUE(log.Contains("[EndEdit] Trying to end parameter 0 while the edited parameter is 1"));
    // Nothing is edited any more: a second end tells the host nothing.
    mController->EndEdit(ChangeSource::kMacroManager, kQuiet);
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"begin 0", "begin 1", "end 0"}));
}

TEST_F(ValuePath, RegistrationsCountFromTheActionsCounterAndAddOnce)
{
    RecordingParamListener other;
    const int32_t first = mController->RegisterController(kNoParamId, &other);
    EXPECT_EQ(mController->RegisterController(kQuiet, &other), first + 1);
    EXPECT_EQ(mController->RegisterController(kQuiet, &other), first + 2);
    EXPECT_EQ(static_cast<int32_t>(mController->TakeNextChangeSource()), first + 3);

    EXPECT_TRUE(Set(2, kQuiet, ParamValue(0.75f)));
    EXPECT_EQ(other.mChanges.size(), 1u);

    mController->ChangeRegisteredController(&other, kQuiet, kLevel);
    EXPECT_TRUE(Set(2, kQuiet, ParamValue(0.25f)));
    EXPECT_TRUE(Set(2, kLevel, ParamValue(0.75f)));
    ASSERT_EQ(other.mChanges.size(), 2u);
    EXPECT_EQ(other.mChanges[1].mId, kLevel);

    mController->UnregisterController(kLevel, &other);
    EXPECT_TRUE(Set(2, kLevel, ParamValue(0.5f)));
    EXPECT_EQ(other.mChanges.size(), 2u);

    // A controller never added for an identifier has nothing to remove there: no error, and its
    // own registrations stay.
    RecordingParamListener stranger;
    mController->RegisterController(kCutoff, &stranger);
    {
        LogCapture log;
        mController->UnregisterController(kQuiet, &stranger);
        mController->ChangeRegisteredController(&stranger, kLevel, kQuiet);
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_TRUE(Set(2, kCutoff, ParamValue(0.25f)));
    EXPECT_TRUE(Set(2, kQuiet, ParamValue(0.5f)));
    EXPECT_EQ(stranger.mChanges.size(), 2u);
}

// --- Other threads and the message listener -----------------------------------------------------

TEST_F(ValuePath, SetParamValueFromAWorkerThreadReturnsAtOnceAndAppliesAfterThePump)
{
    std::atomic<bool> returned{false};
    ParamValue workerValue(0.75f);
    std::thread worker(
        [&]
        {
            EXPECT_TRUE(mController->SetParamValue(ChangeSource::kMacroManager, kCutoff, workerValue));
            returned = true;
        });
    worker.join();
    EXPECT_TRUE(returned.load());
    // The value moved into the message.
    EXPECT_TRUE(workerValue.IsFloat());
    EXPECT_FLOAT_EQ(workerValue.GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);

    ASSERT_TRUE(PumpMessagesUntil([&] { return !mListener.mChanges.empty(); }));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.75f);
    EXPECT_EQ(mListener.mChanges[0].mSource, ChangeSource::kMacroManager);
    EXPECT_EQ(mHandler->CountOf("perform"), 1u);
}

TEST_F(ValuePath, ChangesPostedFromAWorkerThreadFindNothingOnceTheControllerIsGone)
{
    std::thread worker(
        [&]
        {
            ParamValue value(0.75f);
            mController->SetParamValue(ChangeSource::kController, kCutoff, value);
        });
    worker.join();
    mController->setComponentHandler(nullptr);
    mController = nullptr;
    // Delivered after the controller went: dropped, nothing touched (the sanitizers watch).
    for (int i = 0; i < 5; ++i)
        DispatchPendingMessages();
    SUCCEED();
}

TEST_F(ValuePath, AMessageWithTheCurrentValueChangesNothing)
{
    BaseControllerMessageListener::PostMessageToMessageQueue message;
    message.mKind = BaseControllerMessageListener::eControllerSetParamValue;
    message.mFirst = ChangeSource::kMacroManager;
    message.mSecond = kCutoff;
    message.mValue = ParamValue(0.5f);
    mController->GetMessageListener().HandleMessage(message);

    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    EXPECT_FALSE(mManager.IsPresetModified());
    EXPECT_EQ(History().GetTransactionCount(), 0u);
    EXPECT_TRUE(mListener.mChanges.empty()) << "no listener hears it";
    EXPECT_EQ(mHandler->CountOf("perform"), 0u) << "nor the host";
}

// The controller's own form refuses a value of the other sort and skips the current value; the
// parameter manager's form applies the current value again (the macros' propagation relies on its
// notice). Each form keeps its rule when it is posted from another thread.
TEST_F(ValuePath, OnlyTheControllersOwnFormSkipsTheCurrentValue)
{
    struct Case
    {
        const char* mWhat;
        bool mIfChanged;
        bool mFromWorker;
        ParamValue mValue;
        bool mResult;
        size_t mHeard;
    };
    const Case cases[] = {
        {"own form, current value", true, false, ParamValue(0.5f), true, 0},
        {"own form, data for a float", true, false, ParamValue(kBlob.data(), kBlob.size()), false, 0},
        {"own form, new value", true, false, ParamValue(0.25f), true, 1},
        {"own form posted, current value", true, true, ParamValue(0.5f), true, 0},
        {"own form posted, new value", true, true, ParamValue(0.75f), true, 1},
        {"manager's form, current value", false, false, ParamValue(0.5f), true, 1},
        {"manager's form posted, current value", false, true, ParamValue(0.5f), true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        ParamValue reset(0.5f);
        mController->SetParamValue(ChangeSource::kMacroManager, kCutoff, reset);
        mListener.mChanges.clear();
        ParamValue value = c.mValue;
        const auto set = [&]
        {
            const uint32_t source = ChangeSource::kMacroManager;
            return c.mIfChanged ? mController->SetParamValueIfChanged(source, kCutoff, value)
                                : mController->SetParamValue(source, kCutoff, value);
        };
        if (c.mFromWorker)
        {
            bool result = false;
            std::thread worker([&] { result = set(); });
            worker.join();
            EXPECT_TRUE(result) << "posted";
            for (int i = 0; i < 5; ++i)
                DispatchPendingMessages();
        }
        else
            EXPECT_EQ(set(), c.mResult);
        EXPECT_EQ(mListener.mChanges.size(), c.mHeard);
        EXPECT_FLOAT_EQ(Value(kCutoff), c.mHeard == 0 ? 0.5f : c.mValue.TryGetFloat().value_or(-1.0f));
    }
}

// While initialisation reloads the mappings, the values written reach neither the host nor the
// engine queue and make no undo step; once it is over the same change does all three.
TEST_F(ValuePath, WhileInitialisationReloadsTheMappingsNothingIsForwardedOrRecorded)
{
    mController->GetValuePath().InitialisingState() = true;
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.8f)));
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.6f)));
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.8f) << "the value itself is taken";
    EXPECT_EQ(mListener.mChanges.size(), 2u) << "and its listeners hear it";
    EXPECT_EQ(mHandler->CountOf("perform"), 0u);
    EXPECT_TRUE(mController->mEnginePushes.empty());
    EXPECT_EQ(History().GetTransactionCount(), 0u);

    mController->GetValuePath().InitialisingState() = false;
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.7f)));
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.5f)));
    EXPECT_EQ(mHandler->CountOf("perform"), 1u);
    EXPECT_EQ(mController->mEnginePushes.size(), 1u);
    EXPECT_EQ(History().GetTransactionCount(), 1u);
}

TEST_F(ValuePath, MessagesAndTimersRunInsideABoundary)
{
    LogCapture log;
    // Finishing a load without a preset browser throws: the listener reports it and goes on.
    mController->PostControllerEvent(BaseControllerMessageListener::eRefreshSlots, 4, 0.0f);
    EXPECT_TRUE(log.Contains("The preset Browser Controller hasn't been created yet"));

    BaseControllerMessageListener& listener = mController->GetMessageListener();
    listener.StartTimer(BaseControllerMessageListener::kEditorFocusTimer);
    EXPECT_TRUE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));
    EXPECT_FALSE(listener.IsTimerRunning(BaseControllerMessageListener::kEngineUnloadTimer));
    listener.StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
    EXPECT_FALSE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));
    EXPECT_EQ(BaseControllerMessageListener::IntervalOf(BaseControllerMessageListener::kEngineUnloadTimer), 10);
    EXPECT_EQ(BaseControllerMessageListener::IntervalOf(BaseControllerMessageListener::kHardwareSyncTimer), 1000);
    EXPECT_EQ(BaseControllerMessageListener::IntervalOf(BaseControllerMessageListener::kEditorFocusTimer), 50);
    EXPECT_EQ(BaseControllerMessageListener::IntervalOf(BaseControllerMessageListener::kHardwareStartTimer), 1000);
}

// --- Undo ----------------------------------------------------------------------------------------

TEST_F(ValuePath, AGestureOverSeveralChangesIsOneStepThatUndoesToItsStart)
{
    mController->BeginEdit(ChangeSource::kMacroManager, kCutoff);
    for (const float value : {0.6f, 0.7f, 0.8f})
        EXPECT_TRUE(Set(ChangeSource::kMacroManager, kCutoff, ParamValue(value)));
    mController->EndEdit(ChangeSource::kMacroManager, kCutoff);

    ASSERT_EQ(History().GetTransactionCount(), 1u);
    History().Undo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    // Undoing sent the value to the host, in a gesture of its own, and recorded nothing.
    ASSERT_GE(mHandler->mCalls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(mHandler->mCalls.end() - 3, mHandler->mCalls.end()),
              (std::vector<std::string>{"begin 0", "perform 0 0.50", "end 0"}));
    EXPECT_EQ(History().GetTransactionCount(), 1u);
    History().Redo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.8f);
}

// A host records automation only inside a gesture: each host value an undo or a redo sets reaches
// it inside one of its own, one parameter after the other, without disturbing a gesture a hand
// holds open and without recording anything.
TEST_F(ValuePath, UndoAndRedoSetEachHostValueInAGestureOfItsOwn)
{
    for (const ParamId id : {kCutoff, kLevel, kResonance})
        mController->BeginEdit(ChangeSource::kMacroManager, id);
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.8f)));
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.75f)));
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kResonance, ParamValue(0.5f)));
    for (const ParamId id : {kCutoff, kLevel, kResonance})
        mController->EndEdit(ChangeSource::kMacroManager, id);
    ASSERT_EQ(History().GetTransactionCount(), 1u);

    mHandler->mCalls.clear();
    History().Undo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(Value(kLevel), 0.25f);
    EXPECT_EQ(mHandler->mCalls,
              (std::vector<std::string>{"begin 2", "perform 2 0.25", "end 2", "begin 0", "perform 0 0.50", "end 0"}));
    mHandler->mCalls.clear();
    History().Redo();
    EXPECT_EQ(mHandler->mCalls,
              (std::vector<std::string>{"begin 0", "perform 0 0.80", "end 0", "begin 2", "perform 2 0.50", "end 2"}));
    EXPECT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_EQ(History().GetCurrentIndex(), 1u);

    // A hand on Cutoff's control: the undone value goes into its gesture, which ends at the host
    // when the hand lets go.
    mHandler->mCalls.clear();
    mController->BeginEdit(ChangeSource::kController, kCutoff);
    History().Undo();
    mController->EndEdit(ChangeSource::kController, kCutoff);
    EXPECT_EQ(mHandler->mCalls,
              (std::vector<std::string>{"begin 0", "begin 2", "perform 2 0.25", "end 2", "perform 0 0.50", "end 0"}));

    // A hand on another control keeps its gesture to the end.
    mHandler->mCalls.clear();
    mController->BeginEdit(ChangeSource::kController, kQuiet);
    History().Redo();
    mController->EndEdit(ChangeSource::kController, kQuiet);
    EXPECT_EQ(mHandler->mCalls, (std::vector<std::string>{"begin 1", "begin 0", "perform 0 0.80", "end 0", "begin 2",
                                                          "perform 2 0.50", "end 2", "end 1"}));
    EXPECT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_FLOAT_EQ(Value(kResonance), 0.5f);
}

TEST_F(ValuePath, ChangesThatLeaveNoUndoStep)
{
    struct Case
    {
        const char* mWhat;
        std::function<void(ValuePath&)> mChange;
    };
    const std::vector<Case> cases = {
        {"equal value", [](ValuePath& t) { t.Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.5f)); }},
        {"raw MIDI", [](ValuePath& t) { t.Set(ChangeSource::kMidiCcRaw, kCutoff, ParamValue(0.9f)); }},
        {"never undone", [](ValuePath& t) { t.Set(ChangeSource::kMacroManager, kQuiet, ParamValue(0.9f)); }},
        // A value the parameter refuses changes nothing, so there is nothing to undo.
        {"wrong kind",
         [](ValuePath& t) { t.Set(ChangeSource::kMacroManager, kCutoff, ParamValue(kBlob.data(), kBlob.size())); }},
        {"too long",
         [](ValuePath& t)
         {
             const std::string longer("\x04\x05\x06\x07", 4);
             t.Set(ChangeSource::kMacroManager, kBlobId, ParamValue(longer.data(), longer.size()));
         }},
        {"host change", [](ValuePath& t) { t.Set(ChangeSource::kHost, kLevel, ParamValue(0.9f)); }},
        {"skip set",
         [](ValuePath& t)
         {
             t.mController->SkipNextUndoRecord(kLevel);
             t.Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.1f));
         }},
        {"undo off",
         [](ValuePath& t)
         {
             t.mController->SetUndoEnabled(false, false);
             t.Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.2f));
             t.mController->SetUndoEnabled(true, false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        c.mChange(*this);
        EXPECT_EQ(History().GetTransactionCount(), 0u);
    }
    // The skip entry was used up: the next change records.
    EXPECT_TRUE(Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.3f)));
    EXPECT_EQ(History().GetTransactionCount(), 1u);
}

TEST_F(ValuePath, LastValueMemoryFollowsPresetParametersWhileUndoIsOn)
{
    Set(ChangeSource::kController, kCutoff, ParamValue(0.75f));
    Set(ChangeSource::kController, kQuiet, ParamValue(0.75f));
    mController->SetUndoEnabled(false, false);
    Set(ChangeSource::kController, kLevel, ParamValue(0.75f));
    const JuceVelmoraLib::PresetData& memory = mController->mUndo.GetLastValues();
    EXPECT_EQ(memory.mFloatValues.count("Cutoff"), 1u);
    EXPECT_EQ(memory.mFloatValues.count("Quiet"), 0u);
    EXPECT_EQ(memory.mFloatValues.count("Level"), 0u);
}

} // namespace

// --- Preset changes --------------------------------------------------------------------------------

namespace {

class PresetChangeUndo : public ValuePath
{
protected:
    PresetChangeUndo()
    {
        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mMarkers.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mPresets->SetPresetParamWrapper(
            std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, *mController.get()));
        // A browser with its own (empty) database, so that it has result rows.
        auto browser = std::make_unique<JuceVelmoraLib::PresetBrowserController>(
            (mMarkers.Path() / "db.db3").string(), mPresets.get(), std::vector<std::string>{});
        browser->Initialize(false, false, false);
        mPresets->SetPresetBrowserController(std::move(browser));
        mController->SetPresetManager(mPresets.get());
    }
    ~PresetChangeUndo() override { mController->SetPresetManager(nullptr); }

    // The preset becomes current, and the browser's current row shows it (row -1: none).
    void MakeCurrent(const std::string& inName, int32_t inRow = 0)
    {
        mPresets->SetCurrentPresetId(Named(inName), kInstrument);
        JuceVelmoraLib::PresetBrowserModel& model = *mPresets->GetPresetBrowserController()->GetModel();
        model.mResultRows = {JuceVelmoraLib::ResultRow{Named("Listed first"), 1, "/first"},
                             JuceVelmoraLib::ResultRow{Named(inName), 2, "/" + inName}};
        model.mCurrentRow = inRow < 0 ? -1 : 1;
    }

    static JuceVelmoraLib::PresetDataId Named(const std::string& inName)
    {
        JuceVelmoraLib::PresetDataId id;
        id.mName = inName;
        id.mInstrumentKey = kInstrument;
        return id;
    }

    Velmora::Testing::TempFolder mMarkers;
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
};

TEST_F(PresetChangeUndo, APresetChangeIsOneStepThatBringsBackValuesIdentityAndTheModifiedMark)
{
    MakeCurrent("Before");
    Set(ChangeSource::kController, kCutoff, ParamValue(0.3f));
    mPresets->SetPresetModified(true);

    mController->BeginPresetChangeRecord(0);
    EXPECT_EQ(mController->mUndo.GetPresetNameBefore(), "Before") << "the browser's record of the current row";
    // The load's own changes are not recorded one by one.
    Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.9f));
    Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.9f));
    MakeCurrent("After");
    mPresets->SetPresetModified(false);
    mController->EndPresetChangeRecord();

    ASSERT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_EQ(History().GetTransactionName(1), "Preset change: After");

    History().Undo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.3f);
    EXPECT_FLOAT_EQ(Value(kLevel), 0.25f);
    EXPECT_EQ(mPresets->GetCurrentPresetData().mId.mName, "Before");
    EXPECT_TRUE(mPresets->IsPresetModified());

    History().Redo();
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.9f);
    EXPECT_EQ(mPresets->GetCurrentPresetData().mId.mName, "After");
    EXPECT_FALSE(mPresets->IsPresetModified());
    // Recording is back on after the record.
    EXPECT_TRUE(History().IsRecording());
}

// A load has the host read every value again at its end; an undo or redo of it has no such end of
// its own and must do the same, or the host keeps the values it had.
// Browsing from the browser keeps the state from before its first load, whatever the later loads
// brought.
TEST_F(PresetChangeUndo, ABrowserLoadKeepsTheStateFromBeforeTheFirstOne)
{
    MakeCurrent("Before");
    Set(ChangeSource::kController, kCutoff, ParamValue(0.3f));
    EXPECT_FALSE(mController->GetBrowserLoadOrigin().has_value());
    mPresets->BeginBrowserLoad(0);
    MakeCurrent("Browsed");
    Set(ChangeSource::kController, kCutoff, ParamValue(0.7f));
    mPresets->BeginBrowserLoad(0);
    const auto& origin = mController->GetBrowserLoadOrigin();
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->mPreset.mId.mName, "Before");
    EXPECT_FLOAT_EQ(origin->mPreset.mFloatValues.at("Cutoff"), 0.3f);
    EXPECT_EQ(origin->mEntryUuid, "") << "no playlist entry was current";
}

TEST_F(PresetChangeUndo, UndoAndRedoOfAPresetChangeHaveTheHostReadTheValuesAgain)
{
    mPresets->AddListener(mController.get());
    mPresets->SetCurrentPresetId(Named("Before"), kInstrument);
    Set(ChangeSource::kController, kCutoff, ParamValue(0.3f));
    mController->BeginPresetChangeRecord(0);
    Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.9f));
    mPresets->SetCurrentPresetId(Named("After"), kInstrument);
    mController->EndPresetChangeRecord();

    for (const auto& [step, cutoff] : {std::pair{"undo", 0.3f}, std::pair{"redo", 0.9f}})
    {
        SCOPED_TRACE(step);
        mHandler->mCalls.clear();
        std::string(step) == "undo" ? History().Undo() : History().Redo();
        EXPECT_FLOAT_EQ(Value(kCutoff), cutoff);
        EXPECT_EQ(mHandler->CountOf("restart " + std::to_string(Steinberg::Vst::kParamValuesChanged)), 1u);
    }
    mPresets->RemoveListener(mController.get());
}

// The names of a preset change are the browser's records of its current row; a preset the browser
// shows in no row is named by none, whatever the preset manager holds.
TEST_F(PresetChangeUndo, ThePresetChangeIsNamedByTheBrowsersCurrentRow)
{
    MakeCurrent("Before", -1);
    mController->BeginPresetChangeRecord(0);
    EXPECT_EQ(mController->mUndo.GetPresetNameBefore(), "");
    Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.9f));
    MakeCurrent("Dropped", -1);
    mController->EndPresetChangeRecord();
    ASSERT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_EQ(History().GetTransactionName(1), "Preset change");
    EXPECT_EQ(mPresets->GetCurrentPresetData().mId.mName, "Dropped");
}

// A knob let go while a preset loads (a program change under the hand) ends its undo gesture all
// the same: the load is a step of its own, and so is each later edit, each undone alone.
TEST_F(PresetChangeUndo, AGestureEndedDuringALoadLeavesTheLaterEditsStepsOfTheirOwn)
{
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    MakeCurrent("Before");
    mController->BeginEdit(ChangeSource::kMacroManager, kCutoff);
    Set(ChangeSource::kMacroManager, kCutoff, ParamValue(0.6f));
    mController->BeginPresetChangeRecord(0);
    Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.9f));
    mController->EndEdit(ChangeSource::kMacroManager, kCutoff);
    pause();
    MakeCurrent("After");
    mController->EndPresetChangeRecord();
    pause();
    mController->BeginEdit(ChangeSource::kMacroManager, kLevel);
    Set(ChangeSource::kMacroManager, kLevel, ParamValue(0.1f));
    mController->EndEdit(ChangeSource::kMacroManager, kLevel);

    ASSERT_EQ(History().GetTransactionCount(), 3u);
    EXPECT_EQ(History().GetTransactionName(2), "Preset change: After");
    EXPECT_EQ(History().GetTransactionName(3), "Level");
    History().Undo();
    EXPECT_FLOAT_EQ(Value(kLevel), 0.9f) << "the edit alone";
    EXPECT_FLOAT_EQ(Value(kCutoff), 0.6f);
}

// An edit the host refuses is logged, except the values initialize's mapping reload sends (only a
// parameter that is always forwarded reaches the host then).
TEST(ValuePathRefusedEdit, IsLoggedExceptDuringTheMappingReload)
{
    constexpr uint32_t kForwardedInstrument = 9179;
    DefineInstrument(kForwardedInstrument,
                     {TestParam::Host("Sample").Default(0.5f).Behaviour(BehaviourFlag::kAudioSamplePath)});
    ScopedTestMessageThread messageThread;
    auto controller = MakeController<ValuePathController>();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kForwardedInstrument);
    controller->mInitialized = 1;
    Steinberg::IPtr<RecordingComponentHandler> handler{new RecordingComponentHandler(), false};
    handler->mPerformEditResult = Steinberg::kResultFalse;
    controller->setComponentHandler(handler);

    const struct
    {
        const char* mCase;
        bool mReloading;
        bool mLogged;
    } cases[] = {{"an editor change", false, true}, {"during the mapping reload", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        LogCapture log;
        handler->mCalls.clear();
        controller->GetValuePath().InitialisingState() = c.mReloading;
        ParamValue value(0.75f);
        EXPECT_TRUE(controller->SetParamValue(ChangeSource::kController, 0, value));
        controller->GetValuePath().InitialisingState() = false;
        EXPECT_EQ(handler->mCalls, std::vector<std::string>{"perform 0 0.75"});
        EXPECT_EQ(log.Contains("could not send vst param perform edit : id 0 name Sample value 0.75"), c.mLogged);
    }
    controller->setComponentHandler(nullptr);
}

// Without the browser both ends of a preset change throw before anything changes: the history goes
// on recording and nothing is left open.
TEST(PresetChangeWithoutBrowser, BothEndsThrowAndTheHistoryGoesOnRecording)
{
    // An instrument of its own: the descriptor table is the process's, and the fixtures' instrument has
    // more parameters than this one.
    constexpr uint32_t kOneParameter = 9175;
    ScopedTestMessageThread messageThread;
    DefineInstrument(kOneParameter, {TestParam::Host("Cutoff").Default(0.5f)});
    Steinberg::IPtr<ValuePathController> controller = MakeController<ValuePathController>();
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kOneParameter);
    controller->mInitialized = 1;
    JuceVelmoraLib::IPresetManager presets;
    controller->SetPresetManager(&presets);
    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(controller->GetUndoSystem());

    const auto expectBrowserMissing = [](const std::function<void()>& inCall)
    {
        try
        {
            inCall();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& inError)
        {
            EXPECT_STREQ(inError.what(), "The preset Browser Controller hasn't been created yet");
        }
    };
    expectBrowserMissing([&] { controller->BeginPresetChangeRecord(0); });
    EXPECT_TRUE(history.IsRecording());
    // Nothing was opened: the end has nothing to close and asks nothing.
    controller->EndPresetChangeRecord();
    EXPECT_EQ(history.GetTransactionCount(), 0u);
    controller->SetPresetManager(nullptr);
}

TEST_F(PresetChangeUndo, AStateRestoreDuringAPresetChangeClearsTheHistoryAndRecordsAgain)
{
    mController->BeginPresetChangeRecord(0);
    EXPECT_FALSE(History().IsRecording());
    mController->mStateRestore = true;
    mController->EndPresetChangeRecord();
    mController->mStateRestore = false;
    EXPECT_EQ(History().GetTransactionCount(), 0u);
    EXPECT_TRUE(History().IsRecording());
}

} // namespace

// --- The other instruments' undo steps -------------------------------------------------------------

namespace {

class InstrumentUndoRules : public testing::Test
{
protected:
    void Build(uint32_t inInstrument, const std::vector<TestParam>& inParams)
    {
        DefineInstrument(inInstrument, inParams);
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inInstrument);
        mController->mInitialized = 1;
    }
    void Set(uint32_t inSource, ParamId inId, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(inSource, inId, value);
    }
    // Past the 120 ms within which changes join one step.
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
    JuceVelmoraLib::UndoSystem& History()
    {
        return static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<ValuePathController> mController = MakeController<ValuePathController>();
};

TEST_F(InstrumentUndoRules, ASequencerCommandNamesTheStepItsEngineStepsJoin)
{
    using namespace BehaviourFlag;
    Build(22, {TestParam::Host("ArpSeq_GeneratePitch").Default(0.0f).Behaviour(kSavedInPreset),
               TestParam::Host("ArpSeq_Pitch1").Default(0.0f).Behaviour(kSavedInPreset)});
    Set(ChangeSource::kEditWithoutGesture, 0, 1.0f);
    Set(ChangeSource::kEngine, 1, 0.3f);
    ASSERT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_EQ(History().GetTransactionName(1), "Pitch Random Generation");

    // An engine step change on its own makes no step.
    Pause();
    Set(ChangeSource::kEngine, 1, 0.6f);
    EXPECT_EQ(History().GetTransactionCount(), 1u);
    History().Undo();
    EXPECT_FLOAT_EQ(mController->GetParamValue(1), 0.0f);
}

TEST_F(InstrumentUndoRules, ATrackConversionIsOneStepUntilItsVoicePathChanges)
{
    using namespace BehaviourFlag;
    Build(26, {TestParam::Host("2_Dorvalith_Voice_Analyse").Default(0.0f).Behaviour(kSavedInPreset),
               TestParam::Host("Voice2_WavetableVoicePath").Default(0.0f).Behaviour(kSavedInPreset),
               TestParam::Host("Level").Default(0.0f).Behaviour(kSavedInPreset)});
    Set(ChangeSource::kEditWithoutGesture, 0, 1.0f);
    Pause();
    Set(ChangeSource::kEditWithoutGesture, 2, 0.5f);
    ASSERT_EQ(History().GetTransactionCount(), 1u);
    EXPECT_EQ(History().GetTransactionName(1), "Track 2 Convert To Synthesis");

    // The path change ends the held step and makes its own; what follows is a step again.
    Pause();
    Set(ChangeSource::kEditWithoutGesture, 1, 0.5f);
    EXPECT_EQ(History().GetTransactionCount(), 2u);
    Pause();
    Set(ChangeSource::kEditWithoutGesture, 2, 0.75f);
    EXPECT_EQ(History().GetTransactionCount(), 3u);
}

// An analysis started again before its conversion ended (a retry) keeps the one held step: the voice
// path still ends it, and a later edit is a step of its own that undoes alone.
TEST_F(InstrumentUndoRules, AnAnalysisStartedAgainStillEndsWithItsVoicePath)
{
    using namespace BehaviourFlag;
    Build(26, {TestParam::Host("2_Dorvalith_Voice_Analyse").Default(0.0f).Behaviour(kSavedInPreset),
               TestParam::Host("Voice2_WavetableVoicePath").Default(0.0f).Behaviour(kSavedInPreset),
               TestParam::Host("Level").Default(0.0f).Behaviour(kSavedInPreset)});
    for (const float analyse : {1.0f, 0.0f, 1.0f})
    {
        Set(ChangeSource::kEditWithoutGesture, 0, analyse);
        Pause();
    }
    Set(ChangeSource::kEditWithoutGesture, 1, 0.5f);
    EXPECT_FALSE(History().IsInTransaction()) << "the voice path ends the conversion";
    Pause();
    Set(ChangeSource::kEditWithoutGesture, 2, 0.75f);
    ASSERT_EQ(History().GetTransactionCount(), 3u);
    EXPECT_EQ(History().GetTransactionName(1), "Track 2 Convert To Synthesis");
    EXPECT_EQ(History().GetTransactionName(3), "Level");

    History().Undo();
    EXPECT_FLOAT_EQ(mController->GetParamValue(2), 0.0f);
    EXPECT_FLOAT_EQ(mController->GetParamValue(1), 0.5f) << "the edit alone";
    Pause();
    History().Undo();
    Pause();
    History().Undo();
    EXPECT_FLOAT_EQ(mController->GetParamValue(0), 0.0f) << "both analyses in the one step";
    EXPECT_EQ(History().GetCurrentIndex(), 0u);
}

} // namespace
