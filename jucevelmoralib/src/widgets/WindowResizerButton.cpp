#include "jucevelmoralib/src/widgets/WindowResizerButton.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/RootViews.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

ResizerAttributes ReadSizes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared)
{
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    const auto& constants = ioShared.GetDoubleConstants();
    ResizerAttributes sizes;
    sizes.mWidthResize =
        XMLUtils::GetIntAttribute("width-resize", &inNode, style, 0, constants, XMLUtils::kNoIntMaximum);
    sizes.mHeightResize =
        XMLUtils::GetIntAttribute("height-resize", &inNode, style, 0, constants, XMLUtils::kNoIntMaximum);
    return sizes;
}

using ResizerList = std::vector<juce::Component::SafePointer<juce::Component>>;

// Message thread only, as the builders are.
std::map<const DeclarativeUI::UIBuilder*, ResizerList>& Resizers()
{
    static std::map<const DeclarativeUI::UIBuilder*, ResizerList> resizers;
    return resizers;
}

} // namespace

void RegisterWindowResizer(const DeclarativeUI::UIBuilder& inBuilder, juce::Component& inResizer)
{
    ResizerList& list = Resizers()[&inBuilder];
    std::erase_if(list, [](const auto& inEntry) { return inEntry == nullptr; });
    list.emplace_back(&inResizer);
}

void ApplyWindowResizers(const DeclarativeUI::UIBuilder& inBuilder)
{
    const auto found = Resizers().find(&inBuilder);
    if (found == Resizers().end())
        return;
    // A copy: applying may rebuild parts of the GUI.
    const ResizerList list = found->second;
    for (const auto& resizer : list)
        if (auto* windowResizer = dynamic_cast<IWindowResizer*>(resizer.getComponent()))
            windowResizer->ApplyIfToggled();
}

bool ResizeRootView(DeclarativeUI::SmartComponent& inComponent, const ResizerAttributes& inSizes, int inSign)
{
    const VelmoraContext* context = inComponent.GetContext();
    auto* view = context != nullptr ? dynamic_cast<DeclarativeUI::ViewComp*>(context->mRootComponent) : nullptr;
    if (view == nullptr)
        return false;
    const double scale = context->mUIScale;
    const auto dw = static_cast<int>(std::floor(inSizes.mWidthResize * scale));
    const auto dh = static_cast<int>(std::floor(inSizes.mHeightResize * scale));
    view->SetSizeKeepingPosition(view->getWidth() + dw * inSign, std::max(0, view->GetRequestedHeight()) + dh * inSign);
    return true;
}

std::unique_ptr<WindowResizerButton> WindowResizerButton::Create(const rapidxml::xml_node<>& inNode,
                                                                 const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared)
{
    const ToggleAttributes toggle = GetToggleAttribute(inNode, ioShared);
    const ResizerAttributes sizes = ReadSizes(inNode, ioShared);
    auto button = std::make_unique<WindowResizerButton>(inName, toggle.mToggleable);
    static_cast<ResizerAttributes&>(*button) = sizes;
    button->SetToggleAttributes(toggle);
    const WidgetAttributeReader reader(inNode, ioShared);
    if (reader.Tag() == "icon-button" || reader.Flag("is-icon", false))
        button->SetIconAttributes(GetIconAttribute(inNode, ioShared));
    return button;
}

std::unique_ptr<WindowResizerButtonControlled> WindowResizerButtonControlled::Create(
    const rapidxml::xml_node<>& inNode, const std::string& inName, IMidiAssignmentManager* inMidiManager,
    DeclarativeUI::SShared& ioShared)
{
    const ResizerAttributes sizes = ReadSizes(inNode, ioShared);
    auto button = ButtonControlled::CreateAs<WindowResizerButtonControlled>(inNode, inName, inMidiManager, ioShared);
    static_cast<ResizerAttributes&>(*button) = sizes;
    return button;
}

} // namespace Velmora::JuceVelmoraLib
