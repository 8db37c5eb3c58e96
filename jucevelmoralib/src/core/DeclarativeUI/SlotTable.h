#pragma once

// An object's fixed slots and signals as constant tables of rows (name, member) instead of lambdas
// registered one by one in its constructor. The kind of each row is read from its member's type, so a
// row cannot register a member under a kind it does not have, and a member whose signature is not
// usable does not compile. A class declares its table as a private static member (`static const
// SlotRow<X> kSlots[];`) so that the rows may name private members, and defines it `const` in its source
// before the function that registers it, where the array's size is known. Not `constinit`: a row naming
// a member of a base that sits at an offset converts its pointer at run time under GCC; tables are read
// only by constructors, after every static initialiser has run.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"

#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Velmora::DeclarativeUI {

namespace SlotTableDetail {

template <class Owner, class Signature> struct MemberFunction;
template <class Owner, class... Args> struct MemberFunction<Owner, void(Args...)>
{
    using Type = void (Owner::*)(Args...);
};

// One alternative per usable signature, in the order of their kinds: the index is the kind.
template <class Owner, class List> struct MemberFunctions;
template <class Owner, class... Signatures> struct MemberFunctions<Owner, SignatureList<Signatures...>>
{
    using Type = std::variant<typename MemberFunction<Owner, Signatures>::Type...>;
};

template <class Owner, class List> struct MemberSignals;
template <class Owner, class... Signatures> struct MemberSignals<Owner, SignatureList<Signatures...>>
{
    using Type = std::variant<boost::signals2::signal<Signatures> Owner::*...>;
};

} // namespace SlotTableDetail

// A slot named mName that calls a member function of the object registering it. A member of a base
// class may be named; its signature must be one of the usable ones exactly (strings by const
// reference).
template <class Owner> struct SlotRow
{
    template <class Base, class... Args>
    requires std::is_base_of_v<Base, Owner> && UsableSignature<void(Args...)>
    constexpr SlotRow(std::string_view inName, void (Base::*inMember)(Args...)) noexcept
        : mName(inName), mMember(static_cast<void (Owner::*)(Args...)>(inMember))
    {
    }

    constexpr SignalType Type() const noexcept { return static_cast<SignalType>(mMember.index()); }

    std::string_view mName;
    typename SlotTableDetail::MemberFunctions<Owner, UsableSignatures>::Type mMember;
};

// A signal named mName that is a boost::signals2::signal member of the object registering it.
template <class Owner> struct SignalRow
{
    template <class Base, class Signature>
    requires std::is_base_of_v<Base, Owner> && UsableSignature<Signature>
    constexpr SignalRow(std::string_view inName, boost::signals2::signal<Signature> Base::*inMember) noexcept
        : mName(inName), mMember(static_cast<boost::signals2::signal<Signature> Owner::*>(inMember))
    {
    }

    constexpr SignalType Type() const noexcept { return static_cast<SignalType>(mMember.index()); }

    std::string_view mName;
    typename SlotTableDetail::MemberSignals<Owner, UsableSignatures>::Type mMember;
};

template <class Owner> using SlotTable = std::span<const SlotRow<Owner>>;
template <class Owner> using SignalTable = std::span<const SignalRow<Owner>>;

// Registers one row on ioSlots, as RegisterSlot does (a name already registered keeps its entry); the
// slot calls the member on ioOwner, which must outlive the entry.
template <class Owner> void RegisterSlotRow(Slots& ioSlots, Owner& ioOwner, const SlotRow<Owner>& inRow)
{
    std::visit(
        [&]<class... Args>(void (Owner::*inMember)(Args...))
        {
            ioSlots.RegisterSlot<void(Args...)>(
                inRow.mName, inRow.Type(),
                std::function<void(Args...)>([&ioOwner, inMember](Args... inArgs) { (ioOwner.*inMember)(inArgs...); }));
        },
        inRow.mMember);
}

// Registers every row, in table order.
template <class Owner> void RegisterSlots(Slots& ioSlots, Owner& ioOwner, std::type_identity_t<SlotTable<Owner>> inRows)
{
    for (const SlotRow<Owner>& row : inRows)
        RegisterSlotRow(ioSlots, ioOwner, row);
}

template <class Owner> void RegisterSlots(Owner& ioOwner, std::type_identity_t<SlotTable<Owner>> inRows)
{
    RegisterSlots(static_cast<Slots&>(ioOwner), ioOwner, inRows);
}

// For a RegisterSlotImpl hook: registers the row named inName only; false when the table has none.
template <class Owner>
bool RegisterSlotNamed(Slots& ioSlots, Owner& ioOwner, std::type_identity_t<SlotTable<Owner>> inRows,
                       std::string_view inName)
{
    for (const SlotRow<Owner>& row : inRows)
        if (row.mName == inName)
        {
            RegisterSlotRow(ioSlots, ioOwner, row);
            return true;
        }
    return false;
}

template <class Owner>
bool RegisterSlotNamed(Owner& ioOwner, std::type_identity_t<SlotTable<Owner>> inRows, std::string_view inName)
{
    return RegisterSlotNamed(static_cast<Slots&>(ioOwner), ioOwner, inRows, inName);
}

template <class Owner> void RegisterSignals(Owner& ioOwner, std::type_identity_t<SignalTable<Owner>> inRows)
{
    for (const SignalRow<Owner>& row : inRows)
        std::visit([&](auto inMember)
                   { static_cast<Signals&>(ioOwner).RegisterSignal(row.mName, row.Type(), &(ioOwner.*inMember)); },
                   row.mMember);
}

} // namespace Velmora::DeclarativeUI
