#pragma once

namespace Velmora::Testing {

// How many closes of this thread have found their descriptor closed already (EBADF), in this test
// executable's own code and the JUCE compiled into it, which link close through a counter
// (FailedCloses.cpp). A second close of a number is a fault even when it fails: between the two,
// another thread's open could have been given it.
int FailedClosesOnThisThread() noexcept;

} // namespace Velmora::Testing
