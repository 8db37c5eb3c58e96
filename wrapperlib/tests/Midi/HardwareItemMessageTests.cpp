// The hardware item messages: each (type, version) encoder's bytes, item lists, colours, display
// texts and the RPN/NRPN sequences.

#include "Midi/HardwareItemMessages.h"

#include "Params/ParamDescriptor.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

using Bytes = std::vector<uint8_t>;

// Records what is sent, one entry per message (a block's events each on their own).
class RecordingPort : public IMidiOutputPort
{
public:
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        mSent.emplace_back(inMessage.getRawData(), inMessage.getRawData() + inMessage.getRawDataSize());
        return true;
    }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& inBuffer) override
    {
        ++mBlocks;
        for (const juce::MidiMessageMetadata event : inBuffer)
            mSent.emplace_back(event.data, event.data + event.numBytes);
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int32_t GetLockState() override { return 0; }

    std::vector<Bytes> mSent;
    int mBlocks = 0;
};

// The frame around a body.
Bytes Frame(Bytes inBody)
{
    Bytes frame{0xF0, kSysexManufacturerId[0], kSysexManufacturerId[1], kSysexManufacturerId[2]};
    frame.insert(frame.end(), inBody.begin(), inBody.end());
    frame.push_back(0xF7);
    return frame;
}

HWAction Action(HWActionType inType, uint64_t inVersion, int32_t inItem = -1)
{
    HWAction action;
    action.mType = static_cast<uint64_t>(inType);
    action.mVersion = inVersion;
    action.mItemId = inItem;
    return action;
}

struct Sent
{
    std::vector<Bytes> mMessages;
    int mBlocks = 0;
};

Sent Encode(const HWAction& inAction, const ParamValue& inValue, const ItemMessageContext& inContext = {})
{
    RecordingPort port;
    const ItemEncoder encoder = FindItemEncoder(inAction.mType, inAction.mVersion);
    EXPECT_NE(encoder, nullptr);
    if (encoder != nullptr)
        encoder(port, inAction, inValue, inContext);
    return {port.mSent, port.mBlocks};
}

ItemMessageContext Patches()
{
    ItemMessageContext context;
    context.mPatchIdSetValues = 0x112; // the low byte counts
    context.mPatchIdGlobal = 0x21;
    return context;
}

} // namespace

TEST(HardwareItemMessages, TheEncoderTableHasExactlyTheDeclarablePairs)
{
    const std::vector<std::vector<int>> versions{{1, 2},    {1, 2}, {2},    {2, 3}, {},  {1, 2, 3},
                                                 {1, 2, 3}, {2},    {2, 3}, {3},    {3}, {3}};
    for (uint64_t type = 0; type < kHWActionTypeCount + 1; ++type)
        for (uint64_t version = 0; version <= 4; ++version)
        {
            const bool expected = type < kHWActionTypeCount && std::find(versions[type].begin(), versions[type].end(),
                                                                         version) != versions[type].end();
            EXPECT_EQ(FindItemEncoder(type, version) != nullptr, expected) << type << " v" << version;
        }
}

TEST(HardwareItemMessages, SingleItemsByTypeAndVersion)
{
    HWAction onValue = Action(HWActionType::SetValue, 2, 5);
    onValue.mOnValue = 64;
    HWAction discrete = Action(HWActionType::SetValue, 1, 5);
    discrete.mNbDiscreteValues = 4;
    HWAction ledOn = Action(HWActionType::SetLed, 1, 6);
    ledOn.mOnValue = 100;
    HWAction sub = Action(HWActionType::SetValueWide, 2, 9);
    sub.mSubCommandId = 3;
    HWAction property = Action(HWActionType::SetProperty, 3, 4);
    property.mSubCommandId = 2;
    property.mIndex = 7;
    property.mOnValue = 99; // not used by this layout
    HWAction connect = Action(HWActionType::Connect, 3, 8);
    connect.mSubCommandId = 1;
    HWAction soft = Action(HWActionType::SoftConnect, 3);
    soft.mSubCommandId = 5;
    const struct
    {
        const char* mName;
        HWAction mAction;
        float mValue;
        Bytes mBody;
    } cases[] = {
        {"set_value v1 at 0.5", Action(HWActionType::SetValue, 1, 5), 0.5f, {0x02, 0x02, 0x03, 0x05, 0x40}},
        {"set_value v1 at 1 is limited", Action(HWActionType::SetValue, 1, 5), 1.0f, {0x02, 0x02, 0x03, 0x05, 0x7F}},
        {"set_value v1, item masked", Action(HWActionType::SetValue, 1, 0x85), 0.0f, {0x02, 0x02, 0x03, 0x05, 0x00}},
        {"set_value, 4 steps at 1", discrete, 1.0f, {0x02, 0x02, 0x03, 0x05, 0x03}},
        {"set_value, 4 steps at 0.5", discrete, 0.5f, {0x02, 0x02, 0x03, 0x05, 0x02}},
        {"set_value v2 with on value", onValue, 0.9f, {0x7F, 0x42, 0x02, 0x12, 0x00, 0x05, 0x40}},
        {"set_led v1 at 0.5", Action(HWActionType::SetLed, 1, 6), 0.5f, {0x02, 0x08, 0x03, 0x06, 0x00}},
        {"set_led v1 above 0.5 with on value", ledOn, 0.51f, {0x02, 0x08, 0x03, 0x06, 100}},
        {"set_led v2", Action(HWActionType::SetLed, 2, 6), 0.9f, {0x7F, 0x42, 0x02, 0x21, 0x10, 0x06, 0x7F}},
        {"set_led_color", Action(HWActionType::SetLedColor, 2, 6), 0.9f, {0x7F, 0x42, 0x02, 0x21, 0x11, 0x06, 0x7F}},
        {"set_value_wide at 1", sub, 1.0f, {0x7F, 0x42, 0x0A, 0x12, 0x03, 0x09, 0x7F, 0x7F}},
        {"set_value_wide at 0.5", sub, 0.5f, {0x7F, 0x42, 0x0A, 0x12, 0x03, 0x09, 0x40, 0x00}},
        {"set_property", property, 0.5f, {0x7F, 0x42, 0x00, 0x12, 0x02, 0x04, 0x07, 0x40, 0x00}},
        {"connect", connect, 0.3f, {0x7F, 0x42, 0x00, 0x21, 0x01, 0x08}},
        {"soft_connect at 1", soft, 1.0f, {0x7F, 0x42, 0x00, 0x21, 0x05, 0x01}},
        {"soft_connect below 1", soft, 0.99f, {0x7F, 0x42, 0x00, 0x21, 0x05, 0x00}},
        {"soft_connect beyond a billion", soft, 1000000064.0f, {0x7F, 0x42, 0x00, 0x21, 0x05, 0x40}},
        {"soft_connect below minus a billion", soft, -1000000064.0f, {0x7F, 0x42, 0x00, 0x21, 0x05, 0xC0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.mAction, c.mValue, Patches()).mMessages, std::vector<Bytes>{Frame(c.mBody)}) << c.mName;
}

TEST(HardwareItemMessages, ItemListsZeroEveryItemThenLightTheSelectedOne)
{
    const auto withItems = [](HWActionType inType, uint64_t inVersion, std::vector<int32_t> inItems)
    {
        HWAction action = Action(inType, inVersion);
        action.mItemIds = std::move(inItems);
        return action;
    };
    const auto setValue = [](uint8_t inItem, uint8_t inValue) { return Frame({0x02, 0x02, 0x03, inItem, inValue}); };
    EXPECT_EQ(Encode(withItems(HWActionType::SetValue, 1, {10, 11, 12}), 0.5f).mMessages,
              (std::vector<Bytes>{setValue(10, 0), setValue(11, 0), setValue(12, 0), setValue(11, 127)}));
    EXPECT_EQ(Encode(withItems(HWActionType::SetValue, 1, {3, 0, 7}), 0.9f).mMessages,
              (std::vector<Bytes>{setValue(3, 0), setValue(7, 0), setValue(7, 127)}));
    EXPECT_EQ(Encode(withItems(HWActionType::SetValue, 1, {3, 0, 7}), 0.5f).mMessages,
              (std::vector<Bytes>{setValue(3, 0), setValue(7, 0)}))
        << "the selected entry 0 gets nothing";
    EXPECT_TRUE(Encode(withItems(HWActionType::SetValue, 1, {}), 0.5f).mMessages.empty());

    const auto led = [](uint8_t inItem, uint8_t inValue) { return Frame({0x02, 0x08, 0x03, inItem, inValue}); };
    EXPECT_EQ(Encode(withItems(HWActionType::SetLed, 1, {1, 2}), 0.0f).mMessages,
              (std::vector<Bytes>{led(1, 0), led(2, 0), led(1, 127)}));
    HWAction colours = withItems(HWActionType::SetLedColor, 2, {4, 0, 5});
    colours.mOnValue = 9;
    EXPECT_EQ(Encode(colours, 0.0f).mMessages, (std::vector<Bytes>{Frame({0x7F, 0x42, 0x02, 0x00, 0x11, 4, 9}),
                                                                   Frame({0x7F, 0x42, 0x02, 0x00, 0x11, 5, 9})}))
        << "every non-zero item, whatever the value";
    const auto wide = [](uint8_t inItem, uint8_t inHigh, uint8_t inLow) {
        return Frame({0x7F, 0x42, 0x0A, 0x00, 0x00, inItem, inHigh, inLow});
    };
    EXPECT_EQ(Encode(withItems(HWActionType::SetValueWide, 2, {1, 2}), 1.0f).mMessages,
              (std::vector<Bytes>{wide(1, 0, 0), wide(2, 0, 0), wide(2, 0, 0x7F)}));

    LogCapture log;
    HWAction multiple = withItems(HWActionType::SetValue, 2, {1, 2});
    multiple.mUseMultipleItems = true;
    EXPECT_TRUE(Encode(multiple, 0.5f).mMessages.empty());
    EXPECT_TRUE(log.Contains("SetValue: mUseMultipleItems support not implemented."));
    HWAction properties = withItems(HWActionType::SetProperty, 3, {1, 0});
    EXPECT_TRUE(Encode(properties, 0.5f).mMessages.empty());
    EXPECT_TRUE(log.Contains("SetProperty: Group ids classic behavior not implemented."));
    properties.mUseMultipleItems = true;
    EXPECT_EQ(Encode(properties, 0.5f).mMessages,
              (std::vector<Bytes>{Frame({0x7F, 0x42, 0x00, 0x00, 0xFF, 1, 0, 0x40, 0}),
                                  Frame({0x7F, 0x42, 0x00, 0x00, 0xFF, 0, 0, 0x40, 0})}))
        << "every item, 0 included";
}

TEST(HardwareItemMessages, LedColoursFromTheirTexts)
{
    HWAction v3 = Action(HWActionType::SetLedColorString, 3, 2);
    v3.mValues = {"#FF8000", "00FF00,5", "000000,x"};
    const auto colour = [](uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inK) {
        return std::vector<Bytes>{Frame({0x7F, 0x42, 0x00, 0x21, 0x03, 0x02, inR, inG, inB, inK})};
    };
    EXPECT_EQ(Encode(v3, 0.0f, Patches()).mMessages, colour(127, 64, 1, 0));
    EXPECT_EQ(Encode(v3, 0.5f, Patches()).mMessages, colour(1, 127, 1, 5));
    EXPECT_EQ(Encode(v3, 1.0f, Patches()).mMessages, colour(1, 1, 1, 0)) << "a K that is no number reads as 0";

    HWAction v2 = Action(HWActionType::SetLedColorString, 2, 2);
    v2.mValues = {"red", std::string(120, 'g')};
    EXPECT_EQ(Encode(v2, 0.0f, Patches()).mMessages,
              std::vector<Bytes>{Frame({0x7F, 0x42, 0x04, 0x21, 0x16, 0x02, 'r', 'e', 'd'})});
    EXPECT_EQ(Encode(v2, 1.0f, Patches()).mMessages.at(0).size(), 11u + 98u) << "at most 98 bytes of text";

    // Nothing to choose from, or no item: nothing is sent.
    v3.mValues.clear();
    EXPECT_TRUE(Encode(v3, 0.5f).mMessages.empty());
    v2.mItemId = -1;
    EXPECT_TRUE(Encode(v2, 0.5f).mMessages.empty());
}

TEST(HardwareItemMessages, DisplayTexts)
{
    const HWAction v2 = Action(HWActionType::Lcd, 2);
    const auto body = [](const std::string& inText)
    {
        Bytes bytes{0x7F, 0x42, 0x04, 0x21, 0x60};
        bytes.insert(bytes.end(), inText.begin(), inText.end());
        return std::vector<Bytes>{Frame(bytes)};
    };
    const std::string hello("Hello\0", 6);
    EXPECT_EQ(Encode(v2, ParamValue(hello.data(), hello.size()), Patches()).mMessages, body(hello));
    const std::string long_(200, 'a');
    EXPECT_EQ(Encode(v2, ParamValue::FromText(long_), Patches()).mMessages, body(long_.substr(0, 99)));
    const std::string secondOnly("\0\0abc", 5);
    EXPECT_EQ(Encode(v2, ParamValue(secondOnly.data(), secondOnly.size()), Patches()).mMessages, body(secondOnly))
        << "the second line is the bytes after the first zero";
    const std::string nothing("\0", 1);
    EXPECT_TRUE(Encode(v2, ParamValue(nothing.data(), nothing.size())).mMessages.empty()) << "both lines empty";
    EXPECT_TRUE(Encode(v2, ParamValue(0.5f)).mMessages.empty()) << "a float shows nothing";

    HWAction v3 = Action(HWActionType::Lcd, 3);
    v3.mSubCommandId = -1;
    const std::string text("A\xC3", 2);
    EXPECT_EQ(Encode(v3, ParamValue::FromText(text), Patches()).mMessages,
              std::vector<Bytes>{Frame({0x7F, 0x42, 0x00, 0x21, 0x7F, 'A', 0x43})});
}

TEST(HardwareItemMessages, RpnAndNrpnSequences)
{
    HWAction rpn = Action(HWActionType::Rpn, 1, 7);
    rpn.mParamId = 42;
    EXPECT_TRUE(Encode(rpn, 0.5f).mMessages.empty()) << "feedback of RPNs is off by default";

    ParamDescriptor unit;
    ParamDescriptor bipolar;
    bipolar.mMapping.SetRange(-1.0f, 1.0f);
    ItemMessageContext context;
    context.mSkipRpnNrpnFeedback = false;
    context.mRpnFormat = MidiRPN::Signed14Bit;
    context.mDescriptorOf = [&](uint32_t inId) -> const ParamDescriptor* { return inId == 42 ? &unit : &bipolar; };
    const auto sequence = [](uint8_t inLsbController, uint32_t inNumber, int32_t inData)
    {
        return std::vector<Bytes>{
            {0xB0, inLsbController, static_cast<uint8_t>(inNumber & 0x7F)},
            {0xB0, static_cast<uint8_t>(inLsbController + 1), static_cast<uint8_t>(inNumber >> 7)},
            {0xB0, 38, static_cast<uint8_t>(inData & 0x7F)},
            {0xB0, 6, static_cast<uint8_t>(inData >> 7)}};
    };
    const Sent half = Encode(rpn, 0.5f, context);
    EXPECT_EQ(half.mMessages, sequence(100, 7, 4095)) << "4096 goes out as 4095";
    EXPECT_EQ(half.mBlocks, 1) << "one block, back to back";
    EXPECT_EQ(Encode(rpn, 1.0f, context).mMessages, sequence(100, 7, 8191));
    rpn.mParamId = 43;
    EXPECT_EQ(Encode(rpn, 0.25f, context).mMessages, sequence(100, 7, 12288)) << "negative values from 16384 down";

    LogCapture log;
    rpn.mParamId = 42;
    EXPECT_TRUE(Encode(rpn, 1.5f, context).mMessages.empty());
    EXPECT_TRUE(log.Contains("Converting param to RPN or NRPN failed due to out of mapping range."));

    // A scale factor that takes |y| of 1 just past 16384: the truncation is 16384, which still goes
    // out (16383 above zero, 0 below).
    unit.mRpnScaleFactor = 2.00005f;
    bipolar.mRpnScaleFactor = 2.00005f;
    EXPECT_EQ(Encode(rpn, 1.0f, context).mMessages, sequence(100, 7, 16383));
    rpn.mParamId = 43;
    EXPECT_EQ(Encode(rpn, 0.0f, context).mMessages, sequence(100, 7, 0));
    unit.mRpnScaleFactor = 2.0002f;
    rpn.mParamId = 42;
    EXPECT_TRUE(Encode(rpn, 1.0f, context).mMessages.empty()) << "16385 and more fit no data value";

    HWAction nrpn = Action(HWActionType::Nrpn, 1, 300);
    context.mRpnFormat = MidiRPN::Unsigned14Bit;
    EXPECT_EQ(Encode(nrpn, 1.0f, context).mMessages, sequence(98, 300, 16383));
}
