#include "jucevelmoralib/src/core/SoundDesign/PresetTextFiles.h"

#include "basictools/SafeInput.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib::SoundDesignManager {

bool SplitCommentLine(std::string_view inLine, CommentLine& outLine)
{
    const size_t separator = inLine.find_first_of(",;");
    if (separator == std::string_view::npos)
        return false;
    outLine.mRelativePath = std::string(inLine.substr(0, separator));
    std::string_view comment = inLine.substr(separator + 1);
    if (comment.size() >= 2 && comment.front() == '"' && comment.back() == '"')
        comment = comment.substr(1, comment.size() - 2);
    outLine.mComment = std::string(comment);
    return true;
}

CommentsFileReader::Next CommentsFileReader::ReadLine(std::string& outLine)
{
    outLine.clear();
    bool any = false;
    for (int c = mStream.get(); c != std::char_traits<char>::eof(); c = mStream.get())
    {
        any = true;
        if (c == '\n')
            return Next::Line;
        outLine += static_cast<char>(c);
    }
    return any ? Next::Line : Next::End;
}

std::string CleanSemicolons(std::string_view inField)
{
    std::string field(inField);
    std::replace(field.begin(), field.end(), ';', '.');
    return field;
}

std::string SemicolonLine(const std::vector<std::string_view>& inFields)
{
    std::string line;
    for (size_t i = 0; i < inFields.size(); ++i)
    {
        if (i != 0)
            line += ';';
        line += CleanSemicolons(inFields[i]);
    }
    return line + '\n';
}

bool ResolveUnderRoot(const std::string& inRoot, std::string_view inRelative, std::string& outPath)
{
    if (inRelative.empty() || inRoot.empty() || inRelative.find('\0') != std::string_view::npos)
        return false;
    const fs::path relative(inRelative);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return false;
    if (!IsPathInside(fs::path(inRoot) / relative, inRoot))
        return false;
    outPath = inRoot + "/" + std::string(inRelative);
    return true;
}

bool MatchesComparison(float inStored, ParameterComparison inComparison, float inValue)
{
    switch (inComparison)
    {
    case Equal:
        return inStored == inValue;
    case LessOrEqual:
        return inStored <= inValue;
    case GreaterOrEqual:
        return inStored >= inValue;
    case Less:
        return inStored < inValue;
    case Greater:
        return inStored > inValue;
    case NotEqual:
        return inStored != inValue;
    }
    return false;
}

std::string FloatText(float inValue)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << inValue;
    return stream.str();
}

std::string ConversionCountsText(int32_t inCreated, int32_t inReplaced, size_t inPresetCount)
{
    const int64_t used = static_cast<int64_t>(inCreated) + inReplaced;
    const uint64_t left = used >= static_cast<int64_t>(inPresetCount)
                              ? 0
                              : inPresetCount - static_cast<uint64_t>(std::max<int64_t>(used, 0));
    return "(Presets :" + std::to_string(inCreated) + " created, " + std::to_string(inReplaced) + " replaced, " +
           std::to_string(left) + " left)";
}

namespace {

bool StartsWith(std::string_view inText, std::string_view inStart)
{
    return inText.substr(0, inStart.size()) == inStart;
}

std::string Hexdump(std::string_view inBytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "(hexdump) ";
    for (const char c : inBytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

} // namespace

std::string FormatDataBytes(std::string_view inName, std::string_view inBytes,
                            const std::function<std::string(uint32_t)>& inNameOfId,
                            const std::function<bool(std::string_view, DecodedSample&)>& inSample)
{
    const bool mapped = StartsWith(inName, "__Mapped") || StartsWith(inName, "__HW_Mapped") ||
                        (StartsWith(inName, "Macro") && inName.find("Mapped") != std::string_view::npos);
    if (mapped)
    {
        // A value too short for an identifier is shown as it is rather than read past its end.
        if (inBytes.size() < 4)
            return Hexdump(inBytes);
        uint32_t id = 0;
        for (int i = 3; i >= 0; --i)
            id = (id << 8) | static_cast<unsigned char>(inBytes[static_cast<size_t>(i)]);
        if (static_cast<int32_t>(id) == -1)
            return "None";
        std::string name = inNameOfId ? inNameOfId(id) : std::string();
        return name.empty() ? std::to_string(id) : name;
    }
    if (inName.find("SampleObject") != std::string_view::npos)
    {
        DecodedSample sample;
        if (!inSample || !inSample(inBytes, sample) || sample.mSample.empty())
            return "AudioSample()";
        return "AudioSample(\"" + sample.mSample + "\", " + std::to_string(sample.mFirst) + ", " +
               std::to_string(sample.mSecond) + ")";
    }
    const bool raw =
        std::any_of(inBytes.begin(), inBytes.end(),
                    [](char c)
                    {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte != 0 && (byte >= 128 || (std::isprint(byte) == 0 && std::isspace(byte) == 0));
                    });
    if (raw)
        return Hexdump(inBytes);
    std::string text;
    bool pendingBlank = false;
    for (const char c : inBytes)
    {
        if (c == '\0')
        {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank)
            text += ' ';
        pendingBlank = false;
        text += c;
    }
    return text;
}

} // namespace Velmora::JuceVelmoraLib::SoundDesignManager
