#pragma once

// "cursor": a bar across the widget at its parameter's value, an optional overlay past the bar and
// an optional handle child (<name>_CursorSelector). Dragging the bar or the handle moves the value
// to the nearest item of the parameter, with the pointer hidden; on release it reappears on the
// bar. Only the bar and the handle take the mouse. Message thread only.

#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class Cursor : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::string_view kSelectorSuffix = "_CursorSelector";

    Cursor(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator, uint32_t inParamId);
    ~Cursor() override;
    static std::unique_ptr<Cursor> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                          DeclarativeUI::SShared& ioShared);
    // Margins across the drag direction throw.
    void SetAttributes(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void OnParamChanged(uint32_t inParamId) override;

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inComponent,
                                    const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent,
                                   const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // The nearest item to a point in the widget's coordinates; nothing without at least two items.
    void SetValueFromMouse(juce::Point<float> inPosition);
    void UpdateSelector();

    float GetValue() const noexcept { return mValue; }
    juce::Rectangle<float> GetBar() const noexcept { return mBar; }
    juce::Rectangle<float> GetOverlay() const noexcept { return mOverlay; }
    DeclarativeUI::SmartComponent* GetSelector() const noexcept { return mSelector; }

private:
    void UpdateSizes();
    void WarpBackToBar(const juce::MouseEvent& inEvent);
    juce::MouseCursor DragCursor() const;

    float mValue = 0.0f;
    bool mHit = false;
    bool mHorizontal = false;
    juce::Rectangle<float> mBar;
    float mThickness = 5.0f;
    juce::Colour mBarColour{0xFF000000u};
    float mCornerSize = 0.0f;
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    float mMarginTop = 0.0f;
    float mMarginBottom = 0.0f;
    float mMarginLeft = 0.0f;
    float mMarginRight = 0.0f;
    bool mSelectorHoverOnly = false;
    bool mClampToEdges = false;
    juce::Colour mOverlayColour{0x00FFFFFFu};
    juce::Rectangle<float> mOverlay;
};

} // namespace Velmora::JuceVelmoraLib
