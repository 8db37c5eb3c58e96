#pragma once

#include "VST3/VstParam.h"

#include <base/source/fobject.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// Slot 0's host parameters in the order the host indexes them, and by identifier. The controller
// keeps two, the live list and the one a preset load builds, and exchanges them after the load.
//
// Threads: the list's own thread (the message thread for the live list, the preset loader's for
// the loading one) reads it freely and alone changes it. Any other thread reads it inside Read,
// which a change (Reserve, addParameter, ReleaseAll, Exchange) waits for and which waits for a change: each
// takes the list's lock for the few instructions of one host call or one exchange, a rebuild for
// the building of the list.
class HostParameterList
{
public:
    HostParameterList() = default;
    HostParameterList(const HostParameterList&) = delete;
    HostParameterList& operator=(const HostParameterList&) = delete;
    ~HostParameterList() { ReleaseAll(); }

    // Runs inRead (taking the list) with no change of the list under way, from any thread.
    template <class Reader> decltype(auto) Read(Reader&& inRead) const
    {
        const std::shared_lock lock(mMutex);
        return inRead(*this);
    }

    int32_t GetCount() const noexcept { return static_cast<int32_t>(mParameters.size()); }
    // Null past the end.
    VstParam* GetByIndex(int32_t inIndex) const noexcept
    {
        return inIndex >= 0 && static_cast<size_t>(inIndex) < mParameters.size()
                   ? mParameters[static_cast<size_t>(inIndex)].get()
                   : nullptr;
    }
    // The last one added with the identifier, or null.
    VstParam* Find(ParamId inId) const noexcept
    {
        if (!mIndexes.empty())
            if (const auto found = mIndexes.find(inId); found != mIndexes.end())
                return mParameters[found->second].get();
        // Not in the table: added once, at the index its identifier names, or never.
        if (inId >= mParameters.size())
            return nullptr;
        VstParam* atIndex = mParameters[inId].get();
        return atIndex != nullptr && atIndex->GetId() == inId ? atIndex : nullptr;
    }

    void Reserve(size_t inCount)
    {
        const std::unique_lock lock(mMutex);
        mParameters.reserve(inCount);
    }
    // Takes the caller's reference.
    void addParameter(VstParam* inParameter)
    {
        const std::unique_lock lock(mMutex);
        const ParamId id = inParameter->GetId();
        const size_t index = mParameters.size();
        // The table holds only what the index cannot tell: slot 0's identifiers are their indexes.
        if (id != index || mIndexes.contains(id))
            mIndexes[id] = index;
        mParameters.emplace_back(inParameter, false);
    }
    // Releases the parameters from the last to the first.
    void ReleaseAll() noexcept
    {
        // Released outside the lock: a parameter's last release may run code of its own.
        std::vector<Steinberg::IPtr<VstParam>> released;
        {
            const std::unique_lock lock(mMutex);
            mIndexes.clear();
            released.swap(mParameters);
        }
        while (!released.empty())
            released.pop_back();
    }
    void Exchange(HostParameterList& ioOther) noexcept
    {
        const std::scoped_lock lock(mMutex, ioOther.mMutex);
        std::swap(mParameters, ioOther.mParameters);
        std::swap(mIndexes, ioOther.mIndexes);
    }

private:
    mutable std::shared_mutex mMutex;
    std::vector<Steinberg::IPtr<VstParam>> mParameters;
    // The parameters whose identifier is not their index, and any identifier added again: one
    // entry a parameter would be thousands of allocations for each list an instance builds.
    std::unordered_map<ParamId, size_t> mIndexes;
};

} // namespace Velmora::WrapperLib
