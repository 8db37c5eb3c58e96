#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>
#include <vector>

namespace VelmoraHost {

// One parameter's texts as a host user meets them: the text it lists at its default (or at a
// normalised value), and what it shows once its value is typed as a text.
//   "NAME|LISTED|TYPED[|SHOWN]" or "NAME@VALUE|LISTED|TYPED[|SHOWN]"; SHOWN defaults to TYPED.
struct TextCheck
{
    std::string mName;
    std::optional<float> mAt;
    std::string mListed;
    std::string mTyped;
    std::string mShown;
};

// False with one line in outError when the text is not of that form.
bool ParseTextCheck(const std::string& inText, TextCheck& outCheck, std::string& outError);

// The check on a fresh instance: "" when it holds, else what was seen. outSeen tells what the host
// listed and showed in either case.
std::string RunTextCheck(juce::AudioPluginInstance& ioInstance, const TextCheck& inCheck, std::string& outSeen);

// What every parameter shows at 0, 0.5 and 1: a text, which reads back as a value showing the same
// text, and whose time unit ("ms", "s") the host's unit beside it does not contradict. The first
// few problems found, and how many there were.
struct TextSweep
{
    int mParameters = 0;
    int mTexts = 0;
    int mProblemCount = 0;
    std::vector<std::string> mProblems;
};
TextSweep SweepParameterTexts(juce::AudioPluginInstance& ioInstance);

} // namespace VelmoraHost
