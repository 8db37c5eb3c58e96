#pragma once

// The plain-text files of the sound-designer tools (comment lists, CSV lines, filter values), JUCE-free
// so that the fuzzer links the comments reader.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

struct CommentLine
{
    std::string mRelativePath;
    std::string mComment;
};

// Splits at the first "," or ";"; a comment in double quotes loses exactly those two. False without
// a separator (the empty line included).
bool SplitCommentLine(std::string_view inLine, CommentLine& outLine);

// Reads a comments file line by line; a last line without "\n" still counts. A line over 64 KiB or a
// file over 16 MiB is badly formatted, so a hostile file cannot exhaust memory.
class CommentsFileReader
{
public:
    enum class Next
    {
        Line,
        End,
    };
    explicit CommentsFileReader(std::istream& inStream) : mStream(inStream) {}
    Next ReadLine(std::string& outLine);

private:
    std::istream& mStream;
};

// A field of the ";"-separated files: a ";" inside would shift the columns, so it becomes ".".
std::string CleanSemicolons(std::string_view inField);
// Joins cleaned fields with ";" and ends the line.
std::string SemicolonLine(const std::vector<std::string_view>& inFields);

// The relative text resolved under the root, or false when it leaves it (absolute, "..", empty).
bool ResolveUnderRoot(const std::string& inRoot, std::string_view inRelative, std::string& outPath);

enum ParameterComparison : int32_t
{
    Equal = 0,
    LessOrEqual = 1,
    GreaterOrEqual = 2,
    Less = 3,
    Greater = 4,
    NotEqual = 5,
};
// Exact float comparison; an unknown operator never matches.
bool MatchesComparison(float inStored, ParameterComparison inComparison, float inValue);
// As a standard stream writes a float with default settings ("1e-06", "0.25").
std::string FloatText(float inValue);

// "(Presets :3 created, 2 replaced, 5 left)"; left never goes below 0.
std::string ConversionCountsText(int32_t inCreated, int32_t inReplaced, size_t inPresetCount);

// The printable form of a data parameter's bytes. inNameOfId gives a parameter's display name from its
// identifier (empty when unknown); inSample decodes an audio-sample value into its text and two numbers.
struct DecodedSample
{
    std::string mSample;
    int32_t mFirst = 0;
    int32_t mSecond = 0;
};
std::string FormatDataBytes(std::string_view inName, std::string_view inBytes,
                            const std::function<std::string(uint32_t)>& inNameOfId,
                            const std::function<bool(std::string_view, DecodedSample&)>& inSample);

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
