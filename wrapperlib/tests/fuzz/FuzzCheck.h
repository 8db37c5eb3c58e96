#pragma once

#include "basictools/testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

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

// JUCE's debug build reports a failed jassert as a "JUCE Assertion failure in <file>:<line>" line on
// std::cerr and goes on. Behind this buffer the line is still written, and then the process aborts:
// a harness that installs it makes every such assertion a finding.
class JuceAssertionTrap : public std::streambuf
{
public:
    explicit JuceAssertionTrap(std::streambuf* inTarget) : mTarget(inTarget) {}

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
