#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/SignalConnector.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace Velmora::DeclarativeUI {

namespace SignalsDetail {

// Looked up by a view of the name, without copying it.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view inName) const noexcept { return std::hash<std::string_view>{}(inName); }
};
using Table = std::unordered_map<std::string, SignalInfo, NameHash, std::equal_to<>>;

} // namespace SignalsDetail

// The registry of an object's named signals. Each entry points to a boost::signals2::signal that the
// object owns and keeps alive as long as the registration; the registry never deletes it. Entries are
// registered eagerly, or on demand by an override of RegisterSignalImpl that a look-up of an unknown
// name calls once. The first registration of a name wins.
//
// The registry also keeps the connections made from its signals (see SignalConnector). A destination
// that is destroyed disconnects and erases the entries that reach it (Slots' destructor); destroying
// this registry drops its entries from the destinations' records, so that neither side keeps a
// pointer to the other once it is gone.
class Signals
{
public:
    // (source, signal name, destination, slot name); the source is always the owning registry and the
    // slot is named without its argument list.
    using ConnectionKey = std::tuple<Signals*, std::string, Slots*, std::string>;
    struct ConnectionKeyLess
    {
        bool operator()(const ConnectionKey& inA, const ConnectionKey& inB) const noexcept;
    };
    // A plain handle per key: it neither keeps the connection alive nor ends it when dropped.
    using ConnectionStore = std::map<ConnectionKey, boost::signals2::connection, ConnectionKeyLess>;

    Signals();
    virtual ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Creates and registers the named signal when this object knows the name; the base knows none.
    virtual bool RegisterSignalImpl(const std::string& inName);

    // A second registration of a name keeps the first entry and logs a warning. inType must be the
    // kind of the signal's signature.
    template <UsableSignature Signature>
    void RegisterSignal(std::string_view inName, SignalType inType, boost::signals2::signal<Signature>* inSignal)
    {
        AddSignal(inName, inType, boost::any(inSignal));
    }

    // Copies the entry out, creating it through the hook when it is unknown; false (logged) when it
    // cannot be found. outInfo is left as it was on failure.
    bool GetSignal(const std::string& inName, SignalInfo& outInfo);
    // Throws a CException when the signal cannot be found.
    SignalType GetSignalType(const std::string& inName);

    // The connections made from this object's signals (mConnections): an owner that tears down part of
    // a tree reads it to find what to disconnect by name.
    const ConnectionStore& GetConnections() const noexcept { return mConnections; }

private:
    friend class SignalConnector;
    friend class Slots;

    void AddSignal(std::string_view inName, SignalType inType, boost::any inValue);
    boost::signals2::connection& FindOrAddConnection(const std::string& inSignalName, Slots& ioDestination,
                                                     const std::string& inSlotName);
    void EraseConnection(ConnectionStore::iterator inEntry) noexcept;
    // Disconnects and forgets every connection to a destination that is being destroyed.
    void DropConnectionsTo(const Slots& inDestination) noexcept;

    SignalsDetail::Table mSignals;
    ConnectionStore mConnections;
};

// The registry of an object's named slots: each entry holds a std::function of the slot's signature
// (possibly empty; connecting refuses it). Filled like Signals, with the hook RegisterSlotImpl.
class Slots
{
public:
    Slots();
    virtual ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    virtual bool RegisterSlotImpl(const std::string& inName);

    // A second registration of a name keeps the first entry and logs a warning. inType must be the
    // kind of the callable's signature.
    template <UsableSignature Signature>
    void RegisterSlot(std::string_view inName, SignalType inType, std::function<Signature> inSlot)
    {
        AddSlot(inName, inType, boost::any(std::move(inSlot)));
    }
    // The form that names the owner; the owner's name is not used.
    template <UsableSignature Signature>
    void RegisterSlot(std::string_view inName, SignalType inType, std::function<Signature> inSlot,
                      std::string_view /*inOwnerName*/)
    {
        AddSlot(inName, inType, boost::any(std::move(inSlot)));
    }

    bool GetSlot(const std::string& inName, SignalInfo& outInfo);
    SignalType GetSlotType(const std::string& inName);

private:
    friend class Signals;

    void AddSlot(std::string_view inName, SignalType inType, boost::any inValue);

    SignalsDetail::Table mSlots;
    // The sources whose connection stores hold entries naming this registry, with how many.
    std::map<Signals*, size_t, std::less<>> mSources;
};

} // namespace Velmora::DeclarativeUI
