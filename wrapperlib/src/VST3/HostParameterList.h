#pragma once

#include "VST3/VstParam.h"

#include <base/source/fobject.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::WrapperLib {

// Slot 0's host parameters in the order the host indexes them, and by identifier. The controller
// keeps two, the live list and the one a preset load builds, and exchanges them after the load.
class HostParameterList
{
public:
    HostParameterList() = default;
    HostParameterList(const HostParameterList&) = delete;
    HostParameterList& operator=(const HostParameterList&) = delete;
    ~HostParameterList() { ReleaseAll(); }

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
        const auto found = mIndexes.find(inId);
        return found != mIndexes.end() ? mParameters[found->second].get() : nullptr;
    }

    void Reserve(size_t inCount)
    {
        mParameters.reserve(inCount);
        mIndexes.reserve(inCount);
    }
    // Takes the caller's reference.
    void Add(VstParam* inParameter)
    {
        mIndexes[inParameter->GetId()] = mParameters.size();
        mParameters.emplace_back(inParameter, false);
    }
    // Releases the parameters from the last to the first.
    void ReleaseAll() noexcept
    {
        mIndexes.clear();
        while (!mParameters.empty())
            mParameters.pop_back();
    }
    void Exchange(HostParameterList& ioOther) noexcept
    {
        std::swap(mParameters, ioOther.mParameters);
        std::swap(mIndexes, ioOther.mIndexes);
    }

private:
    std::vector<Steinberg::IPtr<VstParam>> mParameters;
    std::unordered_map<ParamId, size_t> mIndexes;
};

} // namespace Velmora::WrapperLib
