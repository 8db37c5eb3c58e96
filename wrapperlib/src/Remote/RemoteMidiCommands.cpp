#include "Remote/RemoteController.h"

#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace Velmora::WrapperLib {

namespace {

constexpr std::string_view kStandaloneOnly = "Error: midi commands only available in standalone.";

// The length of a message by its status byte; 0 for a System Exclusive message, which ends at F7.
size_t MessageLength(uint8_t inStatus)
{
    if (inStatus < 0xC0)
        return 3;
    if (inStatus < 0xE0)
        return 2;
    if (inStatus < 0xF0)
        return 3;
    switch (inStatus)
    {
    case 0xF0:
        return 0;
    case 0xF1:
        return 2;
    case 0xF2:
        return 3;
    case 0xF3:
        return 2;
    default:
        return 1;
    }
}

std::vector<std::string> NumberTexts(int inCount)
{
    std::vector<std::string> texts;
    for (int i = 0; i < inCount; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

} // namespace

std::string MidiNoteName(uint8_t inNote)
{
    static constexpr std::array<std::string_view, 12> kPitchClasses = {"C",  "C#", "D",  "D#", "E",  "F",
                                                                       "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(kPitchClasses[inNote % 12]) + std::to_string(inNote / 12 - 2);
}

uint8_t RemoteController::ParseValueInRange(const std::string& inText, uint8_t inMax)
{
    const uint8_t max = std::min<uint8_t>(inMax, 127);
    // std::stoi: read as far as the text is a number ("7x" is 7); its own exceptions reach the
    // commands, which turn them into their answers.
    const int value = CNumber<int>::Sto(inText);
    if (value < 0 || value > max)
        throw std::out_of_range("must be between 0 and " + std::to_string(max) + ".");
    return static_cast<uint8_t>(value);
}

std::string RemoteController::SendMidiBytes(const std::vector<uint8_t>& inBytes)
{
    size_t position = 0;
    while (position < inBytes.size())
    {
        const uint8_t status = inBytes[position];
        if (status < 0x80)
            return "Error: bad midi message : should start with a status byte";
        size_t length = MessageLength(status);
        if (length == 0)
        {
            const auto end = std::find(inBytes.begin() + static_cast<std::ptrdiff_t>(position), inBytes.end(), 0xF7);
            if (end == inBytes.end())
                return "Error: Unfinished SysEx: missing F7.";
            length = static_cast<size_t>(end - inBytes.begin()) - position + 1;
        }
        else if (inBytes.size() - position < length)
            return "Error: bad midi message: length does not match status byte.";
        if (mController->HasStandaloneHost())
            mController->SendMidiToStandaloneHost(inBytes.data() + position, length);
        position += length;
    }
    return {};
}

std::string RemoteController::SendCC(const Tokens& inTokens)
{
    if (!mController->HasStandaloneHost())
        return std::string(kStandaloneOnly);
    const size_t count = inTokens.size();
    if (count < 4 || count % 2 != 0)
        return UsageError("cc", true);
    uint8_t channel = 0;
    try
    {
        channel = ParseValueInRange(inTokens[1], 15);
    }
    catch (const std::logic_error& inError)
    {
        return std::string("Error: bad channel: ") + inError.what();
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 2; i + 1 < count; i += 2)
    {
        try
        {
            const uint8_t number = ParseValueInRange(inTokens[i], 127);
            const uint8_t value = ParseValueInRange(inTokens[i + 1], 127);
            bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 + channel), number, value});
        }
        catch (const std::logic_error& inError)
        {
            return std::string("Error: bad cc/value: ") + inError.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteCC(const Tokens& inTokens, size_t inIndex)
{
    return inIndex == 1 ? CompleteWord(inTokens[1], NumberTexts(16), true) : std::string();
}

std::string RemoteController::SendNote(const Tokens& inTokens)
{
    if (!mController->HasStandaloneHost())
        return std::string(kStandaloneOnly);
    const size_t count = inTokens.size();
    const std::string countError = UsageError("note", true);
    if (count <= 3)
        return countError;
    const bool on = inTokens[1] == "on";
    if (!on && inTokens[1] != "off")
        return "Error: expected 'on' or 'off' after 'note'";
    uint8_t channel = 0;
    try
    {
        channel = ParseValueInRange(inTokens[2], 15);
    }
    catch (const std::logic_error& inError)
    {
        return std::string("Error: bad channel: ") + inError.what();
    }
    if (inTokens[3] == "all")
    {
        if (on)
            return "Error: can't use 'all' for note on. Only note off.";
        if (count != 4)
            return countError;
        return SendMidiBytes({static_cast<uint8_t>(0xB0 + channel), 123, 0});
    }
    if (count < 5 || count % 2 == 0)
        return countError;
    const auto status = static_cast<uint8_t>((on ? 0x90 : 0x80) + channel);
    if (mNoteNames.empty())
        for (int note = 0; note < 128; ++note)
            mNoteNames.emplace(MidiNoteName(static_cast<uint8_t>(note)), static_cast<uint8_t>(note));
    std::vector<uint8_t> bytes;
    for (size_t i = 3; i + 1 < count; i += 2)
    {
        try
        {
            const auto named = mNoteNames.find(inTokens[i]);
            const uint8_t note = named != mNoteNames.end() ? named->second : ParseValueInRange(inTokens[i], 127);
            const uint8_t velocity = ParseValueInRange(inTokens[i + 1], 127);
            bytes.insert(bytes.end(), {status, note, velocity});
        }
        catch (const std::logic_error& inError)
        {
            return std::string("Error: bad note/velo : ") + inError.what();
        }
    }
    return SendMidiBytes(bytes);
}

std::string RemoteController::CompleteNote(const Tokens& inTokens, size_t inIndex)
{
    if (inIndex == 1)
        return CompleteWord(inTokens[1], {"on", "off"}, true);
    if (inIndex == 2)
        return CompleteWord(inTokens[2], NumberTexts(16), true);
    return {};
}

std::string RemoteController::SendMidi(const Tokens& inTokens)
{
    std::string text;
    for (size_t i = 1; i < inTokens.size(); ++i)
        text += inTokens[i];
    if (!mController->HasStandaloneHost())
        return std::string(kStandaloneOnly);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char inChar) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inChar))); });
    if (text.empty())
        return "Error: empty midi message.";
    if (text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "Error: bad midi message: " + text;
    if (text.size() % 2 != 0)
        return "Error: bad midi message size (should be even): " + text;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    try
    {
        for (size_t i = 0; i < text.size(); i += 2)
            bytes.push_back(WholeNumber<uint8_t>::Value(std::string_view(text).substr(i, 2), 16).value());
    }
    catch (const std::logic_error& inError)
    {
        return std::string("Error: bad midi message: ") + inError.what();
    }
    return SendMidiBytes(bytes);
}

} // namespace Velmora::WrapperLib
