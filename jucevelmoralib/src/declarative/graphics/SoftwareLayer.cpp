#include "jucevelmoralib/src/declarative/graphics/SoftwareLayer.h"

#include <memory>

namespace Velmora::JuceVelmoraLib {

using namespace juce::gl;

void SoftwareLayer::Invalidate(juce::Rectangle<int> inArea)
{
    if (!inArea.isEmpty())
        mInvalid.add(inArea);
}

bool SoftwareLayer::Paint(juce::OpenGLContext& ioContext, juce::Component& ioSource, int inWidth, int inHeight)
{
    if (inWidth <= 0 || inHeight <= 0 || ioSource.getWidth() <= 0 || ioSource.getHeight() <= 0)
        return false;
    if (!mFrameBuffer.isValid() || mFrameBuffer.getWidth() != inWidth || mFrameBuffer.getHeight() != inHeight)
    {
        if (!mFrameBuffer.initialise(ioContext, inWidth, inHeight))
            return false;
        mAllInvalid = true;
    }
    const auto transform =
        juce::AffineTransform::scale(static_cast<float>(inWidth) / static_cast<float>(ioSource.getWidth()),
                                     static_cast<float>(inHeight) / static_cast<float>(ioSource.getHeight()));
    if (transform != mTransform)
    {
        mTransform = transform;
        mAllInvalid = true;
    }
    const juce::Rectangle<int> bounds(inWidth, inHeight);
    juce::RectangleList<int> invalid;
    if (mAllInvalid)
        invalid.add(bounds);
    else
        for (const juce::Rectangle<int>& area : mInvalid)
            invalid.add(area.toFloat().transformedBy(transform).getSmallestIntegerContainer());
    invalid.clipTo(bounds);
    mInvalid.clear();
    mAllInvalid = false;
    if (invalid.isEmpty())
        return true;

    // Painting blends over what the buffer holds: the areas start transparent.
    const GLuint previous = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget();
    mFrameBuffer.makeCurrentRenderingTarget();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const juce::Rectangle<int>& r : invalid)
    {
        glScissor(r.getX(), inHeight - r.getBottom(), r.getWidth(), r.getHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    ioContext.extensions.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    {
        std::unique_ptr<juce::LowLevelGraphicsContext> painter(
            juce::createOpenGLGraphicsContext(ioContext, mFrameBuffer));
        if (painter != nullptr)
        {
            painter->clipToRectangleList(invalid);
            painter->addTransform(transform);
            juce::Graphics graphics(*painter);
            ioSource.paintEntireComponent(graphics, false);
        }
    }
    // The toolkit's painting leaves its own frame buffer bound.
    ioContext.extensions.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return true;
}

void SoftwareLayer::Draw(juce::OpenGLContext& ioContext, int inWidth, int inHeight) const
{
    if (inWidth <= 0 || inHeight <= 0)
        return;
    glViewport(0, 0, inWidth, inHeight);
    glDisable(GL_SCISSOR_TEST);
    // The window's buffer holds an older frame, or nothing defined, under a translucent root.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!mFrameBuffer.isValid())
        return;
    ioContext.extensions.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mFrameBuffer.getTextureID());
    const juce::Rectangle<int> bounds(mFrameBuffer.getWidth(), mFrameBuffer.getHeight());
    ioContext.copyTexture(bounds, bounds, inWidth, inHeight, false);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SoftwareLayer::Release()
{
    mFrameBuffer.release();
    mAllInvalid = true;
}

} // namespace Velmora::JuceVelmoraLib
