#include "jucevelmoralib/src/widgets/actions/PanelPresetActions.h"

#include "jucevelmoralib/src/widgets/actions/ABComparison.h"
#include "jucevelmoralib/src/widgets/actions/CopySelector.h"
#include "jucevelmoralib/src/widgets/actions/LocalPresetManager.h"
#include "jucevelmoralib/src/widgets/actions/MiniPresetManager.h"
#include "jucevelmoralib/src/widgets/actions/ParamBlockModifier.h"
#include "jucevelmoralib/src/widgets/actions/ParamBlockSelector.h"
#include "jucevelmoralib/src/widgets/actions/ParamCopier.h"

namespace Velmora::JuceVelmoraLib {

std::unique_ptr<DeclarativeUI::ISmartComponentListener> CreatePanelPresetAction(const rapidxml::xml_node<>& inNode,
                                                                                std::string_view inTag,
                                                                                const std::string& inTitle,
                                                                                IPresetManager& ioPresetManager,
                                                                                DeclarativeUI::SShared& ioShared)
{
    if (inTag == "localpresetmanager")
        return LocalPresetManager::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "mini_preset_manager")
        return MiniPresetManager::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "abcomparison")
        return ABComparison::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "copyselector")
        return CopySelector::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "param_copier")
        return ParamCopier::Create(inNode, inTitle, ioPresetManager, ioShared);
    if (inTag == "param_block_selector")
        return ParamBlockSelector::Create(inNode, inTitle, ioShared);
    if (inTag == "param_block_modifier")
        return ParamBlockModifier::Create(inNode, inTitle, ioShared);
    return nullptr;
}

std::unique_ptr<DeclarativeUI::SmartComponent> CreatePanelPresetWidget(const rapidxml::xml_node<>& inNode,
                                                                       std::string_view inTag, const std::string& inName,
                                                                       DeclarativeUI::SShared& ioShared)
{
    if (inTag == "copyicon")
        return CopyIcon::Create(inNode, inName, ioShared);
    return nullptr;
}

} // namespace Velmora::JuceVelmoraLib
