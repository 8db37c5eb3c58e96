#include "Params/ParamId.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;

// Compile-time use is part of the contract: tables of identifiers are built with these.
static_assert(MakeParamId(2, 17, true) == 0x80000000u + 2'000'017u);
static_assert(SlotOf(MakeParamId(2, 17, true)) == 2 && IndexOf(MakeParamId(2, 17, true)) == 17);
static_assert(IsInternal(MakeParamId(0, 0, true)) && !IsInternal(MakeParamId(5, 999'999)));
static_assert(LocalIdOf(MakeParamId(3, 42, true)) == (kInternalParamBit | 42u));
static_assert(MakeParamIdFromLocal(1, kInternalParamBit | 7u) == MakeParamId(1, 7, true));
static_assert(InternalParamIds::GetParamIndex(MakeParamId(2, 17, true)) == 2'000'017u);
static_assert(InternalParamIds::GetParamIndex(MakeParamId(2, 17)) == 2'000'017u);

TEST(ParamId, SplitsIntoSlotAndIndexAroundTheInternalBit)
{
    struct Case
    {
        ParamId id;
        uint32_t slot;
        uint32_t index;
        bool internal;
    };
    const Case cases[] = {
        {0, 0, 0, false},          {999'999, 0, 999'999, false},           {1'000'000, 1, 0, false},
        {0x80000000u, 0, 0, true}, {0x80000000u + 2'000'005u, 2, 5, true}, {0x7FFFFFFFu, 2147, 483'647, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SlotOf(c.id), c.slot);
        EXPECT_EQ(IndexOf(c.id), c.index);
        EXPECT_EQ(IsInternal(c.id), c.internal);
        EXPECT_EQ(MakeParamId(c.slot, c.index, c.internal), c.id);
    }
}

TEST(ParamId, SlotBeyondTheCountIsLoggedWithBothNumbers)
{
    Velmora::Testing::LogCapture capture;
    EXPECT_EQ(GetSlotIdFromParamId(MakeParamId(2, 10), 3), 2u);
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_EQ(GetSlotIdFromParamId(MakeParamId(4, 10, true), 3), 4u);
    ASSERT_EQ(capture.Messages().size(), 1u);
    const std::string message = capture.Messages().front();
    EXPECT_EQ(message.rfind("out of range slot id ", 0), 0u) << message;
    EXPECT_NE(message.find("outSlotId = 4"), std::string::npos) << message;
    EXPECT_NE(message.find("mSlotNb = 3"), std::string::npos) << message;
    EXPECT_NE(capture.Lines().front().find("internal"), std::string::npos);
}

TEST(ParamId, ChangeSourcesHaveNamesAndCounterValuesShareOne)
{
    EXPECT_EQ(ChangeSourceName(ChangeSource::kHost), "Host");
    EXPECT_EQ(ChangeSourceName(ChangeSource::kEngine), "Engine");
    EXPECT_EQ(ChangeSourceName(ChangeSource::kMidiCcRaw), "MidiCcRaw");
    EXPECT_EQ(ChangeSourceName(ChangeSource::kPresetLoading), "PresetLoading");
    EXPECT_EQ(ChangeSourceName(ChangeSource::kRpnNrpn), "RpnNrpn");
    EXPECT_EQ(ChangeSourceName(13), "Counter");
    EXPECT_EQ(ChangeSourceName(0xFFFFFFFFu), "Counter");
}
