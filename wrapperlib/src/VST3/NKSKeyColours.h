#pragma once

#include "Params/ParamId.h"

#include <memory>

namespace Velmora::WrapperLib {

class BaseController;
class NKSColourTimer;

// The key colours of an NKS-aware host's keyboard display, sent through the controller's NKS host
// notifier from the reserved parameters of slot 0 that decide them, and the one-shot timer that
// sends them all once the editor exists (message thread).
class NKSKeyColours
{
public:
    // For Update: every rule's parameters, as after the editor's creation.
    static constexpr ParamId kAll = kNoParamId;

    explicit NKSKeyColours(BaseController& ioController);
    ~NKSKeyColours();
    NKSKeyColours(const NKSKeyColours&) = delete;
    NKSKeyColours& operator=(const NKSKeyColours&) = delete;

    // Sends the key colours that the changed reserved parameter decides (opcode 20 per key).
    void Update(ParamId inId);
    // Every key colour, 500 ms later, for a host that takes vendor-specific messages.
    void StartTimer();
    bool IsTimerRunning() const;
    // Termination: an update still waiting would read the tables just emptied.
    void StopTimer();

private:
    BaseController& mController;
    std::unique_ptr<NKSColourTimer> mTimer;
};

} // namespace Velmora::WrapperLib
