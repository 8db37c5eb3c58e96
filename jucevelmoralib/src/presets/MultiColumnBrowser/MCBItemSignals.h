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

struct MCBItemSignals
{
    using TextSignal = boost::signals2::signal<void(const std::string&)>;
    using SignalMember = std::unique_ptr<TextSignal> MCBItemSignals::*;

    std::unique_ptr<TextSignal> mItemNameChangedSignal;
    std::unique_ptr<TextSignal> mParentItemNameChangedSignal;
    std::unique_ptr<TextSignal> mFirstColumnItemNameChangedSignal;
    std::unique_ptr<TextSignal> mItemPathChangedSignal;

    static constexpr std::array<std::pair<std::string_view, SignalMember>, 4> kSignals{{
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

    // The signal of that name, made when first asked for: the registry keeps the object it was given,
    // so a signal asked for again stays the same. Null for any other name.
    TextSignal* Obtain(const std::string& inName)
    {
        for (const auto& [name, member] : kSignals)
            if (name == inName)
            {
                if (this->*member == nullptr)
                    this->*member = std::make_unique<TextSignal>();
                return (this->*member).get();
            }
        return nullptr;
    }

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
