#pragma once

#include <public.sdk/source/vst/vstparameters.h>

#include <cstddef>
#include <utility>

namespace Velmora::WrapperLib {

// What the controller does to the SDK's parameter containers beyond the SDK's own operations:
// release every parameter last first, make room before a build, and exchange the contents of the
// live and the loading container after a preset load. The container keeps its list and index
// protected; member pointers named through this derived class reach them on any container.
class ParameterContainerAccess : public Steinberg::Vst::ParameterContainer
{
public:
    // Releases the parameters from the last to the first and empties the index.
    static void ReleaseAll(ParameterContainer& ioContainer)
    {
        if (ParameterPtrVector* list = ioContainer.*(&ParameterContainerAccess::params))
            while (!list->empty())
                list->pop_back();
        (ioContainer.*(&ParameterContainerAccess::id2index)).clear();
    }

    static void Reserve(ParameterContainer& ioContainer, size_t inCount)
    {
        ioContainer.init(0);
        (ioContainer.*(&ParameterContainerAccess::params))->reserve(inCount);
    }

    // Exchanges the lists and indexes: each container then holds the other's parameters.
    static void Exchange(ParameterContainer& ioFirst, ParameterContainer& ioSecond) noexcept
    {
        std::swap(ioFirst.*(&ParameterContainerAccess::params), ioSecond.*(&ParameterContainerAccess::params));
        std::swap(ioFirst.*(&ParameterContainerAccess::id2index), ioSecond.*(&ParameterContainerAccess::id2index));
    }
};

} // namespace Velmora::WrapperLib
