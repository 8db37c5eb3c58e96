#pragma once

#include "actions/EngineCache.h"
#include "actions/IParamAction.h"

#include <memory>
#include <vector>

namespace Velmora::WrapperLib {

// What a slot's action file builds, owned by the slot's record: its parameter actions, its preset
// locks and at most one engine-cache declaration (a later one replaces the earlier).
struct SlotActions
{
    std::vector<std::unique_ptr<IParamAction>> mActions;
    std::vector<std::unique_ptr<IParamAction>> mLocks;
    std::unique_ptr<EngineCache> mEngineCache;
};

// Deletes the objects last first, as they were built.
inline void ClearActions(SlotActions& ioActions)
{
    while (!ioActions.mActions.empty())
        ioActions.mActions.pop_back();
    while (!ioActions.mLocks.empty())
        ioActions.mLocks.pop_back();
    ioActions.mEngineCache.reset();
}

} // namespace Velmora::WrapperLib
