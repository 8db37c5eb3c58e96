#include "VST3/NKSHostNotifier.h"

#include <array>
#include <cstring>
#include <iostream>

namespace Velmora {

namespace {

constexpr uint32_t kFamilyNI = 0x4E49u;
constexpr uint32_t kFamilyNi = 0x4E69u;
constexpr uint32_t kFamilyni = 0x6E69u;

template <class T> bool WriteTo(void* outData, T inValue) noexcept
{
    if (outData == nullptr)
        return false;
    std::memcpy(outData, &inValue, sizeof(T));
    return true;
}

// The "Ni" answers: a 64-bit size, then a flag byte.
void WriteSizeAndFlag(void* outData, uint64_t inSize, uint8_t inFlag) noexcept
{
    if (outData == nullptr)
        return;
    std::memcpy(outData, &inSize, sizeof(inSize));
    std::memcpy(static_cast<uint8_t*>(outData) + sizeof(inSize), &inFlag, sizeof(inFlag));
}

const char* ViewModeWord(int32_t inMode) noexcept
{
    switch (inMode)
    {
    case 1:
        return "big";
    case 2:
        return "compact";
    default:
        return "not embedded";
    }
}

} // namespace

bool NKSHostNotifier::SendCommand20(uint8_t inFirst, uint8_t inSecond)
{
    const std::array<uint8_t, 2> payload{inFirst, inSecond};
    return SendVendorSpecific(20, payload.data(), payload.size());
}

bool NKSHostNotifier::SendCommand19(uint8_t inFirst, uint8_t inSecond)
{
    const std::array<uint8_t, 2> payload{inFirst, inSecond};
    return SendVendorSpecific(19, payload.data(), payload.size());
}

bool NKSHostNotifier::SendCommand22(uint8_t inValue)
{
    return SendVendorSpecific(22, &inValue, 1);
}

bool NKSHostNotifier::Vst2HostTakesVendorMessages() const
{
    if (mHostCallback == nullptr || mEffect == nullptr)
        return false;
    return mHostCallback(mEffect, kVst2CanDoOpcode, 0, 0, const_cast<char*>(kVst2CanDo), 0.0f) > 0;
}

bool NKSHostNotifier::SendVendorSpecific(uint16_t inOpcode, const void* inPayload, size_t inSize)
{
    const uint32_t index = kMessageFamily | inOpcode;
    void* payload = const_cast<void*>(inPayload);
    if (mHostInterface != nullptr)
        return mHostInterface->vendorSpecific(static_cast<Steinberg::int32>(index),
                                              static_cast<Steinberg::int64>(inSize), payload, 0.0f) != 0;
    if (!Vst2HostTakesVendorMessages())
        return false;
    return mHostCallback(mEffect, kVst2VendorSpecificOpcode, static_cast<int32_t>(index), static_cast<intptr_t>(inSize),
                         payload, 0.0f) == 1;
}

bool NKSHostNotifier::HandleVendorSpecific(uint32_t inRequest, uint64_t inSize, void* inData)
{
    const uint32_t family = inRequest >> 16;
    const uint32_t command = inRequest & 0xFFFFu;
    if (family == kFamilyNI)
    {
        switch (command)
        {
        case 12:
            return WriteTo<int32_t>(inData, 3);
        case 13:
            return WriteTo<int32_t>(inData, 0);
        case 28:
            return WriteTo<uint8_t>(inData, 1);
        case 32:
            return WriteTo<int64_t>(inData, 2);
        default:
            return false;
        }
    }
    if (family == kFamilyNi)
    {
        switch (command)
        {
        case 12:
            WriteSizeAndFlag(inData, 4, 0);
            return true;
        case 13:
            WriteSizeAndFlag(inData, 4, 1);
            return true;
        case 22:
        case 28:
            WriteSizeAndFlag(inData, 1, 0);
            return true;
        case 32:
            WriteSizeAndFlag(inData, 8, 1);
            return true;
        default:
            return false;
        }
    }
    if (family == kFamilyni)
    {
        if (command == 13)
        {
            if (inData == nullptr || inSize != 4)
                return false;
            int32_t mode = 0;
            std::memcpy(&mode, inData, sizeof(mode));
            std::cout << "Set the plugin to " << ViewModeWord(mode) << " view" << std::endl;
            mViewChanged = 1;
            return true;
        }
        if (command == 32)
        {
            if (inData == nullptr || inSize != 8)
                return false;
            uint64_t version = 0;
            std::memcpy(&version, inData, sizeof(version));
            std::cout << "Current host version is: " << version << std::endl;
            return true;
        }
    }
    return false;
}

} // namespace Velmora
