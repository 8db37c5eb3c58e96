#pragma once

// One accessibility layer: a named, ordered group of widgets that Tab and Shift+Tab walk, with child
// layers below it. The layers of a view form a tree under "Main Layer"; its manager builds and owns
// them. Message thread only.

#include "jucevelmoralib/src/declarative/IAccessibilityLayer.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class AccessibilityLayersManager;
class SShared;

// A layer as the XML declares it, collected by the manager.
struct LayerDescription
{
    std::string name;
    std::vector<std::string> components;
    std::string parent;
    int order = 0;
    bool keepFocus = false;
};

class AccessibilityLayer : public ISmartComponentListener, public IAccessibilityLayer
{
public:
    AccessibilityLayer(AccessibilityLayersManager* inManager, const std::string& inName,
                       const LayerDescription& inDescription);
    ~AccessibilityLayer() override;

    // Inserts a component at a position of the Tab order; false for a null component or an index
    // outside 0..count. A component already in the layer throws.
    bool AddComponent(SmartComponent* inComponent, int inIndex);
    void ResolveComponents(SShared& ioShared);
    // The component after (or before) the current position, through the child layers and up to the
    // parents; may be null.
    SmartComponent* GetNextComponent(bool inForward);

    void onSmartComponentFocusGained(SmartComponent* inComponent) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;

    // What a widget asks of its layer.
    SmartComponent* StepToNext(bool inForward) override { return GetNextComponent(inForward); }
    void SetCurrent(SmartComponent* inMember) override { onSmartComponentFocusGained(inMember); }
    size_t GetMemberCount() const override;
    int IndexOfMember(const SmartComponent* inMember) const override;
    bool InsertMember(SmartComponent* inMember, int inIndex) override;
    SmartComponent* FindShortcut(const std::string& inKeyText) override;
    SmartComponent* FindFirstComponent() override;
    bool HasManager() const override { return mManager != nullptr; }

    const std::vector<SmartComponent*>& GetComponents() const noexcept { return mComponents; }
    const std::vector<AccessibilityLayer*>& GetChildLayers() const noexcept { return mChildLayers; }
    AccessibilityLayer* GetParentLayer() const noexcept { return mParentLayer; }
    const std::string& GetParentName() const noexcept { return mParentName; }
    int GetOrder() const noexcept { return mOrder; }
    bool KeepsFocus() const noexcept { return mKeepFocus; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    int GetCurrentChild() const noexcept { return mCurrentChild; }

private:
    friend class AccessibilityLayersManager;

    AccessibilityLayersManager* mManager;
    std::vector<SmartComponent*> mComponents;
    std::vector<AccessibilityLayer*> mChildLayers;
    bool mKeepFocus;
    int mOrder;
    std::string mParentName;
    std::vector<std::string> mComponentNames;
    AccessibilityLayer* mParentLayer = nullptr;
    int mCurrentChild = 0;
    int mCurrentIndex = 0;
    bool mEnterFromEdge = false;
    bool mEnterChildFromEdge = false;
};

} // namespace Velmora::DeclarativeUI
