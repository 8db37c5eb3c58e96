#pragma once

#include "Params/ParamDescriptor.h"
#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Velmora::WrapperLib {

class PlugInHandler;

// A slot's bulk update written down as the engine's calls, in their order: "PresetLoading" 1, the
// all-sounds-off pulse when the sounds stop, the data, the floats, "PresetLoading" 0, a reset of
// the gathered engine block and one engine block whose sound is dropped, so that the engine takes
// the values in at once. Written on the message thread, with every allocation it needs; run by the
// thread that holds the slot's process lock, the audio thread included: the run calls nothing but
// the engine (whose parameter calls the audio path makes on every block) and allocates, locks and
// logs nothing.
struct EngineUpdate
{
    struct Data
    {
        uint32_t mEngineId = 0;
        std::vector<std::byte> mBytes;
    };
    // A float goes through its descriptor, which says which of a handler's engines take it.
    struct Value
    {
        const ParamDescriptor* mDesc = nullptr;
        float mValue = 0.0f;
    };

    // The engine it was written for; the run gives it to no other.
    PlugInHandler* mHandler = nullptr;
    // Bound for this engine: a copy of the parameter's descriptor.
    std::optional<ParamDescriptor> mPresetLoading;
    // Pulsed first when the update stops the sounds.
    const ParamDescriptor* mAllSoundsOff = nullptr;
    std::vector<Data> mData;
    std::vector<Value> mValues;
    // The dropped block's record and channels (inputs, outputs, feedback streams).
    std::unique_ptr<Processor::ProcessDataWithBuffers> mBlock;
    std::array<std::vector<std::vector<float>>, 3> mChannels;
    std::array<std::vector<float*>, 3> mPointers;

    // "PresetLoading" 1 and the pulse.
    void RunOpening() const noexcept;
    // The data, then the floats.
    void RunValues() const noexcept;
    // "PresetLoading" 0, the reset and the dropped block.
    void RunClosing() noexcept;
    void Run() noexcept
    {
        RunOpening();
        RunValues();
        RunClosing();
    }
    // The dropped block's record for the handler's engine, at the rate given (message thread).
    void PrepareBlock(float inSampleRate);
};

} // namespace Velmora::WrapperLib
