#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"
#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace Velmora::JuceVelmoraLib {
class BaseLookAndFeel;
}

namespace Velmora::DeclarativeUI {

class SmartComponent;
class SShared;
class IAccessibilityLayer;

// Draws a root view's OpenGL background (one call per frame or saved image), with the view's OpenGL
// context current and the projection set up by the caller.
class IOpenGLBackgroundRenderer
{
public:
    virtual ~IOpenGLBackgroundRenderer() = default;
    virtual void Render() = 0;
};

// The observer of smart components. A listener and the components it listens to know each other:
// whichever is destroyed first unhooks itself from the other.
class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string inName);
    virtual ~ISmartComponentListener();
    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;

    virtual void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentFocusGained(SmartComponent*) {}
    virtual void onSmartComponentFocusLost(SmartComponent*) {}
    virtual void onSmartComponentToggled(SmartComponent*) {}
    virtual void onSmartComponentEditCancelled(SmartComponent*) {}
    virtual void onSmartComponentEditEnded(SmartComponent*, bool) {}
    virtual void onSmartComponentReturnKeyPressed(SmartComponent*) {}
    // A text box's editing session starts; its text value changed.
    virtual void OnEditingStarted(SmartComponent*) {}
    virtual void OnTextValueChanged(SmartComponent*) {}
    virtual bool onSmartComponentEscapeKeyPressed(SmartComponent*) { return false; }
    virtual bool onSmartComponentArrowKeyPressed(SmartComponent*, bool /*inIsUp*/) { return false; }
    virtual void onSmartComponentResized(SmartComponent*) {}
    virtual void onSmartComponentUserEvent1(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    virtual bool onSmartComponentVisibilityChangeRequested(SmartComponent*, bool /*inWanted*/) { return true; }
    virtual void onSmartComponentVisibilityChanged(SmartComponent*, bool /*inShowing*/) {}
    virtual void onSmartComponentDeleted(SmartComponent*) {}
    virtual void onSmartComponentUserEvent2(SmartComponent*) {}
    // The build's shared context, handed to an observer the builder attaches to every component.
    virtual void SetSharedContext(SShared& /*ioShared*/) {}

    const std::string& GetListenerName() const noexcept { return mListenerName; }
    const std::unordered_set<SmartComponent*>& GetListenedComponents() const noexcept { return mListenedComponents; }

private:
    friend class SmartComponent;

    std::string mListenerName;
    std::unordered_set<SmartComponent*> mListenedComponents;
    bool mBeingDestroyed = false;
};

// Told when a component registers names it does not know itself (a parameter-bound widget's view).
class IRegisterSignalSlotListener
{
public:
    virtual ~IRegisterSignalSlotListener() = default;
    virtual bool onSmartComponentSignalRegistered(SmartComponent* inComponent, const std::string& inName) = 0;
    virtual bool onSmartComponentSlotRegistered(SmartComponent* inComponent, const std::string& inName) = 0;
};

// One owned child with the records its parent places it by.
struct ChildEntry
{
    struct Rect
    {
        double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    };
    std::string mName;
    std::unique_ptr<SmartComponent> mChild;
    Rect mRelative; // fractions of the parent's size
    Rect mUnscaled; // units before the parent's scale
};

// The margins a flex container leaves around a child; -1 where not given.
struct FlexMargins
{
    int32_t mLeft = -1;
    int32_t mRight = -1;
    int32_t mTop = -1;
    int32_t mBottom = -1;
};

// How a parent places a child (the child's placement mode).
enum PlacementMode : int32_t
{
    kNotPlaced = 0,
    kRelative = 1,
    kUIScaled = 2,
    kDesktopScaled = 3,
};

// The names every smart component answers to.
namespace SmartComponentNames {
inline constexpr std::string_view kComponentChanged = "ComponentChanged";
inline constexpr std::string_view kMouseDown = "MouseDown";
inline constexpr std::string_view kMouseDownVoid = "MouseDownVoid";
inline constexpr std::string_view kMouseUpVoid = "MouseUpVoid";
inline constexpr std::string_view kMouseClick = "MouseClick";
inline constexpr std::string_view kMouseDoubleClickVoid = "MouseDoubleClickVoid";
inline constexpr std::string_view kMouseHover = "MouseHover";
inline constexpr std::string_view kIsVisible = "IsVisible";
inline constexpr std::string_view kIsNotVisible = "IsNotVisible";
inline constexpr std::string_view kVisibilityChanged = "VisibilityChanged";
inline constexpr std::string_view kSwitchToVisible = "SwitchToVisible";
inline constexpr std::string_view kSwitchToNotVisible = "SwitchToNotVisible";
inline constexpr std::string_view kIsShown = "IsShown";
inline constexpr std::string_view kEnablementChanged = "EnablementChanged";
inline constexpr std::string_view kHeightChanged = "HeightChanged";
inline constexpr std::string_view kWidthChanged = "WidthChanged";
inline constexpr std::string_view kComponentDraggedY = "ComponentDraggedY";
inline constexpr std::string_view kTextChanged = "TextChanged";
inline constexpr std::string_view kTextChangedVoid = "TextChangedVoid";
inline constexpr std::string_view kNewTooltipMessage = "NewTooltipMessage";

inline constexpr std::string_view kActivateComponentFXPrefix = "ActivateComponentFX_";
inline constexpr std::string_view kTooltipDisplayOnlyParamName = "TooltipDisplayOnlyParamName";
inline constexpr std::string_view kSetAttributeDouble = "SetAttributeDouble";
inline constexpr std::string_view kSetAttributeColor = "SetAttributeColor";
inline constexpr std::string_view kSetAttributeInt = "SetAttributeInt";
inline constexpr std::string_view kSetAttributeStr = "SetAttributeStr";
inline constexpr std::string_view kNoImage = "NO_IMAGE";
} // namespace SmartComponentNames

// The standard signals, in member order.
enum class StandardSignal : size_t
{
    ComponentChanged,
    MouseDown,
    MouseDownVoid,
    MouseUpVoid,
    MouseClick,
    MouseDoubleClickVoid,
    MouseHover,
    IsVisible,
    IsNotVisible,
    VisibilityChanged,
    SwitchToVisible,
    SwitchToNotVisible,
    IsShown,
    EnablementChanged,
    HeightChanged,
    WidthChanged,
    ComponentDraggedY,
    TextChanged,
    TextChangedVoid,
    NewTooltipMessage,
    Count,
};

// The attribute name of a per-attribute slot's tail: "BgImageMarginX" -> "bg-image-margin-x".
std::string AttributeNameFromCamelCase(std::string_view inCamel);
// A colour from its slot text, read as std::stoul in base 16 reads it (blanks, a sign and "0x"
// skipped, the digits up to the first other character), its low 32 bits; 0x00FFFFFF when the
// conversion fails (no digit, or beyond an unsigned long).
juce::Colour ColourFromSlotText(std::string_view inText) noexcept;

// The base of every widget: a toolkit component that is its own drawable, its own signal and slot
// registry and an attribute holder, owning its children with their placement records.
//
// Stock JUCE has none of the toolkit hooks this class was designed around, so: a component whose
// painting area reaches beyond its bounds paints unclipped and is repainted through its parent, and
// each component applies its smart ancestors' child clip paths to its own painting.
class SmartComponent : public juce::Component,
                       public JuceVelmoraLib::ADrawable,
                       public JuceVelmoraLib::IDrawable::RepaintHandler,
                       public Slots,
                       public Signals,
                       public JuceVelmoraLib::IComponentFXOwner
{
public:
    using ADrawable = JuceVelmoraLib::ADrawable;
    using IDrawable = JuceVelmoraLib::IDrawable;
    using DrawableShape = JuceVelmoraLib::DrawableShape;
    using AttributesMap = JuceVelmoraLib::AttributesMap;

    explicit SmartComponent(const std::string& inName);
    ~SmartComponent() override;

    // Registration hooks: the standard names, then the registration listener (and, for slots, the
    // per-attribute set slots).
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    bool RegisterSetAttributeSlot(std::string_view inName);
    // The guard's log lines name the component (its class while it has no name).
    std::string GuardOwnerName() const override;

    using XmlNode = rapidxml::xml_node<>;

    // Reads the component's GUI element: placement against the parent and the previous sibling,
    // the common attributes, the three looks, images, tooltip, flex item, own look-and-feel,
    // effects, then the widget's own attributes and the extra drawables of "graphics".
    static void SetAttributes(const XmlNode* inNode, SmartComponent& ioComponent, SShared& ioShared);
    // The widget's own attributes; nothing here.
    virtual void SetWidgetAttributes(const XmlNode* /*inNode*/, const XmlNode* /*inStyle*/, SShared& /*ioShared*/) {}
    // Whether this component lays its children out as a flex box (their flex item attributes count).
    virtual bool IsFlexContainer() const { return false; }

    virtual void InitAfterBuild() {}
    // Re-reads state that the build may have changed under the widget (a button its toggle state);
    // the builder calls it once the widget's children are built.
    virtual void RefreshState() {}
    virtual void InitAsynchronouslyAtTheEnd() {}
    // Once the whole GUI file is built.
    virtual void InitAfterAllGUILoaded(SShared& /*ioShared*/) {}

    // Painting.
    void paint(juce::Graphics& ioGraphics) override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    virtual void PaintBackground(juce::Graphics& ioGraphics);
    // After the component's own painting (PaintBackground) once a disabled colour is set.
    virtual void PaintDisabledOverlay(juce::Graphics& ioGraphics);
    // For the classes that paint their disabled look themselves, the overlay included where they
    // want it: the base painting then leaves it to them.
    void SetPaintsOwnDisabledLook() noexcept { mPaintsOwnDisabledLook = true; }
    virtual void PaintSelectionOverlay(juce::Graphics& ioGraphics);
    virtual void PrepareBackgroundPaint() {}
    // The painting area in the parent's coordinates: bounds, extension and effects.
    juce::Rectangle<int> GetPaintBounds();
    std::optional<juce::Path> GetChildClipPath() const;
    // Repaints the painting area; through the parent when it reaches beyond the bounds.
    void RepaintPaintArea();

    virtual ADrawable* GetCurrentDrawable();
    const ADrawable* GetCurrentDrawable() const;
    virtual std::string GetBackgroundImageAttributeName() const;
    void RepaintDrawable(const IDrawable& inDrawable) override;

    // Layout.
    virtual void UpdateDrawableBounds();
    virtual void LayoutChildren();
    void UpdateRelativePosition();
    // The parent keeps these bounds as the child's own placement: called before a child resizes
    // itself, since the parent's layout that the resize triggers would otherwise undo it.
    void UpdateRelativePosition(juce::Rectangle<int> inBounds);
    // While its parent places its children at a new size: a place kept now would be measured
    // against the parent's former size.
    bool IsBeingLaidOut() const;
    void SetRotation(float inDegrees);
    float GetScale() const override;
    juce::Rectangle<int> GetScaledBounds() const;
    virtual void UpdateForDisplayScale();
    virtual void SetSize(int inWidth, int inHeight);
    virtual void SetHeight(int inHeight);
    virtual void SetWidth(int inWidth);
    // The root view replaces both: it keeps its height within the display.
    virtual void SetSizeKeepingPosition(int inWidth, int inHeight) { SetSize(inWidth, inHeight); }
    // The usable height of the display holding the component's origin minus its own y; the largest
    // int without any display.
    virtual int GetDistanceToDisplayEdge() const;
    void SetContext(JuceVelmoraLib::VelmoraContext* inContext) override;

    // Visibility and state.
    void setVisible(bool inVisible) override;
    virtual void NotifyVisibilityChanged(bool inShowing);
    virtual void SetAlpha(bool inAlsoChildren, float inAlpha);
    virtual void Show() { setVisible(true); }
    virtual void Hide() { setVisible(false); }
    virtual void ShowIfPositive(int inValue) { inValue > 0 ? Show() : Hide(); }
    virtual void HideIfPositive(int inValue) { inValue > 0 ? Hide() : Show(); }
    virtual void RefreshColours() {}
    bool IsHovered() const override;
    void SimulateHover(bool inHover, const juce::MouseEvent* inEvent = nullptr);
    // A mouse-down and a mouse-up of the desktop's main mouse source, as a click the user made.
    void SimulateClick();
    void enablementChanged() override;
    void resized() override;
    void moved() override;

    // Mouse input: the standard signals and the listeners.
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    // Text.
    void SetText(std::string_view inText) override;
    void FitWidthToText();
    // The width of a given text (the font's height for none) plus a margin, and the padding on both sides.
    void FitWidthToText(const std::string& inText, int inMargin);
    void FitHeightToText(const std::string& inText, int inExtra);
    void SetFitWidthToText(bool inOn);
    void SetFitHeightToText(bool inOn);
    bool IsFitWidthToText() const noexcept { return mFitWidthToText; }
    bool IsFitHeightToText() const noexcept { return mFitHeightToText; }

    // Shapes of the current look.
    DrawableShape GetShape() const override;
    DrawableShape GetContentShape() const override;

    // The component-effect owner's face.
    juce::Component& GetFXComponent() override { return *this; }
    DrawableShape GetOutline() const override { return GetShape(); }
    DrawableShape GetInnerOutline() const override { return GetContentShape(); }

    const AttributesMap& GetAttributesMap() const override;

    // Listeners.
    void AddListener(ISmartComponentListener* inListener);
    void RemoveListener(ISmartComponentListener* inListener);
    const std::set<ISmartComponentListener*>& GetListeners() const noexcept { return mListeners; }
    void SetRegisterListener(IRegisterSignalSlotListener* inListener) noexcept { mRegisterListener = inListener; }

    // Children.
    // The parent owns what it is given from here; the pointer returned is the child, valid as long as the
    // parent keeps it.
    template <typename T> T* AddSmartChild(std::unique_ptr<T> inChild)
    {
        static_assert(std::is_base_of_v<SmartComponent, T>, "a smart child is a SmartComponent");
        T* child = inChild.get();
        AdoptSmartChild(std::unique_ptr<SmartComponent>(std::move(inChild)));
        return child;
    }
    // Records a child its owner keeps (a member, or one held elsewhere): the owner must take it back with
    // RemoveChildEntry before it goes, or the entry deletes it.
    void LendSmartChild(SmartComponent& inChild);
    std::unique_ptr<SmartComponent> TakeChildEntry(const std::string& inName);
    virtual void RemoveChildEntry(SmartComponent* inChild);
    virtual void DeleteChildEntry(SmartComponent* inChild);
    void ClearChildEntries();
    SmartComponent* GetChild(std::string_view inName, bool inRecursive = true);
    SmartComponent* GetRequiredChild(std::string_view inName, bool inRecursive, std::string_view inMessage = {});
    // The required child as the wanted class; a child of another class throws as a missing one does.
    template <class T> T* GetRequiredChildAs(std::string_view inName, bool inRecursive)
    {
        T* child = dynamic_cast<T*>(GetRequiredChild(inName, inRecursive));
        if (child == nullptr)
            ThrowChildOfWrongType(inName);
        return child;
    }
    std::unique_ptr<SmartComponent> TakeChild(std::string_view inName, bool inRecursive);
    const std::vector<ChildEntry>& GetChildEntries() const noexcept { return mChildEntries; }
    // Containers that place children themselves rewrite the records.
    std::vector<ChildEntry>& GetChildEntries() noexcept { return mChildEntries; }
    const std::string& GetLastAddedChildName() const noexcept { return mLastAddedChildName; }

    int32_t GetPlacementMode() const noexcept { return mPlacementMode; }
    void SetPlacementMode(int32_t inMode) noexcept { mPlacementMode = inMode; }
    bool IsRelativelyPlaced() const noexcept { return mPlacementMode != kNotPlaced; }
    bool IsScaledByUiScale() const noexcept { return mPlacementMode == kUIScaled; }
    bool IsScaledByDesktopScale() const noexcept { return mPlacementMode == kDesktopScaled; }

    // Image attributes: attribute name -> resolved path, or "NO_IMAGE".
    bool SetImageAttribute(std::string_view inName, const std::string& inPath, bool inFlag);
    bool SetImageStripAttribute(std::string_view inName, const std::string& inPath);
    void RemoveImageAttribute(std::string_view inName);
    juce::Image GetImage(std::string_view inName) const;
    bool GetImageSize(std::string_view inName, int& outWidth, int& outHeight) const;
    bool GetImageStripFrameSize(std::string_view inName, int inFrame, int& outWidth, int& outHeight) const;
    juce::Image GetImageFromStrip(std::string_view inName, int inFrame) const;
    std::string GetImageAttribute(std::string_view inName) const;
    std::string GetBackgroundImagePath() const { return GetImageAttribute("bg-image"); }
    void SetSizeFromImage(std::string_view inAttribute);

    // Looks and flags.
    ADrawable& GetNormalDrawable() noexcept { return *this; }
    const ADrawable& GetNormalDrawable() const noexcept { return *this; }
    ADrawable& GetHoverDrawable() noexcept { return mHoverDrawable; }
    ADrawable& GetDisableDrawable() noexcept { return mDisableDrawable; }
    void AddExtraDrawable(std::unique_ptr<IDrawable> inDrawable);
    // Hands the extra drawables over (a widget that uses them as templates for its children).
    std::vector<std::unique_ptr<IDrawable>> TakeExtraDrawables() noexcept { return std::move(mExtraDrawables); }
    void SetSelected(bool inOn);
    bool IsSelected() const noexcept { return mSelected; }
    void SetHighlighted(bool inOn);
    bool IsHighlighted() const noexcept { return mHighlighted; }
    // A colour set here or by "disable-color" covers the component while it counts as disabled.
    void SetDisableColour(juce::Colour inColour) noexcept
    {
        mDisableColour = inColour;
        mDisableColourSet = true;
    }
    juce::Colour GetDisableColour() const noexcept { return mDisableColour; }
    // The hover look's own background ("hover-color"): transparent white clears it, and the
    // component repaints on mouse activity exactly while it has one.
    void SetHoverColour(juce::Colour inColour);
    // The hover look's own background ("hover-color"); transparent white when it sets none.
    juce::Colour GetHoverColour() const
    {
        const auto& background = mHoverDrawable.GetBackground();
        return background.HasOwnColour() ? background.GetColour() : juce::Colour(0x00FFFFFFu);
    }
    void SetReplacementImage(const juce::Image& inImage) { mReplacementImage = inImage; }
    void SetExcludedRegion(juce::Rectangle<float> inRegion) noexcept { mExcludedRegion = inRegion; }
    void SetPaintingExtension(juce::Rectangle<double> inExtension);
    void SetBgImageMargins(float inX, float inY) noexcept { mBgImageMargins = {inX, inY}; }
    void SetBgImageCorners(bool inOn) noexcept { mBgImageCorners = inOn; }
    void SetNoise(bool inOn, float inAlpha) noexcept
    {
        mNoiseEnabled = inOn;
        mNoiseAlpha = inAlpha;
    }
    void SetClipChildren(bool inClip, bool inInsideBorders) noexcept
    {
        mClipChildren = inClip;
        mClipInsideBorders = inInsideBorders;
    }
    void SetBuildFlags(uint64_t inFlags) noexcept { mBuildFlags = inFlags; }
    float GetRotation() const noexcept { return mRotation; }
    bool GetWantedVisible() const noexcept { return mWantedVisible; }
    bool GetForcedHover() const noexcept { return mForcedHover; }
    // The toolkit's repaint-on-mouse-activity flag, which it does not let us read back.
    void SetRepaintsOnMouseActivity(bool inOn)
    {
        mRepaintsOnMouseActivity = inOn;
        setRepaintsOnMouseActivity(inOn);
    }
    bool RepaintsOnMouseActivity() const noexcept { return mRepaintsOnMouseActivity; }
    bool GetTooltipParamNameOnly() const noexcept { return mTooltipParamNameOnly; }
    virtual void SetUrl(const std::string& inUrl);
    // The toolkit name from a text of the GUI description (a malformed UTF-8 text becomes empty).
    void SetComponentName(const std::string& inName);
    const std::string& GetUrl() const noexcept { return mUrl; }
    bool GetShouldSaveBounds() const noexcept { return mShouldSaveBounds; }
    void SetShouldSaveBounds(bool inOn) noexcept { mShouldSaveBounds = inOn; }
    virtual juce::Point<int> GetTooltipPosition() const { return mTooltipAnchor; }
    // The toolkit's accessibility title, description and help text; with inNotify, accessibility
    // clients hear of the changed title (a component without a handler tells nobody).
    virtual void SetAccessibilityTexts(const std::string& inTitle, const std::string& inDescription,
                                       const std::string& inHelp, bool inNotify);
    // x when on the left, x, y.
    const std::array<int32_t, 3>& GetTooltipOffsets() const noexcept { return mTooltipOffsets; }
    bool IsTooltipOnLeft() const noexcept { return mTooltipOnLeft; }
    int32_t GetTooltipDelayMs() const noexcept { return mTooltipDelayMs; }
    bool IsReactingToMouseWhenDisabled() const noexcept { return mReactToMouseWhenDisabled; }
    // Set while the developer tools hold the modifier: a button hands a click made with Alt (Shift)
    // held to the base handling instead of acting on it, and sliders ignore drags made with Shift.
    void SetPassAltClicks(bool inOn) noexcept { mPassAltClicks = inOn; }
    void SetPassShiftClicks(bool inOn) noexcept { mPassShiftClicks = inOn; }
    bool GetPassAltClicks() const noexcept { return mPassAltClicks; }
    bool GetPassShiftClicks() const noexcept { return mPassShiftClicks; }
    // Ends an unbounded pointer movement and puts the pointer at inScreenPosition, or back where the
    // button went down when inUsePosition is false. Through a replaceable function so that tests
    // record the warp instead of moving the desktop's pointer.
    using MouseWarp = std::function<void(const juce::MouseEvent&, juce::Point<int>, bool)>;
    static void WarpMouseCursor(const juce::MouseEvent& inEvent, juce::Point<int> inScreenPosition, bool inUsePosition);
    static MouseWarp SetMouseWarp(MouseWarp inWarp);
    // Decided once per process, by the first component read from the GUI XML: under host family 2
    // the pointer goes to the screen's corner before it is put back.
    static void DecideMouseWarpThroughCorner(int32_t inHostFamily);
    // Gives the component its effects; the painting area may grow beyond the bounds.
    void SetComponentFX(std::unique_ptr<JuceVelmoraLib::ComponentFXStack> inStack);

    juce::Rectangle<int> GetXmlBounds() const noexcept { return mXmlBounds; }
    juce::Rectangle<float> GetExcludedRegion() const noexcept { return mExcludedRegion; }
    juce::Rectangle<double> GetPaintingExtension() const noexcept { return mPaintingExtension; }
    int32_t GetAlignSelf() const noexcept { return static_cast<int32_t>(mAlignSelf); }
    // The order a flex container gives this child's item; the container lays out again to apply it.
    void SetFlexOrder(int32_t inOrder) noexcept { mFlexOrder = inOrder; }
    // The flex item attributes read when the parent is a flex container.
    struct FlexItem
    {
        int32_t mOrder, mFlex, mMinWidth, mMaxWidth, mMinHeight, mMaxHeight;
        FlexMargins mMargins;
        bool mForceScaleResize;
        juce::FlexItem::AlignSelf mAlignSelf;
    };
    FlexItem GetFlexItem() const noexcept
    {
        return {mFlexOrder, mFlex,        mMinWidth,         mMaxWidth, mMinHeight,
                mMaxHeight, mFlexMargins, mForceScaleResize, mAlignSelf};
    }
    const std::string& GetTooltip() const noexcept { return mTooltip; }
    juce::Component* GetTooltipContainer() const noexcept { return mTooltipContainer; }
    const std::vector<std::unique_ptr<IDrawable>>& GetExtraDrawables() const noexcept { return mExtraDrawables; }
    JuceVelmoraLib::BaseLookAndFeel* GetOwnLookAndFeel() const noexcept { return mOwnLookAndFeel.get(); }

    // ---- Keyboard, focus and accessibility ----
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    // "gui_event" at info: word, the description, " on component " and the name.
    void LogMouseEvent(const std::string& inWord, const juce::MouseEvent& inEvent);
    std::string DescribeForLog(int inX, int inY) const;
    bool IsRepaintingOnMouseActivity() const noexcept { return mRepaintsOnMouseActivity; }
    void SetClickOnReturn(bool inOn) noexcept { mClickOnReturn = inOn; }
    void SetClickOnMouseDown(bool inOn) noexcept { mClickOnMouseDown = inOn; }
    // "istrigonmousedown": clicks are reported on the press.
    bool GetClickOnMouseDown() const noexcept { return mClickOnMouseDown; }
    void SetReactToMouseWhenDisabled(bool inOn) noexcept { mReactToMouseWhenDisabled = inOn; }
    IAccessibilityLayer* GetAccessibilityLayer() const noexcept { return mAccessibilityLayer; }
    void SetAccessibilityLayer(IAccessibilityLayer* inLayer) noexcept { mAccessibilityLayer = inLayer; }
    // The next (or previous) member of the widget's layer that may take the keyboard focus.
    static juce::Component* FindNextFocusTarget(SmartComponent* inWidget, bool inForward);
    // Opens a component's link; process-wide so that tests never reach the desktop.
    using LinkOpener = std::function<bool(const std::string&)>;
    static void SetLinkOpener(LinkOpener inOpener);
    // Runs xdg-open with the address as its only argument (no shell).
    static bool OpenLinkWithDesktop(const std::string& inUrl);
    // Pressing acts as the Return key on the component.
    class SmartComponentAH : public juce::AccessibilityHandler
    {
    public:
        SmartComponentAH(juce::Component& inComponent, juce::AccessibilityRole inRole);
        virtual void Press();

    private:
        static juce::AccessibilityActions createActions(SmartComponentAH* inHandler);
        juce::Component* mComponent = nullptr;
    };
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // ---- OpenGL rendering and saved images ----
    // The walk: offset is the top-left corner in the root's coordinates.
    void RenderOpenGL(juce::Point<int> inOffset);
    // A widget drawing OpenGL content draws here, inside the scissor and viewport the walk set.
    virtual void RenderOpenGLWithinParentContext() {}
    virtual void NewOpenGLContextCreated();
    virtual void OpenGLContextClosing();
    bool RendersOpenGL() const noexcept { return mRendersOpenGL; }
    void SetRendersOpenGL(bool inOn) noexcept { mRendersOpenGL = inOn; }
    void AttachToParentContext();
    // Flags the context as serving OpenGL content for a component that renders it.
    virtual void MarkContextForOpenGL();
    // Whether the subtree draws OpenGL content that a snapshot has to read back.
    virtual bool HasOpenGLContent() const;
    bool IsPaintedFromSavedImage() const noexcept { return mPaintFromSavedImage || mAncestorPaintsFromSavedImage; }
    void SetPaintFromSavedImage(bool inPaint, bool inDirty) noexcept
    {
        mPaintFromSavedImage = inPaint;
        mSavedImageDirty = inDirty;
    }
    const juce::Image& GetSavedImage() const noexcept { return mSavedImage; }
    // The component as it is drawn now, at its current size.
    juce::Image CreateSnapshot() { return createComponentSnapshot(getLocalBounds()); }
    // On: painted from a picture taken at the next paint until switched off (live painting again).
    void SetCachedRendering(bool inOn) { setBufferedToImage(inOn); }
    // Once per frame, before the software content repaints.
    void RefreshSavedImages();
    juce::Image CreateSavedImage();
    // The root view's background renderer drawn and read back; nothing for other components.
    void PaintOpenGLBackgroundIntoImage(juce::Graphics& ioGraphics);
    // Only a root view may have one.
    virtual IOpenGLBackgroundRenderer* GetOpenGLBackgroundRenderer() const noexcept { return nullptr; }
    void PaintOpenGLContentIntoImage(juce::Graphics& ioGraphics);
    // Any thread: asks the tree's context for a new frame while the component is showing.
    void TriggerOpenGLRepaint();
    void SetOpenGLOverlayColour(juce::Colour inColour) noexcept { mOpenGLOverlayColour = inColour; }
    juce::Colour GetOpenGLOverlayColour() const noexcept { return mOpenGLOverlayColour; }
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // The standard signal's object, null until requested.
    boost::signals2::signal<void()>* GetVoidSignal(StandardSignal inSignal) const;
    boost::signals2::signal<void(int)>* GetIntSignal(StandardSignal inSignal) const;
    boost::signals2::signal<void(const std::string&)>* GetStringSignal(StandardSignal inSignal) const;

protected:
    // Virtual for containers that follow their children (a flex box listens to each).
    virtual void AdoptSmartChild(std::unique_ptr<SmartComponent> inChild);
    void Emit(StandardSignal inSignal);
    void Emit(StandardSignal inSignal, int inValue);
    void Emit(StandardSignal inSignal, const std::string& inValue);
    template <class F> void ForEachListener(F&& inFunction);
    SmartComponent* GetSmartParent() const;
    // Reduces the clip to every smart ancestor's child clip path.
    void ApplyAncestorClipPaths(juce::Graphics& ioGraphics) const;
    // Leaves the excluded region out of the clip.
    void ExcludeRegion(juce::Graphics& ioGraphics) const;
    // The painting area moved into the component's own coordinates.
    juce::Rectangle<int> GetLocalPaintBounds();
    void UpdatePaintingUnclipped();
    // What a loss of the keys does apart from telling the listeners, for a component that tells
    // them otherwise: true when the loss is no loss to them (the keys are being handed back, or
    // the component took them back from the window).
    bool SettleKeysOnFocusLost(FocusChangeType inCause);

private:
    [[noreturn]] static void ThrowChildOfWrongType(std::string_view inName);
    // The context when an image pass can read OpenGL back into a saved image, else null.
    JuceVelmoraLib::VelmoraContext* ContextForImagePass() const;
    friend class SmartComponentAttributes;
    friend class SmartComponentXml;

    // The slots every component offers, registered when a connection first asks for them.
    bool RegisterStandardSlot(const std::string& inName);
    void SetImageFromSlot(const char* inAttribute, const std::string& inPath);
    void SetImage(const std::string& inPath);
    void SetBackgroundImage(const std::string& inPath);
    void SetBackgroundImageHover(const std::string& inPath);
    void SetBackgroundAndHoverImages(const std::string& inPath);
    void UpdateOnColorChanged();
    void SetTextSlot(const std::string& inText);
    void SetTextUpperCase(const std::string& inText);
    void SetTextColor(const std::string& inText);
    void SetTextDisableColor(const std::string& inText);
    void SetBackgroundColor(const std::string& inText);
    void SetBorderColor(const std::string& inText);
    void DisplayBorder(int inValue);
    void SetForegroundColor(const std::string& inText);
    void OpenComponent(const std::string&);
    void CloseComponent(const std::string&);
    void OpenComponentVoid();
    void CloseComponentVoid();
    void OpenOrCloseVoid();
    void OpenOrClose(int inValue);
    void CloseOrOpen(int inValue);
    void SetHeightSlot(int inValue);
    void SetWidthSlot(int inValue);
    void SimulateMouseClick();
    void SimulateMouseDown();
    void SimulateMouseUp();
    void SimulateMouseHover(int inValue);
    void SetEnabled(int inValue);
    void SetDisabled(int inValue);
    void SetEnabledVoid();
    void SetDisabledVoid();
    void SetAlphaSlot(int inValue);
    void SetInterceptMouseClick(int inValue);
    void SetInterceptMouseClickAllowClickOnChildren(int inValue);
    void SetNotInterceptMouseClickAllowClickOnChildren(int inValue);
    void SetUnderlined(int inValue);

    static const SlotRow<SmartComponent> kStandardSlots[];

    void UpdateEntryOf(SmartComponent& ioChild, juce::Rectangle<int> inBounds);
    SmartComponent* FindChild(std::string_view inName, bool inRecursive, SmartComponent** outOwner);
    void RegisterSetAttributeCall(std::string_view inSlotName, SignalType inType);
    void CallSetAttribute(const std::string& inSlotName, const std::string& inAttribute,
                          const JuceVelmoraLib::AttributeValue& inValue);
    juce::MouseEvent MakeSimulatedEvent();
    void PaintBackgroundImage(juce::Graphics& ioGraphics, const ADrawable& inDrawable,
                              juce::Rectangle<float> inDestination);

    bool mSelected = false;
    bool mHighlighted = false;
    juce::FlexItem::AlignSelf mAlignSelf = juce::FlexItem::AlignSelf::autoAlign;
    int32_t mFlexOrder = 0;
    int32_t mFlex = -1;
    int32_t mMinWidth = 0;
    int32_t mMaxWidth = -1;
    int32_t mMinHeight = 0;
    int32_t mMaxHeight = -1;
    FlexMargins mFlexMargins;
    bool mForceScaleResize = true;
    juce::Rectangle<float> mExcludedRegion;
    juce::Rectangle<double> mPaintingExtension;
    juce::Rectangle<int> mXmlBounds;
    juce::Image mReplacementImage;
    ADrawable mHoverDrawable;
    ADrawable mDisableDrawable;
    juce::Colour mDisableColour = juce::Colour(0xFF555555).withAlpha(static_cast<uint8_t>(0xD4));
    // The painting covers a disabled component with its disabled colour once one was set, unless its
    // class paints its disabled look itself.
    bool mDisableColourSet = false;
    bool mPaintsOwnDisabledLook = false;
    std::string mUrl;
    bool mNoiseEnabled = false;
    float mNoiseAlpha = 1.0f;
    float mRotation = 0.0f;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    bool mForcedHover = false;
    bool mWantedVisible = true;
    bool mReactToMouseWhenDisabled = false;
    bool mAlphaHitTestOff = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    bool mBgImageCorners = false;
    juce::Point<float> mBgImageMargins; // x, y
    bool mClipChildren = false;
    bool mClipInsideBorders = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    int32_t mPaddingForFitToText = 0;
    bool mPassAltClicks = false;
    bool mPassShiftClicks = false;
    juce::Point<int> mTooltipAnchor{2147483647, 2147483647};
    int32_t mTooltipDelayMs = 350;
    bool mTooltipParamNameOnly = false;
    std::string mTooltip;
    std::array<int32_t, 3> mTooltipOffsets{0, 0, 0}; // x when left, x, y
    bool mTooltipOnLeft = false;
    juce::Component* mTooltipContainer = nullptr;
    juce::Colour mOpenGLOverlayColour{0x00FFFFFFu};
    std::unique_ptr<JuceVelmoraLib::BaseLookAndFeel> mOwnLookAndFeel;
    std::unordered_map<std::string, std::string> mImageAttributes;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    bool mClickOnMouseDown = false;
    std::set<ISmartComponentListener*> mListeners;
    IRegisterSignalSlotListener* mRegisterListener = nullptr;
    std::vector<ChildEntry> mChildEntries;
    int32_t mPlacementMode = kRelative;
    bool mLayingOutChildren = false;
    std::string mLastAddedChildName;
    // One owned signal per standard signal, of that signal's signature; none until first requested.
    using StandardSignalObject = std::variant<std::monostate, std::unique_ptr<boost::signals2::signal<void()>>,
                                              std::unique_ptr<boost::signals2::signal<void(int)>>,
                                              std::unique_ptr<boost::signals2::signal<void(const std::string&)>>>;
    std::array<StandardSignalObject, size_t(StandardSignal::Count)> mStandardSignals;
    uint64_t mBuildFlags = 0;
    bool mRepaintsOnMouseActivity = false;
    // Input, focus and OpenGL.
    bool mClickOnReturn = true;
    IAccessibilityLayer* mAccessibilityLayer = nullptr;
    bool mRendersOpenGL = false;
    bool mPaintFromSavedImage = false;
    bool mSavedImageDirty = false;
    std::atomic<bool> mAncestorPaintsFromSavedImage{false};
    std::atomic<bool> mShowing{false}; // kept by the message thread for TriggerOpenGLRepaint
    // Stores the showing state of every smart component of the subtree (message thread).
    static void StoreShowing(juce::Component& ioComponent);
    juce::Image mSavedImage;
};

} // namespace Velmora::DeclarativeUI
