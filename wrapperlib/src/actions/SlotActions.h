#pragma once

#include "actions/EngineCache.h"
#include "actions/IParamAction.h"

#include "Samples/SamplesManager.h"

#include <memory>
#include <set>
#include <vector>

namespace Velmora::WrapperLib {

// What a slot's action file builds, owned by the slot's record: its parameter actions, its preset
// locks and at most one engine-cache declaration and one samples manager (a later one replaces the
// earlier).
struct SlotActions
{
    std::vector<std::unique_ptr<IParamAction>> mActions;
    std::vector<std::unique_ptr<IParamAction>> mLocks;
    std::unique_ptr<EngineCache> mEngineCache;
    std::unique_ptr<SamplesManager> mSamplesManager;
};

// The slot takes the new manager; the old one's listeners are told of the replacement, then it goes.
inline void ReplaceSamplesManager(SlotActions& ioActions, std::unique_ptr<SamplesManager> inManager)
{
    std::unique_ptr<SamplesManager> old = std::move(ioActions.mSamplesManager);
    ioActions.mSamplesManager = std::move(inManager);
    if (old == nullptr)
        return;
    const std::set<ISamplesManager::IListener*> listeners = old->GetListeners();
    for (ISamplesManager::IListener* listener : listeners)
        listener->SamplesManagerReplaced(old.get(), ioActions.mSamplesManager.get());
}

// Deletes the objects last first, as they were built.
inline void ClearActions(SlotActions& ioActions)
{
    while (!ioActions.mActions.empty())
        ioActions.mActions.pop_back();
    while (!ioActions.mLocks.empty())
        ioActions.mLocks.pop_back();
    ioActions.mEngineCache.reset();
    ioActions.mSamplesManager.reset();
}

} // namespace Velmora::WrapperLib
