#pragma once

#include "basictools/testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace Velmora::Fuzz {

// A broken invariant aborts, so libFuzzer keeps the input that broke it.
inline void Check(bool inCondition)
{
    if (!inCondition)
        std::abort();
}

// The process's scratch folder, "velmora-<tag>-XXXXXX" under the temporary folder (TMPDIR), made on the
// first call and removed with everything in it when the process exits (libFuzzer ends a run with
// exit()). Later calls answer the same folder whatever their tag. Whatever a harness writes goes here.
inline const std::filesystem::path& ScratchFolder(std::string_view inTag)
{
    static const Testing::TempFolder folder(inTag);
    return folder.Path();
}

// A scratch file kept open for the whole run: each input overwrites it in place, so no run pays for an
// open, a truncation to empty and a close (on ext4 that close flushes the file to the disk).
class ScratchFile
{
public:
    explicit ScratchFile(const std::filesystem::path& inPath)
        : mPath(inPath.string()), mFd(::open(mPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
        Check(mFd >= 0);
    }
    ~ScratchFile() { ::close(mFd); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void Write(const uint8_t* inData, size_t inSize)
    {
        size_t written = 0;
        while (written < inSize)
        {
            const ssize_t n = ::pwrite(mFd, inData + written, inSize - written, static_cast<off_t>(written));
            Check(n > 0);
            written += static_cast<size_t>(n);
        }
        // A longer input has already extended the file; only a shorter one leaves old bytes behind.
        if (inSize < mSize)
            Check(::ftruncate(mFd, static_cast<off_t>(inSize)) == 0);
        mSize = inSize;
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    int mFd;
    size_t mSize = 0;
};

// JUCE's debug build reports a failed jassert as a "JUCE Assertion failure in <file>:<line>" line on
// std::cerr and goes on. Behind this buffer the line is still written, and then the process aborts:
// a harness that installs it makes every such assertion a finding.
class JuceAssertionTrap : public std::streambuf
{
public:
    explicit JuceAssertionTrap(std::streambuf* inTarget) : mTarget(inTarget) {}
    // Among the exit handlers, std::cerr outlives the trap: it must not keep writing through it.
    ~JuceAssertionTrap() override
    {
        if (std::cerr.rdbuf() == this)
            std::cerr.rdbuf(mTarget);
    }
    JuceAssertionTrap(const JuceAssertionTrap&) = delete;
    JuceAssertionTrap& operator=(const JuceAssertionTrap&) = delete;

protected:
    int overflow(int inCharacter) override
    {
        if (inCharacter == traits_type::eof())
            return traits_type::not_eof(inCharacter);
        mLine.push_back(static_cast<char>(inCharacter));
        if (inCharacter == '\n')
            EndLine();
        return mTarget->sputc(static_cast<char>(inCharacter));
    }
    std::streamsize xsputn(const char* inText, std::streamsize inCount) override
    {
        for (std::streamsize i = 0; i < inCount; ++i)
            overflow(static_cast<unsigned char>(inText[i]));
        return inCount;
    }
    int sync() override
    {
        EndLine();
        return mTarget->pubsync();
    }

private:
    void EndLine()
    {
        const bool failed = mLine.find("JUCE Assertion failure") != std::string::npos;
        mLine.clear();
        if (failed)
        {
            mTarget->pubsync();
            std::abort();
        }
    }

    std::streambuf* mTarget;
    std::string mLine;
};

inline void AbortOnJuceAssertions()
{
    static JuceAssertionTrap trap(std::cerr.rdbuf());
    std::cerr.rdbuf(&trap);
}

} // namespace Velmora::Fuzz
