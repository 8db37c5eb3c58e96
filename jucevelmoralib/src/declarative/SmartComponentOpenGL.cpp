// The OpenGL walk over the component tree, the saved images and the repaint requests.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include "basictools/stlutils/Rounding.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

namespace Velmora::DeclarativeUI {

namespace {

using JuceVelmoraLib::GL;
using JuceVelmoraLib::VelmoraContext;
using namespace juce::gl;

void EnableBlending()
{
    const auto& gl = GL();
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
}

// The read-back buffer's part under the clip, drawn upright (OpenGL rows come bottom first).
void ReadBackAndCompose(VelmoraContext& ioContext, juce::Graphics& ioGraphics)
{
    const auto& gl = GL();
    if (!ioContext.mReadBackBuffer.isValid())
        return;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, ioContext.mReadBackBuffer.getWidth(), ioContext.mReadBackBuffer.getHeight(), GL_BGRA,
                  GL_UNSIGNED_BYTE, ioContext.mReadBackPixels);
    juce::Rectangle<int> clip = ioGraphics.getClipBounds();
    if (clip.getY() < 0)
        clip.setTop(0);
    if (ioGraphics.isClipEmpty() || clip.isEmpty())
        return;
    const juce::Image part = ioContext.mReadBackBuffer.getClippedImage(clip);
    ioGraphics.drawImageTransformed(
        part, juce::AffineTransform(1.0f, 0.0f, 0.0f, 0.0f, -1.0f, static_cast<float>(clip.getHeight())));
}

void BeginImagePass()
{
    const auto& gl = GL();
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    EnableBlending();
}

} // namespace

void SmartComponent::RenderOpenGL(juce::Point<int> inOffset)
{
    if (SmartComponent* parent = GetSmartParent())
        mAncestorPaintsFromSavedImage = parent->IsPaintedFromSavedImage();
    VelmoraContext* context = GetContext();
    if (mPaintFromSavedImage || mAncestorPaintsFromSavedImage || context == nullptr)
        return;
    if (RendersOpenGL())
        RenderOpenGLWithinParentContext();
    const auto& gl = GL();
    if (context->mRootComponent == nullptr)
    {
        for (juce::Component* child : getChildren())
            if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
                smart->RenderOpenGL(inOffset + smart->getPosition());
        return;
    }
    const int rootHeight = context->mRootComponent->getHeight();
    for (juce::Component* child : getChildren())
    {
        auto* smart = dynamic_cast<SmartComponent*>(child);
        if (smart == nullptr || !smart->isVisible())
            continue;
        const juce::Rectangle<float> bounds = smart->getBoundsInParent().toFloat();
        const juce::Point<float> corners[] = {bounds.getTopLeft(), bounds.getTopRight(), bounds.getBottomLeft(),
                                              bounds.getBottomRight()};
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            const auto p = corners[i].transformedBy(context->mTransform);
            minX = i == 0 ? p.x : std::min(minX, p.x);
            minY = i == 0 ? p.y : std::min(minY, p.y);
            maxX = i == 0 ? p.x : std::max(maxX, p.x);
            maxY = i == 0 ? p.y : std::max(maxY, p.y);
        }
        const int left = static_cast<int>(RoundHalfEven(minX));
        const int top = static_cast<int>(RoundHalfEven(minY));
        const int w = static_cast<int>(RoundHalfEven(maxX - minX));
        const int h = static_cast<int>(RoundHalfEven(maxY - minY));
        const juce::Point<int> childOffset(left + inOffset.x, top + inOffset.y);
        context->PushViewport({childOffset.x, rootHeight - childOffset.y - h, w, h});

        const juce::AffineTransform transform = smart->getTransform();
        const bool transformed = !transform.isIdentity();
        const bool rotated = transformed && smart->GetRotation() != 0.0f;
        if (transformed)
        {
            if (rotated)
            {
                gl.MatrixMode(GL_MODELVIEW);
                gl.PushMatrix();
                gl.Translatef(static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f, 0.0f);
                gl.Rotatef(-smart->GetRotation(), 0.0f, 0.0f, 1.0f);
                gl.Translatef(transform.getTranslationX() - static_cast<float>(w) / 2.0f,
                              transform.getTranslationY() - static_cast<float>(h) / 2.0f, 0.0f);
            }
            context->mTransform = transform.followedBy(context->mTransform);
        }
        const juce::Rectangle<int>& scissor = context->mScissorStack.back();
        if (scissor.getWidth() > 0 && scissor.getHeight() > 0)
        {
            if (smart->RendersOpenGL())
            {
                context->ApplyScissorAndViewport();
                gl.Enable(GL_LINE_SMOOTH);
                gl.MatrixMode(GL_PROJECTION);
                EnableBlending();
                gl.LoadIdentity();
            }
            smart->RenderOpenGL(childOffset);
        }
        if (transformed)
        {
            if (rotated)
                gl.PopMatrix();
            context->mTransform = context->mTransform.followedBy(transform.inverted());
        }
        context->PopViewport();
        if (smart->RendersOpenGL())
            context->ApplyScissorAndViewport();
    }
    if (mOpenGLOverlayColour.getAlpha() != 0)
    {
        context->ApplyScissorAndViewport();
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        gl.Ortho(0.0, getWidth(), 0.0, getHeight(), -1.0, 1.0);
        EnableBlending();
        gl.Color4f(mOpenGLOverlayColour.getFloatRed(), mOpenGLOverlayColour.getFloatGreen(),
                   mOpenGLOverlayColour.getFloatBlue(), mOpenGLOverlayColour.getFloatAlpha());
        gl.Rectf(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
        gl.PopMatrix();
    }
}

void SmartComponent::NewOpenGLContextCreated()
{
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->NewOpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            smart->OpenGLContextClosing();
}

void SmartComponent::AttachToParentContext()
{
    SmartComponent* parent = GetSmartParent();
    if (parent == nullptr)
        return;
    SetContext(parent->FindContext());
    MarkContextForOpenGL();
}

void SmartComponent::MarkContextForOpenGL()
{
    if (VelmoraContext* context = GetContext(); context != nullptr && RendersOpenGL())
        context->mServesOpenGL = true;
}

bool SmartComponent::HasOpenGLContent() const
{
    if (RendersOpenGL())
        return true;
    for (const ChildEntry& entry : mChildEntries)
        if (entry.mChild != nullptr && entry.mChild->isVisible() && entry.mChild->HasOpenGLContent())
            return true;
    return false;
}

void SmartComponent::RefreshSavedImages()
{
    if (mPaintFromSavedImage && mSavedImageDirty)
    {
        mPaintFromSavedImage = false;
        juce::Image image = CreateSavedImage();
        mSavedImage = image;
        mPaintFromSavedImage = true;
        mSavedImageDirty = false;
        return;
    }
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child); smart != nullptr && smart->isVisible())
            smart->RefreshSavedImages();
}

juce::Image SmartComponent::CreateSavedImage()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return {};
    const juce::Point<int> corner = localPointToGlobal(juce::Point<int>());
    const auto* display = displays.getDisplayForPoint(corner, false);
    if (display == nullptr)
        return {};
    const juce::Image snapshot = createComponentSnapshot(getLocalBounds(), true, static_cast<float>(display->scale));
    juce::Image image(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    juce::Graphics graphics(image);
    VelmoraContext* context = GetContext();
    juce::OpenGLContext* gl = context != nullptr ? context->mOpenGLContext : nullptr;
    const bool activated = gl != nullptr && juce::OpenGLContext::getCurrentContext() != gl && gl->makeActive();
    if (context != nullptr)
    {
        context->PushViewport(getLocalBounds());
        if (gl != nullptr)
            context->ApplyScissorAndViewport();
    }
    PaintOpenGLBackgroundIntoImage(graphics);
    if (!graphics.isClipEmpty())
        graphics.drawImageTransformed(snapshot, juce::AffineTransform());
    PaintOpenGLContentIntoImage(graphics);
    if (context != nullptr)
        context->PopViewport();
    if (activated)
        juce::OpenGLContext::deactivateCurrentContext();
    return image;
}

void SmartComponent::PaintOpenGLBackgroundIntoImage(juce::Graphics& ioGraphics)
{
    VelmoraContext* context = ContextForImagePass();
    IOpenGLBackgroundRenderer* renderer = GetOpenGLBackgroundRenderer();
    if (context == nullptr || context->mRootComponent != this || renderer == nullptr)
        return;
    BeginImagePass();
    renderer->Render();
    GL().PopMatrix();
    ReadBackAndCompose(*context, ioGraphics);
}

void SmartComponent::PaintOpenGLContentIntoImage(juce::Graphics& ioGraphics)
{
    VelmoraContext* context = ContextForImagePass();
    if (context == nullptr)
        return;
    BeginImagePass();
    if (isVisible())
    {
        const int rootHeight = context->mRootComponent != nullptr ? context->mRootComponent->getHeight() : getHeight();
        RenderOpenGL({0, std::max(rootHeight - getHeight(), 0)});
    }
    GL().PopMatrix();
    ReadBackAndCompose(*context, ioGraphics);
}

VelmoraContext* SmartComponent::ContextForImagePass() const
{
    VelmoraContext* context = GetContext();
    if (context == nullptr || context->mOpenGLContext == nullptr || !context->mServesOpenGL || !HasOpenGLContent())
        return nullptr;
    return context;
}

void SmartComponent::TriggerOpenGLRepaint()
{
    VelmoraContext* context = FindContext();
    if (context == nullptr || !mShowing.load(std::memory_order_acquire))
        return;
    // Stock JUCE's request is thread-safe; the context pointer lives as long as the tree.
    if (juce::OpenGLContext* gl = context->mOpenGLContext)
        gl->triggerRepaint();
    else if (juce::MessageManager::existsAndIsCurrentThread())
        repaint(); // a tree drawn in software draws the widget's software form
}

void SmartComponent::StoreShowing(juce::Component& ioComponent)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(&ioComponent))
        smart->mShowing.store(ioComponent.isShowing(), std::memory_order_release);
    for (juce::Component* child : ioComponent.getChildren())
        StoreShowing(*child);
}

void SmartComponent::visibilityChanged()
{
    // The toolkit tells only the component whose flag changed; its whole subtree is shown or hidden.
    StoreShowing(*this);
    juce::Component::visibilityChanged();
}

void SmartComponent::parentHierarchyChanged()
{
    mShowing.store(isShowing(), std::memory_order_release);
    juce::Component::parentHierarchyChanged();
}

} // namespace Velmora::DeclarativeUI
