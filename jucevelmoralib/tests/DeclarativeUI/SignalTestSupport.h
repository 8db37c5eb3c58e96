#pragma once

#include "jucevelmoralib/src/DeclarativeUI/Signals.h"

#include "basictools/testing/LogCapture.h"

#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI::Testing {

// Emitted values, distinct per argument position so that a swapped or repeated argument shows.
template <class T>
T Sample(int inPosition)
{
    if constexpr (std::is_same_v<T, std::string>)
        return "text" + std::to_string(inPosition);
    else if constexpr (std::is_same_v<T, int>)
        return 10 + inPosition;
    else
        return static_cast<T>(0.5 + inPosition);
}

// The sample values of a signature, one per argument position from 1.
template <class Signature>
struct Samples;
template <class... Args>
struct Samples<void(Args...)>
{
    using Values = std::tuple<std::remove_cvref_t<Args>...>;

    static Values Make() { return Make(std::index_sequence_for<Args...>{}); }

    template <size_t... Index>
    static Values Make(std::index_sequence<Index...>)
    {
        return Values{Sample<std::remove_cvref_t<Args>>(static_cast<int>(Index) + 1)...};
    }
};

// "name(a,b)": one call of a slot as the recording destinations note it.
template <class... Args>
std::string CallText(std::string_view inName, const Args&... inArgs)
{
    std::ostringstream text;
    text << inName << '(';
    int position = 0;
    ((text << (position++ == 0 ? "" : ",") << inArgs), ...);
    text << ')';
    return text.str();
}

// A source with one signal of every usable kind, each registered under its kind's name ("e_void_int").
class AllSignals : public Signals
{
public:
    AllSignals() { Register(std::make_index_sequence<kUsableSignalTypeCount>{}); }

    template <SignalType Kind>
    boost::signals2::signal<SignatureOf<Kind>>& Get()
    {
        return std::get<Kind>(mSignals);
    }

    // Emits the kind's signal with the sample values.
    template <SignalType Kind>
    void EmitSamples()
    {
        std::apply(Get<Kind>(), Samples<SignatureOf<Kind>>::Make());
    }

private:
    template <class... Signatures>
    static std::tuple<boost::signals2::signal<Signatures>...> SignalsOf(SignatureList<Signatures...>);

    template <size_t... Kind>
    void Register(std::index_sequence<Kind...>)
    {
        (RegisterSignal(SignalTypeName(static_cast<SignalType>(Kind)), static_cast<SignalType>(Kind),
                        &std::get<Kind>(mSignals)),
         ...);
    }

    decltype(SignalsOf(UsableSignatures{})) mSignals;
};

// A destination with one slot of every usable kind under its kind's name; every call is noted.
class AllSlots : public Slots
{
public:
    AllSlots() { Register(std::make_index_sequence<kUsableSignalTypeCount>{}); }

    std::vector<std::string> mCalls;

private:
    template <size_t... Kind>
    void Register(std::index_sequence<Kind...>)
    {
        (RegisterOne(static_cast<SignalType>(Kind), SignatureTag<SignatureOf<static_cast<SignalType>(Kind)>>{}), ...);
    }

    template <class... Args>
    void RegisterOne(SignalType inKind, SignatureTag<void(Args...)>)
    {
        const std::string_view name = SignalTypeName(inKind);
        RegisterSlot<void(Args...)>(name, inKind,
                                    [this, name](Args... inArgs) { mCalls.push_back(CallText(name, inArgs...)); });
    }
};

// The call a kind's signal makes of a slot of the same kind when it emits the samples.
template <SignalType Kind>
std::string SampleCallText(std::string_view inName)
{
    return std::apply([&](const auto&... inValues) { return CallText(inName, inValues...); },
                      Samples<SignatureOf<Kind>>::Make());
}

// "category level | message" of each logged line; the line number of a position prefix reads "#".
inline std::vector<std::string> LoggedLines(const Velmora::Testing::LogCapture& inCapture)
{
    static const std::regex kLine(R"(^\|[^|]*\|[^|]*\| (\S+) *\| (\S+) *\| )");
    static const std::regex kPosition(R"(^Signals\.cpp:\d+ )");
    std::vector<std::string> lines;
    for (const std::string& line : inCapture.Lines())
    {
        std::smatch fields;
        std::string message = Velmora::Testing::LogCapture::MessageOf(line);
        message = std::regex_replace(message, kPosition, "Signals.cpp:# ");
        if (std::regex_search(line, fields, kLine))
            lines.push_back(fields[1].str() + " " + fields[2].str() + " | " + message);
        else
            lines.push_back(line);
    }
    return lines;
}

} // namespace Velmora::DeclarativeUI::Testing
