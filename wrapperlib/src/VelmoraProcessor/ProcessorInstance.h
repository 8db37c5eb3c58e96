#pragma once

#include "VelmoraProcessor/PlugInHandler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Velmora::WrapperLib {

// One engine as the engine host keeps it, in a slot record or in the cache. Moved, never copied:
// the moved-from record is left empty. Destroying a record destroys its handler, which
// terminates and releases the engine.
struct ProcessorInstance
{
    std::unique_ptr<PlugInHandler> mHandler; // null: no engine
    int32_t mProcessorId = -1;               // -1: none
    bool mBindingPending = true;             // cleared once the slot's parameters are bound to it
    float mSampleRate = 0.0f;                // last given to the engine; 0: not set up
    std::optional<int32_t> mHostBlockSize;   // last fixed host block size given; none: not given

    ProcessorInstance() = default;
    ProcessorInstance(const ProcessorInstance&) = delete;
    ProcessorInstance& operator=(const ProcessorInstance&) = delete;

    ProcessorInstance(ProcessorInstance&& ioOther) noexcept
        : mHandler(std::move(ioOther.mHandler)),
          mProcessorId(ioOther.mProcessorId),
          mBindingPending(ioOther.mBindingPending),
          mSampleRate(ioOther.mSampleRate),
          mHostBlockSize(ioOther.mHostBlockSize)
    {
        ioOther.ForgetEngine();
    }

    ProcessorInstance& operator=(ProcessorInstance&& ioOther) noexcept
    {
        if (this != &ioOther)
        {
            mHandler = std::move(ioOther.mHandler);
            mProcessorId = ioOther.mProcessorId;
            mBindingPending = ioOther.mBindingPending;
            mSampleRate = ioOther.mSampleRate;
            mHostBlockSize = ioOther.mHostBlockSize;
            ioOther.ForgetEngine();
        }
        return *this;
    }

    bool HasEngine() const noexcept { return mHandler != nullptr; }

    // Destroys the engine and empties the record: {null, -1, binding pending, 0, none}.
    void Clear() noexcept
    {
        mHandler.reset();
        ForgetEngine();
    }

private:
    void ForgetEngine() noexcept
    {
        mProcessorId = -1;
        mBindingPending = true;
        mSampleRate = 0.0f;
        mHostBlockSize.reset();
    }
};

} // namespace Velmora::WrapperLib
