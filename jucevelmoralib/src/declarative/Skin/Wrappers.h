#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

// Wrappers that decorate their single child from behind: the decoration is painted as the wrapper's
// background, so the wrapper is made larger than the child. Sizes are kept as fractions of the
// wrapper's height once it is built, so a zoomed editor scales them too.

// A soft black drop shadow of the child's rectangle, optionally only while a toggleable child is off
// (toggle mode 1) or on (any mode but 0 and 1).
class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit Shadower(const std::string& inName);

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    // Once the child is built: sizes become fractions of the height, the child is followed.
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    void onSmartComponentToggled(SmartComponent* inChild) override;
    void onSmartComponentVisibilityChanged(SmartComponent* inChild, bool inShowing) override;
    void onSmartComponentResized(SmartComponent* inChild) override;
    void onSmartComponentMoved(SmartComponent* inChild) override;

    // The shadow painted at the current height, or nothing while it is hidden.
    std::optional<juce::DropShadow> GetShadow() const;
    bool IsShown() const noexcept { return mShown; }
    // A built shadower's sizes back in pixels at its height, for a copy that is built afterwards.
    void CopyShadowFrom(const Shadower& inBuilt);

private:
    SmartComponent* GetWrappedChild() const;
    bool ComputeShown() const;

    float mRadius = 4.0f;
    float mOffsetX = 2.0f;
    float mOffsetY = 2.0f;
    float mAlpha = 0.4f;
    bool mClipToChild = false;
    int32_t mToggleMode = 1;
    bool mShown = true;
};

// A coloured glow along the child's outline, with the child's rounded corners.
class Glower : public DeclarativeUI::SmartComponent
{
public:
    explicit Glower(const std::string& inName);

    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;
    void InitAfterBuild() override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    // The child's outline in the wrapper's coordinates (empty without a child).
    juce::Path GetGlowOutline() const;
    float GetGlowSize() const noexcept { return mThickness * static_cast<float>(getHeight()); }
    juce::Colour GetGlowColour() const noexcept { return mColour; }

private:
    float mThickness = 0.0f;
    juce::Colour mColour;
};

} // namespace Velmora::JuceVelmoraLib
