#include "Midi/HardwareItemMessages.h"

#include "Params/ParamDescriptor.h"

#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr uint8_t kNoOn = 127;
// 126/255 as the nearest float: brings a colour channel of 0..255 to 1..127.
const float kColourFactor = std::bit_cast<float>(uint32_t{0x3EFCFCFE});

uint8_t Low(int64_t inValue)
{
    return static_cast<uint8_t>(inValue & 0xFF);
}

// Sends F0, the identifier, the body, F7.
void SendSysex(IMidiOutputPort& ioPort, const Bytes& inBody)
{
    Bytes frame{kSysexStart, kSysexManufacturerId[0], kSysexManufacturerId[1], kSysexManufacturerId[2]};
    frame.insert(frame.end(), inBody.begin(), inBody.end());
    frame.push_back(kSysexEnd);
    LogHardwareMessage(ioPort, juce::MidiMessage(frame.data(), static_cast<int>(frame.size())));
}

// The truncation of v × n, limited to 0 .. n - 1; 0 for n of 0 or less.
int32_t Step(float inValue, int32_t inSteps)
{
    if (inSteps <= 0 || !std::isfinite(inValue))
        return 0;
    const float scaled = inValue * static_cast<float>(inSteps);
    const float limited = std::clamp(scaled, 0.0f, static_cast<float>(inSteps - 1));
    return static_cast<int32_t>(limited);
}

int32_t StepCount(const HWAction& inAction, int32_t inDefault)
{
    return inAction.mNbDiscreteValues != 0 ? inAction.mNbDiscreteValues : inDefault;
}

int32_t OnValue(const HWAction& inAction)
{
    return inAction.mOnValue >= 0 ? inAction.mOnValue : kNoOn;
}

int32_t ValueOrOn(const HWAction& inAction, float inValue, int32_t inDefaultSteps)
{
    return inAction.mOnValue >= 0 ? inAction.mOnValue : Step(inValue, StepCount(inAction, inDefaultSteps));
}

std::string JoinIds(const std::vector<int32_t>& inIds)
{
    std::string text;
    for (size_t i = 0; i < inIds.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(inIds[i]);
    return text;
}

uint8_t SubCommandOrZero(const HWAction& inAction)
{
    return inAction.mSubCommandId < 0 ? 0 : Low(inAction.mSubCommandId);
}

// One item's message with a value, per layout.
using ItemMessage = std::function<void(int32_t inItem, int32_t inValue)>;

// Zeros to every non-zero item, then the on value to the selected one when it is not 0.
void RadioList(const HWAction& inAction, float inValue, const char* inPrefix, const char* inZeroText,
               const char* inOnText, const ItemMessage& inSend)
{
    const std::vector<int32_t>& items = inAction.mItemIds;
    VLOG("midi", CLog::kDebug, inPrefix, "set itemids [", JoinIds(items), inZeroText);
    for (const int32_t item : items)
        if (item != 0)
            inSend(item, 0);
    const int32_t selected = items[static_cast<size_t>(Step(inValue, static_cast<int32_t>(items.size())))];
    if (selected == 0)
        return;
    VLOG("midi", CLog::kDebug, inPrefix, "set itemid ", selected, inOnText, OnValue(inAction));
    inSend(selected, OnValue(inAction));
}

// The value to the action's item, or the radio list of its items; inPrefix names the message in
// the log lines.
void ValueToItems(const HWAction& inAction, float inValue, const char* inPrefix, int32_t inSteps,
                  const ItemMessage& inSend)
{
    if (inAction.mItemId != -1)
    {
        const int32_t value = ValueOrOn(inAction, inValue, inSteps);
        VLOG("midi", CLog::kDebug, inPrefix, "itemid ", inAction.mItemId, ", value ", value, " (float val: ", inValue,
             ")");
        inSend(inAction.mItemId, value);
        return;
    }
    if (inAction.mItemIds.empty())
        return;
    if (inAction.mUseMultipleItems)
    {
        VLOG("midi", CLog::kError, inPrefix, "mUseMultipleItems support not implemented.");
        return;
    }
    RadioList(inAction, inValue, inPrefix, "] values to 0.", " value to ", inSend);
}

void SetValue(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
              const ItemMessageContext& inContext, bool inVersion2)
{
    const float v = inValue.GetFloat();
    const ItemMessage send = [&](int32_t inItem, int32_t inByte)
    {
        if (inVersion2)
            SendSysex(ioPort, {0x7F, 0x42, 0x02, Low(inContext.mPatchIdSetValues), SubCommandOrZero(inAction),
                               Low(inItem), Low(inByte)});
        else
            SendSysex(ioPort,
                      {0x02, 0x02, 0x03, static_cast<uint8_t>(inItem & 0x7F), static_cast<uint8_t>(inByte & 0x7F)});
    };
    ValueToItems(inAction, v, "SetValue: ", 128, send);
}

void SetLed(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
            const ItemMessageContext& inContext, bool inVersion2)
{
    const float v = inValue.GetFloat();
    const ItemMessage send = [&](int32_t inItem, int32_t inByte)
    {
        if (inVersion2)
            SendSysex(ioPort, {0x7F, 0x42, 0x02, Low(inContext.mPatchIdGlobal), 0x10, Low(inItem), Low(inByte)});
        else
            SendSysex(ioPort,
                      {0x02, 0x08, 0x03, static_cast<uint8_t>(inItem & 0x7F), static_cast<uint8_t>(inByte & 0x7F)});
    };
    if (inAction.mItemId != -1)
    {
        const int32_t value = v > 0.5f ? OnValue(inAction) : 0;
        VLOG("midi", CLog::kDebug, "SetLed: itemid ", inAction.mItemId, ", LED value ", value, " (float val: ", v, ")");
        send(inAction.mItemId, value);
        return;
    }
    if (!inAction.mItemIds.empty())
        RadioList(inAction, v, "SetLed: ", "] LEDs to 0.", " LED to ", send);
}

void SetLedColor(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                 const ItemMessageContext& inContext)
{
    const auto send = [&](int32_t inItem, int32_t inColour) {
        SendSysex(ioPort, {0x7F, 0x42, 0x02, Low(inContext.mPatchIdGlobal), 0x11, Low(inItem), Low(inColour)});
    };
    if (inAction.mItemId != -1)
    {
        const float v = inValue.GetFloat();
        const int32_t colour = v > 0.5f ? OnValue(inAction) : 0;
        VLOG("midi", CLog::kDebug, "SetLedColor: itemid ", inAction.mItemId, ", LED color", colour, " (float val: ", v,
             ")");
        send(inAction.mItemId, colour);
        return;
    }
    if (inAction.mItemIds.empty())
        return;
    VLOG("midi", CLog::kDebug, "SetLed: set itemids [", JoinIds(inAction.mItemIds), "] LEDs color to ",
         OnValue(inAction));
    for (const int32_t item : inAction.mItemIds)
        if (item != 0)
            send(item, OnValue(inAction));
}

void SetValueWide(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                  const ItemMessageContext& inContext)
{
    const float v = inValue.GetFloat();
    const ItemMessage send = [&](int32_t inItem, int32_t inWide)
    {
        SendSysex(ioPort, {0x7F, 0x42, 0x0A, Low(inContext.mPatchIdSetValues), SubCommandOrZero(inAction), Low(inItem),
                           static_cast<uint8_t>((inWide >> 7) & 0x7F), static_cast<uint8_t>(inWide & 0x7F)});
    };
    ValueToItems(inAction, v, "SetValueWide: ", 16384, send);
}

void DisplayStringV2(IMidiOutputPort& ioPort, const HWAction& /*inAction*/, const ParamValue& inValue,
                     const ItemMessageContext& inContext)
{
    VLOG("midi", CLog::kDebug, "DisplayString: value ", inValue.AsText());
    if (!inValue.IsData() || inValue.GetSize() == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(inValue.GetBytes());
    const size_t size = inValue.GetSize();
    size_t first = 0;
    while (first < size && first < 16 && bytes[first] != 0)
        ++first;
    const size_t start = first < size && bytes[first] == 0 ? first + 1 : first;
    // The second line is the next sixteen bytes at most, up to a line feed.
    size_t second = 0;
    while (start + second < size && second < 16)
        if (bytes[start + second++] == '\n')
            break;
    if (first == 0 && second == 0)
        return;
    VLOG("midi", CLog::kInfo, "[DisplayString] ", inValue.AsText());
    Bytes body{0x7F, 0x42, 0x04, Low(inContext.mPatchIdGlobal), 0x60};
    // The layout leaves the text's bytes as they are; the port refuses a frame they would break.
    body.insert(body.end(), bytes, bytes + std::min<size_t>(size, 99));
    SendSysex(ioPort, body);
}

void DisplayStringV3(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                     const ItemMessageContext& inContext)
{
    Bytes body{0x7F, 0x42, 0x00, static_cast<uint8_t>(inContext.mPatchIdGlobal & 0x7F),
               static_cast<uint8_t>(inAction.mSubCommandId & 0x7F)};
    const auto* bytes = reinterpret_cast<const uint8_t*>(inValue.GetBytes());
    for (size_t i = 0; i < inValue.GetSize(); ++i)
        body.push_back(static_cast<uint8_t>(bytes[i] & 0x7F));
    SendSysex(ioPort, body);
}

// The colour text at the value's step among the action's texts, logged; null without an item or
// without texts (nothing to select from: sending nothing is the safe outcome).
const std::string* SelectedColour(const HWAction& inAction, const ParamValue& inValue)
{
    if (inAction.mItemId == -1 || inAction.mValues.empty())
        return nullptr;
    const std::string& text =
        inAction.mValues[static_cast<size_t>(Step(inValue.GetFloat(), static_cast<int32_t>(inAction.mValues.size())))];
    VLOG("midi", CLog::kDebug, "SetLedColorString: itemid ", inAction.mItemId, ", LED color", text);
    return &text;
}

void SetLedColorStringV2(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                         const ItemMessageContext& inContext)
{
    const std::string* text = SelectedColour(inAction, inValue);
    if (text == nullptr)
        return;
    Bytes body{0x7F, 0x42, 0x04, Low(inContext.mPatchIdGlobal), 0x16, Low(inAction.mItemId)};
    body.insert(body.end(), text->begin(), text->begin() + static_cast<ptrdiff_t>(std::min<size_t>(text->size(), 98)));
    SendSysex(ioPort, body);
}

uint8_t ColourChannel(uint32_t inChannel)
{
    return static_cast<uint8_t>(static_cast<float>(inChannel) * kColourFactor + 1.0f);
}

void SetLedColorStringV3(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                         const ItemMessageContext& inContext)
{
    const std::string* text = SelectedColour(inAction, inValue);
    if (text == nullptr)
        return;
    const size_t comma = text->find(',');
    uint32_t colour = 0;
    for (const char c : text->substr(0, comma))
    {
        const auto digit = static_cast<unsigned char>(c);
        if (std::isxdigit(digit) != 0)
            colour = (colour << 4) +
                     static_cast<uint32_t>(std::isdigit(digit) != 0 ? digit - '0' : (digit | 0x20) - 'a' + 10);
    }
    // Sent as the item changes, never refused: N as atoi reads it (a text that is no number gives 0).
    const int32_t k = comma == std::string::npos ? 0 : CNumber<int32_t>::Ato(std::string_view(*text).substr(comma + 1));
    SendSysex(ioPort, {0x7F, 0x42, 0x00, Low(inContext.mPatchIdGlobal), 0x03, Low(inAction.mItemId),
                       ColourChannel((colour >> 16) & 0xFF), ColourChannel((colour >> 8) & 0xFF),
                       ColourChannel(colour & 0xFF), Low(k)});
}

void Connect(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& /*inValue*/,
             const ItemMessageContext& inContext)
{
    SendSysex(ioPort,
              {0x7F, 0x42, 0x00, Low(inContext.mPatchIdGlobal), Low(inAction.mSubCommandId), Low(inAction.mItemId)});
}

void SoftConnect(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                 const ItemMessageContext& inContext)
{
    const float v = inValue.GetFloat();
    // Held within the int64 first: a float beyond it has no defined conversion.
    constexpr float kInt64End = 9.2e18f;
    const int64_t whole = std::isfinite(v) ? static_cast<int64_t>(std::trunc(std::clamp(v, -kInt64End, kInt64End))) : 0;
    SendSysex(ioPort, {0x7F, 0x42, 0x00, Low(inContext.mPatchIdGlobal), Low(inAction.mSubCommandId), Low(whole)});
}

void SetProperty(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                 const ItemMessageContext& inContext)
{
    const int32_t value = Step(inValue.GetFloat(), StepCount(inAction, 128));
    const auto send = [&](int32_t inItem)
    {
        SendSysex(ioPort, {0x7F, 0x42, 0x00, Low(inContext.mPatchIdSetValues), Low(inAction.mSubCommandId), Low(inItem),
                           inAction.mIndex, Low(value), 0x00});
    };
    if (inAction.mItemId != -1)
    {
        send(inAction.mItemId);
        return;
    }
    if (inAction.mItemIds.empty())
        return;
    if (!inAction.mUseMultipleItems)
    {
        VLOG("midi", CLog::kError, "SetProperty: Group ids classic behavior not implemented.");
        return;
    }
    for (const int32_t item : inAction.mItemIds)
        send(item);
}

// The 14-bit data value of a parameter value in format 0; none when it is not sent.
std::optional<int32_t> SignedRpnData(const ParamDescriptor& inDescriptor, float inValue)
{
    const MappingTools::PotardMappingVariant& mapping = inDescriptor.mMapping;
    if (!(inValue >= mapping.GetMin() && inValue <= mapping.GetMax()))
    {
        VLOG("parameters", CLog::kWarning,
             "Converting param to RPN or NRPN failed due to out of mapping range. Value : ", inValue,
             " / Mapping Min : ", mapping.GetMin(), " / Mapping Max : ", mapping.GetMax());
        return std::nullopt;
    }
    const float y = MappingTools::ToMapped(mapping, inValue);
    const float scaled = inDescriptor.mRpnScaleFactor * 8192.0f * std::fabs(y);
    // Whatever truncates to 16384 is still sent (as 16383, or as 0 below zero); beyond it no data
    // value fits, and the cast below stays in range.
    if (!std::isfinite(scaled) || scaled >= 16385.0f)
        return std::nullopt;
    const auto r = static_cast<int32_t>(scaled);
    int32_t d = r;
    if (y >= 0.0f)
        d = r == 4096 ? 4095 : r == 8192 ? 8191 : r;
    else
        d = 16384 - r;
    if (d == 16384)
        d = 16383;
    if (d < 0 || d > 16383)
        return std::nullopt;
    return d;
}

void RpnSequence(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
                 const ItemMessageContext& inContext, bool inNrpn)
{
    if (inContext.mSkipRpnNrpnFeedback)
        return;
    const float v = inValue.GetFloat();
    int32_t d = 0;
    if (inContext.mRpnFormat == MidiRPN::Unsigned14Bit)
        d = static_cast<int32_t>((std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f) * 16383.0f);
    else if (inContext.mRpnFormat == MidiRPN::Signed14Bit)
    {
        const ParamDescriptor* descriptor =
            inContext.mDescriptorOf ? inContext.mDescriptorOf(inAction.mParamId) : nullptr;
        if (descriptor == nullptr)
            return;
        const std::optional<int32_t> data = SignedRpnData(*descriptor, v);
        if (!data)
            return;
        d = *data;
    }
    const int32_t number = inAction.mItemId;
    VLOG("midi", CLog::kNotice, "==> MSB : ", (d >> 7) & 0x7F, " LSB : ", d & 0x7F, " / Param : ", number,
         " / ValueNorm : ", v, " / Data Sent : ", d);
    juce::MidiBuffer buffer;
    buffer.addEvent(juce::MidiMessage::controllerEvent(1, inNrpn ? 98 : 100, number & 0x7F), 0);
    buffer.addEvent(juce::MidiMessage::controllerEvent(1, inNrpn ? 99 : 101, (number >> 7) & 0x7F), 0);
    buffer.addEvent(juce::MidiMessage::controllerEvent(1, 38, d & 0x7F), 0);
    buffer.addEvent(juce::MidiMessage::controllerEvent(1, 6, (d >> 7) & 0x7F), 0);
    ioPort.SendBlockOfMessagesNow(buffer);
}

// An encoder with one more argument, fixed: the protocol version or the kind.
using FlaggedEncoder = void (*)(IMidiOutputPort&, const HWAction&, const ParamValue&, const ItemMessageContext&, bool);
template <FlaggedEncoder Encode, bool Flag>
void With(IMidiOutputPort& ioPort, const HWAction& inAction, const ParamValue& inValue,
          const ItemMessageContext& inContext)
{
    Encode(ioPort, inAction, inValue, inContext, Flag);
}

// By type, then version 1 to 3; the filled cells are the pairs a description may declare.
constexpr std::array<std::array<ItemEncoder, 3>, kHWActionTypeCount> kEncoders{{
    {With<SetValue, false>, With<SetValue, true>, nullptr},
    {With<SetLed, false>, With<SetLed, true>, nullptr},
    {nullptr, SetLedColor, nullptr},
    {nullptr, DisplayStringV2, DisplayStringV3},
    {nullptr, nullptr, nullptr},
    {With<RpnSequence, false>, With<RpnSequence, false>, With<RpnSequence, false>},
    {With<RpnSequence, true>, With<RpnSequence, true>, With<RpnSequence, true>},
    {nullptr, SetValueWide, nullptr},
    {nullptr, SetLedColorStringV2, SetLedColorStringV3},
    {nullptr, nullptr, Connect},
    {nullptr, nullptr, SetProperty},
    {nullptr, nullptr, SoftConnect},
}};

} // namespace

ItemEncoder FindItemEncoder(uint64_t inType, uint64_t inVersion) noexcept
{
    if (inType >= kHWActionTypeCount || inVersion < 1 || inVersion > kMaxHWProtocolVersion)
        return nullptr;
    return kEncoders[inType][inVersion - 1];
}

bool LogHardwareMessage(IMidiOutputPort& ioPort, const juce::MidiMessage& inMessage)
{
    if (CLog::GetInstance().IsEnabled("midi", CLog::kDebug))
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        const uint8_t* data = inMessage.getRawData();
        for (int i = 0; i < inMessage.getRawDataSize(); ++i)
        {
            text += kHex[data[i] >> 4];
            text += kHex[data[i] & 0x0F];
            text += ' ';
        }
        VLOG("midi", CLog::kDebug, text);
    }
    return ioPort.SendMessageNow(inMessage);
}

} // namespace Velmora::WrapperLib
