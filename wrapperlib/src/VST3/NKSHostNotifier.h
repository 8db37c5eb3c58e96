#pragma once

#include <pluginterfaces/base/funknown.h>

#include <cstdint>

namespace Velmora {

// Sends vendor-specific messages to an NKS-aware host and answers its requests. Until that support
// exists it only keeps what it is given: the VST2 wrapper's effect object and host callback (both
// null unless the VST2 wrapper hosts the controller), the host's NKS interface, and the view-change
// flag that the editor reads and clears.
class NKSHostNotifier
{
public:
    // The VST2 host callback: effect, opcode, index, value, pointer, option.
    using HostCallback = intptr_t (*)(void* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                                      void* inPointer, float inOption);

    void SetVst2Host(void* inEffect, HostCallback inCallback) noexcept
    {
        mEffect = inEffect;
        mHostCallback = inCallback;
    }
    void* GetVst2Effect() const noexcept { return mEffect; }
    HostCallback GetVst2HostCallback() const noexcept { return mHostCallback; }

    // Not owned: the controller holds the reference.
    void SetHostInterface(Steinberg::FUnknown* inInterface) noexcept { mHostInterface = inInterface; }
    Steinberg::FUnknown* GetHostInterface() const noexcept { return mHostInterface; }

    bool IsViewChanged() const noexcept { return mViewChanged != 0; }
    void SetViewChanged(bool inChanged) noexcept { mViewChanged = inChanged ? 1 : 0; }

    // A request from the host; true when recognised (none is, yet).
    bool HandleVendorSpecific(uint32_t /*inRequest*/, uint64_t /*inSize*/, void* /*inData*/) noexcept
    {
        return false;
    }

private:
    void* mEffect = nullptr;
    HostCallback mHostCallback = nullptr;
    Steinberg::FUnknown* mHostInterface = nullptr;
    uint8_t mViewChanged = 0;
};

} // namespace Velmora
