#include "StateText.h"

#include <locale>
#include <sstream>

namespace VelmoraHost {

namespace {

// The product's macros: "__Macro1" to "__Macro4", named by the texts of "MacroName1" to "MacroName4".
constexpr int kMacroCount = 4;

// An entry's name as the archive writes it: its length, a blank, its characters.
std::string Entry(const std::string& inName)
{
    return std::to_string(inName.size()) + " " + inName;
}

// The state's name of the macro the host names so; empty when none is.
std::string MacroStateName(const std::string& inText, const std::string& inHostName)
{
    for (int n = 1; n <= kMacroCount; ++n)
    {
        const std::string number = std::to_string(n);
        if (inHostName == "Macro " + number ||
            inText.find(" " + Entry("MacroName" + number) + " " + Entry(inHostName) + " ") != std::string::npos)
            return "__Macro" + number;
    }
    return {};
}

// The number of the float entry of that name.
std::optional<double> FloatEntry(const std::string& inText, const std::string& inName)
{
    const std::string key = " " + Entry(inName) + " ";
    for (size_t at = inText.find(key); at != std::string::npos; at = inText.find(key, at + 1))
    {
        std::istringstream stream(inText.substr(at + key.size(), 32));
        stream.imbue(std::locale::classic());
        std::string number;
        stream >> number;
        // A text entry's next word is its length: a plain count, never with an exponent.
        if (number.find_first_of("eE") == std::string::npos)
            continue;
        std::istringstream parse(number);
        parse.imbue(std::locale::classic());
        double value = 0.0;
        if (parse >> value)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> StateFloat(const std::vector<uint8_t>& inState, const std::string& inHostName)
{
    const std::string text(inState.begin(), inState.end());
    // A parameter of the name first: a macro may be named after one (a preset's "Cutoff" macro).
    if (const std::optional<double> value = FloatEntry(text, inHostName))
        return value;
    const std::string macro = MacroStateName(text, inHostName);
    return macro.empty() ? std::nullopt : FloatEntry(text, macro);
}

std::string StatePresetName(const std::vector<uint8_t>& inState)
{
    const std::string text(inState.begin(), inState.end());
    const std::string header = "serialization::archive ";
    size_t at = text.find(header);
    if (at == std::string::npos || at > 64)
        return {};
    std::istringstream stream(text.substr(at + header.size(), 512));
    long number = 0;
    for (int i = 0; i < 5; ++i)
        if (!(stream >> number))
            return {};
    size_t length = 0;
    if (!(stream >> length) || length == 0 || length > 255 || stream.get() != ' ')
        return {};
    std::string name(length, '\0');
    if (!stream.read(name.data(), static_cast<std::streamsize>(length)))
        return {};
    return name;
}

} // namespace VelmoraHost
