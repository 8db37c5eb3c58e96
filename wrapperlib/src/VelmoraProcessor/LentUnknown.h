#pragma once

// FUnknown for objects whose owner lends them for a call (the wrapper's event lists, a test's host
// data): no other interface is answered and nothing is reference counted, so no call can delete
// them.

#include <pluginterfaces/base/funknown.h>

#define VELMORA_LENT_FUNKNOWN                                                                                          \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** outObject) override                     \
    {                                                                                                                  \
        *outObject = nullptr;                                                                                          \
        return Steinberg::kNoInterface;                                                                                \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API addRef() override                                                                     \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API release() override                                                                    \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }
