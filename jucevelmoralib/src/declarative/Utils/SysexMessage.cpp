#include "jucevelmoralib/src/declarative/Utils/SysexMessage.h"

namespace Velmora::JuceVelmoraLib::SysexMessage {

namespace {

constexpr uint8_t kStartOfExclusive = 0xF0;
constexpr uint8_t kEndOfExclusive = 0xF7;

} // namespace

void AppendDataByte(std::vector<uint8_t>& ioBytes, uint8_t inValue)
{
    ioBytes.push_back(static_cast<uint8_t>(inValue & 0x7F));
}

juce::MidiMessage ToMidiMessage(std::vector<uint8_t>& ioBytes)
{
    if (ioBytes.empty() || ioBytes.front() != kStartOfExclusive)
        ioBytes.insert(ioBytes.begin(), kStartOfExclusive);
    // A second end byte would make the message malformed for the receiver.
    if (ioBytes.back() != kEndOfExclusive)
        ioBytes.push_back(kEndOfExclusive);
    return juce::MidiMessage(ioBytes.data(), static_cast<int>(ioBytes.size()), 0.0);
}

} // namespace Velmora::JuceVelmoraLib::SysexMessage
