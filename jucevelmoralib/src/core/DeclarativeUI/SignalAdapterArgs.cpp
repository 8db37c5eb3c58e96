// The converters of adapter argument tokens; their messages are written by SignalConnector's writers.

#include "jucevelmoralib/src/core/DeclarativeUI/SignalAdapters.h"

#include "basictools/stlutils/Numbers.h"

#include <stdexcept>

namespace Velmora::DeclarativeUI::AdapterParsing {

namespace {

template <class T>
constexpr std::string_view kTypeWord = std::is_same_v<T, int>      ? "int"
                                       : std::is_same_v<T, float>  ? "float"
                                       : std::is_same_v<T, double> ? "double"
                                                                   : "string";

bool IsQuote(char inCharacter) noexcept
{
    return inCharacter == '\'' || inCharacter == '`';
}

} // namespace

template <class T>
bool ParseArgument(std::string_view inToken, T& outValue, int32_t& outSource, int inIndex, const SignalInfo& inSignal,
                   const SignalInfo& inSlot, std::span<const ArgType> inSignalArgs)
{
    outSource = 0;
    try
    {
        // Exactly "$1", "$2" or "$3"; "$0", "$4" and longer tokens are constants.
        if (inToken.size() == 2 && inToken[0] == '$' && inToken[1] >= '1' && inToken[1] <= '3')
        {
            const int position = inToken[1] - '0';
            if (static_cast<size_t>(position) > inSignalArgs.size())
            {
                SignalConnector::LogArgumentIndexOutOfRange(inToken, inSignal, inIndex, inSlot, inSignalArgs.size());
                return false;
            }
            // No conversion between argument types: a reference needs the very same type.
            if (inSignalArgs[static_cast<size_t>(position - 1)] != ArgTypeOf<T>())
            {
                SignalConnector::LogArgumentTypeMismatch(inToken, inSignal, inIndex, inSlot);
                return false;
            }
            outSource = position;
            return true;
        }

        // A number is the standard conversion's (std::stoi in base 10, std::stof, std::stod), in the
        // classic notation: blanks and a sign allowed, the longest valid prefix taken ("12abc" is 12,
        // "3.7" is 3 for an int, "0x10" is 0). No digits, or a value beyond the type, throws the
        // conversion's exception, which the handler below reports with its text.
        if constexpr (std::is_arithmetic_v<T>)
            outValue = CNumber<T>::Sto(inToken);
        else
        {
            // Between two equal quotes, taken byte for byte: no escapes.
            if (inToken.size() < 2 || !IsQuote(inToken.front()) || inToken.back() != inToken.front())
            {
                SignalConnector::LogUnquotedStringArgument(inToken, inIndex, inSlot);
                return false;
            }
            outValue.assign(inToken.substr(1, inToken.size() - 2));
        }
        return true;
    }
    // A bad conversion, or a token that could not be copied for lack of memory: a bad value either way
    // (one handler for both the number and the text constants).
    catch (const std::exception& error)
    {
        SignalConnector::LogBadArgumentValue(inToken, inIndex, inSlot, kTypeWord<T>, error.what());
        return false;
    }
}

template bool ParseArgument(std::string_view, int&, int32_t&, int, const SignalInfo&, const SignalInfo&,
                            std::span<const ArgType>);
template bool ParseArgument(std::string_view, float&, int32_t&, int, const SignalInfo&, const SignalInfo&,
                            std::span<const ArgType>);
template bool ParseArgument(std::string_view, double&, int32_t&, int, const SignalInfo&, const SignalInfo&,
                            std::span<const ArgType>);
template bool ParseArgument(std::string_view, std::string&, int32_t&, int, const SignalInfo&, const SignalInfo&,
                            std::span<const ArgType>);

} // namespace Velmora::DeclarativeUI::AdapterParsing
