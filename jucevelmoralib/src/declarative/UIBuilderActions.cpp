// The "actions" node: connections between the built components by signal and slot names, and the
// non-visual actions, each registered under its title.

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/Layout.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/TabbedGroups.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/UIBuilderActions.cpp"

namespace Velmora::DeclarativeUI {

namespace {

using xml_tools::NameOf;
using xml_tools::ValueOf;
using XmlNode = rapidxml::xml_node<>;

bool ReadBool(const SShared& inShared, const XmlNode& inNode, std::string_view inName, bool inDefault)
{
    return XMLUtils::GetAttribute<bool>(inName, &inNode, nullptr, inDefault, inShared.GetDoubleConstants());
}

// Whether the registry has a slot of exactly that name (no adapter form).
bool HasSlot(Slots& ioSlots, const std::string& inName)
{
    SignalInfo info;
    return ioSlots.GetSlot(inName, info);
}

std::string CannotConnect(std::string_view inSignal, std::string_view inSource, std::string_view inSlot,
                          std::string_view inDestination)
{
    return "Cannot connect signal " + std::string(inSignal) + " from component  (" + std::string(inSource) +
           ") to slot " + std::string(inSlot) + " for component (" + std::string(inDestination) + ")";
}

} // namespace

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateProductAction(const XmlNode& /*inNode*/,
                                                                        const std::string& /*inTitle*/)
{
    return nullptr;
}

bool UIBuilder::BuildActionNode(const XmlNode& inNode)
{
    std::string tag(NameOf(inNode));
    if (tag == "actions")
        return BuildActionsNode(inNode);
    if (mShared.mRecordUsedTags)
        mShared.mUsedTags.insert(tag);
    const auto start = std::chrono::steady_clock::now();
    // Secondary slots of this product have no sliding groups.
    if (GetSlotIndex() != 0 && tag == "sliding_tabbed_group" && GetProductName() == "Tavola Q")
        tag = "tabbed_group";
    if (tag == "connect")
        BuildConnectNode(inNode);
    else if (tag == "multi_connect")
        BuildMultiConnectNode(inNode);
    else
        CreateAction(inNode, tag);
    if (tag == "accessibilitylayer")
        return true;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The times are 32-bit sums that wrap, as the report reads them.
    auto& total = mActionTimes[tag];
    total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(micros.count()));
    return true;
}

void UIBuilder::BuildConnectNode(const XmlNode& inNode)
{
    if (GetSlotIndex() != 0)
        if (const auto* src = inNode.first_attribute("src");
            src != nullptr && UIBuilderUtils::IsFirstSlotOnlyComponent(ValueOf(*src)))
            return;
    std::string signal;
    std::string source;
    Signals* sources = XMLUtils::GetConnectorSource(mShared, &inNode, signal, source);
    const std::string slot = XMLUtils::GetRequiredStringAttribute(mShared, "slot", inNode, VELMORA_LOCATION, __LINE__);
    const std::string dest = XMLUtils::GetRequiredStringAttribute(mShared, "dest", inNode, VELMORA_LOCATION, __LINE__);
    const bool subname = ReadBool(mShared, inNode, "subname", false);
    // Without a source there is nothing to connect; skipping it would hide a broken description.
    if (sources == nullptr)
        VELMORA_THROW_FILE("connect: no signal and src for slot " + slot + " of " + dest);

    if (dest != "*" && !subname)
    {
        Slots* destination = mShared.GetSlots(dest);
        if (!SignalConnector(*sources, *destination).CheckConnection(signal, slot))
            VELMORA_THROW_FILE(CannotConnect(signal, source, slot, dest));
        return;
    }
    const auto matches = [&](const std::string& inName)
    { return dest == "*" || dest.empty() || inName.find(dest) != std::string::npos; };
    for (const auto& [name, component] : mShared.GetComponents())
        if (component != nullptr && matches(name))
            if (!SignalConnector(*sources, *component).CheckConnection(signal, slot))
                VELMORA_THROW_FILE(CannotConnect(signal, source, slot, dest));
    for (const auto& [name, action] : mShared.GetActions())
        if (auto* slots = dynamic_cast<Slots*>(action); slots != nullptr && matches(name) && HasSlot(*slots, slot))
            SignalConnector(*sources, *slots).CheckConnection(signal, slot);
}

void UIBuilder::BuildMultiConnectNode(const XmlNode& inNode)
{
    const std::string signal =
        XMLUtils::GetRequiredStringAttribute(mShared, "signal", inNode, VELMORA_LOCATION, __LINE__);
    const std::string slot = XMLUtils::GetRequiredStringAttribute(mShared, "slot", inNode, VELMORA_LOCATION, __LINE__);
    const bool self = ReadBool(mShared, inNode, "self_connection", true);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view kind = NameOf(*child);
        const auto* name = child->first_attribute("name");
        if ((kind != "src" && kind != "dest") || name == nullptr)
            VELMORA_THROW_FILE("[multi_connect] Unknown node " + std::string(kind) + ", or missing name attribute");
        (kind == "src" ? sources : destinations).push_back(mShared.BasicShared::SubstituteConstants(ValueOf(*name)));
    }
    if (sources.empty() || destinations.empty())
        VELMORA_THROW_FILE("[multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
        for (const std::string& destination : destinations)
        {
            if (!self && source == destination)
                continue;
            Signals* signals = nullptr;
            if (const auto component = mShared.GetComponents().find(source);
                component != mShared.GetComponents().end() && component->second != nullptr)
                signals = component->second;
            else if (const auto action = mShared.GetActions().find(source); action != mShared.GetActions().end())
                signals = dynamic_cast<Signals*>(action->second);
            if (GetSlotIndex() != 0 && UIBuilderUtils::IsFirstSlotOnlyComponent(source))
                return;
            if (signals == nullptr)
                VELMORA_THROW_FILE("[multi_connect] Connector src (" + source + ") not found on component or listener");
            Slots* slots = mShared.GetSlots(destination);
            if (!SignalConnector(*signals, *slots).CheckConnection(signal, slot))
                VELMORA_THROW_FILE("[multi_connect] " + CannotConnect(signal, source, slot, destination));
        }
}

void UIBuilder::CreateAction(const XmlNode& inNode, std::string_view inTag)
{
    const std::string title =
        XMLUtils::GetRequiredStringAttribute(mShared, "title", inNode, VELMORA_LOCATION, __LINE__);
    VLOG("gui", CLog::kNotice, "[XML] Add actions ", inTag, " (", title, ")");
    // Not an action: the accessibility layers are declared to their manager.
    if (inTag == "accessibilitylayer")
    {
        mAccessibilityLayers->LoadAttributes(&inNode, title, mShared, {}, 0);
        return;
    }
    std::unique_ptr<ISmartComponentListener> action;
    const BuilderParts& parts = GetParts();
    const ActionRequest request{*this, inNode, inTag, title, mRootView};
    // The hash alone picks the row, as the widget factory's table does: a tag of another text but the
    // same hash is created by that row.
    if (const BuilderParts::ActionRow* row = parts.FindActionRow(HashTag(inTag)))
    {
        if (row->mCreate)
            action = row->mCreate(request);
    }
    else
    {
        for (const auto& family : parts.GetActionFamilies())
            if (action == nullptr)
                action = family(request);
        if (action == nullptr)
            action = CreateProductAction(inNode, title);
    }
    // A GUI without the tutorial's display components gets a logged error from the action, not a throw;
    // a tutorial action that declines to exist leaves the GUI without tutorials.
    if (action == nullptr && inTag == "tuto_action" && parts.mTutorialAction)
    {
        Tutorials::TutorialAction* tutorial = nullptr;
        action = parts.mTutorialAction(request, tutorial);
        mTutorialAction = tutorial;
        if (action == nullptr)
            return;
    }
    if (action == nullptr)
    {
        VELMORA_THROW_FILE("Actions - Node not existing " + std::string(inTag) + " title = " + title);
    }
    BuildTabbedGroupActions(action.get(), inNode, title);
    if (mShared.GetComponents().contains(title))
        VELMORA_THROW_FILE("Name already used for component " + title + ".");
    if (!mShared.GetActions().emplace(title, action.get()).second)
        VELMORA_THROW_FILE("ComponentListener " + title + " already found.");
    mOwnedActions.push_back(std::move(action));
}

void UIBuilder::BuildTabbedGroupActions(ISmartComponentListener* ioAction, const XmlNode& inNode,
                                        const std::string& inTitle)
{
    auto* group = dynamic_cast<TabbedGroup*>(ioAction);
    if (group == nullptr)
        return;
    const XmlNode* fallback = inNode.first_node("default");
    UIBuilderUtils::ForEachNode(
        inNode, mShared, "controller",
        [&](const XmlNode& inController)
        {
            ButtonBase* button = nullptr;
            if (const auto* control = inController.first_attribute("control"))
            {
                SmartComponent* component = GetComponentFromAttribute(control, "control", inTitle, false);
                button = dynamic_cast<ButtonBase*>(component);
                if (button == nullptr)
                    VELMORA_THROW_FILE("Controller (" + component->getName().toStdString() + ") on group " + inTitle +
                                       " should be a ButtonBase object (button, ibutton)");
            }
            std::vector<SmartComponent*> components;
            for (const auto* names = inController.first_attribute("component"); names != nullptr;
                 names = names->next_attribute("component"))
            {
                const std::string list = mShared.BasicShared::SubstituteConstants(ValueOf(*names));
                size_t begin = 0;
                while (begin < list.size())
                {
                    const size_t comma = std::min(list.find(',', begin), list.size());
                    components.push_back(
                        &GetRequiredComponent(mShared, list.substr(begin, comma - begin), inTitle, {}));
                    begin = comma + 1;
                }
            }
            SmartComponent* off = GetComponentFromAttribute(inController.first_attribute("component_off"),
                                                            "component_off", inTitle, false);
            group->AddConnection(button, std::move(components), off);
        });
    if (fallback != nullptr)
    {
        if (const auto* name = fallback->first_attribute("component"))
        {
            SmartComponent* chosen = GetComponentFromAttribute(name, "component", inTitle, true);
            const auto& connections = group->GetConnections();
            if (group->IsSingleToggle())
                group->SetToggleState(chosen != group->GetOffComponent());
            else if (group->IsSetActiveOnShow())
                for (size_t i = 0; i < connections.size(); ++i)
                    if (std::find(connections[i].mPages.begin(), connections[i].mPages.end(), chosen) !=
                        connections[i].mPages.end())
                        group->SetActive(static_cast<int32_t>(i), false);
        }
        else if (group->IsSetActiveOnShow())
        {
            const auto* idx = fallback->first_attribute("idx");
            // The leading decimal integer as atoi reads it; -1 when absent.
            group->SetActive(idx != nullptr ? xml_tools::AttributeAto<int32_t>(*idx) : -1, false);
        }
    }
    if ((GetOptions() & 2u) != 0)
        group->CheckParameter();
}

std::unique_ptr<ISmartComponentListener> UIBuilder::BuildDiscreteConverter(const XmlNode& inNode,
                                                                           const std::string& inTitle, bool inFromParam)
{
    std::unique_ptr<DiscreteSignalConverter> converter;
    if (inFromParam)
        converter = DiscreteParamConverter::Create(inNode, inTitle, mShared);
    else if (NameOf(inNode) == "discrete_constant_converter")
        converter = DiscreteConstantConverter::Create(inNode, inTitle, mShared);
    else
        converter = DiscreteSignalConverter::Create(inNode, inTitle, mShared);
    if (converter == nullptr)
        return nullptr;
    std::string signal;
    std::string source;
    if (Signals* sources = XMLUtils::GetConnectorSource(mShared, &inNode, signal, source))
        if (!converter->ConnectInput(*sources, signal))
            VELMORA_THROW_FILE("Cannot connect signal " + signal + " from component (" + source +
                               ") to discrete converter (" + inTitle + ")");
    std::string slot;
    std::string destination;
    if (Slots* slots = XMLUtils::GetConnectorDestination(mShared, &inNode, slot, destination))
        if (!converter->ConnectOutput(*slots, slot))
            VELMORA_THROW_FILE("Cannot connect discrete converter (" + inTitle + ") to slot " + slot +
                               " for component (" + destination + ")");
    return converter;
}

} // namespace Velmora::DeclarativeUI
