// Random control changes through the RPN/NRPN decoder. Each message it gives must be made of the
// bytes received since the previous message: a number chosen by both of its controllers, both data
// bytes on the message's channel, and the kind of the last number controller.

#include "FuzzCheck.h"

#include "Midi/MidiRPN.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

using Velmora::Fuzz::Check;
using Velmora::WrapperLib::MidiRPN;
using Velmora::WrapperLib::RpnMessage;

namespace {

// The controllers the decoder reads, and two it must ignore.
constexpr int kControllers[] = {6, 38, 98, 99, 100, 101, 7, 127};

// What the bytes seen so far allow.
struct Expectation
{
    std::optional<int> mParamMsb;
    std::optional<int> mParamLsb;
    std::optional<int> mDataMsb;
    std::optional<int> mDataLsb;
    bool mNrpn = false;
    int mChannel = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    MidiRPN decoder;
    // The decoder starts with every byte 0 (RPN 0 chosen) and no channel: the first channel seen
    // drops the value bytes.
    Expectation expected{0, 0, 0, 0, false, -1};
    for (size_t at = 0; at + 3 <= inSize; at += 3)
    {
        const int controller = kControllers[inData[at] % std::size(kControllers)];
        const int value = inData[at + 1];
        const int channel = static_cast<int8_t>(inData[at + 2]) % 20;
        const int byte = value & 0x7F;

        if (channel != expected.mChannel)
        {
            expected.mDataMsb.reset();
            expected.mDataLsb.reset();
            expected.mChannel = channel;
        }
        bool completes = false;
        switch (controller)
        {
        case 99:
        case 101:
        case 98:
        case 100:
            (controller == 99 || controller == 101 ? expected.mParamMsb : expected.mParamLsb) = byte;
            expected.mNrpn = controller == 98 || controller == 99;
            expected.mDataMsb.reset();
            expected.mDataLsb.reset();
            break;
        case 6:
        case 38:
            (controller == 6 ? expected.mDataMsb : expected.mDataLsb) = byte;
            completes = expected.mParamMsb && expected.mParamLsb && expected.mDataMsb && expected.mDataLsb;
            break;
        default:
            break;
        }

        const std::optional<RpnMessage> message = decoder.ProcessControlChange(controller, value, channel);
        Check(message.has_value() == completes);
        if (!message)
            continue;
        Check(message->mNumber == *expected.mParamMsb * 128 + *expected.mParamLsb);
        Check(message->mValue == *expected.mDataMsb * 128 + *expected.mDataLsb);
        Check(message->mNumber <= 16383 && message->mValue <= 16383);
        Check(message->mNrpn == expected.mNrpn);
        Check(message->mChannel == channel);
        expected = Expectation{std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, channel};
    }
    return 0;
}
