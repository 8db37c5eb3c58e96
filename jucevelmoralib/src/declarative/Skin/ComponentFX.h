#pragma once

#include "jucevelmoralib/src/core/DeclarativeUI/BasicShared.h"
#include "jucevelmoralib/src/declarative/AttributesMap.h"
#include "jucevelmoralib/src/declarative/graphics/IDrawable.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class ComponentFXStack;

// A shadow as the GUI description gives it: sizes in pixels at display scale 1.
struct ShadowEffect
{
    using XmlNode = rapidxml::xml_node<>;

    bool mEnabled = false;
    juce::Colour mColour = juce::Colours::black;
    float mRadius = 0.0f;
    juce::Point<int> mOffset;
    bool mInner = false;

    // prefix + "shadow" (bool, false when absent), "shadow-color", "shadow-radius" and
    // "shadow-offset" ("x,y", two expressions over the constants); absent ones keep their values.
    static void InitFromXML(ShadowEffect& ioShadow, const XmlNode* inNode, const XmlNode* inStyle,
                            const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix);

    // The offset as "x,y", and read from that text (two expressions without constants; an empty
    // text keeps the offset, another form throws as the XML reader does).
    std::string GetOffsetText() const;
    void SetOffsetText(const std::string& inText);

    // The same four names under the prefix as read-write attributes of a widget's shadow member.
    template <class Class>
    static void AddAttributesToMapImpl(AttributesMap& ioMap, ShadowEffect Class::*inMember, const std::string& inPrefix)
    {
        const auto shadowOf = [inMember](auto& ioHolder) -> auto& { return AttributesMap::Cast<Class>(ioHolder).*inMember; };
        ioMap.Def(
            inPrefix + "shadow", AttributeType::Bool, false,
            [shadowOf](const AttributesHolder& inHolder) { return AttributeValue(shadowOf(inHolder).mEnabled); },
            [shadowOf](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                shadowOf(ioHolder).mEnabled = AttributeCast<bool>(inValue);
            });
        ioMap.Def(
            inPrefix + "shadow-color", AttributeType::Colour, juce::Colours::black,
            [shadowOf](const AttributesHolder& inHolder) { return AttributeValue(shadowOf(inHolder).mColour); },
            [shadowOf](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                shadowOf(ioHolder).mColour = AttributeCast<juce::Colour>(inValue);
            });
        ioMap.Def(
            inPrefix + "shadow-radius", AttributeType::Float, 0.0f,
            [shadowOf](const AttributesHolder& inHolder) { return AttributeValue(shadowOf(inHolder).mRadius); },
            [shadowOf](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                shadowOf(ioHolder).mRadius = AttributeCast<float>(inValue);
            });
        ioMap.Def(
            inPrefix + "shadow-offset", AttributeType::String, "",
            [shadowOf](const AttributesHolder& inHolder) { return AttributeValue(shadowOf(inHolder).GetOffsetText()); },
            [shadowOf](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                shadowOf(ioHolder).SetOffsetText(AttributeCast<std::string>(inValue));
            });
    }
};

using DropShadowEffect = ShadowEffect;
using InnerShadowEffect = ShadowEffect;

// What effects need of the widget they decorate. The widget derives from juce::Component and from
// this face, and owns its effect stack here.
class IComponentFXOwner
{
public:
    IComponentFXOwner();
    virtual ~IComponentFXOwner();
    IComponentFXOwner(const IComponentFXOwner&) = delete;
    IComponentFXOwner& operator=(const IComponentFXOwner&) = delete;

    virtual juce::Component& GetFXComponent() = 0;
    // The outline of the widget's current drawable, and the same inside its border.
    virtual DrawableShape GetOutline() const = 0;
    virtual DrawableShape GetInnerOutline() const = 0;
    // The display scale that multiplies the effects' sizes.
    virtual float GetScale() const = 0;
    // While the mouse is over the widget (or it is forced to look so).
    virtual bool IsHovered() const = 0;

    ComponentFXStack* GetFXStack() const noexcept { return mFXStack.get(); }
    // Replaces (and destroys) the stack only when a new one is given.
    void SetFXStack(std::unique_ptr<ComponentFXStack> inStack);
    ComponentFXStack& GetOrCreateFXStack();
    // Renders the effects of one phase: 0 before the background, 1 after it, 2 over the children.
    void RenderFX(juce::Graphics& ioGraphics, int inLayer, juce::Rectangle<int> inPaintBounds);
    // The owner's bounds in its parent united with every effect's area.
    juce::Rectangle<int> GetFXPaintBounds();

private:
    std::unique_ptr<ComponentFXStack> mFXStack;
};

// One effect of a widget, painted at one of the widget's three phases, through an image cache that
// the widget's moves and resizes drop.
class IComponentFX : public juce::ComponentListener
{
public:
    IComponentFX(IComponentFXOwner& ioOwner, int inLayer);
    ~IComponentFX() override;
    IComponentFX(const IComponentFX&) = delete;
    IComponentFX& operator=(const IComponentFX&) = delete;

    void componentMovedOrResized(juce::Component& ioComponent, bool inMoved, bool inResized) override;
    // Where the effect may paint, in the owner's parent coordinates.
    virtual juce::Rectangle<int> GetArea() const = 0;
    virtual std::string_view GetTypeName() const = 0;
    virtual void Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) = 0;
    // Copies the descriptions into an effect of the same class (anything else is logged and left).
    virtual void CopyToImpl(IComponentFX& ioTarget) const = 0;

    // Paint, unless switched off, through the cache when it is used; the area is the owner's paint
    // bounds in its own coordinates.
    void Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea);

    int GetLayer() const noexcept { return mLayer; }
    void SetLayer(int inLayer) noexcept { mLayer = inLayer; }
    bool IsOn() const noexcept { return mOn; }
    void SetOn(bool inOn) noexcept { mOn = inOn; }
    bool UsesCache() const noexcept { return mUseCache; }
    void SetUseCache(bool inUseCache) noexcept { mUseCache = inUseCache; }
    const juce::Image& GetCache() const noexcept { return mCache; }
    void DropCache() { mCache = juce::Image(); }
    IComponentFXOwner& GetOwner() const noexcept { return mOwner; }

protected:
    // The shadow of an outline at the owner's scale: nothing unless enabled, visible and at least one
    // pixel wide once scaled.
    static void PaintShadow(juce::Graphics& ioGraphics, const DrawableShape& inOutline, const ShadowEffect& inShadow,
                            bool inAllowApproximation, float inScale);

private:
    IComponentFXOwner& mOwner;
    juce::Component::SafePointer<juce::Component> mComponent;
    int mLayer;
    bool mOn = true;
    bool mUseCache = true;
    juce::Image mCache;
};

// A drop shadow of the owner's outline, under its background.
class ComponentDropShadow : public IComponentFX
{
public:
    explicit ComponentDropShadow(IComponentFXOwner& ioOwner);
    juce::Rectangle<int> GetArea() const override;
    std::string_view GetTypeName() const override { return "drop-shadow"; }
    void Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    DropShadowEffect mShadow;
    bool mAllowApproximation = true;
};

// An inner shadow of the owner's inner outline, over its background (or over its children).
class ComponentInnerShadow : public IComponentFX
{
public:
    explicit ComponentInnerShadow(IComponentFXOwner& ioOwner);
    juce::Rectangle<int> GetArea() const override;
    std::string_view GetTypeName() const override { return "inner-shadow"; }
    void Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    InnerShadowEffect mShadow;
    bool mAllowApproximation = true;
};

// A border ring shaded from both edges: an inner shadow against the outline, a drop shadow against
// the inner outline.
class ComponentDualInnerShadow : public IComponentFX
{
public:
    explicit ComponentDualInnerShadow(IComponentFXOwner& ioOwner);
    juce::Rectangle<int> GetArea() const override;
    std::string_view GetTypeName() const override { return "dual-inner-shadow"; }
    void Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea) override;
    void CopyToImpl(IComponentFX& ioTarget) const override;

    ShadowEffect mOuterEdge;
    ShadowEffect mInnerEdge;
    bool mAllowApproximation = true;
};

// A widget's effects in painting order, read from its attributes "fx1", "fx2", ...
class ComponentFXStack
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // The effects "fx1", "fx2", ... up to the first absent or empty one; null without "fx1". An
    // unknown type throws "[ComponentFXStack] Unknown fx type : " + type.
    static std::unique_ptr<ComponentFXStack> CreateFromXML(IComponentFXOwner& ioOwner, const XmlNode* inNode,
                                                           const XmlNode* inStyle,
                                                           const DeclarativeUI::BasicShared& inShared);

    // Appends a copy of every effect, in order, to the target's stack (made when it has none).
    void CopyTo(IComponentFXOwner& ioTarget) const;

    void Append(std::unique_ptr<IComponentFX> inEffect);
    const std::vector<std::unique_ptr<IComponentFX>>& GetEffects() const noexcept { return mEffects; }

private:
    std::vector<std::unique_ptr<IComponentFX>> mEffects;
};

// A colour with optional hover and disabled variants, chosen by its owner's state.
class StateColours
{
public:
    using XmlNode = rapidxml::xml_node<>;

    // name (kept when absent), "hover-" + name and "disable-" + name.
    void InitFromXML(const std::string& inName, const XmlNode* inNode, const XmlNode* inStyle,
                     const DeclarativeUI::BasicShared& inShared, IComponentFXOwner* inOwner);
    // Transparent without an owner; the disabled colour while the owner or an ancestor is disabled,
    // else the hover colour while it is hovered, when given; else the normal one.
    juce::Colour GetColour() const;

    juce::Colour mNormal;
    juce::Colour mHover;
    bool mHasHover = false;
    juce::Colour mDisabled;
    bool mHasDisabled = false;
    IComponentFXOwner* mOwner = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
