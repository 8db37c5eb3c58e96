// The accessibility declarations, their merge, the shortcut table and the build of the layer tree.

#include "jucevelmoralib/src/declarative/AccessibilityLayersManager.h"
#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AccessibleTiles.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ActionConstants.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cctype>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/AccessibilityLayersManager.cpp"

namespace Velmora::DeclarativeUI {

namespace {
// Errors name the action's own source path, as every action's do.
constexpr std::string_view kLayersManagerSource = VELMORA_LOCATION;
} // namespace

#define LAYERS_MANAGER_THROW(text) throw ::Velmora::CException((text), kLayersManagerSource, __LINE__)

namespace {

using XmlNode = rapidxml::xml_node<>;

std::string OptionalText(const SShared& inShared, const XmlNode& inNode, const char* inName)
{
    const auto* attribute = inNode.first_attribute(inName);
    return attribute == nullptr ? std::string()
                                : inShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*attribute));
}

// Logs every part of a shortcut text that is neither a modifier nor a single character.
void CheckShortcutText(const std::string& inText)
{
    size_t begin = 0;
    while (begin <= inText.size())
    {
        const size_t plus = std::min(inText.find('+', begin), inText.size());
        const std::string part = inText.substr(begin, plus - begin);
        if (part != "Shift" && part != "Ctrl" && part != "Alt" && part != "Cmd" && part != "Command" &&
            part.size() != 1)
            VLOG("common", CLog::kError, part, " : invalid token while parsing ", inText, " as a shorcut string");
        begin = plus + 1;
    }
}

} // namespace

AccessibilityLayersManager::AccessibilityLayersManager()
{
    mShortcuts.max_load_factor(1.0f);
}

AccessibilityLayersManager::~AccessibilityLayersManager() = default;

void AccessibilityLayersManager::LoadAttributes(const void* inNode, const std::string& inName, SShared& ioShared,
                                                const std::string& inParentName, int inOrder)
{
    const auto& node = *static_cast<const XmlNode*>(inNode);
    LayerDescription description{inName,
                                 {},
                                 inParentName,
                                 inOrder,
                                 ActionConstants::ParseBoolAttribute(node, "keep-focus", "accessibilitylayer", false,
                                                                     ioShared.GetDoubleConstants())};
    int nested = 0;
    UIBuilderUtils::ForEachNode(
        node, ioShared, {},
        [&](const XmlNode& inChild)
        {
            const std::string_view tag = xml_tools::NameOf(inChild);
            if (tag == "accessibilitylayer")
            {
                const std::string title =
                    XMLUtils::GetRequiredStringAttribute(ioShared, "title", inChild, VELMORA_LOCATION, __LINE__);
                LoadAttributes(&inChild, title, ioShared, inName, nested++);
            }
            else if (tag == "smartcomponent")
            {
                const std::string title =
                    XMLUtils::GetRequiredStringAttribute(ioShared, "title", inChild, VELMORA_LOCATION, __LINE__);
                description.components.push_back(title);
                if (ioShared.GetComponents().contains(title))
                    LoadComponentEntry(&inChild, title, ioShared);
            }
            else
                LAYERS_MANAGER_THROW("[AccessibilityLayersManager] Unknown node " + std::string(tag) + " ");
        });
    const auto stored = mDescriptions.find(inName);
    if (stored == mDescriptions.end())
        mDescriptions.emplace(inName, std::move(description));
    else if (!inParentName.empty())
    {
        stored->second.parent = inParentName;
        stored->second.order = inOrder;
    }
    else
    {
        stored->second.components = std::move(description.components);
        stored->second.keepFocus = stored->second.keepFocus || description.keepFocus;
    }
}

void AccessibilityLayersManager::LoadComponentEntry(const void* inNode, const std::string& inName, SShared& ioShared)
{
    const auto& node = *static_cast<const XmlNode*>(inNode);
    SmartComponent* component = ioShared.GetComponents().at(inName);
    const std::string name = OptionalText(ioShared, node, "name");
    const std::string description = OptionalText(ioShared, node, "description");
    std::string help = OptionalText(ioShared, node, "help");
    if (node.first_attribute("shortcut") != nullptr)
    {
        const std::string text = OptionalText(ioShared, node, "shortcut");
        help = "Shortcut: " + text + " . " + help;
        std::string key = text;
        if (!key.empty())
            key.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(key.back())));
        CheckShortcutText(text);
        if (mShortcuts.contains(key))
            LAYERS_MANAGER_THROW("[AccessibilityLayersManager] The shortcut " + text + " is already used ");
        mShortcuts.emplace(key, Shortcut{text, component});
    }
    // Through the component's own setter: a text field passes the texts on to its editor.
    component->SetAccessibilityTexts(name, description, help, false);
    if (auto* tiles = dynamic_cast<AccessibleTiles*>(component))
    {
        if (const auto* arrows = node.first_attribute("simplefilled-arrow-keys-navigation"))
            tiles->SetArrowKeyNavigation(ActionConstants::ParseBool(xml_tools::ValueOf(*arrows),
                                                                    "simplefilled-arrow-keys-navigation", inName,
                                                                    ioShared.GetDoubleConstants()));
        if (node.first_attribute("simplefilled-accessibility-title-end") != nullptr)
            tiles->SetAccessibilitySuffix(OptionalText(ioShared, node, "simplefilled-accessibility-title-end"));
    }
}

void AccessibilityLayersManager::BuildLayers(SShared& ioShared)
{
    for (const auto& [name, description] : mDescriptions)
    {
        if (description.parent.empty() && name != mRootLayerName)
            continue;
        if (mLayers.contains(name))
            LAYERS_MANAGER_THROW("[AccessibilityLayersManager] The name " + name +
                                 " is already taken by an other layer ");
        auto layer = std::make_unique<AccessibilityLayer>(this, name, description);
        ioShared.GetActions()[name] = layer.get();
        mLayers.emplace(name, std::move(layer));
    }
    std::map<AccessibilityLayer*, std::vector<AccessibilityLayer*>> children;
    for (const auto& [name, layer] : mLayers)
    {
        layer->ResolveComponents(ioShared);
        if (layer->mParentName.empty())
        {
            mRootLayer = layer.get();
            continue;
        }
        const auto parent = mLayers.find(layer->mParentName);
        if (parent == mLayers.end())
            continue;
        // A parent chain that comes back to the layer would make every climb endless.
        for (const AccessibilityLayer* above = parent->second.get(); above != nullptr; above = above->mParentLayer)
            if (above == layer.get())
                LAYERS_MANAGER_THROW("[AccessibilityLayersManager] The layer " + name +
                                     " cannot be a child of its own descendant " + layer->mParentName);
        layer->mParentLayer = parent->second.get();
        children[parent->second.get()].push_back(layer.get());
    }
    for (auto& [parent, list] : children)
    {
        std::stable_sort(list.begin(), list.end(),
                         [](const AccessibilityLayer* inA, const AccessibilityLayer* inB)
                         { return inA->mOrder < inB->mOrder; });
        parent->mChildLayers.insert(parent->mChildLayers.begin(), list.begin(), list.end());
    }
}

void AccessibilityLayersManager::UnregisterLayers(SShared& ioShared) const
{
    for (const auto& [name, layer] : mLayers)
        if (const auto found = ioShared.GetActions().find(name);
            found != ioShared.GetActions().end() && found->second == layer.get())
            ioShared.GetActions().erase(found);
}

std::string AccessibilityLayersManager::MakeShortcutKey(int inModifiers, int inKeyCode)
{
    if (inKeyCode <= 0)
    {
        VLOG("common", CLog::kError, inKeyCode, " : Invalid key code, cannot create a shortcut string");
        return {};
    }
    std::string key;
    if ((inModifiers & juce::ModifierKeys::ctrlModifier) != 0)
        key += "Ctrl+";
    if ((inModifiers & juce::ModifierKeys::shiftModifier) != 0)
        key += "Shift+";
    if ((inModifiers & juce::ModifierKeys::altModifier) != 0)
        key += "Alt+";
    key += static_cast<char>(std::tolower(inKeyCode & 0xFF));
    return key;
}

SmartComponent* AccessibilityLayersManager::FindEdgeComponent(AccessibilityLayer* inLayer, bool inFirst)
{
    // A loop down the tree: the links are free of cycles, and each step goes one layer deeper.
    for (AccessibilityLayer* layer = inLayer; layer != nullptr;)
    {
        if (!layer->mComponents.empty())
            return inFirst ? layer->mComponents.front() : layer->mComponents.back();
        if (layer->mChildLayers.empty())
            return nullptr;
        layer = inFirst ? layer->mChildLayers.front() : layer->mChildLayers.back();
    }
    return nullptr;
}

SmartComponent* AccessibilityLayersManager::FindShortcut(const std::string& inKey) const
{
    const auto found = mShortcuts.find(inKey);
    return found == mShortcuts.end() ? nullptr : found->second.component.getComponent();
}

size_t AccessibilityLayersManager::GetComponentCount() const
{
    size_t count = 0;
    for (const auto& [name, layer] : mLayers)
        count += layer->mComponents.size();
    return count;
}

} // namespace Velmora::DeclarativeUI

#undef LAYERS_MANAGER_THROW
