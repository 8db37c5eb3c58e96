#pragma once

#include "Params/ParamId.h"
#include "Params/ParamValue.h"

#include <cstddef>
#include <unordered_map>

namespace Velmora::WrapperLib {

class ParamListenerRegistry;

// Base of every object told about parameter changes. It remembers, per parameter identifier, the
// registry it was added to, so that it can take itself out again; destroying a listener removes
// every registration it still has, so a registry never calls a listener that is gone.
//
// Registration and removal happen on the message thread (ParamListenerRegistry::AddListener).
class IParamListener
{
public:
    IParamListener() = default;
    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;
    virtual ~IParamListener();

    // A registered parameter changed; called on the message thread.
    virtual void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) = 0;

    // Takes this listener out of the parameter's entry in the registry it was added to.
    // False (nothing logged) when it is not registered for the parameter.
    bool UnregisterParamListener(ParamId inId);

    bool IsDying() const noexcept { return mDying; }
    // The registry holding the registration for the parameter, or null.
    ParamListenerRegistry* GetRegistryOf(ParamId inId) const noexcept;
    size_t GetRegistrationCount() const noexcept { return mRegistrations.size(); }

private:
    friend class ParamListenerRegistry;

    // Identifier -> registry; std::unordered_map keeps the maximum load factor of 1.0.
    std::unordered_map<ParamId, ParamListenerRegistry*> mRegistrations;
    bool mDying = false;
};

} // namespace Velmora::WrapperLib
