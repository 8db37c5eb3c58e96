// The browser's notices alone: what is told before the sink comes waits and is shown once, in its
// order; a sink taken away makes notices wait again.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmora::JuceVelmoraLib;

TEST(BrowserNotices, WaitForTheSinkAndReachItOnceInOrder)
{
    BrowserNotices notices;
    notices.Tell({"Read-Only Presets", "first"});
    notices.Tell({"Disk Full", "second"});

    std::vector<BrowserNotices::Notice> shown;
    notices.SetSink([&](const BrowserNotices::Notice& inNotice) { shown.push_back(inNotice); });
    notices.Tell({"Disk Full", "third"});
    EXPECT_EQ(shown, (std::vector<BrowserNotices::Notice>{
                         {"Read-Only Presets", "first"}, {"Disk Full", "second"}, {"Disk Full", "third"}}));

    notices.SetSink({});
    notices.Tell({"Later", "fourth"});
    std::vector<BrowserNotices::Notice> shownLater;
    notices.SetSink([&](const BrowserNotices::Notice& inNotice) { shownLater.push_back(inNotice); });
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shownLater, (std::vector<BrowserNotices::Notice>{{"Later", "fourth"}}));
}
