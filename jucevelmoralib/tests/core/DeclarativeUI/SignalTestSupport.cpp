// The recording sources and destinations of the signal tests, compiled once: every kind's signal
// operations are instantiated here only.

#include "jucevelmoralib/tests/core/DeclarativeUI/SignalTestSupport.h"

namespace Velmora::DeclarativeUI::Testing {

namespace {

// Calls inFunction with the SignatureTag of every usable kind and the kind.
template <class Function> void ForEachKind(Function&& inFunction)
{
    [&]<size_t... Kind>(std::index_sequence<Kind...>)
    {
        (inFunction(SignatureTag<SignatureOf<static_cast<SignalType>(Kind)>>{}, static_cast<SignalType>(Kind)), ...);
    }
    (std::make_index_sequence<kUsableSignalTypeCount>{});
}

} // namespace

AllSignals::AllSignals()
{
    [&]<size_t... Kind>(std::index_sequence<Kind...>)
    {
        (RegisterSignal(SignalTypeName(static_cast<SignalType>(Kind)), static_cast<SignalType>(Kind),
                        &std::get<Kind>(mSignals)),
         ...);
    }
    (std::make_index_sequence<kUsableSignalTypeCount>{});
}

AllSignals::~AllSignals() = default;

void AllSignals::EmitSamples(SignalType inKind)
{
    [&]<size_t... Kind>(std::index_sequence<Kind...>)
    {
        ((inKind == static_cast<SignalType>(Kind)
              ? std::apply(std::get<Kind>(mSignals), Samples<SignatureOf<static_cast<SignalType>(Kind)>>::Make())
              : void()),
         ...);
    }
    (std::make_index_sequence<kUsableSignalTypeCount>{});
}

AllSlots::AllSlots()
{
    ForEachKind(
        [this]<class... Args>(SignatureTag<void(Args...)>, SignalType inKind)
        {
            const std::string_view name = SignalTypeName(inKind);
            RegisterSlot<void(Args...)>(name, inKind,
                                        [this, name](Args... inArgs) { mCalls.push_back(CallText(name, inArgs...)); });
        });
}

AllSlots::~AllSlots() = default;

std::string SampleCallText(SignalType inKind, std::string_view inName)
{
    std::string text;
    ForEachKind(
        [&]<class Signature>(SignatureTag<Signature>, SignalType inEach)
        {
            if (inEach == inKind)
                text = std::apply([&](const auto&... inValues) { return CallText(inName, inValues...); },
                                  Samples<Signature>::Make());
        });
    return text;
}

size_t ArityOf(SignalType inKind)
{
    size_t arity = 0;
    ForEachKind(
        [&]<class... Args>(SignatureTag<void(Args...)>, SignalType inEach)
        {
            if (inEach == inKind)
                arity = sizeof...(Args);
        });
    return arity;
}

std::vector<std::string> LoggedLines(const Velmora::Testing::LogCapture& inCapture)
{
    // A plain line: "| elapsed | Tthread | category | level | message".
    const auto field = [](std::string_view inLine, int inIndex)
    {
        size_t begin = 0;
        for (int i = 0; i < inIndex; ++i)
            begin = inLine.find(" | ", begin) + 3;
        const std::string_view rest = inLine.substr(begin, inLine.find(" | ", begin) - begin);
        return std::string(rest.substr(0, rest.find_last_not_of(' ') + 1));
    };
    constexpr std::string_view kUnit = "Signals.cpp:";
    std::vector<std::string> lines;
    for (const std::string& line : inCapture.Lines())
    {
        std::string message = Velmora::Testing::LogCapture::MessageOf(line);
        if (message.starts_with(kUnit))
        {
            const size_t blank = message.find(' ');
            message.replace(kUnit.size(), blank - kUnit.size(), "#");
        }
        lines.push_back(field(line, 2) + " " + field(line, 3) + " | " + message);
    }
    return lines;
}

} // namespace Velmora::DeclarativeUI::Testing
