#pragma once

#include <string>

namespace Velmora::Testing {

// Makes the next reads of one file on this thread fail with EIO, as a disk or a network folder does
// for a moment. Only in a test executable linked with --wrap=read, whose reads then go through a
// wrapper that asks (FailingReads.cpp); elsewhere the constructor throws. The file is known by its
// identity, so every descriptor open on it fails while the object lives.
class FailingReads
{
public:
    explicit FailingReads(const std::string& inPath, int inCount = 1);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // How many of the reads it was asked to fail are still to come.
    int Remaining() const noexcept;
};

} // namespace Velmora::Testing
