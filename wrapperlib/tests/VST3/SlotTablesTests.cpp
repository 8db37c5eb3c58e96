// The controller's parameter tables on their own: which record and host list each table set names,
// what the bridge's slot contexts list, and what a slot's exchange moves and leaves.

#include "VST3/SlotTables.h"

#include "Params/ParamId.h"
#include "basictools/mapping/PotardMappingVariant.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <vector>

namespace Velmora::WrapperLib {
namespace {

class SlotTablesTest : public testing::Test
{
protected:
    VstParam* MakeHostParameter(ParamId inId)
    {
        return new VstParam(inId, false, "Host", "", 0, 0.0f, nullptr, 0, mMapping, mRegistry);
    }
    void AddInternal(SlotRecord& ioRecord, ParamId inId)
    {
        ioRecord.mInternalParameters.emplace_back(inId, "Internal", false, nullptr, "", 0.0f, mRegistry);
    }

    ParamListenerRegistry mRegistry;
    const MappingTools::PotardMappingVariant mMapping;
    SlotTables mTables;
};

TEST_F(SlotTablesTest, EachTableSetNamesItsOwnRecordsAndHostList)
{
    struct Case
    {
        uint32_t mSlot;
        uint8_t mTableSet;
        const SlotRecord* mRecord;
        const HostParameterList* mHost;
        const AudioReadGuard* mReads;
    };
    const Case cases[] = {
        {0, 0, &mTables.Live()[0], &mTables.LiveHostParameters(), &mTables.AudioReads()},
        {2, 0, &mTables.Live()[2], &mTables.LiveHostParameters(), &mTables.AudioReads()},
        {0, 1, &mTables.Loading()[0], &mTables.LoadingHostParameters(), nullptr},
        // Any set other than 0 is the loading one.
        {1, 7, &mTables.Loading()[1], &mTables.LoadingHostParameters(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.mSlot << " set " << int(c.mTableSet));
        EXPECT_EQ(&mTables.Record(c.mSlot, c.mTableSet), c.mRecord);
        EXPECT_EQ(&mTables.HostParameters(c.mTableSet), c.mHost);
        const SlotData view = mTables.View(c.mSlot, c.mTableSet, &mRegistry);
        EXPECT_EQ(view.mSlot, c.mRecord);
        EXPECT_EQ(view.mVstParameters, c.mHost);
        EXPECT_EQ(view.mAudioReads, c.mReads) << "only the live set is read by the audio thread";
        EXPECT_EQ(view.mRegistry, &mRegistry);
        EXPECT_EQ(view.mSlotId, c.mSlot);
        EXPECT_EQ(view.mTableSet, c.mTableSet);
    }
    EXPECT_NE(&mTables.LiveHostParameters(), &mTables.LoadingHostParameters());
}

TEST_F(SlotTablesTest, ASlotPastTheLastIsRefused)
{
    for (const uint8_t set : {uint8_t{0}, uint8_t{1}})
    {
        EXPECT_THROW(mTables.Record(SlotTables::kSlotCount, set), std::out_of_range);
        EXPECT_THROW(mTables.View(SlotTables::kSlotCount, set, &mRegistry), std::out_of_range);
        EXPECT_THROW(mTables.Context(SlotTables::kSlotCount, set), std::out_of_range);
    }
}

TEST_F(SlotTablesTest, ContextsListTheSetsParametersAfresh)
{
    // Slot 0's host parameters come from the set's host list, the parts' from their records.
    mTables.LiveHostParameters().addParameter(MakeHostParameter(MakeParamId(0, 0)));
    mTables.LiveHostParameters().addParameter(MakeHostParameter(MakeParamId(0, 1)));
    mTables.LoadingHostParameters().addParameter(MakeHostParameter(MakeParamId(0, 5)));
    mTables.Live()[0].mHostParameters.emplace_back(MakeHostParameter(MakeParamId(0, 9)), false);
    mTables.Live()[1].mHostParameters.emplace_back(MakeHostParameter(MakeParamId(1, 0)), false);
    AddInternal(mTables.Live()[1], MakeParamId(1, 0, true));
    AddInternal(mTables.Live()[1], MakeParamId(1, 1, true));
    mTables.Live()[1].instrumentId = 42;

    const auto ids = [](std::span<ParamInterface* const> inTable)
    {
        std::vector<ParamId> out;
        for (const ParamInterface* parameter : inTable)
            out.push_back(parameter->GetId());
        return out;
    };
    const SlotContext live0 = mTables.Context(0, 0);
    EXPECT_EQ(ids(live0.mHostParams), (std::vector<ParamId>{MakeParamId(0, 0), MakeParamId(0, 1)}));
    EXPECT_TRUE(live0.mInternalParams.empty());
    EXPECT_EQ(ids(mTables.Context(0, 1).mHostParams), std::vector<ParamId>{MakeParamId(0, 5)});

    for (int call = 0; call < 2; ++call)
    {
        const SlotContext part = mTables.Context(1, 0);
        EXPECT_EQ(part.mInstrumentKey, 42u);
        EXPECT_EQ(part.mSlot, 1u);
        EXPECT_EQ(ids(part.mHostParams), std::vector<ParamId>{MakeParamId(1, 0)}) << "call " << call;
        EXPECT_EQ(ids(part.mInternalParams), (std::vector<ParamId>{MakeParamId(1, 0, true), MakeParamId(1, 1, true)}))
            << "call " << call;
    }
}

TEST_F(SlotTablesTest, AnExchangeMovesTheParameterTablesAndLeavesTheRest)
{
    SlotRecord& live = mTables.Live()[1];
    SlotRecord& loading = mTables.Loading()[1];
    live.instrumentId = 1;
    live.mInstrumentUI = "Live";
    live.engineChangePending = false;
    AddInternal(live, MakeParamId(1, 0, true));
    loading.instrumentId = 2;
    loading.mInstrumentUI = "Loading";
    loading.engineChangePending = true;
    AddInternal(loading, MakeParamId(1, 0, true));
    AddInternal(loading, MakeParamId(1, 1, true));
    loading.mHostParameters.emplace_back(MakeHostParameter(MakeParamId(1, 0)), false);
    const InternalParam* loaded = &loading.mInternalParameters[1];
    mTables.LiveHostParameters().addParameter(MakeHostParameter(MakeParamId(0, 0)));

    mTables.ExchangeParameterTables(1);

    EXPECT_EQ(live.instrumentId.Load(), 2u);
    EXPECT_EQ(loading.instrumentId.Load(), 1u);
    ASSERT_EQ(live.mInternalParameters.size(), 2u);
    EXPECT_EQ(&live.mInternalParameters[1], loaded) << "the parameters move, not copies";
    EXPECT_EQ(loading.mInternalParameters.size(), 1u);
    EXPECT_EQ(live.mHostParameters.size(), 1u);
    EXPECT_TRUE(loading.mHostParameters.empty());
    // What the record built around its tables stays, and slot 0's host lists are not this slot's.
    EXPECT_EQ(live.mInstrumentUI, "Live");
    EXPECT_FALSE(live.engineChangePending);
    EXPECT_EQ(mTables.LiveHostParameters().GetCount(), 1);
    EXPECT_EQ(mTables.LoadingHostParameters().GetCount(), 0);
    // The exchange's guard is given back: the audio thread reads again.
    EXPECT_TRUE(mTables.AudioReads().TryRead([] {}));
}

} // namespace
} // namespace Velmora::WrapperLib
