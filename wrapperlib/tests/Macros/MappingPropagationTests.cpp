// Value propagation: what one mapping contributes, the audio side's snapshot and its publication,
// and the manager's queries and message-thread propagation over an instrument read from a
// contents file.

#include "Macros/MappingSnapshotSupport.h"
#include "Macros/MappingTestSupport.h"

#include "Params/Undo/UndoSystem.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

constexpr ParamId kSource = 10;
constexpr ParamId kAmount = 11;
constexpr ParamId kEnv = 20; // count 20, positions 21..23, points 24..26

struct ContributionCase
{
    const char* mName;
    float mSource;
    std::optional<float> mAmount; // none: the amount holds data
    bool mWithEnvelope;
    bool mStepped;
    float mExpected;
};

TEST(MappingContribution, SourceShapedByTheEnvelopeTimesTheBipolarAmount)
{
    // Envelope positions 0, 0.5, 1 with points 0, 1, 0, all three positions in use.
    const std::map<ParamId, float> envelope = {{20, 1.0f}, {21, 0.0f}, {22, 0.5f}, {23, 1.0f},
                                               {24, 0.0f}, {25, 1.0f}, {26, 0.0f}};
    const ContributionCase cases[] = {
        {"amount at the middle adds nothing", 0.9f, 0.5f, false, false, 0.0f},
        {"full amount adds the source", 0.5f, 1.0f, false, false, 0.5f},
        {"zero amount subtracts the source", 0.25f, 0.0f, false, false, -0.25f},
        {"an amount holding data counts as -1", 0.25f, std::nullopt, false, false, -0.25f},
        {"rising segment is interpolated", 0.25f, 1.0f, true, false, 0.5f},
        {"falling segment is interpolated", 0.75f, 1.0f, true, false, 0.5f},
        {"the end takes the last point", 1.0f, 1.0f, true, false, 0.0f},
        {"a switch takes the left point", 0.25f, 1.0f, true, true, 0.0f},
        {"a switch on the second segment", 0.6f, 1.0f, true, true, 1.0f},
    };
    for (const ContributionCase& test : cases)
    {
        const Contribution contribution =
            MakeContribution(kSource, kAmount, test.mWithEnvelope ? MakeEnvelope(kEnv, 3) : EnvStep{});
        auto read = [&](ParamId inId) -> std::optional<float>
        {
            if (inId == kSource)
                return test.mSource;
            if (inId == kAmount)
                return test.mAmount;
            return envelope.at(inId);
        };
        EXPECT_FLOAT_EQ(EvaluateContribution(contribution, test.mStepped, read), test.mExpected) << test.mName;
    }
}

TEST(MappingContribution, DirectAndOwnerlessMappingsContributeNothing)
{
    auto read = [](ParamId) -> std::optional<float> { return 1.0f; };
    EXPECT_EQ(EvaluateContribution(MakeContribution(kSource, kNoParamId), false, read), 0.0f);
    EXPECT_EQ(EvaluateContribution(MakeContribution(kNoParamId, kAmount), false, read), 0.0f);
    // A set source value wins over the parameter's own.
    Contribution fixed = MakeContribution(kSource, kAmount);
    fixed.mSourceValue = 0.25f;
    EXPECT_FLOAT_EQ(EvaluateContribution(fixed, false, read), 0.25f);
}

TEST(MappingContribution, FixedListsRefuseWhatDoesNotFit)
{
    TargetContributions contributions;
    for (size_t i = 0; i < kMaxContributionsPerTarget; ++i)
        ASSERT_TRUE(contributions.push_back(MakeContribution(static_cast<ParamId>(i), kAmount)));
    EXPECT_FALSE(contributions.push_back(MakeContribution(99, kAmount)));
    EXPECT_EQ(contributions.size(), kMaxContributionsPerTarget);
    EXPECT_EQ(contributions[kMaxContributionsPerTarget - 1].mSourceId, kMaxContributionsPerTarget - 1);

    BaseValueList bases;
    EXPECT_EQ(GetOrAddBaseValue(5, bases, 0.25f), 0.25f);
    EXPECT_EQ(GetOrAddBaseValue(5, bases, 0.75f), 0.25f) << "the stored base stays";
    SetBaseValue(5, bases, 0.5f);
    SetBaseValue(6, bases, 0.1f);
    EXPECT_EQ(bases, (BaseValueList{{5, 0.5f}, {6, 0.1f}}));
}

//--- The snapshot.

constexpr ParamId kMacro = 100;
constexpr ParamId kOther = 101;
constexpr ParamId kCutoff = 200;
constexpr ParamId kResonance = 201;
constexpr ParamId kDirect = 300;
constexpr ParamId kFollower = 301;
constexpr ParamId kMacroAmount = 110;
constexpr ParamId kOtherAmount = 111;

std::vector<std::pair<ParamId, float>> Changes(MappingSnapshotPublisher& ioPublisher, const MappingSnapshot& inSnapshot,
                                               ParamId inSource, float inValue, size_t inRoom = 16)
{
    std::vector<IMacroTargets::TargetValue> out(inRoom);
    const size_t count = ioPublisher.PropagateSourceValue(inSnapshot, inSource, inValue, nullptr, out);
    std::vector<std::pair<ParamId, float>> changes;
    for (size_t i = 0; i < count; ++i)
        changes.emplace_back(out[i].mTarget, out[i].mValue);
    return changes;
}

TEST(MappingSnapshotPropagation, TargetsGetTheirBasePlusEveryContributionClamped)
{
    SnapshotBuilder builder;
    builder.Map(kMacro, kCutoff).Map(kMacro, kResonance).Map(kOther, kCutoff);
    builder.Contribute(kCutoff, MakeContribution(kMacro, kMacroAmount))
        .Contribute(kCutoff, MakeContribution(kOther, kOtherAmount))
        .Contribute(kResonance, MakeContribution(kMacro, kMacroAmount));
    builder.Value(kMacroAmount, 1.0f).Value(kOtherAmount, 0.75f).Value(kOther, 0.4f);
    builder.Base(kCutoff, 0.1f).Base(kResonance, 0.9f);
    const auto snapshot = builder.Build();
    MappingSnapshotPublisher publisher;

    // Cutoff: 0.1 + 0.3 (macro, full amount) + 0.2 (other at 0.4, amount 0.75); Resonance:
    // 0.9 + 0.3, clamped.
    const auto changes = Changes(publisher, *snapshot, kMacro, 0.3f);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, kCutoff);
    EXPECT_FLOAT_EQ(changes[0].second, 0.6f);
    EXPECT_EQ(changes[1], (std::pair<ParamId, float>{kResonance, 1.0f}));

    // The process tables give the other sources' values; amounts stay the snapshot's.
    ParamShadowTables shadows;
    shadows.Resize(0, 400, 0);
    shadows.Set(kOther, 0.8f);
    std::array<IMacroTargets::TargetValue, 4> out{};
    ASSERT_EQ(publisher.PropagateSourceValue(*snapshot, kMacro, 0.3f, &shadows, out), 2u);
    EXPECT_FLOAT_EQ(out[0].mValue, 0.1f + 0.3f + 0.4f);

    // Without a base, a mapping with an amount starts from its minimum: none here, so 0.
    SnapshotBuilder noBase;
    noBase.Map(kMacro, kCutoff).Contribute(kCutoff, MakeContribution(kMacro, kMacroAmount)).Value(kMacroAmount, 1.0f);
    noBase.Value(kCutoff, 0.7f);
    EXPECT_EQ(Changes(publisher, *noBase.Build(), kMacro, 0.25f),
              (std::vector<std::pair<ParamId, float>>{{kCutoff, 0.25f}}));
}

TEST(MappingSnapshotPropagation, DirectMappingSetsTheBaseAndReportsItsSource)
{
    SnapshotBuilder builder;
    builder.Map(kDirect, kCutoff).Map(kMacro, kCutoff);
    builder.Contribute(kCutoff, MakeContribution(kDirect, kNoParamId))
        .Contribute(kCutoff, MakeContribution(kMacro, kMacroAmount));
    builder.Value(kMacroAmount, 1.0f).Value(kMacro, 0.25f).Base(kCutoff, 0.0f);
    const auto snapshot = builder.Build();
    MappingSnapshotPublisher publisher;

    EXPECT_EQ(Changes(publisher, *snapshot, kDirect, 0.5f),
              (std::vector<std::pair<ParamId, float>>{{kCutoff, 0.75f}, {kDirect, 0.5f}}));
    // The direct value is the base only within one computation; the next starts from the
    // message thread's base again.
    EXPECT_EQ(Changes(publisher, *snapshot, kMacro, 0.25f),
              (std::vector<std::pair<ParamId, float>>{{kCutoff, 0.25f}, {kDirect, 0.0f}}));
}

TEST(MappingSnapshotPropagation, ChainsFollowMappableTargetsAndCyclesAreCut)
{
    // Macro -> Other (a macro itself) -> Cutoff, and Other -> Macro closes a cycle.
    SnapshotBuilder builder;
    builder.Map(kMacro, kOther).Map(kOther, kCutoff).Map(kOther, kMacro);
    builder.Contribute(kOther, MakeContribution(kMacro, kMacroAmount))
        .Contribute(kCutoff, MakeContribution(kOther, kOtherAmount))
        .Contribute(kMacro, MakeContribution(kOther, kOtherAmount));
    builder.Target(kOther).mMappable = true;
    builder.Target(kMacro).mMappable = true;
    builder.Value(kMacroAmount, 1.0f)
        .Value(kOtherAmount, 1.0f)
        .Base(kOther, 0.0f)
        .Base(kCutoff, 0.0f)
        .Base(kMacro, 0.0f);
    const auto snapshot = builder.Build();
    MappingSnapshotPublisher publisher;

    const auto changes = Changes(publisher, *snapshot, kMacro, 0.5f);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], (std::pair<ParamId, float>{kOther, 0.5f}));
    EXPECT_EQ(changes[1], (std::pair<ParamId, float>{kCutoff, 0.5f}));
    EXPECT_GE(publisher.TakeCutOffs(), 1u) << "the way back to the macro is cut and counted";
    EXPECT_EQ(publisher.TakeCutOffs(), 0u);

    // A full output list keeps what fits and counts the rest.
    EXPECT_EQ(Changes(publisher, *snapshot, kMacro, 0.5f, 1).size(), 1u);
    EXPECT_GE(publisher.TakeCutOffs(), 1u);
}

TEST(MappingSnapshotPropagation, ChainsStopAtEightSteps)
{
    // A straight chain 1000 -> 1001 -> ... -> 1020 of direct, mappable targets.
    SnapshotBuilder builder;
    for (ParamId id = 1000; id < 1020; ++id)
    {
        builder.Map(id, id + 1).Contribute(id + 1, MakeContribution(id, kNoParamId));
        builder.Target(id + 1).mMappable = true;
    }
    const auto snapshot = builder.Build();
    MappingSnapshotPublisher publisher;
    const auto changes = Changes(publisher, *snapshot, 1000, 0.5f, 64);
    std::vector<ParamId> reached;
    for (const auto& [id, value] : changes)
        if (value == 0.5f && (reached.empty() || reached.back() != id))
            reached.push_back(id);
    EXPECT_EQ(changes.size(), 2 * kMaxMappingDepth) << "target and its direct source per step";
    EXPECT_EQ(publisher.TakeCutOffs(), 1u);
}

TEST(MappingSnapshotPublication, OldSnapshotsAreFreedOnceTheAudioSideLetsGo)
{
    MappingSnapshotPublisher publisher;
    EXPECT_FALSE(publisher.TakeTablesChanged());
    SnapshotBuilder builder;
    builder.Map(kMacro, kCutoff).Contribute(kCutoff, MakeContribution(kMacro, kMacroAmount)).Value(kMacroAmount, 1.0f);
    publisher.Publish(builder.Build());
    EXPECT_TRUE(publisher.TakeTablesChanged());
    EXPECT_FALSE(publisher.TakeTablesChanged());
    EXPECT_EQ(publisher.GetMappedParamTarget(kMacro), kCutoff);
    EXPECT_EQ(publisher.GetMappedParamTarget(kCutoff), std::nullopt);

    ParamShadowTables shadows;
    EXPECT_FLOAT_EQ(publisher.GetTargetContribution(kCutoff, shadows), 0.0f) << "the macro's own value is 0";

    publisher.Publish(SnapshotBuilder().Build());
    EXPECT_EQ(publisher.GetRetiredCount(), 0u) << "nothing held it";
    EXPECT_EQ(publisher.GetMappedParamTarget(kMacro), std::nullopt);

    // The base value the message thread sets reaches the published snapshot in place.
    publisher.Publish(
        SnapshotBuilder().Map(kMacro, kCutoff).Contribute(kCutoff, MakeContribution(kMacro, kNoParamId)).Build());
    publisher.UpdateBaseValue(kCutoff, 0.7f);
    const MappingSnapshot::BaseValue* base = publisher.GetPublished()->FindBaseValue(kCutoff);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->mSet.load());
    EXPECT_FLOAT_EQ(base->mValue.load(), 0.7f);
}

// Two audio threads (the host's and "Slot B") read the published snapshots at once while the message
// thread keeps replacing them: each computation sees its own base values, and no snapshot is freed
// under a reader.
TEST(MappingSnapshotPublication, TwoAudioThreadsReadInParallelWhileSnapshotsAreReplaced)
{
    const auto build = []
    {
        SnapshotBuilder builder;
        builder.Map(kDirect, kCutoff).Map(kMacro, kCutoff);
        builder.Contribute(kCutoff, MakeContribution(kDirect, kNoParamId))
            .Contribute(kCutoff, MakeContribution(kMacro, kMacroAmount));
        builder.Value(kMacroAmount, 1.0f).Value(kMacro, 0.25f).Base(kCutoff, 0.0f);
        return builder.Build();
    };
    MappingSnapshotPublisher publisher;
    publisher.Publish(build());

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    // The direct source's computation sets the base within itself; the macro's starts from the
    // message thread's base.
    const auto reader = [&](ParamId inSource, float inValue, std::pair<float, float> inExpected)
    {
        ParamShadowTables shadows;
        IMacroTargets::LookupMaps maps;
        std::array<IMacroTargets::TargetValue, 4> out{};
        ++running;
        ++started;
        for (int i = 0; i < 20000 && !stop.load(); ++i)
        {
            const size_t count = publisher.ComputeTargetValues(inSource, inValue, shadows, maps, out);
            if (count != 2 || out[0].mTarget != kCutoff || out[0].mValue != inExpected.first ||
                out[1].mValue != inExpected.second)
                ++wrong;
        }
        --running;
    };
    std::thread first(reader, kDirect, 0.5f, std::pair<float, float>{0.75f, 0.5f});
    std::thread second(reader, kMacro, 0.25f, std::pair<float, float>{0.25f, 0.0f});
    while (started.load() < 2)
        std::this_thread::yield();
    while (running.load() > 0)
        publisher.Publish(build());
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    publisher.FreeRetired();
    EXPECT_EQ(publisher.GetRetiredCount(), 0u);
}

//--- The manager.

class MappingPropagation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(mFolder / "mapping.pref.xml",
                  R"(<?xml version="1.0"?><rootnode><param name="__Mapped__" dest_slot="current">)"
                  R"(<dest name="Cutoff"/><dest name="Resonance"/></param></rootnode>)");
        mKey = ReadInstrument(mFolder, Contents());
        mController.AddInstrument(0, mKey);
        ASSERT_TRUE(mManager.Init(&mPresetManager, mKey));
        const uint32_t instruments[] = {mKey};
        ASSERT_TRUE(mManager.InitializeSlot(0, mKey, instruments));
        mManager.ActivateStagingSet(0);
    }

    virtual std::string Contents() const { return MacroInstrumentContents(); }
    ParamId Id(const std::string& inName) const { return mController.Id(inName); }
    float Value(const std::string& inName) { return mController.GetParamValue(Id(inName)); }
    void Set(const std::string& inName, float inValue)
    {
        mController.SetFloat(inName, inValue, ChangeSource::kController);
    }
    // Points mapping inIndex of macro inMacro (1-based) at a parameter; macro targets are full ids.
    void Map(int inMacro, int inIndex, const std::string& inTarget)
    {
        mController.SetTarget("Macro" + std::to_string(inMacro) + "_Mapped" + std::to_string(inIndex),
                              inTarget.empty() ? -1 : static_cast<int32_t>(Id(inTarget)));
    }

    TempFolder mFolder{"mappingprop"};
    ResourcesFolderScope mResources{mFolder.Path()};
    FakeMappingController mController;
    UndoPresetManager mPresetManager;
    ParamMappingMgr mManager{mController, mController, mController};
    uint32_t mKey = 0;
};

TEST_F(MappingPropagation, QueriesFindTargetsAndSources)
{
    Map(1, 0, "Cutoff");
    Map(1, 1, "Resonance");
    Map(2, 1, "Cutoff");

    ParamId target = 0;
    EXPECT_TRUE(mManager.GetMappedParamTarget(Id("Macro 1"), target, 1));
    EXPECT_EQ(target, Id("Resonance"));
    EXPECT_FALSE(mManager.GetMappedParamTarget(Id("Macro 1"), target, 2)) << "index equal to the count";
    EXPECT_FALSE(mManager.GetMappedParamTarget(Id("Macro 2"), target, 0)) << "a mapping holding -1";
    EXPECT_EQ(target, kNoParamId);
    EXPECT_FALSE(mManager.GetSingleMappedParamTarget(Id("Macro 1"), target)) << "a macro has no single target";

    EXPECT_EQ(mManager.GetSourcesOfTarget(Id("Cutoff")), (std::vector<ParamId>{Id("Macro 1"), Id("Macro 2")}));
    EXPECT_TRUE(mManager.GetSourcesOfTarget(Id("Mode")).empty());

    TargetContributions contributions;
    mManager.UpdateFamiliesOfParam(Id("Cutoff"), contributions);
    ASSERT_EQ(contributions.size(), 2u);
    EXPECT_EQ(contributions[0].mSourceId, Id("Macro 1"));
    EXPECT_EQ(contributions[0].mAmountId, Id("Amount1_0"));
    EXPECT_EQ(contributions[0].mMinValueId, Id("Min1_0"));
    EXPECT_EQ(contributions[1].mAmountId, Id("Amount2_1"));
    EXPECT_EQ(contributions[1].mEnv.mCountParamId, static_cast<int32_t>(Id("EnvCount2_1")));

    ParamId mapping = 0;
    Contribution found;
    MappingFamily* family = nullptr;
    size_t position = 0;
    ASSERT_TRUE(mManager.FindMapping(Id("Macro 2"), 1, mapping, found, family, position));
    EXPECT_EQ(mapping, Id("Macro2_Mapped1"));
    EXPECT_EQ(found.mMaxValueId, Id("Max2_1"));
    EXPECT_EQ(position, 1u);
    EXPECT_FALSE(mManager.FindMapping(Id("Macro 2"), 2, mapping, found, family, position));

    EXPECT_TRUE(mManager.GetTargetOfValueParam(mController.GetParamDescriptor(Id("Amount1_1")), target));
    EXPECT_EQ(target, Id("Resonance"));
    std::set<ParamId> owners;
    mManager.CollectMappingOwners(owners);
    EXPECT_TRUE(owners.count(Id("Macro 1")) && owners.count(Id("Macro 2")));
}

TEST_F(MappingPropagation, MacroMovesItsTargetsOnBothThreadsAlike)
{
    Map(1, 0, "Cutoff");
    Map(1, 1, "Resonance");
    Map(2, 1, "Cutoff");
    Set("Amount1_0", 1.0f);  // +macro 1
    Set("Amount1_1", 0.25f); // -macro 1 / 2
    Set("Amount2_1", 0.75f); // +macro 2 / 2
    Set("Macro 2", 0.4f);
    Set("Cutoff", 0.1f);
    Set("Resonance", 0.6f);
    mManager.MarkTargetsReset();

    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Macro 1"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.1f + 0.5f + 0.2f);
    EXPECT_FLOAT_EQ(Value("Resonance"), 0.6f - 0.25f);
    // The bases stay what the targets were without the macros.
    EXPECT_EQ(mManager.GetBaseValues(), (BaseValueList{{Id("Cutoff"), 0.1f}, {Id("Resonance"), 0.6f}}));
    EXPECT_FLOAT_EQ(Value("Min1_0"), 0.1f) << "the mapping's range follows the base";
    EXPECT_FLOAT_EQ(Value("Max1_0"), 0.1f + 1.0f);
    EXPECT_FLOAT_EQ(Value("Total1_0"), 0.1f + 0.5f + 0.2f);

    // The audio side holds the same mappings, values and bases, and finds the same totals.
    ParamShadowTables shadows;
    IMacroTargets::LookupMaps maps;
    std::array<IMacroTargets::TargetValue, 8> out{};
    IMacroTargets& audio = mManager.GetMacroTargets();
    EXPECT_TRUE(audio.TakeTablesChanged());
    ASSERT_EQ(audio.ComputeTargetValues(Id("Macro 1"), 0.5f, shadows, maps, out), 2u);
    EXPECT_EQ(out[0].mTarget, Id("Cutoff"));
    EXPECT_FLOAT_EQ(out[0].mValue, 0.1f + 0.5f + 0.2f);
    EXPECT_EQ(out[1].mTarget, Id("Resonance"));
    EXPECT_FLOAT_EQ(out[1].mValue, 0.6f - 0.25f);
    // An amount edited on the message thread reaches the audio side in place.
    Set("Amount1_0", 0.5f);
    mManager.OnParamApplied(ChangeSource::kPresetLoading, Id("Amount1_0"), ParamValue(0.5f));
    ASSERT_EQ(audio.ComputeTargetValues(Id("Macro 1"), 0.5f, shadows, maps, out), 2u);
    EXPECT_FLOAT_EQ(out[0].mValue, 0.1f + 0.2f);

    // A new macro value starts from the kept bases, not from the moved values.
    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.1f + 0.2f);
    EXPECT_FLOAT_EQ(Value("Resonance"), 0.6f);
}

// A user's or the host's edit of a modulated target that the shown slot follows (or any edit during
// a reload) is sent on as its base value, the value without what the mappings add.
TEST_F(MappingPropagation, AnOwnEditOfAWatchedTargetIsSentOnAsItsBase)
{
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Cutoff"), 0));
    Map(2, 0, "Cutoff");    // a second mapping on the same target, its macro at 0
    Map(1, 1, "Resonance"); // mapped, but not followed by the slot
    Set("Amount1_0", 1.0f);
    Set("Amount1_1", 1.0f);
    Set("Macro 1", 0.25f);
    ASSERT_EQ(mManager.GetMappingSet(0).watchedParams.count(Id("Cutoff")), 1u);
    ASSERT_EQ(mManager.GetMappingSet(0).watchedParams.count(Id("Resonance")), 0u);

    const struct
    {
        const char* mCase;
        ParamChangeSource mSource;
        const char* mTarget;
        bool mRestoring;
        bool mSent;
    } cases[] = {
        {"host automation", ChangeSource::kHost, "Cutoff", false, true},
        {"a user's gesture", ChangeSource::kMacroGesture, "Cutoff", false, true},
        {"the engine", ChangeSource::kEngine, "Cutoff", false, false},
        {"a target the slot does not follow", ChangeSource::kHost, "Resonance", false, false},
        {"the same during a state restore", ChangeSource::kHost, "Resonance", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        mManager.SetStateRestoreInProgress(c.mRestoring);
        mController.mChanges.clear();
        mManager.PropagateParamChange(c.mSource, Id(c.mTarget), 0.7f);
        const auto isSent = [](const auto& inChange) { return inChange.mSource == ChangeSource::kMacroManager; };
        const auto sent = std::find_if(mController.mChanges.begin(), mController.mChanges.end(), isSent);
        ASSERT_EQ(std::count_if(mController.mChanges.begin(), mController.mChanges.end(), isSent), c.mSent ? 1 : 0)
            << "one write, however many mappings reach the target";
        if (c.mSent)
        {
            EXPECT_EQ(sent->mId, Id(c.mTarget));
            EXPECT_FLOAT_EQ(sent->mValue.GetFloat(), 0.7f - 0.25f);
        }
    }
    mManager.SetStateRestoreInProgress(false);
}

// A target value that the host or the user caused marks the current preset modified when the host
// sees that parameter; the mapping code's own settings and internal targets do not.
TEST_F(MappingPropagation, AnOwnChangeOfAHostTargetMarksThePresetModified)
{
    Map(1, 0, "Cutoff");
    const struct
    {
        const char* mCase;
        ParamChangeSource mSource;
        const char* mTarget;
        bool mMarked;
    } cases[] = {
        {"host automation", ChangeSource::kHost, "Cutoff", true},
        {"a user's gesture", ChangeSource::kMacroGesture, "Cutoff", true},
        {"the mapping code", ChangeSource::kController, "Cutoff", false},
        {"an internal target", ChangeSource::kHost, "MapControllerTab", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        mPresetManager.SetPresetModified(false);
        mManager.ApplyTargetValue(c.mSource, Id(c.mTarget), 0.3f);
        EXPECT_EQ(mPresetManager.IsPresetModified(), c.mMarked);
    }
}

// A reset of a mapping writes only the values that differ from the neutral ones, while a target the
// propagation writes again with the value it holds is still written, so its listeners hear it.
TEST_F(MappingPropagation, AResetRepeatsNoValueTheMappingHoldsButThePropagationWritesTheTargetAgain)
{
    Map(1, 0, "Cutoff");
    for (const auto& [name, value] :
         {std::pair{"Amount1_0", 0.3f}, std::pair{"Base1_0", 0.0f}, std::pair{"Total1_0", 0.0f},
          std::pair{"Min1_0", 0.0f}, std::pair{"Max1_0", 1.0f}, std::pair{"EnvCount1_0", 1.0f}})
        Set(name, value);
    ParamId mappingParam = kNoParamId;
    Contribution contribution;
    MappingFamily* family = nullptr;
    size_t position = 0;
    ASSERT_TRUE(mManager.FindMapping(Id("Macro 1"), 0, mappingParam, contribution, family, position));
    const auto writesTo = [&](const std::string& inName)
    {
        return std::count_if(mController.mChanges.begin(), mController.mChanges.end(),
                             [&](const FakeActionController::Change& inChange) { return inChange.mId == Id(inName); });
    };

    mController.mChanges.clear();
    mManager.ResetMappingValues(contribution);
    ASSERT_EQ(mController.mChanges.size(), 1u) << "only the amount was not neutral";
    EXPECT_EQ(mController.mChanges[0].mId, Id("Amount1_0"));
    EXPECT_FLOAT_EQ(Value("Amount1_0"), 1.0f);

    Set("Cutoff", 0.2f);
    mManager.ApplyTargetValue(ChangeSource::kController, Id("Cutoff"), 0.2f);
    const float moved = Value("Cutoff");
    mController.mChanges.clear();
    mManager.ApplyTargetValue(ChangeSource::kController, Id("Cutoff"), 0.2f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), moved);
    EXPECT_GE(writesTo("Cutoff"), 1) << "the same total is written to the target again";
}

TEST_F(MappingPropagation, EditingARangeRecomputesTheAmountAndTheTarget)
{
    Map(1, 0, "Cutoff");
    Set("Cutoff", 0.2f);
    Set("Macro 1", 1.0f);
    Set("Min1_0", 0.3f);
    Set("Max1_0", 0.5f);
    mManager.OnParamApplied(ChangeSource::kMacroGesture, Id("Min1_0"), ParamValue(0.3f));
    // amount = (0.5 - 0.3) / 2 + 0.5; the target starts from the minimum.
    EXPECT_FLOAT_EQ(Value("Amount1_0"), 0.6f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.3f + 0.2f);

    // A switch target keeps the full range.
    Map(1, 1, "Mode");
    Set("Min1_1", 0.4f);
    mManager.OnParamApplied(ChangeSource::kMacroGesture, Id("Max1_1"), ParamValue(0.9f));
    EXPECT_FLOAT_EQ(Value("Min1_1"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Max1_1"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Amount1_1"), 1.0f);
}

TEST_F(MappingPropagation, RoutingSkipsTheMappingCodesOwnWrites)
{
    Map(1, 0, "Cutoff");
    Set("Amount1_0", 1.0f);
    Set("Cutoff", 0.1f);
    for (const ParamChangeSource silent : {ChangeSource::kWrapper, ChangeSource::kOther, ChangeSource::kMidiCcRaw,
                                           ChangeSource::kPresetLoading, ChangeSource::kMacroManager})
    {
        mManager.OnParamApplied(silent, Id("Macro 1"), ParamValue(0.5f));
        EXPECT_FLOAT_EQ(Value("Cutoff"), 0.1f) << "source " << silent;
    }
    mManager.OnParamApplied(ChangeSource::kController, Id("Macro 1"), ParamValue(0.5f));
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.6f);
    // A parameter without mapping bits is not the mapping code's business.
    mManager.OnParamApplied(ChangeSource::kController, Id("Mode"), ParamValue(1.0f));
    EXPECT_TRUE(mManager.IsMappingChanged());
}

TEST_F(MappingPropagation, MacrosMappedInACycleEndWithTheChainCut)
{
    // Macro 1 drives Macro 2 and Macro 2 drives Macro 1: the audio side ends and counts.
    Map(1, 0, "Macro 2");
    Map(2, 0, "Macro 1");
    Set("Amount1_0", 1.0f);
    Set("Amount2_0", 1.0f);
    ParamShadowTables shadows;
    IMacroTargets::LookupMaps maps;
    std::array<IMacroTargets::TargetValue, 32> out{};
    EXPECT_GE(mManager.GetMacroTargets().ComputeTargetValues(Id("Macro 1"), 0.5f, shadows, maps, out), 1u);
    LogCapture log;
    EXPECT_GE(mManager.LogCutOffs(), 1u);
    EXPECT_TRUE(log.Contains("Mapping propagation cut off"));
    EXPECT_EQ(mManager.LogCutOffs(), 0u);

    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Macro 1"), 0.5f);
}

// The product's macros, whose envelopes have an end point: a new mapping can move its macro to
// where the target keeps its value.
class MappingPropagationLineMacros : public MappingPropagation
{
protected:
    std::string Contents() const override { return MacroInstrumentContents(2, 2, true); }
};

TEST_F(MappingPropagationLineMacros, AssigningToASecondMacroTakesTheTargetFromTheFirstAsOneUndoStep)
{
    Map(1, 0, "Cutoff");
    Set("Cutoff", 0.3f);
    Set("Amount2_0", 0.2f);
    Set("Min2_0", 0.5f);
    Set("Max2_0", 0.6f);
    // The user's name of the macro is not the one the history shows.
    mController.SetParamValue(ChangeSource::kController, Id("MacroName2"), ParamValue::FromText("Wobble"));
    mManager.UpdateMacroName(Id("MacroName2"));
    auto& undo = mPresetManager.mUndo;
    mPresetManager.Later();

    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 2"), Id("Cutoff"), 0));
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), -1) << "a parameter has one macro";
    EXPECT_EQ(mController.Target("Macro2_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_FLOAT_EQ(Value("Amount2_0"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Min2_0"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Max2_0"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.3f) << "the target keeps its value";
    const BaseValueList& bases = mManager.GetBaseValues();
    const auto base =
        std::find_if(bases.begin(), bases.end(), [&](const auto& inPair) { return inPair.first == Id("Cutoff"); });
    ASSERT_NE(base, bases.end());
    EXPECT_EQ(base->second, 0.0f);
    EXPECT_TRUE(mController.DumpListeners().count(Id("Cutoff"))) << "the new target is watched";
    ASSERT_EQ(undo.GetTransactionCount(), 1u);
    EXPECT_EQ(undo.GetTransactionName(1), "Macro 2 :  --> Cutoff");
    // The audio side was told and sees the new mapping.
    EXPECT_EQ(mManager.GetMacroTargets().GetMappedParamTarget(Id("Macro 2")), Id("Cutoff"));

    mPresetManager.Later();
    undo.Undo();
    mPresetManager.RunTasks();
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_EQ(mController.Target("Macro2_Mapped0"), -1);

    mPresetManager.Later();
    undo.Redo();
    mPresetManager.RunTasks();
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), -1);
    EXPECT_EQ(mController.Target("Macro2_Mapped0"), static_cast<int32_t>(Id("Cutoff")));

    mPresetManager.Later();
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 2"), Id("Cutoff"), 0));
    EXPECT_EQ(undo.GetTransactionCount(), 1u) << "the same target again records nothing";
    EXPECT_EQ(undo.GetCurrentIndex(), 1u);
}

TEST_F(MappingPropagation, EditingAMappedTargetKeepsWhatTheMacroAdds)
{
    ASSERT_TRUE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Cutoff"), 0));
    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.25f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.25f);

    // The user moves the target: its own value becomes the new value less the macro's share.
    mController.SetFloat("Cutoff", 0.75f, ChangeSource::kMacroGesture);
    const BaseValueList& bases = mManager.GetBaseValues();
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_FLOAT_EQ(bases[0].second, 0.5f);
    mManager.ReapplyTargetsOfSource(Id("Macro 1"), 0.4f);
    EXPECT_FLOAT_EQ(Value("Cutoff"), 0.9f);
    EXPECT_FLOAT_EQ(Value("Min1_0"), 0.5f);
}

TEST_F(MappingPropagation, UnassignableRequestsChangeNothing)
{
    Map(1, 0, "Cutoff");
    mPresetManager.Later();
    EXPECT_FALSE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), 2)) << "index out of range";
    EXPECT_FALSE(mManager.SetMappedParameterModel(Id("Macro 1"), Id("Resonance"), -1)) << "-1 on a macro";
    EXPECT_FALSE(mManager.SetMappedParameterModel(Id("Mode"), Id("Resonance"), 0)) << "not a source";
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_EQ(mPresetManager.mUndo.GetTransactionCount(), 0u);

    // A family bound to slot 1 refuses a target of slot 2 or of no slot, logged, and writes nothing.
    MappingFamily& family = mManager.GetMappingSet(0).families.at("Macro1_Mapped");
    for (const ParamId target : {MakeParamId(2, 5), ParamId{3'000'005}})
    {
        SCOPED_TRACE(target);
        LogCapture log;
        EXPECT_FALSE(mManager.SetMappingTarget(Id("Macro1_Mapped0"), 1, target, family, 0));
        EXPECT_TRUE(log.Contains("Can't set mapping: paramid " + std::to_string(target) + " doesn't belong to slot 1"));
        EXPECT_EQ(mController.Target("Macro1_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    }
    // Slot 1 and slot 0 targets are stored as indexes of their slot.
    EXPECT_TRUE(mManager.SetMappingTarget(Id("Macro1_Mapped0"), 1, MakeParamId(1, 5), family, 0));
    EXPECT_EQ(mController.Target("Macro1_Mapped0"), 5);
}

// The audio side reads snapshots while the message thread rebuilds slot 0 over and over.
TEST_F(MappingPropagation, ConcurrentSlotReloadWhileTheAudioSidePropagates)
{
    Map(1, 0, "Cutoff");
    Map(1, 1, "Resonance");
    Set("Amount1_0", 1.0f);
    const ParamId macro = Id("Macro 1");
    const ParamId cutoff = Id("Cutoff");
    std::atomic<bool> stop{false};
    std::atomic<size_t> computations{0};
    std::atomic<bool> wrongTarget{false};

    std::thread audio(
        [&]
        {
            ParamShadowTables shadows;
            IMacroTargets::LookupMaps maps;
            std::array<IMacroTargets::TargetValue, 8> out{};
            IMacroTargets& targets = mManager.GetMacroTargets();
            while (!stop.load())
            {
                targets.TakeTablesChanged();
                const size_t count = targets.ComputeTargetValues(macro, 0.5f, shadows, maps, out);
                if (count > 0 && out[0].mTarget != cutoff)
                    wrongTarget = true;
                targets.GetTargetContribution(cutoff, shadows);
                ++computations;
            }
        });

    const uint32_t instruments[] = {mKey};
    // The preset stores a macro value: the reload keeps the stored macro mappings.
    mPresetManager.mCurrentPreset.mFloatValues["__Macro1"] = 0.5f;
    mManager.SetReady(true);
    for (int round = 0; round < 30; ++round)
    {
        mManager.ClearSlot(0, false);
        ASSERT_TRUE(mManager.InitializeSlot(0, mKey, instruments));
        mManager.ActivateStagingSet(0);
        Map(1, 0, "Cutoff");
        mManager.ReloadSlot(0);
    }
    while (computations.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_FALSE(wrongTarget.load());
    mManager.GetSnapshotPublisher().FreeRetired();
    EXPECT_EQ(mManager.GetSnapshotPublisher().GetRetiredCount(), 0u) << "every old snapshot freed once let go";
}

} // namespace
