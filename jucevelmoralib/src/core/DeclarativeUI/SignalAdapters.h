#pragma once

// The adapter family's definitions. Included only by the adapter units, which instantiate one signal
// kind's row each (VELMORA_ADAPTERS_FROM), and by the unit of the argument converters: a unit that
// calls ConnectWithAdapter with these definitions in sight would instantiate all the members again.

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"

#include <span>

namespace Velmora::DeclarativeUI {

namespace AdapterParsing {

// The argument types of the usable signatures.
enum class ArgType : uint8_t
{
    Int,
    Float,
    Double,
    String,
};

template <class T>
constexpr ArgType ArgTypeOf() noexcept
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>);
    if constexpr (std::is_same_v<T, int>)
        return ArgType::Int;
    else if constexpr (std::is_same_v<T, float>)
        return ArgType::Float;
    else if constexpr (std::is_same_v<T, double>)
        return ArgType::Double;
    else
        return ArgType::String;
}

template <class Signature>
struct SignalArgTypes;
template <class... Args>
struct SignalArgTypes<void(Args...)>
{
    static constexpr std::array<ArgType, sizeof...(Args)> kTypes{ArgTypeOf<std::remove_cvref_t<Args>>()...};
};

// One token for a slot argument of type T, against a signal whose argument types are inSignalArgs: a
// reference sets outSource, a constant outValue (SignalConnector::ParseAdapterArg). Instantiated for
// the four argument types.
template <class T>
bool ParseArgument(std::string_view inToken, T& outValue, int32_t& outSource, int inIndex, const SignalInfo& inSignal,
                   const SignalInfo& inSlot, std::span<const ArgType> inSignalArgs);

} // namespace AdapterParsing

// The callable connected to a signal in place of a slot of another form: at every emission it calls
// the slot with, per slot argument, the signal argument its source names or its constant. It is never
// changed after construction; strings reach the slot by reference (the emitted one or the constant),
// numbers by value, and nothing is allocated per emission.
template <class SignalSignature, class SlotSignature>
class Adapter;
template <class... SignalArgs, class... SlotArgs>
class Adapter<void(SignalArgs...), void(SlotArgs...)>
{
public:
    using Arguments = typename AdapterArguments<void(SlotArgs...)>::Type;

    Adapter(std::function<void(SlotArgs...)> inSlot, Arguments inArguments)
        : mSlot(std::move(inSlot)), mArguments(std::move(inArguments))
    {
    }

    void operator()(SignalArgs... inSignalArgs) const { Call(std::index_sequence_for<SlotArgs...>{}, inSignalArgs...); }

private:
    template <size_t... Index>
    void Call(std::index_sequence<Index...>, [[maybe_unused]] const std::remove_cvref_t<SignalArgs>&... inSignalArgs) const
    {
        mSlot(Value<Index>(inSignalArgs...)...);
    }

    template <size_t Index>
    const auto& Value(const std::remove_cvref_t<SignalArgs>&... inSignalArgs) const noexcept
    {
        const auto& argument = std::get<Index>(mArguments);
        const auto* chosen = &argument.value;
        [[maybe_unused]] int32_t position = 0;
        (Choose(chosen, argument.source, ++position, inSignalArgs), ...);
        return *chosen;
    }

    // Only a signal argument of the slot argument's own type can be chosen.
    template <class T, class SignalArg>
    static void Choose(const T*& ioChosen, int32_t inSource, int32_t inPosition, const SignalArg& inSignalArg) noexcept
    {
        if constexpr (std::is_same_v<T, SignalArg>)
        {
            if (inSource == inPosition)
                ioChosen = &inSignalArg;
        }
    }

    std::function<void(SlotArgs...)> mSlot;
    Arguments mArguments;
};

template <class SignalSignature, class T>
bool SignalConnector::ParseAdapterArg(std::string_view inToken, T& outValue, int32_t& outSource, int inIndex,
                                      const SignalInfo& inSignal, const SignalInfo& inSlot)
{
    return AdapterParsing::ParseArgument(inToken, outValue, outSource, inIndex, inSignal, inSlot,
                                         AdapterParsing::SignalArgTypes<SignalSignature>::kTypes);
}

template <class SignalSignature, class SlotSignature>
bool SignalConnector::ParseAdapterArgs(const std::vector<std::string_view>& inTokens,
                                       typename AdapterArguments<SlotSignature>::Type& outArguments,
                                       const SignalInfo& inSignal, const SignalInfo& inSlot)
{
    constexpr size_t kArity = std::tuple_size_v<typename AdapterArguments<SlotSignature>::Type>;
    if (inTokens.size() != kArity)
    {
        LogBadArgumentCount(inSlot, kArity, inTokens.size());
        return false;
    }
    // In slot-argument order; the first refusal ends the parsing.
    return [&]<size_t... Index>(std::index_sequence<Index...>) {
        return (ParseAdapterArg<SignalSignature>(inTokens[Index], std::get<Index>(outArguments).value,
                                                 std::get<Index>(outArguments).source, static_cast<int>(Index) + 1,
                                                 inSignal, inSlot) &&
                ...);
    }(std::make_index_sequence<kArity>{});
}

template <class SignalSignature, class SlotSignature>
bool SignalConnector::ConnectWithAdapter(Signals& ioSource, Slots& ioDestination, const SignalInfo& inSignal,
                                         const SignalInfo& inSlot, std::string_view inArguments)
{
    std::vector<std::string_view> tokens;
    if (!TokenizeAdapterArgs(inArguments, tokens, inSlot.name))
        return false;
    std::function<SlotSignature> slot;
    if (!TakeSlotFunction(inSlot, slot))
        return false;
    typename AdapterArguments<SlotSignature>::Type arguments;
    if (!ParseAdapterArgs<SignalSignature, SlotSignature>(tokens, arguments, inSignal, inSlot))
        return false;
    return Connect<SignalSignature>(
        ioSource, ioDestination, inSignal, inSlot,
        std::function<SignalSignature>(Adapter<SignalSignature, SlotSignature>(std::move(slot), std::move(arguments))));
}

} // namespace Velmora::DeclarativeUI

#define VELMORA_ADAPTER_FROM_TO(SignalKind, SlotKind)                                                              \
    template bool SignalConnector::ConnectWithAdapter<SignatureOf<SignalKind>, SignatureOf<SlotKind>>(            \
        Signals&, Slots&, const SignalInfo&, const SignalInfo&, std::string_view);

// The thirteen members of one signal kind's row; used inside namespace Velmora::DeclarativeUI.
#define VELMORA_ADAPTERS_FROM(SignalKind)                    \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_void)           \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_int)            \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_int_int)        \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_int_int_int)    \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_int_float)      \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_string)         \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_string_string)  \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_string_int)     \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_string_int_int) \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_double)         \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_double_double)  \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_double_int)     \
    VELMORA_ADAPTER_FROM_TO(SignalKind, e_void_string_double)
