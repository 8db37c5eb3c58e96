#include "Params/InternalParam.h"

#include "ParamListenerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr ParamId kMode = MakeParamId(1, 12, true);

ParamValue Block(size_t inSize, int inFirst)
{
    std::vector<uint8_t> bytes(inSize);
    for (size_t i = 0; i < inSize; ++i)
        bytes[i] = static_cast<uint8_t>(inFirst + static_cast<int>(i));
    return ParamValue(bytes.data(), bytes.size());
}

} // namespace

// The display name stays the one given at construction however often, and to whatever, the
// parameter is renamed (a name longer than a string holds within itself included).
TEST(InternalParam, KeepsItsFirstNameAsTheDisplayNameThroughRenames)
{
    ParamListenerRegistry registry;
    const std::string first = "MIDI CC helper 119 [1]";
    InternalParam param(kMode, first, false, nullptr, "", 0.5f, registry);
    const std::string renames[] = {"Mod Wheel", "", first, "Another name longer than a string holds"};
    for (const std::string& renamed : renames)
    {
        param.SetName(renamed);
        EXPECT_EQ(param.GetName(), renamed);
        EXPECT_EQ(param.GetDisplayName(), first) << "after the rename to \"" << renamed << "\"";
    }
    param.SetName(param.GetName());
    EXPECT_EQ(param.GetName(), "Another name longer than a string holds");
    EXPECT_EQ(param.GetDisplayName(), first);
}

TEST(InternalParam, StartsAtZeroWithItsDescriptionAndNoMarks)
{
    ParamListenerRegistry registry;
    ItemList items;
    items.mTexts = {"Saw", "Square", "Noise"};
    const InternalParam param(kMode, "Wave Mode", true, &items, "", 0.5f, registry);

    EXPECT_EQ(param.GetId(), kMode);
    EXPECT_EQ(param.GetName(), "Wave Mode");
    EXPECT_EQ(param.GetDisplayName(), "Wave Mode");
    EXPECT_EQ(param.GetValue(), ParamValue(0.0f));
    EXPECT_FLOAT_EQ(param.GetDefault(), 0.5f);
    EXPECT_TRUE(param.IsDiscrete());
    EXPECT_EQ(param.GetNbItems(), 3);
    EXPECT_FALSE(param.IsValueSet());
    EXPECT_FALSE(param.IsChanged());

    const InternalParam continuous(kMode, "Level", false, nullptr, "dB", 0.0f, registry);
    EXPECT_FALSE(continuous.IsDiscrete());
    EXPECT_EQ(continuous.GetNbItems(), 0);
    EXPECT_EQ(continuous.GetUnit(), "dB");
}

// The changed mark: set by a store that changes the value (a byte block always does), cleared once
// the listeners were told.
TEST(BaseParameter, ChangedMarkFollowsStoresAndNotifications)
{
    struct Case
    {
        const char* name;
        ParamValue before;
        ParamValue stored;
        bool notify;
        bool changedAfter;
        size_t calls;
    };
    const Case cases[] = {
        {"equal float, quiet", ParamValue(0.5f), ParamValue(0.5f), false, false, 0},
        {"new float, quiet", ParamValue(0.5f), ParamValue(0.75f), false, true, 0},
        {"same bytes, quiet", Block(8, 1), Block(8, 1), false, true, 0},
        {"heap block, quiet", Block(40, 1), Block(40, 2), false, true, 0},
        {"equal float, notified", ParamValue(0.5f), ParamValue(0.5f), true, false, 1},
        {"new float, notified", ParamValue(0.5f), ParamValue(0.75f), true, false, 1},
        {"same bytes, notified", Block(8, 1), Block(8, 1), true, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListenedRegistry listened({kMode});
        const auto& log = listened.mLog;
        InternalParam param(kMode, "Mode", false, nullptr, "", 0.0f, listened.mRegistry);
        param.SetValue(c.before, ChangeSource::kWrapper, false);
        param.SetChanged(false);
        param.ClearValueSet();

        param.SetValue(c.stored, ChangeSource::kController, c.notify);

        EXPECT_EQ(param.GetValue(), c.stored);
        EXPECT_TRUE(param.IsValueSet());
        EXPECT_EQ(param.IsChanged(), c.changedAfter);
        ASSERT_EQ(log.size(), c.calls);
        if (c.calls > 0)
        {
            EXPECT_EQ(log[0].mValue, c.stored);
            EXPECT_EQ(log[0].mSource, ChangeSource::kController);
        }
    }
}

TEST(BaseParameter, QuietStoresAreAnnouncedLaterAndTheMarkCleared)
{
    ListenedRegistry listened({kMode});
    const auto& log = listened.mLog;
    InternalParam param(kMode, "Mode", false, nullptr, "", 0.0f, listened.mRegistry);

    ParamValue moved(0.25f);
    param.SetValue(std::move(moved), ChangeSource::kOther, false);
    EXPECT_EQ(moved, ParamValue(0.0f)) << "a moved-in value leaves the float 0 behind";
    EXPECT_TRUE(param.IsChanged());
    EXPECT_TRUE(log.empty());

    param.Announce(ChangeSource::kOther);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mValue, ParamValue(0.25f));
    EXPECT_EQ(log[0].mSource, ChangeSource::kOther);
    EXPECT_FALSE(param.IsChanged());
}

TEST(BaseParameter, ByteStoreReadsFloatsForFloatParametersAndKeepsTheMark)
{
    ListenedRegistry listened({kMode});
    const auto& log = listened.mLog;
    InternalParam floatParam(kMode, "Level", false, nullptr, "", 0.0f, listened.mRegistry);
    InternalParam dataParam(kMode, "Pattern", false, nullptr, "", 0.0f, listened.mRegistry);
    dataParam.SetValue(Block(4, 0), ChangeSource::kWrapper, false);

    const float level = 0.625f;
    floatParam.SetValue(&level, sizeof(level), ChangeSource::kEngine);
    const uint8_t bytes[] = {9, 8, 7, 6};
    dataParam.SetValue(bytes, sizeof(bytes), ChangeSource::kEngine);

    EXPECT_EQ(floatParam.GetValue(), ParamValue(0.625f));
    EXPECT_EQ(dataParam.GetValue(), ParamValue(bytes, sizeof(bytes)));
    EXPECT_TRUE(floatParam.IsChanged());
    EXPECT_TRUE(dataParam.IsChanged());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].mValue, ParamValue(0.625f));
    EXPECT_EQ(log[1].mSource, ChangeSource::kEngine);
}

TEST(BaseParameter, ListenerStoringIntoTheSameParameterDoesNotDisturbTheOthersCall)
{
    ParamListenerRegistry registry;
    std::vector<Call> log;
    RecordingListener first("first", log);
    RecordingListener second("second", log);
    registry.AddListener(kMode, first);
    registry.AddListener(kMode, second);
    InternalParam param(kMode, "Mode", false, nullptr, "", 0.0f, registry);
    bool fired = false;
    first.mOnChange = [&]
    {
        if (!std::exchange(fired, true))
            param.SetValue(Block(40, 7), ChangeSource::kController, false);
    };

    param.SetValue(Block(40, 1), ChangeSource::kController, true);

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].mListener, "second");
    EXPECT_EQ(log[1].mValue, Block(40, 1)) << "each call sees the value of its own change";
    EXPECT_EQ(param.GetValue(), Block(40, 7));
    EXPECT_TRUE(param.IsChanged()) << "the listener's quiet store waits for its own announcement";
}
