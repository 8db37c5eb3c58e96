#include "Params/InstrumentParamDescArray.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

ParamDescriptor Named(std::string inName)
{
    ParamDescriptor descriptor;
    descriptor.mName = std::move(inName);
    return descriptor;
}

// An instrument with host parameters "A" (0), "Cutoff" (1) and internal "Seed" (bit 31 | 0), "Env" (bit 31 | 1).
ParameterDescriptors& MakeInstrument(InstrumentParamDescArray& ioArray, uint32_t inKey)
{
    ParameterDescriptors& set = ioArray.Create(inKey);
    set.AddDescriptor(Named("A"), 0);
    set.AddDescriptor(Named("Cutoff"), 1);
    set.AddDescriptor(Named("Seed"), kInternalParamBit | 0);
    set.AddDescriptor(Named("Env"), kInternalParamBit | 1);
    return set;
}

} // namespace

TEST(InstrumentParamDescArray, UnknownKeysThrowOnlyFromGet)
{
    InstrumentParamDescArray array;
    MakeInstrument(array, 5);

    try
    {
        array.Get(99);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "unordered_map::at: key not found");
    }
    EXPECT_EQ(array.Find(99), nullptr);
    EXPECT_EQ(array.Find(5), &array.Get(5));
    EXPECT_EQ(array.GetDescriptor(99, 0).mName, "");
    EXPECT_EQ(array.GetDescriptor(5, 7).mName, "");
    EXPECT_EQ(array.GetDescriptor(5, kInternalParamBit | 1).mName, "Env");
    EXPECT_FALSE(array.GetParamIdFromName(99, "A").has_value());
    EXPECT_FALSE(array.GetParamIdFromName(5, "B").has_value());
    EXPECT_EQ(array.GetVstParamCount(99), 0u);
    EXPECT_EQ(array.GetInternalParamCount(5), 2u);
    EXPECT_FALSE(array.GetFirstMIDICCHelperVstIndex(99).has_value());
    ParamId id = 0;
    EXPECT_FALSE(array.GetParamIdFromEngineId(99, 0, 1, id));

    // Key 0 is no instrument, even when a set was made for it.
    array.Create(0);
    EXPECT_EQ(array.Find(0), nullptr);
}

TEST(InstrumentParamDescArray, CreateKeepsAnExistingSet)
{
    InstrumentParamDescArray array;
    ParameterDescriptors& set = MakeInstrument(array, 8);
    EXPECT_EQ(&array.Create(8), &set);
    EXPECT_EQ(array.GetVstParamCount(8), 2u);
}

TEST(InstrumentParamDescArray, EngineIdsRoundTripToAnInternalIdOfSlot2)
{
    InstrumentParamDescArray array;
    ParameterDescriptors& set = MakeInstrument(array, 13);
    ASSERT_TRUE(set.SetDescriptorPlugInsBinding(kInternalParamBit | 1, std::nullopt, 4242));

    ParamId id = kNoParamId;
    ASSERT_TRUE(array.GetParamIdFromEngineId(13, 2, 4242, id));
    EXPECT_EQ(id, 0x80000000u + 2'000'001u);
    EXPECT_EQ(SlotOf(id), 2u);
    EXPECT_EQ(array.GetDescriptor(13, LocalIdOf(id)).mName, "Env");
    EXPECT_EQ(array.GetDescriptor(13, LocalIdOf(id)).mProcessorParamId, 4242);
    EXPECT_FALSE(array.GetParamIdFromEngineId(13, 2, 4243, id));
}

TEST(InstrumentParamDescArray, NamesAndSlotTexts)
{
    InstrumentParamDescArray array;
    MakeInstrument(array, 60);
    struct Case
    {
        const char* text;
        std::optional<ParamId> id;
    };
    const Case cases[] = {
        {"Cutoff", 1u},
        {"_Slot1_Cutoff", 1'000'001u},
        {"_Slot2_Env", 0x80000000u + 2'000'001u},
        {"_Slot0_A", 0u},
        {"_Slot1_Missing", std::nullopt},
        {"_Slot_Cutoff", std::nullopt}, // no slot number: read as a name
        {"_Slot1Cutoff", std::nullopt}, // no separator: read as a name
        {"_Slot99999999999_A", std::nullopt},
        {"_Slot2147_A", std::nullopt}, // beyond the identifier space
        {"", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(array.GetParamIdFromString(60, c.text), c.id);
    }
    EXPECT_EQ(array.GetParamIdFromName(60, "Seed"), kInternalParamBit);
}

TEST(InstrumentParamDescArray, FullIdentifierLookUpChecksTheSlot)
{
    InstrumentParamDescArray array;
    MakeInstrument(array, 13);
    Velmora::Testing::LogCapture capture;
    EXPECT_EQ(array.GetDescriptorOfParam(13, MakeParamId(2, 1), 3).mName, "Cutoff");
    EXPECT_EQ(array.GetDescriptorOfParam(13, MakeParamId(1, 0, true), 3).mName, "Seed");
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_EQ(&array.GetDescriptorOfParam(13, MakeParamId(3, 1), 3), &ParamDescriptor::GetDefault());
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"out of range param id 3000001. Deduced slot id :3"}));
}

TEST(InstrumentParamDescArray, ProxyIndexCheckAnswersTrueWhenOutOfRange)
{
    InstrumentParamDescArray array;
    MakeInstrument(array, 4);
    Velmora::Testing::LogCapture capture;
    EXPECT_FALSE(InstrumentParamDescProxy::GetDescriptorByIndex(array, 4, 1, true));
    EXPECT_FALSE(InstrumentParamDescProxy::GetDescriptorByIndex(array, 4, kInternalParamBit | 1, false));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(InstrumentParamDescProxy::GetDescriptorByIndex(array, 4, 2, true));
    EXPECT_TRUE(InstrumentParamDescProxy::GetDescriptorByIndex(array, 4, 2, false));
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"InstrumentParamDescProxy: out of range vst param index 2 instrument 4",
                                        "InstrumentParamDescProxy: out of range internal param index 2 instrument 4"}));
    EXPECT_THROW(InstrumentParamDescProxy::GetDescriptorByIndex(array, 77, 0, true), std::out_of_range);
}

// Two plug-in instances read the contents of two instruments at the same time into the
// process-wide table, then bind and look their parameters up.
TEST(InstrumentParamDescArray, TwoInstrumentsFilledAtOnce)
{
    InstrumentParamDescArray& array = InstrumentParamDescArray::GetInstance();
    // Two keys never filled before: the table keeps its instruments for the process, and the test
    // may run more than once.
    static uint32_t sRun = 0;
    const uint32_t first = 7001 + 2 * sRun++;
    const uint32_t kKeys[] = {first, first + 1};
    constexpr int kHost = 2200;
    constexpr int kInternal = 300;
    std::barrier start(2);
    std::atomic<int> failures{0};

    auto load = [&](uint32_t inKey)
    {
        start.arrive_and_wait();
        ParameterDescriptors& set = array.Create(inKey);
        set.Reserve(kHost, kInternal);
        ItemList& items = set.NewItemList();
        items.mTexts = {"a", "b"};
        set.AddMappingTable("table", Velmora::MappingTools::TablePotardMapping({0.0f, 1.0f}));
        const std::string prefix = std::to_string(inKey) + "_";
        for (int i = 0; i < kHost; ++i)
        {
            auto d = Named(prefix + "host" + std::to_string(i));
            d.mItemList = &items;
            set.AddDescriptor(std::move(d), static_cast<ParamId>(i));
            // Interleave map-level calls with the other instance's.
            if (i % 100 == 0 && array.Find(inKey) != &set)
                ++failures;
        }
        for (int i = 0; i < kInternal; ++i)
            set.AddDescriptor(Named(prefix + "internal" + std::to_string(i)),
                              kInternalParamBit | static_cast<ParamId>(i));
        set.SetFirstMidiCcHelperIndex(kHost - 80);
        for (int i = 0; i < kInternal; ++i)
            set.SetDescriptorPlugInsBinding(kInternalParamBit | static_cast<ParamId>(i), std::nullopt, 10'000 + i);
        for (int i = 0; i < kInternal; i += 7)
        {
            ParamId id = 0;
            if (!array.GetParamIdFromEngineId(inKey, 1, 10'000 + i, id) ||
                id != MakeParamId(1, static_cast<uint32_t>(i), true))
                ++failures;
            if (array.GetParamIdFromName(inKey, prefix + "host" + std::to_string(i)) != static_cast<ParamId>(i))
                ++failures;
        }
    };
    std::thread one(load, kKeys[0]);
    std::thread two(load, kKeys[1]);
    one.join();
    two.join();

    EXPECT_EQ(failures.load(), 0);
    for (const uint32_t key : kKeys)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(array.GetVstParamCount(key), static_cast<size_t>(kHost));
        EXPECT_EQ(array.GetInternalParamCount(key), static_cast<size_t>(kInternal));
        EXPECT_EQ(array.GetFirstMIDICCHelperVstIndex(key), static_cast<uint32_t>(kHost - 80));
        EXPECT_EQ(array.GetDescriptor(key, 1234).mName, std::to_string(key) + "_host1234");
        EXPECT_EQ(array.GetDescriptor(key, 1234).GetItemCount(), 2u);
        EXPECT_FALSE(array.GetParamIdFromName(key, std::to_string(kKeys[0] + kKeys[1] - key) + "_host0").has_value())
            << "each instrument sees only its own names";
    }
}

// One instance binds an instrument's parameters while another instance's audio thread translates
// engine ids of the same instrument through a pointer it took before.
TEST(InstrumentParamDescArray, BindingWhileAnAudioThreadTranslates)
{
    InstrumentParamDescArray array;
    ParameterDescriptors& set = array.Create(21);
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i)
        set.AddDescriptor(Named("p" + std::to_string(i)), static_cast<ParamId>(i));

    const ParameterDescriptors* audioView = array.Find(21);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread audio(
        [&]
        {
            started.store(true, std::memory_order_release);
            uint32_t engineId = 0;
            while (!done.load(std::memory_order_acquire))
            {
                engineId = (engineId * 1103515245u + 12345u) % (2 * kCount);
                ParamId id = 0;
                if (audioView->GetParamIdFromEngineId(0, static_cast<int32_t>(engineId), id))
                {
                    // Engine id e is bound to parameter e / 2 (each parameter has two ids).
                    if (id != engineId / 2)
                        ++wrong;
                    const ParamDescriptor* descriptor = audioView->FindDescriptor(id);
                    if (descriptor == nullptr || descriptor->mProcessorParamId < -1)
                        ++wrong;
                }
            }
        });
    while (!started.load(std::memory_order_acquire))
        std::this_thread::yield();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < kCount; ++i)
            set.SetDescriptorPlugInsBinding(static_cast<ParamId>(i), 2 * i + 1, 2 * i);
        set.SetShouldBeSentToEngine(static_cast<ParamId>(round), false);
        set.SetShouldBeSentToEngine(static_cast<ParamId>(round), true);
    }
    done.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(wrong.load(), 0);
    ParamId id = 0;
    EXPECT_TRUE(set.GetParamIdFromEngineId(0, 2 * (kCount - 1) + 1, id));
    EXPECT_EQ(id, static_cast<ParamId>(kCount - 1));
}
