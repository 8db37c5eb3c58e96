#pragma once

#include "Params/ParamId.h"

#include <cstdint>
#include <optional>

namespace Velmora::WrapperLib {

class BaseController;
class ParamInterface;
class ParamValue;

// The controller's value path: every parameter change, from the host, the editor, MIDI, macros,
// actions or the engine, is checked, stored, announced and forwarded here, on the message thread
// (a change from another thread is posted there first). The path keeps the host-family and phase
// flags its checks read; everything else is reached through the controller's public face.
class ParamValuePath
{
public:
    explicit ParamValuePath(BaseController& ioController) noexcept : mController(ioController) {}
    ParamValuePath(const ParamValuePath&) = delete;
    ParamValuePath& operator=(const ParamValuePath&) = delete;

    // The body of the controller's two setters: posted as message kind 0 or 1 off the message
    // thread; with inIfChanged, a value of the other sort is refused and the current value changes
    // nothing.
    bool SetLive(uint32_t inSource, uint32_t inId, ParamValue& ioValue, bool inIfChanged);
    // The message-thread body: checks kind and size, records undo, marks the preset modified,
    // stores and notifies, and forwards to the host (slot 0's host parameters) or the engine queue,
    // each step as the change source asks. False for a null parameter, a refused value or source 6.
    bool ApplyParamValue(uint32_t inSource, ParamId inId, const ParamValue& inValue, ParamInterface* ioParam,
                         uint32_t inSlot);
    // Whether the slot's engine takes parameter values: the engine host holds one in the slot and the
    // slot's parameters are bound to it. True without an engine host (the push reports that).
    bool SlotEngineTakesParameters(uint32_t inSlot) const;

    // The host parameter being applied from the host right now (-1: none).
    int32_t GetParamIdAutomation() const noexcept { return mParamIdAutomation; }
    int32_t GetHostFamily() const noexcept { return mHostFamily; }
    void SetHostFamily(int32_t inFamily) noexcept { mHostFamily = inFamily; }
    // Raised while initialize reloads slot 0's mappings: the values that reload writes reach
    // neither the host nor the engines (unless always forwarded), and make no undo step.
    bool IsInitialisingState() const noexcept { return mInitialisingState; }
    bool& InitialisingState() noexcept { return mInitialisingState; }
    // Raised while the engine streams' ring addresses are written: stream parameters take a value
    // from nothing else.
    bool& BindingStreams() noexcept { return mBindingStreams; }

private:
    BaseController& mController;
    int32_t mPerformEditParamId = -1;
    int32_t mParamIdAutomation = -1;
    int32_t mHostFamily = 0;
    bool mInitialisingState = false;
    bool mBindingStreams = false;
};

} // namespace Velmora::WrapperLib
