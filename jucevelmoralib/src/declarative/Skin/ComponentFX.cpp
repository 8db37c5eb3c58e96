#include "jucevelmoralib/src/declarative/Skin/ComponentFX.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AColour.h"
#include "jucevelmoralib/src/declarative/Skin/ShadowRendering.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/expression/ArithmeticExpression.h"

#include <cmath>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Skin/ComponentFX.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = "gui";

// Scaled sizes beyond this many pixels are held there: the blur is capped far below it, the area is
// cut to the clip, and the conversion to int stays defined for any number the XML gives.
constexpr double kLargestPixels = 1 << 24;

int TruncatedPixels(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    return static_cast<int>(std::clamp(inValue, -kLargestPixels, kLargestPixels));
}

int RoundedPixels(double inValue)
{
    return TruncatedPixels(std::round(inValue));
}

juce::Point<int> ReadOffset(const std::string& inText, const DoubleConstantTable& inConstants)
{
    const auto wrongOffset = [&inText]() {
        VELMORA_THROW_FILE("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"" + inText + "\".");
    };
    const size_t comma = inText.find(',');
    if (comma == std::string::npos || inText.find(',', comma + 1) != std::string::npos)
        wrongOffset();
    const double x = ArithmeticExpression::Evaluate(std::string_view(inText).substr(0, comma), inConstants);
    const double y = ArithmeticExpression::Evaluate(std::string_view(inText).substr(comma + 1), inConstants);
    if (!std::isfinite(x) || !std::isfinite(y))
        wrongOffset();
    return {TruncatedPixels(x), TruncatedPixels(y)};
}

bool HasSegments(const juce::Path& inPath)
{
    juce::Path::Iterator segments(inPath);
    while (segments.next())
    {
        if (segments.elementType == juce::Path::Iterator::lineTo ||
            segments.elementType == juce::Path::Iterator::quadraticTo ||
            segments.elementType == juce::Path::Iterator::cubicTo)
            return true;
    }
    return false;
}

bool ReadBool(const std::string& inName, const rapidxml::xml_node<>* inNode, const rapidxml::xml_node<>* inStyle,
              const DeclarativeUI::BasicShared& inShared, bool inDefault)
{
    return XMLUtils::GetAttribute<bool>(inName, inNode, inStyle, inDefault, inShared.GetDoubleConstants());
}

template <class Effect>
Effect* SameClass(IComponentFX& ioTarget, std::string_view inClassName)
{
    auto* target = dynamic_cast<Effect*>(&ioTarget);
    if (target == nullptr)
        VLOG(kCategory, CLog::kError, "Trying to copy an ", inClassName, " into a component FX that is not a ",
             inClassName, ".");
    return target;
}

} // namespace

void ShadowEffect::InitFromXML(ShadowEffect& ioShadow, const XmlNode* inNode, const XmlNode* inStyle,
                               const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix)
{
    const DoubleConstantTable& constants = inShared.GetDoubleConstants();
    ioShadow.mEnabled = ReadBool(inPrefix + "shadow", inNode, inStyle, inShared, false);
    if (const auto colour = AColour::GetOptionalColourAttribute(inPrefix + "shadow-color", inNode, inStyle, inShared))
        ioShadow.mColour = *colour;
    ioShadow.mRadius = XMLUtils::GetFloatAttribute(inPrefix + "shadow-radius", inNode, inStyle, ioShadow.mRadius,
                                                   constants, XMLUtils::kNoFloatMaximum);
    const std::string offset = XMLUtils::GetAttributeString(inPrefix + "shadow-offset", inNode, inStyle, "");
    if (!offset.empty())
        ioShadow.mOffset = ReadOffset(offset, constants);
}

std::string ShadowEffect::GetOffsetText() const
{
    return std::to_string(mOffset.x) + "," + std::to_string(mOffset.y);
}

void ShadowEffect::SetOffsetText(const std::string& inText)
{
    if (!inText.empty())
        mOffset = ReadOffset(inText, DoubleConstantTable());
}

// The owner.

IComponentFXOwner::IComponentFXOwner() = default;

IComponentFXOwner::~IComponentFXOwner() = default;

void IComponentFXOwner::SetFXStack(std::unique_ptr<ComponentFXStack> inStack)
{
    if (inStack != nullptr)
        mFXStack = std::move(inStack);
}

ComponentFXStack& IComponentFXOwner::GetOrCreateFXStack()
{
    if (mFXStack == nullptr)
        mFXStack = std::make_unique<ComponentFXStack>();
    return *mFXStack;
}

void IComponentFXOwner::RenderFX(juce::Graphics& ioGraphics, int inLayer, juce::Rectangle<int> inPaintBounds)
{
    if (mFXStack == nullptr)
        return;
    for (const auto& effect : mFXStack->GetEffects())
    {
        if (effect->GetLayer() == inLayer)
            effect->Render(ioGraphics, inPaintBounds);
    }
}

juce::Rectangle<int> IComponentFXOwner::GetFXPaintBounds()
{
    juce::Rectangle<int> bounds = GetFXComponent().getBounds();
    if (mFXStack == nullptr)
        return bounds;
    for (const auto& effect : mFXStack->GetEffects())
    {
        const juce::Rectangle<int> area = effect->GetArea();
        if (!area.isEmpty())
            bounds = bounds.getUnion(area);
    }
    return bounds;
}

// Effects.

IComponentFX::IComponentFX(IComponentFXOwner& ioOwner, int inLayer)
    : mOwner(ioOwner), mComponent(&ioOwner.GetFXComponent()), mLayer(inLayer)
{
    mComponent->addComponentListener(this);
}

IComponentFX::~IComponentFX()
{
    if (mComponent != nullptr)
        mComponent->removeComponentListener(this);
}

void IComponentFX::componentMovedOrResized(juce::Component&, bool inMoved, bool inResized)
{
    if (mUseCache && (inMoved || inResized))
        DropCache();
}

void IComponentFX::Render(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea)
{
    if (!mOn)
        return;
    if (!mUseCache)
    {
        Paint(ioGraphics, inArea);
        return;
    }
    if (!mCache.isValid())
    {
        if (inArea.isEmpty())
            return;
        mCache = juce::Image(juce::Image::ARGB, inArea.getWidth(), inArea.getHeight(), true);
        juce::Graphics cacheGraphics(mCache);
        cacheGraphics.setOrigin(-inArea.getPosition());
        Paint(cacheGraphics, inArea);
    }
    if (!ioGraphics.isClipEmpty())
        ioGraphics.drawImageTransformed(
            mCache, juce::AffineTransform::translation(static_cast<float>(inArea.getX()),
                                                       static_cast<float>(inArea.getY())));
}

void IComponentFX::PaintShadow(juce::Graphics& ioGraphics, const DrawableShape& inOutline,
                               const ShadowEffect& inShadow, bool inAllowApproximation, float inScale)
{
    const int radius = TruncatedPixels(static_cast<double>(inShadow.mRadius) * inScale);
    if (!inShadow.mEnabled || inShadow.mColour.getAlpha() == 0 || radius <= 0)
        return;
    const juce::DropShadow shadow(inShadow.mColour, radius,
                                  {TruncatedPixels(static_cast<double>(inShadow.mOffset.x) * inScale),
                                   TruncatedPixels(static_cast<double>(inShadow.mOffset.y) * inScale)});
    const juce::Rectangle<float>& bounds = inOutline.mArea;
    const bool positive = bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f;
    if (inAllowApproximation && inOutline.mKind == DrawableShape::Kind::Ellipse)
    {
        if (positive)
            RenderShadowForEllipse(shadow, ioGraphics, bounds, inShadow.mInner);
    }
    else if (inAllowApproximation && inOutline.mKind == DrawableShape::Kind::Rectangle)
    {
        if (positive)
            RenderShadowForRectangle(shadow, ioGraphics, bounds, inShadow.mInner);
    }
    else
    {
        const juce::Path path = inOutline.ToPath();
        if (HasSegments(path))
            RenderShadowForPath(shadow, ioGraphics, path, inShadow.mInner);
    }
}

ComponentDropShadow::ComponentDropShadow(IComponentFXOwner& ioOwner) : IComponentFX(ioOwner, 0) {}

juce::Rectangle<int> ComponentDropShadow::GetArea() const
{
    const float scale = GetOwner().GetScale();
    return GetOwner()
        .GetFXComponent()
        .getBounds()
        .translated(TruncatedPixels(static_cast<double>(mShadow.mOffset.x) * scale),
                    TruncatedPixels(static_cast<double>(mShadow.mOffset.y) * scale))
        .expanded(RoundedPixels(static_cast<double>(mShadow.mRadius) * scale));
}

void ComponentDropShadow::Paint(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    PaintShadow(ioGraphics, GetOwner().GetOutline(), mShadow, mAllowApproximation, GetOwner().GetScale());
}

void ComponentDropShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = SameClass<ComponentDropShadow>(ioTarget, "ComponentDropShadow"))
    {
        target->mShadow = mShadow;
        target->mAllowApproximation = mAllowApproximation;
    }
}

ComponentInnerShadow::ComponentInnerShadow(IComponentFXOwner& ioOwner) : IComponentFX(ioOwner, 1)
{
    mShadow.mInner = true;
}

juce::Rectangle<int> ComponentInnerShadow::GetArea() const
{
    return GetOwner().GetFXComponent().getBounds();
}

void ComponentInnerShadow::Paint(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    PaintShadow(ioGraphics, GetOwner().GetInnerOutline(), mShadow, mAllowApproximation, GetOwner().GetScale());
}

void ComponentInnerShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = SameClass<ComponentInnerShadow>(ioTarget, "ComponentInnerShadow"))
    {
        target->mShadow = mShadow;
        target->mAllowApproximation = mAllowApproximation;
    }
}

ComponentDualInnerShadow::ComponentDualInnerShadow(IComponentFXOwner& ioOwner) : IComponentFX(ioOwner, 1)
{
    mOuterEdge.mInner = true;
}

juce::Rectangle<int> ComponentDualInnerShadow::GetArea() const
{
    return GetOwner().GetFXComponent().getBounds();
}

void ComponentDualInnerShadow::Paint(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    const float scale = GetOwner().GetScale();
    PaintShadow(ioGraphics, GetOwner().GetOutline(), mOuterEdge, mAllowApproximation, scale);
    PaintShadow(ioGraphics, GetOwner().GetInnerOutline(), mInnerEdge, mAllowApproximation, scale);
}

void ComponentDualInnerShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = SameClass<ComponentDualInnerShadow>(ioTarget, "ComponentDualInnerShadow"))
    {
        target->mOuterEdge = mOuterEdge;
        target->mInnerEdge = mInnerEdge;
        target->mAllowApproximation = mAllowApproximation;
    }
}

// The stack.

std::unique_ptr<ComponentFXStack> ComponentFXStack::CreateFromXML(IComponentFXOwner& ioOwner, const XmlNode* inNode,
                                                                  const XmlNode* inStyle,
                                                                  const DeclarativeUI::BasicShared& inShared)
{
    std::unique_ptr<ComponentFXStack> stack;
    for (int i = 1;; ++i)
    {
        const std::string key = "fx" + std::to_string(i);
        const std::string type = XMLUtils::GetStringAttribute(inShared, key, inNode, inStyle, "");
        if (type.empty())
            break;
        const std::string prefix = key + "-";
        const auto readBool = [&](const std::string& inName, bool inDefault) {
            return ReadBool(prefix + inName, inNode, inStyle, inShared, inDefault);
        };
        std::unique_ptr<IComponentFX> effect;
        if (type == "drop-shadow")
        {
            auto drop = std::make_unique<ComponentDropShadow>(ioOwner);
            ShadowEffect::InitFromXML(drop->mShadow, inNode, inStyle, inShared, prefix + "drop-");
            // Declared effects are on whatever "shadow" says; "on" switches them.
            drop->mShadow.mEnabled = true;
            drop->mAllowApproximation = readBool("drop-shadow-allow-approximation", true);
            effect = std::move(drop);
        }
        else if (type == "inner-shadow")
        {
            auto inner = std::make_unique<ComponentInnerShadow>(ioOwner);
            ShadowEffect::InitFromXML(inner->mShadow, inNode, inStyle, inShared, prefix + "inner-");
            inner->mShadow.mEnabled = true;
            inner->SetLayer(1 + (readBool("inner-shadow-over-children", false) ? 1 : 0));
            inner->mAllowApproximation = readBool("inner-shadow-allow-approximation", true);
            effect = std::move(inner);
        }
        else if (type == "dual-inner-shadow")
        {
            auto dual = std::make_unique<ComponentDualInnerShadow>(ioOwner);
            ShadowEffect::InitFromXML(dual->mOuterEdge, inNode, inStyle, inShared, prefix + "dual-inner-");
            dual->mOuterEdge.mEnabled = true;
            dual->mInnerEdge = dual->mOuterEdge;
            dual->mInnerEdge.mInner = false;
            dual->SetLayer(1 + (readBool("dual-inner-shadow-over-children", false) ? 1 : 0));
            dual->mAllowApproximation = readBool("dual-inner-shadow-allow-approximation", true);
            effect = std::move(dual);
        }
        else
            VELMORA_THROW_FILE("[ComponentFXStack] Unknown fx type : " + type);

        effect->SetUseCache(readBool("use-cache", true));
        effect->SetOn(readBool("on", true));
        if (stack == nullptr)
            stack = std::make_unique<ComponentFXStack>();
        stack->Append(std::move(effect));
    }
    return stack;
}

void ComponentFXStack::CopyTo(IComponentFXOwner& ioTarget) const
{
    ComponentFXStack& target = ioTarget.GetOrCreateFXStack();
    // By index over the effects there were: copying a stack onto its own owner appends to it.
    const size_t count = mEffects.size();
    for (size_t i = 0; i < count; ++i)
    {
        const IComponentFX& source = *mEffects[i];
        const std::string_view type = source.GetTypeName();
        std::unique_ptr<IComponentFX> copy;
        if (type == "drop-shadow")
            copy = std::make_unique<ComponentDropShadow>(ioTarget);
        else if (type == "inner-shadow")
            copy = std::make_unique<ComponentInnerShadow>(ioTarget);
        else if (type == "dual-inner-shadow")
            copy = std::make_unique<ComponentDualInnerShadow>(ioTarget);
        else
        {
            VLOG(kCategory, CLog::kError, "Trying to copy unknown FX type :", type,
                 ". Maybe you forgot to add it to the ComponentFXStack::CopyTo() method.");
            continue;
        }
        copy->SetLayer(source.GetLayer());
        copy->SetUseCache(source.UsesCache());
        copy->SetOn(source.IsOn());
        source.CopyToImpl(*copy);
        target.Append(std::move(copy));
    }
}

void ComponentFXStack::Append(std::unique_ptr<IComponentFX> inEffect)
{
    mEffects.push_back(std::move(inEffect));
}

// State colours.

void StateColours::InitFromXML(const std::string& inName, const XmlNode* inNode, const XmlNode* inStyle,
                               const DeclarativeUI::BasicShared& inShared, IComponentFXOwner* inOwner)
{
    if (const auto colour = AColour::GetOptionalColourAttribute(inName, inNode, inStyle, inShared))
        mNormal = *colour;
    if (const auto colour = AColour::GetOptionalColourAttribute("hover-" + inName, inNode, inStyle, inShared))
    {
        mHover = *colour;
        mHasHover = true;
    }
    if (const auto colour = AColour::GetOptionalColourAttribute("disable-" + inName, inNode, inStyle, inShared))
    {
        mDisabled = *colour;
        mHasDisabled = true;
    }
    mOwner = inOwner;
}

juce::Colour StateColours::GetColour() const
{
    if (mOwner == nullptr)
        return juce::Colours::transparentBlack;
    if (mHasDisabled && !mOwner->GetFXComponent().isEnabled())
        return mDisabled;
    if (mHasHover && mOwner->IsHovered())
        return mHover;
    return mNormal;
}

} // namespace Velmora::JuceVelmoraLib
