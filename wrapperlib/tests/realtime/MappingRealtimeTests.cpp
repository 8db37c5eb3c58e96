// The mapping snapshot's audio side under the real-time guard: propagation with envelopes,
// chains, a cycle and a full output list allocate, lock and write nothing.

#include "GuardedRun.h"

#include "Macros/MappingSnapshotSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::GuardCounts;
using Velmora::Testing::RunGuarded;

TEST(MappingRealtime, PropagationWithEnvelopesNeitherAllocatesLocksNorWrites)
{
    constexpr ParamId kMacro = 1;
    constexpr ParamId kSecond = 2; // a macro driven by the first, and back: a cycle
    constexpr ParamId kAmount = 3;
    SnapshotBuilder builder;
    builder.Value(kAmount, 0.8f);
    // Envelope parameters 100..106: count, positions 0, 0.5, 1, points 0, 1, 0.
    for (const auto& [id, value] : {std::pair<ParamId, float>{100, 1.0f},
                                    {101, 0.0f},
                                    {102, 0.5f},
                                    {103, 1.0f},
                                    {104, 0.0f},
                                    {105, 1.0f},
                                    {106, 0.0f}})
        builder.Value(id, value);
    const EnvStep envelope = MakeEnvelope(100, 3);
    for (ParamId target = 1000; target < 1000 + kMaxTargetsPerSource; ++target)
    {
        builder.Map(kMacro, target).Contribute(target, MakeContribution(kMacro, kAmount, envelope));
        builder.Contribute(target, MakeContribution(kSecond, kAmount));
    }
    builder.Map(kMacro, kSecond).Contribute(kSecond, MakeContribution(kMacro, kAmount, envelope));
    builder.Map(kSecond, kMacro).Contribute(kMacro, MakeContribution(kSecond, kAmount));
    builder.Target(kSecond).mMappable = true;
    builder.Target(kMacro).mMappable = true;

    MappingSnapshotPublisher publisher;
    publisher.Publish(builder.Build());
    ParamShadowTables shadows;
    shadows.Resize(0, 2000, 0);
    IMacroTargets::LookupMaps maps;
    std::array<IMacroTargets::TargetValue, 100> out{};
    IMacroTargets& targets = publisher;

    GuardCounts counts;
    size_t lastCount = 0;
    float checksum = 0.0f;
    RunGuarded(counts,
               [&]
               {
                   for (int block = 0; block < 1000; ++block)
                   {
                       targets.TakeTablesChanged();
                       const float value = static_cast<float>(block % 100) / 100.0f;
                       shadows.Set(kMacro, value);
                       lastCount = targets.ComputeTargetValues(kMacro, value, shadows, maps, out);
                       checksum += targets.GetTargetContribution(1000, shadows);
                       if (const std::optional<ParamId> target = targets.GetMappedParamTarget(kMacro))
                           checksum += static_cast<float>(*target);
                   }
               });
    EXPECT_EQ(counts.mAllocations, 0u);
    EXPECT_EQ(counts.mLocks, 0u);
    EXPECT_EQ(counts.mWrites, 0u);
    EXPECT_EQ(lastCount, out.size()) << "more changes than room: the list is full, the rest counted";
    EXPECT_GT(publisher.TakeCutOffs(), 0u);
    EXPECT_GT(checksum, 0.0f);
}
