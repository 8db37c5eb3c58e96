#include "actions/DiscreteParamSwapper.h"

#include "Params/IActionController.h"
#include "actions/ActionXmlHelpers.h"

#include "Params/ParamDescriptor.h"
#include "Params/ParamInterface.h"

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"

#include "basictools/CException.h"

#include <string>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

using ActionXml::ExpandedAttribute;

ParamId ResolveRequired(std::string_view inAttribute, std::string_view inRole, const rapidxml::xml_node<>& inElement,
                        const ParamNameResolver& inResolveName, const DeclarativeUI::BasicShared& inShared)
{
    const std::string name = ExpandedAttribute(inAttribute, inElement, inShared);
    const ParamId id = inResolveName(name);
    if (id == kNoParamId)
        throw CException("[DISCRETE PARAM SWAPPER] " + std::string(inRole) + ": Unknown Param ID: " + name, "Create",
                         __LINE__);
    return id;
}

} // namespace

std::unique_ptr<DiscreteParamSwapper> DiscreteParamSwapper::Create(const rapidxml::xml_node<>& inElement,
                                                                   std::string_view inTag,
                                                                   const ParamNameResolver& inResolveName,
                                                                   IActionController* inController,
                                                                   DeclarativeUI::BasicShared& ioShared)
{
    const ParamId selector = ResolveRequired("selector_param", "Selector", inElement, inResolveName, ioShared);
    const ParamId target = ResolveRequired("target_param", "Target", inElement, inResolveName, ioShared);

    std::vector<ParamId> proxies;
    UIBuilderUtils::ForEachNode(inElement, ioShared, "proxy_param",
                                [&](const rapidxml::xml_node<>& inProxy)
                                {
                                    const ParamId id = inResolveName(ExpandedAttribute("title", inProxy, ioShared));
                                    if (id == kNoParamId)
                                        throw CException(
                                            "[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined",
                                            "operator()", __LINE__);
                                    proxies.push_back(id);
                                });

    if (inController != nullptr)
    {
        const size_t itemCount = inController->GetParamDescriptor(selector).GetItemCount();
        if (proxies.size() != itemCount)
            throw CException("[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (" +
                                 std::to_string(proxies.size()) + ") as items number in selector_param (" +
                                 std::to_string(itemCount) + ")",
                             "Create", __LINE__);
    }
    const std::string name = ioShared.BasicShared::SubstituteConstants(inTag);

    auto action = std::make_unique<DiscreteParamSwapper>(selector, target, std::move(proxies), inController);
    if (inController == nullptr)
        return action;
    action->mOwnSource = inController->TakeNextChangeSource();
    // From here a failure destroys the action, whose listener base leaves what it joined.
    inController->AddParamListener(selector, *action);
    inController->AddParamListener(target, *action);
    for (const ParamId proxy : action->mProxies)
    {
        if (!IsInternal(proxy))
            VELMORA_THROW("ParamForcer (" + name +
                          ") : Only one param should be vst (usualy the param used by engine), others should be "
                          "internal");
        inController->AddParamListener(proxy, *action);
    }
    return action;
}

DiscreteParamSwapper::DiscreteParamSwapper(ParamId inSelector, ParamId inTarget, std::vector<ParamId> inProxies,
                                           IActionController* inController)
    : mSelector(inSelector), mTarget(inTarget), mProxies(std::move(inProxies)), mController(inController)
{
}

void DiscreteParamSwapper::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    // The action's own writes come back here; without proxies there is nothing to link.
    if (inSource == mOwnSource || mController == nullptr || mProxies.empty())
        return;
    if (inId == mSelector)
    {
        // A data value reads as 0, logged by GetFloat.
        mCurrentIndex = ActionXml::ItemIndexOf(inValue.GetFloat(), static_cast<int64_t>(mProxies.size()));
        // The whole value, so that a data target reaches its proxy as data.
        const ParamValue current = mController->GetParamInterface(mTarget).GetValue();
        mController->SetParamValue(mOwnSource, mProxies[mCurrentIndex], current);
    }
    else if (inId == mTarget || inId == mProxies[mCurrentIndex])
    {
        // A copy: the notified value may belong to a parameter that changes again during the write.
        const ParamValue value = inValue;
        mController->SetParamValue(mOwnSource, inId == mTarget ? mProxies[mCurrentIndex] : mTarget, value);
    }
}

} // namespace Velmora::WrapperLib
