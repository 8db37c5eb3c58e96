#include "Midi/MidiRPN.h"

#include "basictools/CLog.h"

namespace Velmora::WrapperLib {

namespace {

constexpr int kDataEntryMsb = 6;
constexpr int kDataEntryLsb = 38;
constexpr int kNrpnLsb = 98;
constexpr int kNrpnMsb = 99;
constexpr int kRpnLsb = 100;
constexpr int kRpnMsb = 101;

// A byte of the sequence; out-of-range values keep their low seven bits, as a MIDI byte would.
uint8_t DataByte(int inValue)
{
    return static_cast<uint8_t>(static_cast<unsigned>(inValue) & 0x7Fu);
}

uint16_t Join(uint8_t inMsb, uint8_t inLsb)
{
    return static_cast<uint16_t>(inMsb * 128 + inLsb);
}

} // namespace

std::optional<RpnMessage> MidiRPN::ProcessControlChange(int inController, int inValue, int inChannel)
{
    if (inChannel != mChannel)
    {
        mDataMsb = kMissing;
        mDataLsb = kMissing;
        mChannel = inChannel;
    }
    switch (inController)
    {
    case kNrpnMsb:
    case kRpnMsb:
    case kNrpnLsb:
    case kRpnLsb:
        // A new number: the value must come again.
        (inController == kNrpnMsb || inController == kRpnMsb ? mParamMsb : mParamLsb) = DataByte(inValue);
        mIsNrpn = inController == kNrpnMsb || inController == kNrpnLsb;
        mDataMsb = kMissing;
        mDataLsb = kMissing;
        return std::nullopt;
    case kDataEntryMsb:
        mDataMsb = DataByte(inValue);
        break;
    case kDataEntryLsb:
        mDataLsb = DataByte(inValue);
        break;
    default:
        return std::nullopt;
    }

    if (mParamMsb == kMissing || mParamLsb == kMissing || mDataMsb == kMissing || mDataLsb == kMissing)
        return std::nullopt;
    const RpnMessage message{Join(mParamMsb, mParamLsb), Join(mDataMsb, mDataLsb), mIsNrpn, mChannel};
    const char* kind = mIsNrpn ? "NPRN" : "RPN";
    VLOG("midi", CLog::kDebug, "<== ", kind, " Param MSB : ", int(mParamMsb), " LSB : ", int(mParamLsb), " => ",
         message.mNumber);
    VLOG("midi", CLog::kDebug, "<== ", kind, " Data  MSB : ", int(mDataMsb), " LSB : ", int(mDataLsb), " => ",
         message.mValue);
    mParamMsb = kMissing;
    mParamLsb = kMissing;
    mDataMsb = kMissing;
    mDataLsb = kMissing;
    mIsNrpn = false;
    return message;
}

} // namespace Velmora::WrapperLib
