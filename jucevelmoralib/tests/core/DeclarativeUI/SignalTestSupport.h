#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include "basictools/testing/LogCapture.h"

#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI::Testing {

// Emitted values, distinct per argument position so that a swapped or repeated argument shows.
template <class T> T Sample(int inPosition)
{
    if constexpr (std::is_same_v<T, std::string>)
        return "text" + std::to_string(inPosition);
    else if constexpr (std::is_same_v<T, int>)
        return 10 + inPosition;
    else
        return static_cast<T>(0.5 + inPosition);
}

// The sample values of a signature, one per argument position from 1.
template <class Signature> struct Samples;
template <class... Args> struct Samples<void(Args...)>
{
    using Values = std::tuple<std::remove_cvref_t<Args>...>;

    static Values Make() { return Make(std::index_sequence_for<Args...>{}); }

    template <size_t... Index> static Values Make(std::index_sequence<Index...>)
    {
        return Values{Sample<std::remove_cvref_t<Args>>(static_cast<int>(Index) + 1)...};
    }
};

// "name(a,b)": one call of a slot as the recording destinations note it.
template <class... Args> std::string CallText(std::string_view inName, const Args&... inArgs)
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
    AllSignals();
    ~AllSignals() override;

    template <SignalType Kind> boost::signals2::signal<SignatureOf<Kind>>& Get() { return std::get<Kind>(mSignals); }

    // Emits the kind's signal with the sample values.
    void EmitSamples(SignalType inKind);

private:
    template <class... Signatures>
    static std::tuple<boost::signals2::signal<Signatures>...> SignalsOf(SignatureList<Signatures...>);

    decltype(SignalsOf(UsableSignatures{})) mSignals;
};

// A destination with one slot of every usable kind under its kind's name; every call is noted.
class AllSlots : public Slots
{
public:
    AllSlots();
    ~AllSlots() override;

    std::vector<std::string> mCalls;
};

// The call that a kind's signal makes of a slot named inName of the same kind when it emits the samples.
std::string SampleCallText(SignalType inKind, std::string_view inName);
size_t ArityOf(SignalType inKind);

// "category level | message" of each logged line; the line number of a position prefix reads "#".
std::vector<std::string> LoggedLines(const Velmora::Testing::LogCapture& inCapture);

} // namespace Velmora::DeclarativeUI::Testing
