// The test host's verdict on a recorded gesture: only a single begin, values and a single end of one
// parameter, with no other gesture begun inside, is one gesture as a host records automation.

#include "Gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VelmoraHost;

namespace {

using Event = GestureRecorder::Event;

Event Begin(int inIndex)
{
    return Event{Event::kBegin, inIndex};
}
Event Perform(int inIndex)
{
    return Event{Event::kPerform, inIndex};
}
Event End(int inIndex)
{
    return Event{Event::kEnd, inIndex};
}

} // namespace

TEST(GestureChecks, OnlyOneOrderedGestureOfTheParameterPasses)
{
    struct Case
    {
        const char* mName;
        std::vector<Event> mEvents;
        std::string mVerdict;
    };
    const std::vector<Case> cases = {
        {"one gesture", {Begin(3), Perform(3), Perform(3), End(3)}, ""},
        {"another parameter's value inside", {Begin(3), Perform(3), Perform(5), End(3)}, ""},
        {"no begin", {Perform(3), End(3)}, "a value performed before the begin"},
        {"nothing of it", {Begin(5), Perform(5), End(5)}, "no begin"},
        {"no value", {Begin(3), End(3)}, "no value performed"},
        {"no end", {Begin(3), Perform(3)}, "no end"},
        {"two gestures", {Begin(3), Perform(3), End(3), Begin(3), Perform(3), End(3)}, "a second begin"},
        {"a value after the end", {Begin(3), Perform(3), End(3), Perform(3)}, "a value performed after the end"},
        {"an end alone", {End(3), Begin(3), Perform(3), End(3)}, "an end without a begin"},
        {"another gesture inside",
         {Begin(3), Perform(3), Begin(5), Perform(3), End(3), End(5)},
         "another parameter's edit began inside the gesture"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CheckOneGesture(test.mEvents, 3), test.mVerdict) << test.mName;
}
