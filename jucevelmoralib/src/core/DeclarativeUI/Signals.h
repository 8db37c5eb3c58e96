#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/GuardedCall.h"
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
//
// Every slot runs inside the object's guard (Guarded): it is called from signal emissions, toolkit
// callbacks and timers, where an exception would cut off the other slots of the emission or end the
// host. A failure is logged once per slot and reason and goes no further. The object's paint and
// mouse bodies run inside the same guard.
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
        AddSlot(inName, inType, boost::any(GuardSlot(inName, std::move(inSlot))));
    }
    // The form that names the owner; the owner's name is not used.
    template <UsableSignature Signature>
    void RegisterSlot(std::string_view inName, SignalType inType, std::function<Signature> inSlot,
                      std::string_view /*inOwnerName*/)
    {
        RegisterSlot(inName, inType, std::move(inSlot));
    }

    bool GetSlot(const std::string& inName, SignalInfo& outInfo);
    SignalType GetSlotType(const std::string& inName);

    // Runs one of this object's bodies (inWhat: "slot <name>", "paint", "mouseDown" ...): a failure
    // is logged as "<owner>: <what> failed: <reason>", the same failure of the same body once, and
    // goes no further. False when the body threw.
    template <class Body> bool Guarded(std::string_view inWhat, Body&& inBody)
    {
        return GuardedCallOnce(
            mGuardLog, inWhat, [this] { return GuardOwnerName(); }, std::forward<Body>(inBody));
    }

    // The owner the guard's log lines name: by default the object's class.
    virtual std::string GuardOwnerName() const;

private:
    friend class Signals;

    template <class... Args>
    std::function<void(Args...)> GuardSlot(std::string_view inName, std::function<void(Args...)> inSlot)
    {
        if (!inSlot)
            return inSlot;
        return [this, what = "slot " + std::string(inName), slot = std::move(inSlot)](Args... inArgs)
        { Guarded(what, [&] { slot(std::forward<Args>(inArgs)...); }); };
    }

    void AddSlot(std::string_view inName, SignalType inType, boost::any inValue);

    SignalsDetail::Table mSlots;
    // The sources whose connection stores hold entries naming this registry, with how many.
    std::map<Signals*, size_t, std::less<>> mSources;
    GuardLog mGuardLog;
};

} // namespace Velmora::DeclarativeUI
