// The record of host blocks that threw: counted on the audio thread, one line per report.

#include "VST3/FailedBlockLog.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

// The first failure's text names every failure up to the report; the next report says nothing
// until another block fails, whose text is then kept afresh.
TEST(FailedBlockLog, ReportsTheFirstTextOncePerBatch)
{
    LogCapture log;
    FailedBlockLog failures;
    failures.Report();
    EXPECT_TRUE(log.Lines().empty());

    failures.Note("first");
    failures.Note("second");
    EXPECT_EQ(failures.GetCount(), 2u);
    failures.Report();
    failures.Report();
    failures.Note(nullptr);
    failures.Report();
    EXPECT_EQ(failures.GetCount(), 3u);
    EXPECT_EQ(
        log.Messages(),
        (std::vector<std::string>{
            "Error in BaseController process : first (2 block(s) sent back silent)",
            "Error in BaseController process : an exception that is no std::exception (1 block(s) sent back silent)"}));
}

// A text longer than the audio thread's room is cut, never overrun.
TEST(FailedBlockLog, CutsALongText)
{
    LogCapture log;
    FailedBlockLog failures;
    const std::string text(400, 'x');
    failures.Note(text.c_str());
    failures.Report();
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages().front(),
              "Error in BaseController process : " + std::string(255, 'x') + " (1 block(s) sent back silent)");
}
