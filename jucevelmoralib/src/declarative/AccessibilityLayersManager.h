#pragma once

// The accessibility declarations of a view: collects the "accessibilitylayer" nodes while the
// actions are read, gives the declared components their accessibility texts and shortcuts, and
// builds the tree of layers once the view is complete. One per UI builder; message thread only.

#include "jucevelmoralib/src/declarative/AccessibilityLayer.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace Velmora::DeclarativeUI {

class SShared;

class AccessibilityLayersManager
{
public:
    struct Shortcut
    {
        std::string text;
        // The view may delete the component while the shortcut stays.
        juce::Component::SafePointer<SmartComponent> component;
    };

    AccessibilityLayersManager();
    ~AccessibilityLayersManager();

    // inNode is the declaration's rapidxml node.
    void LoadAttributes(const void* inNode, const std::string& inName, SShared& ioShared,
                        const std::string& inParentName, int inOrder);
    void BuildLayers(SShared& ioShared);
    // Erases the built layers' names from the registry of named actions.
    void UnregisterLayers(SShared& ioShared) const;

    // "Ctrl+", "Shift+", "Alt+" as flagged, then the key's character in lower case; "" (and a log
    // line) for a key code of 0 or below.
    static std::string MakeShortcutKey(int inModifiers, int inKeyCode);
    // The first or last component of the tree below the layer; null when there is none.
    static SmartComponent* FindEdgeComponent(AccessibilityLayer* inLayer, bool inFirst);

    SmartComponent* FindShortcut(const std::string& inKey) const;
    AccessibilityLayer* GetRootLayer() const noexcept { return mRootLayer; }
    const std::map<std::string, std::unique_ptr<AccessibilityLayer>>& GetLayers() const noexcept { return mLayers; }
    const std::map<std::string, LayerDescription>& GetDescriptions() const noexcept { return mDescriptions; }
    const std::unordered_map<std::string, Shortcut>& GetShortcuts() const noexcept { return mShortcuts; }
    // The components of every built layer, counted once per layer.
    size_t GetComponentCount() const;

private:
    void LoadComponentEntry(const void* inNode, const std::string& inName, SShared& ioShared);

    std::map<std::string, std::unique_ptr<AccessibilityLayer>> mLayers;
    std::map<std::string, LayerDescription> mDescriptions;
    AccessibilityLayer* mRootLayer = nullptr;
    std::string mRootLayerName = "Main Layer";
    std::unordered_map<std::string, Shortcut> mShortcuts;
};

} // namespace Velmora::DeclarativeUI
