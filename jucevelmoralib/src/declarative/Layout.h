#pragma once

// Stacks chosen direct children of one component in a row or a column and keeps them in step:
// shown, hidden or resized items move the ones after them, flexible items share the component's
// length in proportion, and the component follows its content along the axis unless its size there
// is fixed. Message thread only.

#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {

class SShared;
class TabbedGroup;

class Layout : public ISmartComponentListener, public Slots, public IGuiLoadedListener
{
public:
    struct LayoutItem
    {
        SmartComponent* component = nullptr;
        bool fixed = false;
        bool keepRatio = false;
        bool forceUpdate = false;
        bool neverResize = false;
        int32_t minLength = 0;
        int32_t maxLength = std::numeric_limits<int32_t>::max();
        float length = 0.0f;

        bool IsFlexible() const noexcept { return !fixed && !keepRatio; }
    };

    struct LayoutAttribute
    {
        SmartComponent* layoutComponent = nullptr;
        std::vector<LayoutItem> items;
        TabbedGroup* tabbedGroup = nullptr;
        bool horizontal = false;
        bool listenComps = true;
        int32_t fixedHeight = -1;
        int32_t fixedWidth = -1;
    };

    static std::unique_ptr<Layout> Create(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared);
    // Child nodes other than "smartcomponent" ("group" and "replace" are skipped) fail with the
    // given prefix: "[LAYOUT] Unknown node <name>".
    static LayoutAttribute GetLayoutAttribute(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                              SShared& ioShared, std::string_view inUnknownPrefix = "[LAYOUT]");
    Layout(const std::string& inName, LayoutAttribute inAttribute);
    ~Layout() override;

    void onSmartComponentResized(SmartComponent* inComponent) override;
    bool onSmartComponentVisibilityChangeRequested(SmartComponent* inComponent, bool inVisible) override;
    void onSmartComponentDeleted(SmartComponent* inComponent) override;
    void onAllGUILoaded() override;

    virtual void UpdateSizes(bool inFitCrossSize);
    virtual void ResizeLayout(SmartComponent* inComponent);
    virtual void SetComponentBounds(SmartComponent* inComponent, int inX, int inY, int inWidth, int inHeight);
    virtual void SetLayoutSize(int inWidth, int inHeight);
    virtual int GetLayoutHeight();
    virtual int GetLayoutWidth();

    const std::vector<LayoutItem>& GetItems() const noexcept { return mItems; }
    SmartComponent* GetLayoutComponent() const noexcept { return mLayoutComponent; }
    bool IsHorizontal() const noexcept { return mHorizontal; }

protected:
    int Length(const juce::Component& inComponent) const { return mHorizontal ? inComponent.getWidth() : inComponent.getHeight(); }
    int Cross(const juce::Component& inComponent) const { return mHorizontal ? inComponent.getHeight() : inComponent.getWidth(); }
    // A fixed item's length: its current one when asked, else its description's length at its scale.
    float FixedLength(const LayoutItem& inItem, bool inCurrent) const;
    int32_t AxisFixedSize() const noexcept { return mHorizontal ? mFixedWidth : mFixedHeight; }
    // Sum of the wanted-visible items' lengths.
    float VisibleLength() const;
    LayoutItem* FindItem(const SmartComponent* inComponent);
    void SizeLayoutToContent();

    SmartComponent* mLayoutComponent = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;
    bool mHorizontal = false;
    bool mListenComps = true;
    int32_t mFixedHeight = -1;
    int32_t mFixedWidth = -1;
    bool mInitialising = false;
    bool mUpdating = false;
    bool mResizing = false;

private:
    void Forget();
};

} // namespace Velmora::DeclarativeUI
