#include "jucevelmoralib/src/text/JuceText.h"

#include "basictools/SafeInput.h"

#include <utf8cpp/utf8.h>

#include <iterator>
#include <string>

namespace Velmora::JuceVelmoraLib {

juce::String ToJuceText(std::string_view inText)
{
    inText = inText.substr(0, inText.find('\0'));
    if (IsValidUtf8(inText))
        return juce::String::fromUTF8(inText.data(), static_cast<int>(inText.size()));
    std::string whole;
    whole.reserve(inText.size() + 8);
    utf8::replace_invalid(inText.begin(), inText.end(), std::back_inserter(whole));
    return juce::String::fromUTF8(whole.data(), static_cast<int>(whole.size()));
}

std::optional<juce::File> ToJuceFile(std::string_view inPath)
{
    if (!IsValidUtf8(inPath))
        return std::nullopt;
    return juce::File(juce::String::fromUTF8(inPath.data(), static_cast<int>(inPath.size())));
}

juce::File ChildFileOrFolder(const juce::File& inFolder, std::string_view inName)
{
    if (!IsValidUtf8(inName))
        return inFolder;
    return inFolder.getChildFile(juce::String::fromUTF8(inName.data(), static_cast<int>(inName.size())));
}

} // namespace Velmora::JuceVelmoraLib
