#include "ConsoleTestSupport.h"

#include <gtest/gtest.h>

namespace Velmora::WrapperLib::Testing {
namespace {

const std::string kRange15 = "must be between 0 and 15.";
const std::string kRange127 = "must be between 0 and 127.";

std::string CcUsage()
{
    return "Error: incorrect number of arguments in command 'cc'.\nusage:\ncc channel number value [number value ...] "
           ":";
}
std::string NoteUsage()
{
    return "Error: incorrect number of arguments in command 'note'.\nusage:\nnote on|off channel note velo [note velo "
           "...] :\nnote off channel all :";
}

TEST(RemoteConsoleMidi, CommandsTurnIntoWholeMessages)
{
    struct Case
    {
        std::string mLine;
        std::string mReply;
        std::vector<std::string> mSent;
    };
    const std::vector<Case> cases = {
        {"cc 0 64 127", "", {"B0 40 7F"}},
        {"cc 0 64th 127", "", {"B0 40 7F"}},
        {"cc 1 74 64 71 0", "", {"B1 4A 40", "B1 47 00"}},
        {"cc 0 64", CcUsage(), {}},
        {"cc 0 64 127 1", CcUsage(), {}},
        {"cc 16 1 1", "Error: bad channel: " + kRange15, {}},
        {"cc 0 1 1 128 1", "Error: bad cc/value: " + kRange127, {}},
        {"note on 0 C3 100", "", {"90 3C 64"}},
        {"note on 0 60 100", "", {"90 3C 64"}},
        {"note off 2 C-2 0 G8 1 A#3 5", "", {"82 00 00", "82 7F 01", "82 46 05"}},
        // std::stoi's own text follows the prefix.
        {"note on 0 c3 100", "Error: bad note/velo : stoi", {}},
        {"cc x 1 1", "Error: bad channel: stoi", {}},
        {"cc 0 1 99999999999", "Error: bad cc/value: stoi", {}},
        {"note off 0 all", "", {"B0 7B 00"}},
        {"note on 0 all", "Error: can't use 'all' for note on. Only note off.", {}},
        {"note off 0 all 1", NoteUsage(), {}},
        {"note on 0", NoteUsage(), {}},
        {"note on 0 60", NoteUsage(), {}},
        {"note ON 0 60 1", "Error: expected 'on' or 'off' after 'note'", {}},
        {"note on 16 60 1", "Error: bad channel: " + kRange15, {}},
        {"midi 90 3C 40", "", {"90 3C 40"}},
        {"midi b0077f", "", {"B0 07 7F"}},
        {"midi F0 01 F7 C0 05", "", {"F0 01 F7", "C0 05"}},
        {"midi 90 3C", "Error: bad midi message: length does not match status byte.", {}},
        {"midi 3C 40", "Error: bad midi message : should start with a status byte", {}},
        {"midi F0 01 02", "Error: Unfinished SysEx: missing F7.", {}},
        {"midi 90 3C 40 3C", "Error: bad midi message : should start with a status byte", {"90 3C 40"}},
        {"midi F8 FE", "", {"F8", "FE"}},
        {"midi 9", "Error: bad midi message size (should be even): 9", {}},
        {"midi 9g", "Error: bad midi message: 9g", {}},
        {"midi", "Error: empty midi message.", {}},
    };
    for (const Case& test : cases)
    {
        ConsoleFixture fixture;
        EXPECT_EQ(fixture.Run(test.mLine), test.mReply) << test.mLine;
        EXPECT_EQ(fixture.mController.MidiTexts(), test.mSent) << test.mLine;
    }
}

TEST(RemoteConsoleMidi, NoteNamesAreCaseSensitiveSharps)
{
    EXPECT_EQ(MidiNoteName(0), "C-2");
    EXPECT_EQ(MidiNoteName(1), "C#-2");
    EXPECT_EQ(MidiNoteName(12), "C-1");
    EXPECT_EQ(MidiNoteName(60), "C3");
    EXPECT_EQ(MidiNoteName(69), "A3");
    EXPECT_EQ(MidiNoteName(127), "G8");
}

TEST(RemoteConsoleMidi, PluginHostRefusesEveryMidiCommand)
{
    ConsoleFixture fixture;
    fixture.mController.mStandalone = false;
    for (const std::string line : {"cc 0 64 127", "note on 0 60 1", "midi 90 3c 40", "midi"})
        EXPECT_EQ(fixture.Run(line), "Error: midi commands only available in standalone.") << line;
    EXPECT_TRUE(fixture.mController.mMidi.empty());
}

TEST(RemoteConsoleMidi, ALongSysExSpreadOverManyWordsIsSentWhole)
{
    // Far beyond a few kilobytes: the frame length of the message server is the only bound.
    std::string line = "midi F0";
    std::string sent = "F0";
    for (int i = 0; i < 6000; ++i)
    {
        line += " 01";
        sent += " 01";
    }
    line += " F7";
    sent += " F7";
    ConsoleFixture fixture;
    EXPECT_EQ(fixture.Run(line), "");
    EXPECT_EQ(fixture.mController.MidiTexts(), std::vector<std::string>{sent});
}

TEST(RemoteConsoleMidi, ValueInRange)
{
    EXPECT_EQ(RemoteController::ParseValueInRange("15", 15), 15);
    // Read as far as the text is a number, after leading blanks.
    for (const std::string text : {" 7 ", "7x", "\t+7 velo", "07"})
        EXPECT_EQ(RemoteController::ParseValueInRange(text, 15), 7) << text;
    EXPECT_THROW(RemoteController::ParseValueInRange("x7", 15), std::invalid_argument);
    EXPECT_THROW(RemoteController::ParseValueInRange("-", 15), std::invalid_argument);
    EXPECT_THROW(RemoteController::ParseValueInRange("16x", 15), std::out_of_range);
    EXPECT_EQ(RemoteController::ParseValueInRange("127", 200), 127);
    for (const auto& [text, max, message] : std::vector<std::tuple<std::string, uint8_t, std::string>>{
             {"16", 15, kRange15}, {"-1", 15, kRange15}, {"200", 200, kRange127}})
    {
        try
        {
            RemoteController::ParseValueInRange(text, max);
            ADD_FAILURE() << text;
        }
        catch (const std::out_of_range& inError)
        {
            EXPECT_EQ(inError.what(), message) << text;
        }
    }
    EXPECT_THROW(RemoteController::ParseValueInRange("x", 15), std::invalid_argument);
    EXPECT_THROW(RemoteController::ParseValueInRange("99999999999", 15), std::out_of_range);
}

} // namespace
} // namespace Velmora::WrapperLib::Testing
