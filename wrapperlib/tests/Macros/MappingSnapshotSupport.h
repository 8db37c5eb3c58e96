#pragma once

// Small snapshots built by hand: sources, targets and the values their contributions read.

#include "Macros/MappingSnapshot.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib::Testing {

// An envelope over the parameters first.. (count, then the positions, then the point values).
inline EnvStep MakeEnvelope(ParamId inFirst, size_t inPositions)
{
    EnvStep env;
    env.mCountParamId = static_cast<int32_t>(inFirst);
    for (size_t i = 0; i < inPositions; ++i)
        env.mXParamIds.push_back(inFirst + 1 + static_cast<ParamId>(i));
    for (size_t i = 0; i < inPositions; ++i)
        env.mYParamIds.push_back(inFirst + 1 + static_cast<ParamId>(inPositions + i));
    env.mWidth = static_cast<int64_t>(inPositions);
    env.mFilled = static_cast<int32_t>(2 * inPositions + 1);
    return env;
}

inline Contribution MakeContribution(ParamId inSource, ParamId inAmount, const EnvStep& inEnv = {})
{
    Contribution contribution;
    contribution.mSourceId = inSource;
    contribution.mAmountId = inAmount;
    contribution.mEnv = inEnv;
    return contribution;
}

class SnapshotBuilder
{
public:
    SnapshotBuilder& Map(ParamId inSource, ParamId inTarget)
    {
        Source(inSource).mTargets.push_back(inTarget);
        if (Source(inSource).mFirstTarget == kNoParamId)
            Source(inSource).mFirstTarget = inTarget;
        return *this;
    }
    SnapshotBuilder& Contribute(ParamId inTarget, const Contribution& inContribution)
    {
        Target(inTarget).mContributions.push_back(inContribution);
        return *this;
    }
    MappingSnapshot::Target& Target(ParamId inId)
    {
        MappingSnapshot::Target& target = mTargets[inId];
        target.mId = inId;
        return target;
    }
    SnapshotBuilder& Value(ParamId inId, float inValue)
    {
        mValues.emplace_back(inId, inValue);
        return *this;
    }
    SnapshotBuilder& Base(ParamId inId, float inValue)
    {
        mBases.emplace_back(inId, inValue);
        return *this;
    }

    std::unique_ptr<MappingSnapshot> Build() const
    {
        std::vector<MappingSnapshot::Source> sources;
        for (const auto& [id, source] : mSources)
            sources.push_back(source);
        std::vector<MappingSnapshot::Target> targets;
        for (const auto& [id, target] : mTargets)
            targets.push_back(target);
        return std::make_unique<MappingSnapshot>(std::move(sources), std::move(targets), mValues, mBases);
    }

private:
    MappingSnapshot::Source& Source(ParamId inId)
    {
        MappingSnapshot::Source& source = mSources[inId];
        source.mId = inId;
        return source;
    }

    std::map<ParamId, MappingSnapshot::Source> mSources;
    std::map<ParamId, MappingSnapshot::Target> mTargets;
    std::vector<std::pair<ParamId, float>> mValues;
    BaseValueList mBases;
};

} // namespace Velmora::WrapperLib::Testing
