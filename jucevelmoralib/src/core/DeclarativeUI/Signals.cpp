#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

#include <boost/core/demangle.hpp>

#include <algorithm>
#include <typeinfo>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/Signals.cpp"

namespace Velmora::DeclarativeUI {

namespace {

constexpr std::string_view kInternal = "internal";
constexpr std::string_view kDescription = "description";

// A message after the position prefix "Signals.cpp:line [function] ", whose function name is a fixed
// part of the message.
#define VELMORA_SIGNALS_LOG_AT(category, level, function, ...)                                                         \
    CLog::GetInstance().LogWithLocation((category), (level), VELMORA_FILE, __LINE__, (function), __VA_ARGS__)

void InsertEntry(SignalsDetail::Table& ioTable, std::string_view inName, SignalType inType, boost::any&& inValue,
                 std::string_view inSecondTimeText)
{
    if (ioTable.find(inName) != ioTable.end())
    {
        CLog::GetInstance().LogConcat(kInternal, CLog::kWarning, inSecondTimeText, inName);
        return;
    }
    std::string name(inName);
    ioTable.emplace(name, SignalInfo{name, inType, std::move(inValue)});
}

struct LookupTexts
{
    std::string_view mFunction;
    std::string_view mNotCreated;
    std::string_view mNotRegistered;
};
constexpr LookupTexts kSignalLookup{
    "GetSignal", "this signal has not been created: ", "SHOULD NEVER HAPPEN - this signal is not registered: "};
constexpr LookupTexts kSlotLookup{
    "GetSlot", "this slot has not been created: ", "SHOULD NEVER HAPPEN - this slot is not registered: "};

// Finds the name, asking the owner's hook once when it is unknown.
template <class Hook>
bool Lookup(const SignalsDetail::Table& inTable, const std::string& inName, SignalInfo& outInfo, Hook&& inHook,
            const LookupTexts& inTexts)
{
    auto entry = inTable.find(std::string_view(inName));
    if (entry == inTable.end())
    {
        if (!inHook(inName))
        {
            VELMORA_SIGNALS_LOG_AT(kInternal, CLog::kWarning, inTexts.mFunction, inTexts.mNotCreated, inName);
            return false;
        }
        entry = inTable.find(std::string_view(inName));
        if (entry == inTable.end())
        {
            VELMORA_SIGNALS_LOG_AT(kInternal, CLog::kError, inTexts.mFunction, inTexts.mNotRegistered, inName);
            return false;
        }
    }
    outInfo = entry->second;
    return true;
}

// The kind of a name that the look-up found, else an exception.
SignalType TypeOrThrow(bool inFound, const SignalInfo& inInfo, std::string_view inText, const std::string& inName)
{
    if (!inFound)
        VELMORA_THROW_FILE(std::string(inText) + inName);
    return inInfo.type;
}

void LogMissingName(std::string_view inFunction, std::string_view inWhat, std::string_view inName)
{
    VELMORA_SIGNALS_LOG_AT(kDescription, CLog::kError, inFunction, inWhat, inName, " does not exist in this component");
}

} // namespace

// ---- Registries ----

bool Signals::ConnectionKeyLess::operator()(const ConnectionKey& inA, const ConnectionKey& inB) const noexcept
{
    const auto& [sourceA, signalA, destinationA, slotA] = inA;
    const auto& [sourceB, signalB, destinationB, slotB] = inB;
    if (sourceA != sourceB)
        return std::less<const Signals*>{}(sourceA, sourceB);
    if (signalA != signalB)
        return signalA < signalB;
    if (destinationA != destinationB)
        return std::less<const Slots*>{}(destinationA, destinationB);
    return slotA < slotB;
}

Signals::Signals() = default;

Signals::~Signals()
{
    for (const auto& entry : mConnections)
        std::get<2>(entry.first)->mSources.erase(this);
}

bool Signals::RegisterSignalImpl(const std::string& /*inName*/)
{
    return false;
}

void Signals::AddSignal(std::string_view inName, SignalType inType, boost::any inValue)
{
    InsertEntry(mSignals, inName, inType, std::move(inValue),
                "[RegisterSignal] signal is registered for the second time : ");
}

bool Signals::GetSignal(const std::string& inName, SignalInfo& outInfo)
{
    return Lookup(
        mSignals, inName, outInfo, [this](const std::string& inUnknown) { return RegisterSignalImpl(inUnknown); },
        kSignalLookup);
}

SignalType Signals::GetSignalType(const std::string& inName)
{
    SignalInfo info;
    return TypeOrThrow(GetSignal(inName, info), info, "this signal is not registered: ", inName);
}

boost::signals2::connection& Signals::FindOrAddConnection(const std::string& inSignalName, Slots& ioDestination,
                                                          const std::string& inSlotName)
{
    ConnectionKey key{this, inSignalName, &ioDestination, inSlotName};
    auto entry = mConnections.find(key);
    if (entry != mConnections.end())
        return entry->second;

    // The destination learns of the entry in the same step, so that neither record can outlive the
    // other's object.
    size_t& count = ioDestination.mSources[this];
    try
    {
        entry = mConnections.emplace(std::move(key), boost::signals2::connection()).first;
    }
    catch (...)
    {
        if (count == 0)
            ioDestination.mSources.erase(this);
        throw;
    }
    ++count;
    return entry->second;
}

void Signals::EraseConnection(ConnectionStore::iterator inEntry) noexcept
{
    Slots& destination = *std::get<2>(inEntry->first);
    mConnections.erase(inEntry);
    const auto source = destination.mSources.find(this);
    if (source != destination.mSources.end() && --source->second == 0)
        destination.mSources.erase(source);
}

void Signals::DropConnectionsTo(const Slots& inDestination) noexcept
{
    for (auto entry = mConnections.begin(); entry != mConnections.end();)
    {
        if (std::get<2>(entry->first) == &inDestination)
        {
            entry->second.disconnect();
            entry = mConnections.erase(entry);
        }
        else
            ++entry;
    }
}

Slots::Slots() = default;

Slots::~Slots()
{
    // A connection made to this object calls into it: it must not outlive it.
    const auto sources = std::exchange(mSources, {});
    for (const auto& [source, count] : sources)
        source->DropConnectionsTo(*this);
}

bool Slots::RegisterSlotImpl(const std::string& /*inName*/)
{
    return false;
}

std::string Slots::GuardOwnerName() const
{
    // The class without its namespaces ("ParamCopier"); a template keeps its arguments as written.
    std::string name = boost::core::demangle(typeid(*this).name());
    const size_t end = std::min(name.find('<'), name.size());
    const size_t qualifier = name.rfind("::", end);
    if (qualifier != std::string::npos)
        name.erase(0, qualifier + 2);
    return name;
}

void Slots::AddSlot(std::string_view inName, SignalType inType, boost::any inValue)
{
    InsertEntry(mSlots, inName, inType, std::move(inValue), "[RegisterSlot] slot is registered for the second time : ");
}

bool Slots::GetSlot(const std::string& inName, SignalInfo& outInfo)
{
    return Lookup(
        mSlots, inName, outInfo, [this](const std::string& inUnknown) { return RegisterSlotImpl(inUnknown); },
        kSlotLookup);
}

SignalType Slots::GetSlotType(const std::string& inName)
{
    SignalInfo info;
    return TypeOrThrow(GetSlot(inName, info), info, "this slot is not registered: ", inName);
}

// ---- Connections ----

template <class Signature>
bool SignalConnector::Connect(Signals& ioSource, Slots& ioDestination, const SignalInfo& inSignal,
                              const SignalInfo& inSlot, std::function<Signature> inCallable)
{
    auto* signal = boost::any_cast<boost::signals2::signal<Signature>*>(inSignal.value);
    if (signal == nullptr)
    {
        CLog::GetInstance().LogConcat(kInternal, CLog::kError,
                                      "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    boost::signals2::connection& connection = ioSource.FindOrAddConnection(inSignal.name, ioDestination, inSlot.name);
    if (connection.connected())
    {
        CLog::GetInstance().LogConcat(kInternal, CLog::kError, "[SignalConnector::Connect] connection already exists ",
                                      inSignal.name);
        return false;
    }
    connection = signal->connect(std::move(inCallable));
    return true;
}

template <class Signature>
bool SignalConnector::TakeSlotFunction(const SignalInfo& inSlot, std::function<Signature>& outFunction)
{
    outFunction = boost::any_cast<const std::function<Signature>&>(inSlot.value);
    if (outFunction)
        return true;
    CLog::GetInstance().LogConcat(kInternal, CLog::kError,
                                  "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
    return false;
}

#define VELMORA_INSTANTIATE_CONNECT(Kind)                                                                              \
    template bool SignalConnector::Connect<SignatureOf<Kind>>(Signals&, Slots&, const SignalInfo&, const SignalInfo&,  \
                                                              std::function<SignatureOf<Kind>>);                       \
    template bool SignalConnector::TakeSlotFunction<SignatureOf<Kind>>(const SignalInfo&,                              \
                                                                       std::function<SignatureOf<Kind>>&);
VELMORA_INSTANTIATE_CONNECT(e_void_void)
VELMORA_INSTANTIATE_CONNECT(e_void_int)
VELMORA_INSTANTIATE_CONNECT(e_void_int_int)
VELMORA_INSTANTIATE_CONNECT(e_void_int_int_int)
VELMORA_INSTANTIATE_CONNECT(e_void_int_float)
VELMORA_INSTANTIATE_CONNECT(e_void_string)
VELMORA_INSTANTIATE_CONNECT(e_void_string_string)
VELMORA_INSTANTIATE_CONNECT(e_void_string_int)
VELMORA_INSTANTIATE_CONNECT(e_void_string_int_int)
VELMORA_INSTANTIATE_CONNECT(e_void_double)
VELMORA_INSTANTIATE_CONNECT(e_void_double_double)
VELMORA_INSTANTIATE_CONNECT(e_void_double_int)
VELMORA_INSTANTIATE_CONNECT(e_void_string_double)
#undef VELMORA_INSTANTIATE_CONNECT

SignalConnector::SignalConnector(Signals& inSource, Slots& inDestination) noexcept
    : mSource(inSource), mDestination(inDestination)
{
}

SignalConnector::~SignalConnector() = default;

bool SignalConnector::CheckConnection(const std::string& inSignalName, const std::string& inSlotText)
{
    if (!inSlotText.empty() && inSlotText.back() == ')')
        return ConnectThroughAdapter(inSignalName, inSlotText);

    SignalInfo signal;
    if (!mSource.GetSignal(inSignalName, signal))
    {
        LogMissingName("CheckConnection", "The signal ", inSignalName);
        return false;
    }
    SignalInfo slot;
    if (!mDestination.GetSlot(inSlotText, slot))
    {
        LogMissingName("CheckConnection", "The slot ", inSlotText);
        return false;
    }
    if (signal.type != slot.type)
    {
        VELMORA_SIGNALS_LOG_AT(kDescription, CLog::kError, "CheckConnection", "The signal type ",
                               SignalTypeName(signal.type), " is not compatible with the slot type ",
                               SignalTypeName(slot.type));
        return false;
    }
    return CallWithSignature(signal.type,
                             [&]<class Signature>(SignatureTag<Signature>)
                             {
                                 std::function<Signature> callable;
                                 return TakeSlotFunction(slot, callable) &&
                                        Connect<Signature>(mSource, mDestination, signal, slot, std::move(callable));
                             });
}

bool SignalConnector::ConnectThroughAdapter(const std::string& inSignalName, const std::string& inSlotText)
{
    const size_t open = inSlotText.find('(');
    if (open == std::string::npos)
    {
        CLog::GetInstance().LogConcat(kDescription, CLog::kError, " Bad slot name '", inSlotText,
                                      "' : Missing parenthesis.");
        return false;
    }
    // Everything before the first "(" is the name, blanks included; inner parentheses belong to the
    // argument text.
    const std::string slotName = inSlotText.substr(0, open);
    const std::string_view arguments = std::string_view(inSlotText).substr(open + 1, inSlotText.size() - open - 2);

    SignalInfo signal;
    if (!mSource.GetSignal(inSignalName, signal))
    {
        LogMissingName("ConnectWithAdapter", "The signal ", inSignalName);
        return false;
    }
    SignalInfo slot;
    if (!mDestination.GetSlot(slotName, slot))
    {
        LogMissingName("ConnectWithAdapter", "The slot ", slotName);
        return false;
    }
    // The members are instantiated in the adapter units, one per signal kind.
    return CallWithSignature(signal.type,
                             [&]<class SignalSignature>(SignatureTag<SignalSignature>)
                             {
                                 return CallWithSignature(slot.type,
                                                          [&]<class SlotSignature>(SignatureTag<SlotSignature>) {
                                                              return ConnectWithAdapter<SignalSignature, SlotSignature>(
                                                                  mSource, mDestination, signal, slot, arguments);
                                                          });
                             });
}

bool SignalConnector::Disconnect(const std::string& inSignalName, const std::string& inSlotText)
{
    const bool hasArguments = !inSlotText.empty() && inSlotText.back() == ')';
    const std::string slotName = hasArguments ? inSlotText.substr(0, inSlotText.find('(')) : inSlotText;

    SignalInfo signal;
    if (!mSource.GetSignal(inSignalName, signal))
    {
        LogMissingName("operator()", "The signal ", inSignalName);
        return false;
    }
    SignalInfo slot;
    if (!mDestination.GetSlot(slotName, slot))
    {
        LogMissingName("operator()", "The slot ", slotName);
        return false;
    }
    const auto entry =
        mSource.mConnections.find(Signals::ConnectionKey{&mSource, signal.name, &mDestination, slot.name});
    if (entry == mSource.mConnections.end())
    {
        CLog::GetInstance().LogConcat(kInternal, CLog::kError,
                                      "[SignalConnector::Disconnect] connection does not exist ", signal.name);
        return false;
    }
    entry->second.disconnect();
    mSource.EraseConnection(entry);
    return true;
}

// ---- Argument lists ----

bool SignalConnector::TokenizeAdapterArgs(std::string_view inArguments, std::vector<std::string_view>& outTokens,
                                          std::string_view inSlotName)
{
    constexpr std::string_view kFunction = "TokenizeAdapterArgs";
    const size_t last = inArguments.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return true;
    // Only blanks are white space; messages show the text without its trailing blanks.
    const std::string_view text = inArguments.substr(0, last + 1);
    if (text.back() == ',')
    {
        VELMORA_SIGNALS_LOG_AT(kDescription, CLog::kError, kFunction, "Bad argument list: ", inSlotName, "(", text, ")",
                               ": missing argument after last comma");
        return false;
    }

    // The text ends with neither a blank nor a comma, so every search for the next item finds one.
    size_t begin = text.find_first_not_of(' ');
    while (true)
    {
        const char first = text[begin];
        size_t end = 0;
        if (first == '\'' || first == '`')
        {
            const size_t close = text.find(first, begin + 1);
            if (close == std::string_view::npos)
            {
                LogMismatchedQuote(VELMORA_FILE, __LINE__, kFunction, inSlotName, text, first);
                return false;
            }
            end = close + 1;
        }
        else if (first == ',')
        {
            LogMissingArgumentBeforeComma(VELMORA_FILE, __LINE__, kFunction, inSlotName, text);
            return false;
        }
        else
            end = std::min(text.find_first_of(" ,", begin), text.size());

        outTokens.push_back(text.substr(begin, end - begin));
        if (end == text.size())
            return true;
        const size_t comma = text.find_first_not_of(' ', end);
        if (text[comma] != ',')
        {
            LogMissingCommaAfter(VELMORA_FILE, __LINE__, kFunction, inSlotName, text, outTokens.back());
            return false;
        }
        begin = text.find_first_not_of(' ', comma + 1);
    }
}

// ---- Messages ----

void SignalConnector::LogMissingArgumentBeforeComma(std::string_view inFile, int inLine, std::string_view inFunction,
                                                    std::string_view inSlotName, std::string_view inArguments)
{
    CLog::GetInstance().LogWithLocation(kDescription, CLog::kError, inFile, inLine, inFunction,
                                        "Bad argument list: ", inSlotName, "(", inArguments, ")",
                                        ": missing argument before comma.");
}

void SignalConnector::LogMismatchedQuote(std::string_view inFile, int inLine, std::string_view inFunction,
                                         std::string_view inSlotName, std::string_view inArguments, char inQuote)
{
    CLog::GetInstance().LogWithLocation(kDescription, CLog::kError, inFile, inLine, inFunction,
                                        "Bad argument list: ", inSlotName, "(", inArguments, ")", ": mismatched ",
                                        inQuote, " quote.");
}

void SignalConnector::LogMissingCommaAfter(std::string_view inFile, int inLine, std::string_view inFunction,
                                           std::string_view inSlotName, std::string_view inArguments,
                                           std::string_view inItem)
{
    CLog::GetInstance().LogWithLocation(kDescription, CLog::kError, inFile, inLine, inFunction,
                                        "Bad argument list: ", inSlotName, "(", inArguments, ")",
                                        ": missing comma after ", inItem);
}

void SignalConnector::LogBadArgumentCount(const SignalInfo& inSlot, size_t inExpected, size_t inCount)
{
    VELMORA_SIGNALS_LOG_AT(kDescription, CLog::kError, "ParseAdapterArgs", "Bad number of arguments for slot ",
                           inSlot.name, ". Expected ", inExpected, ", got ", inCount, ".");
}

void SignalConnector::LogArgumentIndexOutOfRange(std::string_view inToken, const SignalInfo& inSignal, int inIndex,
                                                 const SignalInfo& inSlot, size_t inSignalArity)
{
    CLog::GetInstance().LogConcat(kDescription, CLog::kError, "Can't connect argument ", inToken, " of signal ",
                                  inSignal.name, " to argument ", inIndex, " of slot ", inSlot.name, ": signal has ",
                                  inSignalArity, " arguments.");
}

void SignalConnector::LogArgumentTypeMismatch(std::string_view inToken, const SignalInfo& inSignal, int inIndex,
                                              const SignalInfo& inSlot)
{
    CLog::GetInstance().LogConcat(kDescription, CLog::kError, "Can't connect argument ", inToken, " of signal ",
                                  inSignal.name, " to argument ", inIndex, " of slot ", inSlot.name,
                                  ": not the same type");
}

void SignalConnector::LogBadArgumentValue(std::string_view inToken, int inIndex, const SignalInfo& inSlot,
                                          std::string_view inTypeWord, std::string_view inError)
{
    CLog::GetInstance().LogConcat(kDescription, CLog::kError, "Bad value '", inToken, "' for argument ", inIndex,
                                  " of slot ", inSlot.name, ". Expected a ", inTypeWord, ".\n(exception: ", inError,
                                  ")");
}

void SignalConnector::LogUnquotedStringArgument(std::string_view inToken, int inIndex, const SignalInfo& inSlot)
{
    CLog::GetInstance().LogConcat(kDescription, CLog::kError, "Bad value ", inToken, " for argument ", inIndex,
                                  " of slot ", inSlot.name,
                                  ": Strings need to be between single quotes ' or back quotes `.");
}

void SignalConnector::LogUnknownSignalType()
{
    VELMORA_SIGNALS_LOG_AT(kDescription, CLog::kError, "CallWithSignature", "This signal type does not exist");
}

#undef VELMORA_SIGNALS_LOG_AT

} // namespace Velmora::DeclarativeUI
