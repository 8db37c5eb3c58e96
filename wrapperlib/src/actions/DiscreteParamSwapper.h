#pragma once

#include "actions/ActionFileParsingHelper.h"
#include "actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace Velmora::DeclarativeUI {
class BasicShared;
}

namespace Velmora::WrapperLib {

class IActionController;

// Links a target parameter with one of several internal proxy parameters, the one a discrete
// selector chooses: the linked proxy and the target mirror each other's changes, and a newly linked
// proxy takes over the target's current value.
class DiscreteParamSwapper : public IParamAction
{
public:
    // The own source of an action built without a controller, which never writes.
    static constexpr ParamChangeSource kNoOwnSource = std::numeric_limits<ParamChangeSource>::max();

    // Reads "selector_param", "target_param" and the "proxy_param" children (their "title"), all
    // naming known parameters. With a controller the proxies must be as many as the selector's items
    // and internal, and the action takes its own change source and listens to the selector, the
    // target and the proxies; without one it is built unchecked and listens to nothing. Failures
    // throw CException and leave nothing registered.
    static std::unique_ptr<DiscreteParamSwapper> Create(const rapidxml::xml_node<>& inElement, std::string_view inTag,
                                                        const ParamNameResolver& inResolveName,
                                                        IActionController* inController,
                                                        DeclarativeUI::BasicShared& ioShared);

    DiscreteParamSwapper(ParamId inSelector, ParamId inTarget, std::vector<ParamId> inProxies,
                         IActionController* inController);

    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource) override;

    ParamId GetSelectorId() const noexcept { return mSelector; }
    ParamId GetTargetId() const noexcept { return mTarget; }
    const std::vector<ParamId>& GetProxies() const noexcept { return mProxies; }
    uint32_t GetCurrentIndex() const noexcept { return mCurrentIndex; }
    ParamChangeSource GetOwnSource() const noexcept { return mOwnSource; }

private:
    uint32_t mCurrentIndex = 0; // the linked proxy; follows the selector's changes only
    ParamId mSelector;
    ParamId mTarget;
    std::vector<ParamId> mProxies; // item i links proxy i
    IActionController* mController;
    ParamChangeSource mOwnSource = kNoOwnSource;
};

} // namespace Velmora::WrapperLib
