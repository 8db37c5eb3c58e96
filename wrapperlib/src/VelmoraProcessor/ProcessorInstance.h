#pragma once

#include "VelmoraProcessor/PlugInHandler.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace Velmora::WrapperLib {

// A record's engine handler, owned as by a unique pointer, which also tells any thread without a
// lock whether there is one: the audio thread leaves the lock word of a slot that has none alone.
// Every change publishes the new presence, with release, after the pointer changed.
class EngineHandlerPtr
{
public:
    EngineHandlerPtr() noexcept = default;
    EngineHandlerPtr(EngineHandlerPtr&& ioOther) noexcept : mHandler(std::move(ioOther.mHandler))
    {
        Publish();
        ioOther.Publish();
    }
    EngineHandlerPtr& operator=(EngineHandlerPtr&& ioOther) noexcept
    {
        if (this != &ioOther)
        {
            mHandler = std::move(ioOther.mHandler);
            Publish();
            ioOther.Publish();
        }
        return *this;
    }
    EngineHandlerPtr& operator=(std::unique_ptr<PlugInHandler> inHandler) noexcept
    {
        mHandler = std::move(inHandler);
        Publish();
        return *this;
    }
    EngineHandlerPtr(const EngineHandlerPtr&) = delete;
    EngineHandlerPtr& operator=(const EngineHandlerPtr&) = delete;

    void reset() noexcept
    {
        mHandler.reset();
        Publish();
    }
    PlugInHandler* get() const noexcept { return mHandler.get(); }
    PlugInHandler* operator->() const noexcept { return mHandler.get(); }
    PlugInHandler& operator*() const noexcept { return *mHandler; }
    explicit operator bool() const noexcept { return mHandler != nullptr; }
    friend bool operator==(const EngineHandlerPtr& inPtr, std::nullptr_t) noexcept { return inPtr.mHandler == nullptr; }
    friend bool operator!=(const EngineHandlerPtr& inPtr, std::nullptr_t) noexcept { return inPtr.mHandler != nullptr; }

    // Any thread: whether the record had a handler when last changed. Only the record's lock makes
    // the handler safe to use: a thread that finds one present still takes the lock, one that finds
    // none touches nothing of the record.
    bool IsPresent() const noexcept { return mPresent.load(std::memory_order_acquire); }

private:
    void Publish() noexcept { mPresent.store(mHandler != nullptr, std::memory_order_release); }

    std::unique_ptr<PlugInHandler> mHandler;
    std::atomic<bool> mPresent{false};
};

// One engine as the engine host keeps it, in a slot record or in the cache. Moved, never copied:
// the moved-from record is left empty. Destroying a record destroys its handler, which
// terminates and releases the engine.
struct ProcessorInstance
{
    EngineHandlerPtr mHandler;             // null: no engine
    int32_t mProcessorId = -1;             // -1: none
    bool mBindingPending = true;           // cleared once the slot's parameters are bound to it
    float mSampleRate = 0.0f;              // last given to the engine; 0: not set up
    std::optional<int32_t> mHostBlockSize; // last fixed host block size given; none: not given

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
