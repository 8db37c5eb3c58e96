#include "basictools/CTiming.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using Velmora::Testing::LogCapture;

TEST(CTiming, LogsNameCountAndUnitInItsCategoryAndLevel)
{
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    CLog::GetInstance().SetCategoryLevel("timing", CLog::kInfo);
    ::testing::internal::GetCapturedStdout();
    {
        CTiming timing("LoadCurrentSlot", "timing", CLog::kInfo, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    {
        CTiming timing("Step", "timing", CLog::kInfo, false);
    }
    {
        CTiming quiet("Hidden", "timing", CLog::kDebug, true);
    }
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(messages[0], match, std::regex(R"(LoadCurrentSlot : (\d+) ms)"))) << messages[0];
    EXPECT_GE(std::stoi(match[1]), 3);
    EXPECT_TRUE(std::regex_match(messages[1], std::regex(R"(Step : \d+ micros)"))) << messages[1];
    EXPECT_NE(capture.Lines()[0].find("| timing      | info    |"), std::string::npos);
}
