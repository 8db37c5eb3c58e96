// A slot's parameters built from its instrument's descriptors, the reserved tables of both table
// sets, the MIDI controller rows and the exchange of a slot's tables and containers.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

constexpr uint32_t kBasic = 9101;    // three host, two internal parameters
constexpr uint32_t kReserved = 9102; // parameters with reserved names
constexpr uint32_t kDataHost = 9103; // a host parameter whose default is a byte block

const std::string kThreeBytes("\x01\x02\x03", 3);

void DefineInstruments()
{
    DefineInstrument(kBasic, {
                                 TestParam::Host("Cutoff").Unit("ms-s"),
                                 TestParam::Host("Mode").Items(2).Unit("ms"),
                                 TestParam::Host("Single").Items(1).Unit("s-ms"),
                                 TestParam::Internal("Depth").Default(0.25f),
                                 TestParam::Internal("Table").Default(ParamValue(kThreeBytes.data(), 3)),
                             });
    DefineInstrument(kReserved, {
                                    TestParam::Host("Volume"),
                                    TestParam::Host("VST_ProgramChange_0"),
                                    TestParam::Host("VST3_PitchBend"),
                                    TestParam::Host("Channel16_VST3_PitchBend"),
                                    TestParam::Host("Channel3_VST3_CtrlModWheel"),
                                    TestParam::Internal("Seed"),
                                    TestParam::Internal("PresetLoading"),
                                    TestParam::Internal("MIDI Controller Lock"),
                                    TestParam::Internal("MIDI Channel"),
                                    TestParam::Internal("MidiEvent"),
                                });
    DefineInstrument(kDataHost, {TestParam::Host("Blob").Default(ParamValue(kThreeBytes.data(), 3))});
}

class SlotParameters : public testing::Test
{
protected:
    SlotParameters() { DefineInstruments(); }

    bool Build(uint32_t inSlot, uint32_t inInstrument, uint8_t inTableSet = 0)
    {
        SlotData data = mController->MakeSlotData(inSlot, inTableSet);
        return BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(inTableSet), inInstrument);
    }

    const ReservedParamIds& Live() const { return mController->GetReservedParamIds(0); }
    const ReservedParamIds& Loading() const { return mController->GetReservedParamIds(1); }

    std::vector<ParamId> ContainerIds(const HostParameterList& inContainer) const
    {
        std::vector<ParamId> ids;
        for (int32_t i = 0; i < inContainer.GetCount(); ++i)
            ids.push_back(inContainer.GetByIndex(i)->GetHostInfo().id);
        return ids;
    }

    static std::vector<ParamId> InternalIds(const SlotRecord& inSlot)
    {
        std::vector<ParamId> ids;
        for (const InternalParam& param : inSlot.mInternalParameters)
            ids.push_back(param.GetId());
        return ids;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
};

TEST_F(SlotParameters, IdentifiersAreSlotTimesAMillionPlusTheIndex)
{
    ASSERT_TRUE(Build(0, kBasic));
    EXPECT_EQ(ContainerIds(mController->HostParameters()), (std::vector<ParamId>{0, 1, 2}));
    EXPECT_EQ(InternalIds(mController->GetSlot(0)), (std::vector<ParamId>{0x80000000u, 0x80000001u}));
    EXPECT_EQ(mController->GetSlot(0).instrumentId, kBasic);
    EXPECT_TRUE(mController->GetSlot(0).mHostParameters.empty());

    ASSERT_TRUE(Build(1, kBasic));
    std::vector<ParamId> slotHostIds;
    for (const auto& param : mController->GetSlot(1).mHostParameters)
        slotHostIds.push_back(param->GetId());
    EXPECT_EQ(slotHostIds, (std::vector<ParamId>{1'000'000, 1'000'001, 1'000'002}));
    EXPECT_EQ(InternalIds(mController->GetSlot(1)), (std::vector<ParamId>{0x800F4240u, 0x800F4241u}));
    // Nothing of slot 1 reaches the host.
    EXPECT_EQ(mController->HostParameters().GetCount(), 3);
}

TEST_F(SlotParameters, WhatTheHostSeesAndTheFirstValues)
{
    ASSERT_TRUE(Build(0, kBasic));
    struct Expected
    {
        std::string mUnits;
        int32_t mStepCount;
    };
    // "ms-s" without items shows none, its texts naming the unit; an item parameter's "ms" shows "ms"
    // and its "s-ms" the unit its values are held in, "s"; two items step once, one item or none never.
    const std::vector<Expected> expected = {{"", 0}, {"ms", 1}, {"s", 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const Steinberg::Vst::ParameterInfo info = mController->HostParameters().GetByIndex(i)->GetHostInfo();
        EXPECT_EQ(HostText(info.units), expected[static_cast<size_t>(i)].mUnits);
        EXPECT_EQ(info.stepCount, expected[static_cast<size_t>(i)].mStepCount);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);
        EXPECT_EQ(info.unitId, Steinberg::Vst::kRootUnitId);
    }
    EXPECT_EQ(HostText(mController->HostParameters().GetByIndex(1)->GetHostInfo().title), "Mode");

    // The descriptors' defaults are the first values, marked neither changed nor set.
    const std::deque<InternalParam>& internal = mController->GetSlot(0).mInternalParameters;
    EXPECT_EQ(internal[0].GetValue(), ParamValue(0.25f));
    EXPECT_FLOAT_EQ(internal[0].GetDefault(), 0.25f);
    EXPECT_EQ(internal[1].GetValue(), ParamValue(kThreeBytes.data(), 3));
    EXPECT_FLOAT_EQ(internal[1].GetDefault(), 0.0f);
    for (const InternalParam& param : internal)
    {
        EXPECT_FALSE(param.IsChanged());
        EXPECT_FALSE(param.IsValueSet());
    }
}

TEST_F(SlotParameters, AHostParameterWithADataDefaultIsLoggedAndStartsAtZero)
{
    LogCapture log;
    ASSERT_TRUE(Build(1, kDataHost));
    ASSERT_EQ(mController->GetSlot(1).mHostParameters.size(), 1u);
    EXPECT_FLOAT_EQ(mController->GetSlot(1).mHostParameters[0]->GetDefault(), 0.0f);
    EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));
}

TEST_F(SlotParameters, RebuildingWithTheSameInstrumentKeepsTheObjects)
{
    ASSERT_TRUE(Build(0, kBasic));
    ASSERT_TRUE(Build(1, kBasic));
    VstParam* host0 = mController->HostParameters().GetByIndex(0);
    const InternalParam* internal0 = &mController->GetSlot(0).mInternalParameters[0];
    VstParam* slotHost = mController->GetSlot(1).mHostParameters[2].get();
    mController->GetSlot(0).mInternalParameters[0].SetValue(ParamValue(0.75f), ChangeSource::kController, false);

    ASSERT_TRUE(Build(0, kBasic));
    ASSERT_TRUE(Build(1, kBasic));
    EXPECT_EQ(mController->HostParameters().GetByIndex(0), host0);
    EXPECT_EQ(&mController->GetSlot(0).mInternalParameters[0], internal0);
    EXPECT_EQ(mController->GetSlot(1).mHostParameters[2].get(), slotHost);
    EXPECT_EQ(mController->GetSlot(0).mInternalParameters[0].GetValue(), ParamValue(0.75f));
}

TEST_F(SlotParameters, ReservedTablesResolveByNameInTheirTableSet)
{
    ASSERT_TRUE(Build(0, kReserved));
    ASSERT_TRUE(Build(2, kReserved));
    // Host indexes: Volume 0, VST_ProgramChange_0 1, ...; internal: Seed 0, PresetLoading 1, ...
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 0), 0x80000001u);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kMidiControllerLock, 0), 0x80000002u);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kMidiEvent, 0), 0x80000004u);
    EXPECT_EQ(Live().GetReservedHost(ReservedHost::kVstProgramChange0, 0), 1u);
    EXPECT_EQ(Live().GetMandatoryInternal(MandatoryInternal::kMidiChannel, 0), 0x80000003u);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 2), 0x80000001u + 2'000'000u);
    EXPECT_EQ(Live().GetReservedHost(ReservedHost::kVstProgramChange0, 2), 2'000'001u);
    // Names the instrument lacks, numbers and slots out of range: none.
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kKeyboardNote1, 0), std::nullopt);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kCount, 0), std::nullopt);
    EXPECT_EQ(Live().GetReservedHost(ReservedHost::kVstProgramChange0, 3), std::nullopt);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 1), std::nullopt);

    // The loading set has its own tables.
    EXPECT_EQ(Loading().GetReservedInternal(ReservedInternal::kPresetLoading, 0), std::nullopt);
    ASSERT_TRUE(Build(1, kReserved, 1));
    EXPECT_EQ(Loading().GetReservedInternal(ReservedInternal::kPresetLoading, 1), 0x80000001u + 1'000'000u);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 1), std::nullopt);
    EXPECT_EQ(Loading().GetTableSet(), 1);
}

TEST_F(SlotParameters, MidiControllerRowsExistForSlotZeroOnly)
{
    ASSERT_TRUE(Build(0, kReserved));
    ASSERT_TRUE(Build(1, kReserved));
    // Host indexes: VST3_PitchBend 2, Channel16_VST3_PitchBend 3, Channel3_VST3_CtrlModWheel 4.
    const auto entry = [this](uint32_t inSlot, uint32_t inRow, uint32_t inChannel)
    {
        const ReservedParamIds::MidiControllerEntry found = Live().GetMidiControllerEntry(inSlot, inRow, inChannel);
        return found.mPresent ? std::optional<ParamId>(found.mId) : std::nullopt;
    };
    for (uint32_t channel = 0; channel < MidiControllerRow::kEntryCount; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(entry(0, MidiControllerRow::kModWheel, channel),
                  channel == 3 ? std::optional<ParamId>(4) : std::nullopt);
        EXPECT_EQ(entry(0, MidiControllerRow::kPitchBend, channel), channel == 0    ? std::optional<ParamId>(2)
                                                                    : channel == 16 ? std::optional<ParamId>(3)
                                                                                    : std::nullopt);
        EXPECT_EQ(entry(1, MidiControllerRow::kPitchBend, channel), std::nullopt);
    }

    EXPECT_TRUE(mController->IsMidiControllerParam(4));
    EXPECT_TRUE(mController->IsMidiControllerRowParam(MidiControllerRow::kModWheel, 4));
    EXPECT_FALSE(mController->IsMidiControllerRowParam(MidiControllerRow::kPitchBend, 4));
    EXPECT_FALSE(mController->IsMidiControllerParam(0));
    // Slot 1's rows are never filled, whatever its instrument names.
    EXPECT_FALSE(mController->IsMidiControllerParam(1'000'004));
    EXPECT_FALSE(mController->IsMidiControllerParam(3'000'004));
    EXPECT_FALSE(mController->IsMidiControllerParam(kNoParamId));
}

TEST_F(SlotParameters, InstrumentZeroEmptiesTheSlotAndItsTables)
{
    ASSERT_TRUE(Build(0, kReserved));
    ASSERT_TRUE(Build(2, kReserved));
    ASSERT_TRUE(Build(2, 0));
    EXPECT_TRUE(mController->GetSlot(2).mInternalParameters.empty());
    EXPECT_TRUE(mController->GetSlot(2).mHostParameters.empty());
    EXPECT_EQ(mController->GetSlot(2).instrumentId, 0u);
    size_t cleared = 0;
    for (uint32_t n = 0; n < ReservedInternal::kCount; ++n)
        cleared += !Live().GetReservedInternal(n, 2).has_value();
    for (uint32_t n = 0; n < ReservedHost::kCount; ++n)
        cleared += !Live().GetReservedHost(n, 2).has_value();
    for (uint32_t n = 0; n < MandatoryInternal::kCount; ++n)
        cleared += !Live().GetMandatoryInternal(n, 2).has_value();
    EXPECT_EQ(cleared, 128u);
    // Slot 0 keeps its tables.
    EXPECT_TRUE(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 0).has_value());

    ASSERT_TRUE(Build(0, 0));
    EXPECT_EQ(mController->HostParameters().GetCount(), 0);
    EXPECT_FALSE(mController->IsMidiControllerParam(4));
}

TEST_F(SlotParameters, SwapSlotTablesExchangesOneSlotOnlyWhenAsked)
{
    ASSERT_TRUE(Build(0, kReserved));
    ASSERT_TRUE(Build(1, kReserved));
    ASSERT_TRUE(Build(0, kBasic, 1));

    mController->SwapSlotTables(0, false);
    EXPECT_TRUE(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 0).has_value());

    mController->SwapSlotTables(0, true);
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 0), std::nullopt);
    EXPECT_FALSE(mController->IsMidiControllerParam(4));
    EXPECT_EQ(Loading().GetReservedInternal(ReservedInternal::kPresetLoading, 0), 0x80000001u);
    EXPECT_TRUE(Loading().IsMidiControllerParam(4));
    // Slot 1 and the table-set numbers stay.
    EXPECT_EQ(Live().GetReservedInternal(ReservedInternal::kPresetLoading, 1), 0x80000001u + 1'000'000u);
    EXPECT_EQ(Live().GetTableSet(), 0);
    EXPECT_EQ(Loading().GetTableSet(), 1);
    mController->SwapSlotTables(3, true); // beyond the slots: nothing
}

TEST_F(SlotParameters, APartExchangedAfterALoadSaysWhetherItPlaysAnInstrument)
{
    constexpr uint32_t kWithParts = 9163;
    DefineInstrument(kWithParts, {TestParam::Internal("SlotActive1"), TestParam::Internal("SlotActive2"),
                                  TestParam::Internal("SlotActive3")});
    ASSERT_TRUE(Build(0, kWithParts));
    const ParamId secondPart = kInternalParamBit | 1;
    ParamValue inactive(0.0f);
    mController->SetParamValue(ChangeSource::kOther, secondPart, inactive);

    ASSERT_TRUE(Build(1, kBasic, 1));
    mController->SwapSlotTables(1, true);
    EXPECT_EQ(mController->GetSlot(1).instrumentId, kBasic);
    EXPECT_EQ(mController->GetParamValue(secondPart), 1.0f);

    ASSERT_TRUE(Build(1, 0, 1));
    mController->SwapSlotTables(1, true);
    EXPECT_EQ(mController->GetParamValue(secondPart), 0.0f);
}

TEST_F(SlotParameters, ContainersOfBothSetsAreExchangedAndReleasedWhole)
{
    ASSERT_TRUE(Build(0, kBasic));
    ASSERT_TRUE(Build(0, kReserved, 1));
    HostParameterList& live = mController->HostParameters();
    HostParameterList& loading = mController->mSlotTables.LoadingHostParameters();
    VstParam* cutoff = live.Find(0);
    cutoff->addRef();

    live.Exchange(loading);
    EXPECT_EQ(live.GetCount(), 5);
    EXPECT_EQ(HostText(live.Find(4)->GetHostInfo().title), "Channel3_VST3_CtrlModWheel");
    EXPECT_EQ(loading.Find(0), cutoff);
    EXPECT_EQ(loading.GetCount(), 3);

    loading.ReleaseAll();
    EXPECT_EQ(loading.GetCount(), 0);
    EXPECT_EQ(loading.Find(0), nullptr);
    // The container gave its reference back: only ours is left.
    EXPECT_EQ(cutoff->release(), 0u);
}

} // namespace
