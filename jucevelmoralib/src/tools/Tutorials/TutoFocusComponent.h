#pragma once

#include "jucevelmoralib/src/tools/Tutorials/TutorialModel.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}
namespace Velmora::JuceVelmoraLib {
class ZoomableComponent;
}

namespace Velmora::Tutorials {

// The translucent layer a running tutorial puts over the editor: everything but the open areas (zones,
// focused components, shown popups, the side panel) is darkened and outlined, zones get badges, and
// hovering a zone shows its tooltips. Clicks reach the editor only through the open areas.
//
// Threads: everything runs on the message thread except RenderOpenGLUnderTexture, which draws the last
// finished snapshot (dim rectangles and outline bands) under a mutex; the recompute never runs there.
// The badges and tooltips are ordinary painting, composited over that drawing.
class TutoFocusComponent : public JuceVelmoraLib::OpenGLRenderedSmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           private juce::AsyncUpdater
{
public:
    static constexpr std::string_view kTag = "tuto_focus_component";
    static constexpr uint32_t kDimColour = 0x64000000u;
    static constexpr uint32_t kDefaultFocusColour = 0xFFFFFF00u;
    static constexpr float kOutlineWidth = 3.0f;
    static constexpr float kOutlineCornerRadius = 5.0f;

    TutoFocusComponent(const std::string& inName, const DeclarativeUI::SShared* inShared);
    ~TutoFocusComponent() override;

    // The tag's creator: "focus-color" and "viewport" (a zoomable built before it; any other class is
    // ignored). A missing viewport or a failed "IsScrolling" connection throws.
    static std::unique_ptr<TutoFocusComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared);

    // Every top-level component below the root (the root itself not tested), depth first.
    static void CollectTopLevelComponents(DeclarativeUI::SmartComponent* inRoot,
                                          std::vector<juce::Component*>& outComponents);
    void AddTopLevelComponent(DeclarativeUI::SmartComponent* inComponent);
    void HideTopLevelComponents();
    void SetZones(const std::vector<TutoZone>& inZones);
    void SetTooltips(const std::unordered_map<std::string, std::vector<TutoTooltip>>& inTooltips);
    void SetFocusedComponents(const std::set<DeclarativeUI::SmartComponent*>& inComponents);
    // Recomputes the open and dimmed areas; nothing while hidden.
    void UpdateFocus();

    void SetViewport(JuceVelmoraLib::ZoomableComponent* inViewport);
    void SetSidePanel(DeclarativeUI::SmartComponent* inSidePanel);
    void SetFocusColour(uint32_t inColour);

    // The smallest integer rectangle holding the scaled one, saturating at the int range.
    static juce::Rectangle<int> ScaleRect(const juce::Rectangle<int>& inRect, float inScale);
    // Keeps the outline drawn around the rectangle inside an overlay of that size.
    static juce::Rectangle<int> ApplyMarginRule(const juce::Rectangle<int>& inRect, int inWidth, int inHeight);
    // Black text on light focus colours, white on dark ones.
    static uint32_t LabelTextColourFor(uint32_t inFocusColour);

    const juce::RectangleList<int>& GetOpenZones() const noexcept { return mOpenZones; }
    const juce::RectangleList<int>& GetDimArea() const noexcept { return mDimArea; }
    const std::vector<TutoZone>& GetZones() const noexcept { return mZones; }
    const std::unordered_map<std::string, std::vector<TutoTooltip>>& GetTooltips() const noexcept { return mTooltips; }
    const std::set<DeclarativeUI::SmartComponent*>& GetFocusedComponents() const noexcept { return mFocusedComponents; }
    bool AreTooltipsShown() const noexcept { return mTooltipsShown; }
    const std::string& GetHoveredZoneId() const noexcept { return mHoveredZoneId; }
    uint32_t GetLabelTextColour() const noexcept { return mLabelTextColour; }
    bool IsDirty() const noexcept { return mDirty; }
    // The on-screen keyboard ("Keyboard") is dimmed with the overlay and gets its own fill back after.
    DeclarativeUI::SmartComponent* GetKeyboard() const noexcept { return mKeyboard.getComponent(); }
    uint32_t GetKeyboardFillColour() const noexcept { return mKeyboardFillColour; }

    bool hitTest(int inX, int inY) override;
    void visibilityChanged() override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void LayoutChildren() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void InitAfterBuild() override;
    void RenderOpenGLUnderTexture() override;

    // What a listened component's changes do to the open areas. The overlay never vetoes a visibility
    // change; it reacts once the change is made, a parent's hiding included.
    virtual bool OnComponentVisibilityChange(DeclarativeUI::SmartComponent* inComponent, bool inVisible);
    virtual void OnComponentMoved(DeclarativeUI::SmartComponent* inComponent);
    // Only the side panel's size moves the zones.
    virtual void OnComponentResized(DeclarativeUI::SmartComponent* inComponent);
    virtual void OnComponentDeleted(DeclarativeUI::SmartComponent* inComponent);

    void onSmartComponentVisibilityChanged(DeclarativeUI::SmartComponent* inComponent, bool inShowing) override
    {
        OnComponentVisibilityChange(inComponent, inShowing);
    }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent* inComponent) override { OnComponentMoved(inComponent); }
    void onSmartComponentResized(DeclarativeUI::SmartComponent* inComponent) override
    {
        OnComponentResized(inComponent);
    }
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override
    {
        OnComponentDeleted(inComponent);
    }

private:
    // What the render pass draws: copied out of the recompute, read under the mutex.
    struct RenderSnapshot
    {
        int mWidth = 0;
        int mHeight = 0;
        std::vector<juce::Rectangle<int>> mDimRects;
        std::vector<std::vector<float>> mOutlineBands;
        uint32_t mFocusColour = kDefaultFocusColour;
    };

    void handleAsyncUpdate() override;
    void MarkDirty();
    void RescaleZones();
    void ListenToPlacements();
    void ClipZonesToContainers(std::vector<TutoZone>& ioZones, bool inStepZones);
    DeclarativeUI::SmartComponent* ViewportContent() const;
    DeclarativeUI::SmartComponent* ViewportOf(DeclarativeUI::SmartComponent& inComponent);
    juce::Rectangle<int> AreaInOverlay(const juce::Component& inComponent) const;
    void PublishSnapshot(std::vector<std::vector<juce::Point<float>>>&& inOutlines);
    void PaintDimAreaAndOutline(juce::Graphics& ioGraphics) const;
    float Scale() const;

    uint32_t mDimColour = kDimColour;
    bool mDirty = false;
    std::set<DeclarativeUI::SmartComponent*> mFocusedComponents;
    std::set<DeclarativeUI::SmartComponent*> mTopLevelComponents;
    juce::RectangleList<int> mOpenZones;
    juce::RectangleList<int> mDimArea;
    // The outline with its rounded corners, for the software paint.
    juce::Path mOutline;
    std::vector<TutoZone> mZones;
    std::unordered_map<std::string, DeclarativeUI::SmartComponent*> mViewportOfComponent;
    std::unordered_map<std::string, std::vector<TutoTooltip>> mTooltips;
    float mLastScale = 1.0f;
    uint32_t mFocusColour = kDefaultFocusColour;
    juce::Font mLabelFont;
    uint32_t mLabelTextColour = 0xFF000000u;
    std::string mLabelFontFile = "Inter-Regular.ttf";
    float mBadgeSize = 40.0f;
    float mTooltipFontHeight = 34.0f;
    bool mTooltipsShown = false;
    bool mTopLevelOpen = false;
    std::string mHoveredZoneId;
    int mAppliedScroll = 0;
    // Pointers into the editor the overlay does not own: cleared by the toolkit when they go.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSidePanel;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mKeyboard;
    uint32_t mKeyboardFillColour = 0;
    juce::Component::SafePointer<JuceVelmoraLib::ZoomableComponent> mViewport;
    const DeclarativeUI::SShared* mShared;

    std::mutex mRenderMutex;
    RenderSnapshot mRenderSnapshot;
};

} // namespace Velmora::Tutorials
