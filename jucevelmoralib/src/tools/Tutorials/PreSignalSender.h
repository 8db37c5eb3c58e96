#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::Tutorials {

// Sends a step's slot calls as one-shot signals: an internal signal of the slot's signature is made on
// first use, connected to the destination's slot by name, emitted once and disconnected again.
class PreSignalSender : public DeclarativeUI::Signals
{
public:
    static constexpr std::string_view kSignalPrefix = "__Internal_PreAction";

    PreSignalSender();
    ~PreSignalSender() override;

    // The registry's creation hook: true when the name is one of the internal signals.
    bool CreateMissingSignal(const std::string& inName);
    bool RegisterSignalImpl(const std::string& inName) override { return CreateMissingSignal(inName); }

    // Sends them in order and stops at the first that fails (logged); true when all were sent.
    bool SendPreSignal(const std::vector<TutoPreSignal>& inSignals, const DeclarativeUI::BasicShared& inShared);

private:
    bool SendOne(const TutoPreSignal& inSignal, const DeclarativeUI::BasicShared& inShared);

    // One per supported slot kind, in the order of the kinds' table.
    std::vector<std::shared_ptr<void>> mPreActionSignals;
};

} // namespace Velmora::Tutorials
