#pragma once

#include <cstdint>
#include <optional>

namespace Velmora::WrapperLib {

// A complete RPN or NRPN message: 14-bit parameter number and 14-bit value.
struct RpnMessage
{
    uint16_t mNumber = 0;
    uint16_t mValue = 0;
    bool mNrpn = false;
    int32_t mChannel = 0;

    bool operator==(const RpnMessage&) const = default;
};

// Assembles RPN and NRPN messages from the control changes that carry them: 101/100 (RPN) or 99/98
// (NRPN) select the parameter number, 6 and 38 bring the value's high and low bytes. A message is
// complete once all four bytes arrived; the next one needs a new number. A change of channel drops
// the value bytes received so far. Message thread only (no lock).
class MidiRPN
{
public:
    // How a 14-bit value becomes a parameter value.
    enum Format : int32_t
    {
        Signed14Bit = 0,   // two's complement around 8,192, scaled into -1 .. nearly 1
        Unsigned14Bit = 1, // value / 16,383
    };

    MidiRPN() = default;
    virtual ~MidiRPN() = default;

    // Feeds one control change (value 0..127); the message it completes, if any. Other
    // controllers give nothing and change nothing but the channel.
    std::optional<RpnMessage> ProcessControlChange(int inController, int inValue, int inChannel);

private:
    static constexpr uint8_t kMissing = 0xFF;

    // The construction state counts as RPN 0 selected; the first channel seen drops the value bytes.
    uint8_t mParamMsb = 0;
    uint8_t mParamLsb = 0;
    uint8_t mDataMsb = 0;
    uint8_t mDataLsb = 0;
    int32_t mChannel = -1;
    bool mIsNrpn = false;
};

} // namespace Velmora::WrapperLib
