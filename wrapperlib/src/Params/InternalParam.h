#pragma once

#include "Params/BaseParameter.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace Velmora::WrapperLib {

// A parameter that the host does not see. It starts as the float 0; the builder then gives it the
// descriptor's default value.
class InternalParam final : public BaseParameter
{
public:
    InternalParam(ParamId inId, ParamName inDisplayName, bool inHasItems, const ItemList* inItems, ParamUnit inUnit,
                  float inDefault, ParamListenerRegistry& ioRegistry);

    // The value for the audio thread, which reads it while the message thread may store another: a
    // copy kept in one atomic word. None for a data value.
    std::optional<float> GetFloatForAudio() const noexcept;

    // Keeps the audio thread's copy current.
    void OnValueSet(const ParamValue& inValue, ParamChangeSource inSource) override;

private:
    static constexpr uint64_t kHoldsFloat = uint64_t{1} << 32;
    // kHoldsFloat and the float's bits, or 0 for a data value.
    std::atomic<uint64_t> mAudioValue;
};

} // namespace Velmora::WrapperLib
