#pragma once

#include "VelmoraProcessor/EngineCacheCount.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// The "engine_cache" element of an action file: the engine host's cache settings, which the edit
// controller copies into the host. It reacts to no parameter.
class EngineCache : public IParamAction
{
public:
    using Counts = EngineCacheCounts;

    // How presets change engines ("transition_kind").
    static constexpr int32_t kNoTransition = 0;
    static constexpr int32_t kSwitchAtFirstNote = 1;
    static constexpr int32_t kPlayBoth = 2;
    static constexpr int32_t kAutoTransition = 3;

    // Reads the element: "max_count" (required), "instrument" children ("name" required, naming a
    // processor of ProcessorDescriptors; "min_count" and "max_count" keep the processor's values so
    // far when absent), "smooth_transition" with "transition_kind", and "wait_for_async_load".
    // Numbers are expressions over the context's numeric constants; names go through its text
    // constants. Every failure throws CException. The controller is not used.
    static std::unique_ptr<EngineCache> Create(const rapidxml::xml_node<>& inElement, IActionController* inController,
                                               DeclarativeUI::BasicShared& ioShared);

    EngineCache(Counts inCounts, uint32_t inMaxCount);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    const Counts& GetCounts() const noexcept { return mCounts; }
    uint32_t GetMaxCount() const noexcept { return mMaxCount; }
    int32_t GetTransitionKind() const noexcept { return mTransitionKind; }
    bool GetWaitForAsyncLoad() const noexcept { return mWaitForAsyncLoad; }

private:
    Counts mCounts;
    uint32_t mMaxCount;
    int32_t mTransitionKind = kNoTransition;
    bool mWaitForAsyncLoad = false;
};

} // namespace Velmora::WrapperLib
