#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace Velmora::Testing {

// Collects the JUCE assertions that fail while alive. JUCE's debug build reports each failed jassert
// as a "JUCE Assertion failure in <file>:<line>" line on std::cerr (and goes on), so std::cerr is
// redirected meanwhile. A build without JUCE's assertions reports none.
class JuceAssertionCapture
{
public:
    JuceAssertionCapture() : mPrevious(std::cerr.rdbuf(mText.rdbuf())) {}
    ~JuceAssertionCapture() { std::cerr.rdbuf(mPrevious); }
    JuceAssertionCapture(const JuceAssertionCapture&) = delete;
    JuceAssertionCapture& operator=(const JuceAssertionCapture&) = delete;

    // "<file>:<line>" of every failure so far.
    std::vector<std::string> Failures() const
    {
        static const std::string kPrefix = "JUCE Assertion failure in ";
        std::vector<std::string> failures;
        std::istringstream lines(mText.str());
        for (std::string line; std::getline(lines, line);)
            if (const size_t at = line.find(kPrefix); at != std::string::npos)
                failures.push_back(line.substr(at + kPrefix.size()));
        return failures;
    }

private:
    std::ostringstream mText;
    std::streambuf* mPrevious;
};

} // namespace Velmora::Testing
