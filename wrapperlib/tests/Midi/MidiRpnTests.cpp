// Assembling RPN and NRPN messages from their control changes.

#include "Midi/MidiRPN.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

struct Change
{
    int mController;
    int mValue;
    int mChannel = 0;
};

// The message each change gives, in order.
std::vector<std::optional<RpnMessage>> Feed(MidiRPN& ioDecoder, const std::vector<Change>& inChanges)
{
    std::vector<std::optional<RpnMessage>> results;
    for (const Change& change : inChanges)
        results.push_back(ioDecoder.ProcessControlChange(change.mController, change.mValue, change.mChannel));
    return results;
}

TEST(MidiRpn, SequencesOfControlChangesGiveWholeMessagesOnly)
{
    using Results = std::vector<std::optional<RpnMessage>>;
    const std::nullopt_t none = std::nullopt;
    struct Case
    {
        const char* mName;
        std::vector<Change> mChanges;
        Results mExpected;
    };
    const std::vector<Case> cases = {
        {"an RPN needs both data bytes, then a new number",
         {{101, 0}, {100, 7}, {6, 10}, {38, 5}, {38, 6}},
         {none, none, none, RpnMessage{7, 1285, false, 0}, none}},
        {"an NRPN, data bytes in either order",
         {{99, 1}, {98, 2}, {38, 3}, {6, 4}},
         {none, none, none, RpnMessage{130, 515, true, 0}}},
        {"the first data pair is RPN 0", {{6, 1}, {38, 2}}, {none, RpnMessage{0, 130, false, 0}}},
        {"a new number drops a half-received value",
         {{101, 0}, {100, 1}, {6, 9}, {100, 2}, {38, 4}},
         {none, none, none, none, none}},
        {"another channel drops the value bytes, not the number",
         {{101, 0}, {100, 3}, {6, 9, 0}, {38, 4, 1}, {6, 8, 1}},
         {none, none, none, none, RpnMessage{3, 8 * 128 + 4, false, 1}}},
        {"other controllers change nothing",
         {{101, 0}, {100, 3}, {6, 9}, {7, 100}, {64, 127}, {38, 1}},
         {none, none, none, none, none, RpnMessage{3, 9 * 128 + 1, false, 0}}},
        {"the last kind chosen decides",
         {{99, 0}, {100, 5}, {6, 0}, {38, 0}},
         {none, none, none, RpnMessage{5, 0, false, 0}}},
        {"largest numbers",
         {{99, 127}, {98, 127}, {6, 127}, {38, 127}},
         {none, none, none, RpnMessage{16383, 16383, true, 0}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        MidiRPN decoder;
        EXPECT_EQ(Feed(decoder, test.mChanges), test.mExpected);
    }
}

TEST(MidiRpn, AfterAMessageTheNextNeedsItsOwnNumberAndKind)
{
    MidiRPN decoder;
    ASSERT_TRUE(Feed(decoder, {{99, 0}, {98, 9}, {6, 1}, {38, 1}}).back().has_value());
    // Only the low number byte again: the high one is missing, so nothing completes.
    EXPECT_EQ(Feed(decoder, {{100, 9}, {6, 1}, {38, 1}}).back(), std::nullopt);
    EXPECT_EQ(Feed(decoder, {{101, 0}, {6, 1}, {38, 2}}).back(), (RpnMessage{9, 130, false, 0}));
}

} // namespace
