#include "Params/ParamValue.h"

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <vector>

using namespace Velmora::WrapperLib;
using Kind = ParamValue::Kind;

namespace {

std::vector<std::byte> Bytes(size_t inSize, int inFirst = 1)
{
    std::vector<std::byte> bytes(inSize);
    for (size_t i = 0; i < inSize; ++i)
        bytes[i] = static_cast<std::byte>(inFirst + static_cast<int>(i));
    return bytes;
}

} // namespace

static_assert(std::is_nothrow_move_constructible_v<ParamValue> && std::is_nothrow_move_assignable_v<ParamValue>);

TEST(ParamValue, KindCapacityAndEqualityAtTheInlineBoundary)
{
    struct Case
    {
        size_t size;
        Kind kind;
        size_t capacity;
    };
    const Case cases[] = {
        {4, Kind::InlineData, 16},
        {16, Kind::InlineData, 16},
        {17, Kind::HeapData, 17},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const auto bytes = Bytes(c.size);
        const ParamValue value(bytes.data(), bytes.size());
        EXPECT_EQ(value.GetKind(), c.kind);
        EXPECT_EQ(value.GetSize(), c.size);
        EXPECT_EQ(value.Capacity(), c.capacity);
        EXPECT_EQ(std::memcmp(value.GetBytes(), bytes.data(), c.size), 0);

        const ParamValue copy = value;
        EXPECT_EQ(copy.GetKind(), c.kind);
        EXPECT_EQ(copy, value);
        if (c.kind == Kind::HeapData)
        {
            EXPECT_NE(copy.GetBytes(), value.GetBytes()) << "a copy owns its own block";
        }

        auto changed = bytes;
        changed.back() = std::byte{0xEE};
        EXPECT_NE(ParamValue(changed.data(), changed.size()), value) << "same size, one byte differs";
        EXPECT_NE(ParamValue(bytes.data(), c.size - 1), value) << "same prefix, shorter";
        EXPECT_NE(ParamValue(0.0f), value) << "a float never equals data";
    }
    // Four bytes of data that spell a float still differ from that float.
    const float one = 1.0f;
    EXPECT_NE(ParamValue(&one, sizeof(one)), ParamValue(1.0f));
    EXPECT_EQ(ParamValue(0.25f), ParamValue(0.25f));
    EXPECT_EQ(ParamValue(0.0f).GetSize(), 4u);
}

TEST(ParamValue, HeapBlockIsReallocatedOnlyOutsideSizeToTwiceTheSize)
{
    ParamValue value;
    value.SetData(Bytes(40).data(), 40);
    const std::byte* block = value.GetBytes();

    struct Step
    {
        size_t size;
        bool keepsBlock;
        size_t capacity;
    };
    // 40 holds 20 (40 <= 2 x 20); 19 is too small for it (40 > 38); growing beyond capacity reallocates.
    const Step steps[] = {{20, true, 40}, {19, false, 19}, {30, false, 30}, {17, true, 30}, {31, false, 31}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.size);
        const auto bytes = Bytes(step.size, 7);
        value.SetData(bytes.data(), bytes.size());
        EXPECT_EQ(value.GetBytes() == block, step.keepsBlock);
        EXPECT_EQ(value.Capacity(), step.capacity);
        EXPECT_EQ(value.GetSize(), step.size);
        EXPECT_EQ(std::memcmp(value.GetBytes(), bytes.data(), step.size), 0);
        block = value.GetBytes();
    }
    value.SetData(Bytes(3).data(), 3);
    EXPECT_EQ(value.GetKind(), Kind::InlineData) << "small blocks go back inline";
}

TEST(ParamValue, MissingSourceGivesZerosAndEmptyData)
{
    const ParamValue zeros(nullptr, 24);
    EXPECT_EQ(zeros.GetKind(), Kind::HeapData);
    EXPECT_EQ(zeros, ParamValue(std::vector<std::byte>(24).data(), 24));

    const ParamValue empty(nullptr, 0);
    EXPECT_TRUE(empty.IsData());
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty, ParamValue::FromText(""));
    EXPECT_NE(empty, ParamValue(0.0f));
}

TEST(ParamValue, BlocksPastTheLargestSizeAreRefusedAndLeaveTheValue)
{
    // Refused before anything is allocated: the size alone is checked.
    ParamValue value(Bytes(20).data(), 20);
    EXPECT_THROW(value.SetData(nullptr, ParamValue::kMaxSize + 1), std::length_error);
    EXPECT_EQ(value, ParamValue(Bytes(20).data(), 20));
    EXPECT_THROW(ParamValue(nullptr, size_t{1} << 40), std::length_error);
}

TEST(ParamValue, SetDataFromItsOwnBytesKeepsThem)
{
    const auto bytes = Bytes(64);
    ParamValue value(bytes.data(), bytes.size());
    // Shrinking inline, then re-reading a moved block: the source lies in the value itself.
    value.SetData(value.GetBytes() + 2, 10);
    EXPECT_EQ(value, ParamValue(bytes.data() + 2, 10));

    ParamValue grown(bytes.data(), 20);
    grown.SetData(grown.GetBytes(), 20);
    EXPECT_EQ(grown, ParamValue(bytes.data(), 20));
}

TEST(ParamValue, MovesLeaveTheFloatZero)
{
    const auto bytes = Bytes(32);
    for (const size_t size : {size_t{8}, size_t{32}})
    {
        SCOPED_TRACE(size);
        ParamValue source(bytes.data(), size);
        const ParamValue moved(std::move(source));
        EXPECT_EQ(moved, ParamValue(bytes.data(), size));
        EXPECT_TRUE(source.IsFloat()); // NOLINT: the moved-from state is specified
        EXPECT_EQ(source.GetSize(), 4u);
        EXPECT_EQ(source.TryGetFloat(), 0.0f);

        ParamValue target(bytes.data(), 20);
        ParamValue again(bytes.data(), size);
        target = std::move(again);
        EXPECT_EQ(target, ParamValue(bytes.data(), size));
        EXPECT_EQ(again, ParamValue(0.0f)); // NOLINT
    }
}

TEST(ParamValue, GetFloatOnDataLogsAndGivesZero)
{
    Velmora::Testing::LogCapture capture;
    EXPECT_EQ(ParamValue(0.75f).GetFloat(), 0.75f);
    EXPECT_TRUE(capture.Lines().empty());

    const ParamValue data = ParamValue::FromText("abc");
    EXPECT_EQ(data.GetFloat(), 0.0f);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages().front(), "GetFloat called on a ParamValue containing data.");
    EXPECT_NE(capture.Lines().front().find("internal"), std::string::npos);

    EXPECT_FALSE(data.TryGetFloat().has_value());
    EXPECT_EQ(capture.Lines().size(), 1u) << "TryGetFloat never logs";
}

TEST(ParamValue, TextAndIntegerForms)
{
    const ParamValue text = ParamValue::FromText("Cutoff");
    EXPECT_EQ(text.GetSize(), 6u);
    EXPECT_EQ(text.AsText(), "Cutoff");
    EXPECT_EQ(ParamValue(1.0f).AsText(), "");

    EXPECT_EQ(ParamValue::FromInt32(-1).GetSize(), 4u);
    EXPECT_EQ(ParamValue::FromInt32(-1).GetInt32(), -1);
    EXPECT_EQ(ParamValue::FromInt32(1'001'234).GetInt32(), 1'001'234);
    float one = 1.0f;
    int32_t bits = 0;
    std::memcpy(&bits, &one, sizeof(bits));
    EXPECT_EQ(ParamValue(1.0f).GetInt32(), bits) << "a float gives its bits";
    const std::byte two[] = {std::byte{0x34}, std::byte{0x12}};
    EXPECT_EQ(ParamValue(two, 2).GetInt32(), 0x1234) << "a short block is zero-filled";
}

TEST(ParamValue, InPlaceResizeStaysWithinCapacity)
{
    const auto bytes = Bytes(40);
    ParamValue value(bytes.data(), 40);
    EXPECT_TRUE(value.SetSizeInPlace(12));
    EXPECT_EQ(value.GetSize(), 12u);
    EXPECT_TRUE(value.SetSizeInPlace(40));
    EXPECT_EQ(value.GetBytes()[12], std::byte{0}) << "bytes that come back are zero";
    EXPECT_FALSE(value.SetSizeInPlace(41));
    EXPECT_EQ(value.GetSize(), 40u);

    ParamValue inlineValue(bytes.data(), 3);
    EXPECT_TRUE(inlineValue.SetSizeInPlace(16));
    EXPECT_FALSE(inlineValue.SetSizeInPlace(17));

    ParamValue number(0.5f);
    EXPECT_FALSE(number.SetSizeInPlace(4));
    EXPECT_EQ(number.MutableBytes(), nullptr);
}

// What the audio thread does with slot values must not touch the heap.
TEST(ParamValue, RealTimeOperationsAllocateNothing)
{
    const auto bytes = Bytes(64);
    ParamValue heapValue(bytes.data(), 64);
    ParamValue inlineValue(bytes.data(), 8);
    ParamValue floatValue(0.5f);
    ParamValue target(bytes.data(), 12);

    Velmora::Testing::AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        sum += floatValue.TryGetFloat().value_or(0.0f) + heapValue.TryGetFloat().value_or(0.0f);
        floatValue.SetFloat(static_cast<float>(i));
        std::byte* data = heapValue.MutableBytes();
        data[0] = static_cast<std::byte>(i);
        heapValue.SetSizeInPlace(static_cast<size_t>(i % 64));
        inlineValue.SetSizeInPlace(static_cast<size_t>(i % 16));
        sum += static_cast<float>(heapValue.Capacity() + inlineValue.GetSize());
        sum += static_cast<float>(heapValue.GetInt32());
        sum += heapValue == inlineValue ? 1.0f : 0.0f;
        ParamValue moved(std::move(inlineValue));
        inlineValue = std::move(moved);
        target = ParamValue::FromInt32(i);
    }
    EXPECT_EQ(counter.GetAllocations(), 0u);
    EXPECT_EQ(counter.GetDeallocations(), 0u);
    EXPECT_GT(sum, 0.0f);
}
