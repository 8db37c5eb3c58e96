// System Exclusive helpers: data bytes and framing.

#include "jucevelmoralib/src/declarative/Utils/SysexMessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmora::JuceVelmoraLib;
using Bytes = std::vector<uint8_t>;

TEST(SysexMessage, AppendDataByteKeepsSevenBits)
{
    Bytes bytes;
    for (uint8_t value : {0x41, 0x80, 0xF0, 0xF7, 0xFF})
        SysexMessage::AppendDataByte(bytes, value);
    EXPECT_EQ(bytes, (Bytes{0x41, 0x00, 0x70, 0x77, 0x7F}));
}

TEST(SysexMessage, ToMidiMessageFramesInPlace)
{
    Bytes hundred(100, 0x11);
    Bytes hundredFramed = hundred;
    hundredFramed.insert(hundredFramed.begin(), 0xF0);
    hundredFramed.push_back(0xF7);
    struct Case
    {
        Bytes mBytes;
        Bytes mFramed;
    };
    const Case cases[] = {
        {{0x01, 0x02}, {0xF0, 0x01, 0x02, 0xF7}},
        {{0xF0, 0x01, 0x02}, {0xF0, 0x01, 0x02, 0xF7}},
        // An end byte already there is not doubled, and nothing at all gives an empty message.
        {{0xF0, 0x01, 0xF7}, {0xF0, 0x01, 0xF7}},
        {{}, {0xF0, 0xF7}},
        {{0xF0}, {0xF0, 0xF7}},
        {{0x7F}, {0xF0, 0x7F, 0xF7}},
        // Only the ends are looked at.
        {{0x01, 0xF0, 0x02}, {0xF0, 0x01, 0xF0, 0x02, 0xF7}},
        {{0xF0, 0x10, 0x90, 0x20}, {0xF0, 0x10, 0x90, 0x20, 0xF7}},
        {hundred, hundredFramed},
    };
    for (const Case& test : cases)
    {
        Bytes bytes = test.mBytes;
        const juce::MidiMessage message = SysexMessage::ToMidiMessage(bytes);
        EXPECT_EQ(bytes, test.mFramed);
        EXPECT_EQ(Bytes(message.getRawData(), message.getRawData() + message.getRawDataSize()), test.mFramed);
        EXPECT_TRUE(message.isSysEx());
        EXPECT_EQ(message.getTimeStamp(), 0.0);
    }
}
