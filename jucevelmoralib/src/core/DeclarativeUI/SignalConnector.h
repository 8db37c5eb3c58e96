#pragma once

// The signature kinds of named signals and slots and the connector that joins them by name. Light on
// purpose: the adapter units include it without Boost.Signals2; Signals.h adds the registries.

#include <boost/any.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {

class Signals;
class Slots;

// The signatures a named signal or slot may have. Strings pass as const references; the only float is
// the second argument of e_void_int_float. e_void_bytes is a name only: every dispatch refuses it.
enum SignalType : int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_int_int = 3,
    e_void_int_float = 4,
    e_void_string = 5,
    e_void_string_string = 6,
    e_void_string_int = 7,
    e_void_string_int_int = 8,
    e_void_double = 9,
    e_void_double_double = 10,
    e_void_double_int = 11,
    e_void_string_double = 12,
    e_void_bytes = 13,
};

inline constexpr std::array<std::string_view, 14> kSignalTypeNames = {
    "e_void_void",          "e_void_int",           "e_void_int_int",        "e_void_int_int_int",
    "e_void_int_float",     "e_void_string",        "e_void_string_string",  "e_void_string_int",
    "e_void_string_int_int", "e_void_double",       "e_void_double_double",  "e_void_double_int",
    "e_void_string_double", "e_void_bytes",
};

// The enumerator's name as messages print it; "?" for a value outside the enumeration.
constexpr std::string_view SignalTypeName(SignalType inType) noexcept
{
    const auto index = static_cast<uint32_t>(inType);
    return index < kSignalTypeNames.size() ? kSignalTypeNames[index] : std::string_view("?");
}

template <class... Signatures>
struct SignatureList
{
    static constexpr size_t kCount = sizeof...(Signatures);
};

// The usable signatures in the order of their kinds (0 to 12).
using UsableSignatures =
    SignatureList<void(), void(int), void(int, int), void(int, int, int), void(int, float), void(const std::string&),
                  void(const std::string&, const std::string&), void(const std::string&, int),
                  void(const std::string&, int, int), void(double), void(double, double), void(double, int),
                  void(const std::string&, double)>;
inline constexpr uint32_t kUsableSignalTypeCount = UsableSignatures::kCount;

namespace SignatureDetail {

template <size_t Index, class List>
struct At;
template <size_t Index, class First, class... Rest>
struct At<Index, SignatureList<First, Rest...>> : At<Index - 1, SignatureList<Rest...>>
{
};
template <class First, class... Rest>
struct At<0, SignatureList<First, Rest...>>
{
    using Type = First;
};

template <class Signature, class... Signatures>
constexpr int IndexOf(SignatureList<Signatures...>) noexcept
{
    int index = -1;
    int position = 0;
    ((index = (index < 0 && std::is_same_v<Signature, Signatures>) ? position : index, ++position), ...);
    return index;
}

} // namespace SignatureDetail

template <class Signature>
concept UsableSignature = SignatureDetail::IndexOf<Signature>(UsableSignatures{}) >= 0;

// The signature of a usable kind, and the kind of a usable signature.
template <SignalType Type>
using SignatureOf = typename SignatureDetail::At<static_cast<size_t>(Type), UsableSignatures>::Type;
template <UsableSignature Signature>
inline constexpr SignalType SignalTypeOf =
    static_cast<SignalType>(SignatureDetail::IndexOf<Signature>(UsableSignatures{}));

// What CallWithSignature hands to its function: a kind known at run time as a type.
template <class Signature>
struct SignatureTag
{
    using Type = Signature;
};

// One named signal or slot as the registries hand it out: for a signal, value holds a
// boost::signals2::signal<Signature>* that the registry does not own; for a slot, a
// std::function<Signature> held by value.
struct SignalInfo
{
    std::string name;
    SignalType type = e_void_void;
    boost::any value;
};

// One slot argument of an adapter: a constant, or the signal argument named by source (1 to 3; 0 is
// the constant).
template <class T>
struct AdapterArgument
{
    T value{};
    int32_t source = 0;
};

template <class SlotSignature>
struct AdapterArguments;
template <class... SlotArgs>
struct AdapterArguments<void(SlotArgs...)>
{
    using Type = std::tuple<AdapterArgument<std::remove_cvref_t<SlotArgs>>...>;
};

// Joins a named signal of a source to a named slot of a destination, plainly (equal kinds, slot named
// alone) or through an adapter (a slot named with an argument list such as "SetValue($2)"), and takes
// such a connection apart again. Everything here runs on the thread that builds and drives the GUI.
// A malformed or impossible request logs one message and answers false; only a registry value of the
// wrong type throws (boost::bad_any_cast).
class SignalConnector
{
public:
    SignalConnector(Signals& inSource, Slots& inDestination) noexcept;
    virtual ~SignalConnector();

    bool CheckConnection(const std::string& inSignalName, const std::string& inSlotText);
    // The slot may be named with or without its argument list.
    bool Disconnect(const std::string& inSignalName, const std::string& inSlotText);

    // Connects the callable to the signal on behalf of the slot and records the connection in the
    // source's store, at most once per (signal, slot) pair. Instantiated for the usable signatures.
    template <class Signature>
    static bool Connect(Signals& ioSource, Slots& ioDestination, const SignalInfo& inSignal, const SignalInfo& inSlot,
                        std::function<Signature> inCallable);

    // Calls inFunction with the SignatureTag of a usable kind and returns its answer; any other kind
    // logs "This signal type does not exist" and answers false.
    template <class Function>
    static bool CallWithSignature(SignalType inType, Function&& inFunction);

    // The adapter from SignalSignature to SlotSignature over the argument text between the slot name's
    // parentheses. Defined in SignalAdapters.h and instantiated there, one unit per signal kind.
    template <class SignalSignature, class SlotSignature>
    static bool ConnectWithAdapter(Signals& ioSource, Slots& ioDestination, const SignalInfo& inSignal,
                                   const SignalInfo& inSlot, std::string_view inArguments);

    // Splits an argument list into tokens viewing inArguments; on a malformed list logs one message
    // and answers false.
    static bool TokenizeAdapterArgs(std::string_view inArguments, std::vector<std::string_view>& outTokens,
                                    std::string_view inSlotName);

    // Token count check and conversion of every token into its slot argument's binding.
    template <class SignalSignature, class SlotSignature>
    static bool ParseAdapterArgs(const std::vector<std::string_view>& inTokens,
                                 typename AdapterArguments<SlotSignature>::Type& outArguments,
                                 const SignalInfo& inSignal, const SignalInfo& inSlot);
    // One token for slot argument inIndex (from 1): a reference "$1" to "$3" of the signal's own
    // argument of type T, or a constant of type T.
    template <class SignalSignature, class T>
    static bool ParseAdapterArg(std::string_view inToken, T& outValue, int32_t& outSource, int inIndex,
                                const SignalInfo& inSignal, const SignalInfo& inSlot);

    // The messages of malformed argument lists, at "description", error.
    static void LogMissingArgumentBeforeComma(std::string_view inFile, int inLine, std::string_view inFunction,
                                              std::string_view inSlotName, std::string_view inArguments);
    static void LogMismatchedQuote(std::string_view inFile, int inLine, std::string_view inFunction,
                                   std::string_view inSlotName, std::string_view inArguments, char inQuote);
    static void LogMissingCommaAfter(std::string_view inFile, int inLine, std::string_view inFunction,
                                     std::string_view inSlotName, std::string_view inArguments,
                                     std::string_view inItem);
    static void LogBadArgumentCount(const SignalInfo& inSlot, size_t inExpected, size_t inCount);
    static void LogArgumentIndexOutOfRange(std::string_view inToken, const SignalInfo& inSignal, int inIndex,
                                           const SignalInfo& inSlot, size_t inSignalArity);
    static void LogArgumentTypeMismatch(std::string_view inToken, const SignalInfo& inSignal, int inIndex,
                                        const SignalInfo& inSlot);
    static void LogBadArgumentValue(std::string_view inToken, int inIndex, const SignalInfo& inSlot,
                                    std::string_view inTypeWord, std::string_view inError);
    static void LogUnquotedStringArgument(std::string_view inToken, int inIndex, const SignalInfo& inSlot);

private:
    // The slot's callable copied out of its record; an empty one is refused (logged) on both paths, as
    // it would throw at every emission out of the mouse or key callback that emits. Instantiated once,
    // in Signals.cpp, for the usable signatures.
    template <class Signature>
    static bool TakeSlotFunction(const SignalInfo& inSlot, std::function<Signature>& outFunction);
    static void LogUnknownSignalType();

    template <class Function, size_t... Index>
    static bool CallWithSignatureAt(uint32_t inIndex, Function& inFunction, std::index_sequence<Index...>)
    {
        bool result = false;
        (void)((inIndex == Index &&
                (result = inFunction(SignatureTag<SignatureOf<static_cast<SignalType>(Index)>>{}), true)) ||
               ...);
        return result;
    }

    bool ConnectThroughAdapter(const std::string& inSignalName, const std::string& inSlotText);

    Signals& mSource;
    Slots& mDestination;
};

template <class Function>
bool SignalConnector::CallWithSignature(SignalType inType, Function&& inFunction)
{
    // Compared as unsigned, so that a negative value fails too.
    const auto index = static_cast<uint32_t>(inType);
    if (index >= kUsableSignalTypeCount)
    {
        LogUnknownSignalType();
        return false;
    }
    return CallWithSignatureAt(index, inFunction, std::make_index_sequence<kUsableSignalTypeCount>{});
}

} // namespace Velmora::DeclarativeUI
