// The bulk update of a slot's engine, and the engine parameter states it builds, the audio thread
// refreshes and the controller takes.

#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PolyLimiter.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParameterDescriptors.h"

#include "EngineHostTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Velmora::TestEngine;
using ::testing::ElementsAre;
using Velmora::Testing::EditedText;
using Velmora::Testing::EngineHost;
using Velmora::Testing::LoadMainContentsText;
using Velmora::Testing::LogCapture;
using Velmora::Testing::PeekHooks;
using Velmora::Testing::ReadEngineContentsFile;
using Velmora::Testing::TempFolder;
using Velmora::Testing::TestEnginePath;
using Velmora::WrapperLib::InstrumentParamDescArray;
using Velmora::WrapperLib::MakeParamIdFromLocal;
using Velmora::WrapperLib::ParamValue;
using Velmora::WrapperLib::PlugInsManager;
using Velmora::WrapperLib::PolyLimiter;
using Velmora::WrapperLib::ProcessorInstance;
using Velmora::WrapperLib::SlotParameterState;
using LocalId = Velmora::WrapperLib::ParamId;

namespace {

LocalId IdOf(std::string_view inName)
{
    return MakeParamIdFromLocal(
        0, InstrumentParamDescArray::GetInstance().Get(Velmora::Testing::kMainKey).FindParamIdByName(inName).value());
}

struct Seen
{
    Op mOp;
    uint32_t mId;
    float mValue;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& ioStream, const Seen& inSeen)
{
    return ioStream << "{op " << static_cast<int>(inSeen.mOp) << ", " << inSeen.mId << ", " << inSeen.mValue << "}";
}

// The limiter's table for the product's instrument: its two variants.
PolyLimiter::Table ForProduct(std::vector<PolyLimiter::Setting> inAlone, std::vector<PolyLimiter::Setting> inCrowded)
{
    PolyLimiter::Variants variants;
    variants[0] = std::move(inAlone);
    variants[1] = std::move(inCrowded);
    return {{Velmora::Testing::kMainKey, std::move(variants)}};
}

// The product's instrument with Volume and Routing reported back by the engine, loaded, the
// engine in slot 0, a "PresetLoading" parameter and a polyphony limiter known to the controller.
class BulkUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string text = ReadEngineContentsFile("TestSynth.xml");
        text = EditedText(text, R"(defaultvalnorm="0.8" optimizeload="1")",
                          R"(defaultvalnorm="0.8" optimizeload="1" enginelistener="1")");
        text = EditedText(text, R"(datainitval="0" savedinstate="1")",
                          R"(datainitval="0" enginelistener="1" savedinstate="1")");
        LoadMainContentsText(mFolder, text);
        mHost = std::make_unique<EngineHost>();
        ASSERT_TRUE(mHost->InitAndLoad());
        mHooks = PeekHooks(TestEnginePath("testsynth_v9"));
        ASSERT_NE(mHooks, nullptr);
        mLimiter.SetInstrument(13, false);
        Controller().mPolyLimiters[0] = &mLimiter;
        Controller().mPresetLoadingIds[0][0] = IdOf("PresetLoading");
        mHooks->mTraceEnabled = true;
    }

    bool Apply(bool inPreset = true)
    {
        return Manager().ApplyParametersToSlot(Slot(), inPreset, Controller().GetSlotContext(0),
                                               [this] { ++mCallbacks; });
    }

    // What the engine was told since the trace started (or was last cleared).
    std::vector<Seen> Calls() const
    {
        std::vector<Seen> calls;
        for (size_t i = 0; i < std::min(mHooks->mTraceSize.load(), kTraceCapacity); ++i)
        {
            const TraceEntry& entry = mHooks->mTrace[i];
            if (entry.mOp == Op::SetParameterValue || entry.mOp == Op::SetParameterData || entry.mOp == Op::Process)
                calls.push_back({entry.mOp, entry.mId, entry.mValue});
        }
        return calls;
    }

    PlugInsManager& Manager() { return mHost->Manager(); }
    Velmora::WrapperLib::Testing::FakeParametersModifier& Controller() { return mHost->Controller(); }
    ProcessorInstance& Slot() { return Manager().GetSlots()[0]; }

    TempFolder mFolder;
    std::unique_ptr<EngineHost> mHost;
    Hooks* mHooks = nullptr;
    PolyLimiter mLimiter{0, ForProduct({{"Attack", 0.25f}, {"Ghost", 1.0f}, {"PolyLimiter", 0.5f}}, {})};
    int mCallbacks = 0;
};

std::vector<Seen> Between(const std::vector<Seen>& inCalls, size_t inFrom, size_t inTo)
{
    return {inCalls.begin() + static_cast<std::ptrdiff_t>(inFrom), inCalls.begin() + static_cast<std::ptrdiff_t>(inTo)};
}

} // namespace

// The engine hears, in order: "PresetLoading" 1, the all-sounds-off pulse, the binding's values
// (a new engine), the data, the floats of the preset set (an "optimizeload" one only once given a
// value) and the limiter's pairs, "PresetLoading" 0, then one offline block at 120 bpm.
TEST_F(BulkUpdate, TheEngineHearsTheUpdateInOrder)
{
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("parameters", CLog::kDebug);
    Controller().Find(IdOf("Cutoff"))->Set(ParamValue(0.5f));

    EXPECT_TRUE(Apply());
    EXPECT_EQ(mCallbacks, 2);
    EXPECT_TRUE(log.Contains("[XML] Binding between vst3 and engine parameters OK"));
    const std::vector<Seen> calls = Calls();
    ASSERT_GE(calls.size(), 8u);
    EXPECT_THAT(Between(calls, 0, 3), ElementsAre(Seen{Op::SetParameterValue, kPresetLoading, 1.0f},
                                                  Seen{Op::SetParameterValue, kAllSoundsOff, 1.0f},
                                                  Seen{Op::SetParameterValue, kAllSoundsOff, 0.0f}));
    EXPECT_THAT(Between(calls, calls.size() - 2, calls.size()),
                ElementsAre(Seen{Op::SetParameterValue, kPresetLoading, 0.0f}, Seen{Op::Process, 0, 0.0f}));

    // The binding sends every bound value, Volume and the data with it; then the update's data, then
    // its floats.
    const Seen data{Op::SetParameterData, kRouting, kRoutingSize};
    ASSERT_EQ(std::count(calls.begin(), calls.end(), data), 2);
    const auto updateData =
        static_cast<size_t>(std::find(calls.rbegin(), calls.rend(), data).base() - calls.begin()) - 1;
    const std::vector<Seen> binding = Between(calls, 3, updateData);
    EXPECT_THAT(binding, ::testing::Contains(Seen{Op::SetParameterValue, kVolume, 0.8f}));
    EXPECT_THAT(binding, ::testing::Contains(data));
    const std::vector<Seen> floats = Between(calls, updateData + 1, calls.size() - 2);
    EXPECT_THAT(floats,
                ElementsAre(Seen{Op::SetParameterValue, kWave, 0.0f}, Seen{Op::SetParameterValue, kCutoff, 0.5f},
                            Seen{Op::SetParameterValue, kAttack, 0.001f}, Seen{Op::SetParameterValue, kRelease, 0.01f},
                            Seen{Op::SetParameterValue, kAllSoundsOff, 0.0f},
                            Seen{Op::SetParameterValue, kAllNotesOff, 0.0f},
                            Seen{Op::SetParameterValue, kAttack, 0.25f}))
        << "Volume (optimizeload, no value given) waits; the limiter's unknown and switched-off names are left";

    EXPECT_EQ(mHooks->mLastProcessOffline.load(), 1u);
    EXPECT_EQ(mHooks->mLastProcessTempo.load(), 120.0f);
    EXPECT_EQ(mHooks->mLastProcessSamples.load(), 64u);
    EXPECT_EQ(mHooks->Calls(Op::Process), 1u);
}

// A restored state's update keeps the notes the host holds: no all-sounds-off pulse, the rest as
// any update (its "PresetLoading" bracket and its offline block).
TEST_F(BulkUpdate, ARestoredStatesUpdateSendsNoAllSoundsOffPulse)
{
    ASSERT_TRUE(Apply());
    mHooks->mTraceSize = 0;
    ASSERT_TRUE(Manager().ApplyParametersToSlot(Slot(), false, Controller().GetSlotContext(0), {}, false, false));
    const std::vector<Seen> calls = Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), (Seen{Op::SetParameterValue, kPresetLoading, 1.0f}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Seen{Op::SetParameterValue, kAllSoundsOff, 1.0f}), 0);
    EXPECT_THAT(Between(calls, calls.size() - 2, calls.size()),
                ElementsAre(Seen{Op::SetParameterValue, kPresetLoading, 0.0f}, Seen{Op::Process, 0, 0.0f}));
}

// A second update finds the engine bound and its states built: only the values go again.
TEST_F(BulkUpdate, ASecondUpdateNeitherRebindsNorRebuilds)
{
    ASSERT_TRUE(Apply());
    const SlotParameterState& built = Manager().GetWrittenStates()[0];
    const auto* first = built.mFirst.data();
    mHooks->mTraceSize = 0;

    EXPECT_TRUE(Apply(false));
    EXPECT_EQ(Manager().GetWrittenStates()[0].mFirst.data(), first);
    const std::vector<Seen> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Seen{Op::SetParameterData, kRouting, kRoutingSize}), 1)
        << "the state set's data only, no binding";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Seen{Op::SetParameterValue, kVolume, 0.8f}), 0);
}

// With a transition kind declared, or once given a value, an "optimizeload" parameter is sent.
TEST_F(BulkUpdate, OptimizeLoadWaitsForAValueOrATransitionKind)
{
    ASSERT_TRUE(Apply());
    for (const bool viaTransition : {false, true})
    {
        SCOPED_TRACE(viaTransition);
        mHooks->mTraceSize = 0;
        if (viaTransition)
            Manager().SetCacheSettings({}, 0, 2, false);
        else
            Controller().Find(IdOf("Volume"))->Set(ParamValue(0.3f));
        ASSERT_TRUE(Apply());
        const std::vector<Seen> calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Seen{Op::SetParameterValue, kVolume, 0.3f}), 1);
        Controller().Find(IdOf("Volume"))->ClearValueSet();
    }
}

// A value the engine's count cannot take (an item whose processor value lies beyond it) goes as it
// is, as its packet does at binding: the engine is not left with the value of an earlier preset.
TEST_F(BulkUpdate, AValueThatCannotBeScaledGoesAsItIs)
{
    ASSERT_TRUE(Apply());
    auto& set = InstrumentParamDescArray::GetInstance().Get(Velmora::Testing::kMainKey);
    const LocalId wave = set.FindParamIdByName("Wave").value();
    auto& descriptor = set.GetDescriptorForVelmoraMandatoryParameter(wave);
    const auto* items = descriptor.mItemList;
    auto& beyond = set.NewItemList();
    beyond.mTexts = {"Sine", "Square", "Noise"};
    beyond.mProcessorValues = {0, 2, 9};
    beyond.mAutomatic = false;
    descriptor.mItemList = &beyond;
    Controller().Find(IdOf("Wave"))->Set(ParamValue(1.0f));
    mHooks->mTraceSize = 0;

    LogCapture log;
    Apply();
    descriptor.mItemList = items;
    const std::vector<Seen> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Seen{Op::SetParameterValue, kWave, 1.0f}), 1);
    EXPECT_TRUE(log.Contains("wrong value to map"));
}

// A record without engine changes nothing.
TEST_F(BulkUpdate, ASlotWithoutEngine)
{
    ProcessorInstance empty;
    EXPECT_TRUE(Manager().ApplyParametersToSlot(empty, true, Controller().GetSlotContext(0)));
    EXPECT_TRUE(Calls().empty());
}

// The states: engine-listened parameters bound to an engine id above 0, saved ones first. The audio
// thread's refresh writes the written set; the controller's publication swaps the sets only after
// a refresh, and a refresh never waits for the publication.
TEST_F(BulkUpdate, StatesAreRefreshedAndPublished)
{
    ASSERT_TRUE(Apply());
    const SlotParameterState& written = Manager().GetWrittenStates()[0];
    EXPECT_EQ(written.mProcessorId, 0);
    ASSERT_EQ(written.mFirst.size(), 1u) << "Volume has engine id 0: no entry";
    EXPECT_EQ(written.mFirst[0].mEngineId, kRouting);
    ASSERT_EQ(written.mSecond.size(), 1u);
    EXPECT_EQ(written.mSecond[0].mEngineId, kVoiceCount);

    const std::vector<SlotParameterState>* read = &Manager().PublishSlotParameterStates();
    const auto* readFirst = (*read)[0].mFirst.data();
    EXPECT_EQ(&Manager().PublishSlotParameterStates()[0], &(*read)[0]) << "nothing refreshed: no swap";

    const uint8_t routing[kRoutingSize] = {9, 8, 7};
    uint32_t size = sizeof(routing);
    ASSERT_TRUE(Slot().mHandler->SetParameterData(kRouting, routing, size));
    Manager().GetStateLock(0) = 2; // the publication holds it
    EXPECT_FALSE(Manager().RefreshSlotParameterStates(0));
    EXPECT_FALSE(Manager().IsStateSwapPending());
    Manager().GetStateLock(0) = 0;
    EXPECT_TRUE(Manager().RefreshSlotParameterStates(0));
    EXPECT_TRUE(Manager().IsStateSwapPending());

    const std::vector<SlotParameterState>& published = Manager().PublishSlotParameterStates();
    EXPECT_FALSE(Manager().IsStateSwapPending());
    EXPECT_NE(published[0].mFirst.data(), readFirst) << "swapped, not copied";
    EXPECT_EQ(std::memcmp(published[0].mFirst[0].mValue.GetBytes(), routing, sizeof(routing)), 0);
    EXPECT_EQ(mHooks->Calls(Op::GetParameterValue), 0u) << "the second list is read only when asked";

    Controller().mWantsSecondList[0] = true;
    EXPECT_TRUE(Manager().RefreshSlotParameterStates(0));
    EXPECT_EQ(mHooks->Calls(Op::GetParameterValue), 1u);
    EXPECT_FALSE(Manager().RefreshSlotParameterStates(1)) << "no such slot";
}

// The audio thread refreshes while the controller publishes.
TEST_F(BulkUpdate, RefreshAndPublicationConcurrently)
{
    ASSERT_TRUE(Apply());
    Controller().mWantsSecondList[0] = true;
    std::atomic<bool> stop{false};
    std::atomic<int> refreshed{0};
    std::thread audio(
        [&]
        {
            while (!stop)
                refreshed += Manager().RefreshSlotParameterStates(0) ? 1 : 0;
        });
    int published = 0;
    while (published < 200 || refreshed < 200)
    {
        const std::vector<SlotParameterState>& states = Manager().PublishSlotParameterStates();
        EXPECT_EQ(states[0].mFirst.size(), 1u);
        ++published;
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
}

// The limiter gives the settings of its instrument's variant, as identifiers of its slot.
TEST(PolyLimiter, PairsOfTheInstrumentsVariant)
{
    Velmora::Testing::LoadMainContents(std::string(VELMORA_TEST_ENGINE_DIR) + "/TestSynth.xml");
    PolyLimiter limiter(
        2, ForProduct({{"Attack", 0.1f}, {"Release", 0.2f}, {"Cutoff", 0.3f}, {"Wave", 0.4f}}, {{"Attack", 0.9f}}));
    const auto pairs = [&]
    {
        std::vector<std::pair<LocalId, float>> result;
        for (const PolyLimiter::Pair& pair : limiter.GetPairs())
            result.emplace_back(pair.mId, pair.mValue);
        return result;
    };
    const auto slot2 = [](std::string_view inName) {
        return MakeParamIdFromLocal(2,
                                    InstrumentParamDescArray::GetInstance().Get(13).FindParamIdByName(inName).value());
    };

    EXPECT_TRUE(limiter.GetPairs().empty());
    limiter.SetInstrument(13, false);
    EXPECT_THAT(pairs(), ElementsAre(std::pair{slot2("Attack"), 0.1f}, std::pair{slot2("Release"), 0.2f},
                                     std::pair{slot2("Cutoff"), 0.3f}))
        << "three at the most";
    limiter.SetInstrument(13, true);
    EXPECT_THAT(pairs(), ElementsAre(std::pair{slot2("Attack"), 0.9f}));
    limiter.SetInstrument(0, true);
    EXPECT_TRUE(limiter.GetPairs().empty());
    limiter.SetInstrument(4, false);
    EXPECT_TRUE(limiter.GetPairs().empty()) << "not in its table";
    limiter.ApplySetting(13, 0);
    EXPECT_EQ(limiter.GetPairs().size(), 3u);
}
