#include "Params/IParamListener.h"

#include "Params/ParamListenerRegistry.h"

#include <utility>

namespace Velmora::WrapperLib {

IParamListener::~IParamListener()
{
    mDying = true;
    // The registries erase from the map while removing; walk a copy taken out of it.
    const auto registrations = std::exchange(mRegistrations, {});
    for (const auto& [id, registry] : registrations)
        if (registry != nullptr)
            registry->RemoveListener(id, *this);
}

bool IParamListener::UnregisterParamListener(ParamId inId)
{
    ParamListenerRegistry* registry = GetRegistryOf(inId);
    return registry != nullptr && registry->RemoveListener(inId, *this);
}

ParamListenerRegistry* IParamListener::GetRegistryOf(ParamId inId) const noexcept
{
    const auto found = mRegistrations.find(inId);
    return found != mRegistrations.end() ? found->second : nullptr;
}

} // namespace Velmora::WrapperLib
