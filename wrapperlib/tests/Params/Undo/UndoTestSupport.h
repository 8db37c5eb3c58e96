#pragma once

#include "Params/Undo/UndoSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

// Parameter values that the test changes record against, and the order changes were applied in.
struct FakeParameters
{
    std::map<uint32_t, float> mValues;
    std::vector<std::string> mApplied;

    float Get(uint32_t inId) const
    {
        const auto it = mValues.find(inId);
        return it == mValues.end() ? 0.0f : it->second;
    }
};

// A parameter change as the controller records it: before and after, folding later changes of
// the same parameter.
class SetValueChange final : public UndoableChange
{
public:
    SetValueChange(FakeParameters& inParams, uint32_t inId, float inBefore, float inAfter, std::string inName)
        : mParams(inParams), mId(inId), mBefore(inBefore), mAfter(inAfter), mName(std::move(inName))
    {
    }

    bool Undo() override { return Apply(mBefore, "undo "); }
    bool Redo() override { return Apply(mAfter, "redo "); }
    std::string GetDescription() const override { return mName; }

    bool TryMerge(const UndoableChange& inNext) override
    {
        const auto* next = dynamic_cast<const SetValueChange*>(&inNext);
        if (next == nullptr || next->mId != mId)
            return false;
        mAfter = next->mAfter;
        return true;
    }

private:
    bool Apply(float inValue, const char* inWhat)
    {
        mParams.mValues[mId] = inValue;
        mParams.mApplied.push_back(inWhat + mName);
        return true;
    }

    FakeParameters& mParams;
    uint32_t mId;
    float mBefore;
    float mAfter;
    std::string mName;
};

class CountingListener : public IUndoSystem::Listener
{
public:
    void OnUndoSystemChanged() override
    {
        ++mCalls;
        if (mOnChange)
            mOnChange();
    }

    int mCalls = 0;
    std::function<void()> mOnChange;
};

// A history on a clock and a message queue that the test drives.
class UndoFixture : public ::testing::Test
{
protected:
    UndoFixture() { Reset(); }

    void Reset(uint32_t inLimit = UndoSystem::kDefaultTransactionLimit)
    {
        mUndo.reset();
        mTasks.clear();
        mParams = {};
        mNowNs = 0;
        mUndo = std::make_unique<UndoSystem>([this](UndoSystem::Task inTask) { mTasks.push_back(std::move(inTask)); },
                                             [this] { return mNowNs; }, inLimit);
    }

    // The clock, in milliseconds since the start of the test.
    void At(int64_t inMs) { mNowNs = inMs * 1'000'000; }

    // Records the change of a parameter to a value, then stores the value, as the controller does.
    void Set(uint32_t inId, float inValue, std::string inName)
    {
        mUndo->AddChange(
            std::make_unique<SetValueChange>(mParams, inId, mParams.Get(inId), inValue, std::move(inName)));
        mParams.mValues[inId] = inValue;
    }

    // A change that only names itself in the applied list.
    void Add(const std::string& inName)
    {
        mUndo->AddLambdaChange(
            [this, inName]
            {
                mParams.mApplied.push_back("redo " + inName);
                return true;
            },
            [this, inName]
            {
                mParams.mApplied.push_back("undo " + inName);
                return true;
            },
            inName);
    }

    // Every position's name, "Initial State" first.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i <= mUndo->GetTransactionCount(); ++i)
            names.push_back(mUndo->GetTransactionName(i));
        return names;
    }

    size_t RunPostedTasks()
    {
        size_t count = 0;
        while (!mTasks.empty())
        {
            auto task = std::move(mTasks.front());
            mTasks.pop_front();
            task();
            ++count;
        }
        return count;
    }

    int64_t mNowNs = 0;
    std::deque<UndoSystem::Task> mTasks;
    FakeParameters mParams;
    std::unique_ptr<UndoSystem> mUndo;
};

} // namespace Velmora::JuceVelmoraLib::Testing
