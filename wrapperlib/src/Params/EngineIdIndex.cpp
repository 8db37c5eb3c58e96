#include "Params/EngineIdIndex.h"

namespace Velmora::WrapperLib {

namespace {

constexpr size_t kFirstCapacity = 64;

uint32_t EngineIdOf(uint64_t inEntry) noexcept
{
    return static_cast<uint32_t>(inEntry >> 32);
}

} // namespace

EngineIdIndex::Table::Table(size_t inCapacity)
    : mMask(inCapacity - 1), mSlots(std::make_unique<std::atomic<uint64_t>[]>(inCapacity))
{
    for (size_t i = 0; i < inCapacity; ++i)
        mSlots[i].store(kEmpty, std::memory_order_relaxed);
}

// The local id is never kNoParamId, so no entry equals kEmpty.
uint64_t EngineIdIndex::Pack(int32_t inEngineId, ParamId inLocalId) noexcept
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(inEngineId)) << 32) | inLocalId;
}

size_t EngineIdIndex::Home(int32_t inEngineId, size_t inMask) noexcept
{
    // Fibonacci hashing spreads consecutive engine ids.
    const uint64_t mixed = static_cast<uint64_t>(static_cast<uint32_t>(inEngineId)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & inMask;
}

void EngineIdIndex::Insert(Table& ioTable, uint64_t inEntry) noexcept
{
    const uint32_t engineId = EngineIdOf(inEntry);
    for (size_t i = Home(static_cast<int32_t>(engineId), ioTable.mMask);; i = (i + 1) & ioTable.mMask)
    {
        const uint64_t current = ioTable.mSlots[i].load(std::memory_order_relaxed);
        if (current == kEmpty || EngineIdOf(current) == engineId)
        {
            if (current == kEmpty)
                ++ioTable.mUsed;
            ioTable.mSlots[i].store(inEntry, std::memory_order_release);
            return;
        }
    }
}

void EngineIdIndex::Set(int32_t inEngineId, ParamId inLocalId)
{
    std::lock_guard lock(mWriteMutex);
    Table* table = mTables.empty() ? nullptr : mTables.back().get();
    const size_t capacity = table != nullptr ? table->mMask + 1 : 0;
    if (table == nullptr || (table->mUsed + 1) * 2 > capacity)
    {
        auto grown = std::make_unique<Table>(capacity == 0 ? kFirstCapacity : capacity * 2);
        if (table != nullptr)
            for (size_t i = 0; i < capacity; ++i)
                if (const uint64_t entry = table->mSlots[i].load(std::memory_order_relaxed); entry != kEmpty)
                    Insert(*grown, entry);
        mTables.push_back(std::move(grown));
        table = mTables.back().get();
        Insert(*table, Pack(inEngineId, inLocalId));
        mCurrent.store(table, std::memory_order_release);
        return;
    }
    Insert(*table, Pack(inEngineId, inLocalId));
}

std::optional<ParamId> EngineIdIndex::Find(int32_t inEngineId) const noexcept
{
    const Table* table = mCurrent.load(std::memory_order_acquire);
    if (table == nullptr)
        return std::nullopt;
    const auto engineId = static_cast<uint32_t>(inEngineId);
    // At most half full: the probe always reaches an empty slot.
    for (size_t i = Home(inEngineId, table->mMask);; i = (i + 1) & table->mMask)
    {
        const uint64_t entry = table->mSlots[i].load(std::memory_order_acquire);
        if (entry == kEmpty)
            return std::nullopt;
        if (EngineIdOf(entry) == engineId)
            return static_cast<ParamId>(entry & 0xFFFFFFFFu);
    }
}

} // namespace Velmora::WrapperLib
