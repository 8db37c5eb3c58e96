#pragma once

// The four item signals a browser and a dispatcher offer by name, each made when first asked for.

#include <boost/signals2/signal.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Velmora::JuceVelmoraLib {

// The four item signals on an object that holds each as a member of its own name: the table gives
// each signal's name and member.
template <class Owner> struct MCBItemSignalTable
{
    using TextSignal = boost::signals2::signal<void(const std::string&)>;
    using Member = std::unique_ptr<TextSignal> Owner::*;
    using Entries = std::array<std::pair<std::string_view, Member>, 4>;

    // The signal of that name, made when first asked for: the registry keeps the object it was given,
    // so a signal asked for again stays the same. Null for any other name.
    static TextSignal* Obtain(Owner& ioOwner, const Entries& inEntries, const std::string& inName)
    {
        for (const auto& [name, member] : inEntries)
            if (name == inName)
            {
                if (ioOwner.*member == nullptr)
                    ioOwner.*member = std::make_unique<TextSignal>();
                return (ioOwner.*member).get();
            }
        return nullptr;
    }

    // Emits the signal of that name when it was made; false for a name that is none of the four.
    static bool Emit(const Owner& inOwner, const Entries& inEntries, const std::string& inName,
                     const std::string& inText)
    {
        for (const auto& [name, member] : inEntries)
            if (name == inName)
            {
                if (inOwner.*member != nullptr)
                    (*(inOwner.*member))(inText);
                return true;
            }
        return false;
    }
};

// A browser's item signals, and the emitters by name through which it sends them.
struct MCBItemSignals
{
    using Table = MCBItemSignalTable<MCBItemSignals>;
    using TextSignal = Table::TextSignal;

    std::unique_ptr<TextSignal> mItemNameChangedSignal;
    std::unique_ptr<TextSignal> mParentItemNameChangedSignal;
    std::unique_ptr<TextSignal> mFirstColumnItemNameChangedSignal;
    std::unique_ptr<TextSignal> mItemPathChangedSignal;

    static constexpr Table::Entries kSignals{{
        {"FirstColumnItemNameChanged", &MCBItemSignals::mFirstColumnItemNameChangedSignal},
        {"ParentItemNameChanged", &MCBItemSignals::mParentItemNameChangedSignal},
        {"ItemNameChanged", &MCBItemSignals::mItemNameChangedSignal},
        {"ItemPathChanged", &MCBItemSignals::mItemPathChangedSignal},
    }};

    MCBItemSignals()
    {
        for (const auto& entry : kSignals)
            mSignalEmitters.emplace(std::string(entry.first),
                                    [this, member = entry.second](const std::string& inText)
                                    {
                                        if (this->*member != nullptr)
                                            (*(this->*member))(inText);
                                    });
    }
    // The emitters hold this object's address.
    MCBItemSignals(const MCBItemSignals&) = delete;
    MCBItemSignals& operator=(const MCBItemSignals&) = delete;

    TextSignal* Obtain(const std::string& inName) { return Table::Obtain(*this, kSignals, inName); }

    // Emits the signal of that name when it was made; false for a name that is none of the four.
    bool Emit(const std::string& inName, const std::string& inText) const
    {
        const auto emitter = mSignalEmitters.find(inName);
        if (emitter == mSignalEmitters.end())
            return false;
        emitter->second(inText);
        return true;
    }

    std::unordered_map<std::string, std::function<void(const std::string&)>> mSignalEmitters;
};

} // namespace Velmora::JuceVelmoraLib
