#include "jucevelmoralib/src/tools/Tutorials/TutoGLDrawing.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"

namespace Velmora::Tutorials {

namespace {
constexpr unsigned int kGlProjection = 0x1701;
constexpr unsigned int kGlModelView = 0x1700;
} // namespace

ScopedPixelProjection::ScopedPixelProjection(int inWidth, int inHeight)
{
    const auto& gl = JuceVelmoraLib::GL();
    gl.MatrixMode(kGlProjection);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0.0, inWidth, inHeight, 0.0, -1.0, 1.0);
    gl.MatrixMode(kGlModelView);
}

ScopedPixelProjection::~ScopedPixelProjection()
{
    const auto& gl = JuceVelmoraLib::GL();
    gl.MatrixMode(kGlProjection);
    gl.PopMatrix();
    gl.MatrixMode(kGlModelView);
}

void FillGLRects(const std::vector<juce::Rectangle<int>>& inRects)
{
    const auto& gl = JuceVelmoraLib::GL();
    for (const auto& rect : inRects)
        gl.Rectf(static_cast<float>(rect.getX()), static_cast<float>(rect.getY()), static_cast<float>(rect.getRight()),
                 static_cast<float>(rect.getBottom()));
}

} // namespace Velmora::Tutorials
