#pragma once

#include "VST3/NKSInterfaces.h"

#include <cstddef>
#include <cstdint>

namespace Velmora {

// Sends vendor-specific messages to an NKS-aware host and answers its requests. The host is reached
// over its NKS interface in a VST3 host, or over the VST2 host callback when the VST2 wrapper hosts
// the controller; the editor reads and clears the view-change flag.
//
// No lock: the senders run on the message thread; requests come on whatever thread the host calls
// them on and touch only the caller's data and the one-byte flag.
class NKSHostNotifier
{
public:
    // The VST2 host callback: effect, opcode, index, value, pointer, option.
    using HostCallback = intptr_t (*)(void* inEffect, int32_t inOpcode, int32_t inIndex, intptr_t inValue,
                                      void* inPointer, float inOption);

    // Messages travel with "KI" in the upper 16 bits of the index.
    static constexpr uint32_t kMessageFamily = 0x4B490000u;
    static constexpr int32_t kVst2VendorSpecificOpcode = 35;
    static constexpr int32_t kVst2CanDoOpcode = 37;
    static constexpr const char* kVst2CanDo = "NIMKPIVendorSpecificCallbacks";

    NKSHostNotifier() = default;
    virtual ~NKSHostNotifier() = default;
    NKSHostNotifier(const NKSHostNotifier&) = delete;
    NKSHostNotifier& operator=(const NKSHostNotifier&) = delete;

    void SetVst2Host(void* inEffect, HostCallback inCallback) noexcept
    {
        mEffect = inEffect;
        mHostCallback = inCallback;
    }
    void* GetVst2Effect() const noexcept { return mEffect; }
    HostCallback GetVst2HostCallback() const noexcept { return mHostCallback; }

    // Not owned: the controller holds the reference.
    void SetHostInterface(Steinberg::FUnknown* inInterface) noexcept
    {
        mHostInterface = static_cast<nks::INKSHost*>(inInterface);
    }
    Steinberg::FUnknown* GetHostInterface() const noexcept { return mHostInterface; }

    bool IsViewChanged() const noexcept { return mViewChanged != 0; }
    void SetViewChanged(bool inChanged) noexcept { mViewChanged = inChanged ? 1 : 0; }

    // The VST2 wrapper's host answers the capability query for vendor-specific messages.
    bool Vst2HostTakesVendorMessages() const;

    // Opcodes 19 (a, b), 20 (a, b) and 22 (a).
    virtual bool SendCommand20(uint8_t inFirst, uint8_t inSecond);
    virtual bool SendCommand19(uint8_t inFirst, uint8_t inSecond);
    virtual bool SendCommand22(uint8_t inValue);
    // True when a host took the message; false without any NKS host path.
    virtual bool SendVendorSpecific(uint16_t inOpcode, const void* inPayload, size_t inSize);

    // A request from the host; true when recognised. Null data where the request writes or reads
    // is refused.
    bool HandleVendorSpecific(uint32_t inRequest, uint64_t inSize, void* inData);

private:
    void* mEffect = nullptr;
    HostCallback mHostCallback = nullptr;
    nks::INKSHost* mHostInterface = nullptr;
    uint8_t mViewChanged = 0;
};

} // namespace Velmora
