// The host's reads of parameters on their own: slot 0's live list, a part's parameter through the
// caller's look-up, the failure answers and the threads they run on.

#include "ControllerTestSupport.h"

#include "Params/InternalParam.h"
#include "Params/ItemList.h"
#include "VST3/HostParameterFace.h"
#include "VST3/MessageThread.h"
#include "VST3/Vst3Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultTrue;

namespace {

constexpr ParamId kLevel = MakeParamId(0, 0);
constexpr ParamId kWave = MakeParamId(0, 1);
constexpr ParamId kUnknown = MakeParamId(0, 9);
constexpr ParamId kPartLevel = MakeParamId(1, 4);
constexpr ParamId kPartMissing = MakeParamId(2, 4);

class HostParameterFaceTest : public testing::Test
{
protected:
    HostParameterFaceTest()
    {
        mWaves.mTexts = {"Sinus", "Saw"};
        mList.addParameter(new VstParam(kLevel, false, "Level", "dB", Steinberg::Vst::ParameterInfo::kCanAutomate, 0.5f,
                                        nullptr, 0, {}, mRegistry));
        mList.addParameter(new VstParam(kWave, true, "Wave", "", Steinberg::Vst::ParameterInfo::kCanAutomate, 0.0f,
                                        &mWaves, 0, {}, mRegistry));
        mList.Find(kLevel)->SetNormalized(0.25);
    }

    // The part's parameter holding the value (none: not found).
    void SetPartValue(std::optional<ParamValue> inValue)
    {
        mPartValue = inValue;
        if (inValue)
            mPart.SetValue(*inValue, ChangeSource::kController, false);
    }

    ParamListenerRegistry mRegistry;
    ItemList mWaves;
    HostParameterList mList;
    InternalParam mPart{kPartLevel, "Part Level", false, nullptr, "", 0.0f, mRegistry};
    std::optional<ParamValue> mPartValue;
    std::atomic<int> mLookups{0};
    std::atomic<bool> mLookupOnMessageThread{false};
    bool mLookupThrows = false;
    HostParameterFace mFace{mList,
                            [this](ParamId inId) -> const ParamInterface*
                            {
                                ++mLookups;
                                mLookupOnMessageThread = IsOnMessageThread();
                                if (mLookupThrows)
                                    throw std::logic_error("misspelt name");
                                return mPartValue && inId == kPartLevel ? &mPart : nullptr;
                            }};
};

TEST_F(HostParameterFaceTest, NormalisedValuesStayWithinTheHostsRange)
{
    struct Case
    {
        const char* name;
        ParamId id;
        std::optional<ParamValue> part;
        double expected;
        int lookups;
    };
    const Case cases[] = {
        {"no identifier", kNoParamId, std::nullopt, 0.0, 0},
        {"an internal identifier", MakeParamId(0, 0, true), std::nullopt, 0.0, 0},
        {"slot 0's value", kLevel, std::nullopt, 0.25, 0},
        {"slot 0 without the parameter", kUnknown, std::nullopt, 0.0, 0},
        {"a part's value", kPartLevel, ParamValue(0.4f), 0.4f, 1},
        {"a part's value above 1", kPartLevel, ParamValue(1.5f), 1.0, 1},
        {"a part's sentinel", kPartLevel, ParamValue(-1.0f), 0.0, 1},
        {"a part without the parameter", kPartMissing, ParamValue(0.4f), 0.0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPartValue(c.part);
        mLookups = 0;
        EXPECT_DOUBLE_EQ(mFace.GetNormalized(c.id), c.expected);
        EXPECT_EQ(mLookups.load(), c.lookups) << "only a part's identifier is looked up";
    }
}

TEST_F(HostParameterFaceTest, WhatALookUpThrowsStopsAtTheRead)
{
    mLookupThrows = true;
    EXPECT_EQ(mFace.GetNormalized(kPartLevel), 0.0);
    EXPECT_EQ(mFace.GetNormalized(kLevel), 0.25) << "slot 0 never asks the look-up";
}

TEST_F(HostParameterFaceTest, InformationByIndexRefusesIndexesOutOfRange)
{
    EXPECT_EQ(mFace.GetCount(), 2);
    for (const Steinberg::int32 index : {0, 1})
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(mFace.GetInfo(index, info), kResultTrue);
        EXPECT_EQ(info.id, index == 0 ? kLevel : kWave);
        EXPECT_EQ(Utf16ToUtf8(info.title), index == 0 ? "Level" : "Wave");
    }
    for (const Steinberg::int32 index : {-1, 2, 1 << 30})
    {
        Steinberg::Vst::ParameterInfo info{};
        info.id = 77;
        EXPECT_EQ(mFace.GetInfo(index, info), kInvalidArgument) << index;
        EXPECT_EQ(info.id, 77u) << "a refused index leaves the host's record alone";
    }
    mList.ReleaseAll();
    EXPECT_EQ(mFace.GetCount(), 0) << "the face reads the list as it is now";
}

TEST_F(HostParameterFaceTest, ValueTextsBothWays)
{
    Steinberg::Vst::String128 text{};
    ASSERT_EQ(mFace.GetStringByValue(kWave, 1.0, text), kResultTrue);
    EXPECT_EQ(std::u16string(text), u"Saw");
    Steinberg::Vst::ParamValue value = 0.125;
    ASSERT_EQ(mFace.GetValueByString(kWave, u"Saw", value), kResultTrue);
    EXPECT_EQ(value, 1.0);

    value = 0.125;
    EXPECT_EQ(mFace.GetValueByString(kWave, u"Square", value), kResultFalse);
    EXPECT_EQ(value, 0.125) << "a text that names no value changes nothing";
    EXPECT_EQ(mFace.GetValueByString(kUnknown, u"Saw", value), kResultFalse);
    Steinberg::Vst::String128 untouched{u'x', 0};
    EXPECT_EQ(mFace.GetStringByValue(kUnknown, 0.5, untouched), kResultFalse);
    EXPECT_EQ(std::u16string(untouched), u"x");
}

// Slot 0's reads never wait for the message thread; a part's look-up holds it, as the part's
// tables change there.
TEST_F(HostParameterFaceTest, OnlyAPartsLookUpHoldsTheMessageThread)
{
    ScopedTestMessageThread messageThread;
    SetPartValue(ParamValue(0.5f));
    std::atomic<bool> slotZeroRead{false};
    std::atomic<bool> partRead{false};
    double slotZero = -1.0;
    double part = -1.0;
    std::thread host(
        [&]
        {
            slotZero = mFace.GetNormalized(kLevel);
            slotZeroRead = true;
            part = mFace.GetNormalized(kPartLevel);
            partRead = true;
        });
    // The message thread (this one) pumps nothing yet: slot 0's read still ends.
    EXPECT_TRUE(WaitUntil([&] { return slotZeroRead.load(); }, std::chrono::seconds(5)))
        << "slot 0's read waited for the message thread";
    EXPECT_TRUE(PumpMessagesUntil([&] { return partRead.load(); }));
    host.join();
    EXPECT_EQ(slotZero, 0.25);
    EXPECT_EQ(part, 0.5);
    EXPECT_TRUE(mLookupOnMessageThread.load()) << "the part was looked up without the message thread held";
}

} // namespace
