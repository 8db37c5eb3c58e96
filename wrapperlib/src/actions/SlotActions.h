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

} // namespace Velmora::WrapperLib
