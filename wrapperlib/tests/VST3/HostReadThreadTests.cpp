// The host's reads of parameters (count, information, normalised value, value texts, MIDI mapping)
// answer on the host's own thread: they neither wait for the message thread nor race with what it
// changes meanwhile (values, names, units, the exchange of the live and loading tables).

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/Vst3Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9371;
constexpr int32_t kHostParams = 64;

class HostReads : public testing::Test
{
protected:
    HostReads()
    {
        std::vector<TestParam> params;
        for (int32_t index = 0; index < kHostParams; ++index)
            params.push_back(index % 4 == 0 ? TestParam::Host("Choice " + std::to_string(index)).Items(5)
                                            : TestParam::Host("Level " + std::to_string(index)).Unit("dB"));
        DefineInstrument(kInstrument, params);
        for (uint8_t tableSet : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, tableSet);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(tableSet), kInstrument);
        }
        mController->mInitialized = 1;
    }

    // One host's pass over every parameter; false when an answer is not one the host may get.
    bool ReadAll()
    {
        Steinberg::Vst::IEditController& host = *mController->controllerFace();
        const Steinberg::int32 count = host.getParameterCount();
        if (count != kHostParams)
            return false;
        for (Steinberg::int32 index = 0; index < count; ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (host.getParameterInfo(index, info) != Steinberg::kResultTrue || info.id != static_cast<uint32_t>(index))
                return false;
            const std::string title = Utf16ToUtf8(info.title);
            if (title.rfind("Choice", 0) != 0 && title.rfind("Level", 0) != 0 && title.rfind("Renamed", 0) != 0)
                return false;
            const Steinberg::Vst::ParamValue value = host.getParamNormalized(info.id);
            if (value < 0.0 || value > 1.0)
                return false;
            Steinberg::Vst::String128 text{};
            if (host.getParamStringByValue(info.id, value, text) != Steinberg::kResultTrue || text[0] == 0)
                return false;
        }
        return true;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController<TestController>();
};

// The message thread is busy (it pumps nothing meanwhile): a host thread still reads everything.
TEST_F(HostReads, AnswerOnTheHostsThreadWhileTheMessageThreadIsBusy)
{
    std::atomic<bool> done{false};
    std::atomic<bool> whole{false};
    std::thread host(
        [&]
        {
            whole = ReadAll();
            done = true;
        });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(5)))
        << "a read waited for the message thread";
    // A read that did wait is let go, so that the test ends.
    EXPECT_TRUE(PumpMessagesUntil([&] { return done.load(); }));
    host.join();
    EXPECT_TRUE(whole.load());
}

// While a host thread reads, the message thread stores values, renames parameters, changes units
// and exchanges the live and loading tables, as preset loads and the editor do.
TEST_F(HostReads, ReadWholeFromAnotherThreadWhileTheMessageThreadChangesThem)
{
    std::atomic<int> passes{0};
    std::atomic<bool> wrong{false};
    std::thread host(
        [&]
        {
            for (; passes.load() < 100; ++passes)
                if (!ReadAll())
                    wrong = true;
        });
    for (int change = 0; passes.load() < 100; ++change)
    {
        const auto id = static_cast<ParamId>(change % kHostParams);
        mController->SetParamValue(ChangeSource::kController, id, ParamValue(static_cast<float>(change % 11) / 10.0f));
        mController->SetParamTitle(id, change % 2 == 0 ? "Renamed " + std::to_string(change) : std::string());
        mController->SetParamUnit(id, change % 2 == 0 ? "ms" : "dB");
        if (change % 16 == 0)
            mController->SwapSlotTables(0, true);
        DispatchPendingMessages();
    }
    host.join();
    EXPECT_FALSE(wrong.load());
}

} // namespace
