// The browser's timer drive alone: the status timer's interval is kept with or without a driver,
// and the other timers reach the driver without touching it.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserTimerDrive.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

TEST(BrowserTimerDrive, KeepsTheStatusIntervalAndTellsTheDriverEachTimer)
{
    BrowserTimerDrive drive(0);
    drive.StartStatusTimer(500);
    drive.Drive(7, 16);
    EXPECT_TRUE(drive.IsStatusTimerRunning());
    EXPECT_EQ(drive.GetStatusInterval(), 500);

    std::vector<std::pair<int, int>> told;
    drive.SetDriver([&](int inTimerId, int inIntervalMs) { told.emplace_back(inTimerId, inIntervalMs); });
    drive.Drive(7, 16);
    EXPECT_EQ(drive.GetStatusInterval(), 500);
    drive.StartStatusTimer(0);
    drive.Drive(7, 0);
    EXPECT_FALSE(drive.IsStatusTimerRunning());
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{7, 16}, {0, 0}, {7, 0}}));
}
