#pragma once

#include "Params/ParamId.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Velmora::WrapperLib {

// Engine parameter id -> slot-local parameter id of one instrument.
//
// Binding (message thread of any instance) writes it while the audio thread of another instance
// translates engine output with it, so look-ups take no lock and allocate nothing: an open-addressing
// table of atomic words, at most half full. Writers are serialised; growing publishes a larger copy
// and keeps the old tables alive until the index dies, so a reader never sees freed memory.
class EngineIdIndex
{
public:
    EngineIdIndex() = default;
    EngineIdIndex(const EngineIdIndex&) = delete;
    EngineIdIndex& operator=(const EngineIdIndex&) = delete;

    // Enters or replaces the entry of inEngineId. May allocate.
    void Set(int32_t inEngineId, ParamId inLocalId);
    // Any thread; never blocks or allocates.
    std::optional<ParamId> Find(int32_t inEngineId) const noexcept;

private:
    struct Table
    {
        explicit Table(size_t inCapacity);
        size_t mMask;
        size_t mUsed = 0;
        std::unique_ptr<std::atomic<uint64_t>[]> mSlots;
    };

    static constexpr uint64_t kEmpty = ~0ull;
    static uint64_t Pack(int32_t inEngineId, ParamId inLocalId) noexcept;
    static size_t Home(int32_t inEngineId, size_t inMask) noexcept;
    static void Insert(Table& ioTable, uint64_t inEntry) noexcept;

    std::mutex mWriteMutex;
    std::vector<std::unique_ptr<Table>> mTables; // every generation, the newest last
    std::atomic<const Table*> mCurrent{nullptr};
};

} // namespace Velmora::WrapperLib
