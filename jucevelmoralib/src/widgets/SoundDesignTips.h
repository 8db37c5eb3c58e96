#pragma once

// The Sound Design Tips: highlighted value regions that a sound designer marks on controls and a
// preset carries. The menu button ("highlightmenu") switches the tips and their editing and removes
// them all; each container ("highlightcontainer") decorates one control with its tip and offers the
// edit button; the overlay ("highlight_overlay") darkens the editor around the controls that carry
// a tip. They share state only through parameters: "highlight-on", "highlight-edit" and
// "highlight-hover", and each container's 8-byte "highlighted-region" (two floats; (-1, -1): none).
// Message thread only.

#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class Highlightable;
}

namespace Velmora::JuceVelmoraLib {

class IMessagePopup;
class HighlightContainer;

// Values above one half count as on.
inline bool IsOn(float inValue) noexcept
{
    return inValue > 0.5f;
}

class HighlightMenu : public Button,
                      public DeclarativeUI::IViewControlledWithParamList,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Slot : int32_t
    {
        kOn = 0,
        kEdit = 1,
        kHover = 2,
    };
    enum Item : int
    {
        kShowTips = 1,
        kEditTips = 2,
        kRemoveAll = 3,
    };
    static constexpr const char* kRemoveAllQuestion =
        "Are you sure you want to remove all Sound Design Tips from this preset?";

    HighlightMenu(const std::string& inName, bool inToggleable, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                  const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, std::string inButtonName);
    ~HighlightMenu() override;

    static std::unique_ptr<HighlightMenu> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                 DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // The menu reads its parameters only when it opens.
    void UpdateFromParam(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // Opens the menu through the menus' seam; the choice is applied with the values read now.
    void ShowMenu();
    void ApplyChoice(int inItem, float inOn, float inEdit);

    DeclarativeUI::SmartComponent* GetWatchedButton() const noexcept { return mWatched; }

private:
    float Read(Slot inSlot) { return GetParamController(GetParamIdFromIdx(inSlot)).GetValue(); }
    void Write(Slot inSlot, float inValue) { SetValueOf(GetParamIdFromIdx(inSlot), inValue, true); }
    void SetHover(float inValue, int inDiscrete);

    std::string mButtonName;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
    boost::signals2::signal<void()> mRemoveAll;
    IMessagePopup* mPopup = nullptr;
};

class HighlightOverlay : public OpenGLRenderedSmartComponent
{
public:
    static constexpr const char* kName = "Highlight Overlay";

    explicit HighlightOverlay(const std::string& inName, std::vector<std::string> inLedNames);
    ~HighlightOverlay() override;

    static std::unique_ptr<HighlightOverlay> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    void Register(HighlightContainer& inContainer);
    void Unregister(const HighlightContainer& inContainer);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // Takes out of the list the containers showing a tip, then the showing LEDs.
    virtual void CollectHoles(juce::RectangleList<int>& ioArea);
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void Show() override;
    void Hide() override;

    size_t GetContainerCount() const noexcept { return mContainers.size(); }
    const std::vector<juce::Component::SafePointer<juce::Component>>& GetLeds() const noexcept { return mLeds; }

private:
    std::vector<juce::Component::SafePointer<HighlightContainer>> mContainers;
    std::vector<std::string> mLedNames;
    std::vector<juce::Component::SafePointer<juce::Component>> mLeds;
};

class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum Slot : int32_t
    {
        kOn = 0,
        kEdit = 1,
        kHover = 2,
        kRegion = 3,
    };
    enum class Method
    {
        kKnob = 0,
        kBorder = 1,
        kNone = 2,
    };
    enum class LabelMethod
    {
        kTextColour = 0,
        kToggle = 1,
        kOpenClose = 2,
    };
    using Region = std::pair<float, float>;
    static constexpr Region kNoRegion{-1.0f, -1.0f};
    static constexpr const char* kEditGlyph = "\xee\xa5\xbd"; // U+E97D

    HighlightContainer(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const DeclarativeUI::ParamAttributesWithExpectedNames& inParams, std::string inCompName,
                       std::string inLabelName);
    ~HighlightContainer() override;

    static std::unique_ptr<HighlightContainer> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                      DeclarativeUI::SShared& ioShared);
    void SetSpecificAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateFromParam(uint32_t inParamId) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override;
    void resized() override;

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;

    // The predicates, from the current values.
    Region ReadRegion();
    bool IsRegionSet();
    bool IsEditing();
    bool IsHighlighted();
    bool HasHighlight();
    bool IsBackgroundShown();
    bool IsEditButtonVisible();

    void WriteRegion(Region inRegion);
    void SetHovered(bool inHovered);
    bool IsHoveredByMouse() const noexcept { return mHovered; }
    Button& GetEditButton() noexcept { return *mEditButton; }
    DeclarativeUI::SmartComponent* GetComp() const noexcept { return mComp; }
    DeclarativeUI::SmartComponent* GetLabel() const noexcept { return mLabel; }
    const std::string& GetCompName() const noexcept { return mCompName; }
    const std::string& GetLabelName() const noexcept { return mLabelName; }
    juce::Rectangle<int> GetEditRectangle() const;
    juce::Colour GetHighlightColour() const noexcept { return mHighlightColour; }

private:
    float Read(Slot inSlot) { return GetParamController(GetParamIdFromIdx(inSlot)).GetValue(); }
    void PlaceEditButton();
    void RefreshEditButtonLook();
    void UpdateBackground();
    void UpdateEditButtonVisibility();
    void UpdateDecorations();
    void ColourLabel(bool inHighlighted);
    void ListenToDescendants(DeclarativeUI::SmartComponent& ioComponent, bool inListen);
    void EmitHasHighlightIfChanged();

    std::string mCompName;
    std::string mLabelName;
    Button* mEditButton = nullptr; // owned as a smart child once the children are built
    std::unique_ptr<Button> mPendingEditButton;
    DeclarativeUI::SmartComponent* mComp = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLabel;
    DeclarativeUI::Highlightable* mHighlightable = nullptr;
    int32_t mEditX = -1, mEditY = -1, mEditW = -1, mEditH = -1;
    juce::Colour mHighlightColour{0xFFFFFF00u};
    juce::Colour mHighlightedBackground{0x90000000u};
    juce::Colour mCompNormalColour{0x00FFFFFFu};
    juce::Colour mLabelNormalColour{0x00FFFFFFu};
    Method mMethod = Method::kKnob;
    LabelMethod mLabelMethod = LabelMethod::kTextColour;
    bool mHoverOnly = false;
    bool mHovered = false;
    bool mGlobalListener = false;
    bool mHasHighlightState = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasHighlight;
    juce::Component::SafePointer<HighlightOverlay> mOverlay;
};

} // namespace Velmora::JuceVelmoraLib
