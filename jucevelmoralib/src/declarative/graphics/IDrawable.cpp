#include "jucevelmoralib/src/declarative/graphics/IDrawable.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

juce::Rectangle<float> Normalised(juce::Rectangle<float> inArea)
{
    // Negative sizes are turned around their origin, as a rectangle path through both corners would.
    return juce::Rectangle<float>::leftTopRightBottom(std::min(inArea.getX(), inArea.getX() + inArea.getWidth()),
                                                      std::min(inArea.getY(), inArea.getY() + inArea.getHeight()),
                                                      std::max(inArea.getX(), inArea.getX() + inArea.getWidth()),
                                                      std::max(inArea.getY(), inArea.getY() + inArea.getHeight()));
}

} // namespace

bool DrawableShape::operator==(const DrawableShape& inOther) const
{
    if (mKind != inOther.mKind)
        return false;
    if (mKind != Kind::Path)
        return mArea == inOther.mArea;
    return mPath.isUsingNonZeroWinding() == inOther.mPath.isUsingNonZeroWinding() && mPath == inOther.mPath;
}

juce::Path DrawableShape::ToPath() const
{
    juce::Path path;
    switch (mKind)
    {
    case Kind::Path:
        return mPath;
    case Kind::Ellipse:
        path.addEllipse(mArea);
        break;
    case Kind::Rectangle:
        path.addRectangle(Normalised(mArea));
        break;
    }
    return path;
}

IDrawable::RepaintHandler::~RepaintHandler() = default;

IDrawable::IDrawable() = default;
IDrawable::IDrawable(std::string inTitle) : mTitle(std::move(inTitle)) {}
IDrawable::IDrawable(const IDrawable&) = default;
IDrawable& IDrawable::operator=(const IDrawable&) = default;
IDrawable::~IDrawable() = default;

void IDrawable::SetBoundsFromAttributes(const XmlNode* inNode, const XmlNode* inStyle,
                                        const DeclarativeUI::BasicShared& inShared, const std::string& inPrefix)
{
    const DoubleConstantTable& constants = ConstantsOf(inShared);
    const auto x = XMLUtils::GetPrefixedOptionalFloat("x", inPrefix, inNode, inStyle, constants);
    const auto y = XMLUtils::GetPrefixedOptionalFloat("y", inPrefix, inNode, inStyle, constants);
    const auto w = XMLUtils::GetPrefixedOptionalFloat("w", inPrefix, inNode, inStyle, constants);
    const auto h = XMLUtils::GetPrefixedOptionalFloat("h", inPrefix, inNode, inStyle, constants);
    if (!x && !y && !w && !h)
        return;
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    const float left = x.value_or(0.0f);
    const float top = y.value_or(0.0f);
    SetBounds({left, top, w.value_or(reference.getWidth() - left), h.value_or(reference.getHeight() - top)});
}

void IDrawable::SetReferenceBounds(juce::Rectangle<float> inBounds)
{
    mReferenceBounds = inBounds;
    if (mAbsoluteBounds)
    {
        const juce::Rectangle<float> absolute = *mAbsoluteBounds;
        SetBounds({absolute.getX(), absolute.getY(),
                   absolute.getWidth() > 0.0f ? absolute.getWidth() : inBounds.getWidth(),
                   absolute.getHeight() > 0.0f ? absolute.getHeight() : inBounds.getHeight()});
    }
}

void IDrawable::SetBounds(juce::Rectangle<float> inBounds)
{
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    if (reference.getWidth() > 0.0f && reference.getHeight() > 0.0f)
    {
        const float width = reference.getWidth();
        const float height = reference.getHeight();
        mRelativeBounds = juce::Rectangle<float>(inBounds.getX() / width, inBounds.getY() / height,
                                                 inBounds.getWidth() / width, inBounds.getHeight() / height);
        mAbsoluteBounds.reset();
    }
    else
    {
        mAbsoluteBounds = inBounds;
        mRelativeBounds.reset();
    }
}

void IDrawable::SetParent(IDrawable* inParent)
{
    mParent = inParent;
}

const IDrawable* IDrawable::GetParent() const
{
    return mParent;
}

void IDrawable::SetContext(VelmoraContext* inContext)
{
    mContext = inContext;
}

void IDrawable::SetRepaintHandler(RepaintHandler* inHandler)
{
    mRepaintHandler = inHandler;
}

bool IDrawable::HasRepaintHandler() const noexcept
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->mParent)
        if (drawable->mRepaintHandler != nullptr)
            return true;
    return false;
}

juce::Rectangle<float> IDrawable::GetNearestReferenceBounds() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->mParent)
    {
        if (drawable->mReferenceBounds)
            return *drawable->mReferenceBounds;
    }
    return {};
}

juce::Rectangle<float> IDrawable::GetPixelBounds() const
{
    if (mAbsoluteBounds)
        return *mAbsoluteBounds;
    juce::Rectangle<float> relative(0.0f, 0.0f, 1.0f, 1.0f);
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->mParent)
    {
        if (drawable->mRelativeBounds)
        {
            relative = *drawable->mRelativeBounds;
            break;
        }
    }
    const juce::Rectangle<float> reference = GetNearestReferenceBounds();
    return {relative.getX() * reference.getWidth(), relative.getY() * reference.getHeight(),
            relative.getWidth() * reference.getWidth(), relative.getHeight() * reference.getHeight()};
}

VelmoraContext* IDrawable::FindContext() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
        if (drawable->mContext != nullptr)
            return drawable->mContext;
    return nullptr;
}

float IDrawable::GetScale() const noexcept
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->mParent)
    {
        if (drawable->mContext != nullptr)
            return drawable->mContext->mUIScale;
    }
    return 1.0f;
}

float IDrawable::GetTopScale() const noexcept
{
    const IDrawable* top = this;
    while (top->mParent != nullptr)
        top = top->mParent;
    return top->GetScale();
}

void IDrawable::RequestRepaint() const
{
    for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->mParent)
    {
        if (drawable->mRepaintHandler != nullptr)
        {
            drawable->mRepaintHandler->RepaintDrawable(*this);
            return;
        }
    }
}

} // namespace Velmora::JuceVelmoraLib
