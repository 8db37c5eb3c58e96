#pragma once

// The four item signals a browser and a dispatcher offer by name, each made when first asked for.

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

struct MCBItemSignals
{
    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    // Null for any other name.
    std::unique_ptr<TextSignal>* Find(const std::string& inName)
    {
        if (inName == "ItemNameChanged")
            return &mItemNameChanged;
        if (inName == "ParentItemNameChanged")
            return &mParentItemNameChanged;
        if (inName == "FirstColumnItemNameChanged")
            return &mFirstColumnItemNameChanged;
        if (inName == "ItemPathChanged")
            return &mItemPathChanged;
        return nullptr;
    }

    // The signal of that name, made when first asked for: the registry keeps the object it was given,
    // so a signal asked for again stays the same. Null for any other name.
    TextSignal* Obtain(const std::string& inName)
    {
        auto* signal = Find(inName);
        if (signal == nullptr)
            return nullptr;
        if (*signal == nullptr)
            *signal = std::make_unique<TextSignal>();
        return signal->get();
    }

    std::unique_ptr<TextSignal> mItemNameChanged;
    std::unique_ptr<TextSignal> mParentItemNameChanged;
    std::unique_ptr<TextSignal> mFirstColumnItemNameChanged;
    std::unique_ptr<TextSignal> mItemPathChanged;
};

} // namespace Velmora::JuceVelmoraLib
