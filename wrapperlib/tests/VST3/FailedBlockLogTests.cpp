// The record of host blocks that threw: counted on the audio thread, told once per run of failed
// blocks on the message thread.

#include "VST3/FailedBlockLog.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;

namespace {

// Where the tests' blocks were caught, and the line a run's error opens with.
constexpr CallSite kCaught{"HostBlocks.cpp", 42};
const std::string kError = "assert fail  => false\nat file : HostBlocks.cpp:42\nError in BaseController process : ";

} // namespace

// A run is told when the report first finds it, with its first text, however many reports it
// lasts; once a block has played, the blocks it lost after that line are told as a warning.
TEST(FailedBlockLog, TellsARunOnceWithItsFirstText)
{
    LogCapture log;
    FailedBlockLog failures;
    failures.Report();
    EXPECT_TRUE(log.Lines().empty());

    failures.Note("first", kCaught);
    failures.Report();
    for (const char* text : {"second", "third", "fourth"})
    {
        failures.Note(text, kCaught);
        failures.Report();
    }
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kError + "first (1 block(s) sent back silent)"});
    failures.NoteGood();
    failures.Report();
    failures.Report();
    EXPECT_EQ(failures.GetCount(), 4u);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{kError + "first (1 block(s) sent back silent)",
                                                        "BaseController process : 3 more block(s) sent back silent "
                                                        "before one played"}));
}

// A run over between two reports is one line with all its blocks; the next run is told afresh
// with its own text, an exception that is no std::exception included.
TEST(FailedBlockLog, EachRunIsToldWithItsOwnText)
{
    LogCapture log;
    FailedBlockLog failures;
    failures.Note("first", kCaught);
    failures.Note("second", kCaught);
    failures.NoteGood();
    failures.Report();
    failures.NoteGood();
    failures.Note(nullptr, kCaught);
    failures.Report();
    failures.NoteGood();
    failures.Report();
    EXPECT_EQ(failures.GetCount(), 3u);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{kError + "first (2 block(s) sent back silent)",
                                        "assert fail  => false\nat file : HostBlocks.cpp:42\nUnknown error in "
                                        "BaseController process (1 block(s) sent back silent)"}));
}

// The tail of a told run and the start of the next, both between two reports: the notice, then
// the next run's line with its own blocks, located where its first block was caught.
TEST(FailedBlockLog, ARunEndedAndTheNextBegunBetweenReports)
{
    LogCapture log;
    FailedBlockLog failures;
    failures.Note("first", kCaught);
    failures.Report();
    failures.Note("first again", kCaught);
    failures.NoteGood();
    failures.Note("next", CallSite{"Mixer.cpp", 7});
    failures.Note("next again", kCaught);
    failures.Report();
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{kError + "first (1 block(s) sent back silent)",
                                        "BaseController process : 1 more block(s) sent back silent before one played",
                                        "assert fail  => false\nat file : Mixer.cpp:7\nError in BaseController "
                                        "process : next (2 block(s) sent back silent)"}));
}

// A text longer than the audio thread's room is cut, never overrun.
TEST(FailedBlockLog, CutsALongText)
{
    LogCapture log;
    FailedBlockLog failures;
    const std::string text(400, 'x');
    failures.Note(text.c_str(), kCaught);
    failures.Report();
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages().front(), kError + std::string(255, 'x') + " (1 block(s) sent back silent)");
}
