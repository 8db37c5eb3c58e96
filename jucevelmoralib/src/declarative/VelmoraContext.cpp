#include "jucevelmoralib/src/declarative/VelmoraContext.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr unsigned int kScissorTest = 0x0C11; // GL_SCISSOR_TEST

int ToIntClamped(float inValue)
{
    if (!(inValue >= static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (inValue >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(inValue);
}

// The area in OpenGL pixels, rounded outward. The sizes are taken before the conversion to int, so
// that an area reaching past the int range keeps its extent (clamped) instead of overflowing.
juce::Rectangle<int> Scaled(juce::Rectangle<int> inArea, float inScale)
{
    const float left = std::floor(static_cast<float>(inArea.getX()) * inScale);
    const float top = std::floor(static_cast<float>(inArea.getY()) * inScale);
    const float right =
        std::ceil((static_cast<float>(inArea.getX()) + static_cast<float>(inArea.getWidth())) * inScale);
    const float bottom =
        std::ceil((static_cast<float>(inArea.getY()) + static_cast<float>(inArea.getHeight())) * inScale);
    return {ToIntClamped(left), ToIntClamped(top), ToIntClamped(right - left), ToIntClamped(bottom - top)};
}

} // namespace

void VelmoraContext::PushViewport(juce::Rectangle<int> inArea)
{
    const juce::Rectangle<int> viewport = Scaled(inArea, mRenderScale);
    mViewportStack.push_back(viewport);
    if (mScissorStack.empty())
    {
        mScissorStack.push_back(viewport);
        return;
    }
    const juce::Rectangle<int>& top = mScissorStack.back();
    // juce::Rectangle::getIntersection never goes negative: the sides are compared here.
    const int left = std::max(viewport.getX(), top.getX());
    const int bottom = std::max(viewport.getY(), top.getY());
    const int right = std::min(viewport.getRight(), top.getRight());
    const int upper = std::min(viewport.getBottom(), top.getBottom());
    if (right < left || upper < bottom)
        mScissorStack.emplace_back(0, 0, 0, 0);
    else
        mScissorStack.emplace_back(left, bottom, right - left, upper - bottom);
}

void VelmoraContext::PopViewport()
{
    if (!mViewportStack.empty())
        mViewportStack.pop_back();
    if (!mScissorStack.empty())
        mScissorStack.pop_back();
}

void VelmoraContext::ApplyScissorAndViewport() const
{
    if (mScissorStack.empty() || mViewportStack.empty())
        return;
    const auto& gl = GL();
    gl.Enable(kScissorTest);
    const auto& scissor = mScissorStack.back();
    gl.Scissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    const auto& viewport = mViewportStack.back();
    gl.Viewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

void VelmoraContext::UpdateBuffer()
{
    if (!mServesOpenGL)
    {
        mReadBackBuffer = juce::Image();
        mReadBackPixels = nullptr;
        return;
    }
    if (mRootComponent == nullptr || mRootComponent->getWidth() <= 0 || mRootComponent->getHeight() <= 0)
        return;
    const juce::Rectangle<int> needed = Scaled(mRootComponent->getBounds(), mRenderScale);
    if (mReadBackBuffer.isValid() && mReadBackBuffer.getWidth() >= needed.getWidth() &&
        mReadBackBuffer.getHeight() >= needed.getHeight())
        return;
    mReadBackBuffer = juce::Image(juce::Image::ARGB, std::max(needed.getWidth(), 1), std::max(needed.getHeight(), 1), true);
    const juce::Image::BitmapData pixels(mReadBackBuffer, juce::Image::BitmapData::readWrite);
    mReadBackPixels = pixels.data;
}

} // namespace Velmora::JuceVelmoraLib
