#include "jucevelmoralib/src/widgets/effects/EffectScreenWidgets.h"

#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"
#include "jucevelmoralib/src/widgets/cables/CableJacks.h"
#include "jucevelmoralib/src/widgets/cables/CableManager.h"
#include "jucevelmoralib/src/widgets/effects/EffectPedals.h"
#include "jucevelmoralib/src/widgets/effects/EnvelopeShapeScreens.h"
#include "jucevelmoralib/src/widgets/effects/LfoShapeScreen.h"
#include "jucevelmoralib/src/widgets/effects/ModuleManager.h"
#include "jucevelmoralib/src/widgets/effects/Stomps.h"
#include "jucevelmoralib/src/widgets/filterScreen/FilterScreens.h"

namespace Velmora::DeclarativeUI {

std::vector<uint32_t> DeclaredParamIds(const SParameterAttribute& inParams)
{
    std::vector<uint32_t> ids = inParams.mParamIds;
    if (inParams.mParamId != IViewControlled::kNoParamId && (ids.empty() || ids.front() != inParams.mParamId))
        ids.insert(ids.begin(), inParams.mParamId);
    return ids;
}

IParameterController* ControllerOf(IViewControlled& ioView, uint32_t inParamId)
{
    const int32_t slot = ioView.GetParamIdxFromId(inParamId);
    return slot < 0 ? nullptr : &ioView.GetParamControllerAt(static_cast<size_t>(slot));
}

int ItemIndexOf(IViewControlled& ioView, uint32_t inParamId)
{
    const auto* controller = ControllerOf(ioView, inParamId);
    return controller == nullptr ? 0
                                 : JuceVelmoraLib::DiscreteIndexOf(controller->GetValue(), controller->GetItemCount());
}

std::vector<SmartComponent*> SmartChildrenOf(juce::Component& inParent)
{
    std::vector<SmartComponent*> children;
    for (int i = 0; i < inParent.getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(inParent.getChildComponent(i)))
            children.push_back(child);
    return children;
}

std::unique_ptr<SmartComponent> CreateEffectScreenWidget(const rapidxml::xml_node<>& inNode, std::string_view inTag,
                                                         const std::string& inName, SShared& ioShared)
{
    if (inTag == "cablemanager")
        return CableManager::Create(inNode, inName, ioShared);
    if (auto jack = CreateCableJack(inNode, inTag, inName, ioShared))
        return jack;
    if (inTag == "lfoscreen")
        return JuceVelmoraLib::LfoShapeScreen::Create(inNode, inName, ioShared);
    if (inTag == "grainshapescreen")
        return JuceVelmoraLib::GrainShapeScreen::Create(inNode, inName, ioShared);
    if (inTag == "trancegateshapescreen")
        return JuceVelmoraLib::TranceGateShapeScreen::Create(inNode, inName, ioShared);
    if (inTag == "effect-pedals")
        return EffectPedals::Create(inNode, inName, ioShared);
    if (inTag == "modulemanager")
        return ModuleManager::Create(inNode, inName, ioShared);
    if (inTag == "stomps")
        return Stomps::Create(inNode, inName, ioShared);
    if (inTag == "stomp-cable")
        return StompCable::Create(inNode, inName, ioShared);
    if (auto filter = JuceVelmoraLib::CreateFilterScreenWidget(inNode, inTag, inName, ioShared))
        return filter;
    return nullptr;
}

} // namespace Velmora::DeclarativeUI
