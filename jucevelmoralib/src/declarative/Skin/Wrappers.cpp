#include "jucevelmoralib/src/declarative/Skin/Wrappers.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/ALookAndFeel.h"
#include "jucevelmoralib/src/declarative/IToggleable.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"

#include "basictools/CException.h"
#include "basictools/CSingleton.h"

#include <cmath>
#include <limits>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Skin/Wrappers.cpp"

namespace Velmora::JuceVelmoraLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr float kFloatMaximum = std::numeric_limits<float>::max();
constexpr int32_t kIntMaximum = std::numeric_limits<int32_t>::max();

// The single child a wrapper decorates; anything else is refused once the wrapper is built.
void RequireSingleChild(const DeclarativeUI::SmartComponent& inWrapper, const char* inKind)
{
    if (inWrapper.getNumChildComponents() != 1)
        VELMORA_THROW_FILE(std::string(inKind) + " component " + inWrapper.getName().toStdString() +
                           " must have only one child.");
}

// Sizes are divided by the height, so a wrapper without height cannot hold them.
float HeightOf(const DeclarativeUI::SmartComponent& inWrapper, const char* inKind)
{
    if (inWrapper.getHeight() <= 0)
        VELMORA_THROW_FILE(std::string(inKind) + " component " + inWrapper.getName().toStdString() +
                           " must have a height to scale its sizes with.");
    return static_cast<float>(inWrapper.getHeight());
}

} // namespace

// Shadower

Shadower::Shadower(const std::string& inName) : SmartComponent(inName), ISmartComponentListener(inName) {}

void Shadower::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(*inNode, inStyle, ioShared);
    const auto& constants = ioShared.GetDoubleConstants();
    mRadius = XMLUtils::GetFloatAttribute("radius", inNode, inStyle, 4.0f, constants, kFloatMaximum);
    mOffsetX = XMLUtils::GetFloatAttribute("off-x", inNode, inStyle, 2.0f, constants, kFloatMaximum);
    mOffsetY = XMLUtils::GetFloatAttribute("off-y", inNode, inStyle, 2.0f, constants, kFloatMaximum);
    mAlpha = XMLUtils::GetFloatAttribute("alpha", inNode, inStyle, 0.4f, constants, kFloatMaximum);
    mClipToChild = reader.Flag("clip-shadow", false);
    mToggleMode = XMLUtils::GetIntAttribute("toggle-mode", inNode, inStyle, 1, constants, kIntMaximum);
}

void Shadower::InitAfterBuild()
{
    const float height = HeightOf(*this, "Shadower");
    mRadius /= height;
    mOffsetX /= height;
    mOffsetY /= height;
    RequireSingleChild(*this, "Shadower");
    if (SmartComponent* child = GetWrappedChild())
        child->AddListener(this);
}

void Shadower::CopyShadowFrom(const Shadower& inBuilt)
{
    const auto height = static_cast<float>(inBuilt.getHeight());
    mRadius = inBuilt.mRadius * height;
    mOffsetX = inBuilt.mOffsetX * height;
    mOffsetY = inBuilt.mOffsetY * height;
    mAlpha = inBuilt.mAlpha;
}

SmartComponent* Shadower::GetWrappedChild() const
{
    return getNumChildComponents() == 1 ? dynamic_cast<SmartComponent*>(getChildComponent(0)) : nullptr;
}

bool Shadower::ComputeShown() const
{
    const SmartComponent* child = GetWrappedChild();
    if (child == nullptr)
        return mShown;
    bool shown = child->isVisible();
    if (const auto* toggleable = dynamic_cast<const DeclarativeUI::IToggleable*>(child); toggleable && mToggleMode != 0)
        shown = shown && (mToggleMode == 1 ? !toggleable->GetToggleState() : toggleable->GetToggleState());
    return shown;
}

std::optional<juce::DropShadow> Shadower::GetShadow() const
{
    if (!mShown)
        return std::nullopt;
    const float height = static_cast<float>(getHeight());
    const uint8_t alpha = mAlpha <= 0.0f   ? uint8_t{0}
                          : mAlpha >= 1.0f ? uint8_t{255}
                                           : static_cast<uint8_t>(std::lround(mAlpha * 255.0f));
    // Truncation as the stored fractions meet the current height; a shadow never loses its blur.
    int radius = static_cast<int>(mRadius * height);
    if (radius == 0)
        radius = 1;
    const juce::Point<int> offset(static_cast<int>(mOffsetX * height), static_cast<int>(mOffsetY * height));
    return juce::DropShadow(juce::Colours::black.withAlpha(alpha), radius, offset);
}

void Shadower::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    const auto shadow = GetShadow();
    const SmartComponent* child = GetWrappedChild();
    if (!shadow || child == nullptr)
        return;
    const juce::Rectangle<int> childBounds = child->getBounds();
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (mClipToChild)
        ioGraphics.excludeClipRegion(childBounds);
    RenderShadowForRectangle(*shadow, ioGraphics, childBounds.toFloat(), false);
}

void Shadower::onSmartComponentToggled(SmartComponent* /*inChild*/)
{
    mShown = ComputeShown();
    RepaintPaintArea();
}

void Shadower::onSmartComponentVisibilityChanged(SmartComponent* /*inChild*/, bool /*inShowing*/)
{
    const bool shown = ComputeShown();
    if (shown == mShown)
        return;
    mShown = shown;
    RepaintPaintArea();
}

void Shadower::onSmartComponentResized(SmartComponent* /*inChild*/)
{
    RepaintPaintArea();
}

void Shadower::onSmartComponentMoved(SmartComponent* /*inChild*/)
{
    RepaintPaintArea();
}

// Glower

Glower::Glower(const std::string& inName) : SmartComponent(inName) {}

void Glower::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared)
{
    mThickness = XMLUtils::GetRequiredAttribute<float>("glow-thickness", inNode, inStyle, ioShared.GetDoubleConstants(),
                                                       kFloatMaximum, getName().toStdString(),
                                                       XMLUtils::ContextPrefix::kWhenNotEmpty);
    mColour = AColour::GetColourAttribute("glow-color", inNode, inStyle, ioShared, getName().toStdString());
}

void Glower::InitAfterBuild()
{
    mThickness /= HeightOf(*this, "Glower");
    RequireSingleChild(*this, "Glower");
}

juce::Path Glower::GetGlowOutline() const
{
    juce::Path outline;
    if (getNumChildComponents() == 0)
        return outline;
    const juce::Component* child = getChildComponent(0);
    const juce::Rectangle<float> area = child->getBounds().toFloat();
    const auto* smartChild = dynamic_cast<const SmartComponent*>(child);
    const ADrawable::Sides corners = smartChild != nullptr ? smartChild->GetRoundedCorners() : ADrawable::Sides{0};
    if (corners != 0)
    {
        // A corner is rounded when either of its sides is.
        const auto rounds = [corners](ADrawable::Sides inA, ADrawable::Sides inB)
        { return (corners & (inA | inB)) != 0; };
        const float radius = smartChild->GetRoundedCornersSize();
        outline.addRoundedRectangle(
            area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
            rounds(ADrawable::kTop, ADrawable::kLeft), rounds(ADrawable::kTop, ADrawable::kRight),
            rounds(ADrawable::kBottom, ADrawable::kLeft), rounds(ADrawable::kBottom, ADrawable::kRight));
    }
    else
        outline.addRectangle(area);
    return outline;
}

void Glower::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    if (getNumChildComponents() == 0)
        return;
    CSingleton<ALookAndFeel>::GetInstance().StrokePathWithGlow(ioGraphics, GetGlowOutline(), mColour, 1.0f,
                                                               GetGlowSize());
}

} // namespace Velmora::JuceVelmoraLib
