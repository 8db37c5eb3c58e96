// JUCE's child process, which the editor's desktop runs for its theme and scale and the file choosers
// for their dialogs: every descriptor it opens is closed once, and none is left open. Its read
// through a stream of the pipe used to close the pipe's number a second time, which can take a file
// from another thread that was just given that number.

#include "jucevelmoralib/tests/FailedCloses.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

using Velmora::Testing::FailedClosesOnThisThread;

namespace {

// The process's open pipes: what a child process opens, and what no other thread of the test opens.
int OpenPipeCount()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("pipe:"))
            ++count;
    return count;
}

} // namespace

TEST(ChildProcessDescriptors, EachClosedOnceAndNoneLeft)
{
    struct Case
    {
        const char* mName;
        juce::StringArray mCommand;
        // Reads from the started child; returns what it read.
        std::function<juce::String(juce::ChildProcess&)> mRead;
        juce::String mExpected;
    };
    const juce::StringArray printer{"/bin/sh", "-c", "printf 'one\\ntwo\\n'"};
    const Case cases[] = {
        {"the whole output", printer, [](juce::ChildProcess& ioChild) { return ioChild.readAllProcessOutput(); },
         "one\ntwo\n"},
        {"part of the output, then gone", printer,
         [](juce::ChildProcess& ioChild)
         {
             char part[4] = {};
             const int got = ioChild.readProcessOutput(part, 3);
             return juce::String(part, static_cast<size_t>(juce::jmax(0, got)));
         },
         "one"},
        {"nothing read", printer, [](juce::ChildProcess&) { return juce::String(); }, ""},
        {"a program that does not exist",
         {"velmora-no-such-program"},
         [](juce::ChildProcess& ioChild) { return ioChild.readAllProcessOutput(); },
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const int openBefore = OpenPipeCount();
        const int failedBefore = FailedClosesOnThisThread();
        {
            juce::ChildProcess child;
            ASSERT_TRUE(child.start(c.mCommand, juce::ChildProcess::wantStdOut));
            EXPECT_EQ(c.mRead(child), c.mExpected);
            EXPECT_TRUE(child.waitForProcessToFinish(10000));
        }
        EXPECT_EQ(FailedClosesOnThisThread() - failedBefore, 0) << "a close found its number closed already";
        EXPECT_EQ(OpenPipeCount(), openBefore) << "a pipe was left open";
    }
}

// The stream that fdopen makes owns a descriptor of its own: the one passed stays its caller's.
TEST(ChildProcessDescriptors, StreamOfADescriptorOwnsACopy)
{
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "text", 4), 4);
    ASSERT_EQ(::close(ends[1]), 0);
    const int openBefore = OpenPipeCount();

    std::FILE* stream = ::fdopen(ends[0], "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(::fileno(stream), ends[0]);
    EXPECT_NE(::fcntl(::fileno(stream), F_GETFD) & FD_CLOEXEC, 0) << "a child process would inherit the copy";
    char read[8] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof(read), stream), 4u);
    EXPECT_EQ(std::string(read), "text");
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(OpenPipeCount(), openBefore);
    EXPECT_NE(::fcntl(ends[0], F_GETFD), -1) << "the stream's close closed its caller's descriptor";
    EXPECT_EQ(::close(ends[0]), 0);

    // Failures leave nothing open and say why.
    const int openAfter = OpenPipeCount();
    errno = 0;
    EXPECT_EQ(::fdopen(-1, "r"), nullptr);
    EXPECT_EQ(errno, EBADF);
    int writeOnly[2] = {-1, -1};
    ASSERT_EQ(::pipe2(writeOnly, O_CLOEXEC), 0);
    errno = 0;
    EXPECT_EQ(::fdopen(writeOnly[1], "r"), nullptr); // the mode does not match the descriptor's
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(::close(writeOnly[0]), 0);
    EXPECT_EQ(::close(writeOnly[1]), 0);
    EXPECT_EQ(OpenPipeCount(), openAfter);
}
